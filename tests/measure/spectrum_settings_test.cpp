// The spectrum through its settings page, in this process on the simulated
// board: the ultrasound screen with a 39 kHz sine and the spectrum's page
// over it (no key opens the page or the spectrum from the read-out), then by
// keys a new FFT size, Enter to the spectrum at that size, a cursor on the
// sine, Hold, F3 back to the page and F3 to the spectrum again.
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
#include "drivers/i2c.h"
#include "drivers/recording.h"
#include "gui/FunctionMenu.h"
#include "store/amplification.h"
#include "measure/extdetect.h"
#include "measure/fft.h"
#include "measure/fft_screen.h"
#include "measure/sensorsettings.h"
#include "support/golden.h"

#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t PLENTY = 1000000000000;  // bytes free on "/home"
constexpr double SINE_V_RMS = 0.002;
constexpr int SINE_HZ = 39000;
const std::string SINE = "signal 1 sine " + std::to_string(SINE_V_RMS) + " " + std::to_string(SINE_HZ) + "\n";

// What the display showed at one refresh, with the state behind it.
struct Frame {
    std::array<uint8_t, 1024> picture{};
    MenuId menu = 0;
    SMenuId smenu = 0;
    int page = -1;
    int run = 0;  // spectrum runs begun so far
    int32_t running = 0, paused = 0, size = 0, offset = 0, cursor_mode = 0, cursor1 = -1;
    int32_t bin_hz = 0;
    uint16_t page_fft_size = 0, page_rate = 0;
    int16_t field = -1;
    uint8_t cursor_level = 0;
    uint16_t cursor_frequency = 0;
    char band[32] = "";
    int filter = 0;
    uint16_t structure = 0;
};
std::vector<Frame> frames;
int runs = 0;

void keep_frame()
{
    if (fft_running == 1 && (frames.empty() || frames.back().running == 0))
        ++runs;
    Frame f;
    memcpy(f.picture.data(), GuiDisplayBuffer, f.picture.size());
    f.menu = nav.menu;
    f.smenu = nav.smenu;
    f.page = SensorSettings_GetPage();
    f.run = runs;
    f.running = fft_running;
    f.paused = fft_paused;
    f.size = fft_size;
    f.offset = fft_band_offset;
    f.cursor_mode = fft_cursor_mode;
    f.cursor1 = fft_cursor1;
    f.bin_hz = fft_bin_hz();
    f.page_fft_size = GuiVar_SensorSettings_FftSize;
    f.page_rate = GuiVar_SensorSettings_SampleRate;
    f.field = GuiLib_ActiveCursorFieldNo;
    f.cursor_level = GuiVar_Fft_CursorLevel;
    f.cursor_frequency = GuiVar_Fft_CursorFrequency;
    snprintf(f.band, sizeof f.band, "%s", GuiVar_SensorSettings_FilterBand);
    f.filter = iir_get_current_filter();
    f.structure = GuiLib_CurrentStructure;
    frames.push_back(f);
}

// The averaged levels of the first spectrum at its hold.
std::vector<double> held_levels;
void keep_held_levels()
{
    if (fft_running == 1 && fft_paused == 1 && runs == 1 && held_levels.empty())
        held_levels.assign(fft_average, fft_average + fft_size / 2);
}

// Blocks of n samples the converter started between two board times (s).
int recordings(double from_s, double to_s, int n)
{
    const std::string mark = " acadc start " + std::to_string(n) + " samples";
    int count = 0;
    for (const std::string& line : sim_journal_lines()) {
        const double t = atof(line.c_str());
        if (t >= from_s && t <= to_s && line.find(mark) != std::string::npos)
            ++count;
    }
    return count;
}

void on_refresh()
{
    keep_frame();
    keep_held_levels();
}

