// checkedcast.h: float-to-integer conversions of values from outside the
// program.
//
// A number read from the route database (a REAL the PC wrote), from the
// parameter memory, from a sensor memory or from a command-server client
// may be anything a float holds: 1e10, infinity, not a number.  A plain
// cast of such a value to an integer type is undefined behaviour in C++
// (on the instrument's processor it gives whatever the conversion
// instruction leaves), so every conversion of such a value goes through
// one of these: fits_int to refuse it, clip_int to show or write the
// nearest value the integer holds.
//
// All of them work in double, which holds every float exactly; the
// limits are powers of two, exact in double, so that the test at the top
// of a 64-bit range is exact too.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace checkedcast_detail {

// One past the largest value of Int, and its smallest value, as doubles.
template <typename Int>
constexpr double above_max()
{
    static_assert(std::is_integral_v<Int> && sizeof(Int) <= 8);
    double v = 1.0;
    for (int i = 0; i < std::numeric_limits<Int>::digits; ++i)
        v *= 2.0;
    return v;
}
template <typename Int>
constexpr double lowest()
{
    return std::is_signed_v<Int> ? -above_max<Int>() : 0.0;
}

}  // namespace checkedcast_detail

// Whether v, truncated toward zero, is a value of Int (never for NaN).
template <typename Int>
[[nodiscard]] bool fits_int(double v)
{
    const double t = std::trunc(v);
    return t >= checkedcast_detail::lowest<Int>() && t < checkedcast_detail::above_max<Int>();
}

// v truncated toward zero, as a plain cast would, but clipped into Int's
// range: above it the largest value, below it the smallest; NaN gives
// if_nan.
template <typename Int>
[[nodiscard]] Int clip_int(double v, Int if_nan = 0)
{
    if (std::isnan(v))
        return if_nan;
    const double t = std::trunc(v);
    if (t >= checkedcast_detail::above_max<Int>())
        return std::numeric_limits<Int>::max();
    if (t < checkedcast_detail::lowest<Int>())
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(t);
}
