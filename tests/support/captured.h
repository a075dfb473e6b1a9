// captured.h: what a piece of a test prints on standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Runs f with standard output captured and returns what it printed.
template <typename F>
std::string printed(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
