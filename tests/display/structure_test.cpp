// The structure interpreter on the test structures of tests/design/fixture
// and on the design data's message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Fixture_ids.h"
#include "design_ids.h"
#include "display/design_tables.h"
#include "display/display_test_support.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui_vars.h"

namespace {

// The engine is started and stopped around each test. The loops below call engine_start_fixture()
// again for every case, because their whole-screen pixel counts would otherwise include what the
// case before had drawn.
class StructureTest : public ::testing::Test {
protected:
    void SetUp() override { engine_start_fixture(); }
    void TearDown() override { engine_stop_fixture(); }
};

TEST_F(StructureTest, ItemsWithoutCoordinatesStepFromThePreviousStartPoint)
{
    GuiLib_PresentStructure(FixtureStruct_Columns, -1, 1);
    // "A" at baseline 10, "B" 10 lower at the same x, "C" 2 pixels right of B's box.
    EXPECT_GT(dark_pixels(10, 4, 15, 11), 0);
    EXPECT_GT(dark_pixels(10, 14, 15, 21), 0);
    EXPECT_EQ(GuiLib_CurItem.start_x, 18);  // the block's start: C's box left
    EXPECT_EQ(GuiLib_CurItem.start_y, 25);
    EXPECT_GT(dark_pixels(18, 14, 23, 21), 0);
    // Columns 16 and 17 are the gap: B's cell ends at column 15, so 2 pixels right of it puts C at
    // 15 + 1 + 2 = 18.
    EXPECT_EQ(dark_pixels(16, 0, 17, 63), 0);
    // The block starts at C's box left (code 2) and 4 rows below its bottom
    // (code 3): C's box is (18, 14)-(23, 21).
    EXPECT_EQ(dark_pixels(18, 25, 21, 26), 8);
    // Counting from row 22 to the bottom gives the same 8 pixels (4 x 2), so nothing but the block
    // lies below the texts.
    EXPECT_EQ(dark_pixels(0, 22, 127, 63), 8);
}

TEST_F(StructureTest, CentreAlignedBlockIsShiftedByHalfItsWidth)
{
    GuiLib_PresentStructure(FixtureStruct_CentreBlock, -1, 1);
    // The block is 21 wide and half of that, cut to a whole number, is 10, so a block placed at x
    // = 64 covers columns 54 to 74.
    EXPECT_EQ(dark_pixels(54, 0, 74, 3), 21 * 4);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 21 * 4);
    EXPECT_EQ(GuiLib_CurItem.prev_left, 54);
    // prev_right is one past the last column (54 + 21), whereas prev_bottom is the last row
    // itself, which is why the font test below adds 1 to get a height.
    EXPECT_EQ(GuiLib_CurItem.prev_right, 75);
}

TEST_F(StructureTest, FontChosenInASubStructureStaysInForce)
{
    GuiLib_PresentStructure(FixtureStruct_FontOuter, -1, 1);
    // GuiLib_CurItem still holds the state of the last item after presenting returns, so the font
    // in force at the end can be read from it.
    EXPECT_EQ(GuiLib_CurItem.font, 8);
    // The last text's box has the cell height of font 8.
    EXPECT_EQ(GuiLib_CurItem.prev_bottom - GuiLib_CurItem.prev_top + 1, GuiLib_FontRecord(8)->YSize);
}

TEST_F(StructureTest, FrameInsideTransparentOrCleared)
{
    // The screen is made dark first because on a blank one an untouched inside and a cleared
    // inside would both count 0.
    GuiLib_FillArea(0, 0, 127, 63, 1);
    GuiLib_PresentStructure(FixtureStruct_Frames, -1, 1);
    EXPECT_EQ(dark_pixels(12, 12, 28, 28), 17 * 17);  // transparent: untouched
    EXPECT_EQ(dark_pixels(42, 12, 58, 28), 0);  // opaque background 0
    EXPECT_EQ(dark_pixels(40, 10, 41, 30), 2 * 21);  // the two-pixel band stays
    EXPECT_EQ(dark_pixels(60, 10, 60, 30), 21);
}

