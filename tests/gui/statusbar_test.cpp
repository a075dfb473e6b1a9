// The status line: date, battery, time, every three seconds, on the
// measurement screens only.
#include "core/localtime.h"
#include "core/event.h"
#include "core/rtc.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/lcd_bar.h"
#include "gui/statusbar.h"
#include "gui/frame_fixture.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The header's right part as drawn: 42 columns of page 0.
using Header = std::array<uint8_t, 42>;

Header header()
{
    Header h{};
    for (int i = 0; i < 42; ++i)
        h[static_cast<size_t>(i)] = GuiDisplayBuffer[86 + i];
    return h;
}

std::vector<Header> samples;

class StatusLine : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        statusbar_phase = 0;
        statusbar_battery_level = 0;
        samples.clear();
        ASSERT_EQ(rtc_open(), 0);
    }
    void TearDown() override { (void)rtc_close(); }
    // Slot 0 as start-up arms it, and a sample of the header half-way
    // between its ticks.
    void run_ticks(double seconds)
    {
        (void)start_event(EVENT_STATUS_LINE, STATUSBAR_PERIOD_MS, 0, StatusBar_UpdateEvent);
        (void)start_event(EVENT_SENSOR_READOUT, 1500, 1, [] {
            (void)start_event(EVENT_SENSOR_READOUT, 3000, 0, [] { samples.push_back(header()); });
        });
        char scenario[40];
        snprintf(scenario, sizeof scenario, "%.1f signal INT\n", seconds);
        run(scenario);
    }
};

// The header as the gauge phase draws it: the date cleared, the gauge of
// the level at the right end.
Header gauge_header(int level)
{
    GuiLib_ClearDisplay();
    lcd_draw_level_gauge(level, 127, 6);
    Header h = header();
    GuiLib_ClearDisplay();
    return h;
}

bool blank(const Header& h)
{
    for (uint8_t b : h)
        if (b)
            return false;
    return true;
}

TEST_F(StatusLine, DateBatteryTimeAndAgainEveryThreeSeconds)
{
    nav.menu = SensorUSMenu;
    nav.smenu = StatiqueSMenu;
    statusbar_battery_level = 60;
    const Header gauge = gauge_header(60);
    run_ticks(14.0);
    // Samples at 4.5, 7.5, 10.5, 13.5: after the ticks of 3, 6, 9, 12 s.
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_FALSE(blank(samples[0]));  // the date
    EXPECT_EQ(samples[1], gauge);  // the battery: the date cleared, the gauge
    EXPECT_FALSE(blank(samples[2]));  // the time
    EXPECT_NE(samples[2], samples[0]);
    EXPECT_EQ(samples[3], samples[0]);  // the date again
    EXPECT_EQ(statusbar_phase, 1);
}

TEST_F(StatusLine, DateAndTimeTextsAreTheClocks)
{
    nav.menu = HumidityMenu;
    nav.smenu = 2;
    StatusBar_UpdateEvent();
    Header date = header();
    StatusBar_UpdateEvent();
    StatusBar_UpdateEvent();
    Header time = header();
    char text[20];
    GuiLib_ClearDisplay();
    (void)GetDateString(text, sizeof text);
    GuiLib_PutText({.x = 127, .y = 6, .font = 3, .alignment = GuiLib_ALIGN_RIGHT, .box_width = 42}, text);
    EXPECT_EQ(header(), date);
    GuiLib_ClearDisplay();
    (void)GetTimeString(text, sizeof text);
    GuiLib_PutText({.x = 127, .y = 6, .font = 3, .alignment = GuiLib_ALIGN_RIGHT, .box_width = 42}, text);
    EXPECT_EQ(header(), time);
}

TEST_F(StatusLine, OtherScreensAndMenusOverAMeasurementScreenLeaveTheHeader)
{
    struct Case {
        MenuId menu;
        SMenuId smenu;
    } cases[] = {
        {InfoMenu, 0},
        {SensorUSMenu, IconSMenu},
        {SensorUSMenu, SensorSettingsSMenu},
        {TempMenu, IconModeSMenu},
        {SensorAccelMenu, StatiqueSMenu},
    };
    for (const Case& c : cases) {
        GuiLib_ClearDisplay();
        statusbar_phase = 0;
        nav.menu = c.menu;
        nav.smenu = c.smenu;
        StatusBar_UpdateEvent();
        EXPECT_TRUE(blank(header())) << c.menu << "/" << c.smenu;
        EXPECT_EQ(statusbar_phase, 0);
    }
    for (MenuId m : {TempMenu, RpmMenu, SonarMenu, ExtTempMenu, MassFlowMenu}) {
        GuiLib_ClearDisplay();
        statusbar_phase = 7;  // out of range: starts again with the date
        nav.menu = m;
        nav.smenu = 2;
        StatusBar_UpdateEvent();
        EXPECT_FALSE(blank(header())) << m;
        EXPECT_EQ(statusbar_phase, 1);
    }
}

// The gauge shows the last battery level at the header's right end, and
// nothing of the date drawn before it is left.
TEST_F(StatusLine, GaugeShowsTheLastBatteryLevel)
{
    nav.menu = TempMenu;
    nav.smenu = 2;
    for (int level : {0, 35, 100}) {
        const Header expected = gauge_header(level);
        statusbar_phase = 0;
        statusbar_battery_level = level;
        GuiLib_ClearDisplay();
        StatusBar_UpdateEvent();  // the date
        StatusBar_UpdateEvent();  // the gauge over it
        EXPECT_EQ(header(), expected) << level;
        EXPECT_EQ(statusbar_phase, 2);
    }
    // A fuller battery fills more of the body, from the right.
    const Header full = gauge_header(100), third = gauge_header(35);
    constexpr uint8_t FILLED_COLUMN = 0x5D;  // the outline's rows 0 and 6, the fill's rows 2 to 4
    EXPECT_GT(std::count(full.begin(), full.end(), FILLED_COLUMN),
              std::count(third.begin(), third.end(), FILLED_COLUMN));
}

}  // namespace
