// The timed measurement and the static record of the ultrasound screen on
// the simulated board: the set-up and its recording time, the recordings
// with their wave file and levels, and the results screen's keys.
#include "measure/sensorus_fixture.h"

#include "core/deviceblock.h"
#include "app/qordaapp.h"
#include "db/db_fixture.h"
#include "db/wavefile.h"
#include "design_ids.h"
#include "drivers/recording.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/infoscreen.h"
#include "gui/volume.h"
#include "measure/sensorus_screen.h"
#include "measure/sensorus_timed.h"

#include <cmath>

namespace {

constexpr int64_t PLENTY = 1000000000000;  // bytes free on "/home"

class SensorUsTimed : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        db_set_active_path(ROUTE_DB_PATH);
        dbtest::make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        dbAccessMode = 0;
        ASSERT_EQ(db_open_shared("test"), 0);
        sim_set_home_free_bytes(PLENTY);
        sensor_settings.dynamic_record_time = 3;
        sensor_settings.dynamic_sample_rate = 8;
        sensor_settings.static_record_time = 0;
        GuiVar_SensorUSOptionsUnitSel = 0;
        sensorus_standard_amp = 0;
        SensorUS_CreateMenu(1, 0);
    }
    void TearDown() override
    {
        recording_hooks = RecordingHooks{};
        dbAccessMode = 0;
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
    }

    // Dark pixels of the hint line.
    static int hint_pixels() { return dark_pixels(0, 36, 127, 46); }
};

// The levels of the end operation: 1 mV at 0 dB is 60.0 dBuV, 30 dB less
// through a plus-30 gain; below 1 mV the level reads 0 and the result is
// too low; nothing measured at all still gives finite levels.
TEST_F(SensorUsTimed, TheEndOperationsLevels)
{
    struct Case {
        float total, max;
        double gain_db;
        float compensation;
        int16_t level, max_level;
        bool too_low;
    } cases[] = {
        {0.001f, 0.001f, 0, 0, 600, 600, false},
        {0.001f, 0.002f, 30, 0, 300, 360, false},
        {0.001f, 0.001f, 0, 1.5f, 615, 615, false},
        {0.0009f, 0.001f, 0, 0, 0, 600, true},
        // Below the floor of 7.6e-05 V: the floor (37.6 dBuV), the level 0.
        {0.0f, 0.0f, 0, 0, 0, 376, true},
        {NAN, -1.0f, 0, 0, 0, 376, true},
    };
    for (const Case& c : cases) {
        TimedLevels r = SensorUS_TimedLevels(c.total, c.max, std::pow(10.0, c.gain_db / 20.0), c.compensation);
        EXPECT_EQ(r.level, c.level) << c.total;
        EXPECT_EQ(r.max_level, c.max_level) << c.total;
        EXPECT_EQ(r.too_low, c.too_low) << c.total;
        EXPECT_TRUE(std::isfinite(r.level_db)) << c.total;
    }
    float db = 0;
    EXPECT_EQ(SensorUS_RealPeakTenths(0.0, 1.0, &db), 376);
    EXPECT_EQ(SensorUS_RealPeakTenths(0.001414, 1.0, &db), 630);
    // A sine: 3 dB between its peak and its level, a crest factor of 1.4.
    EXPECT_EQ(SensorUS_CrestFactor(630, 600), 14);
}

TEST_F(SensorUsTimed, TheSetUpWaitsWithTheTimedTimeAndTheFilter)
{
    sensor_settings.dynamic_filter = 221;
    SensorUS_SetupTimedRMS(9);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(MeasurementMode, 0);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 3);
    EXPECT_EQ(GuiVar_SensorUS_SampleRateKhz, 8);
    EXPECT_EQ(acadc_get_samplerate(), 8000);
    EXPECT_EQ(iir_get_current_filter(), 219);
    EXPECT_EQ(sensor_settings.dynamic_filter, 219);
    EXPECT_EQ(timed_measurement_done, 0);
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_SWITCH_SENSOR);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_SIGNAL_MODE);
    EXPECT_TRUE(event_repeat_mark(EVENT_READOUT));
}

