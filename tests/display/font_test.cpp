// Font records, glyph lookup, layout and text drawing on the design data's
// real fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "display/design_tables.h"
#include "display/display_test_support.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "design_ids.h"

namespace {

// Each test gets a freshly started engine with a cleared display, so a count over the whole screen
// sees just what the test drew.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { engine_start(); }
};

// y is the baseline, not the top of the text: the cell starts the font's Baseline rows higher. The
// defaults draw transparent text that starts at x, without underline.
void put(int x, int y, int font, const char* text, uint8_t align = 1, uint8_t spacing = 1, uint8_t transparent = 1,
         uint8_t style = 0, uint8_t underline = 0)
{
    GuiLib_PutText({.x = static_cast<int16_t>(x),
                    .y = static_cast<int16_t>(y),
                    .font = static_cast<uint16_t>(font),
                    .alignment = align,
                    .spacing = spacing,
                    .transparent = transparent,
                    .underline = underline,
                    .style = style},
                   text);
}

// Indexes the glyph table through the font's first character range, with no fallback. The font
// must have a record and the code must lie in FirstChar0 to LastChar0: in font 15, which starts at
// 45, the digit 0 (code 48) is at FirstGlyph0 + 3.
const uint8_t* glyph(int font, uint8_t code)
{
    const GuiFontRecord* f = GuiLib_FontRecord(font);
    return GuiGlyphTable[f->FirstGlyph0 + (code - f->FirstChar0)];
}

TEST_F(FontTest, FontTableHoldsTheRecordsOfTheDesign)
{
    struct Row {
        int font, w, h, first, last, baseline, ul1, ul2, advance, gap;
    };
    const Row rows[] = {
        {1, 3, 6, 32, 255, 5, 6, 6, 0, 1},        {3, 6, 8, 32, 255, 6, 8, 8, 0, 1},
        {4, 6, 11, 32, 255, 8, 10, 10, 5, 1},     {5, 7, 10, 32, 254, 8, 9, 9, 6, 1},
        {13, 11, 21, 32, 255, 16, 18, 19, 9, 2},  {15, 15, 31, 45, 57, 23, 25, 26, 12, 3},
        {16, 21, 47, 32, 255, 37, 39, 41, 17, 4}, {25, 225, 50, 65, 65, 49, 49, 49, 225, 0},
        {32, 32, 15, 32, 247, 12, 14, 14, 0, 1},
    };
    for (const Row& r : rows) {
        const GuiFontRecord* f = GuiLib_FontRecord(r.font);
        ASSERT_NE(f, nullptr) << r.font;
        EXPECT_EQ(f->XSize, r.w) << r.font;
        EXPECT_EQ(f->YSize, r.h) << r.font;
        EXPECT_EQ(f->FirstChar0, r.first) << r.font;
        EXPECT_EQ(f->LastChar0, r.last) << r.font;
        EXPECT_EQ(f->Baseline, r.baseline) << r.font;
        EXPECT_EQ(f->Underline1, r.ul1) << r.font;
        EXPECT_EQ(f->Underline2, r.ul2) << r.font;
        EXPECT_EQ(f->FixedAdvance, r.advance) << r.font;
        EXPECT_EQ(f->Gap, r.gap) << r.font;
        // A column is stored in whole bytes, so the height rounds up: 6 rows take 1 byte, 11 take
        // 2 and 50 take 7.
        EXPECT_EQ(f->BytesPerColumn, (r.h + 7) / 8) << r.font;
    }
    // Font 0 yields the very record of font 4, the same pointer and not a copy.
    EXPECT_EQ(GuiLib_FontRecord(0), GuiLib_FontRecord(4));
    EXPECT_EQ(GuiLib_FontRecord(16)->FirstChar1, 191);
    EXPECT_EQ(GuiLib_FontRecord(3)->FirstGlyph1, 0xFFFF);
    // Font 32 is the last one, so 33 and -1 probe just past either end of the table.
    EXPECT_EQ(GuiLib_FontRecord(33), nullptr);
    EXPECT_EQ(GuiLib_FontRecord(-1), nullptr);
    // One fallback per record: the last font's fallback is the table's last glyph.
    EXPECT_EQ(GuiLib_FontRecord(32)->FallbackGlyph, GuiConst_GLYPH_COUNT - 1);
}

