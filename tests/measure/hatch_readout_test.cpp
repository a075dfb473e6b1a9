// The ultrasound screen in the hatch test: the mode, the information line
// of a step, the key LED against the open hatch value, the Measure key's
// capture and the emitter test's per-channel results, on the simulated
// board.
#include "measure/sensorus_fixture.h"
#include "core/event.h"

#include "core/deviceblock.h"
#include "core/kbled.h"
#include "core/process.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "gui/volume.h"
#include "state/briselstate.h"
#include "hatch/briseluserentry.h"
#include "gui_vars.h"
#include "measure/readout.h"
#include "measure/sensorus_keys.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

class HatchReadOut : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        ASSERT_EQ(kbled_fpgamap(), 0);
        Brisel_mode_var = 0;
        briselsurvey = 0;
        brisel_hold_nr = 0;
        brisel_hatch_nr = 0;
        brisel_ohv_value = 0.0f;
        briseluserentry_testsensor = 1;
        for (int i = 0; i < BRISEL_EMITTER_CHANNELS; ++i) {
            briseluserentry_sensortested[i] = 0;
            briseluserentry_sensorpassed[i] = 0;
            GuiVar_Brisel_EmitterLevel[i] = 0;
        }
        sensorus_amp_compensation = 0.0f;
        set_hatch_variant(false);
    }
    void TearDown() override
    {
        set_hatch_variant(false);
        Brisel_mode_var = 0;
        briselsurvey = 0;
        (void)kbled_fpgaunmap();
    }

    // The device configuration of the boot partition with or without the
    // hatch test mode.
    static void set_hatch_variant(bool on)
    {
        const std::string dir = test_root("sensorus") + "/uboot";
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/qordavariant";
        if (on)
            std::ofstream(file) << "hatch_test\n";
        else
            std::filesystem::remove(file);
        load_device_variant();
    }

    // The pixels of a box as a string of 0s and 1s.
    static std::string box(int x1, int y1, int x2, int y2)
    {
        std::string s;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                s += pixel(x, y) ? '1' : '0';
        return s;
    }

    // True when the information band holds exactly the text (drawn again
    // here on a cleared band to compare; the band is redrawn by the test).
    static bool band_shows(const std::string& text)
    {
        const std::string shown = box(0, 0, 75, 7);
        GuiLib_FillArea(0, 0, 75, 7, 0);
        GuiLib_PutText({.x = 0, .y = 6, .font = 3}, text.c_str());
        return box(0, 0, 75, 7) == shown;
    }

    // True when the emitter mark of a channel is exactly the glyph.
    static bool mark_shows(int channel, uint8_t glyph)
    {
        const int x = channel <= 4 ? 59 : 120;
        const int y = 12 + 9 * ((channel - 1) % 4);
        const int x2 = x + 7 > 127 ? 127 : x + 7;
        const std::string shown = box(x, y, x2, y + 8);
        GuiLib_FillArea(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y + 8), 0);
        GuiLib_PutGlyph(static_cast<int16_t>(x), static_cast<int16_t>(y), 3, glyph, 1);
        return box(x, y, x2, y + 8) == shown;
    }

    // The emitter test form on show with its read-out on slot 1, past the
    // first ticks of the restarted RMS core.
    static void emitter_form()
    {
        SensorUS_CreateMenu(1, 0);
        (void)stop_event(EVENT_READOUT);
        GuiLib_FillArea(0, 0, 127, 63, 0);  // the form's own screen
        nav.menu = BriselUserEntryMenu;
        (void)start_event(EVENT_READOUT, 200, 0, SensorUS_ReadOutEmitterTest);
        ticks(3);
    }

    // The compensation that puts the emitter read-out at a level in
    // tenths, from the level it reads without one.
    static void emitter_level_at(int tenths)
    {
        sensorus_amp_compensation = 0.0f;
        ticks(1);
        const float raw = sensorus_level_db;
        sensorus_amp_compensation = static_cast<float>(tenths / 10.0 - raw + 0.002);
        ticks(1);
    }
};

TEST_F(HatchReadOut, HatchTestModeNeedsTheVariantAndTheModeVariable)
{
    struct Case {
        bool variant;
        int mode;
        bool on;
    } cases[] = {{false, 0, false}, {false, 1, false}, {true, 0, false}, {true, 1, true}, {true, 2, false}};
    for (const Case& c : cases) {
        set_hatch_variant(c.variant);
        Brisel_mode_var = c.mode;
        EXPECT_EQ(SensorUS_IsHatchTestMode(), c.on) << c.variant << " " << c.mode;
    }
}