class SpectrumSettings : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        install_signal_handlers();
        device_failure_count = 0;
        invalid_database = 0;
        PcbNr = 272100042;
        load_device_variant();
        ASSERT_EQ(open_eeprom(), 0);
        sim_set_home_free_bytes(PLENTY);
        load_factory_sensor_parameters();  // the spectrum: 256 points at 128 kHz
        AutoPowerDown = 0;
        frames.clear();
        held_levels.clear();
        runs = 0;
        // The ultrasound read-out first; the spectrum's page opens over it
        // after 0.3 s.
        gui_first_screen = [] {
            SensorUS_CreateMenu(1, 0);
            (void)start_event(EVENT_SENSOR_READOUT, 300, 1, SensorSettingsFft_CreateMenu);
        };
    }
    void TearDown() override
    {
        recording_hooks = RecordingHooks{};
        gui_first_screen = nullptr;
        GuiLib_SetRefreshSink(nullptr);
        (void)close_eeprom();
    }

    // The main loop on the scenario, every refresh kept; what it printed.
    static std::string run(const std::string& scenario)
    {
        EXPECT_EQ(sim_scenario_text(scenario), 0);
        GuiLib_SetRefreshSink(on_refresh);
        testing::internal::CaptureStdout();
        (void)open_gui();
        std::string out = testing::internal::GetCapturedStdout();
        GuiLib_SetRefreshSink(nullptr);
        return out;
    }

    // The last frame for which keep(frame) holds; null when none.
    template <typename Keep>
    static const Frame* last_frame(Keep keep)
    {
        const Frame* found = nullptr;
        for (const Frame& f : frames)
            if (keep(f))
                found = &f;
        return found;
    }
};

// The page: Up on the FFT size (its first field) doubles 256 to 512,
// Enter opens the spectrum at 512 points (250 Hz bins at 128 kHz).  Right
// moves the window by 100 bins, F1 places the cursor in the middle (bin
// 164), eight times Left takes it to bin 156, the sine's: 39.00 K at the
// sine's level.  Measure holds; F3 '%' ends the spectrum on the page with
// 512, F3 '.' opens the spectrum again, live, at 512 points.
TEST_F(SpectrumSettings, ANewFftSizeOnThePageReachesTheSpectrumAndBack)
{
    std::string keys = key_stroke(1.0, "UP") + key_stroke(2.0, "ENTER") + key_stroke(3.0, "RIGHT") +
        key_stroke(3.5, "F1");
    for (int i = 0; i < 8; ++i)
        keys += key_stroke(4.0 + 0.2 * i, "LEFT");
    keys += key_stroke(6.5, "MEASURE") + key_stroke(7.5, "F3") + key_stroke(8.5, "F3");
    std::string out = run(SINE + keys + "10.0 signal INT\n");

    // The page before Enter: the FFT size doubled on its field, the rate
    // and band of the factory settings.
    const Frame* page = last_frame([](const Frame& f) { return f.smenu == SensorSettingsSMenu && f.run == 0; });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->menu, SensorUSMenu);
    EXPECT_EQ(page->page, SETTINGS_PAGE_FFT);
    EXPECT_EQ(page->field, 2);
    EXPECT_EQ(page->page_fft_size, 512);
    EXPECT_EQ(golden_compare("spectrum_settings_page_512", page->picture), "");
    EXPECT_TRUE(has(out, "Settings samplerate : "));

    // The first spectrum, held with its cursor on the sine.
    const Frame* held =
        last_frame([](const Frame& f) { return f.run == 1 && f.running == 1 && f.paused == 1 && f.cursor_mode == 1; });
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->menu, SensorUSMenu);
    EXPECT_EQ(held->smenu, FFTSMenu);
    EXPECT_EQ(held->size, 512);
    EXPECT_EQ(held->bin_hz, 250);
    EXPECT_EQ(held->offset, 100);
    EXPECT_EQ(held->cursor1, 56);
    const int sine_bin = SINE_HZ / held->bin_hz;
    ASSERT_EQ(held->offset + held->cursor1, sine_bin);
    EXPECT_EQ(held->cursor_frequency, sine_bin * held->bin_hz / 10);
    EXPECT_LE(std::abs(held->cursor_frequency * 10 - SINE_HZ), held->bin_hz);
    // The sine's level at the sensor input: a Hann window reads half the
    // amplitude on its bin.
    ASSERT_EQ(held_levels.size(), 256u);
    const double expected_db = 20.0 * std::log10(std::sqrt(2.0) * SINE_V_RMS / 2.0 / 1e-6) + sensorus_amp_compensation;
    EXPECT_NEAR(held_levels[static_cast<size_t>(sine_bin)], expected_db, 0.1);
    EXPECT_EQ(held->cursor_level, static_cast<uint8_t>(held_levels[static_cast<size_t>(sine_bin)]));
    for (size_t k = 0; k < held_levels.size(); ++k) {
        if (k != static_cast<size_t>(sine_bin)) {
            EXPECT_LT(held_levels[k], held_levels[static_cast<size_t>(sine_bin)] - 5.0) << k;
        }
    }
    EXPECT_GT(picture_dark_pixels(held->picture, 13, 49, 40, 55), 0);  // "Hold"
    EXPECT_EQ(picture_dark_pixels(held->picture, 56, 10, 56, 47), 38);  // the cursor's full line
    EXPECT_EQ(golden_compare("spectrum_settings_cursor_held", held->picture), "");
    // Held from Measure (6.55 s) to F3 (7.55 s): no block recorded.
    EXPECT_GT(recordings(3.0, 6.5, 512), 8);
    EXPECT_EQ(recordings(6.6, 7.5, 512), 0);

    // F3 '%': the page again, with the size the spectrum ran at.
    const Frame* back = last_frame([](const Frame& f) { return f.smenu == SensorSettingsSMenu && f.run == 1; });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->running, 0);
    EXPECT_EQ(back->page, SETTINGS_PAGE_FFT);
    EXPECT_EQ(back->page_fft_size, 512);
    // Its band is that of the filter the spectrum ran on: applying took
    // the filter loaded then (the read-out's, under this first page).
    char band[32] = "";
    iir_get_filter_band_text(held->filter, band);
    EXPECT_STREQ(back->band, band);
    EXPECT_EQ(sensor_settings.us_fft_filter, held->filter);

    // F3 '.': the spectrum again at 512 points, live and without a cursor.
    const Frame* again = last_frame([](const Frame& f) { return f.run == 2 && f.running == 1; });
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->smenu, FFTSMenu);
    EXPECT_EQ(again->size, 512);
    EXPECT_EQ(again->paused, 0);
    EXPECT_EQ(again->cursor_mode, 0);
    EXPECT_EQ(again->offset, 0);
    EXPECT_EQ(runs, 2);
    EXPECT_GT(recordings(8.6, 10.0, 512), 8);
    EXPECT_EQ(sensor_settings.us_fft_value, 512);
    EXPECT_EQ(sensor_settings.us_fft_sample_rate, 128);
    EXPECT_EQ(fft_stop_reason, FFT_STOP_F3);
}