TEST_F(FontTest, TextFontsHoldTheAccentedCharactersOfTheTexts)
{
    // These codes lie above 0x7F. They are looked up through glyph(), so the fallback of the
    // drawing path cannot hide an empty slot.
    const uint8_t codes[] = {0xE9, 0xE8, 0xE0, 0xE7, 0xF1, 0xFC, 0xF6, 0xE4, 0xC4, 0xDF, 0xB5, 0xB0, 0xEA};
    for (int font : {3, 4, 6, 8, 13, 17}) {
        for (uint8_t c : codes) {
            const uint8_t* g = glyph(font, c);
            EXPECT_GT(g[GuiGlyph_WIDTH], 0) << "font " << font << " code " << int(c);
        }
    }
}

TEST_F(FontTest, TheHatchTypeNamesHaveGlyphsInFont17InEveryFilledLanguage)
{
    const GuiTextRef names[] = {GuiText_LeakOpenHatchIn, GuiText_LeakSpot,         GuiText_LeakLinear,
                                GuiText_LeakDrain,       GuiText_LeakOpenHatchEnd, GuiText_LeakVentilator,
                                GuiText_LeakLoadingPort};
    for (int16_t language = 0; language <= 6; ++language) {
        GuiLib_SelectLanguage(language);
        for (GuiTextRef name : names) {
            const std::string text = GuiLib_StructureText(name);
            // An empty text would pass the character loop below without a single check, so it ends
            // the test here.
            ASSERT_FALSE(text.empty()) << language;
            for (char c : text) {
                // A space needs no ink, so it is left out of the width check.
                if (c != ' ') {
                    EXPECT_GT(glyph(17, static_cast<uint8_t>(c))[GuiGlyph_WIDTH], 0) << language << " " << text;
                }
            }
        }
    }
    // The chosen language is engine state that outlives this function, so it is set back to the
    // first.
    GuiLib_SelectLanguage(0);
}

TEST_F(FontTest, FixedSpacingTextBoxOfFont3)
{
    // The box follows from the record of font 3: two cells of 6 columns end at 10 + 12 = 22, one
    // past the last column. The top is the baseline less 6, 20 - 6 = 14, and eight rows down to 21
    // make the bottom, which is inclusive.
    put(10, 20, 3, "AB");
    const GuiItem& it = GuiLib_CurItem;
    EXPECT_EQ(it.prev_left, 10);
    EXPECT_EQ(it.prev_top, 14);
    EXPECT_EQ(it.prev_right, 22);
    EXPECT_EQ(it.prev_bottom, 21);
    EXPECT_GT(dark_pixels(10, 14, 21, 21), 0);
    // Equal counts for the screen and for the box mean that no pixel fell outside the box.
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), dark_pixels(10, 14, 21, 21));
}

TEST_F(FontTest, CentreAndRightAlignment)
{
    // The text is 12 columns wide, so centring on 64 starts it at 64 - 6 = 58.
    put(64, 20, 3, "AB", GuiLib_ALIGN_CENTER);
    EXPECT_EQ(GuiLib_CurItem.prev_left, 58);
    // With right alignment x is the last column covered: the text fills 116 to 127, and prev_right
    // is again one past it.
    put(127, 40, 3, "AB", GuiLib_ALIGN_RIGHT);
    EXPECT_EQ(GuiLib_CurItem.prev_left, 116);
    EXPECT_EQ(GuiLib_CurItem.prev_right, 128);
}

TEST_F(FontTest, CodeAboveTheRangeDrawsTheFallbackGlyph)
{
    put(0, 10, 5, "\xFF");  // font 5 ends at 254
    const std::string fallback = image_pbm();
    GuiLib_ClearDisplay();
    put(0, 10, 5, "?");
    EXPECT_EQ(image_pbm(), fallback);
    // Two blank images would also be equal, so the picture must hold some ink.
    EXPECT_GT(dark_pixels(0, 0, 127, 63), 0);
}

