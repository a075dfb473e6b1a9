// The free-running read-out of the ultrasound screen on the simulated
// board: levels in tenths of dBuV, the rounding, the indicator, the
// maximum's restart.
#include "measure/sensorus_fixture.h"

#include "display/guilib.h"

#include <cmath>

namespace {

using ReadOut = SensorUsTest;

TEST_F(ReadOut, InternalSensorAt40dBShowsTheLevelInTenths)
{
    internal_signal(0.0123 / 100.0);  // 0.0123 V at the converter after 40 dB
    SensorUS_CreateMenu(1, 0);
    ASSERT_EQ(nav.menu, SensorUSMenu);
    ASSERT_EQ(nav.smenu, StatiqueSMenu);
    ticks(6);
    // 0.0123 V behind 40 dB is 123 uV at the input; 20 log10(123) = 41.80 dBuV, shown as 418.
    EXPECT_EQ(GuiVar_SensorUS_Level, 418);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 40);
    EXPECT_EQ(sensorus_indicator_state, 2);
    EXPECT_EQ(iir_get_current_filter(), 219);
    EXPECT_EQ(sensorus_mixer, 0);
    EXPECT_EQ(sensorus_mix_freq, SENSORUS_MIXER_HZ);
}

TEST_F(ReadOut, TenthsRoundAtTheHundredthsInSinglePrecision)
{
    // 41.85f lies just below 41.85. Multiplied by ten in single precision it comes to 418.5 and
    // rounds up to 419, while in double the product stays just under the half and would give 418.
    struct Case {
        float level;
        int16_t tenths;
    } cases[] = {
        {41.85f, 419}, {41.84f, 418}, {41.80f, 418},  {20.0f * std::log10(123.0f), 418},
        {-3.27f, -32},  // negative levels are truncated towards zero
        {-3.25f, -32}, {0.0f, 0},     {99.95f, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SensorUS_LevelTenths(c.level), c.tenths) << c.level;
}

TEST_F(ReadOut, BelowTheRangeShowsZeroWithTheLowIndicator)
{
    // 2 mV behind 40 dB is 20 uV, or about 26 dBuV; the screen shows 0 instead of that level, and
    // the maximum and peak stay at 0 too.
    internal_signal(0.002 / 100.0);  // 2 mV after the amplifier
    SensorUS_CreateMenu(1, 0);
    ticks(3);
    EXPECT_EQ(sensorus_underrange, 1);
    EXPECT_EQ(GuiVar_SensorUS_Level, 0);
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, 0);
    EXPECT_EQ(GuiVar_SensorUS_RealPeak, 0);
    EXPECT_EQ(sensorus_indicator_state, 0);
    EXPECT_GT(dark_pixels(115, 20, 124, 39), 0);  // the low glyph is drawn
}

TEST_F(ReadOut, IndicatorThresholds)
{
    // State 0 is low, 2 in range and 1 high. The lower limit lies between 4 and 6.1 mV, the upper
    // one between 129 and 200 mV. At 4 mV the indicator is already low while the underrange flag
    // is still 0, so the two have separate limits.
    struct Case {
        double volts;  // after 40 dB
        int state;
    } cases[] = {{0.004, 0}, {0.0061, 2}, {0.129, 2}, {0.2, 1}};
    SensorUS_CreateMenu(1, 0);
    for (const Case& c : cases) {
        internal_signal(c.volts / 100.0);
        ticks(2);
        EXPECT_EQ(sensorus_indicator_state, c.state) << c.volts;
        EXPECT_EQ(sensorus_underrange, 0) << c.volts;
    }
}

TEST_F(ReadOut, MaximumFollowsTheLevelForFiveTicksThenHolds)
{
    internal_signal(0.05 / 100.0);
    SensorUS_CreateMenu(1, 0);
    // One tick more than the five in which the maximum follows, so the quieter signal below meets
    // a maximum that is already held.
    ticks(6);
    const int16_t loud = GuiVar_SensorUS_Level;
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, loud);
    internal_signal(0.01 / 100.0);
    ticks(2);
    EXPECT_LT(GuiVar_SensorUS_Level, loud);
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, loud);  // held
    // The gain is already 40 dB, so it is the call itself and not a changed value that restarts
    // the five ticks.
    SensorUS_SetAmplification(40);  // restarts the maximum
    ticks(1);
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, GuiVar_SensorUS_Level);
    // Together with the tick above this makes five, after which the counter has run down to 0.
    ticks(4);
    EXPECT_EQ(sensorus_peak_reset_count, 0);
}

