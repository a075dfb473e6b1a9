// The framed bar, the level gauge and the backlight functions against the
// simulated panel and its driver record; the backlight and contrast calls of
// the main loop in a whole-program run.
#include "display/lcd_bar.h"

#include "board/sim/sim.h"
#include "board/sim/sim_lcd.h"
#include "display/display_test_support.h"
#include "display/guilib.h"
#include "display/lcd.h"
#include "display/lcd_properties.h"
#include "gui_vars.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LcdBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        engine_start();
        ASSERT_EQ(lcd_open(), 0);  // attaches the engine to the emulation
        lcd_clear_buffers();
    }
    void TearDown() override { (void)lcd_close(); }
    static uint8_t shadow(int page, int column) { return lcd_shadow()[static_cast<size_t>(page * 128 + column)]; }
    static uint8_t image(int page, int column) { return GuiDisplayBuffer[page * 128 + column]; }
};

TEST_F(LcdBar, FramedBarKeepsTheOtherRowsOfItsPage)
{
    // Row 0 and row 7 of page 6 (pixel rows 48 and 55) already drawn.
    GuiLib_DrawHorizontalLine(0, 127, 48, 1);
    GuiLib_DrawHorizontalLine(0, 127, 55, 1);
    GuiLib_FlushDisplay();
    lcd_page_bar_init(0, 50, 100, 49, 5);  // (49 + 1) / 8: page 6, length 63
    // Column 0 is written whole in the controller, added to in the image.
    EXPECT_EQ(shadow(6, 0), 0x7C);
    EXPECT_EQ(image(6, 0), 0x81 | 0x7C);
    for (int c : {1, 63, 127}) {
        EXPECT_EQ(shadow(6, c), 0x81 | 0x7C) << c;
        EXPECT_EQ(image(6, c), 0x81 | 0x7C) << c;
    }
    for (int c : {64, 126}) {
        EXPECT_EQ(shadow(6, c), 0x81 | 0x44) << c;
        EXPECT_EQ(image(6, c), 0x81 | 0x44) << c;
    }
    EXPECT_EQ(shadow(5, 10), 0);
    EXPECT_EQ(shadow(7, 10), 0);
}

TEST_F(LcdBar, FramedBarUpdatesFollowTheValueAndSurviveAFlush)
{
    lcd_page_bar_init(0, 50, 100, 49, 5);
    lcd_page6_bar_update(48);  // 63 -> 60: rows 3 to 5 cleared in 61 to 63
    EXPECT_EQ(shadow(6, 60), 0x7C);
    EXPECT_EQ(shadow(6, 61), 0x44);
    EXPECT_EQ(shadow(6, 63), 0x44);
    EXPECT_EQ(image(6, 63), 0x44);
    lcd_page6_bar_update(56);  // 60 -> 70
    EXPECT_EQ(shadow(6, 70), 0x7C);
    EXPECT_EQ(shadow(6, 71), 0x44);
    lcd_page6_bar_update(1000);
    EXPECT_EQ(shadow(6, 126), 0x7C);
    lcd_page6_bar_update(-5);  // back to 0: every column emptied but the ends
    EXPECT_EQ(shadow(6, 1), 0x44);
    EXPECT_EQ(shadow(6, 0), 0x7C);
    EXPECT_EQ(shadow(6, 127), 0x7C);
    lcd_page6_bar_update(30);
    // A flush of the engine's page sends the image, which holds the bar.
    GuiLib_SetPixel(100, 48, 1);
    GuiLib_FlushDisplay();
    EXPECT_EQ(shadow(6, 37), 0x7C);
    EXPECT_EQ(shadow(6, 100), 0x45);
    lcd_refresh();
    EXPECT_TRUE(sim_panel_pixel(sim_lcd_panel(), 37, 51));
    EXPECT_FALSE(sim_panel_pixel(sim_lcd_panel(), 39, 51));
}

TEST_F(LcdBar, BarAtARowStraddlesTwoPages)
{
    lcd_bar_init_at_row(0, 50, 100, 13);  // rows 13 to 17: page 1 rows 5-7, page 2 rows 0-1
    EXPECT_EQ(shadow(1, 0), 0xE0);
    EXPECT_EQ(shadow(2, 0), 0x03);
    EXPECT_EQ(shadow(1, 63), 0xE0);
    EXPECT_EQ(shadow(1, 64), 0x20);  // row 13, the top frame line
    EXPECT_EQ(shadow(2, 64), 0x02);  // row 17, the bottom frame line
    lcd_bar_update_at_row(40, 13);  // 63 -> 50
    EXPECT_EQ(shadow(1, 50), 0xE0);
    EXPECT_EQ(shadow(1, 51), 0x20);
    EXPECT_EQ(shadow(2, 51), 0x02);
    lcd_bar_update_at_row(100, 13);
    EXPECT_EQ(shadow(2, 126), 0x03);
    // At a page boundary the page-7 bar is drawn.
    lcd_bar_init_at_row(0, 100, 100, 16);
    EXPECT_EQ(shadow(7, 126), 0xFF);
}