// Time 0 asks for a longer recording, no free space says so; Measure
// starts nothing in either case.
TEST_F(SensorUsTimed, WithoutARecordingTimeMeasureStartsNothing)
{
    SensorUS_SetupTimedRMS(9);
    const int press = hint_pixels();
    sensor_settings.dynamic_record_time = 0;
    SensorUS_SetupTimedRMS(9);
    const int increase = hint_pixels();
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 0);
    EXPECT_GT(GuiVar_SensorUS_MaxRecordTime, 0);
    EXPECT_EQ(printed(DynamicUS_HandleBtnMeasureDown), "");

    sensor_settings.dynamic_record_time = 3;
    sim_set_home_free_bytes(0);
    SensorUS_SetupTimedRMS(9);
    EXPECT_EQ(GuiVar_SensorUS_MaxRecordTime, 0);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 0);
    EXPECT_EQ(printed(DynamicUS_HandleBtnMeasureDown), "");
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    // Three different hints.
    const int full = hint_pixels();
    EXPECT_GT(press, 0);
    EXPECT_NE(press, increase);
    EXPECT_NE(increase, full);
}

// The hint says what Measure does on the screen on show: a recording
// needs a time (the interval test does not), and only the ultrasound
// screens can ask for more amplification.
TEST_F(SensorUsTimed, TheHintSaysWhatMeasureWillDo)
{
    struct Case {
        MenuId menu;
        SMenuId smenu;
        uint16_t time, longest;
        bool under_range;
        GuiTextRef hint;
    } cases[] = {
        {SensorUSMenu, DynamiqueSMenu, 3, 10, false, GuiText_SensorUsPressToRecord},
        {SensorUSMenu, DynamiqueSMenu, 3, 10, true, GuiText_SensorUsIncreaseAmplification},
        {SensorUSMenu, DynamiqueSMenu, 0, 10, true, GuiText_MeasureIncreaseLength},
        {SensorUSMenu, QvkDynamiqueSMenu, 0, 0, false, GuiText_MeasureSpaceFull},
        {SensorUSMenu, QvkPseudoDynamiqueSMenu, 0, 60, false, GuiText_SensorUsPressToRecord},
        {SensorUSMenu, QvkPseudoDynamiqueSMenu, 0, 0, true, GuiText_SensorUsIncreaseAmplification},
        {SensorAccelMenu, DynamiqueSMenu, 2, 10, true, GuiText_SensorUsPressToRecord},
        {SensorAccelMenu, DynamiqueSMenu, 0, 0, false, GuiText_MeasureSpaceFull},
    };
    for (const Case& c : cases) {
        nav.menu = c.menu;
        nav.smenu = c.smenu;
        GuiVar_SensorUS_RecordTime = c.time;
        GuiVar_SensorUS_MaxRecordTime = c.longest;
        const GuiTextRef hint = SensorUS_TimedHint(c.under_range);
        EXPECT_EQ(hint.structure, c.hint.structure);
        EXPECT_EQ(hint.text, c.hint.text) << GuiLib_StructureText(hint);
    }
}

// The time shown never holds more than the 5 MB buffer at the rate: 255 s
// at 64 kHz become 40 s.
TEST_F(SensorUsTimed, TheSetUpLowersTheTimeToWhatTheBufferHolds)
{
    sensor_settings.dynamic_record_time = 255;
    sensor_settings.dynamic_sample_rate = 64;
    SensorUS_SetupTimedRMS(9);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 40);
    EXPECT_EQ(GuiVar_SensorUS_SampleRateKhz, 64);
}

TEST_F(SensorUsTimed, TheTimeKeysWrapAtTheBufferAndStopAtTheFreeSpace)
{
    SensorUS_SetupTimedRMS(9);
    GuiVar_SensorUS_RecordTime = 327;
    SensorUS_IncreaseMeasureTime();
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 1);
    SensorUS_DecreaseMeasureTime();  // 1 wraps to the longest recording
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 327);

    // Free space for 100 s at 8000 Hz, as the device block counts it.
    sim_set_home_free_bytes(GetMaxRecordingTime(8000) > 0 ? 1048576 + 100 * 8000 : 0);
    SensorUS_SetupTimedRMS(9);
    EXPECT_EQ(GuiVar_SensorUS_MaxRecordTime, 100);
    GuiVar_SensorUS_RecordTime = 100;
    SensorUS_IncreaseMeasureTime();
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 100);

    // The function keys of the timed screen: '+' on F1 and F3, '/' on F1.
    IconFunctionDisplay[0] = FKEY_TIME_DOWN;
    FunctionMenu_HandleBtnFunction1();
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 99);
    IconFunctionDisplay[0] = FKEY_TIME_UP;
    FunctionMenu_HandleBtnFunction1();
    IconFunctionDisplay[2] = FKEY_TIME_UP;
    FunctionMenu_HandleBtnFunction3();
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 100);
}

