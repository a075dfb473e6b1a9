// Scroll lists, cursor fields and the blinking box on the test structures
// of tests/design/fixture: the list (structure List) shows five lines of
// pitch 8 in the box (1, 1)-(98, 40); row r covers pixel rows 1 + 8r to
// 8 + 8r, and the active line's back box is drawn inverted (dark).  Its bar
// lies inside (111, 1)-(117, 40): width 6, arrows of 5 rows, thumb travel 23.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Fixture_ids.h"
#include "display/display_test_support.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui_vars.h"

namespace {

std::vector<int> lines_asked;

void list_line(int16_t line)
{
    lines_asked.push_back(line);
    std::snprintf(GuiVar_FixLine, sizeof GuiVar_FixLine, "L%d", line);
}

// The row's back box is inverted (pixel in the box, right of any text).
bool row_highlighted(int row) { return pixel(80, 2 + 8 * row) == 1; }

int highlighted_rows()
{
    int n = 0;
    for (int r = 0; r < 5; ++r)
        n += row_highlighted(r);
    return n;
}

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_start_fixture();
        lines_asked.clear();
    }
    void TearDown() override { engine_stop_fixture(); }
    void present(int16_t count, int16_t active)
    {
        GuiLib_ClearDisplay();
        GuiLib_ScrollSetup(list_line, count, active);
        GuiLib_PresentStructure(FixtureStruct_List, -1, 1);
    }
};

TEST_F(ScrollTest, PresentingDrawsTheVisibleLinesFromTheCallback)
{
    present(20, 0);
    EXPECT_EQ(GuiLib_ScrollVisibleLines, 5);
    EXPECT_EQ(lines_asked, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(row_highlighted(0));
    EXPECT_EQ(highlighted_rows(), 1);
    EXPECT_GT(dark_pixels(2, 17, 12, 24), 0);  // "L2" in row 2
}

TEST_F(ScrollTest, DownKeepsOneLineBelowTheActiveLineInView)
{
    present(20, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GuiLib_ScrollLineDown(), 1);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 3);
    EXPECT_EQ(GuiLib_ScrollTopLine, 0);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 1);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 4);
    EXPECT_EQ(GuiLib_ScrollTopLine, 1);
    // On to the end: the active line stays inside the window and is the one
    // highlighted row.
    while (GuiLib_ScrollLineDown() == 1) {
        const int a = GuiLib_ScrollActiveLine, t = GuiLib_ScrollTopLine;
        ASSERT_GE(a, t);
        ASSERT_LE(a, t + 4);
        ASSERT_TRUE(row_highlighted(a - t));
        ASSERT_EQ(highlighted_rows(), 1);
    }
    EXPECT_EQ(GuiLib_ScrollActiveLine, 19);
    EXPECT_EQ(GuiLib_ScrollTopLine, 15);
    EXPECT_TRUE(row_highlighted(4));
    // Back up: the window keeps one line above the active line.
    while (GuiLib_ScrollLineUp() == 1) {
        const int a = GuiLib_ScrollActiveLine, t = GuiLib_ScrollTopLine;
        ASSERT_TRUE(a == 0 || a - t >= 1);
        ASSERT_TRUE(row_highlighted(a - t));
    }
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    EXPECT_EQ(GuiLib_ScrollTopLine, 0);
}

TEST_F(ScrollTest, NextToLastLineMovesToTheEndWithoutScrolling)
{
    present(20, 18);
    GuiLib_ScrollTopLine = 15;
    EXPECT_EQ(GuiLib_ScrollLineDown(), 1);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 19);
    EXPECT_EQ(GuiLib_ScrollTopLine, 15);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 0);
}

struct Placement {
    int16_t count, active_in, active, top;
};

TEST_F(ScrollTest, SetupLimitsTheActiveLineAndPresentingPlacesTheWindow)
{
    const Placement cases[] = {
        {20, 12, 12, 10},  // A - V / 2
        {10, 30, 9, 5},  // active limited to N - 1, window to N - V
        {20, 1, 1, 0},  // window limited to 0
        {3, 1, 1, 0},  // all lines fit
        {0, 5, -1, 0},  // no lines
        {20, -5, -1, 0},  // no active line
    };
    for (const Placement& c : cases) {
        present(c.count, c.active_in);
        EXPECT_EQ(GuiLib_ScrollActiveLine, c.active) << c.count << " " << c.active_in;
        EXPECT_EQ(GuiLib_ScrollTopLine, c.top) << c.count << " " << c.active_in;
    }
}

