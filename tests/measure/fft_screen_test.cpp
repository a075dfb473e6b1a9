// The spectrum screen: its bars, window and cursors by direct calls, and
// its live loop over the ultrasound screen inside the main loop on the
// simulated board: the keys, the stops and their follow-up screens, the
// chain and the timers put back, the exit flag, the power-down and a
// connection report.
#include "measure/sensorus_fixture.h"

#include "app/qordaapp.h"
#include "core/deviceblock.h"
#include "core/eeprom.h"
#include "core/process.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/dcadc.h"
#include "drivers/recording.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/powerdown.h"
#include "store/amplification.h"
#include "measure/fft.h"
#include "measure/fft_screen.h"
#include "support/golden.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

int pixel(int x, int y) { return (GuiDisplayBuffer[x + 128 * (y / 8)] >> (y % 8)) & 1; }

// Dark rows of a column between y1 and y2.
std::vector<int> dark_rows(int x, int y1, int y2)
{
    std::vector<int> rows;
    for (int y = y1; y <= y2; ++y)
        if (pixel(x, y))
            rows.push_back(y);
    return rows;
}

std::array<uint8_t, 1024> display()
{
    std::array<uint8_t, 1024> image{};
    memcpy(image.data(), GuiDisplayBuffer, image.size());
    return image;
}

// The pictures of a run while the spectrum is held, one at every refresh.
std::vector<std::array<uint8_t, 1024>> pictures;
void keep_held_picture()
{
    if (fft_running == 1 && fft_paused == 1)
        pictures.push_back(display());
}

// The callback the tests arm on the storage-sharing slot.
int usb_check_runs = 0;
void usb_check() { ++usb_check_runs; }

class Spectrum : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        install_signal_handlers();
        device_failure_count = 0;
        invalid_database = 0;
        PcbNr = 272100042;
        load_device_variant();
        sensor_settings.us_fft_value = 1024;
        sensor_settings.us_fft_sample_rate = 64;
        sensor_settings.us_fft_filter = 218;
        sensor_settings.acc_fft_value = 1024;
        sensor_settings.acc_fft_sample_rate = 32;
        sensor_settings.acc_fft_filter = 214;
        AutoPowerDown = 0;
        usb_check_runs = 0;
        pictures.clear();
        // The ultrasound screen first; the spectrum opens over it after
        // 0.3 s, as the settings page will open it.
        gui_first_screen = [] {
            SensorUS_CreateMenu(1, 0);
            (void)start_event(EVENT_SENSOR_READOUT, 300, 1, [] { (void)Fft_CreateMenu(FFT_KEEP_CHANNEL); });
        };
        SimSignal s;
        s.sine_v_rms = 0.002;
        s.sine_hz = 10000;
        sim_signal_set(1, s);
    }
    void TearDown() override
    {
        recording_hooks = RecordingHooks{};
        gui_first_screen = nullptr;
        GuiLib_SetRefreshSink(nullptr);
        AutoPowerDown = 0;
    }

    // The main loop on the scenario; what it printed.
    static std::string run(const std::string& scenario, uint32_t* code = nullptr)
    {
        EXPECT_EQ(sim_scenario_text(scenario), 0);
        testing::internal::CaptureStdout();
        uint32_t c = open_gui();
        if (code)
            *code = c;
        return testing::internal::GetCapturedStdout();
    }

    // The screen's state as the live loop leaves it, for the direct calls:
    // 1024 points at 64 kHz, the engine on a clear display.
    static void shown_spectrum()
    {
        nav.menu = SensorUSMenu;
        nav.smenu = FFTSMenu;
        fft_size = 1024;
        fft_nyquist_hz = 32000;
        GuiLib_ClearDisplay();
    }
};

// ---- direct calls ----------------------------------------------------------------

