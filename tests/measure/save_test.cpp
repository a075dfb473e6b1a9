// SaveMeasurement: the record it fills from the screen's values and the
// channel's sensor, the sensor type codes by channel and mode, and the
// paths that store nothing.
#include "measure/sensorus_fixture.h"
#include "core/event.h"

#include "core/calibration.h"
#include "core/deviceblock.h"

namespace {

// Drives SaveMeasurement through the globals it reads and checks the ones it fills. Setup opens
// the ultrasound screen, then plants known levels, empties both records and gives sockets 2 and 3
// different codes and serials, so a test can tell which sensor was used. save_on sets channel,
// submenu and multiplexer just before the save and returns the printed text. A completed save
// leaves the screen and stops the read-out, so tests that save in a loop open the screen again
// first.
class Save : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        SensorUS_CreateMenu(1, 0);
        GuiVar_SensorUS_Level = 418;
        GuiVar_SensorUS_MaxLevel = 450;
        GuiVar_SensorUS_RealPeak = 470;
        // No recording exists by default; a test that wants a timed save to store must set this to
        // 1 itself.
        timed_measurement_done = 0;
        // Empty records make a sensor code of 0 the sign that nothing was stored.
        current_meas = UltraBasicMeasurement{};
        current_ext_meas = UltraExtendedMeasurement{};
        resistor_sensor2.softid = 0x0224;
        resistor_sensor2.serial = 1234;
        resistor_sensor3.softid = 0x0251;
        resistor_sensor3.serial = 5678;
    }
    // The screen's values above come from a read-out that read the core.
    bool level_measured = true;
    // Saves on a channel and submenu with the multiplexer given.
    std::string save_on(int32_t channel, SMenuId smenu, int32_t mux, int32_t type = 26)
    {
        sensorus_level_measured = level_measured ? 1 : 0;
        sensorus_current_channel = channel;
        // The internal sensor on channel 1 has type 0, so the type argument only counts on the
        // sockets.
        sensorus_current_type = channel == 1 ? 0 : type;
        nav.menu = SensorUSMenu;
        nav.smenu = smenu;
        sensorus_mux = mux;
        return printed([] { (void)SaveMeasurement(-1, 1); });
    }
};

TEST_F(Save, SensorTypeCodesByChannelAndMode)
{
    timed_measurement_done = 1;
    // The low byte names the sensor (0A, 24, 51) and the high byte the mode: 02 basic, 03 timed
    // with multiplexer 1, 04 timed with multiplexer 2. Channel 3 gives 04 for both multiplexer
    // settings.
    struct Case {
        int32_t channel;
        int32_t mux;
        uint32_t timed, basic;
        int32_t serial;
    } cases[] = {
        {1, 1, 0x030A, 0x020A, 0},    {1, 2, 0x040A, 0x020A, 0},    {2, 1, 0x0324, 0x0224, 1234},
        {2, 2, 0x0424, 0x0224, 1234}, {3, 1, 0x0451, 0x0251, 5678}, {3, 2, 0x0451, 0x0251, 5678},
    };
    for (const Case& c : cases) {
        SensorUS_CreateMenu(1, 0);
        (void)save_on(c.channel, DynamiqueSMenu, c.mux);
        EXPECT_EQ(current_ext_meas.mes_softid, c.timed) << c.channel << "/" << c.mux;
        // A timed save fills the basic record too, with the basic code.
        EXPECT_EQ(current_meas.mes_softid, c.basic) << c.channel << "/" << c.mux;
        EXPECT_EQ(current_ext_meas.mes_senserial, c.serial);
        EXPECT_EQ(current_ext_meas.mes_flag, 1);
        EXPECT_EQ(CurrentMeasurementType, USExtended);
        SensorUS_CreateMenu(1, 0);
        (void)save_on(c.channel, StatiqueSMenu, c.mux);
        EXPECT_EQ(current_meas.mes_softid, c.basic) << c.channel << "/" << c.mux;
        EXPECT_EQ(current_meas.mes_senserial, c.serial);
        // The timed save above already left the same basic code, so it is this type that shows the
        // second save ran as a static one.
        EXPECT_EQ(CurrentMeasurementType, USBasic);
    }
}

