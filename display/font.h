// font.h: font records, glyph lookup, text layout and text drawing.
//
// A font record maps two character code ranges into the common glyph table;
// codes outside both draw the record's fallback glyph.  A glyph carries its
// ink box, five-band left and right ink profiles (for proportional spacing)
// and its distinct columns, each repeated by the repeat bits.  Glyphs are
// transparent: their clear bits never change the display.
//
// Texts are laid out once per draw into fixed arrays of GuiConst_MAX_TEXT
// characters; characters beyond are neither laid out nor drawn.
//
// Callers: the structure interpreter (text and variable items), screens
// (GuiLib_PutText, GuiLib_PutGlyph, GuiLib_TextWidthPixels).
#pragma once

#include <cstdint>

struct GuiItem;

// 24 bytes, little-endian, as the design data stores it.
struct GuiFontRecord {
    uint8_t FirstChar0;  // first code of range 0
    uint8_t FirstChar1;  // first code of range 1
    uint8_t LastChar0;  // last code of range 0
    uint8_t LastChar1;  // last code of range 1 (first > last: empty)
    uint16_t FirstGlyph0;  // glyph index of the first code of range 0
    uint16_t FirstGlyph1;  // 0xFFFF when range 1 is empty
    uint16_t FallbackGlyph;  // glyph of codes outside the ranges
    uint8_t XSize;  // cell width: the advance in fixed spacing
    uint8_t YSize;  // cell height
    uint8_t Metric12;  // not read by the engine
    uint8_t Metric13;  // not read by the engine
    uint8_t Baseline;  // rows from the cell top to the baseline
    uint8_t Metric15;  // not read by the engine
    uint8_t Metric16;  // not read by the engine
    uint8_t Underline1;  // first underline row from the cell top
    uint8_t Underline2;  // last underline row from the cell top
    uint8_t Metric19;  // not read by the engine
    uint8_t FixedAdvance;  // advance of a fixed-width character in mode 3
    uint8_t Gap;  // extra gap between proportional characters
    uint8_t BytesPerColumn;  // (YSize + 7) / 8
    uint8_t Reserved;  // 0
};
static_assert(sizeof(GuiFontRecord) == 24, "font records are 24 bytes in the design data");

// Glyph record offsets.
constexpr int GuiGlyph_LEFT = 0;  // 5 bytes: leftmost ink column per band
constexpr int GuiGlyph_RIGHT = 5;  // 5 bytes: rightmost ink column per band
constexpr int GuiGlyph_XOFFSET = 10;  // first stored column within the cell
constexpr int GuiGlyph_WIDTH = 11;  // number of columns
constexpr int GuiGlyph_YOFFSET = 12;  // ink box top within the cell
constexpr int GuiGlyph_HEIGHT = 13;  // ink height
constexpr int GuiGlyph_REPEAT = 14;  // (width + 7) / 8 bytes of repeat bits
constexpr int GuiGlyph_BANDS = 5;

constexpr int GuiConst_MAX_TEXT = 80;

// Spacing modes and alignments of the item state.
constexpr uint8_t GuiLib_PS_OFF = 1;  // fixed
constexpr uint8_t GuiLib_PS_ON = 2;  // proportional
constexpr uint8_t GuiLib_PS_NUM = 3;  // proportional, digits fixed
constexpr uint8_t GuiLib_ALIGN_LEFT = 1;
constexpr uint8_t GuiLib_ALIGN_CENTER = 2;
constexpr uint8_t GuiLib_ALIGN_RIGHT = 3;

// The font record of a font number, nullptr for a number outside 0..32.
[[nodiscard]] const GuiFontRecord* GuiLib_FontRecord(int font);

// The current font record and character range used by the text drawing.
extern const GuiFontRecord* GuiLib_CurFont;
void GuiLib_SetCharSet(uint8_t range);
// The font being drawn, the character set and the layout of the last text
// as at power-on.
void GuiLib_ResetFontState();

// Where and how GuiLib_PutText draws a text, y on its baseline.  The
// defaults are the usual values: the current language's character range
// (-1), left aligned, proportional, drawn with its cell cleared, no
// underline, no back box, no style bits, dark on light.  A caller names
// the fields it sets: GuiLib_PutText({.x = 0, .y = 6, .font = 3}, text).
struct GuiTextPlace {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t font = 0;
    int8_t char_range = -1;
    uint8_t alignment = GuiLib_ALIGN_LEFT;
    uint8_t spacing = GuiLib_PS_ON;
    uint8_t transparent = 0;  // 1: only the glyphs' dark pixels are drawn
    uint8_t underline = 0;
    uint16_t box_width = 0;  // a back box of this width, 0 none
    int16_t box_above = 0;  // its rows above the baseline
    int16_t box_below = 0;  // and below it
    uint8_t style = 0;  // the back box's style bits
    uint8_t foreground = 1;
    uint8_t background = 0;
};

// Draws a text at its place.  Nothing for a font number of 33 or more or
// an empty text.
void GuiLib_PutText(const GuiTextPlace& place, const char* text);

// Draws one glyph of range 0 (or the fallback) with y the top of its cell.
void GuiLib_PutGlyph(int16_t x, int16_t y, int16_t font, uint8_t code, uint8_t colour);

// Width in pixels of a text in a font and spacing mode; 0 for an empty text
// or no font record.
[[nodiscard]] uint16_t GuiLib_TextWidthPixels(const char* text, const GuiFontRecord* font, uint8_t spacing);

// ---- For the structure interpreter ----------------------------------------
// Draws length bytes of text at the current item's (x1, y1) with the item
// state's alignment, colours, flags, style and spacing, in GuiLib_CurFont.
// Sets the item's text box (previous box) also when drawing is disabled.
void GuiLib_DrawItemText(const uint8_t* text, int length);
// Fills the item's back box with the background colour when its width is
// positive and drawing is enabled.
void GuiLib_DrawItemBackBox();
// The back box of an item drawn in font (ends inclusive): its width placed
// by the alignment, its height the box's own or the font's cell, each side
// widened by one pixel where the style asks.  False for an item without a
// back box (width 0) or, needing the cell, without a font record.  The
// engine fills this box; the layout check measures by it.
struct GuiBackBox {
    int32_t x1, y1, x2, y2;
};
[[nodiscard]] bool GuiLib_ItemBackBox(const GuiItem& item, const GuiFontRecord* font, GuiBackBox* box);
