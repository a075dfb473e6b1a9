// font.cpp: glyph lookup, layout and drawing of texts and glyphs.  See font.h.
#include "display/font.h"

#include "display/design_tables.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/layout_record.h"
#include "display/structure.h"

#include <algorithm>
#include <cstring>
#include <iterator>

const GuiFontRecord* GuiLib_CurFont = nullptr;
static uint8_t current_range = 0;

// Layout of the text being drawn.
static const uint8_t* layout_glyph[GuiConst_MAX_TEXT];
static bool layout_prop[GuiConst_MAX_TEXT];
static int32_t layout_pos[GuiConst_MAX_TEXT];
static int layout_count = 0;

const GuiFontRecord* GuiLib_FontRecord(int font)
{
    if (font < 0 || font >= GuiConst_FONT_COUNT)
        return nullptr;
    return GuiFontList[font];
}

void GuiLib_ResetFontState()
{
    GuiLib_CurFont = nullptr;
    current_range = 0;
    std::fill(std::begin(layout_glyph), std::end(layout_glyph), nullptr);
    std::fill(std::begin(layout_prop), std::end(layout_prop), false);
    std::fill(std::begin(layout_pos), std::end(layout_pos), 0);
    layout_count = 0;
}

void GuiLib_SetCharSet(uint8_t range) { current_range = range > 1 ? 0 : range; }

static const uint8_t* glyph_at(unsigned index)
{
    if (index >= static_cast<unsigned>(GuiConst_GLYPH_COUNT))
        return nullptr;
    return GuiGlyphTable[index];
}

// The glyph of code c in range r (1 falls back to 0 outside range 1); the
// fallback glyph outside the range.  Sets from_range0 for the spacing rule.
static const uint8_t* lookup(const GuiFontRecord* f, uint8_t c, uint8_t r, bool& from_range0)
{
    if (r == 1 && (c < f->FirstChar1 || c > f->LastChar1))
        r = 0;
    from_range0 = r == 0;
    const uint8_t first = r == 0 ? f->FirstChar0 : f->FirstChar1;
    const uint8_t last = r == 0 ? f->LastChar0 : f->LastChar1;
    const uint16_t base = r == 0 ? f->FirstGlyph0 : f->FirstGlyph1;
    if (c < first || c > last)
        return glyph_at(f->FallbackGlyph);
    return glyph_at(static_cast<unsigned>(base) + (c - first));
}

static bool fixed_in_mode3(uint8_t c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '*' || c == '/' || c == '=';
}

static int g_xoff(const uint8_t* g) { return g ? g[GuiGlyph_XOFFSET] : 0; }
static int g_width(const uint8_t* g) { return g ? g[GuiGlyph_WIDTH] : 0; }

static int32_t advance(const GuiFontRecord* f, uint8_t spacing, int i)
{
    if (spacing == GuiLib_PS_OFF)
        return f->XSize;
    const uint8_t* a = layout_glyph[i];
    const uint8_t* b = layout_glyph[i + 1];
    const bool pa = layout_prop[i], pb = layout_prop[i + 1];
    if (pa && pb) {
        int32_t best = -255;
        for (int k = 0; k < GuiGlyph_BANDS; ++k) {
            const int32_t right = a ? a[GuiGlyph_RIGHT + k] : 0;
            const int32_t left = b ? b[GuiGlyph_LEFT + k] : 0;
            if (right - left > best)
                best = right - left;
        }
        return best + f->Gap + 1;
    }
    if (pa)
        return g_xoff(a) + g_width(a) + f->Gap;
    if (pb)
        return f->FixedAdvance - g_xoff(b) + f->Gap;
    return f->FixedAdvance + f->Gap;
}