// The accelerometer on socket 3, found by the detection, and its screen
// first.  No key opens its spectrum: the main loop opens it over the timed
// screen at 7 s.
class AccelSpectrumSettings : public SpectrumSettings {
protected:
    void SetUp() override
    {
        SpectrumSettings::SetUp();
        ASSERT_EQ(i2c_fpgamap(), 0);
        ASSERT_EQ(dcadc_fpgamap(), 0);
        extdetect_reset();
        ASSERT_TRUE(sim_setting("plug", "3 accelerometer"));
        board_sleep_us(EXTDETECT_PERIOD_MS * 1000);
        ExternalDetection_MeasureSockets();
        ASSERT_EQ(sensor3_active, 1u);
        gui_first_screen = [] { SensorUS_CreateMenu(3, 0); };
        gui_loop_service = [] {
            if (runs == 0 && board_monotonic_us() >= SPECTRUM_AT_US && nav.menu == SensorAccelMenu &&
                nav.smenu == DynamiqueSMenu)
                (void)Fft_CreateMenu(FFT_KEEP_CHANNEL);
        };
    }
    void TearDown() override
    {
        gui_loop_service = nullptr;
        (void)dcadc_fpgaunmap();
        (void)i2c_fpgaunmap();
        SpectrumSettings::TearDown();
    }
    static constexpr uint64_t SPECTRUM_AT_US = 7000000;
};

