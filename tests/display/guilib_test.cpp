// The display image, its primitives, clipping, changed spans and flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "display/display_test_support.h"
#include "display/guilib.h"
#include "display/structure.h"

namespace {

// The sink is a plain function that carries no state, so what it receives is kept here. The list
// outlives a test, and each test that uses it clears it first.
std::vector<std::pair<uint8_t, uint8_t>> sent;
void record(uint8_t flag, uint8_t byte) { sent.push_back({flag, byte}); }

class GuiLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_start();
        GuiLib_FlushDisplay();  // the start-up marks every page changed
    }
    // Detaches record, so that flushes in later tests do not reach the list.
    void TearDown() override { GuiLib_SetLcdSink(nullptr); }
};

// A page counts as unchanged when the last column of its span is -1; the first column then does
// not matter.
bool all_clean()
{
    for (const GuiPageSpan& s : GuiLib_DisplayChanged)
        if (s.last != -1)
            return false;
    return true;
}

TEST_F(GuiLibTest, ShallowLinePixelsFollowTheScaledSlope)
{
    GuiLib_DrawLine(0, 0, 10, 3, 1);
    // The row is x * 3 / 10 rounded to the nearest: 0.6 at x = 2 gives 1, 1.5 at x = 5 gives 2 and
    // 2.4 at x = 8 stays 2. One pixel per column makes 11.
    const int want[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
    for (const auto& p : want)
        EXPECT_EQ(pixel(p[0], p[1]), 1) << p[0] << "," << p[1];
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 11);
}

TEST_F(GuiLibTest, SteepLineStepsBackFromRowTen)
{
    GuiLib_DrawLine(5, 0, 4, 20, 1);
    // The line moves one column over 20 rows, so half a column is reached at row 10: rows 0 to 9
    // are in column 5 and rows 10 to 20 in column 4.
    for (int y = 0; y <= 20; ++y)
        EXPECT_EQ(pixel(y < 10 ? 5 : 4, y), 1) << y;
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 21);
}

TEST_F(GuiLibTest, VerticalLineInsideOnePageChangesOnlyItsBits)
{
    GuiLib_DrawVerticalLine(7, 3, 5, 1);
    // Rows 3, 4 and 5 are the bits 0x08, 0x10 and 0x20, together 0x38.
    EXPECT_EQ(GuiDisplayBuffer[7], 0x38);
    EXPECT_EQ(GuiLib_DisplayChanged[0].first, 7);
    EXPECT_EQ(GuiLib_DisplayChanged[0].last, 7);
    EXPECT_EQ(GuiLib_DisplayChanged[1].last, -1);
}

TEST_F(GuiLibTest, InvertingTwiceRestoresTheImage)
{
    GuiLib_DrawLine(0, 0, 127, 63, 1);
    GuiLib_FillArea(20, 5, 40, 30, 1);
    const std::string before = image_pbm();
    GuiLib_InvertArea(3, 2, 100, 50);
    // Without this check an inversion that does nothing would pass the test.
    EXPECT_NE(image_pbm(), before);
    GuiLib_InvertArea(100, 50, 3, 2);  // ends in either order
    EXPECT_EQ(image_pbm(), before);
}