TEST_F(FontTest, PutGlyphDrawsTheFirstIconOfFont27)
{
    // Start-up marks every page as changed. Without this flush the span checked below would cover
    // the full width instead of the glyph.
    GuiLib_FlushDisplay();
    GuiLib_PutGlyph(10, 8, 27, 0x41, 1);
    const uint8_t* g = glyph(27, 0x41);
    ASSERT_GT(g[GuiGlyph_WIDTH], 0);
    // The font 27 cell is 48 columns by 48 rows here, 10 to 57 and 8 to 55. The next line shows
    // that nothing lands outside it.
    EXPECT_GT(dark_pixels(10, 8, 57, 55), 100);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), dark_pixels(10, 8, 57, 55));
    // The changed spans are the glyph's ink box.
    EXPECT_EQ(GuiLib_DisplayChanged[1].first, 10 + g[GuiGlyph_XOFFSET]);
    EXPECT_EQ(GuiLib_DisplayChanged[1].last, 10 + g[GuiGlyph_XOFFSET] + g[GuiGlyph_WIDTH] - 1);
}

TEST_F(FontTest, PutGlyphWithoutAFontDrawsNothing)
{
    // The font number is signed, so the range check must hold below zero too, down to the lowest
    // 16-bit value.
    for (int16_t font : {int16_t{33}, int16_t{-1}, int16_t{-32768}})
        GuiLib_PutGlyph(0, 0, font, 'A', 1);
    // A font without a record, an empty text and a null text must each return before anything is
    // drawn.
    GuiLib_PutText({.x = 0, .y = 10, .font = 33, .spacing = GuiLib_PS_OFF, .transparent = 1}, "A");
    GuiLib_PutText({.x = 0, .y = 10, .font = 3, .spacing = GuiLib_PS_OFF, .transparent = 1}, "");
    GuiLib_PutText({.x = 0, .y = 10, .font = 3, .spacing = GuiLib_PS_OFF, .transparent = 1}, nullptr);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
}

TEST_F(FontTest, DigitsTakeTheFixedAdvanceInMode3)
{
    const GuiFontRecord* f = GuiLib_FontRecord(4);
    const uint8_t* dot = glyph(4, '.');
    // In this mode a digit takes the fixed advance and the point its own ink width, each followed
    // by the gap. For font 4 that is 3 * 5 + 4 * 1 = 19 plus the width of the point.
    EXPECT_EQ(GuiLib_TextWidthPixels("12.5", f, GuiLib_PS_NUM), 3 * f->FixedAdvance + dot[GuiGlyph_WIDTH] + 4 * f->Gap);
    // The narrow 1 takes as much room as the 8, so a changing value keeps its width.
    EXPECT_EQ(GuiLib_TextWidthPixels("11.1", f, GuiLib_PS_NUM), GuiLib_TextWidthPixels("88.8", f, GuiLib_PS_NUM));
    // Proportionally a narrow i takes less room than an M.
    EXPECT_LT(GuiLib_TextWidthPixels("ii", f, GuiLib_PS_ON), GuiLib_TextWidthPixels("MM", f, GuiLib_PS_ON));
}

TEST_F(FontTest, WidthOfEmptyAndLongTexts)
{
    const GuiFontRecord* f = GuiLib_FontRecord(4);
    EXPECT_EQ(GuiLib_TextWidthPixels("", f, GuiLib_PS_ON), 0);
    EXPECT_EQ(GuiLib_TextWidthPixels("A", nullptr, GuiLib_PS_ON), 0);
    const std::string hundred(100, 'W');
    // Measuring stops after 80 characters: 80 * 6 = 480 pixels, not 600.
    EXPECT_EQ(GuiLib_TextWidthPixels(hundred.c_str(), f, GuiLib_PS_OFF), 80 * f->XSize);
}

TEST_F(FontTest, HundredCharactersDrawAsTheirFirstEighty)
{
    const std::string hundred(100, 'i');
    put(0, 10, 1, hundred.c_str());
    // The screen has room for about 43 characters of 3 columns, so the images compared below
    // cannot show where drawing stops. The right edge can: 240 for 80 characters, where 100 would
    // give 300.
    EXPECT_EQ(GuiLib_CurItem.prev_right, 80 * 3);
    const std::string eighty(80, 'i');
    const std::string drawn = image_pbm();
    GuiLib_ClearDisplay();
    put(0, 10, 1, eighty.c_str());
    EXPECT_EQ(image_pbm(), drawn);
}