// Looks up and lays out at most GuiConst_MAX_TEXT characters; returns the
// width in pixels.
static int32_t layout(const GuiFontRecord* f, const uint8_t* text, int length, uint8_t spacing)
{
    if (length > GuiConst_MAX_TEXT)
        length = GuiConst_MAX_TEXT;
    layout_count = length > 0 ? length : 0;
    if (layout_count == 0)
        return 0;
    for (int i = 0; i < layout_count; ++i) {
        bool range0 = false;
        layout_glyph[i] = lookup(f, text[i], current_range, range0);
        layout_prop[i] = spacing == GuiLib_PS_ON || (spacing == GuiLib_PS_NUM && !(range0 && fixed_in_mode3(text[i])));
    }
    layout_pos[0] = layout_prop[0] ? -g_xoff(layout_glyph[0]) : 0;
    for (int i = 0; i + 1 < layout_count; ++i)
        layout_pos[i + 1] = layout_pos[i] + advance(f, spacing, i);
    const int n = layout_count - 1;
    if (layout_prop[n])
        return layout_pos[n] + g_xoff(layout_glyph[n]) + g_width(layout_glyph[n]);
    if (spacing == GuiLib_PS_NUM)
        return layout_pos[n] + f->FixedAdvance + f->Gap;
    return layout_pos[n] + f->XSize;
}

