// The mixer of the ultrasound screen and its variable setting.
#include "measure/sensorus_fixture.h"

#include "board/sim/sim_internal.h"

namespace {

using Mixer = SensorUsTest;

TEST_F(Mixer, AnalogMixerRequestFallsBackToTheDigitalOne)
{
    std::string out = printed([] { SensorUS_SetMixer(1); });
    EXPECT_TRUE(has(out, "ERROR: SensorUS_SetMixer: set mixer to digital on mk2!\n"));
    EXPECT_EQ(SensorUS_GetMixer(), 0);
    (void)printed([] { SensorUS_SetMixer(3); });
    EXPECT_EQ(SensorUS_GetMixer(), 3);
    (void)printed([] { SensorUS_SetMixer(7); });   // unknown: unchanged
    EXPECT_EQ(SensorUS_GetMixer(), 3);
}

TEST_F(Mixer, EverySetMixerRewritesTheDigitalGain)
{
    SetUSBandCompensation(2, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    sensorus_standard_amp_mode = 1;
    sensorus_standard_amp = 0;
    sim_window_write(0x114, 0);
    (void)printed([] { SensorUS_SetMixer(0); });
    EXPECT_EQ(sim_window_read(0x114), SensorUS_LastDigitalGain());
    EXPECT_GT(SensorUS_LastDigitalGain(), 65536u);
}

TEST_F(Mixer, FrequencyIsClamped)
{
    sensorus_mixer = 0;
    (void)printed([] { SensorUS_SetMixerFrequency(0); });
    EXPECT_EQ(SensorUS_GetMixerFrequency(), 1);
    (void)printed([] { SensorUS_SetMixerFrequency(2000000); });
    EXPECT_EQ(SensorUS_GetMixerFrequency(), 1280000);
}

TEST_F(Mixer, VariableMixerStepsByHundredWithinItsRange)
{
    SensorUS_SetupVarMixer(1);
    EXPECT_EQ(nav.smenu, VarMixerSMenu);
    EXPECT_EQ(iir_get_current_filter(), 218);
    sensorus_mixKhz_freq = 38400;
    (void)printed(MixerFreqUp);
    EXPECT_EQ(sensorus_mixKhz_freq, 38500);
    EXPECT_EQ(sensorus_mix_freq, 38500);
    EXPECT_DOUBLE_EQ(GuiVar_SensorUS_MixerKhz, 38.5);
    sensorus_mixKhz_freq = 128000;
    (void)printed(MixerFreqUp);
    EXPECT_EQ(sensorus_mixKhz_freq, 128000);
    sensorus_mixKhz_freq = 10000;
    (void)printed(MixerFreqDown);
    EXPECT_EQ(sensorus_mixKhz_freq, 10000);
}

TEST_F(Mixer, SensorsThatMayNotBeMeasuredOnASocketShowTheirPicture)
{
    resistor_sensor2.type = 49;   // an accelerometer on socket 2
    sensor2_active = 1;
    (void)stop_event(1);
    SensorUS_CreateMenu(2, 0);
    EXPECT_FALSE(sim_event_slot_running(1));
    EXPECT_EQ(SensorUS_GetMux(), 2);
    EXPECT_GT(dark_pixels(0, 0, 127, 63), 0);
    resistor_sensor3.type = 26;   // an ultrasound sensor on socket 3
    sensor3_active = 1;
    SensorUS_CreateMenu(3, 0);
    EXPECT_FALSE(sim_event_slot_running(1));
}

TEST_F(Mixer, AnInactiveSocketIsMeasuredAsTypeZero)
{
    resistor_sensor2.type = 26;
    sensor2_active = 0;
    sensorus_current_channel = 2;
    SensorUS_SetupFreeRMS(9);
    EXPECT_EQ(resistor_sensor2.type, 0);
    EXPECT_EQ(sensorus_current_type, 0);
    EXPECT_EQ(iir_get_current_filter(), 219);
    EXPECT_EQ(SensorUS_GetMixer(), 0);
}

}  // namespace
