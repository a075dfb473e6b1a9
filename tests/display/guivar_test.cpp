// Reading GUI variables and the number formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "display/display_test_support.h"
#include "display/guivar.h"
#include "display/structure.h"

namespace {

class GuiVarTest : public ::testing::Test {
protected:
    void SetUp() override { engine_start(); }
};

// Tests name just the fields they care about. The defaults give a right-aligned decimal number,
// and with width 0 nothing is padded.
struct Format {
    uint8_t format = GuiFormat_DEC;
    bool sign = false, zeros = false;
    uint8_t alignment = GuiFormatAlign_RIGHT;
    uint8_t width = 0, decimals = 0;
};

// Writes the format into the shared GuiLib_CurItem, where the reading and formatting calls look
// for it. It must therefore run before either of them. The sign and zero flags are replaced, while
// the item's other flags are kept.
void use(const Format& f)
{
    GuiItem& it = GuiLib_CurItem;
    it.fmt_format = f.format;
    it.fmt_alignment = f.alignment;
    it.fmt_width = f.width;
    it.fmt_decimals = f.decimals;
    it.flags = static_cast<uint8_t>((it.flags & ~(GuiItemFlag_SIGN | GuiItemFlag_ZEROS)) |
                                    (f.sign ? GuiItemFlag_SIGN : 0) | (f.zeros ? GuiItemFlag_ZEROS : 0));
}

std::string format(int32_t value, uint8_t type, const Format& f)
{
    use(f);
    const uint8_t n = GuiLib_FormatNumber(value, type);
    // The returned length must agree with the NUL-terminated text in GuiLib_NumberText. The caller
    // gets a copy, since the next call writes to the same buffer.
    EXPECT_EQ(n, std::string(GuiLib_NumberText).size());
    return GuiLib_NumberText;
}

TEST_F(GuiVarTest, NumberFormats)
{
    struct Case {
        // Holds 32 raw bits: for the U32 type they are read as unsigned, so the cast of 4000000000
        // comes out as 4000000000 and not as a negative number.
        int32_t value;
        uint8_t type;
        Format f;
        const char* want;
    };
    // Values are first clamped to their type: 300 as U8 gives 255 and -1 gives 0. A number wider
    // than its field shows as dashes, while one that needs more than 12 characters gives an empty
    // text. Zeros go between sign and digits, and centring 42 in 7 puts the odd space on the
    // right. Times stop at 99:59, so 6000 seconds show as 5999.
    const Case cases[] = {
        {-5, GuiVarType_S16, {.decimals = 2}, "-0.05"},
        {200, GuiVarType_U8, {.width = 2}, "--"},
        {-12, GuiVarType_S16, {.zeros = true, .width = 6}, "-00012"},
        {42, GuiVarType_S16, {.zeros = true, .width = 5}, "00042"},
        {42, GuiVarType_S16, {.width = 10}, "        42"},
        {42, GuiVarType_S16, {.alignment = GuiFormatAlign_LEFT, .width = 5}, "42   "},
        {42, GuiVarType_S16, {.alignment = GuiFormatAlign_CENTER, .width = 7}, "  42   "},
        {42, GuiVarType_S16, {.alignment = 3, .width = 7}, "42"},
        {42, GuiVarType_S16, {.sign = true}, "+42"},
        {0, GuiVarType_S16, {.sign = true}, "+0"},
        {-7, GuiVarType_S32, {.sign = true}, "-7"},
        {static_cast<int32_t>(4000000000u), GuiVarType_U32, {}, "4000000000"},
        {static_cast<int32_t>(4000000000u), GuiVarType_U32, {.sign = true}, "+4000000000"},
        {-1, GuiVarType_U8, {}, "0"},
        {300, GuiVarType_U8, {}, "255"},
        {-300, GuiVarType_S8, {}, "-128"},
        {70000, GuiVarType_U16, {}, "65535"},
        {-40000, GuiVarType_S16, {}, "-32768"},
        {255, GuiVarType_U8, {.format = GuiFormat_HEX}, "FFh"},
        {0, GuiVarType_U8, {.format = GuiFormat_HEX}, "0h"},
        {static_cast<int32_t>(0xDEADBEEFu), GuiVarType_U32, {.format = GuiFormat_HEX}, "DEADBEEFh"},
        {65, GuiVarType_U16, {.format = GuiFormat_MMSS}, "1:05"},
        {65, GuiVarType_U16, {.format = GuiFormat_MMSS, .zeros = true}, "01:05"},
        {6000, GuiVarType_U16, {.format = GuiFormat_MMSS}, "99:59"},
        {599, GuiVarType_U16, {.format = GuiFormat_MMSS, .zeros = true}, "09:59"},
        {600, GuiVarType_U16, {.format = GuiFormat_MMSS, .zeros = true}, "10:00"},
        {-65, GuiVarType_S16, {.format = GuiFormat_MMSS}, "0:00"},  // no negative time
        {42, GuiVarType_S16, {.format = GuiFormat_NONE, .width = 5}, ""},
        {1, GuiVarType_S32, {.decimals = 11}, ""},  // d + 1 above 12
        {123456789, GuiVarType_S32, {.decimals = 3}, "123456.789"},
        {-2147483647 - 1, GuiVarType_S32, {}, "-2147483648"},  // the most negative i32
        {-2147483647 - 1, GuiVarType_S32, {.decimals = 1}, "-214748364.8"},
        {-2147483647 - 1, GuiVarType_S32, {.decimals = 10}, ""},  // 13 characters
        {42, GuiVarType_S16, {.width = 13}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.value, c.type, c.f), c.want) << c.value << " " << c.want;
}

TEST_F(GuiVarTest, ReadingByType)
{
    uint8_t u8 = 200;
    int8_t i8 = -3;
    uint16_t u16 = 60000;
    int16_t i16 = -30000;
    uint32_t u32 = 0xFFFFFFFFu;
    int32_t i32 = -123456;
    uint8_t flag = 7;
    use({});
    // Any nonzero byte reads as 1 for a BOOL, here 7.
    EXPECT_EQ(GuiLib_ReadVariable(&flag, GuiVarType_BOOL, sizeof flag), 1);
    EXPECT_EQ(GuiLib_ReadVariable(&u8, GuiVarType_U8, sizeof u8), 200);
    EXPECT_EQ(GuiLib_ReadVariable(&i8, GuiVarType_S8, sizeof i8), -3);
    EXPECT_EQ(GuiLib_ReadVariable(&u16, GuiVarType_U16, sizeof u16), 60000);
    EXPECT_EQ(GuiLib_ReadVariable(&i16, GuiVarType_S16, sizeof i16), -30000);
    // The result is signed, so the largest U32 comes back as -1 with the same bits; the formatter
    // turns it back by the type.
    EXPECT_EQ(GuiLib_ReadVariable(&u32, GuiVarType_U32, sizeof u32), -1);
    EXPECT_EQ(GuiLib_ReadVariable(&i32, GuiVarType_S32, sizeof i32), -123456);
    // A null variable and a text both read as the number 0.
    EXPECT_EQ(GuiLib_ReadVariable(nullptr, GuiVarType_S32, 4), 0);
    EXPECT_EQ(GuiLib_ReadVariable("text", GuiVarType_STRING, 5), 0);
}

// The type comes from structure bytes, the size from the variable table: a
// type wider than the variable reads nothing rather than past it.
TEST_F(GuiVarTest, ATypeWiderThanTheVariableReadsNothing)
{
    // Sets decimals to 0, so the float 2.0 reads as 2 and not as a scaled value.
    use({});
    const uint8_t u8[1] = {200};
    const uint16_t u16[1] = {60000};
    const float f[1] = {2.0f};
    const char text[3] = {'a', 'b', 'c'};
    struct Case {
        const void* variable;
        uint8_t type;
        uint16_t size;
        int32_t want;
    };
    // The first six rows ask for more bytes than the variable has and read 0. The last three fit,
    // and a narrower type takes the low bytes first: 60000 is 0xEA60, which gives 0x60 as U8, and
    // "ab" gives 0x6261.
    const Case cases[] = {
        {u8, GuiVarType_U16, 1, 0},    {u8, GuiVarType_DOUBLE, 1, 0},     {u16, GuiVarType_S32, 2, 0},
        {f, GuiVarType_DOUBLE, 4, 0},  {text, GuiVarType_U32, 3, 0},      {u8, GuiVarType_U8, 0, 0},
        {u16, GuiVarType_U8, 2, 0x60}, {text, GuiVarType_S16, 3, 0x6261}, {f, GuiVarType_FLOAT, 4, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuiLib_ReadVariable(c.variable, c.type, c.size), c.want)
            << "type " << int(c.type) << " size " << c.size;
}

TEST_F(GuiVarTest, FloatsRoundHalfUpAndNegativesTowardZero)
{
    struct Case {
        double value;
        uint8_t decimals;
        int32_t want;
        const char* shown;
    };
    // A float is read as an integer scaled by its decimals: 2.345 with two becomes 234.5 and
    // rounds up to 235. Negatives lose their fraction instead: -25.6 and -25.4 both become -25.
    const Case cases[] = {
        {2.345, 2, 235, "2.35"}, {2.344, 2, 234, "2.34"}, {-2.56, 1, -25, "-2.5"},
        {-2.54, 1, -25, "-2.5"}, {0.05, 1, 1, "0.1"},     {7.0, 0, 7, "7"},
    };
    for (const Case& c : cases) {
        // The scale is taken from the current item, so this must come before the reads. Formatting
        // then uses the same number of decimals to put the point back, 235 as 2.35.
        use({.decimals = c.decimals});
        const float f = static_cast<float>(c.value);
        EXPECT_EQ(GuiLib_ReadVariable(&f, GuiVarType_FLOAT, sizeof f), c.want) << c.value;
        EXPECT_EQ(GuiLib_ReadVariable(&c.value, GuiVarType_DOUBLE, sizeof c.value), c.want) << c.value;
        EXPECT_EQ(format(GuiLib_ReadVariable(&c.value, GuiVarType_DOUBLE, sizeof c.value), GuiVarType_DOUBLE,
                         {.decimals = c.decimals}),
                  c.shown);
    }
}

TEST_F(GuiVarTest, FloatsBeyondTheIntegerRangeSaturate)
{
    use({.decimals = 2});
    const float big = 1e30f, small = -1e30f, inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting a float beyond the int32 range is undefined in C++, so the value has to be
    // limited before the cast. Infinity ends at the same limit, and NaN, which has no nearest
    // integer, reads as 0.
    EXPECT_EQ(GuiLib_ReadVariable(&big, GuiVarType_FLOAT, sizeof big), 2147483647);
    EXPECT_EQ(GuiLib_ReadVariable(&small, GuiVarType_FLOAT, sizeof small), -2147483647 - 1);
    EXPECT_EQ(GuiLib_ReadVariable(&inf, GuiVarType_FLOAT, sizeof inf), 2147483647);
    EXPECT_EQ(GuiLib_ReadVariable(&nan, GuiVarType_FLOAT, sizeof nan), 0);
    const double huge = 1e300;
    // 1e300 scaled by nine decimals is 1e309, more than a double can hold, so even an overflow
    // during scaling must end at the limit.
    use({.decimals = 9});
    EXPECT_EQ(GuiLib_ReadVariable(&huge, GuiVarType_DOUBLE, sizeof huge), 2147483647);
}

TEST_F(GuiVarTest, RedrawSizeOfATextIsItsLengthPlusTheNul)
{
    char text[20] = "abc";
    // Three characters and the NUL make 4, although the array has 20 bytes.
    EXPECT_EQ(GuiLib_VariableValueSize(text, GuiVarType_STRING, sizeof text), 4);
    char full[5] = {'a', 'b', 'c', 'd', 'e'};  // no NUL: bounded by the size
    EXPECT_EQ(GuiLib_VariableValueSize(full, GuiVarType_STRING, sizeof full), 5);
    // For a number the size follows from the type alone: a double gives 8 even with a null
    // variable and size 0.
    EXPECT_EQ(GuiLib_VariableValueSize(nullptr, GuiVarType_DOUBLE, 0), 8);
}

}  // namespace