TEST_F(SensorUsTimed, ThePseudoDynamicSetUpWantsATankProbe)
{
    SensorUS_SetupFreeRMS(9);
    SensorUS_SetupTimedPseudoRMS(9);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(MeasurementMode, 0);
}

// A recording of 10 s at 8000 Hz on an empty wave table: the first
// number, the samples and bytes announced, the file and its levels.
TEST_F(SensorUsTimed, ARecordingNamesItsFileAndShowsItsResults)
{
    internal_signal(0.002);
    sensor_settings.dynamic_record_time = 10;
    SensorUS_SetupTimedRMS(9);
    std::string out = printed([] { EXPECT_EQ(USStartRecording(-1, 0, 1), 1); });
    EXPECT_TRUE(has(out, "recording wavefile name /home/recording1.wav\n")) << out;
    EXPECT_STREQ(current_wave.wave_name, "/home/recording1.wav");
    EXPECT_EQ(current_wave.noof_samples, 80000);
    EXPECT_EQ(current_wave.wave_length, 160044);
    EXPECT_EQ(current_wave.sample_rate, 8000);
    EXPECT_EQ(current_wave.bits_persample, 16);
    EXPECT_TRUE(file_exists(board_path("/home/recording1.wav")));
    EXPECT_EQ(timed_measurement_done, 1);
    EXPECT_EQ(sensorus_measure_ready, 1);
    EXPECT_EQ(sensorus_result_too_low, 0);
    // The results screen, the read-out stopped.
    EXPECT_EQ(nav.menu, SensorPeakCresMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_BACK);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_ENTER);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
    // A sine of 2 mV through the filter: about 66 dBuV, its real peak 3 dB
    // up, its crest factor 1.4.
    EXPECT_NEAR(GuiVar_SensorUS_Level, 660, 10);
    EXPECT_NEAR(GuiVar_SensorUS_RealPeak - GuiVar_SensorUS_Level, 30, 3);
    EXPECT_EQ(GuiVar_SensorUS_Crest, 14);
}

// No signal: the total is below 1 mV, the level reads 0 and every value
// is finite; the free-running Save refuses until Measure clears it.
TEST_F(SensorUsTimed, ARecordingWithoutSignalIsTooLow)
{
    SimSignal none;
    sim_signal_set(1, none);
    SensorUS_SetupTimedRMS(9);
    (void)printed([] { (void)USStartRecording(-1, 0, 1); });
    EXPECT_EQ(sensorus_result_too_low, 1);
    EXPECT_EQ(GuiVar_SensorUS_Level, 0);
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, SensorUS_TimedLevels(0, 0, 1.0, 0).max_level);
    EXPECT_EQ(GuiVar_SensorUS_RealPeak, SensorUS_RealPeakTenths(0, 1.0, nullptr));

    SensorUS_SetupFreeRMS(9);
    sensorus_hold = 1;
    const int32_t counted = statistics_measurements;
    SensorUS_HandleBtnMemSave();
    EXPECT_EQ(statistics_measurements, counted);
    SensorUS_HandleBtnMeasureDown();  // unfreezes and clears the refusal
    EXPECT_EQ(sensorus_result_too_low, 0);
}

// The wave number comes from the table at every start: a recording never
// saved leaves its file for the next one to overwrite.
TEST_F(SensorUsTimed, AnUnsavedRecordingsNumberIsTakenAgain)
{
    SensorUS_SetupTimedRMS(9);
    (void)printed([] { (void)USStartRecording(-1, 0, 1); });
    SensorUS_SetupTimedRMS(9);
    std::string out = printed([] { (void)USStartRecording(-1, 0, 0); });
    EXPECT_TRUE(has(out, "/home/recording1.wav")) << out;
    EXPECT_EQ(nav.menu, SensorUSMenu);  // no prompt: no results screen
    out = printed([] { (void)USStartRecording(-1, 1, 0); });
    EXPECT_STREQ(current_wave.wave_name, "/home/recording.wav");
}

TEST_F(SensorUsTimed, WithoutTheWaveTableNoRecordingIsMade)
{
    dbAccessMode = 1;  // each statement opens the file: there is none
    db_set_active_path("/home/missing/route.db");
    SensorUS_SetupTimedRMS(9);
    std::string out = printed([] { EXPECT_EQ(USStartRecording(-1, 0, 1), 0); });
    EXPECT_TRUE(has(out, "Error fetching wavefile name information!\n")) << out;
    EXPECT_FALSE(has(out, "acadc_record_log"));
    EXPECT_EQ(sensorus_measure_ready, 1);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    db_set_active_path(ROUTE_DB_PATH);
}

