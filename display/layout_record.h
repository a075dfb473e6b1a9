// layout_record.h: the record of what the display engine draws, read by the
// layout check of the review tools and the tests (design/compiler/layout_check).
//
// Off unless a caller arms a record of its own (GuiLib_RecordLayout): every
// hook of the engine is then one test of a null pointer, and the engine
// allocates nothing.  Armed, the record holds every item drawn since the
// picture was last started afresh (a cleared display, or a block, fill or
// bitmap over the whole panel): the structure items, the screens' own
// drawing (texts, glyphs, fills, lines, bitmaps, inverted boxes) and, pixel
// by pixel, which item's ink each pixel of the picture holds.  Each entry
// keeps:
//   - its structure and item, kind and the item state it was drawn with;
//   - the box of the pixels it set in its own colour (its ink), and for a
//     text the box of its glyphs as laid out, before any clipping;
//   - the clip box in force, its back box (a back box or the opaque
//     background of a text), and, drawn highlighted (an active cursor
//     field, the active line of a list), the box of the highlight;
//   - the glyphs not drawn whole, and the first item that later drew over
//     its ink or erased it, with the pixels it took;
// and, pixel by pixel, the entry whose dark background (a block, a fill, a
// back box) the pixel holds, so that a pixel nothing now draws is found.
// Ink is what an item draws in its own colour: the dark colour, or the
// clear one on a box of its own (an inverted text); a text drawn clear on
// no box of its own erases.  Clearing a pixel that is clear changes nothing.
// One thread; the record belongs to the caller.
#pragma once

#include <cstdint>

#include "display/guilib.h"
#include "display/structure.h"

constexpr int GuiConst_LAYOUT_ENTRIES = 1024;
constexpr int GuiConst_LAYOUT_TEXT = 80;
constexpr int GuiConst_LAYOUT_VARIABLES = 512;  // text variables whose put texts are kept
constexpr uint16_t GuiLayout_NONE = 0xFFFF;  // no structure, item or entry
constexpr uint16_t GuiLayout_UNRECORDED = 0xFFFE;  // drawn outside any entry (a pixel's background)

// Entry kinds: the item types of structure items, and the screens' own drawing.
enum GuiLayoutKind : uint8_t {
    GuiLayout_ITEM = 0,  // a structure item: its type is state.type
    GuiLayout_PUTTEXT = 1,  // GuiLib_PutText
    GuiLayout_GLYPH = 2,  // GuiLib_PutGlyph
    GuiLayout_FILL = 3,  // GuiLib_FillArea
    GuiLayout_LINE = 4,  // a line, a pixel or a frame
    GuiLayout_BITMAP = 5,  // GuiLib_DrawBitmap
    GuiLayout_INVERT = 6,  // GuiLib_InvertArea (a marker, a blinking box)
};

// A box, ends inclusive; empty when x1 > x2.
struct GuiLayoutBox {
    int16_t x1, y1, x2, y2;
};

struct GuiLayoutEntry {
    uint16_t structure;  // the structure of the item; GuiLayout_NONE for the screens' own drawing
    uint16_t item;  // the item's place in its structure
    uint16_t shown;  // the structure on show (GuiLib_CurrentStructure)
    uint8_t kind;
    uint16_t var_entry;  // GuiVarTable entry of a variable item's value, GuiLayout_NONE none
    uint8_t range;  // character range of a text
    bool highlighted;  // drawn inverted as part of a highlight
    bool superseded;  // drawn again later as the same item
    bool moved;  // a coordinate offset by a variable (its place known only at run time)
    GuiItem state;  // the item state it was drawn with (colours as drawn)
    GuiLayoutBox ink;  // pixels set in its own colour
    GuiLayoutBox glyphs;  // a text's glyphs as laid out
    GuiLayoutBox clip;
    GuiLayoutBox back;  // back box or opaque background
    GuiLayoutBox highlight;  // the highlight box its ink lies in (highlighted only)
    uint16_t ink_pixels;  // pixels of the picture that hold its ink now
    uint16_t glyphs_cut;  // glyphs not drawn whole
    GuiLayoutBox first_cut;  // the first of them
    uint16_t hit_by;  // the first item that drew over its ink, GuiLayout_NONE none
    bool hit_by_back;  // ... with its back box
    bool hit_dark;  // a back box or fill in the dark colour took some of its ink
    uint16_t hit_pixels;
    GuiLayoutBox hit;  // the pixels taken
    char text[GuiConst_LAYOUT_TEXT + 1];  // the text drawn (a number as formatted)
};

