// The screen update cycle on the test structures of tests/design/fixture:
// what GuiLib_UpdateScreen redraws and what it sends to the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "Fixture_ids.h"
#include "display/display_test_support.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui_vars.h"

namespace {

int bytes_sent = 0;
void count_bytes(uint8_t, uint8_t) { ++bytes_sent; }

std::array<uint8_t, 1024> snapshot()
{
    std::array<uint8_t, 1024> a{};
    std::copy(std::begin(GuiDisplayBuffer), std::end(GuiDisplayBuffer), a.begin());
    return a;
}

class UpdateScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_start_fixture();
        GuiLib_SetLcdSink(count_bytes);
    }
    void TearDown() override
    {
        GuiLib_SetLcdSink(nullptr);
        engine_stop_fixture();
    }
    // Presents a structure and sends it, so that the next update starts clean.
    void show(uint16_t structure, int16_t cursor = -1, uint8_t reset = 1)
    {
        GuiLib_PresentStructure(structure, cursor, reset);
        GuiLib_UpdateScreen();
        bytes_sent = 0;
    }
};

TEST_F(UpdateScreenTest, UpdateWithoutChangeSendsNothing)
{
    std::strcpy(GuiVar_FixShort, "ab");
    show(FixtureStruct_ShortText);
    const auto before = snapshot();
    GuiLib_UpdateScreen();
    EXPECT_EQ(bytes_sent, 0);
    for (const GuiPageSpan& s : GuiLib_DisplayChanged)
        EXPECT_EQ(s.last, -1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UpdateScreenTest, ChangedTextIsRedrawnAndThenLeftAlone)
{
    std::strcpy(GuiVar_FixShort, "1");
    show(FixtureStruct_ShortText);
    std::strcpy(GuiVar_FixShort, "12");  // longer than the text recorded
    GuiLib_UpdateScreen();
    EXPECT_GT(bytes_sent, 0);
    EXPECT_GT(dark_pixels(6, 4, 11, 11), 0);
    bytes_sent = 0;
    GuiLib_UpdateScreen();
    EXPECT_EQ(bytes_sent, 0);
}

TEST_F(UpdateScreenTest, ShrinkingTextIsRedrawnWithItsBackBox)
{
    std::strcpy(GuiVar_FixShort, "1");
    show(FixtureStruct_Readout);
    const auto one = snapshot();
    std::strcpy(GuiVar_FixShort, "12");
    GuiLib_UpdateScreen();
    ASSERT_NE(snapshot(), one);
    std::strcpy(GuiVar_FixShort, "1");
    GuiLib_UpdateScreen();
    EXPECT_EQ(snapshot(), one);  // the back box erased the second digit
}

TEST_F(UpdateScreenTest, ItemWithoutVariableIsRedrawnAtEveryUpdate)
{
    std::strcpy(GuiVar_FixShort, "1");
    show(FixtureStruct_Readout);
    const int label = dark_pixels(0, 22, 10, 31);
    ASSERT_GT(label, 0);
    for (int i = 0; i < 2; ++i) {
        GuiLib_FillArea(0, 22, 10, 31, 0);
        GuiLib_FillArea(60, 42, 127, 51, 0);  // the fixed text: not recorded
        GuiLib_UpdateScreen();
        EXPECT_EQ(dark_pixels(0, 22, 10, 31), label);
        EXPECT_EQ(dark_pixels(60, 42, 127, 51), 0);
    }
}

TEST_F(UpdateScreenTest, ItemInTheActiveCursorFieldIsRedrawnHighlighted)
{
    std::strcpy(GuiVar_FixShort, "1");
    show(FixtureStruct_FieldReadout, 0);
    ASSERT_EQ(pixel(30, 5), 1);  // the inverted back box
    std::strcpy(GuiVar_FixShort, "2");
    GuiLib_UpdateScreen();
    EXPECT_EQ(pixel(30, 5), 1);
    GuiLib_CursorSelectField(1);
    EXPECT_EQ(pixel(30, 5), 0);
    std::strcpy(GuiVar_FixShort, "3");
    GuiLib_UpdateScreen();
    EXPECT_EQ(pixel(30, 5), 0);  // no longer the active field
}

TEST_F(UpdateScreenTest, PopupIsDrawnAgainOverTheChangingReadout)
{
    std::strcpy(GuiVar_FixShort, "1");
    show(FixtureStruct_Readout);
    GuiVar_FixU8 = 1;
    show(FixtureStruct_Popup, -1, 0);
    ASSERT_EQ(dark_pixels(0, 0, 20, 20), 21 * 21);
    std::strcpy(GuiVar_FixShort, "88888");
    GuiLib_UpdateScreen();
    EXPECT_EQ(dark_pixels(0, 0, 20, 20), 21 * 21);  // the popup stays on top
    EXPECT_GT(dark_pixels(21, 4, 29, 11), 0);  // the read-out beside it
    EXPECT_EQ(compare_golden("popup_over_readout"), "");
}

TEST_F(UpdateScreenTest, PopupValueUpdatesAndTheScreenBelowIsKept)
{
    std::strcpy(GuiVar_FixShort, "1");
    show(FixtureStruct_Readout);
    GuiVar_FixU8 = 1;
    show(FixtureStruct_Popup, -1, 0);
    const auto before = snapshot();
    GuiVar_FixU8 = 200;
    GuiLib_UpdateScreen();
    const auto after = snapshot();
    // Only the popup's value (pages 0 and 1, columns 80 to 109) changed.
    int changed_outside = 0, changed_inside = 0;
    for (int i = 0; i < 1024; ++i) {
        const int page = i / 128, column = i % 128;
        const bool inside = page <= 1 && column >= 80 && column <= 109;
        if (before[static_cast<size_t>(i)] != after[static_cast<size_t>(i)])
            ++(inside ? changed_inside : changed_outside);
    }
    EXPECT_GT(changed_inside, 0);
    EXPECT_EQ(changed_outside, 0);
}

TEST_F(UpdateScreenTest, EleventhAutoRedrawItemIsNeverUpdated)
{
    // Lines at baselines 6, 11, ... 61 in font 3 (ink down to the row above
    // the baseline); row 53 belongs to the eleventh line alone, rows 0 to 3
    // to the first.  A "." has no ink there, a "W" has.
    std::strcpy(GuiVar_FixText, ".");
    show(FixtureStruct_ManyRedraws);
    ASSERT_EQ(dark_pixels(0, 53, 6, 53), 0);
    ASSERT_EQ(dark_pixels(0, 0, 6, 3), 0);
    std::strcpy(GuiVar_FixText, "W");
    GuiLib_UpdateScreen();
    EXPECT_GT(dark_pixels(0, 0, 6, 3), 0);
    EXPECT_EQ(dark_pixels(0, 53, 6, 53), 0);
}

// The copy into the record and the comparison stay within the record's
// 101 bytes, even for a variable of that size without its NUL.
TEST_F(UpdateScreenTest, FullTextWithoutNulIsComparedWithinTheRecord)
{
    std::memset(GuiVar_FixLong, 'A', sizeof GuiVar_FixLong);
    show(FixtureStruct_LongText);
    const GuiAutoRedrawRecord& r = GuiLib_AutoRedraw[0];
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.value_size, 101);
    EXPECT_EQ(r.value[100], 0);
    GuiLib_UpdateScreen();
    EXPECT_EQ(bytes_sent, 0);  // the same 100 characters: unchanged
    GuiVar_FixLong[99] = 'B';
    GuiLib_UpdateScreen();
    EXPECT_GT(bytes_sent, 0);
    EXPECT_EQ(r.value[99], 'B');
    EXPECT_EQ(r.value[100], 0);
    std::memset(GuiVar_FixLong, 0, sizeof GuiVar_FixLong);
}

}  // namespace
