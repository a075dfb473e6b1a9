// sim_fixture.h: the simulated board at power-on, on virtual time, for
// the driver tests.
#pragma once

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/exitflag.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <string>

class SimBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        // An ordinary board (5.0 V reference), as the program takes it
        // until the board identity decides.
        sim_set_reference_volts(5.0);
        exit_flag = 0;
    }
};

// What a call printed on standard output.
template <typename F>
std::string stdout_of(F&& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