// Bars stand on row 47, 0.5 pixel per dB, and stay within rows 10 to 47
// whatever the level: 0 dB leaves row 47 alone, 80 dB reaches row 10, and
// 120 dB (a full-scale sine reads about that) writes nowhere else.
TEST_F(Spectrum, BarsStayWithinRowsTenToFortySeven)
{
    shown_spectrum();
    struct Case {
        int column;
        double level;
        int top;
    } cases[] = {{0, 0.0, 47},  {1, 20.0, 37},  {2, 21.9, 36}, {3, 74.0, 10},
                 {4, 80.0, 10}, {5, 120.0, 10}, {6, 400, 10}};
    for (const Case& c : cases)
        fft_average[c.column] = c.level;
    // On a dark and on a clear display: the header and the function keys
    // keep what they showed.
    for (uint8_t background : {1, 0}) {
        GuiLib_FillArea(0, 0, 127, 63, background);
        Fft_DrawSpectrum(FFT_BAR_SCALE);
        const size_t outside = background ? 10u : 0u, below = background ? 16u : 0u;
        for (const Case& c : cases) {
            std::vector<int> rows = dark_rows(c.column, 10, 47);
            ASSERT_FALSE(rows.empty()) << c.level;
            EXPECT_EQ(rows.front(), c.top) << c.level;
            EXPECT_EQ(rows.back(), 47) << c.level;
            EXPECT_EQ(static_cast<int>(rows.size()), 48 - c.top) << c.level;
            EXPECT_EQ(dark_rows(c.column, 0, 9).size(), outside) << c.level << " on " << int(background);
            EXPECT_EQ(dark_rows(c.column, 48, 63).size(), below) << c.level << " on " << int(background);
        }
    }
    // While the loop runs, a screen that took the display over during the
    // transform is not drawn over.
    std::array<uint8_t, 1024> before = display();
    fft_average[0] = 60;
    fft_running = 1;
    nav.menu = ConnectionStatusMenu;
    Fft_DrawSpectrum(FFT_BAR_SCALE);
    EXPECT_EQ(display(), before);
    nav.menu = SensorUSMenu;
    Fft_DrawSpectrum(FFT_BAR_SCALE);
    EXPECT_NE(display(), before);
    fft_running = 0;
}

// Left and Right move the window by 100 bins within 0 to N/2 - 128; the
// label follows.  1024 points at 64 kHz: 62 Hz bins, "0-7 K" at the start.
TEST_F(Spectrum, TheWindowMovesWithinTheSpectrum)
{
    shown_spectrum();
    EXPECT_EQ(fft_bin_hz(), 62);
    struct Case {
        int32_t from;
        bool right;
        int32_t to;
        uint8_t start_khz, end_khz;
    } cases[] = {
        {0, true, 100, 6, 14},    {50, false, 0, 0, 7},     {100, false, 0, 0, 7},     {250, true, 350, 21, 29},
        {300, true, 384, 23, 31}, {384, true, 384, 23, 31}, {384, false, 284, 17, 25},
    };
    for (const Case& c : cases) {
        fft_band_offset = c.from;
        if (c.right)
            Fft_HandleBtnRight();
        else
            Fft_HandleBtnLeft();
        EXPECT_EQ(fft_band_offset, c.to) << c.from;
        EXPECT_EQ(fft_band_start_khz, c.start_khz) << c.from;
        EXPECT_EQ(fft_band_end_khz, c.end_khz) << c.from;
    }
}

