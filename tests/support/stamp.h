// stamp.h: the time a stored row's time stamp text stands for.
#pragma once

#include "db/timestamp.h"

#include <gtest/gtest.h>

#include <ctime>

// The seconds of a "YYYY-MM-DD HH:MM:SS" text read as the instrument reads
// a stored row's time (local time); a text it refuses fails the test.
inline time_t at(const char* text)
{
    time_t t = 0;
    EXPECT_EQ(convertStringToTimestamp(&t, text), 0) << text;
    return t;
}
