// Sensor type code text, class and catalogue names.
#include "core/softid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SoftIdTest, TextFormHasFourUpperCaseDigits)
{
    EXPECT_STREQ(convertSoftIdToString(0x0B01), "0x0B01");
    // A code of three digits is padded with a zero to four.
    EXPECT_STREQ(convertSoftIdToString(0x20A), "0x020A");
    const char* first = convertSoftIdToString(0x0201);
    (void)convertSoftIdToString(0x0302);
    // Both calls return the same buffer, so the second text replaces the first. A caller that
    // needs a text beyond the next call must copy it.
    EXPECT_STREQ(first, "0x0302");  // one static buffer
}

TEST(SoftIdTest, ParsingChecksEveryCharacterFromTheThird)
{
    // The first two characters need not be "0x": "120A" is read whole and gives 0x120A. A bad
    // character later on, even a trailing blank, gives 0, the same result as the empty text.
    struct Case {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"0x0B01", 0x0B01}, {"0x0b01", 0x0B01}, {"0x0G01", 0},      {"0x0B01 ", 0}, {"", 0},
        {"0x", 0},          {"120A", 0x120A},   {"0x020A", 0x020A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertStringToSoftId(c.text), c.code) << c.text;
}

// A text read again gives the code it gave; the kept text is the last
// one read, whatever came before (a longer text, a text of bad digits,
// one that differs in its last character only, the empty text).
TEST(SoftIdTest, TheSameTextReadAgainGivesTheSameCode)
{
    // Without the reset, the first row would depend on the text an earlier test read last.
    softid_reset();
    // The order and the repeats of the rows are part of the test, because each row is read against
    // the text kept from the row before.
    struct Case {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"0x020A", 0x020A},     {"0x020A", 0x020A}, {"0x020B", 0x020B}, {"0x020A", 0x020A},    {"0x0G0A", 0},
        {"0x0G0A", 0},          {"0x020A", 0x020A}, {"", 0},            {"0x020A", 0x020A},    {"0x020A ", 0},
        {"0x000000020A", 0x20A}, {"0x000000020A", 0x20A}, {"0x020", 0x20}, {"0x000000020B", 0x20B}, {"0x020A", 0x020A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertStringToSoftId(c.text), c.code) << c.text;
    softid_reset();
    EXPECT_EQ(convertStringToSoftId("0x020A"), 0x020Au);
}

TEST(SoftIdTest, ClassIsTheKindInBitsEightToEleven)
{
    EXPECT_EQ(getSoftIdClass(0x0E02), 0xE00u);
    // Only the third digit from the right counts: 0x1234 & 0xF00 is 0x200.
    EXPECT_EQ(getSoftIdClass(0x1234), 0x200u);
    EXPECT_EQ(getSoftIdClass(0x020A), 0x200u);
}

TEST(SoftIdTest, CatalogueNames)
{
    // The two names are looked up separately: 0x0422 has only a long name and 0x0219 only a short
    // one.
    struct Case {
        uint32_t code;
        const char* short_name;
        const char* long_name;
    } cases[] = {
        {0x020A, "Sonvek50(ST-Ht)", "Internal us"},
        {0x0412, "Dweln73(Wave)", "QVK black"},
        {0x0312, "Dweln73(Wave)", "QVK black"},
        {0x0422, "", "Unctor5"},
        {0x0D01, "", ""},
        {0x0417, "Tivmar7Q_KX(DY-Rw)", "Needle Tivmar7KX"},
        {0x0219, "Gorvel42", ""},
        {0x0C02, "Kolvat5[10-10k](ST-Rw)", "Kolvat 5 [10-10k]"},
        {0x0B01, "Nivlo5", "Humidity"},
        {0x0000, "", ""},
    };
    for (const Case& c : cases) {
        // The std::string makes the comparison one of text; two char pointers would be compared by
        // address.
        EXPECT_EQ(std::string(getSensorTypeShortName(c.code)), c.short_name) << std::hex << c.code;
        EXPECT_EQ(std::string(getSensorTypeLongName(c.code)), c.long_name) << std::hex << c.code;
    }
}

TEST(SoftIdTest, AnUnknownCodeEmptiesTheBufferOfTheLastName)
{
    char* name = getSensorTypeShortName(0x020A);
    EXPECT_STREQ(name, "Sonvek50(ST-Ht)");
    // This compares addresses: the unknown code returns the same buffer, now empty, so the name
    // held from the call before is gone.
    EXPECT_EQ(getSensorTypeShortName(0x0D02), name);
    EXPECT_STREQ(name, "");
}

}  // namespace