// F1 with no cursor places the first at column 64, reading bin offset + 64;
// the cursor moves one column and stops at 0 and 127; it reads its level
// and frequency (bin 100 at 62 Hz: 620, 6.20 K).
TEST_F(Spectrum, TheFirstCursorStartsAtTheMiddleAndStaysOnTheDisplay)
{
    shown_spectrum();
    fft_band_offset = 36;
    for (int k = 0; k < 512; ++k)
        fft_average[k] = k / 4.0;
    fft_average[100] = 50.7;
    Fft_CycleCursorMode();
    EXPECT_EQ(fft_cursor_mode, 1);
    EXPECT_EQ(fft_cursor1, 64);
    EXPECT_EQ(GuiVar_Fft_CursorNumber, 1);
    EXPECT_EQ(GuiVar_Fft_CursorLevel, 50);
    EXPECT_EQ(GuiVar_Fft_CursorFrequency, 620);
    EXPECT_EQ(dark_rows(64, 10, 47).size(), 38u);  // the full line
    Fft_HandleBtnRight();
    EXPECT_EQ(fft_cursor1, 65);
    EXPECT_EQ(GuiVar_Fft_CursorFrequency, (101 * 62) / 10);
    // The old place keeps its bar (bin 100 at 50.7 dB: up to row 21) only.
    EXPECT_EQ(dark_rows(64, 10, 47).front(), 21);
    EXPECT_EQ(dark_rows(65, 10, 47).size(), 38u);
    for (int i = 0; i < 80; ++i)
        Fft_HandleBtnRight();
    EXPECT_EQ(fft_cursor1, 127);
    EXPECT_EQ(GuiVar_Fft_CursorFrequency, ((36 + 127) * 62) / 10);
    for (int i = 0; i < 200; ++i)
        Fft_HandleBtnLeft();
    EXPECT_EQ(fft_cursor1, 0);
    EXPECT_EQ(GuiVar_Fft_CursorFrequency, (36 * 62) / 10);
    EXPECT_EQ(fft_band_offset, 36);  // the window stays while a cursor moves
}

// F1 cycles: one cursor (21), both with the second moving (22), none (23).
TEST_F(Spectrum, CursorModesCycleAndTheSecondCursorReadsTheDistance)
{
    shown_spectrum();
    Fft_CycleCursorMode();
    Fft_HandleBtnRight();
    Fft_HandleBtnRight();
    Fft_CycleCursorMode();
    EXPECT_EQ(fft_cursor_mode, 2);
    EXPECT_EQ(fft_second_cursor, 1);
    EXPECT_EQ(fft_cursor2, 66);
    for (int i = 0; i < 10; ++i)
        Fft_HandleBtnLeft();
    EXPECT_EQ(fft_cursor1, 66);
    EXPECT_EQ(fft_cursor2, 56);
    EXPECT_EQ(GuiVar_Fft_CursorNumber, 2);
    EXPECT_EQ(GuiVar_Fft_CursorDistance, (10 * 62) / 10);
    EXPECT_EQ(dark_rows(66, 10, 47).size(), 38u);  // the first cursor stays drawn
    Fft_CycleCursorMode();
    EXPECT_EQ(fft_cursor_mode, 0);
    EXPECT_EQ(fft_second_cursor, 0);
    EXPECT_EQ(fft_cursor1, -1);
    EXPECT_EQ(fft_cursor2, -1);
    // Without a cursor the arrows move the window again.
    Fft_HandleBtnRight();
    EXPECT_EQ(fft_band_offset, 100);
}

// Save does nothing; Measure holds and draws "Hold" at (13, 55), and
// releases; Up and Down only ask the loop, each clearing the other.
TEST_F(Spectrum, SaveDoesNothingMeasureHoldsArrowsAsk)
{
    shown_spectrum();
    fft_average[5] = 30;
    Fft_DrawSpectrum(FFT_BAR_SCALE);
    std::array<uint8_t, 1024> before = display();
    Fft_HandleBtnMemSave();
    EXPECT_EQ(display(), before);
    EXPECT_EQ(fft_paused, 0);
    Fft_HandleBtnMeasureDown();
    EXPECT_EQ(fft_paused, 1);
    EXPECT_GT(picture_dark_pixels(display(), 13, 49, 40, 55), 0);
    Fft_HandleBtnMeasureDown();
    EXPECT_EQ(fft_paused, 0);
    EXPECT_EQ(display(), before);
    Fft_HandleBtnUp();
    EXPECT_EQ(fft_amp_up_request, 1);
    Fft_HandleBtnDown();
    EXPECT_EQ(fft_amp_up_request, 0);
    EXPECT_EQ(fft_amp_down_request, 1);
}