TEST_F(Save, StaticUltrasoundValues)
{
    std::string out = save_on(1, StatiqueSMenu, 1);
    // The screen holds tenths and the record whole dBuV: 418 becomes 41.8, 450 becomes 45.0 and
    // 470 becomes 47.0.
    EXPECT_FLOAT_EQ(current_meas.mes_rms, 41.8f);
    EXPECT_FLOAT_EQ(current_meas.mes_peak, 45.0f);
    EXPECT_FLOAT_EQ(current_meas.mes_realpeak, 47.0f);
    EXPECT_FLOAT_EQ(current_meas.mes_sensivity, 40.0f);
    EXPECT_EQ(current_meas.mes_filter, 219);
    EXPECT_EQ(current_meas.mes_mixer, 0);
    EXPECT_EQ(current_meas.mes_resonant, 0);
    EXPECT_EQ(current_meas.mes_flag, 0);
    EXPECT_EQ(current_meas.mes_instserial, EqNr);
    EXPECT_EQ(current_meas.mes_inslcdate, static_cast<time_t>(calibration_time));
    EXPECT_GT(current_meas.mes_datetime, 0);
    EXPECT_TRUE(has(out, "ExitCurrentMenu: exiting\n"));
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
}

TEST_F(Save, Plus30SensorOnItsSocketStoresThirtyMore)
{
    resistor_sensor2.type = 38;
    // Set by hand, since setup opened the screen on channel 1. The save adds the sensor's own 30
    // dB again: 30 + 30 = 60.
    sensorus_standard_amp = 30;
    (void)save_on(2, StatiqueSMenu, 1, 38);
    EXPECT_FLOAT_EQ(current_meas.mes_sensivity, 60.0f);
    // Measuring on the internal sensor the socket's sensor does not count.
    (void)save_on(1, StatiqueSMenu, 1);
    EXPECT_FLOAT_EQ(current_meas.mes_sensivity, 30.0f);
}

TEST_F(Save, TimedSaveWithoutARecordingStoresNothing)
{
    std::string out = save_on(1, DynamiqueSMenu, 1);
    EXPECT_TRUE(has(out, "No wave file recorded yet.\n"));
    // Setup left timed_measurement_done at 0, so the save stops before the record is filled.
    EXPECT_EQ(current_ext_meas.mes_softid, 0u);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));  // the screen stays
}

TEST_F(Save, ContactProbeAndPrevnaLeaveWithoutStoring)
{
    for (int32_t type : {22, 65}) {
        const int32_t counted = statistics_measurements;
        // The save in the previous round stopped the read-out; without opening the screen again
        // the last check would pass whatever the save did.
        SensorUS_CreateMenu(1, 0);
        (void)save_on(2, StatiqueSMenu, 1, type);
        EXPECT_EQ(statistics_measurements, counted) << type;
        EXPECT_EQ(current_meas.mes_softid, 0u) << type;
        EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT)) << type;
    }
}

TEST_F(Save, OtherSubmenusOnlyCount)
{
    const int32_t counted = statistics_measurements;
    (void)save_on(1, VarMixerSMenu, 1);
    // Unlike the two sensor types above, this path raises the counter by one though the record
    // stays empty.
    EXPECT_EQ(statistics_measurements, counted + 1);
    EXPECT_EQ(current_meas.mes_softid, 0u);
    EXPECT_EQ(nav.fcalling_menu, -1);
}

TEST_F(Save, UnknownChannelKeepsTheCodeAndMarksTheSerial)
{
    // A code no sensor here has, so finding it afterwards shows that the save left the field
    // alone.
    current_meas.mes_softid = 0x0999;
    std::string out = save_on(5, StatiqueSMenu, 1);
    EXPECT_TRUE(has(out, "SaveMeasurement: Sensor US on unknown channel 5!\n"));
    EXPECT_EQ(current_meas.mes_softid, 0x0999u);
    EXPECT_EQ(current_meas.mes_senserial, -1);
}

TEST_F(Save, LubricationSaveKeepsTheAssistantsValues)
{
    survey_active = 1;
    resistor_sensor2.type = 63;
    // The screen's level of 418 would store 41.8, so 12.5 can only remain if the save does not
    // overwrite it.
    current_meas.mes_rms = 12.5f;
    current_meas.mes_grease_id = 4;
    current_meas.mes_nb_grease_shot = 3;
    (void)save_on(2, StatiqueSMenu, 1, 63);
    EXPECT_FLOAT_EQ(current_meas.mes_rms, 12.5f);
    EXPECT_EQ(current_meas.mes_grease_id, 4);
    EXPECT_EQ(current_meas.mes_nb_grease_shot, 3);
    survey_active = 0;
}

TEST_F(Save, AParentNodeThatIsNotFoundIsRefused)
{
    survey_active = 1;
    // Without a finished recording the save would end at that check and never reach the search for
    // the parent node.
    timed_measurement_done = 1;
    current_measure_node.node_id = 424242;
    std::string out = save_on(1, DynamiqueSMenu, 1);
    EXPECT_TRUE(has(out, "SaveMeasurement: survey node 424242 has no parent node"));
    EXPECT_TRUE(has(out, "basic measurement not stored.\n"));
    // A completed timed save ends with USExtended; USBasic here shows that this one stopped at the
    // basic record.
    EXPECT_EQ(CurrentMeasurementType, USBasic);
    survey_active = 0;
}

}  // namespace
