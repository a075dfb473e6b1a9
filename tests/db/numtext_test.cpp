// Numbers written without printf give printf's very characters.
#include "db/numtext.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Holds the numtext and numline writers to the C library's output, character for character. The
// two helpers put one value through either formatter, so a test only compares strings; the
// expected text is computed by snprintf at run time and follows its rounding and its spelling of
// infinity and NaN. Other tests cover integers, buffers too small for the text, cut copies, and a
// line gathered over many calls before it is printed.
std::string printf_fixed(double v, int decimals)
{
    // Room for the longest value used: -1e300 with 12 decimals takes a sign, 301 digits, the point
    // and 12 decimals, 315 characters.
    char text[512];
    snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string fixed(double v, int decimals)
{
    char text[512];
    const int n = numtext_fixed(text, sizeof text, v, decimals);
    EXPECT_EQ(n, static_cast<int>(strlen(text)));
    return text;
}

TEST(NumText, FixedMatchesPrintfOnTheValuesThatDecideRounding)
{
    // Halves such as 0.5 and 2.5 are exact in binary, so with no decimals they are true ties, as
    // 0.125 is with two. 0.0000005 has no exact double, so its stored value already lies to one
    // side of the tie.
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             -2.5,
                             0.125,
                             0.375,
                             1e-7,
                             -1e-7,
                             4.9999995,
                             0.0000005,
                             0.0000015,
                             0.0000025,
                             38.5,
                             static_cast<double>(38.4f),
                             static_cast<double>(-500.0f),
                             static_cast<double>(65.3f),
                             123456789.123456789,
                             9.999999999e16,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             1e17,
                             -1e300,
                             1e300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (double v : values)
        for (int d : {0, 1, 2, 6, 9, 12})
            EXPECT_EQ(fixed(v, d), printf_fixed(v, d)) << v << " with " << d << " decimals";
}

TEST(NumText, FixedMatchesPrintfOverASweepOfFloatsAndDoubles)
{
    // Every kind of binary place: the float levels the screens store and
    // doubles of every magnitude in reach, from a fixed sequence.
    uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = next();
        float f;
        // The mask clears the sign and two exponent bits, so the exponent field is at most 159. It
        // never reaches 255, which would mean infinity or NaN.
        const uint32_t fbits = static_cast<uint32_t>(bits >> 32) & 0x4FFFFFFFu;  // magnitudes up to about 2^30
        memcpy(&f, &fbits, sizeof f);
        const double from_float = static_cast<double>(f);
        // The shift leaves 53 bits, which a double holds exactly, and the exponent runs from -110
        // to -11, so d stays below 2^42.
        const double d = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(next() % 100) - 110);
        for (int decimals : {1, 6}) {
            ASSERT_EQ(fixed(from_float, decimals), printf_fixed(from_float, decimals)) << from_float;
            ASSERT_EQ(fixed(d, decimals), printf_fixed(d, decimals)) << d;
            ASSERT_EQ(fixed(-d, decimals), printf_fixed(-d, decimals)) << -d;
        }
    }
}

TEST(NumText, ShortBuffersAreCutAsSnprintfCutsThem)
{
    // "-38.250000" has 10 characters and "-1234567" has 8, so size 10 is one short for the first
    // and size 8 for the second. Size 0 must leave "untouched" in place, and the return value
    // stays the full length.
    for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{8}, size_t{9}, size_t{10}}) {
        char ours[16] = "untouched";
        char theirs[16] = "untouched";
        EXPECT_EQ(numtext_fixed(ours, size, -38.25, 6), snprintf(theirs, size, "%.*f", 6, -38.25));
        EXPECT_STREQ(ours, theirs) << size;
        char ours_int[16] = "untouched";
        char theirs_int[16] = "untouched";
        EXPECT_EQ(numtext_int(ours_int, size, -1234567), snprintf(theirs_int, size, "%" PRId64, int64_t{-1234567}));
        EXPECT_STREQ(ours_int, theirs_int) << size;
    }
}

TEST(NumText, IntegersMatchPrintf)
{
    for (int64_t v : {int64_t{0}, int64_t{7}, int64_t{-7}, int64_t{103}, int64_t{10000},
                      std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
        char ours[32], theirs[32];
        (void)numtext_int(ours, sizeof ours, v);
        snprintf(theirs, sizeof theirs, "%" PRId64, v);
        EXPECT_STREQ(ours, theirs);
    }
}

TEST(NumText, ALineIsPrintedWholeEvenPastItsBuffer)
{
    std::string expected;
    NumLine line;
    testing::internal::CaptureStdout();
    // Each round adds 24 characters, 960 in all, and the 1e300 after the loop adds 303 in one
    // call. Capture starts earlier, so text counts whenever the line puts it out.
    for (int i = 0; i < 40; ++i) {
        numline_text(&line, "node ");
        numline_int(&line, 100 + i);
        numline_text(&line, " rms ");
        numline_fixed(&line, 38.5 + i / 8.0, 6);
        numline_text(&line, "; ");
        char part[64];
        snprintf(part, sizeof part, "node %d rms %f; ", 100 + i, 38.5 + i / 8.0);
        expected += part;
    }
    numline_fixed(&line, 1e300, 1);
    char big[400];
    snprintf(big, sizeof big, "%.1f", 1e300);
    expected += big;
    numline_print(&line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace

namespace {

TEST(NumText, CopiesAreCutAsSnprintfCutsThem)
{
    // Limits count bytes, not letters: in UTF-8 a limit of 19 ends in the middle of the second é
    // of "élevée".
    const char* texts[] = {"", "Bearing RMS", "Température élevée and a text longer than the buffer"};
    for (const char* text : texts)
        for (size_t size : {size_t{0}, size_t{1}, size_t{5}, size_t{30}})
            for (size_t max_chars : {size_t{3}, size_t{19}, SIZE_MAX}) {
                char ours[32] = "untouched";
                char theirs[32] = "untouched";
                // SIZE_MAX does not fit an int precision; 1000 is longer than each text and so
                // cuts nothing.
                const int precision = max_chars == SIZE_MAX ? 1000 : static_cast<int>(max_chars);
                EXPECT_EQ(numtext_copy(ours, size, text, max_chars), snprintf(theirs, size, "%.*s", precision, text));
                EXPECT_STREQ(ours, theirs) << text << " " << size << " " << max_chars;
            }
}

}  // namespace