// The zoom nothing calls: N to a power of two between 256 and 8192, the
// window at the same frequency, the first cursor at column 64.
TEST_F(Spectrum, TheZoomKeepsTheWindowsFrequency)
{
    shown_spectrum();
    fft_band_offset = 200;
    struct Case {
        double factor;
        int32_t size, offset;
    } cases[] = {{2, 2048, 400}, {16, 8192, 1600}, {0.25, 2048, 400}, {0.01, 256, 0}, {3, 1024, 0}};
    for (const Case& c : cases) {
        Fft_Zoom(c.factor);
        EXPECT_EQ(fft_size, c.size) << c.factor;
        EXPECT_EQ(fft_band_offset, c.offset) << c.factor;
        EXPECT_EQ(fft_cursor_mode, 1);
        EXPECT_EQ(fft_cursor1, 64);
    }
    EXPECT_EQ(fft_window[0], 0.0f);
    EXPECT_EQ(fft_window[512], fft_window[511]);  // the window of 1024 points
}

// ---- the live loop ---------------------------------------------------------------

// The start-up arms the power-down; so does this first screen.
void first_screen_with_power_down()
{
    SensorUS_CreateMenu(1, 0);
    trigger_auto_power_down();
    (void)start_event(EVENT_SENSOR_READOUT, 300, 1, [] { (void)Fft_CreateMenu(FFT_KEEP_CHANNEL); });
}

// The stop keys and what follows: F2 the signal-mode menu (its first icon:
// it holds no spectrum), ON the power request, Enter the main menu.
TEST_F(Spectrum, EachStopOpensItsFollowUpScreen)
{
    struct Case {
        const char* key;
        int32_t reason;
        int menu_type;  // -1 no menu
        int32_t confirm;
    } cases[] = {
        {"F2", FFT_STOP_F2, MENU_TYPE_SIGNAL, 0},
        {"ON", FFT_STOP_POWER, -1, 1},
        {"ENTER", FFT_STOP_EXIT, MENU_TYPE_MAIN, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        user_menu_style = 1;
        uint32_t code = 99;
        std::string out = run(key_stroke(1.0, c.key) + "2.0 signal INT\n", &code);
        EXPECT_EQ(code, 0u) << c.key;
        EXPECT_EQ(fft_stop_reason, c.reason) << c.key;
        EXPECT_EQ(fft_running, 0) << c.key;
        EXPECT_EQ(nav.menu, SensorUSMenu) << c.key;
        if (c.menu_type >= 0) {
            EXPECT_EQ(nav.smenu, IconSMenu) << c.key;
            EXPECT_EQ(iconmenu_type, c.menu_type) << c.key;
        }
        EXPECT_EQ(exit_confirm, c.confirm) << c.key;
        if (c.menu_type == MENU_TYPE_SIGNAL) {
            EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Static);
        }
    }
}

// The live loop runs at the settings' rate on multiplexer 0 and puts the
// rate and the multiplexer back at its end; slots 14 and 7 are armed again
// as they were, slot 1 stays stopped.
struct Seen {
    int rate, mux;
    int usb_runs;
    bool usb_running, detection_running, readout_running;
};
Seen before_loop, in_loop, after_loop;

Seen seen()
{
    return {acadc_get_samplerate(),
            acadc_properties.mux,
            usb_check_runs,
            event_repeat_mark(EVENT_USB_CHECK),
            event_repeat_mark(EVENT_DETECTION),
            event_repeat_mark(EVENT_READOUT)};
}

