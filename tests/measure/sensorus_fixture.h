// sensorus_fixture.h: the ultrasound measurement screen on the simulated
// board: the signal-chain clients open, the design data loaded, virtual
// time, and the screen's state as at power-on.
#pragma once

#include "board/board.h"
#include "support/captured.h"
#include "board/sim/sim.h"
#include "core/compensation.h"
#include "core/event.h"
#include "core/sensorparams.h"
#include "display/display_test_support.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dds.h"
#include "drivers/iir.h"
#include "drivers/rms.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"
#include "gui_vars.h"
#include "state/channels.h"
#include "state/measurement.h"
#include "measure/sensorus.h"
#include "state/surveystate.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

class SensorUsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        sim_set_root(test_root("sensorus"));
        ASSERT_EQ(open_event_device(), 0);
        engine_start();
        // An ordinary board, the program's reference the board's.
        rms_set_reference_voltage(5.0f);
        sim_set_reference_volts(5.0);
        ASSERT_EQ(rms_fpgamap(), 0);
        ASSERT_EQ(iir_open(), 0);  // opens the converter client too
        ASSERT_EQ(analogcontrol_fpgamap(), 0);
        ASSERT_EQ(dds_fpgamap(), 0);
        Screens_Reset();
        amplifier_compensation = AmplifierCompensationTables{};
        resistor_sensor2 = ResistorSensor{};
        resistor_sensor3 = ResistorSensor{};
        sensor2_active = sensor3_active = 0;
        survey_active = 0;
        sensor_settings.static_record_time = 0;
        sensorus_standard_amp = 40;
    }

    // Runs the read-out of slot 1 for a number of ticks of 200 ms.
    static void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            board_sleep_us(200000);
            poll_events();
        }
    }

    // A sine on the internal sensor in the pass band of filter 219.
    static void internal_signal(double v_rms)
    {
        SimSignal s;
        s.sine_v_rms = v_rms;
        s.sine_hz = 39000;
        sim_signal_set(1, s);
    }
};