TEST_F(ScrollTest, WithoutAnActiveLineTheWindowScrollsAlone)
{
    present(3, -1);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 0);  // everything fits
    present(8, -1);
    EXPECT_EQ(highlighted_rows(), 0);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 1);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 1);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 1);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 0);
    EXPECT_EQ(GuiLib_ScrollTopLine, 3);
    EXPECT_EQ(GuiLib_ScrollToFirst(), 1);
    EXPECT_EQ(GuiLib_ScrollTopLine, 0);
    EXPECT_EQ(GuiLib_ScrollLineUp(), 0);
    EXPECT_EQ(GuiLib_ScrollToLast(), 1);
    EXPECT_EQ(GuiLib_ScrollTopLine, 3);
    EXPECT_EQ(GuiLib_ScrollToLine(1), 1);
    EXPECT_EQ(GuiLib_ScrollTopLine, 1);
    EXPECT_EQ(GuiLib_ScrollToLine(7), 1);  // limited to N - V
    EXPECT_EQ(GuiLib_ScrollTopLine, 3);
    EXPECT_EQ(GuiLib_ScrollActiveLine, -1);
}

TEST_F(ScrollTest, JumpsKeepAMarginAroundTheActiveLine)
{
    present(20, 0);
    EXPECT_EQ(GuiLib_ScrollToLast(), 1);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 19);
    EXPECT_EQ(GuiLib_ScrollTopLine, 15);
    EXPECT_EQ(GuiLib_ScrollToLast(), 0);
    EXPECT_EQ(GuiLib_ScrollToLine(8), 1);  // above the window: one line above it in view
    EXPECT_EQ(GuiLib_ScrollTopLine, 7);
    EXPECT_EQ(GuiLib_ScrollToLine(9), 1);  // inside: the window stays
    EXPECT_EQ(GuiLib_ScrollTopLine, 7);
    EXPECT_EQ(GuiLib_ScrollToLine(15), 1);  // below: one line below it in view
    EXPECT_EQ(GuiLib_ScrollTopLine, 12);
    EXPECT_TRUE(row_highlighted(3));
    EXPECT_EQ(GuiLib_ScrollToLine(15), 0);
    EXPECT_EQ(GuiLib_ScrollToFirst(), 1);
    EXPECT_EQ(GuiLib_ScrollTopLine, 0);
    EXPECT_TRUE(row_highlighted(0));
}

// The thumb's top row: y1 + a + T x travel / (N - V) = 6 + T x 23 / 15.
TEST_F(ScrollTest, BarThumbFollowsTheTopLine)
{
    present(20, 0);
    EXPECT_EQ(dark_pixels(111, 6, 117, 6), 7);  // thumb frame at the top
    EXPECT_EQ(dark_pixels(111, 7, 117, 34) > 0, true);
    present(20, 12);  // T = 10: thumb at 21
    EXPECT_EQ(dark_pixels(111, 21, 117, 21), 7);
    EXPECT_EQ(dark_pixels(111, 20, 117, 20), 0);  // the track above it
    EXPECT_EQ(dark_pixels(111, 27, 117, 27), 7);  // its bottom row, t + w
    EXPECT_EQ(dark_pixels(111, 28, 117, 34), 0);
    EXPECT_EQ(compare_golden("scroll_list_at_12"), "");
}

TEST_F(ScrollTest, ListWithoutItsSetupAfterAClearDrawsNoLines)
{
    present(20, 3);
    lines_asked.clear();
    GuiLib_ClearDisplay();
    GuiLib_PresentStructure(FixtureStruct_List, -1, 1);
    EXPECT_TRUE(lines_asked.empty());
    EXPECT_EQ(dark_pixels(1, 1, 98, 40), 0);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 0);
}

TEST_F(ScrollTest, MovementsNeedAScrollBox)
{
    GuiLib_ScrollSetup(list_line, 20, 0);
    GuiLib_PresentStructure(FixtureStruct_Cursors, -1, 1);
    EXPECT_EQ(GuiLib_ScrollLineDown(), 0);
    EXPECT_EQ(GuiLib_ScrollToLast(), 0);
    EXPECT_TRUE(lines_asked.empty());
}

TEST_F(ScrollTest, AutoRedrawItemOfTheTemplateIsRedrawnOnTheActiveRow)
{
    present(20, 12);  // A = 12, T = 10: row 2
    GuiLib_FillArea(1, 17, 98, 24, 0);
    std::strcpy(GuiVar_FixLine, "Now");
    GuiLib_UpdateScreen();
    EXPECT_TRUE(row_highlighted(2));
    EXPECT_EQ(highlighted_rows(), 1);
}

