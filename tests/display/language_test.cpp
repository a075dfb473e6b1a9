// Languages and the texts of structures.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <string>

#include "Fixture_ids.h"
#include "design_ids.h"
#include "display/design_tables.h"
#include "display/display_test_support.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { engine_start(); }
    void TearDown() override
    {
        engine_stop_fixture();
        GuiLib_SelectLanguage(0);
    }
};

TEST_F(LanguageTest, SelectionIsLimitedToTheElevenSlots)
{
    const int16_t cases[][2] = {{0, 0}, {3, 3}, {10, 10}, {12, 10}, {-1, 0}, {32767, 10}, {-32768, 0}};
    for (const auto& c : cases) {
        GuiLib_SelectLanguage(c[0]);
        EXPECT_EQ(GuiLib_LanguageIndex, c[1]) << c[0];
    }
    for (uint8_t range : GuiCharSetTable)
        EXPECT_EQ(range, 0);
}

TEST_F(LanguageTest, LanguageNamesAreTheSameInEveryLanguage)
{
    const char* names[11] = {"English", "Nederlands", "Fran\347ais", "Deutsch",      "Italiano", "Espa\xF1ol",
                             "Russkiy", "Suomi",      "Danske",      "Portugu\xEAs", "Svenska"};
    for (int16_t l = 0; l < 11; ++l) {
        GuiLib_SelectLanguage(l);
        for (uint16_t t = 0; t < 11; ++t)
            EXPECT_STREQ(GuiLib_StructureText(41, t), names[t]) << l << " " << t;
        EXPECT_STREQ(GuiLib_StructureText(GuiText_LanguageSwedish), "Svenska");
    }
}

TEST_F(LanguageTest, PairsThatNameNoTextAreEmpty)
{
    EXPECT_STREQ(GuiLib_StructureText(GuiText_Hold), "Hold");
    EXPECT_STREQ(GuiLib_StructureText(25, 14), "");  // structure 25 holds texts 0 to 13
    EXPECT_STREQ(GuiLib_StructureText(251, 0), "");  // not designed
    EXPECT_STREQ(GuiLib_StructureText(266, 0), "");  // past the table
    EXPECT_STREQ(GuiLib_StructureText(0xFFFF, 0), "");
}

TEST_F(LanguageTest, TwoTextsAtOnceStayDistinct)
{
    const char* a = GuiLib_StructureText(41, 0);
    const char* b = GuiLib_StructureText(41, 10);
    EXPECT_STREQ(a, "English");
    EXPECT_STREQ(b, "Svenska");
}

TEST_F(LanguageTest, ElevenTextItemShowsTheCurrentLanguage)
{
    engine_start_fixture();
    for (int16_t l = 0; l < 11; ++l) {
        GuiLib_SelectLanguage(l);
        const std::string want = l <= 6 ? std::string("L").append(std::to_string(l)) : "";
        EXPECT_EQ(GuiLib_StructureText(FixtureText_Eleven), want) << l;
        EXPECT_STREQ(GuiLib_StructureText(FixtureText_Single), "All") << l;
    }
    // Presented in language 3 the item draws its fourth text; in language 8 it
    // is empty and draws nothing.
    GuiLib_SelectLanguage(3);
    GuiLib_PresentStructure(FixtureStruct_Languages, -1, 1);
    const std::string l3 = image_pbm();
    GuiLib_ClearDisplay();
    GuiLib_PutText({.x = 0, .y = 10, .font = 3, .alignment = 1, .spacing = 2, .transparent = 1}, "L3");
    GuiLib_PutText({.x = 0, .y = 20, .font = 3, .alignment = 1, .spacing = 2, .transparent = 1}, "All");
    EXPECT_EQ(image_pbm(), l3);
    GuiLib_ClearDisplay();
    GuiLib_SelectLanguage(8);
    GuiLib_PresentStructure(FixtureStruct_Languages, -1, 1);
    EXPECT_EQ(dark_pixels(0, 0, 127, 11), 0);
    EXPECT_GT(dark_pixels(0, 12, 127, 21), 0);
}

}  // namespace

// A text once found is found again from where it was kept; installing
// tables forgets it, also where the new structure's bytes are where the old
// one's were (a buffer filled anew, as the fuzzer's inputs are).
TEST_F(LanguageTest, KeptTextsGoWithTheTablesTheyCameFrom)
{
    // Structure 0: a text item, the same text in every language; then a dot
    // before the text item, which moves the text.
    static const uint8_t text_first[] = {0x00, 0x00, 1, 0x00, 0x00, 0x00, 0x00, 0x00, 'o', 'n', 'e', 0, 0xFF, 0xFF};
    static const uint8_t dot_first[] = {0x00, 0x00, 2,    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 't',  'w',  'o',  0,    0xFF, 0xFF};
    static uint8_t bytes[sizeof dot_first];
    static std::array<const uint8_t*, GuiConst_STRUCTURE_COUNT> table{};
    table[0] = bytes;
    std::memcpy(bytes, text_first, sizeof text_first);
    GuiLib_UseDesignTables(table, {}, {});
    EXPECT_STREQ(GuiLib_StructureText(0, 0), "one");
    EXPECT_STREQ(GuiLib_StructureText(0, 0), "one");
    EXPECT_STREQ(GuiLib_StructureText(0, 1), "");
    std::memcpy(bytes, dot_first, sizeof dot_first);
    GuiLib_UseDesignTables(table, {}, {});
    EXPECT_STREQ(GuiLib_StructureText(0, 0), "two");
    GuiLib_UseDesignTables({}, {}, {});
    EXPECT_STREQ(GuiLib_StructureText(GuiText_Hold), "Hold");
}

// A text asked again in another language is that language's, also where
// the language was set out of range (it counts as the nearest slot).
TEST_F(LanguageTest, KeptTextsAreOfTheLanguageAsked)
{
    engine_start_fixture();
    const int16_t languages[] = {0, 3, 0, 6, 40, 3, -5};
    const char* wanted[] = {"L0", "L3", "L0", "L6", "", "L3", "L0"};
    for (size_t i = 0; i < std::size(languages); ++i) {
        GuiLib_LanguageIndex = languages[i];
        EXPECT_STREQ(GuiLib_StructureText(FixtureText_Eleven), wanted[i]) << languages[i];
    }
    GuiLib_LanguageIndex = 0;
}
