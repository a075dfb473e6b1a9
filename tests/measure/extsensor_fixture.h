// extsensor_fixture.h: the external sockets on the simulated board: the
// clients the identification and the detection use open, the design data
// loaded, virtual time, no sensor plugged and the detection state as at
// power-on.  A device variant is written and loaded per test.
#pragma once

#include "board/board.h"
#include "support/captured.h"
#include "board/sim/sim.h"
#include "core/compensation.h"
#include "core/event.h"
#include "app/qordaapp.h"
#include "core/process.h"
#include "display/display_test_support.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dcadc.h"
#include "drivers/headphone.h"
#include "drivers/i2c.h"
#include "drivers/iir.h"
#include "drivers/rms.h"
#include "gui/gui.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/extsensor_id.h"
#include "state/surveystate.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

class ExtSensorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        sim_set_root(test_root("extsensor"));
        variant("");
        ASSERT_EQ(open_event_device(), 0);
        engine_start();
        rms_set_reference_voltage(5.0f);
        ASSERT_EQ(rms_fpgamap(), 0);
        ASSERT_EQ(iir_open(), 0);  // opens the converter client too
        ASSERT_EQ(analogcontrol_fpgamap(), 0);
        ASSERT_EQ(headphone_fpgamap(), 0);
        ASSERT_EQ(i2c_fpgamap(), 0);
        ASSERT_EQ(dcadc_fpgamap(), 0);
        amplifier_compensation = AmplifierCompensationTables{};
        exit_flag = 0;
        exit_reason = 0;
        survey_active = 0;
        tallowin_survey_active = 0;
        extsensor_id_reset();
        extdetect_reset();
    }

    void TearDown() override
    {
        (void)dcadc_fpgaunmap();
        (void)i2c_fpgaunmap();
        variant("");
    }

    // The device configuration flags, as production writes them.
    static void variant(const std::string& flags)
    {
        ASSERT_TRUE(sim_setting("device_variant", flags));
        load_device_variant();
    }
    static void scenario(const std::string& text) { ASSERT_EQ(sim_scenario_text(text), 0); }
    static void plug(int socket, const std::string& preset)
    {
        ASSERT_TRUE(sim_setting("plug", std::to_string(socket) + " " + preset)) << preset;
    }

    // One detection cycle 200 ms after the last, without the status display.
    static void cycle()
    {
        board_sleep_us(EXTDETECT_PERIOD_MS * 1000);
        ExternalDetection_MeasureSockets();
    }
};