// F3 '%' opens the accelerometer page of the mode on show: the read-out's
// (page 4), the timed measurement's (5) and the spectrum's (6, its stop
// with reason 1); Enter or F3 '.' opens the mode again, the spectrum's
// page the accelerometer spectrum with the accelerometer FFT settings.
TEST_F(AccelSpectrumSettings, F3OnEachAccelerometerModeOpensItsPage)
{
    const std::string keys = key_stroke(1.0, "F3") + key_stroke(2.0, "ENTER") + key_stroke(3.0, "F2") +
        key_stroke(3.5, "DOWN") + key_stroke(4.0, "ENTER") + key_stroke(5.0, "F3") + key_stroke(6.0, "ENTER") +
        key_stroke(8.0, "F3") + key_stroke(9.0, "F3");
    std::string out = run(keys + "10.0 signal INT\n");

    // The screens in the order they were shown: the read-out, its page, the
    // read-out again, the signal-mode menu, the timed screen, its page, the
    // timed screen again, the spectrum, its page and the spectrum again.
    std::vector<SMenuId> screens;
    for (const Frame& f : frames)
        if (screens.empty() || screens.back() != f.smenu)
            screens.push_back(f.smenu);
    EXPECT_EQ(screens, (std::vector<SMenuId>{StatiqueSMenu, SensorSettingsSMenu, StatiqueSMenu, IconSMenu,
                                             DynamiqueSMenu, SensorSettingsSMenu, DynamiqueSMenu, FFTSMenu,
                                             SensorSettingsSMenu, FFTSMenu}));
    // The pages in the order they were shown, each over the accelerometer
    // screen.
    std::vector<int> shown;
    for (const Frame& f : frames) {
        if (f.smenu != SensorSettingsSMenu)
            continue;
        EXPECT_EQ(f.menu, SensorAccelMenu);
        if (shown.empty() || shown.back() != f.page)
            shown.push_back(f.page);
    }
    EXPECT_EQ(shown, (std::vector<int>{SETTINGS_PAGE_ACCEL_FREE_RMS, SETTINGS_PAGE_ACCEL_TIMED_RMS,
                                        SETTINGS_PAGE_ACCEL_FFT}));

    // The spectrum's page shows the accelerometer FFT settings: 256 points
    // at 32 kHz through the 1 kHz band.
    const Frame* page = last_frame([](const Frame& f) { return f.page == SETTINGS_PAGE_ACCEL_FFT && f.smenu == SensorSettingsSMenu; });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->page_fft_size, 256);
    EXPECT_EQ(page->page_rate, 32);
    EXPECT_STREQ(page->band, " [ 0 - 1k2 ] hz");

    // Both spectra over the accelerometer screen, at its settings.
    for (int run = 1; run <= 2; ++run) {
        const Frame* spectrum = last_frame([run](const Frame& f) { return f.run == run && f.running == 1; });
        ASSERT_NE(spectrum, nullptr) << run;
        EXPECT_EQ(spectrum->menu, SensorAccelMenu) << run;
        EXPECT_EQ(spectrum->smenu, FFTSMenu) << run;
        EXPECT_EQ(spectrum->size, 256) << run;
        EXPECT_EQ(spectrum->bin_hz, 125) << run;
    }
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(has(out, " FFT Sample 256"));
}

// The slots the confirmation picture stops, with the runs of their callbacks.
int status_runs = 0, usb_runs = 0;
uint64_t spectrum_start_us = 0;

// F1 '7' on the spectrum's page saves its size; the confirmation's close
// (a timer callback) opens the spectrum at that size, whose loop then runs
// inside it; F3 ends it on the page with the stopped slots armed again.
TEST_F(SpectrumSettings, SavingThePageOpensTheSpectrumAfterTheConfirmation)
{
    status_runs = usb_runs = 0;
    spectrum_start_us = 0;
    gui_first_screen = [] {
        SensorUS_CreateMenu(1, 0);
        (void)start_event(EVENT_STATUS_LINE, 1000, 0, [] {
            ++status_runs;
            if (fft_running == 1 && spectrum_start_us == 0)
                spectrum_start_us = board_monotonic_us();
        });
        (void)start_event(EVENT_USB_CHECK, 1000, 0, [] { ++usb_runs; });
        (void)start_event(EVENT_SENSOR_READOUT, 300, 1, SensorSettingsFft_CreateMenu);
    };
    std::string out = run(SINE + key_stroke(1.0, "UP") + key_stroke(2.0, "F1") +
                          key_stroke(5.0, "F3") + "6.0 signal INT\n");
    const uint8_t* block = sim_eeprom_image() + EEPROM_SENSOR_OFFSET;
    EXPECT_EQ(block[8] + 256 * block[9], 512);

    const Frame* confirmation = last_frame([](const Frame& f) { return f.structure == GuiStruct_PopupSettingsSaved; });
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->run, 0);
    const Frame* spectrum = last_frame([](const Frame& f) { return f.run == 1 && f.running == 1; });
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->size, 512);
    // Opened by the picture's close, 1 s after the save (2.05 s).
    EXPECT_GE(spectrum_start_us, 3050000u);
    EXPECT_LE(spectrum_start_us, 4100000u);

    EXPECT_EQ(nav.smenu, SensorSettingsSMenu);
    EXPECT_EQ(SensorSettings_GetPage(), SETTINGS_PAGE_FFT);
    EXPECT_TRUE(event_repeat_mark(EVENT_STATUS_LINE));
    EXPECT_TRUE(event_repeat_mark(EVENT_USB_CHECK));
    // The status line ran through the spectrum; the storage check only
    // before it (2 s) and after it.
    EXPECT_GE(status_runs, 4);
    EXPECT_LE(usb_runs, 3);
}

}  // namespace