TEST_F(FontTest, TransparentTextKeepsThePixelsBetweenItsStrokes)
{
    // On an all-dark screen dark strokes change nothing, so a single cleared pixel would betray a
    // painted background.
    GuiLib_FillArea(0, 0, 127, 63, 1);
    put(10, 20, 3, "AB", 1, 1, /*transparent=*/1);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 128 * 64);
    // Opaque with background 0 and the left style bit: the box and one more
    // column to the left are cleared, then the glyphs drawn.
    GuiLib_PutText({.x = 10, .y = 40, .font = 3, .spacing = GuiLib_PS_OFF, .style = 1}, "AB");
    EXPECT_EQ(dark_pixels(9, 34, 9, 41), 0);
    // Columns 8 and 22 are the first ones outside the cleared box on either side and must stay
    // dark.
    EXPECT_EQ(pixel(8, 34), 1);
    EXPECT_EQ(pixel(22, 34), 1);
    // The box has 12 * 8 = 96 pixels and was all dark before. Fewer than half dark now means the
    // background was cleared and the strokes drawn over it.
    const int ink = dark_pixels(10, 34, 21, 41);
    EXPECT_GT(ink, 0);
    EXPECT_LT(ink, 12 * 8 / 2);
}

TEST_F(FontTest, UnderlineFillsItsRows)
{
    // Two cells of 6 columns make the underline 12 pixels long, from column 10 to 21.
    put(10, 20, 4, "ab", 1, 1, 1, 0, /*underline=*/1);
    // Font 4: top 12, underline row 10 of the cell.
    EXPECT_EQ(dark_pixels(10, 22, 21, 22), 12);
}

TEST_F(FontTest, GlyphsSplitOverTwoPagesAndClip)
{
    put(3, 12, 4, "Qorda \xE9\xE8\xE7 \xB5V 25\xB0", 1, GuiLib_PS_ON);
    // A hex escape takes in every hex digit that follows it, so an "a" right after \xE7 would
    // become part of the code. Splitting the literal ends the escape.
    put(3, 27, 3,
        "Fran\xE7"
        "ais Espa\xF1ol",
        1, GuiLib_PS_ON);
    put(3, 41, 6,
        "M\xFC"
        "ller 12.5 dB\xB5V",
        1, GuiLib_PS_NUM);
    // The baseline at row 60 lies below the box, so the text is cut at its foot as well as at its
    // right end.
    GuiLib_SetClipBox(0, 50, 60, 58);
    put(3, 60, 8, "Clipped text", 1, GuiLib_PS_ON);
    // The clip box stays in force until it is cleared and would cut later drawing too.
    GuiLib_ClearClipBox();
    EXPECT_EQ(dark_pixels(61, 45, 127, 63), 0);
    EXPECT_EQ(dark_pixels(0, 59, 127, 63), 0);
    EXPECT_EQ(compare_golden("text_sample"), "");
}

}  // namespace

namespace {

TEST_F(FontTest, IconFontsDrawTheShellPictures)
{
    const uint8_t menu[4] = {33, 34, 87, 83};  // info, battery, time, shutdown
    // Four icons at steps of 32 columns span the whole width of 128.
    for (int i = 0; i < 4; ++i)
        GuiLib_PutGlyph(static_cast<int16_t>(32 * i), 0, 18, menu[i], 1);
    // The function-key bar of a measurement screen: back, logger start, enter.
    GuiLib_PutGlyph(8, 49, 32, '.', 1);
    // The keys start 39 columns apart and are 32 wide, which leaves 7 columns between them. Their
    // 15 rows from 49 end on the last row, 63.
    GuiLib_PutGlyph(47, 49, 32, '5', 1);
    GuiLib_PutGlyph(86, 49, 32, '7', 1);
    EXPECT_GT(dark_pixels(8, 49, 39, 63), 0);
    EXPECT_EQ(compare_golden("icons"), "");
    // '*' is a blank key.
    GuiLib_ClearDisplay();
    GuiLib_PutGlyph(8, 49, 32, '*', 1);
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
}

}  // namespace

