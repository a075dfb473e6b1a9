// The mixer of the ultrasound screen and its variable setting.
#include "measure/sensorus_fixture.h"
#include "core/event.h"

#include "board/sim/sim_internal.h"
#include "design_ids.h"
#include "display/structure.h"

namespace {

using Mixer = SensorUsTest;

// Mixer requests fall into three groups here: 1 prints an error and is replaced by 0, 3 is taken
// as it is, and 7 leaves the current mixer alone.
TEST_F(Mixer, AnalogMixerRequestFallsBackToTheDigitalOne)
{
    std::string out = printed([] { SensorUS_SetMixer(1); });
    EXPECT_TRUE(has(out, "ERROR: SensorUS_SetMixer: set mixer to digital on mk2!\n"));
    EXPECT_EQ(SensorUS_GetMixer(), 0);
    (void)printed([] { SensorUS_SetMixer(3); });
    // A non-zero mixer is in place before the unknown request, so a fallback to 0 would show up as
    // a change.
    EXPECT_EQ(SensorUS_GetMixer(), 3);
    (void)printed([] { SensorUS_SetMixer(7); });  // unknown: unchanged
    EXPECT_EQ(SensorUS_GetMixer(), 3);
}

TEST_F(Mixer, EverySetMixerRewritesTheDigitalGain)
{
    (void)SetUSBandCompensation(2, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    sensorus_standard_amp_mode = 1;
    sensorus_standard_amp = 0;
    // Clearing the window first means that the value read back below can only come from the
    // SensorUS_SetMixer call.
    sim_window_write(0x114, 0);
    (void)printed([] { SensorUS_SetMixer(0); });
    EXPECT_EQ(sim_window_read(0x114), SensorUS_LastDigitalGain());
    // The equality above would also hold if both sides were 0; this lower bound rules that out.
    EXPECT_GT(SensorUS_LastDigitalGain(), 65536u);
}

// Requests outside 1 to 1280000 are pulled to the nearer end, so 0 becomes 1 and 2000000 becomes
// 1280000.
TEST_F(Mixer, FrequencyIsClamped)
{
    sensorus_mixer = 0;
    (void)printed([] { SensorUS_SetMixerFrequency(0); });
    EXPECT_EQ(SensorUS_GetMixerFrequency(), 1);
    (void)printed([] { SensorUS_SetMixerFrequency(2000000); });
    EXPECT_EQ(SensorUS_GetMixerFrequency(), 1280000);
}

// One key press moves the frequency by 100 and must keep the setting, the mixer frequency and the
// displayed value in step: 38400 becomes 38500 in both integers and 38.5 on the screen. At 10000
// and 128000 a further press changes nothing; the value does not wrap.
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

// A refused sensor must leave the read-out stopped. The event is stopped by hand beforehand, so a
// slot found running afterwards was started by SensorUS_CreateMenu.
TEST_F(Mixer, SensorsThatMayNotBeMeasuredOnASocketShowTheirPicture)
{
    resistor_sensor2.type = 49;  // an accelerometer on socket 2
    sensor2_active = 1;
    (void)stop_event(EVENT_READOUT);
    SensorUS_CreateMenu(2, 0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_EQ(SensorUS_GetMux(), 2);
    // The area spans the whole display, so this shows that something was drawn, not which picture.
    EXPECT_GT(dark_pixels(0, 0, 127, 63), 0);
    resistor_sensor3.type = 26;  // an ultrasound sensor on socket 3
    sensor3_active = 1;
    SensorUS_CreateMenu(3, 0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
}

TEST_F(Mixer, EachSensorTypeIsSetUpOrRefusedForItsSocket)
{
    // The screen on show, whether the read-out runs, the filter and mixer
    // loaded (-1: a refused sensor loads none), the amplification limit,
    // the amplification after the 30 dB of the plus-30 group came off
    // (from 50) and whether the level is shown 30 dB up, for a sensor type
    // on its socket.  The red tank probe's set-up measures without a mixer.
    constexpr uint16_t READOUT = GuiStruct_SensorUsValues, NOT_ON_2 = GuiStruct_SensorNotOnSocket2,
                       NOT_ON_3 = GuiStruct_SensorNotOnSocket3, ACCELEROMETER = GuiStruct_SensorAccelScreen;
    // The limit, the amplification and the plus-30 flag are listed separately because they do not
    // move together. Type 38 drops from 50 to 20 with the flag set, type 60 stays at 50 with the
    // flag set, and type 145 of class 'd' drops to 20 without it.
    struct Case {
        int socket, type;
        uint8_t sensor_class;
        uint16_t structure;
        bool readout;
        int32_t filter, maximum_amp, amp;
        bool plus30;
        int32_t mixer;
    } const cases[] = {
        {2, 0, 'd', READOUT, true, 219, 90, 50, false, 0},     {2, 6, 'd', READOUT, true, 218, 90, 50, false, 0},
        {2, 10, 'd', READOUT, true, 218, 90, 50, false, 0},    {2, 22, 'd', READOUT, true, 222, 90, 50, false, 2},
        {2, 26, 'd', READOUT, true, 218, 90, 50, false, 0},    {2, 37, 'd', READOUT, true, 222, 90, 50, false, 2},
        {2, 38, 'd', READOUT, true, 219, 60, 20, true, 0},     {2, 49, 'd', NOT_ON_2, false, -1, 90, 50, false, -1},
        {2, 60, 'd', READOUT, true, 218, 60, 50, true, 0},     {2, 65, 'd', READOUT, true, 218, 90, 50, false, 0},
        {2, 128, 'd', NOT_ON_2, false, -1, 90, 50, false, -1}, {2, 145, 'd', READOUT, true, 218, 90, 20, false, 0},
        {2, 145, 'f', READOUT, true, 218, 60, 50, true, 0},    {2, 146, 'f', NOT_ON_2, false, -1, 90, 50, false, -1},
        {3, 0, 'd', READOUT, true, 219, 90, 50, false, 0},     {3, 10, 'd', NOT_ON_3, false, -1, 90, 50, false, -1},
        {3, 20, 'd', NOT_ON_3, false, -1, 90, 50, false, -1},  {3, 22, 'd', READOUT, true, 222, 90, 50, false, 2},
        {3, 37, 'd', NOT_ON_3, false, -1, 90, 50, false, -1},  {3, 65, 'd', NOT_ON_3, false, -1, 90, 50, false, -1},
        {3, 145, 'f', NOT_ON_3, false, -1, 90, 50, false, -1}, {3, 146, 'd', READOUT, true, 222, 90, 20, false, 2},
        {3, 146, 'f', READOUT, true, 222, 60, 50, true, 2},    {3, 50, 'd', ACCELEROMETER, true, 214, 0, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "socket " << c.socket << " type " << c.type << " class " << c.sensor_class);
        // The framework runs SetUp once per test, so it is called again here to start every row
        // from the fixture's state.
        SetUp();
        ResistorSensor& sensor = c.socket == 2 ? resistor_sensor2 : resistor_sensor3;
        (c.socket == 2 ? sensor2_active : sensor3_active) = 1;
        sensor.type = c.type;
        sensor.sensor_class = c.sensor_class;
        // Must be set before the menu is created, since the expected amplifications count from 50:
        // 50 - 30 = 20.
        sensorus_standard_amp = 50;
        (void)printed([&] { SensorUS_CreateMenu(c.socket, 0); });
        EXPECT_EQ(GuiLib_CurrentStructure, c.structure);
        EXPECT_EQ(sim_event_slot_running(EVENT_READOUT), c.readout);
        // A refused sensor loads no filter, so whatever an earlier set-up left behind is not
        // checked.
        if (c.filter >= 0) {
            EXPECT_EQ(iir_get_current_filter(), c.filter);
        }
        EXPECT_EQ(sensorus_maximum_amp, c.maximum_amp);
        EXPECT_EQ(sensorus_standard_amp, c.amp);
        EXPECT_EQ(SensorUS_IsPlus30Sensor(), c.plus30);
        if (c.mixer >= 0) {
            EXPECT_EQ(SensorUS_GetMixer(), c.mixer);
        }
    }
}

// With the socket inactive, the set-up overwrites the stored type 26 with 0 and works from that.
TEST_F(Mixer, AnInactiveSocketIsMeasuredAsTypeZero)
{
    resistor_sensor2.type = 26;
    sensor2_active = 0;
    sensorus_current_channel = 2;
    SensorUS_SetupFreeRMS(9);
    EXPECT_EQ(resistor_sensor2.type, 0);
    EXPECT_EQ(sensorus_current_type, 0);
    // This tells the two types apart: on socket 2, type 0 loads filter 219 and type 26 loads 218,
    // while both use mixer 0.
    EXPECT_EQ(iir_get_current_filter(), 219);
    EXPECT_EQ(SensorUS_GetMixer(), 0);
}

}  // namespace