// Dark pixels in the text box of cursor field n of the Cursors structure
// (font 3, baselines 10, 20, 30, 40) and the size of that box.
const char* const cursor_texts[4] = {"Zero", "One", "Two", "Three"};
// Cell rows run from 6 above the baseline to 1 below it, so field 2 with baseline 30 covers rows
// 24 to 31. Inverting turns the background dark and the letters light, so callers take more than
// half of area as highlighted and less than half as normal.
int field_dark(int n, int& area)
{
    const int w = GuiLib_TextWidthPixels(cursor_texts[n], GuiLib_FontRecord(3), GuiLib_PS_ON);
    const int top = 10 * n + 10 - 6;
    area = w * 8;
    return dark_pixels(0, top, w - 1, top + 7);
}

TEST_F(StructureTest, CursorFieldNotInTheStructureSelectsTheFirstMet)
{
    // Field 5 is not among the fields 0 to 3, so the first one interpreted becomes active. The
    // request leaves no trace in the slots: all four real fields are recorded and slot 4 stays
    // invalid.
    GuiLib_PresentStructure(FixtureStruct_Cursors, 5, 1);
    EXPECT_TRUE(GuiLib_CursorFieldsEnabled);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
    for (int f = 0; f < 4; ++f)
        EXPECT_TRUE(GuiLib_CursorFields[f].valid) << f;
    EXPECT_FALSE(GuiLib_CursorFields[4].valid);
    int area = 0;
    EXPECT_GT(field_dark(0, area), area / 2);  // highlighted: the box inverted
    EXPECT_LT(field_dark(1, area), area / 2);
}

TEST_F(StructureTest, RequestedCursorFieldIsHighlighted)
{
    GuiLib_PresentStructure(FixtureStruct_Cursors, 2, 1);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 2);
    int area = 0;
    EXPECT_GT(field_dark(2, area), area / 2);
    EXPECT_LT(field_dark(0, area), area / 2);
    EXPECT_LT(field_dark(3, area), area / 2);
}

TEST_F(StructureTest, NoCursorFieldIsRecordedWithoutOne)
{
    // With -1 the slots stay empty, unlike the request for an absent field above, which still
    // records every field of the structure.
    GuiLib_PresentStructure(FixtureStruct_Cursors, -1, 1);
    EXPECT_FALSE(GuiLib_CursorFieldsEnabled);
    for (const GuiCursorField& f : GuiLib_CursorFields)
        EXPECT_FALSE(f.valid);
}

TEST_F(StructureTest, DefaultNumberFormatRightAlignsInTenCharacters)
{
    GuiVar_FixI16 = 42;
    GuiLib_PresentStructure(FixtureStruct_DefaultNumber, -1, 1);
    // Ten characters in all: eight spaces and the two digits.
    EXPECT_STREQ(GuiLib_NumberText, "        42");
}

TEST_F(StructureTest, IndexedSubStructureRunsByValue)
{
    struct Case {
        uint8_t value;
        int x;  // left column of the block drawn, -1 none
    };
    // Values 1 to 3 each pick a block. 0 and 4 lie just outside that range and 255 is the largest
    // the variable can hold; these must draw nothing.
    const Case cases[] = {{0, -1}, {1, 0}, {2, 20}, {3, 40}, {4, -1}, {255, -1}};
    for (const Case& c : cases) {
        engine_start_fixture();
        GuiVar_FixIndex = c.value;
        GuiLib_PresentStructure(FixtureStruct_Indexed, -1, 1);
        if (c.x < 0) {
            EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0) << int(c.value);
        } else {
            EXPECT_EQ(dark_pixels(c.x, 0, c.x + 9, 9), 100) << int(c.value);
            // The same 100 pixels over the whole screen show that no second block was drawn.
            EXPECT_EQ(dark_pixels(0, 0, 127, 63), 100) << int(c.value);
        }
    }
}

