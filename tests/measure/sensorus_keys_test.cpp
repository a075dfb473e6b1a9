// The keys of the ultrasound screen on the main loop: key records on the
// simulated board reach the screen's handlers through the dispatchers.
#include "measure/sensorus_fixture.h"
#include "core/event.h"

#include "core/deviceblock.h"
#include "app/qordaapp.h"
#include "gui/IconMenu.h"
#include "gui/volume.h"

namespace {

// Each case scripts timed key records, lets run() play them through the main loop, then checks the
// globals left behind once the loop has returned. Those globals and the board clock carry over
// from one run() to the next within a case.
class SensorUsKeys : public SensorUsTest {
protected:
    // The base SetUp must come first: it resets the simulator and opens the event device that the
    // rest relies on. gui_first_screen then makes the loop open on channel 1, the internal sensor,
    // which is fed a 0.5 mV rms sine.
    void SetUp() override
    {
        SensorUsTest::SetUp();
        install_signal_handlers();
        exit_reason = 0;
        exit_confirm = 0;
        device_failure_count = 0;
        invalid_database = 0;
        PcbNr = 272100042;
        load_device_variant();
        gui_first_screen = [] { SensorUS_CreateMenu(1, 0); };
        SetDefaultVolume();
        internal_signal(0.05 / 100.0);
    }
    // The hook is a global that outlives the fixture, so it is cleared to keep later tests from
    // starting on this screen.
    void TearDown() override { gui_first_screen = nullptr; }

