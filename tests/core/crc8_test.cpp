// CRC-8 of the 1-Wire standard and hex parsing.
#include "core/crc8.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the table-free facts of two helpers: crc8_dallas against known CRC values and the
// properties callers rely on, and parse_hex with its digit helper on good and bad text. An empty
// run of bytes has CRC 0.
TEST(Crc8Test, CheckValuesOfTheOneWireCrc)
{
    const char* check = "123456789";
    EXPECT_EQ(crc8_dallas(reinterpret_cast<const uint8_t*>(check), 9), 0xA1);
    const uint8_t charger[7] = {0xFF, 0xAE, 0x09, 0x38, 0x0F, 0x78, 0x05};
    EXPECT_EQ(crc8_dallas(charger, 7), 0x4E);
    const uint8_t one = 1;
    EXPECT_EQ(crc8_dallas(&one, 1), 0x5E);
    EXPECT_EQ(crc8_dallas(charger, 0), 0);
}

TEST(Crc8Test, RecordClosedByItsCrcChecksToZero)
{
    uint8_t rec[8] = {0x55, 0xAE, 0x09, 0x38, 0x0F, 0x78, 0x05, 0};
    // A CRC run over data plus its own CRC ends at 0, so a reader can check a whole record in one
    // call.
    rec[7] = crc8_dallas(rec, 7);
    EXPECT_EQ(crc8_dallas(rec, 8), 0);
    rec[3] ^= 0x10;  // one bit changed
    EXPECT_NE(crc8_dallas(rec, 8), 0);
}

TEST(Crc8Test, OnlyTheLowByteOfTheCountIsUsed)
{
    // The count is cut to 8 bits: 256 becomes 0 bytes and 257 becomes 1.
    std::vector<uint8_t> data(300, 0x5A);
    EXPECT_EQ(crc8_dallas(data.data(), 256), 0);
    EXPECT_EQ(crc8_dallas(data.data(), 257), crc8_dallas(data.data(), 1));
}

TEST(HexTest, ParseHex)
{
    // One bad character makes the whole result 0, so a caller cannot tell an error from a real
    // zero. Past eight digits the leading ones drop out: 123456789 gives 0x23456789.
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"ff", 255},
        {"FF", 255},
        {"0x1G", 0},
        {"0", 0},
        {"", 0},
        {"0x", 0},
        {"0123", 0x123},
        {"DEADbeef", 0xDEADBEEF},
        {"123456789", 0x23456789},
        {"12 3", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_hex(c.text), c.value) << c.text;
    EXPECT_EQ(hex_digit_value('c'), 12);
    EXPECT_EQ(hex_digit_value('F'), 15);
    EXPECT_EQ(hex_digit_value('g'), 0);
    EXPECT_EQ(hex_digit_value('\0'), 0);
}

}  // namespace