// A fill sets or clears exactly its box over any picture: boxes inside one
// page, over page edges, of whole pages, and given corner last.
TEST_F(GuiLibTest, FillSetsOrClearsExactlyItsBox)
{
    struct Box {
        int16_t x1, y1, x2, y2;
        uint8_t colour;
    };
    const Box boxes[] = {
        {5, 2, 9, 5, 1},   {5, 2, 9, 5, 0},     {0, 7, 127, 8, 1},   {0, 7, 127, 8, 0},  {3, 8, 40, 23, 1},
        {3, 8, 40, 23, 0}, {100, 62, 90, 1, 1}, {100, 62, 90, 1, 0}, {0, 0, 127, 63, 0}, {64, 33, 64, 33, 1},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(std::to_string(b.x1) + "," + std::to_string(b.y1) + " " + std::to_string(b.x2) + "," +
                     std::to_string(b.y2) + " colour " + std::to_string(b.colour));
        // The uneven ground puts both dark and clear pixels around the boxes, so a fill that
        // spills over shows in either colour.
        for (int i = 0; i < GuiConst_DISPLAY_BYTES; ++i)
            GuiDisplayBuffer[i] = static_cast<uint8_t>(i % 3 == 0 ? 0xA5 : i % 3 == 1 ? 0x3C : 0xF0);
        // The lambda is called on the spot, so the copy can be const and is taken before the fill.
        const std::array<uint8_t, GuiConst_DISPLAY_BYTES> before = [] {
            std::array<uint8_t, GuiConst_DISPLAY_BYTES> a{};
            std::copy(std::begin(GuiDisplayBuffer), std::end(GuiDisplayBuffer), a.begin());
            return a;
        }();
        GuiLib_FillArea(b.x1, b.y1, b.x2, b.y2, b.colour);
        const int xa = std::min(b.x1, b.x2), xb = std::max(b.x1, b.x2);
        const int ya = std::min(b.y1, b.y2), yb = std::max(b.y1, b.y2);
        // Wrong pixels are counted, so a bad fill gives one failure per box instead of up to 8192.
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                const bool inside = x >= xa && x <= xb && y >= ya && y <= yb;
                const int was = (before[static_cast<size_t>((y / 8) * 128 + x)] >> (y % 8)) & 1;
                wrong += pixel(x, y) != (inside ? b.colour : was);
            }
        EXPECT_EQ(wrong, 0);
        // The spans are not flushed between boxes and may still be wider from an earlier one, so
        // they are only required to cover this box. Rows 8 to 23, for example, touch pages 1 and
        // 2.
        for (int p = ya / 8; p <= yb / 8; ++p) {
            EXPECT_LE(GuiLib_DisplayChanged[p].first, xa);
            EXPECT_GE(GuiLib_DisplayChanged[p].last, xb);
        }
    }
}

TEST_F(GuiLibTest, BitmapAtRowSeventeenShowsAllSixRows)
{
    // Rows 17 to 22 lie in page 2 but start at its bit 1, so the bitmap's bytes must be shifted
    // into place. Its 14 columns are 20 to 33.
    GuiLib_DrawBitmap(0, 20, 17);  // the 14 x 6 battery outline
    EXPECT_EQ(pixel(20, 17), 1);
    EXPECT_EQ(pixel(20, 22), 1);
    EXPECT_EQ(pixel(21, 18), 0);
    EXPECT_EQ(pixel(33, 19), 1);
    EXPECT_EQ(dark_pixels(0, 0, 127, 16) + dark_pixels(0, 23, 127, 63), 0);
    EXPECT_EQ(GuiLib_DisplayChanged[2].first, 20);
    EXPECT_EQ(GuiLib_DisplayChanged[2].last, 33);
}

TEST_F(GuiLibTest, BitmapIsOpaqueAndUnknownNumbersDrawNothing)
{
    GuiLib_FillArea(0, 0, 127, 63, 1);
    GuiLib_DrawBitmap(0, 20, 17);
    EXPECT_EQ(pixel(21, 18), 0);  // a zero bit clears
    const std::string before = image_pbm();
    GuiLib_DrawBitmap(61, 0, 0);  // not drawn yet
    GuiLib_DrawBitmap(200, 0, 0);  // past the table
    EXPECT_EQ(image_pbm(), before);
}

TEST_F(GuiLibTest, BoxOutsideTheScreenDrawsNothingAndLeavesSpansClean)
{
    // One box lies past the right edge and one past the left. Besides drawing nothing they must
    // not mark a page, or a flush would send bytes for no change.
    GuiLib_FillArea(130, 0, 140, 10, 1);
    GuiLib_DrawFrame(-20, -5, -1, 70, 1);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
    EXPECT_TRUE(all_clean());
}

