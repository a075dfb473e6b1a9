// sim_fixture.h: the simulated board at power-on, on virtual time, for
// the driver tests.
#pragma once

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/exitflag.h"

#include <gtest/gtest.h>
#include <string>

class SimBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        exit_flag = 0;
    }
};

// What a call printed on standard output.
template <typename F> std::string stdout_of(F&& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