TEST_F(ReadOut, FrozenReadOutChangesNothing)
{
    internal_signal(0.05 / 100.0);
    SensorUS_CreateMenu(1, 0);
    ticks(3);
    const int16_t held = GuiVar_SensorUS_Level;
    sensorus_hold = 1;
    // The input drops from about 54 to 40 dBuV, so a read-out that still ran would change the
    // level visibly.
    internal_signal(0.01 / 100.0);
    ticks(3);
    EXPECT_EQ(GuiVar_SensorUS_Level, held);
}

TEST_F(ReadOut, Plus30SensorConvertsWithThirtyMoreDecibels)
{
    resistor_sensor2.type = 38;
    resistor_sensor2.softid = 0x0226;
    sensor2_active = 1;
    // Must be set before the screen opens, because opening takes the sensor's own 30 dB off this
    // value: 60 becomes 30, while the display adds them back.
    sensorus_standard_amp = 60;
    SensorUS_CreateMenu(2, 0);
    EXPECT_EQ(sensorus_standard_amp, 30);  // 30 dB off the amplifier
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 60);  // shown as before
    SimSignal s;
    s.sine_v_rms = 0.0123 / std::pow(10.0, 30 / 20.0);  // 0.0123 V after 30 dB
    s.sine_hz = 39000;
    sim_signal_set(2, s);
    ticks(3);
    // 0.0123 V converted with 60 dB: 20 log10(12.3) = 21.80 dBuV.
    EXPECT_EQ(GuiVar_SensorUS_Level, 218);
}

TEST_F(ReadOut, LubricationRangeWarningOnlyForTheAssistantAtASurveyPoint)
{
    SensorUS_CreateMenu(1, 0);
    UseLubeAmplificationRangeStatus = 0;
    // The range status of 0 alone draws nothing; the warning appears below once the survey flag
    // and the calling menu 41 are set as well.
    SensorUS_SetLevelIndicator(0);
    EXPECT_EQ(dark_pixels(110, 15, 115, 25), 0);
    tallowin_survey_active = 1;
    nav.fcalling_menu = 41;
    SensorUS_SetLevelIndicator(0);
    EXPECT_GT(dark_pixels(110, 15, 114, 25), 0);
    SensorUS_SetLevelIndicator(2);  // erased again
    EXPECT_EQ(dark_pixels(110, 15, 114, 25), 0);
    // The checks above are EXPECTs, which do not end the test, so these globals are put back even
    // when one fails.
    tallowin_survey_active = 0;
    nav.fcalling_menu = -1;
    UseLubeAmplificationRangeStatus = 1;
}

// The hint line of the timed modes: left out only for the lubrication
// sensor on socket 2 during a survey.
TEST_F(ReadOut, TimedModeHintLineExceptForTheLubricationSensorInASurvey)
{
    struct Case {
        const char* name;
        int32_t channel, type;
        int survey;
        bool hint;
    } cases[] = {
        {"lubrication sensor outside a survey", 2, SENSOR_TYPE_UNCTOR5, 0, true},
        {"lubrication sensor in a survey", 2, SENSOR_TYPE_UNCTOR5, 1, false},
        {"another sensor on socket 2 in a survey", 2, 26, 1, true},
        {"internal sensor in a survey", 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resistor_sensor2.type = c.type;
        sensor2_active = c.channel == 2;
        SensorUS_CreateMenu(c.channel, 0);
        ASSERT_EQ(sensorus_current_channel, c.channel);
        survey_active = c.survey;
        nav.smenu = DynamiqueSMenu;
        // Clears the hint's strip first, so that dark pixels found after the tick were drawn by
        // that tick.
        GuiLib_FillArea(0, 38, 127, 48, 0);
        ticks(1);
        EXPECT_EQ(dark_pixels(0, 38, 127, 48) > 0, c.hint);
        survey_active = 0;
        // Closes the screen so that the next row opens it afresh with its own sensor and channel.
        SensorUS_ExitMenu();
    }
}

TEST_F(ReadOut, HistoryHelpers)
{
    const double a[8] = {1, 5, -3, 2, 0, 0, 0, 0};
    EXPECT_EQ(SensorUS_HistoryMax(a, 4), 5.0);
    // With a count of 0 no entry is read and the floor of -100 comes back.
    EXPECT_EQ(SensorUS_HistoryMax(a, 0), -100.0);
    EXPECT_DOUBLE_EQ(SensorUS_HistoryMean(a, 4), 1.25);
    double ring[16] = {};
    ring[5] = 7;
    ring[6] = 9;
    ring[7] = 8;
    // Slot 0 holds 0, so a result of 9 shows that the search back from index 0 wraps round to slot
    // 6.
    sensorus_history_index = 0;
    EXPECT_EQ(SensorUS_RecentMax(ring), 9.0);
}

}  // namespace