namespace {

TEST_F(FontTest, ProportionalAdvanceFollowsTheInkProfiles)
{
    const GuiFontRecord* f = GuiLib_FontRecord(4);
    const uint8_t* a = glyph(4, 'A');
    const uint8_t* v = glyph(4, 'V');
    // The profile values are bytes, so no difference can be below -255 and the first band always
    // replaces this start value.
    int best = -255;
    for (int k = 0; k < GuiGlyph_BANDS; ++k)
        best = std::max(best, a[GuiGlyph_RIGHT + k] - v[GuiGlyph_LEFT + k]);
    // The band where the two glyphs come closest decides the distance. There the left edge of the
    // V lands Gap + 1 columns past the right edge of the A; in the other bands the space is as
    // wide or wider.
    const int pos1 = -a[GuiGlyph_XOFFSET] + best + f->Gap + 1;
    EXPECT_EQ(GuiLib_TextWidthPixels("AV", f, GuiLib_PS_ON), pos1 + v[GuiGlyph_XOFFSET] + v[GuiGlyph_WIDTH]);
    // The text starts with its ink: position 0 is minus the first x offset.
    put(20, 20, 4, "AV", 1, GuiLib_PS_ON);
    // Ink in column 20 and none to its left shows that the x offset of the first glyph was taken
    // off.
    EXPECT_GT(dark_pixels(20, 12, 20, 22), 0);
    EXPECT_EQ(dark_pixels(0, 0, 19, 63), 0);
}

// Every entry of the icon menus shows a picture of its own above its word:
// none is blank, and no two share one but the four ways back.
TEST_F(FontTest, EveryIconMenuEntryHasAPictureOfItsOwn)
{
    const uint8_t entries[] = {34, 36, 43, 47, 48, 50, 53, 54, 59, 60, 61, 69, 70, 71, 72, 73, 74, 75,  77,  78,
                               80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 95, 96, 97, 100, 101, 103};
    // Sharing is allowed just within this set: a way back that looks like any other entry still
    // fails.
    const std::set<uint8_t> back = {47, 50, 74, 78};
    std::map<std::string, uint8_t> pictures;
    for (uint8_t code : entries) {
        // Drawing a glyph leaves the pixels between its strokes alone, so the icon before would
        // show through without this.
        GuiLib_ClearDisplay();
        GuiLib_PutGlyph(0, 0, 18, code, 1);
        // The picture: inside the frame, above the word (rows 2 to 21).
        std::string picture;
        for (int y = 2; y <= 21; ++y)
            for (int x = 2; x <= 29; ++x)
                picture += pixel(x, y) ? '#' : '.';
        EXPECT_NE(picture.find('#'), std::string::npos) << "icon " << int(code) << " has no picture";
        // The picture itself is the key. If it is already there, emplace keeps the old entry and
        // returns it, so at->second is the earlier code with the same picture.
        auto [at, fresh] = pictures.emplace(picture, code);
        if (!fresh) {
            EXPECT_TRUE(back.count(code) && back.count(at->second))
                << "icons " << int(at->second) << " and " << int(code) << " share a picture";
        }
    }
}

}  // namespace