// A recording that never completes, or whose trigger never comes: no
// results, nothing to save; its box says it failed or was given up, and a
// key brings the timed screen back.
TEST_F(SensorUsTimed, AFailedRecordingShowsNoResults)
{
    struct Case {
        const char* name;
        const char* scenario;
        uint8_t trigger;
        const char* line;
    } const cases[] = {
        {"the count never grows", "acadc_stall\n", TRIGGER_FREE_RUN, "Recording failed"},
        {"the trigger never comes", "acadc_hold_trigger\n", TRIGGER_HARDWARE, "Recording cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiVar_SensorUSOptionsUnitSel = TRIGGER_FREE_RUN;
        SensorUS_SetupTimedRMS(9);
        ASSERT_EQ(sim_scenario_text(c.scenario), 0);
        GuiVar_SensorUSOptionsUnitSel = c.trigger;
        std::string out = printed([] { EXPECT_EQ(USStartRecording(-1, 0, 1), 1); });
        GuiVar_SensorUSOptionsUnitSel = TRIGGER_FREE_RUN;
        EXPECT_TRUE(has(out, "record RC =1 /n")) << out;
        EXPECT_EQ(sensorus_measure_ready, 0);
        EXPECT_EQ(nav.menu, InfoMenu);
        EXPECT_STREQ(GuiVar_InfoScreenLine3, c.line);
        EXPECT_STREQ(GuiVar_InfoScreenLine4, "");
        InfoScreen_Close();
        EXPECT_EQ(nav.menu, SensorUSMenu);
        EXPECT_EQ(nav.smenu, DynamiqueSMenu);
        ASSERT_EQ(sim_scenario_text("acadc_stall off\nacadc_hold_trigger off\n"), 0);
    }
}

// The static record: 3 s take 24,000 samples at 8000 Hz whatever the timed
// rate, and the results show; a record that fails keeps nothing ready and
// goes back to the free-running screen.
TEST_F(SensorUsTimed, TheStaticRecordTakesItsSecondsAt8000Hz)
{
    internal_signal(0.002);
    sensor_settings.dynamic_sample_rate = 64;
    acadc_set_samplerate(64000);
    sensor_settings.static_record_time = 3;
    SensorUS_SetupFreeRMS(9);
    std::string out = printed(SensorUS_HandleBtnMeasureDown);
    EXPECT_TRUE(has(out, "StatiqueStartRecord:time_statique: 3\n")) << out;
    EXPECT_TRUE(has(out, "sessionsamples: 24000 reqsamples: 24000.")) << out;
    EXPECT_EQ(acadc_get_samplerate(), 8000);
    EXPECT_EQ(sensorus_measure_ready, 1);
    EXPECT_EQ(nav.menu, SensorPeakCresMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_NEAR(GuiVar_SensorUS_Level, 660, 10);

    SensorUS_SetupFreeRMS(9);
    ASSERT_EQ(sim_scenario_text("acadc_stall\n"), 0);
    out = printed(SensorUS_HandleBtnMeasureDown);
    EXPECT_TRUE(has(out, "record RC =1 /n")) << out;
    EXPECT_EQ(sensorus_measure_ready, 0);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_TRUE(event_repeat_mark(EVENT_READOUT));
}

TEST_F(SensorUsTimed, TheTankTestStaticModeTakesItsOwnTime)
{
    sensor_settings.static_record_time = 4;
    sensor_settings.tank_static_time = 9;
    MeasurementMode = 1;
    EXPECT_EQ(SensorUS_GetStaticMeasureTime(), 9);
    MeasurementMode = 2;
    EXPECT_EQ(SensorUS_GetStaticMeasureTime(), 4);
}

// The results screen: F1 goes back to the waiting timed screen with
// nothing ready; Enter, Save and F3 store (the count rises and the
// screen is left for the route tree, which an empty route has not).
TEST_F(SensorUsTimed, TheResultsScreensKeys)
{
    internal_signal(0.002);
    struct Case {
        ScreenHandler key;
        const char* printed;
        bool saves;
    } cases[] = {
        {sensorpeakcres_screen.keys.f1, "Back to menu/smenu : 31,1.", false},
        {sensorpeakcres_screen.keys.save, "pass here 8 ", true},
        {sensorpeakcres_screen.keys.f3, "ExitCurrentMenu: exiting", true},
        {sensorpeakcres_screen.keys.enter, "ExitCurrentMenu: exiting", true},
    };
    for (const Case& c : cases) {
        SensorUS_SetupTimedRMS(9);
        (void)printed([] { (void)USStartRecording(-1, 0, 1); });
        ASSERT_EQ(nav.menu, SensorPeakCresMenu);
        const int32_t counted = statistics_measurements;
        std::string out = printed(c.key);
        EXPECT_TRUE(has(out, c.printed)) << out;
        EXPECT_EQ(sensorus_measure_ready, 0);
        EXPECT_EQ(statistics_measurements, counted + (c.saves ? 1 : 0)) << out;
        EXPECT_EQ(has(out, "No wave file recorded yet."), false);
        if (!c.saves) {
            EXPECT_EQ(nav.menu, SensorUSMenu);
            EXPECT_EQ(nav.smenu, DynamiqueSMenu);
            EXPECT_EQ(timed_measurement_done, 0);
        }
    }
}

// The signal menu's lines and icons open the modes of the screen under it.
TEST_F(SensorUsTimed, TheSignalMenuOpensTheModes)
{
    struct Case {
        int32_t entry;
        SMenuId smenu;
    } cases[] = {
        {Icon_Menu_Dynamic, DynamiqueSMenu},
        {Icon_Menu_Static, StatiqueSMenu},
        {Icon_Menu_Var_Mixer, VarMixerSMenu},
    };
    for (const Case& c : cases) {
        nav.menu = SensorUSMenu;
        EXPECT_TRUE(Screen_Open(SensorUSMenu, c.entry));
        EXPECT_EQ(nav.smenu, c.smenu) << c.entry;
    }
    // The accelerometer screen's menu opens its timed measurement.
    EXPECT_TRUE(Screen_Open(SensorAccelMenu, Icon_Menu_Dynamic));
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);

    // F1 on the back glyph returns to the free-running read-out.
    SensorUS_SetupTimedRMS(9);
    IconFunctionDisplay[0] = FKEY_BACK;
    (void)printed(FunctionMenu_HandleBtnFunction1);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
}

}  // namespace

