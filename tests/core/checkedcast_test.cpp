// The checked float-to-integer conversions at the edges of their ranges.
#include "core/checkedcast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Checks fits_int, which tells whether a double can be converted, and clip_int, which converts and
// holds the result within the type. Both judge the value after its fraction is cut off, so
// 2147483647.9 still fits 32 bits. The cases sit on either side of each limit, where a plain cast
// would be undefined.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

TEST(CheckedCast, ValuesInRangeTruncateAsACastAndTheRestClipToTheEnds)
{
    struct Case {
        double v;
        bool fits32;
        int32_t clipped32;
        uint8_t clipped8u;
    } cases[] = {
        {21.9, true, 21, 21},
        {-21.9, true, -21, 0},
        {-0.9, true, 0, 0},  // truncates to 0: a value of every type
        {2147483647.9, true, INT32_MAX, 255},
        {2147483648.0, false, INT32_MAX, 255},
        {-2147483648.9, true, INT32_MIN, 0},
        {-2147483649.0, false, INT32_MIN, 0},
        {1e10, false, INT32_MAX, 255},
        {INF, false, INT32_MAX, 255},
        {-INF, false, INT32_MIN, 0},
        {NOT_A_NUMBER, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(fits_int<int32_t>(c.v), c.fits32);
        EXPECT_EQ(clip_int<int32_t>(c.v), c.clipped32);
        EXPECT_EQ(clip_int<uint8_t>(c.v), c.clipped8u);
    }
    // NaN has no nearest end: it gives 0 unless the second argument names another result.
    EXPECT_EQ(clip_int<int16_t>(NOT_A_NUMBER, INT16_MIN), INT16_MIN);
    EXPECT_FALSE(fits_int<uint32_t>(-1.0));
    EXPECT_TRUE(fits_int<uint32_t>(4294967295.0));
    EXPECT_FALSE(fits_int<uint32_t>(4294967296.0));
}

TEST(CheckedCast, TheTopOf64BitsIsExact)
{
    // 2^63 is the first double beyond int64_t; the double below it fits.
    const double top = std::ldexp(1.0, 63);
    EXPECT_FALSE(fits_int<int64_t>(top));
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024.
    EXPECT_TRUE(fits_int<int64_t>(std::nextafter(top, 0.0)));
    // INT64_MAX itself rounds up to 2^63 as a double, so a limit check that converts it and allows
    // equality would let this value through.
    EXPECT_EQ(clip_int<int64_t>(top), INT64_MAX);
    EXPECT_EQ(clip_int<int64_t>(-top), INT64_MIN);
    EXPECT_FALSE(fits_int<int64_t>(std::nextafter(-top, -INF)));
    EXPECT_EQ(clip_int<uint64_t>(std::ldexp(1.0, 64)), UINT64_MAX);
}

}  // namespace