// The gauge at x = 127, y = 6: terminal (105, 1)-(107, 5), body (107, 0)-(127, 6),
// a blank ring inside the body, and the fill (at most 17 columns, rows 2 to 4)
// from column 125 leftwards.
TEST_F(LcdBar, LevelGaugeFillsItsBodyFromTheRight)
{
    struct Case {
        int percent, filled_columns;
    } cases[] = {{0, 0}, {100, 17}, {50, 9}, {1, 0}, {3, 1}, {99, 17}, {150, 17}, {-3, 0}};
    for (const Case& c : cases) {
        GuiLib_ClearDisplay();
        lcd_draw_level_gauge(c.percent, 127, 6);
        EXPECT_EQ(dark_pixels(109, 2, 125, 4), 3 * c.filled_columns) << c.percent;
        EXPECT_EQ(dark_pixels(126 - c.filled_columns, 2, 125, 4), 3 * c.filled_columns) << c.percent;
        EXPECT_EQ(dark_pixels(108, 1, 126, 1) + dark_pixels(108, 5, 126, 5), 0) << c.percent;
        EXPECT_EQ(dark_pixels(108, 2, 108, 4) + dark_pixels(126, 2, 126, 4), 0) << c.percent;
        EXPECT_EQ(dark_pixels(107, 0, 127, 0) + dark_pixels(107, 6, 127, 6), 42) << c.percent;
        EXPECT_EQ(pixel(105, 1), 1);
        EXPECT_EQ(pixel(106, 3), 0);
    }
    GuiLib_ClearDisplay();
    lcd_draw_level_gauge(0, 127, 6);
    EXPECT_EQ(compare_golden("level_gauge_empty"), "");
}

TEST_F(LcdBar, BacklightKeyCyclesThroughTwoLevelsAndOff)
{
    GuiVar_BacklightTime = 15;
    struct Step {
        uint16_t state, intensity;
        int32_t step;
    } steps[] = {{1, 20, 1}, {1, 40, 2}, {0, 40, 0}, {1, 20, 1}};
    for (const Step& s : steps) {
        lcd_cycle_backlight();
        const uint16_t* p = sim_lcd_properties();
        EXPECT_EQ(p[4], s.state);
        EXPECT_EQ(p[5], s.intensity);
        EXPECT_EQ(p[6], 15);  // the operator's timeout
        EXPECT_EQ(p[7], 1);  // automatic
        EXPECT_EQ(lcd_backlight_step(), s.step);
        EXPECT_EQ(sim_lcd_panel().backlight_on, s.state == 1);
    }
    // Round again to step 0 for the tests after this one.
    lcd_cycle_backlight();
    lcd_cycle_backlight();
}

TEST_F(LcdBar, RestoreWritesTheTimeoutAndNothingElse)
{
    ASSERT_EQ(lcd_set_contrast(35), 0);
    GuiVar_BacklightTime = 42;
    lcd_restore_backlight();
    const uint16_t* p = sim_lcd_properties();
    EXPECT_EQ(p[6], 42);
    EXPECT_EQ(p[3], 35);
    EXPECT_EQ(p[5], 50);
    EXPECT_EQ(sim_lcd_panel().backlight_timeout, 42);
}

TEST(LcdBacklightRun, KeysReachTheLcdDeviceRecord)
{
    InstrumentRun run;
    run.root = test_root("backlight");
    // Contrast 35 % and backlight time 15 in the user block.
    run.scenario = "eeprom_byte 123 35 15\n1.0 LIGHT\n1.5 LIGHT\n2.0 LIGHT\n";
    run.until_s = 3;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    auto ev = journal_events(run);
    auto at = [&](const std::string& e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
    const long end = static_cast<long>(ev.size());
    EXPECT_LT(at("lcd contrast 35"), end);
    EXPECT_LT(at("lcd contrast 35"), at("lcd backlight timeout 15 mode 0"));
    EXPECT_LT(at("lcd backlight timeout 15 mode 0"), at("lcd backlight timeout 15 mode 1"));
    // The first backlight key: on at 20 %, automatic (one write).
    EXPECT_LT(at("lcd backlight timeout 15 mode 1"), at("lcd backlight intensity 40"));
    EXPECT_LT(at("lcd backlight intensity 20"), at("lcd backlight intensity 40"));
    EXPECT_LT(at("lcd backlight intensity 40"), at("lcd backlight 0"));
    EXPECT_LT(at("lcd backlight 0"), end);
}

}  // namespace
