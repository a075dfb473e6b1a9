// Amplification of the measuring channel: the limits, the converter's
// value, the stage compensation written as the FPGA's digital gain, the
// plus-30 sensors.
#include "measure/sensorus_fixture.h"

#include "board/sim/sim_internal.h"

#include <cmath>

namespace {

using Amplification = SensorUsTest;

TEST_F(Amplification, RequestsAreClampedToTheSensorsLimits)
{
    SensorUS_CreateMenu(1, 0);
    struct Case {
        int32_t request, result;
    } cases[] = {{95, 90}, {-10, 0}, {50, 50}, {90, 90}, {0, 0}};
    for (const Case& c : cases) {
        SensorUS_SetAmplification(c.request);
        EXPECT_EQ(sensorus_standard_amp, c.result) << c.request;
        EXPECT_EQ(GuiVar_SensorUS_Amplification, c.result) << c.request;
        EXPECT_EQ(acadc_properties.amplification[0], c.result) << c.request;
    }
    // The minimum wins when the limits cross.
    sensorus_minimum_amp = 30;
    sensorus_maximum_amp = 20;
    SensorUS_SetAmplification(50);
    EXPECT_EQ(sensorus_standard_amp, 30);
}

TEST_F(Amplification, StepsOfTenStopAtTheLimits)
{
    SensorUS_CreateMenu(1, 0);
    SensorUS_SetAmplification(80);
    SensorUS_IncrementAmplification();
    SensorUS_IncrementAmplification();
    EXPECT_EQ(sensorus_standard_amp, 90);
    SensorUS_SetAmplification(10);
    SensorUS_DecrementAmplification();
    SensorUS_DecrementAmplification();
    EXPECT_EQ(sensorus_standard_amp, 0);
    EXPECT_EQ(UseLubeAmplificationRangeStatus, 0);  // the last step left the range
    sensorus_minimum_amp = 30;  // Orvask5
    SensorUS_SetAmplification(30);
    SensorUS_DecrementAmplification();
    EXPECT_EQ(sensorus_standard_amp, 30);
}

TEST_F(Amplification, StageCompensationOfAKnownTableGivesTheDigitalGain)
{
    (void)SetUSBandCompensation(1, 1, 0.4f, 0.0f, 0.0f, 1.1f);
    (void)SetUSBandCompensation(2, 0, 0.0f, 0.2f, 0.3f, 0.5f);
    (void)SetUSBandCompensation(3, 0, 0.1f, 0.2f, 0.3f, 0.4f);
    sensorus_current_channel = 1;
    sensorus_current_type = 0;
    struct Case {
        int32_t total;
        uint32_t gain;
    } cases[] = {
        {70, 80626},  // 1.1 + 0.5 + 0.2 = 1.8 dB
        {0, 69419},  // 0.4 + 0.0 + 0.1 = 0.5 dB
        {35, 65536},  // not a standard total: no stage deviation
    };
    for (const Case& c : cases) {
        (void)printed([&] { (void)Adjust_US_Amplification(c.total, 0, 0, 0, 0, 0, 1); });
        EXPECT_EQ(SensorUS_LastDigitalGain(), c.gain) << c.total;
        EXPECT_EQ(sim_window_read(0x114), c.gain) << c.total;
    }
    // Through the screen's own path the channel record's compensation adds.
    EXPECT_EQ(sensorus_amp_compensation, 0.0f);
}

TEST_F(Amplification, MissingCalibrationGivesUnityGain)
{
    SensorUS_CreateMenu(1, 0);
    SensorUS_SetAmplification(70);
    EXPECT_EQ(SensorUS_LastDigitalGain(), 65536u);
}

TEST_F(Amplification, SoundLevelSensorGetsAStageCodeAndCustomCompensation)
{
    (void)SetUSBandCompensation(1, 3, 0.4f, 0.0f, 0.0f, 1.1f);
    sensorus_current_channel = 3;
    sensorus_current_type = 20;
    SensorUS_SetAmplification(40);
    EXPECT_EQ(acadc_properties.amplification[2], 311);
    EXPECT_EQ(sensorus_standard_amp_mode, 0);
    // Compensation from the custom stages (0, 0, 0): stage 1 at 0 dB.
    EXPECT_EQ(SensorUS_LastDigitalGain(), static_cast<uint32_t>(std::pow(10.0, 0.4f / 20.0) * 65536.0));
}

TEST_F(Amplification, Plus30SensorAtFiftyShowsEighty)
{
    resistor_sensor2.type = 58;
    sensorus_current_channel = 2;
    sensorus_current_type = 58;
    sensorus_maximum_amp = 60;
    SensorUS_SetAmplification(50);
    EXPECT_EQ(sensorus_standard_amp, 50);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 80);
}

TEST_F(Amplification, Plus30OffsetComesOffOnlyWhenThePreviousSensorWasOutsideTheGroup)
{
    sensorus_standard_amp = 60;
    SensorUS_CreateMenu(1, 0);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 60);
    resistor_sensor2.type = 39;
    sensor2_active = 1;
    SensorUS_CreateMenu(2, 0);
    EXPECT_EQ(sensorus_standard_amp, 30);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 60);
    // The same sensor again: no further 30 dB off.
    SensorUS_CreateMenu(2, 0);
    EXPECT_EQ(sensorus_standard_amp, 30);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 60);
    // Another plus-30 sensor after it keeps it too.
    resistor_sensor2.type = 60;
    SensorUS_CreateMenu(2, 0);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 60);
    // Back on the internal sensor and out again: the 30 dB come off once more.
    SensorUS_CreateMenu(1, 0);
    SensorUS_SetAmplification(70);
    SensorUS_CreateMenu(2, 0);
    EXPECT_EQ(sensorus_standard_amp, 40);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 70);
}

}  // namespace