static int floor_div8(int v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

// Sets or clears the rows of mask in a display byte.
template <bool Set>
static inline void put_byte(uint8_t& target, uint8_t mask)
{
    if constexpr (Set)
        target |= mask;
    else
        target &= static_cast<uint8_t>(~mask);
}

// The columns of a glyph of at most three bytes a column (the text fonts,
// the large digits and the icons), without the layout record: a column's
// bytes shifted down to its rows in one word, each of the pages it covers
// taking its byte of the word, each page's rows fixed for the whole glyph.
// A page off the display has no rows (the frame's pages -1 and 8 have
// none, a page further off is not looked up) and is never written.
template <bool Set, int Bpc>
static void put_columns_short(const uint8_t* repeat, const uint8_t* column, int32_t x0, int page0, int shift,
                              int32_t j_first, int32_t j_last)
{
    constexpr unsigned FRAMED = GuiConst_DISPLAY_PAGES + 2;
    const uint8_t* const rows = GuiLib_Clip.framed_mask;
    unsigned page_rows[Bpc + 1];
    int32_t at_x0[Bpc + 1];  // the display byte of the glyph's column 0 on each page
    for (int k = 0; k <= Bpc; ++k) {
        const auto framed = static_cast<unsigned>(page0 + k + 1);
        page_rows[k] = framed < FRAMED ? rows[framed] : 0;
        at_x0[k] = (page0 + k) * 128 + x0;
    }
    for (int j = 0; j <= j_last; ++j) {
        if (j > 0 && !((repeat[(j - 1) / 8] >> ((j - 1) % 8)) & 1))
            column += Bpc;
        if (j < j_first)
            continue;
        uint32_t bits = column[0];
        for (int b = 1; b < Bpc; ++b)
            bits |= static_cast<uint32_t>(column[b]) << (8 * b);
        bits <<= shift;
        for (int k = 0; k <= Bpc; ++k)
            if (page_rows[k] != 0)
                put_byte<Set>(GuiDisplayBuffer[at_x0[k] + j], static_cast<uint8_t>((bits >> (8 * k)) & page_rows[k]));
    }
}

// The columns of a glyph into the display buffer, each stored column
// byte shifted down to its rows and split over the two pages it covers,
// cut to the clip box; with Noted every byte written goes to the layout
// record too, in the glyph's colour.  The column data starts at column;
// the repeat bits say which columns repeat the one before.
template <bool Noted, bool Set>
static void put_columns(const uint8_t* g, const uint8_t* repeat, const uint8_t* column, int bpc, int32_t x0, int page0,
                        int shift, uint8_t colour)
{
    const GuiClipBox& c = GuiLib_Clip;
    // The rows each page may take inside the clip box, by page + 1: a part
    // that falls on a page just off the display has no bits left.
    const uint8_t* const rows = c.framed_mask;
    const int w = g[GuiGlyph_WIDTH];
    // The column bytes whose first page, or second, is on the display.
    const int b_first = page0 < -1 ? -1 - page0 : 0;
    const int b_last = GuiConst_DISPLAY_PAGES - 1 - page0 < bpc - 1 ? GuiConst_DISPLAY_PAGES - 1 - page0 : bpc - 1;
    auto put = [&colour](int page, int32_t dx, uint8_t mask) {
        if constexpr (Noted)
            layout_note_write(page * 128 + dx, mask, colour);
        else
            (void)colour;
        uint8_t& target = GuiDisplayBuffer[page * 128 + dx];
        if constexpr (Set)
            target |= mask;
        else
            target &= static_cast<uint8_t>(~mask);
    };
    // The glyph's columns inside the clip box.
    const int32_t j_first = c.x1 - x0 > 0 ? c.x1 - x0 : 0;
    const int32_t j_last = c.x2 - x0 < w - 1 ? c.x2 - x0 : w - 1;
    if constexpr (!Noted) {
        switch (bpc) {
        case 1: return put_columns_short<Set, 1>(repeat, column, x0, page0, shift, j_first, j_last);
        case 2: return put_columns_short<Set, 2>(repeat, column, x0, page0, shift, j_first, j_last);
        case 3: return put_columns_short<Set, 3>(repeat, column, x0, page0, shift, j_first, j_last);
        default: break;
        }
    }
    for (int j = 0; j <= j_last; ++j) {
        if (j > 0 && !((repeat[(j - 1) / 8] >> ((j - 1) % 8)) & 1))
            column += bpc;
        if (j < j_first)
            continue;
        const int32_t dx = x0 + j;
        if constexpr (!Noted) {
            // The lower part of a byte and the upper part of the next
            // share a page: one write of both.
            unsigned carry = 0;
            for (int b = b_first; b <= b_last; ++b) {
                const unsigned bits = static_cast<unsigned>(column[b]) << shift;
                const auto part = static_cast<uint8_t>((bits | carry) & rows[page0 + b + 1]);
                if (part != 0)
                    put(page0 + b, dx, part);
                carry = bits >> 8;
            }
            if (b_last >= b_first) {
                const auto part = static_cast<uint8_t>(carry & rows[page0 + b_last + 2]);
                if (part != 0)
                    put(page0 + b_last + 1, dx, part);
            }
            continue;
        }
        for (int b = b_first; b <= b_last; ++b) {
            const unsigned bits = static_cast<unsigned>(column[b]) << shift;
            const int page = page0 + b;  // -1 to 7
            const auto upper = static_cast<uint8_t>(bits & rows[page + 1]);
            const auto lower = static_cast<uint8_t>((bits >> 8) & rows[page + 2]);
            if (upper != 0)
                put(page, dx, upper);
            if (lower != 0)
                put(page + 1, dx, lower);
        }
    }
}

// Draws a glyph with its cell's top left corner at (x, t).
static void draw_glyph(const GuiFontRecord* f, const uint8_t* g, int32_t x, int32_t t, uint8_t colour)
{
    if (g == nullptr)
        return;
    const int w = g[GuiGlyph_WIDTH];
    const bool noted = GuiLib_LayoutRecord != nullptr;
    if (noted && w > 0 && g[GuiGlyph_HEIGHT] > 0)
        layout_note_glyph(x + g[GuiGlyph_XOFFSET], t + g[GuiGlyph_YOFFSET], x + g[GuiGlyph_XOFFSET] + w - 1,
                          t + g[GuiGlyph_YOFFSET] + g[GuiGlyph_HEIGHT] - 1);
    if (GuiLib_Clip.empty)
        return;
    const int bpc = f->BytesPerColumn;
    const uint8_t* repeat = g + GuiGlyph_REPEAT;
    const uint8_t* data = repeat + (w + 7) / 8;
    const int page0 = floor_div8(t);
    const int shift = t - page0 * 8;
    const int32_t x0 = x + g[GuiGlyph_XOFFSET];
    if (noted && colour)
        put_columns<true, true>(g, repeat, data, bpc, x0, page0, shift, colour);
    else if (noted)
        put_columns<true, false>(g, repeat, data, bpc, x0, page0, shift, colour);
    else if (colour)
        put_columns<false, true>(g, repeat, data, bpc, x0, page0, shift, colour);
    else
        put_columns<false, false>(g, repeat, data, bpc, x0, page0, shift, colour);
}

// Widens the changed spans by a box, clipped to the clip box.
static void widen_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (x1 > x2 || y1 > y2)
        return;
    if (x1 < -32768 || y1 < -32768 || x2 > 32767 || y2 > 32767)
        return;
    int16_t a = static_cast<int16_t>(x1), b = static_cast<int16_t>(y1);
    int16_t cc = static_cast<int16_t>(x2), d = static_cast<int16_t>(y2);
    if (GuiLib_ClipBox(a, b, cc, d))
        GuiLib_WidenChanged(a, b, cc, d);
}