TEST_F(GuiLibTest, PrimitivesClipToTheClipBox)
{
    GuiLib_SetClipBox(10, 5, 20, 12);
    GuiLib_FillArea(0, 0, 127, 63, 1);
    // Columns 10 to 20 and rows 5 to 12 make 11 * 8 = 88 pixels; the same count inside the box
    // shows that none lie outside.
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 11 * 8);
    EXPECT_EQ(dark_pixels(10, 5, 20, 12), 11 * 8);
    // The mask has a bit for each row of the page inside the box: rows 5 to 7 give 0xE0 in page 0,
    // rows 8 to 12 give 0x1F in page 1.
    EXPECT_EQ(GuiLib_Clip.page_mask[0], 0xE0);
    EXPECT_EQ(GuiLib_Clip.page_mask[1], 0x1F);
    EXPECT_EQ(GuiLib_Clip.page_mask[2], 0x00);
    GuiLib_ClearClipBox();
    EXPECT_TRUE(GuiLib_Clip.full_width && GuiLib_Clip.full_height);
}

TEST_F(GuiLibTest, FrameOutlineIsOnePixelWide)
{
    GuiLib_DrawFrame(10, 10, 20, 15, 1);
    // Two edges of 11 pixels and two sides of 4, rows 11 to 14, make 30 with each corner counted
    // once.
    EXPECT_EQ(dark_pixels(10, 10, 20, 15), 2 * 11 + 2 * 4);
    EXPECT_EQ(dark_pixels(11, 11, 19, 14), 0);
}

TEST_F(GuiLibTest, FlushSendsOnlyChangedSpansAndThenNothing)
{
    sent.clear();
    GuiLib_SetLcdSink(record);
    GuiLib_SetPixel(37, 20, 1);
    GuiLib_SetPixel(40, 20, 1);
    GuiLib_FlushDisplay();
    // Row 20 is bit 4 of page 2, so the data byte is 0x10 and the page command 0xB2. Column 37 is
    // 0x25, sent as 0x12 and 0x05. A page has one span, so the two empty columns between 37 and 40
    // are sent too.
    const std::vector<std::pair<uint8_t, uint8_t>> want = {{0, 0xB2}, {0, 0x12}, {0, 0x05}, {1, 0x10},
                                                           {1, 0x00}, {1, 0x00}, {1, 0x10}};
    EXPECT_EQ(sent, want);
    EXPECT_TRUE(all_clean());
    sent.clear();
    GuiLib_FlushDisplay();
    EXPECT_TRUE(sent.empty());
}

TEST_F(GuiLibTest, StartupSendsTheControllerInitialisation)
{
    sent.clear();
    GuiLib_SetLcdSink(record);
    GuiLib_Startup();
    // Six commands, eight pages of 3 address and 128 data bytes, and one closing command: 1055 in
    // all. It is an assertion because the lines below index into the list.
    ASSERT_EQ(sent.size(), 6u + 8u * (3u + 128u) + 1u);
    const uint8_t init[] = {0xE2, 0x24, 0x2F, 0x81, 0x24, 0x40};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sent[static_cast<size_t>(i)], std::make_pair(uint8_t{0}, init[i]));
    EXPECT_EQ(sent[6], std::make_pair(uint8_t{0}, uint8_t{0xB0}));
    // One page takes 131 entries, so the second starts at 6 + 131 = 137.
    EXPECT_EQ(sent[6 + 131], std::make_pair(uint8_t{0}, uint8_t{0xB1}));
    EXPECT_EQ(sent.back(), std::make_pair(uint8_t{0}, uint8_t{0xAF}));
    EXPECT_EQ(GuiLib_CurrentStructure, 0xFFFF);
    for (const GuiPageSpan& s : GuiLib_DisplayChanged)
        EXPECT_EQ(s.last, 127);  // cleared display
}

}  // namespace
