// The engine never reads outside its tables, even for damaged structure
// bytes that the design compiler would refuse (hand-made here).
#include <gtest/gtest.h>

#include <array>

#include "display/design_tables.h"
#include "display/display_test_support.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/structure.h"

namespace {

class DamagedDataTest : public ::testing::Test {
protected:
    void SetUp() override { engine_start(); }
    void TearDown() override { engine_stop_fixture(); }
};

TEST_F(DamagedDataTest, ReferencesOutOfRangeAreAbsent)
{
    static const uint8_t bytes[] = {
        0x8E, 0x01, 7,  // variables from entry 398, 7 items
        0x00, 0x00, 0x00, 0x00, 0x00, 'A',  0x00, 0x28, 0xFF,  // text in font 41
        0x0A, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x00,  // bitmap 200
        0x05, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x01,  // sub-structure 300
        0x06, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x00, 0xFF, 0x00, 0x01,  // structures 256..511
        0x08, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x09,  // text variable of entry 399
        0x08, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x09,  // entry 400: past the table
        0x08, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x09,  // entry 401
    };
    GuiLib_ClearDisplay();
    GuiLib_RunStructure(bytes, 0);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
    EXPECT_EQ(GuiLib_CurItem.var, nullptr);
}

TEST_F(DamagedDataTest, StructureThatRunsItselfStopsNesting)
{
    static const uint8_t looping[] = {
        0x00, 0x00, 2,    0x01, 0x00, 0x00, 0x00, 0x00,  // a dot at (0, 0)
        0x05, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00,  // runs structure 0: itself
    };
    static std::array<const uint8_t*, GuiConst_STRUCTURE_COUNT> table{};
    table[0] = looping;
    GuiLib_UseDesignTables(table, {}, {});
    GuiLib_PresentStructure(0, -1, 1);
    EXPECT_EQ(pixel(0, 0), 1);
}

TEST_F(DamagedDataTest, LanguageOutOfRangeDecodesTheFirstText)
{
    static const uint8_t eleven[] = {0x00, 0x00, 1,   0x00, 0x00, 0x00, 0x00, 0x80, 'a', 0, 'b', 0, 'c', 0, 'd',  0,
                                     'e',  0,    'f', 0,    'g',  0,    'h',  0,    'i', 0, 'j', 0, 'k', 0, 0xFF, 0xFF};
    GuiLib_SetReadPosition(eleven + 3);
    GuiLib_DecodeItem(40);
    ASSERT_NE(GuiLib_CurItem.text, nullptr);
    EXPECT_EQ(GuiLib_CurItem.text[0], 'a');
    GuiLib_SetReadPosition(eleven + 3);
    GuiLib_DecodeItem(10);
    EXPECT_EQ(GuiLib_CurItem.text[0], 'k');
}

}  // namespace