TEST_F(StructureTest, ClipAreaLimitsTheFollowingDrawing)
{
    GuiLib_PresentStructure(FixtureStruct_Clip, -1, 1);
    EXPECT_EQ(dark_pixels(10, 10, 20, 20), 121);
    // The clip area is 11 x 11 = 121 pixels, and an equal count for the whole screen means nothing
    // got past its edges.
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 121);
    EXPECT_TRUE(GuiLib_Clip.full_width && GuiLib_Clip.full_height);  // reset afterwards
}

TEST_F(StructureTest, CoordinateMemoriesCarryPointsBetweenItems)
{
    GuiLib_PresentStructure(FixtureStruct_Memories, -1, 1);
    EXPECT_EQ(GuiLib_MemoryX[0], 5);
    EXPECT_EQ(GuiLib_MemoryY[1], 6);
    // The pixel's column is the x held in memory 0, and its row is 3 below the y held in memory 1.
    EXPECT_EQ(pixel(5, 9), 1);
}

TEST_F(StructureTest, VariableOffsetsACoordinate)
{
    // The negative offset checks that the variable is read as signed: the dot moves from x = 10 to
    // 17 for 7 and to 7 for -3.
    for (int16_t offset : {int16_t{7}, int16_t{-3}}) {
        engine_start_fixture();
        GuiVar_FixOffset = offset;
        GuiLib_PresentStructure(FixtureStruct_VarOffset, -1, 1);
        EXPECT_EQ(pixel(10 + offset, 1), 1) << offset;
        EXPECT_EQ(dark_pixels(0, 0, 127, 63), 1) << offset;
    }
}

TEST_F(StructureTest, AutoRedrawRecordsStopAtTen)
{
    std::strcpy(GuiVar_FixText, "x");
    GuiLib_PresentStructure(FixtureStruct_ManyRedraws, -1, 1);
    // The limit drops only the record, not the drawing, so a structure with more redraw items
    // still appears in full.
    EXPECT_EQ(GuiLib_AutoRedrawCount, 10);
    // The eleventh and twelfth are still drawn (baselines 56 and 61).
    EXPECT_GT(dark_pixels(0, 51, 10, 56), 0);
    EXPECT_GT(dark_pixels(0, 57, 10, 62), 0);
    // A text record compares over the variable's declared size (100 bytes).
    EXPECT_EQ(GuiLib_AutoRedraw[0].value_size, 100);
    // Two bytes are compared so that the terminating NUL is covered as well as the letter.
    EXPECT_EQ(std::memcmp(GuiLib_AutoRedraw[0].value, "x", 2), 0);
}

TEST_F(StructureTest, TextVariableWithoutItsNulIsBoundedByItsSize)
{
    std::memset(GuiVar_FixShort, 'A', sizeof GuiVar_FixShort);  // no NUL at all
    GuiLib_PresentStructure(FixtureStruct_ShortText, -1, 1);
    // Seven of the eight bytes are shown, one less than the variable's size, at 6 pixels each: 42.
    // The record still compares over all 8 bytes.
    EXPECT_EQ(GuiLib_CurItem.prev_right - GuiLib_CurItem.prev_left, 7 * 6);
    EXPECT_EQ(GuiLib_AutoRedraw[0].value_size, 8);
}

TEST_F(StructureTest, DotLineAndBitmapItems)
{
    GuiLib_PresentStructure(FixtureStruct_Graphics, -1, 1);
    EXPECT_EQ(pixel(1, 1), 1);
    EXPECT_EQ(pixel(0, 4), 1);
    // The line starts at row 4, so a relative y2 of 3 ends it at row 7.
    EXPECT_EQ(pixel(10, 7), 1);  // y2 = 3 relative to y1
    EXPECT_EQ(pixel(20, 17), 1);
    EXPECT_EQ(pixel(33, 19), 1);
}