TEST_F(Spectrum, TheEndPutsTheChainAndTheTimersBack)
{
    gui_first_screen = [] {
        SensorUS_CreateMenu(1, 0);
        (void)start_event(EVENT_USB_CHECK, 200, 0, usb_check);
        (void)start_event(EVENT_DETECTION, 200, 0, [] {});
        // Another screen takes the display: the loop ends without a
        // follow-up screen, so the state straight after it shows what the
        // spectrum put back.
        (void)start_event(EVENT_STATUS_LINE, 1500, 0, [] {
            if (fft_running) {
                in_loop = seen();
                nav.smenu = StatiqueSMenu;
            }
        });
        (void)start_event(EVENT_SENSOR_READOUT, 900, 1, [] {
            before_loop = seen();
            (void)Fft_CreateMenu(FFT_KEEP_CHANNEL);
            after_loop = seen();  // before the main loop's next pass
        });
    };
    std::string out = run("4.0 signal INT\n");
    EXPECT_EQ(nav.smenu, StatiqueSMenu);  // no follow-up screen
    EXPECT_EQ(fft_size, 1024);
    EXPECT_EQ(fft_bin_hz(), 62);
    EXPECT_EQ(fft_band_start_khz, 0);
    EXPECT_EQ(fft_band_end_khz, 7);
    EXPECT_TRUE(has(out, " FFT Sample 1024"));
    EXPECT_EQ(in_loop.rate, 64000);
    EXPECT_EQ(in_loop.mux, 0);
    EXPECT_FALSE(in_loop.usb_running);
    EXPECT_FALSE(in_loop.readout_running);
    EXPECT_EQ(after_loop.rate, before_loop.rate);
    EXPECT_EQ(after_loop.mux, before_loop.mux);
    EXPECT_NE(before_loop.rate, 64000);
    EXPECT_TRUE(after_loop.usb_running);
    EXPECT_TRUE(before_loop.detection_running);
    EXPECT_TRUE(after_loop.detection_running);
    EXPECT_FALSE(after_loop.readout_running);
    // The check ran before the spectrum, not during it, and runs again after.
    EXPECT_GT(before_loop.usb_runs, 0);
    EXPECT_EQ(after_loop.usb_runs, before_loop.usb_runs);
    EXPECT_GT(usb_check_runs, after_loop.usb_runs);
}

// The whole program in this process: the ultrasound screen with a 3 kHz
// sine, the spectrum over it, then by keys a cursor three columns right of
// the middle, Hold and Enter to the main menu.  The held screen with its
// cursor is the golden image.
TEST_F(Spectrum, ACursorHeldOverTheUltrasoundScreen)
{
    GuiLib_SetRefreshSink(keep_held_picture);
    uint32_t code = 99;
    std::string out =
        run("signal 1 sine 0.002 3000\n" + key_stroke(1.5, "F1") + key_stroke(1.7, "RIGHT") + key_stroke(1.8, "RIGHT") +
                key_stroke(1.9, "RIGHT") + key_stroke(2.5, "MEASURE") + key_stroke(3.5, "ENTER") + "4.5 signal INT\n",
            &code);
    GuiLib_SetRefreshSink(nullptr);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(has(out, "FFT F1 "));
    ASSERT_FALSE(pictures.empty());
    const std::array<uint8_t, 1024>& held = pictures.back();
    EXPECT_EQ(golden_compare("spectrum_cursor_held", held), "");
    EXPECT_EQ(fft_cursor1, 67);
    EXPECT_EQ(GuiVar_Fft_CursorNumber, 1);
    EXPECT_EQ(GuiVar_Fft_CursorFrequency, (67 * 62) / 10);
    // The sine's bar (3000 / 62.5 = bin 48) is the tallest; the cursor line
    // is full height.
    int tallest = 0;
    for (int x = 0; x < 128; ++x)
        if (x != 67 && picture_dark_pixels(held, x, 10, x, 47) > picture_dark_pixels(held, tallest, 10, tallest, 47))
            tallest = x;
    EXPECT_EQ(tallest, 48);
    EXPECT_EQ(picture_dark_pixels(held, 67, 10, 67, 47), 38);
    EXPECT_GT(picture_dark_pixels(held, 13, 49, 40, 55), 0);  // "Hold"
    EXPECT_EQ(fft_stop_reason, FFT_STOP_EXIT);
    EXPECT_EQ(nav.smenu, IconSMenu);
}