static int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

static void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour)
{
    GuiLib_FillArea(clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2), colour);
}

void GuiLib_DrawItemText(const uint8_t* text, int length)
{
    GuiItem& it = GuiLib_CurItem;
    const GuiFontRecord* f = GuiLib_CurFont;
    if (f == nullptr)
        return;
    if (text == nullptr)
        length = 0;
    const int32_t w = layout(f, text, length, it.spacing);
    int32_t x = it.x1;
    if (it.alignment == GuiLib_ALIGN_CENTER) {
        if (layout_count > 0)
            x = it.x1 - w / 2;
    } else if (it.alignment == GuiLib_ALIGN_RIGHT) {
        x = it.x1 - w + 1;
    }
    const int32_t t = it.y1 - f->Baseline;
    const int32_t right = x + w - 1, bottom = t + f->YSize - 1;
    it.prev_left = clamp16(x);
    it.prev_top = clamp16(t);
    it.prev_right = clamp16(right + 1);
    it.prev_bottom = clamp16(bottom);
    if (!GuiLib_DrawingEnabled() || layout_count == 0)
        return;
    if (GuiLib_LayoutRecord != nullptr)
        layout_note_text(text, layout_count, current_range);
    if (!(it.flags & GuiItemFlag_TRANSPARENT)) {
        const int32_t x1 = x - ((it.style & 1) ? 1 : 0), y1 = t - ((it.style & 4) ? 1 : 0);
        const int32_t x2 = right + ((it.style & 2) ? 1 : 0), y2 = bottom + ((it.style & 8) ? 1 : 0);
        const GuiLayoutBackScope back(x1, y1, x2, y2);
        fill(x1, y1, x2, y2, it.bg);
    }
    for (int i = 0; i < layout_count; ++i)
        draw_glyph(f, layout_glyph[i], x + layout_pos[i], t, it.fg);
    if (it.flags & GuiItemFlag_UNDERLINE)
        fill(x, t + f->Underline1, right, t + f->Underline2, it.fg);
    widen_clipped(x, t, right, bottom);
}

bool GuiLib_ItemBackBox(const GuiItem& it, const GuiFontRecord* f, GuiBackBox* box)
{
    if (it.box_width <= 0)
        return false;
    int32_t x1 = it.x1;
    if (it.alignment == GuiLib_ALIGN_CENTER)
        x1 -= it.box_width / 2;
    else if (it.alignment == GuiLib_ALIGN_RIGHT)
        x1 -= it.box_width - 1;
    int32_t x2 = x1 + it.box_width - 1;
    int32_t y1, y2;
    if (it.box_above != 0) {
        y1 = it.y1 - it.box_above;
        y2 = it.y1 + it.box_below;
    } else {
        if (f == nullptr)
            return false;
        y1 = it.y1 - f->Baseline;
        y2 = y1 + f->YSize - 1;
    }
    if (it.style & 1)
        --x1;
    if (it.style & 2)
        ++x2;
    if (it.style & 4)
        --y1;
    if (it.style & 8)
        ++y2;
    *box = {x1, y1, x2, y2};
    return true;
}