namespace {

// The tank test's interval read-out on a black tank probe on socket 2,
// armed after the pseudo-dynamic set-up as its Measure key arms it.
class SensorUsInterval : public SensorUsTimed {
protected:
    void SetUp() override
    {
        SensorUsTimed::SetUp();
        resistor_sensor2.type = 145;
        resistor_sensor2.sensor_class = 'b';
        sensor2_active = 1;
        (void)acadc_select_channel(2);
        sensor_settings.tank_pseudo_dynamic_time = 1;
        socket2_signal(0.05);
        SensorUS_SetupTimedPseudoRMS(2);
        // A slot of its own, to see the slots restored at the end.
        (void)start_event(EVENT_STATUS_LINE, 3000, 0, [] {});
        Gui_SetEnabledKeys(KEYMASK_F1);
        escape_request = 0;
        sensorus_history_index = 0;
        sensorus_interval_max = 0;
        save_events();
        (void)stop_all_events();
        (void)start_event(EVENT_READOUT, 200, 0, SensorUS_ReadOutInterval);
    }
    static void socket2_signal(double v_rms)
    {
        SimSignal s;
        s.sine_v_rms = v_rms;
        s.sine_hz = 39000;
        sim_signal_set(2, s);
    }
    // One window of five readings.
    static void window() { ticks(5); }
};

TEST_F(SensorUsInterval, OneMinuteEndsAfterSixtyWindows)
{
    EXPECT_EQ(nav.smenu, QvkPseudoDynamiqueSMenu);
    EXPECT_EQ(MeasurementMode, 3);
    EXPECT_EQ(sensorus_max_record_time, 60);
    (void)printed([] {
        for (int i = 0; i < 59; ++i)
            window();
    });
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 59);
    EXPECT_TRUE(event_repeat_mark(EVENT_READOUT));
    (void)printed([] { window(); });
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 60);
    EXPECT_EQ(GuiVar_SensorUS_Progress, 100);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
    EXPECT_TRUE(event_repeat_mark(EVENT_STATUS_LINE));
    EXPECT_TRUE(Gui_IsKeyEnabled(KEYMASK_ENTER));
    (void)printed([] { window(); });
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 60);
}