TEST_F(StructureTest, ScrollElementsAreRecordedAndTheTemplateNotDrawn)
{
    GuiLib_PresentStructure(FixtureStruct_ScrollList, -1, 1);
    ASSERT_TRUE(GuiLib_Scroll.box_found && GuiLib_Scroll.bar_found && GuiLib_Scroll.line_found);
    // The box lies inside the frame's line: (1, 11)-(98, 50), 40 rows.
    EXPECT_EQ(GuiLib_Scroll.box_x1, 1);
    EXPECT_EQ(GuiLib_Scroll.box_y1, 11);
    EXPECT_EQ(GuiLib_Scroll.box_y2, 50);
    EXPECT_EQ(GuiLib_Scroll.line_pitch, 10);
    // The 40 rows of the box divided by the pitch of 10 give 4 lines.
    EXPECT_EQ(GuiLib_Scroll.visible_lines, 4);
    EXPECT_EQ(GuiLib_Scroll.bar_x1, 111);  // inside the bar frame's line too
    EXPECT_EQ(GuiLib_Scroll.line_template.type, GuiItem_STRUCTURE);
    EXPECT_EQ(dark_pixels(1, 11, 98, 50), 0);  // neither the block nor the text
    EXPECT_GT(dark_pixels(0, 10, 0, 51), 0);  // the frames are drawn
}

std::string shown[8];
int shown_count = 0;
// Called by the interpreter while it presents. The text is copied because the next number
// overwrites GuiLib_NumberText, and the limit of 8 keeps the index inside shown.
void note_number(const GuiItem& it)
{
    if (it.type == GuiItem_VAR && shown_count < 8)
        shown[shown_count++] = GuiLib_NumberText;
}

TEST_F(StructureTest, NumberFormatItemsFormatTheVariablesAfterThem)
{
    GuiVar_FixFloat = -2.56f;
    GuiVar_FixU32 = 65;
    GuiVar_FixU8 = 255;
    shown_count = 0;
    GuiLib_SetItemObserver(note_number);
    GuiLib_PresentStructure(FixtureStruct_NumberFormats, -1, 1);
    // The observer is removed before the checks, since a failing ASSERT leaves the test at once
    // and would keep it installed for later tests.
    GuiLib_SetItemObserver(nullptr);
    ASSERT_EQ(shown_count, 3);
    // Rounding would give -002.6. The sign counts towards the width of six.
    EXPECT_EQ(shown[0], "-002.5");  // negative values are cut toward zero
    // 65 is split by 60 into 1 and 05.
    EXPECT_EQ(shown[1], "01:05");
    // The hexadecimal text is left-aligned and padded to five characters.
    EXPECT_EQ(shown[2], "FFh  ");
}

TEST_F(StructureTest, MissingStructurePresentsNothing)
{
    GuiLib_PresentStructure(251, 3, 1);  // not designed
    // The requested structure and cursor field numbers are stored even though there is nothing to
    // interpret.
    EXPECT_EQ(GuiLib_CurrentStructure, 251);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 3);
    EXPECT_FALSE(GuiLib_CursorFieldsEnabled);
    GuiLib_PresentStructure(266, -1, 1);  // past the table
    GuiLib_PresentStructure(0xFFFF, -1, 1);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
}

TEST_F(StructureTest, OverlayKeepsTheRecordsBelow)
{
    std::strcpy(GuiVar_FixShort, "ab");
    GuiLib_PresentStructure(FixtureStruct_ShortText, -1, 1);
    ASSERT_EQ(GuiLib_AutoRedrawCount, 1);
    // A last argument of 0 presents on top: the first record stays valid and the new one is added
    // with overlay level 1. Presenting with 1 again discards both, and the count returns to 1.
    GuiLib_PresentStructure(FixtureStruct_ShortText, -1, 0);
    EXPECT_EQ(GuiLib_AutoRedrawCount, 2);
    EXPECT_TRUE(GuiLib_AutoRedraw[0].valid);
    EXPECT_EQ(GuiLib_AutoRedraw[1].overlay_level, 1);
    GuiLib_PresentStructure(FixtureStruct_ShortText, -1, 1);
    EXPECT_EQ(GuiLib_AutoRedrawCount, 1);
}