TEST_F(HatchReadOut, InformationLineAlternatesBetweenTheStepAndTheSensor)
{
    Brisel_mode_var = 1;
    briselsurvey = 2;
    brisel_hold_nr = 3;
    brisel_hatch_nr = 12;
    internal_signal(0.05 / 100.0);
    char step[61];
    snprintf(step, sizeof step, "%s 3 %s 12", GuiLib_StructureText(GuiText_SensorUsHoldWord),
             GuiLib_StructureText(GuiText_SensorUsHatchWord));
    const std::string name = GuiLib_StructureText(GuiText_SensorUsInternalSensorName);

    // Opening the screen sets up the read-out twice (the channel's set-up,
    // then the mode's): the step, then the sensor's name.
    SensorUS_CreateMenu(1, 0);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 1);
    EXPECT_TRUE(band_shows(name));
    SensorUS_SetupFreeRMS(9);
    EXPECT_TRUE(band_shows(step));
    SensorUS_SetupFreeRMS(9);
    EXPECT_TRUE(band_shows(name));

    briselsurvey = 1;
    SensorUS_SetupFreeRMS(9);
    EXPECT_TRUE(band_shows(GuiLib_StructureText(GuiText_MeasureOpenHatchValue)));
    SensorUS_SetupFreeRMS(9);
    EXPECT_TRUE(band_shows(name));
}

TEST_F(HatchReadOut, SocketSensorNameInTheInformationLine)
{
    resistor_sensor2.type = 26;
    resistor_sensor2.softid = 0x0224;
    sensor2_active = 1;
    snprintf(resistor_sensor2.name, sizeof resistor_sensor2.name, "%s", "Sonvek30");
    Brisel_mode_var = 1;
    briselsurvey = 2;
    SensorUS_CreateMenu(2, 0);
    ASSERT_EQ(sensorus_current_channel, 2);
    // Opened with one set-up (the step); the next one shows the name.
    SensorUS_SetupFreeRMS(9);
    EXPECT_TRUE(band_shows("Sonvek30"));
}

TEST_F(HatchReadOut, WithoutAStepTheRecordTimeAndTheBandStay)
{
    sensor_settings.static_record_time = 7;
    internal_signal(0.05 / 100.0);
    SensorUS_CreateMenu(1, 0);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 7);
    EXPECT_EQ(sensorus_info_toggle, 0);
}

TEST_F(HatchReadOut, KeyLedInTheLeakStepComparesTheOpenHatchValue)
{
    internal_signal(0.05 / 100.0);
    SensorUS_CreateMenu(1, 0);
    ticks(3);
    const int16_t level = GuiVar_SensorUS_Level;
    ASSERT_GT(level, 0);
    briselsurvey = 2;
    struct Case {
        float ohv;
        const char* colour;
    } cases[] = {
        {level / 10.0f + 0.1f, "green"},
        {level / 10.0f, "red"},  // equal is not above
        {level / 10.0f - 0.1f, "red"},
    };
    for (const Case& c : cases) {
        kbled_off();
        brisel_ohv_value = c.ohv;
        ticks(1);
        ASSERT_EQ(GuiVar_SensorUS_Level, level) << "the level moved";
        EXPECT_STREQ(sim_kbled_colour(), c.colour) << c.ohv;
    }
}

TEST_F(HatchReadOut, KeyLedOffInTheOpenHatchStepAndLeftAloneWithoutAStep)
{
    internal_signal(0.05 / 100.0);
    SensorUS_CreateMenu(1, 0);
    kbled_set_green(100);
    briselsurvey = 1;
    ticks(1);
    EXPECT_STREQ(sim_kbled_colour(), "off");
    kbled_set_blue(100);
    briselsurvey = 0;
    ticks(1);
    EXPECT_STREQ(sim_kbled_colour(), "blue");
}

TEST_F(HatchReadOut, MeasureInTheHatchModeCapturesTheMaximumAndTheRecentLevel)
{
    set_hatch_variant(true);
    Brisel_mode_var = 1;
    sensor_settings.static_record_time = 5;  // the hatch mode freezes nonetheless
    internal_signal(0.05 / 100.0);
    SensorUS_CreateMenu(1, 0);
    ticks(6);
    const double recent = GuiVar_SensorUS_RecentMax;
    const int16_t max = static_cast<int16_t>(SensorUS_HistoryMax(sensorus_level_history, 8));
    SensorUS_HandleBtnMeasureDown();
    EXPECT_EQ(GuiVar_SensorUS_HatchMax, max);
    EXPECT_DOUBLE_EQ(sensorus_hatch_level, recent);
    EXPECT_EQ(sensorus_hold, 0);
    EXPECT_EQ(sensorus_peak_reset_count, 1);

    // Save stores the captured values.
    const int32_t counted = statistics_measurements;
    ticks(2);
    SensorUS_HandleBtnMemSave();
    EXPECT_EQ(statistics_measurements, counted + 1);
    EXPECT_EQ(GuiVar_SensorUS_Level, static_cast<int16_t>(recent));
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, max);
}