namespace {

// A glyph drawn at any place, cut by the clip box and by the display's
// edges, sets (or clears) exactly the pixels of its columns there: each
// stored column byte b holds the cell's rows 8b to 8b + 7 from the top, a
// column whose repeat bit is set repeats the one before.
TEST_F(FontTest, AGlyphLandsOnItsPixelsWhereverItIsCut)
{
    // The whole screen, a box that cuts all four sides in the middle of a page, and one that cuts
    // rows just inside a page edge at top and bottom.
    struct Box {
        int16_t x1, y1, x2, y2;
    } boxes[] = {{0, 0, 127, 63}, {10, 5, 100, 50}, {0, 9, 127, 62}};
    struct Glyph {
        int font;
        uint8_t code;
    };
    // A few of the text fonts, and the glyph of the middle of range 0 of
    // every font: every height of column the design holds.
    std::vector<Glyph> glyphs = {{3, 'W'}, {4, 'g'}, {8, 'M'}, {18, 33}, {32, '5'}};
    std::set<int> heights;
    // Font 0 shares the record of font 4, so the loop starts at 1.
    for (int font = 1; font < GuiConst_FONT_COUNT; ++font) {
        const GuiFontRecord* f = GuiLib_FontRecord(font);
        if (f == nullptr)
            continue;
        heights.insert(f->BytesPerColumn);
        // For font 15, with codes 45 to 57, the middle is 51.
        glyphs.push_back({font, static_cast<uint8_t>((f->FirstChar0 + f->LastChar0) / 2)});
    }
    // Guards the test's own reach: with fewer distinct column heights the loops below would prove
    // less than they claim.
    EXPECT_GE(heights.size(), 3u);
    for (const Glyph& gl : glyphs) {
        const GuiFontRecord* f = GuiLib_FontRecord(gl.font);
        ASSERT_NE(f, nullptr) << gl.font;
        const uint8_t* g = glyph(gl.font, gl.code);
        ASSERT_NE(g, nullptr) << gl.font;
        const int w = g[GuiGlyph_WIDTH];
        const uint8_t* repeat = g + GuiGlyph_REPEAT;
        // The repeat bits fill whole bytes ahead of the column data: a glyph 9 columns wide has 2
        // such bytes.
        const uint8_t* data = repeat + (w + 7) / 8;
        for (const Box& b : boxes) {
            // Starts with the cell wholly above the screen and ends with it below. The step of 3
            // shares no factor with 8, so the glyph meets every bit offset within a page.
            for (int y = -8 * f->BytesPerColumn - 2; y <= 66; y += 3) {
                // From -12 to 124, so the glyph is cut at the left and the right edge of the
                // display as well.
                for (int x = -12; x <= 124; x += 17) {
                    // Colour 1 draws on a clear ground and colour 0 on a dark one; on the opposite
                    // ground the strokes would not show.
                    for (uint8_t colour : {uint8_t{1}, uint8_t{0}}) {
                        uint8_t expected[1024];
                        const uint8_t ground = colour ? 0x00 : 0xFF;
                        memset(GuiDisplayBuffer, ground, sizeof expected);
                        memset(expected, ground, sizeof expected);
                        const uint8_t* column = data;
                        for (int j = 0; j < w; ++j) {
                            // Column 0 has no repeat bit; bit j - 1 belongs to column j. The
                            // pointer moves on only when a new column is stored, so column 9 looks
                            // at bit 0 of the second repeat byte.
                            if (j > 0 && !((repeat[(j - 1) / 8] >> ((j - 1) % 8)) & 1))
                                column += f->BytesPerColumn;
                            const int px = x + g[GuiGlyph_XOFFSET] + j;
                            for (int r = 0; r < 8 * f->BytesPerColumn; ++r) {
                                const int py = y + r;
                                // Each box lies within the display, so this test also keeps the
                                // index into expected in range. It must come before the access
                                // below.
                                if (!((column[r / 8] >> (r % 8)) & 1) || px < b.x1 || px > b.x2 || py < b.y1 ||
                                    py > b.y2)
                                    continue;
                                uint8_t& at = expected[(py / 8) * 128 + px];
                                at = colour ? static_cast<uint8_t>(at | 1u << (py % 8))
                                            : static_cast<uint8_t>(at & ~(1u << (py % 8)));
                            }
                        }
                        // The box is set for this one call and cleared before the comparison, so a
                        // failing assertion leaves no clip box behind.
                        GuiLib_SetClipBox(b.x1, b.y1, b.x2, b.y2);
                        GuiLib_PutGlyph(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(gl.font),
                                        gl.code, colour);
                        GuiLib_ClearClipBox();
                        // Compares all 1024 bytes, so a stray pixel anywhere fails, and the
                        // assertion stops at the first mismatch among the many positions.
                        ASSERT_EQ(memcmp(GuiDisplayBuffer, expected, sizeof expected), 0)
                            << "font " << gl.font << " at " << x << "," << y << " colour " << int(colour) << " box "
                            << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2;
                    }
                }
            }
        }
    }
}

}  // namespace