// An FFT value that is not a power of two from 256 to 8192 is refused at
// the opening: 256 points and a line that says so.  Good values stay.
TEST_F(Spectrum, AnFftValueOutsideThePowersOfTwoTakes256Points)
{
    struct Case {
        int32_t value, size;
        bool refused;
    } cases[] = {{300, 256, true},   {0, 256, true},    {128, 256, true},   {16384, 256, true},
                 {65535, 256, true}, {256, 256, false}, {8192, 8192, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        sensor_settings.us_fft_value = c.value;
        std::string out = run(key_stroke(1.0, "ENTER") + "1.5 signal INT\n");
        EXPECT_EQ(fft_size, c.size) << c.value;
        EXPECT_EQ(has(out, "FFT value " + std::to_string(c.value) + " refused, 256 points taken\n"), c.refused)
            << c.value;
        EXPECT_TRUE(has(out, " FFT Sample " + std::to_string(c.size))) << c.value;
        EXPECT_EQ(sensor_settings.us_fft_value, c.value);  // the setting keeps its value
    }
}

// The exit flag ends the loop and the program (SIGINT: code 0); so does the
// automatic power-down, whose slot the loop runs itself (code 2); neither
// opens a follow-up screen.
TEST_F(Spectrum, SigintAndThePowerDownEndTheRun)
{
    uint32_t code = 99;
    std::string out = run("1.5 signal INT\n", &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(nav.smenu, FFTSMenu);
    EXPECT_TRUE(has(out, " FFT Sample 1024"));

    TearDown();
    SetUp();
    AutoPowerDown = 1;
    sensor_settings.us_fft_value = 256;
    gui_first_screen = first_screen_with_power_down;
    code = 99;
    out = run("80 signal INT\n", &code);
    EXPECT_EQ(code, 2u);
    EXPECT_TRUE(has(out, "WarningAutoPowerDownEvent") || has(out, "AutoPowerDown Menu/smenu : 31,3"));
    EXPECT_TRUE(has(out, "AutoPowerDownEvent!!!!\n"));
    EXPECT_LT(sim_now_us(), 70000000u);
    EXPECT_EQ(nav.smenu, FFTSMenu);
}

// A key in the loop re-arms the power-down: a key at 50 s puts the end
// a minute and five seconds after it.
TEST_F(Spectrum, AKeyInTheLoopRearmsThePowerDown)
{
    AutoPowerDown = 1;
    sensor_settings.us_fft_value = 256;
    gui_first_screen = first_screen_with_power_down;
    uint32_t code = 99;
    std::string out = run(key_stroke(50, "MEASURE") + key_stroke(50.5, "MEASURE") + "200 signal INT\n", &code);
    EXPECT_EQ(code, 2u);
    EXPECT_GT(sim_now_us(), 115000000u);
    EXPECT_LT(sim_now_us(), 117000000u);
}

// A connection report takes the screen over: the loop ends without its
// follow-up screen.
TEST_F(Spectrum, AConnectionReportEndsTheLoopWithoutAFollowUp)
{
    std::string out = run("1.0 0x10\n1.2 signal INT\n");
    EXPECT_EQ(fft_running, 0);
    EXPECT_EQ(nav.menu, ConnectionStatusMenu);
    EXPECT_FALSE(has(out, "IN: IconMenu_CreateMenu"));
}

// Up and Down in the loop change the amplification by 10 dB each, shown in
// the header.
TEST_F(Spectrum, UpAndDownStepTheAmplificationInTheLoop)
{
    static int32_t shown_after_up;
    sensorus_standard_amp = 40;
    gui_first_screen = [] {
        SensorUS_CreateMenu(1, 0);
        (void)start_event(EVENT_STATUS_LINE, 1500, 0, [] {
            if (fft_running)
                shown_after_up = GuiVar_Fft_Amplification;
        });
        (void)start_event(EVENT_SENSOR_READOUT, 300, 1, [] { (void)Fft_CreateMenu(FFT_KEEP_CHANNEL); });
    };
    std::string out = run(key_stroke(1.0, "UP") + key_stroke(2.5, "DOWN") + key_stroke(2.7, "DOWN") +
                          key_stroke(3.0, "ENTER") + "3.5 signal INT\n");
    EXPECT_EQ(shown_after_up, 50);
    EXPECT_EQ(SensorUS_GetAmplification(), 30);
    EXPECT_EQ(GuiVar_Fft_Amplification, 30);
}

// The ways in and out of the frame: the signal menu's spectrum line, the
// way back to submenu 3 and the leave routine.
TEST_F(Spectrum, TheFramesWaysReachTheSpectrum)
{
    static bool opened_by_line, stopped_by_leave;
    user_menu_style = 0;  // text menus
    gui_first_screen = [] {
        SensorUS_CreateMenu(1, 0);
        (void)start_event(EVENT_SENSOR_READOUT, 300, 1, [] {
            IconMenu_CreateMenu(MENU_TYPE_SIGNAL, Icon_Menu_Static, 0);
            GuiLib_ScrollActiveLine = 3;
            IconMenu_HandleBtnEnter();
            opened_by_line = fft_stop_reason == FFT_STOP_EXIT && nav.smenu == IconSMenu;
        });
    };
    std::string out = run(key_stroke(1.0, "ENTER") + "1.5 signal INT\n");
    EXPECT_TRUE(opened_by_line);
    EXPECT_TRUE(has(out, " FFT Sample 1024"));

    // BackToOldMenu to submenu 3 opens the spectrum again; ExitCurrentMenu
    // on it stops the loop with reason 3.
    for (MenuId menu : {SensorUSMenu, SensorAccelMenu}) {
        TearDown();
        SetUp();
        static MenuId back_menu;
        back_menu = menu;
        gui_first_screen = [] {
            SensorUS_CreateMenu(1, 0);
            (void)start_event(EVENT_SENSOR_READOUT, 300, 1, [] {
                set_return_menu(static_cast<int32_t>(back_menu), FFTSMenu);
                BackToOldMenu();
            });
            (void)start_event(EVENT_STATUS_LINE, 1000, 0, [] {
                if (fft_running) {
                    ExitCurrentMenu();
                    stopped_by_leave = fft_running == 0 && fft_stop_reason == FFT_STOP_EXIT;
                }
            });
        };
        stopped_by_leave = false;
        out = run("2.0 signal INT\n");
        EXPECT_TRUE(stopped_by_leave) << menu;
        EXPECT_TRUE(has(out, " FFT Sample 1024")) << menu;
        EXPECT_EQ(nav.smenu, IconSMenu) << menu;  // the main menu followed
    }
}

}  // namespace

namespace {

// The accelerometer spectrum, which no key opens, over the screen of the
// accelerometer plugged into socket 3; then by keys F3 stops it and
// opens its settings page, Up doubles the FFT size, F1 saves the page:
// after the confirmation the timed accelerometer measurement follows with
// the saved size kept, and the spectrum does not run again.
TEST_F(Spectrum, TheAccelerometerSpectrumsPageSavedReturnsToTheTimedMeasurement)
{
    ASSERT_EQ(open_eeprom(), 0);
    ASSERT_EQ(dcadc_fpgamap(), 0);  // the detection measures the sockets
    load_factory_sensor_parameters();
    sensor_settings.acc_fft_value = 1024;
    sensor_settings.acc_fft_sample_rate = 32;
    sim_set_home_free_bytes(1000000000000);
    gui_first_screen = [] {
        // The accelerometer on socket 3 as the detection names it.
        resistor_sensor3.type = 128;
        resistor_sensor3.sensor_class = 'l';
        resistor_sensor3.softid = 0x0C01;
        sensor3_active = 1;
        SensorUS_CreateMenu(3, 0);
        (void)start_event(EVENT_STATUS_LINE, 2000, 1, [] {
            if (nav.menu == SensorAccelMenu && fft_running == 0)
                (void)Fft_CreateMenu(FFT_KEEP_CHANNEL);
        });
    };
    std::string out = run("plug 3 accelerometer\nsignal 3 sine 0.1 160\ndc_input 0x04 2.18\n" + key_stroke(3.0, "F3") +
                          key_stroke(3.5, "UP") + key_stroke(4.0, "F1") + "6.0 signal INT\n");
    EXPECT_TRUE(has(out, " FFT Sample 1024")) << out;
    EXPECT_TRUE(has(out, "save_ACCsensorFFT_parameters: done.\n")) << out;
    const size_t saved = out.find("save_ACCsensorFFT_parameters: done.\n");
    EXPECT_EQ(out.find(" FFT Sample", saved), std::string::npos);
    EXPECT_EQ(sensor_settings.acc_fft_value, 2048);
    const uint8_t* block = sim_eeprom_image() + 372;
    EXPECT_EQ(block[13] + 256 * block[14], 2048);
    EXPECT_EQ(fft_running, 0);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelTimedScreen);
    (void)dcadc_fpgaunmap();
}

}  // namespace