TEST_F(SensorUsInterval, EscapeEndsAfterTheCurrentWindow)
{
    (void)printed([] {
        window();
        ticks(2);
    });
    escape_request = 1;
    (void)printed([] { window(); });
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 2);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
}

// A time of 0 ends the test after its first window, at 100 percent.
TEST_F(SensorUsInterval, ATimeOfZeroEndsAfterTheFirstWindow)
{
    sensorus_max_record_time = 0;
    (void)printed([] { window(); });
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 1);
    EXPECT_EQ(GuiVar_SensorUS_Progress, 100);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
}

// The maximum since the start never falls; the real peak is the largest
// reading of the last window only.
TEST_F(SensorUsInterval, TheMaximumHoldsAndTheRealPeakFollowsTheWindow)
{
    (void)printed([] {
        for (int i = 0; i < 3; ++i)
            window();
    });
    const int16_t high = GuiVar_SensorUS_MaxLevel;
    EXPECT_NEAR(GuiVar_SensorUS_RealPeak, high, 2);
    EXPECT_GT(high, 0);
    socket2_signal(0.01);
    int16_t previous = high;
    for (int i = 0; i < 3; ++i) {
        (void)printed([] { window(); });
        EXPECT_GE(GuiVar_SensorUS_MaxLevel, previous);
        previous = GuiVar_SensorUS_MaxLevel;
    }
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, high);
    // 0.05 V against 0.01 V: 14 dB less.
    EXPECT_NEAR(high - GuiVar_SensorUS_RealPeak, 140, 5);
    EXPECT_NEAR(GuiVar_SensorUS_Level, GuiVar_SensorUS_RealPeak, 5);
}

}  // namespace

namespace {

// A trigger mode starts the recording with the set-up: one second once
// the trigger comes, in current_wave as recorded, and no results to save.
TEST_F(SensorUsTimed, ATriggeredRecordingTakesOneSecondAndNeverEnablesSave)
{
    internal_signal(0.002);
    sensor_settings.dynamic_record_time = 10;
    GuiVar_SensorUSOptionsUnitSel = TRIGGER_LEVEL;
    std::string out = printed([] { SensorUS_SetupTimedRMS(9); });
    EXPECT_TRUE(has(out, "Start Trigger function.\n")) << out;
    EXPECT_STREQ(current_wave.wave_name, "/home/recording1.wav");
    EXPECT_EQ(current_wave.noof_samples, 8000);
    EXPECT_EQ(current_wave.wave_length, 16044);
    EXPECT_TRUE(file_exists(board_path("/home/recording1.wav")));
    EXPECT_EQ(timed_measurement_done, 0);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_SETTINGS);  // context 5 again
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    const int32_t counted = statistics_measurements;
    out = printed(SensorUS_HandleBtnEnter);
    EXPECT_TRUE(has(out, "No wave file recorded yet.\n")) << out;
    EXPECT_EQ(statistics_measurements, counted + 1);  // the count rises first
    EXPECT_EQ(dbtest::query_int(ROUTE_DB_PATH, "select count(*) from tbl_trans_wavefiles"), 0);
}

// F3 while the trigger is awaited (its bar reads cancel) ends the wait:
// nothing recorded, the timed screen's bar again; the main loop reads the
// keys.
TEST_F(SensorUsTimed, ATriggeredRecordingCancelledWhileItWaits)
{
    install_signal_handlers();
    exit_reason = 0;
    exit_confirm = 0;
    exit_flag = 0;
    GuiVar_SensorUSOptionsUnitSel = TRIGGER_HARDWARE;
    gui_first_screen = [] { SensorUS_SetupTimedRMS(9); };
    ASSERT_EQ(sim_scenario_text("acadc_hold_trigger\n" + key_stroke(1.0, "F3") + "3.0 signal INT\n"), 0);
    std::string out = printed([] { (void)open_gui(); });
    gui_first_screen = nullptr;
    EXPECT_LT(board_monotonic_us(), 10000000u);  // the trigger was not awaited for its minute
    EXPECT_TRUE(has(out, "Start Trigger function.\n")) << out;
    EXPECT_FALSE(has(out, "creating wave file")) << out;
    EXPECT_FALSE(file_exists(board_path("/home/recording1.wav")));
    EXPECT_EQ(timed_measurement_done, 0);
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_SWITCH_SENSOR);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_SETTINGS);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
}

}  // namespace