TEST_F(HatchReadOut, ChannelKeyInTheHatchModeKeepsTheVolume)
{
    resistor_sensor2.type = 26;
    resistor_sensor2.softid = 0x0224;
    sensor2_active = 1;
    Brisel_mode_var = 1;
    setVolume(50);
    SensorUS_CreateMenu(2, 0);
    SwitchSensor();
    EXPECT_EQ(sensorus_current_channel, 1);
    EXPECT_EQ(GetVolume(), 50);
}

TEST_F(HatchReadOut, EnterInAStepSavesAReadyResult)
{
    internal_signal(0.05 / 100.0);
    SensorUS_CreateMenu(1, 0);
    ticks(2);
    briselsurvey = 2;
    sensorus_measure_ready = 1;
    const int32_t counted = statistics_measurements;
    SensorUS_HandleBtnEnter();
    EXPECT_EQ(statistics_measurements, counted + 1);
    EXPECT_EQ(sensorus_measure_ready, 0);
}

TEST_F(HatchReadOut, EmitterWindowEdges)
{
    internal_signal(0.1 / 100.0);
    struct Case {
        int channel;
        int tenths;
        bool pass;
    } cases[] = {{1, 949, false}, {2, 950, true}, {5, 1250, true}, {8, 1251, false}, {4, 1100, true}};
    emitter_form();
    for (const Case& c : cases) {
        briseluserentry_testsensor = c.channel;
        emitter_level_at(c.tenths);
        ASSERT_EQ(sensorus_underrange, 0);
        EXPECT_EQ(GuiVar_Brisel_EmitterLevel[c.channel - 1], c.tenths) << c.channel;
        EXPECT_EQ(briseluserentry_sensorpassed[c.channel - 1], c.pass ? 1 : 0) << c.tenths;
        EXPECT_TRUE(mark_shows(c.channel, c.pass ? 'V' : 'X')) << c.tenths;
    }
}

TEST_F(HatchReadOut, EmitterMarkChangesWithTheLevel)
{
    internal_signal(0.1 / 100.0);
    emitter_form();
    briseluserentry_testsensor = 3;
    emitter_level_at(1000);
    EXPECT_EQ(briseluserentry_sensorpassed[2], 1);
    emitter_level_at(1300);
    EXPECT_EQ(briseluserentry_sensorpassed[2], 0);
    EXPECT_TRUE(mark_shows(3, 'X'));  // the pass mark is erased
}

TEST_F(HatchReadOut, DoneChannelKeepsItsResult)
{
    internal_signal(0.1 / 100.0);
    emitter_form();
    briseluserentry_testsensor = 6;
    emitter_level_at(1000);
    ASSERT_EQ(briseluserentry_sensorpassed[5], 1);
    briseluserentry_sensortested[5] = 1;
    emitter_level_at(1400);
    EXPECT_EQ(GuiVar_Brisel_EmitterLevel[5], 1000);
    EXPECT_EQ(briseluserentry_sensorpassed[5], 1);
    EXPECT_TRUE(mark_shows(6, 'V'));
}

TEST_F(HatchReadOut, EmitterUnderRangeReadsZeroAndFails)
{
    internal_signal(0.1 / 100.0);
    emitter_form();
    briseluserentry_testsensor = 7;
    emitter_level_at(1000);
    ASSERT_EQ(briseluserentry_sensorpassed[6], 1);
    internal_signal(0.001 / 100.0);  // 1 mV after the amplifier
    ticks(3);
    EXPECT_EQ(sensorus_underrange, 1);
    EXPECT_EQ(GuiVar_Brisel_EmitterLevel[6], 0);
    EXPECT_EQ(briseluserentry_sensorpassed[6], 0);
    EXPECT_EQ(GuiVar_SensorUS_Level, 0);
    EXPECT_TRUE(mark_shows(7, 'X'));  // the fail mark alone, not over the pass mark
}

TEST_F(HatchReadOut, EmitterReadOutActsOnlyOnTheHatchForm)
{
    internal_signal(0.1 / 100.0);
    emitter_form();
    nav.menu = SensorUSMenu;
    briseluserentry_testsensor = 2;
    briseluserentry_sensorpassed[1] = 1;
    ticks(3);
    EXPECT_EQ(GuiVar_Brisel_EmitterLevel[1], 0);
    EXPECT_EQ(briseluserentry_sensorpassed[1], 1);
}

}  // namespace