struct GuiLayoutRecord {
    int count;
    int dropped;  // entries beyond the capacity
    GuiLayoutEntry entry[GuiConst_LAYOUT_ENTRIES];
    // Per pixel (row * 128 + column) the entry whose ink it holds, or
    // GuiLayout_NONE.
    uint16_t owner[GuiConst_DISPLAY_WIDTH * GuiConst_DISPLAY_HEIGHT];
    // Per pixel the entry whose dark background (a block, a fill, a back
    // box) it holds; GuiLayout_NONE where it holds none, GuiLayout_UNRECORDED
    // where something the record keeps no entry of made it dark.
    uint16_t background[GuiConst_DISPLAY_WIDTH * GuiConst_DISPLAY_HEIGHT];
    // By GuiVarTable entry, the text last put into a text variable
    // (guivar_set_text) while the record was armed and cut there: its whole
    // length (0: it fitted) and a hash of the part kept (GuiLib_LayoutHash).
    // Kept over a cleared picture, as the variable's text is.
    uint16_t text_put[GuiConst_LAYOUT_VARIABLES];
    uint32_t text_put_kept[GuiConst_LAYOUT_VARIABLES];
};

// The hash of a text the record keeps of a cut text variable.
[[nodiscard]] uint32_t GuiLib_LayoutHash(const char* text, size_t length);

// The armed record, nullptr when recording is off.
extern GuiLayoutRecord* GuiLib_LayoutRecord;

// Arms recording into record, started empty; nullptr turns it off.
// True for an entry whose pixels are what it shows (text, glyphs, lines,
// frames, dots, bitmaps); a block or a fill is a background.
bool GuiLayout_ShowsInk(const GuiLayoutEntry& e);
void GuiLib_RecordLayout(GuiLayoutRecord* record);
// Starts the armed record afresh (the picture was cleared).
void GuiLib_LayoutRestart();
// A box is empty / inside another.
[[nodiscard]] bool GuiLib_LayoutBoxEmpty(const GuiLayoutBox& b);
[[nodiscard]] bool GuiLib_LayoutBoxInside(const GuiLayoutBox& inner, const GuiLayoutBox& outer);

// ---- The engine's hooks (each called only while a record is armed) ----------
// A structure item begins and ends drawing; structure GuiLayout_NONE: a
// redraw of an item drawn before (an update, a cursor field, a list line).
void layout_item_begin(const GuiItem& item, uint16_t structure, uint16_t index, bool inverted, bool moved = false);
void layout_item_end();
// The screens' own drawing: an entry when no item is being drawn.
// A glyph's entry keeps its font (a glyph of another font at the same
// anchor is another item).
void layout_free_begin(uint8_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t font = 0);
void layout_free_end();
// Fills of a back box or opaque background (between begin and end).
void layout_back_begin(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void layout_back_end();
// The text an item draws, and one glyph's ink box as laid out.
void layout_note_text(const uint8_t* text, int length, uint8_t range);
void layout_note_glyph(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Pixels written: byte index of the image, its bit mask, the colour.
void layout_note_write(int index, uint8_t mask, uint8_t colour);

// A scope of the screens' own drawing (no cost while nothing is armed).
struct GuiLayoutFreeScope {
    bool on;
    GuiLayoutFreeScope(uint8_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t font = 0)
        : on(GuiLib_LayoutRecord != nullptr)
    {
        if (on)
            layout_free_begin(kind, x1, y1, x2, y2, font);
    }
    ~GuiLayoutFreeScope()
    {
        if (on)
            layout_free_end();
    }
    GuiLayoutFreeScope(const GuiLayoutFreeScope&) = delete;
    GuiLayoutFreeScope& operator=(const GuiLayoutFreeScope&) = delete;
};

// A scope of back box fills of the item being drawn.
struct GuiLayoutBackScope {
    bool on;
    GuiLayoutBackScope(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : on(GuiLib_LayoutRecord != nullptr)
    {
        if (on)
            layout_back_begin(x1, y1, x2, y2);
    }
    ~GuiLayoutBackScope()
    {
        if (on)
            layout_back_end();
    }
    GuiLayoutBackScope(const GuiLayoutBackScope&) = delete;
    GuiLayoutBackScope& operator=(const GuiLayoutBackScope&) = delete;
};

// ---- After each flush --------------------------------------------------------
// Called with the armed record at the end of every flush (the frames of a
// whole program's run, display/layout_frames.h); nullptr for none.
using GuiLayoutFlushSink = void (*)(const GuiLayoutRecord& record);
void GuiLib_SetLayoutFlushSink(GuiLayoutFlushSink sink);
// Called by GuiLib_FlushDisplay while a record is armed.
void GuiLib_LayoutFlushed();