// The design data's message box.
class MessageBoxTest : public ::testing::Test {
protected:
    // These tests need the design data's own structure table, so they use engine_start() and not
    // the fixture.
    void SetUp() override { engine_start(); }
};

TEST_F(MessageBoxTest, CompilesToItsSeventyFourBytes)
{
    static const uint8_t want[74] = {0x22, 0x00, 0x07, 0x04, 0x50, 0x0C, 0x02, 0x00, 0x7F, 0x00, 0x3F, 0x00, 0x08,
                                     0x50, 0x03, 0x81, 0x20, 0x05, 0xFF, 0x09, 0x40, 0x00, 0x08, 0x00, 0x08, 0x55,
                                     0x02, 0x00, 0x20, 0x05, 0xFF, 0x09, 0x0A, 0x00, 0x08, 0x55, 0x02, 0x00, 0x20,
                                     0x05, 0xFF, 0x09, 0x0A, 0x00, 0x08, 0x55, 0x02, 0x00, 0x20, 0x05, 0xFF, 0x09,
                                     0x0A, 0x00, 0x08, 0x55, 0x02, 0x00, 0x20, 0x05, 0xFF, 0x09, 0x0A, 0x00, 0x08,
                                     0x55, 0x02, 0x80, 0x20, 0x05, 0xFF, 0x09, 0x0A, 0x00};
    // The table entry is a bare pointer without a length, so the comparison covers exactly the
    // size of want. The null check must stop the test before that read.
    const uint8_t* s = GuiStructureTable[GuiStruct_MessageBox];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::memcmp(s, want, sizeof want), 0);
    EXPECT_EQ(GuiVarTable[34], GuiVar_InfoScreenLine1);
    EXPECT_EQ(GuiVarTable[39], GuiVar_InfoScreenLine6);
    EXPECT_EQ(GuiVarSizeTable[34], 100);
}

TEST_F(MessageBoxTest, PresentsSixCentredLinesInFont6)
{
    char* lines[6] = {GuiVar_InfoScreenLine1, GuiVar_InfoScreenLine2, GuiVar_InfoScreenLine3,
                      GuiVar_InfoScreenLine4, GuiVar_InfoScreenLine5, GuiVar_InfoScreenLine6};
    const char* texts[6] = {"Notice", "The sensor", "is not", "connected.", "", "Press a key"};
    for (int i = 0; i < 6; ++i)
        std::strcpy(lines[i], texts[i]);
    GuiLib_FillArea(0, 0, 127, 63, 1);  // the block clears the whole screen first
    GuiLib_PresentStructure(GuiStruct_MessageBox, -1, 1);
    // The empty fifth line gets a record too, so a text written to it later has something to be
    // compared with.
    EXPECT_EQ(GuiLib_AutoRedrawCount, 6);
    for (int i = 0; i < 6; ++i) {
        const GuiItem& it = GuiLib_AutoRedraw[i].item;
        EXPECT_EQ(it.font, 6) << i;
        EXPECT_EQ(it.alignment, GuiLib_ALIGN_CENTER) << i;
        EXPECT_EQ(it.x1, 64) << i;
        EXPECT_EQ(it.y1, 8 + 10 * i) << i;
        // The record refers to the variable itself, not to a copy of its text.
        EXPECT_EQ(it.var, lines[i]) << i;
        // The ink of each line stands centred on x = 64.
        int left = 128, right = -1;
        for (int x = 0; x < 128; ++x)
            if (dark_pixels(x, it.y1 - 8, x, it.y1 + 2) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (texts[i][0] != '\0') {
            // left + right is twice the centre, so 128 means x = 64 and the tolerance of 3 allows
            // the ink to be 1.5 pixels off.
            EXPECT_LE(std::abs((left + right) - 128), 3) << i;
        } else {
            // No column had ink, so right keeps its starting value.
            EXPECT_EQ(right, -1) << i;
        }
    }
    EXPECT_EQ(compare_golden("message_box"), "");
    // The variables are globals that outlive the test, so they are emptied for whatever runs next.
    for (char* line : lines)
        line[0] = '\0';
}

}  // namespace