void GuiLib_DrawItemBackBox()
{
    GuiBackBox b{};
    if (!GuiLib_DrawingEnabled() || !GuiLib_ItemBackBox(GuiLib_CurItem, GuiLib_CurFont, &b))
        return;
    const GuiLayoutBackScope back(b.x1, b.y1, b.x2, b.y2);
    fill(b.x1, b.y1, b.x2, b.y2, GuiLib_CurItem.bg);
}

void GuiLib_PutText(const GuiTextPlace& place, const char* text)
{
    const auto [x, y, font, range, alignment, spacing, transparent, underline, box_width, box_above, box_below, style,
                foreground, background] = place;
    int8_t char_range = range;
    if (font >= GuiConst_FONT_COUNT || text == nullptr || text[0] == '\0')
        return;
    const GuiFontRecord* f = GuiFontList[font];
    if (f == nullptr)
        return;
    const GuiLayoutFreeScope layout(GuiLayout_PUTTEXT, x, y, x, y);
    GuiLib_CurFont = f;
    GuiItem& it = GuiLib_CurItem;
    const size_t length = strnlen(text, GuiConst_MAX_TEXT);
    it.text = reinterpret_cast<const uint8_t*>(text);
    it.text_length = static_cast<uint16_t>(length);
    it.x1 = x;
    it.y1 = y;
    it.font = static_cast<uint8_t>(font);
    if (char_range == -1) {
        char_range = static_cast<int8_t>(GuiCharSetTable[GuiLib_LanguageIndex]);
        GuiLib_SetCharSet(static_cast<uint8_t>(char_range));
    }
    it.charset = char_range;
    it.alignment = alignment;
    it.spacing = spacing;
    it.flags =
        static_cast<uint8_t>((transparent ? GuiItemFlag_TRANSPARENT : 0) | (underline ? GuiItemFlag_UNDERLINE : 0));
    it.box_width = static_cast<int16_t>(box_width > 32767 ? 32767 : box_width);
    // The record holds the back box height and depth in a byte each.
    it.box_above = static_cast<uint8_t>(box_above < 0 ? 0 : (box_above > 255 ? 255 : box_above));
    it.box_below = static_cast<uint8_t>(box_below < 0 ? 0 : (box_below > 255 ? 255 : box_below));
    it.style = style;
    it.fg = foreground;
    it.bg = background;
    if (it.box_width > 0)
        GuiLib_DrawItemBackBox();
    GuiLib_DrawItemText(it.text, it.text_length);
}

void GuiLib_PutGlyph(int16_t x, int16_t y, int16_t font, uint8_t code, uint8_t colour)
{
    const GuiFontRecord* f = GuiLib_FontRecord(font);
    if (f == nullptr)
        return;
    bool range0 = false;
    const uint8_t* g = lookup(f, code, 0, range0);
    if (g == nullptr)
        return;
    const GuiLayoutFreeScope layout(GuiLayout_GLYPH, x, y, x, y, static_cast<uint8_t>(font));
    draw_glyph(f, g, x, y, colour);
    const int32_t gx = x + g[GuiGlyph_XOFFSET], gy = y + g[GuiGlyph_YOFFSET];
    if (g[GuiGlyph_WIDTH] > 0 && g[GuiGlyph_HEIGHT] > 0)
        widen_clipped(gx, gy, gx + g[GuiGlyph_WIDTH] - 1, gy + g[GuiGlyph_HEIGHT] - 1);
}

uint16_t GuiLib_TextWidthPixels(const char* text, const GuiFontRecord* font, uint8_t spacing)
{
    if (text == nullptr || text[0] == '\0' || font == nullptr)
        return 0;
    GuiLib_SetCharSet(GuiCharSetTable[GuiLib_LanguageIndex]);
    const int32_t w = layout(font, reinterpret_cast<const uint8_t*>(text),
                             static_cast<int>(strnlen(text, GuiConst_MAX_TEXT)), spacing);
    return static_cast<uint16_t>(w < 0 ? 0 : w);
}