    // Plays one scenario, each line a time in seconds and an event, and returns what the loop
    // printed. The exit flags are cleared first because the previous run ended by raising them. A
    // scenario needs its closing "signal INT", or nothing in it asks the loop to stop.
    std::string run(const std::string& scenario)
    {
        exit_flag = 0;
        exit_reason = 0;
        EXPECT_EQ(sim_scenario_text(scenario), 0);
        return printed([] { (void)open_gui(); });
    }
};

TEST_F(SensorUsKeys, TheMainLoopStartsOnTheInternalSensorsScreen)
{
    run("1.0 signal INT\n");
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(sensorus_current_channel, 1);
    // A level other than zero shows that the read-out has processed the simulated sine, not merely
    // been started.
    EXPECT_NE(GuiVar_SensorUS_Level, 0);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
}

TEST_F(SensorUsKeys, WithStaticTimeZeroMeasureFreezesAndSaveSaves)
{
    // The greasing fields start out non-zero so that the zeros checked after the save prove they
    // were cleared.
    current_meas.mes_grease_id = 7;  // left by an earlier lubrication save
    current_meas.mes_greasegun_id = 3;
    current_meas.mes_nb_grease_shot = 12;
    current_meas.mes_lube_alarm_status = 2;
    // The fixture does not reset this counter, so the cases compare against its value beforehand.
    const int32_t counted = statistics_measurements;
    std::string out = run("1.0 MEASURE\n1.1 MEASURE_UP\n1.6 SAVE\n1.7 SAVE_UP\n2.5 signal INT\n");
    EXPECT_EQ(sensorus_hold, 1);
    EXPECT_EQ(CurrentMeasurementType, USBasic);
    EXPECT_EQ(statistics_measurements, counted + 1);
    // The screen variables hold tenths: a displayed 123 is stored as 12.3.
    EXPECT_FLOAT_EQ(current_meas.mes_rms, GuiVar_SensorUS_Level / 10.0f);
    EXPECT_FLOAT_EQ(current_meas.mes_peak, GuiVar_SensorUS_MaxLevel / 10.0f);
    EXPECT_FLOAT_EQ(current_meas.mes_realpeak, GuiVar_SensorUS_RealPeak / 10.0f);
    EXPECT_EQ(current_meas.mes_softid, 0x020Au);
    EXPECT_EQ(current_meas.mes_senserial, 0);
    EXPECT_FLOAT_EQ(current_meas.mes_sensivity, 40.0f);
    EXPECT_EQ(current_meas.mes_filter, 219);
    EXPECT_EQ(current_meas.mes_mixer, 0);
    EXPECT_EQ(current_meas.mes_resonant, 0);
    EXPECT_EQ(current_meas.mes_samplerate, 8000);
    EXPECT_EQ(current_meas.mes_recordtime, 0);
    EXPECT_EQ(current_meas.mes_instserial, EqNr);
    // A plain save carries no greasing.
    EXPECT_EQ(current_meas.mes_grease_id, 0);
    EXPECT_EQ(current_meas.mes_greasegun_id, 0);
    EXPECT_EQ(current_meas.mes_nb_grease_shot, 0);
    EXPECT_EQ(current_meas.mes_lube_alarm_status, 0);
    // The screen is left: its read-out ends.
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_TRUE(has(out, "ExitCurrentMenu: exiting\n"));
}

// Measure toggles the hold: the press at 1.0 s freezes, the one at 1.4 s clears sensorus_hold and
// leaves the read-out running.
TEST_F(SensorUsKeys, MeasureAgainReleasesTheReadOut)
{
    run("1.0 MEASURE\n1.1 MEASURE_UP\n1.4 MEASURE\n1.5 MEASURE_UP\n2.0 signal INT\n");
    EXPECT_EQ(sensorus_hold, 0);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
}

// Save depends on sensorus_hold. The first run never presses Measure; in the second the static
// time of 5 keeps Measure from setting the hold, so the count stays put both times.
TEST_F(SensorUsKeys, SaveWithAStaticTimeOrWithoutFreezingStoresNothing)
{
    const int32_t counted = statistics_measurements;
    run("1.0 SAVE\n1.1 SAVE_UP\n2.0 signal INT\n");  // not frozen
    EXPECT_EQ(statistics_measurements, counted);
    sensor_settings.static_record_time = 5;
    run("1.0 MEASURE\n1.1 MEASURE_UP\n1.5 SAVE\n1.6 SAVE_UP\n2.0 signal INT\n");
    EXPECT_EQ(sensorus_hold, 0);  // Measure asks for a recording instead
    EXPECT_EQ(statistics_measurements, counted);
}

// The same key takes two paths, chosen by the hold: unfrozen it opens the icon menu and counts
// nothing, frozen it adds one measurement.
TEST_F(SensorUsKeys, EnterLeavesToTheMainMenuOrSavesWhatIsFrozen)
{
    const int32_t counted = statistics_measurements;
    run("1.0 ENTER\n1.1 0x8A\n2.0 signal INT\n");
    EXPECT_EQ(nav.smenu, IconSMenu);  // the main icon menu
    EXPECT_EQ(iconmenu_type, 1);
    EXPECT_EQ(statistics_measurements, counted);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    // Later on the board clock: frozen, Enter saves.
    run("3.0 MEASURE\n3.1 MEASURE_UP\n3.5 ENTER\n3.6 0x8A\n4.0 signal INT\n");
    EXPECT_EQ(statistics_measurements, counted + 1);
}

TEST_F(SensorUsKeys, ArrowsChangeTheVolumeAndPauseTheReadOutForASecond)
{
    // Static because the callback lambda captures nothing. It samples the read-out slot at 1500
    // ms, inside the one-second pause that follows the key at 1.0 s.
    static bool paused = true;
    (void)start_event(EVENT_PLAYBACK, 1500, 1, [] { paused = !sim_event_slot_running(EVENT_READOUT); });
    run("1.0 LEFT\n1.1 0x88\n3.0 signal INT\n");
    EXPECT_TRUE(paused);
    // One LEFT raises the volume a step of 10, from 30 to 40; two RIGHT presses later take it from
    // 30 to 10.
    EXPECT_EQ(GetVolume(), 40);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));  // back after the pause
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    // The frame starts again at the default volume, 30.
    run("4.0 RIGHT\n4.1 0x89\n4.3 RIGHT\n4.4 0x89\n6.0 signal INT\n");
    EXPECT_EQ(GetVolume(), 10);
}

// Two steps up and one down from the fixture's 40 give 40 + 10 + 10 - 10 = 50, which must agree in
// the setting, the display and the converter properties.
TEST_F(SensorUsKeys, UpAndDownStepTheAmplification)
{
    run("1.0 UP\n1.1 0x86\n1.3 UP\n1.4 0x86\n1.6 DOWN\n1.7 0x87\n2.0 signal INT\n");
    EXPECT_EQ(sensorus_standard_amp, 50);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 50);
    EXPECT_EQ(acadc_properties.amplification[0], 50);
}

// Calls the handler directly, without the main loop. The fixture leaves sensor3_active at 0, so
// the switch from channel 2 passes over socket three to channel 1.
TEST_F(SensorUsKeys, TheChannelKeyFromSocketTwoWithSocketThreeEmptyGoesToTheInternalSensor)
{
    resistor_sensor2.type = 26;
    resistor_sensor2.softid = 0x0224;
    sensor2_active = 1;
    // A volume other than the default, so the later check shows that switching resets it.
    setVolume(50);
    SensorUS_CreateMenu(2, 0);
    ASSERT_EQ(sensorus_current_channel, 2);
    SwitchSensor();
    EXPECT_EQ(sensorus_current_channel, 1);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(GetVolume(), VOLUME_DEFAULT);
    EXPECT_EQ(key_lock, 1u);
}

}  // namespace
