// frame_fixture.h: the navigation frame in this process, on the simulated
// board's keypad and timer on virtual time, with the engine on the design
// data.  Each run of the main loop ends with a SIGINT from the scenario.
#pragma once

#include "board/board.h"
#include "support/captured.h"
#include "board/sim/sim.h"
#include "core/event.h"
#include "core/deviceblock.h"
#include "app/qordaapp.h"
#include "display/display_test_support.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"
#include "gui_vars.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        sim_set_root(test_root("frame"));
        install_signal_handlers();
        ASSERT_EQ(open_event_device(), 0);
        engine_start();
        Screens_Reset();
        device_failure_count = 0;
        invalid_database = 0;
        PcbNr = 272100042;
        load_device_variant();
        gui_first_screen = nullptr;  // the frame starts from a clear screen
        nav.menu = 99;  // no screen of its own yet
    }

    // Runs open_gui on the scenario; returns what it printed.
    std::string run(const std::string& scenario, uint32_t* code = nullptr)
    {
        EXPECT_EQ(sim_scenario_text(scenario), 0);
        testing::internal::CaptureStdout();
        uint32_t c = open_gui();
        if (code)
            *code = c;
        return testing::internal::GetCapturedStdout();
    }
};
