// board_fixture.h: a test on the simulated board: power-on state, virtual
// time, a fresh root folder of its own, and every board client closed
// before and after (a client keeps its descriptor in module state).
#pragma once

#include "board/sim/sim.h"
#include "core/battery.h"
#include "core/ds2431.h"
#include "core/eeprom.h"
#include "core/kbled.h"
#include "core/rtc.h"
#include "support/instrument_run.h"

#include <cstdlib>
#include <gtest/gtest.h>

class BoardTest : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override
    {
        close_clients();
        sim_reset();
        sim_set_virtual_time(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = test_root(std::string(info->test_suite_name()) + "." + info->name());
        sim_set_root(root);
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { close_clients(); }

    static void close_clients()
    {
        (void)close_eeprom();
        (void)rtc_close();
        (void)ds2438_close();
        (void)ds2431_close();
        (void)kbled_fpgaunmap();
    }
};