// A cursor field in the line template: on the active line only that field
// is inverted, and without an active line the callback is never asked for
// line -1.
TEST_F(ScrollTest, CursorFieldInTheTemplateHighlightsOnlyTheActiveLinesField)
{
    GuiLib_ScrollSetup(list_line, 20, 2);
    GuiLib_PresentStructure(FixtureStruct_FieldList, 0, 1);
    EXPECT_EQ(pixel(70, 18), 1);  // row 2's field, inverted
    EXPECT_EQ(pixel(70, 10), 0);  // row 1's field
    EXPECT_EQ(dark_pixels(1, 17, 1, 24), 0);  // the rest of the line is not inverted
    lines_asked.clear();
    GuiLib_ClearDisplay();
    GuiLib_ScrollSetup(list_line, 20, -1);
    GuiLib_PresentStructure(FixtureStruct_FieldList, 0, 1);
    EXPECT_EQ(std::count(lines_asked.begin(), lines_asked.end(), -1), 0);
    EXPECT_EQ(lines_asked.size(), 5u);
    GuiLib_CursorSelectField(0);
    EXPECT_EQ(std::count(lines_asked.begin(), lines_asked.end(), -1), 0);
}

// Cursor fields 0 to 3 of structure Cursors: texts at baselines 10, 20, 30
// and 40 on an opaque background; the active one is drawn inverted.
bool field_inverted(int field)
{
    const int y = 10 + 10 * field;
    return dark_pixels(0, y - 6, 17, y + 1) > 18 * 8 / 2;
}

int active_fields_drawn()
{
    int n = 0;
    for (int f = 0; f < 4; ++f)
        n += field_inverted(f);
    return n;
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override { engine_start_fixture(); }
    void TearDown() override { engine_stop_fixture(); }
};

TEST_F(CursorTest, SelectNextAndPreviousMoveTheHighlight)
{
    GuiLib_PresentStructure(FixtureStruct_Cursors, 1, 1);
    EXPECT_TRUE(field_inverted(1));
    EXPECT_EQ(active_fields_drawn(), 1);
    EXPECT_EQ(GuiLib_CursorNextField(), 1);
    EXPECT_EQ(GuiLib_CursorNextField(), 1);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 3);
    EXPECT_TRUE(field_inverted(3));
    EXPECT_EQ(active_fields_drawn(), 1);
    EXPECT_EQ(GuiLib_CursorNextField(), 0);  // none after the last
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 3);
    EXPECT_EQ(GuiLib_CursorPreviousField(), 1);
    EXPECT_TRUE(field_inverted(2));
    GuiLib_CursorSelectField(0);
    EXPECT_TRUE(field_inverted(0));
    EXPECT_EQ(active_fields_drawn(), 1);
    EXPECT_EQ(GuiLib_CursorPreviousField(), 0);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
}

TEST_F(CursorTest, FieldNumbersOutsideTheSlotsAreLimited)
{
    GuiLib_PresentStructure(FixtureStruct_Cursors, 2, 1);
    GuiLib_CursorSelectField(40);  // limited to 11: no slot, nothing drawn
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 11);
    EXPECT_EQ(active_fields_drawn(), 0);
    EXPECT_EQ(GuiLib_CursorNextField(), 0);
    EXPECT_EQ(GuiLib_CursorPreviousField(), 1);  // scans 10 down to 0
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 3);
    GuiLib_CursorSelectField(-7);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, -1);
    EXPECT_EQ(active_fields_drawn(), 0);
    EXPECT_EQ(GuiLib_CursorNextField(), 1);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
}

TEST_F(CursorTest, ClearedScreenHasNoFieldsToMoveTo)
{
    GuiLib_PresentStructure(FixtureStruct_Cursors, 1, 1);
    GuiLib_ClearDisplay();
    EXPECT_EQ(GuiLib_CursorNextField(), 0);
    GuiLib_CursorSelectField(2);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
}

TEST(BlinkingBoxTest, InvertsEveryPeriodOfUpdatesAndStopsUninverted)
{
    engine_start_fixture();
    GuiLib_StartBlinkingBox(0, 0, 7, 7, 3);
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 64);
    GuiLib_UpdateScreen();
    GuiLib_UpdateScreen();
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 64);
    GuiLib_UpdateScreen();
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 0);
    for (int i = 0; i < 3; ++i)
        GuiLib_UpdateScreen();
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 64);
    GuiLib_StopBlinkingBox();
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 0);
    GuiLib_UpdateScreen();
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 0);
    // A period below 1 blinks at every update.
    GuiLib_StartBlinkingBox(0, 0, 7, 7, 0);
    GuiLib_UpdateScreen();
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 0);
    GuiLib_UpdateScreen();
    EXPECT_EQ(dark_pixels(0, 0, 7, 7), 64);
    GuiLib_StopBlinkingBox();
    // The marker inverts its box until hidden; a new one removes the old.
    GuiLib_ShowMarker(0, 0, 3, 3);
    GuiLib_ShowMarker(10, 0, 13, 3);
    EXPECT_EQ(dark_pixels(0, 0, 3, 3), 0);
    EXPECT_EQ(dark_pixels(10, 0, 13, 3), 16);
    GuiLib_HideMarker();
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
    engine_stop_fixture();
}

}  // namespace
