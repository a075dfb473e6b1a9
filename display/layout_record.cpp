// layout_record.cpp: the record of what the display engine draws.  See
// layout_record.h.
#include "display/layout_record.h"

#include <cstring>
#include <utility>

// Keeps a list of drawn entries and two per-pixel maps that refer to them by index. A begin hook
// adds an entry to the armed record and pushes its index on the stack in st; the text, glyph, back
// box and pixel hooks then write to the entry on top until the end hook pops it. Begin and end
// calls must therefore pair up, and a begin that makes no entry still pushes an index. After a
// flush the record goes to the sink, if one is set.
GuiLayoutRecord* GuiLib_LayoutRecord = nullptr;

namespace {

constexpr int STACK = 32;
// Empty because x1 > x2; a zeroed box would instead count as holding the pixel (0, 0).
constexpr GuiLayoutBox NO_BOX{1, 1, 0, 0};
constexpr int PIXELS = GuiConst_DISPLAY_WIDTH * GuiConst_DISPLAY_HEIGHT;

// The entries being drawn (innermost last) and the depth of back box fills.
struct LayoutState {
    uint16_t open[STACK];
    int depth;
    int back_depth;
};
LayoutState st;

uint16_t top_index()
{
    // Depth can pass STACK, and the innermost index was then not stored: at depth 32 open[31] is
    // read, at 33 the answer is GuiLayout_NONE.
    if (st.depth == 0 || st.depth > STACK)
        return GuiLayout_NONE;
    return st.open[st.depth - 1];
}

GuiLayoutEntry* top()
{
    const uint16_t n = top_index();
    return n == GuiLayout_NONE ? nullptr : &GuiLib_LayoutRecord->entry[n];
}

void push(uint16_t e)
{
    if (st.depth < STACK)
        st.open[st.depth] = e;
    // Counted even when the stack is full, so that the matching pop brings the depth back to the
    // outer entries.
    ++st.depth;
}

void pop()
{
    if (st.depth > 0)
        --st.depth;
}

int16_t cut16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

void widen(GuiLayoutBox& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // An empty box is replaced, not stretched: NO_BOX widened by the pixel (5, 5) becomes 5,5,5,5,
    // where stretching would keep its first corner at 1,1.
    if (GuiLib_LayoutBoxEmpty(b)) {
        b = {cut16(x1), cut16(y1), cut16(x2), cut16(y2)};
        return;
    }
    if (x1 < b.x1)
        b.x1 = cut16(x1);
    if (y1 < b.y1)
        b.y1 = cut16(y1);
    if (x2 > b.x2)
        b.x2 = cut16(x2);
    if (y2 > b.y2)
        b.y2 = cut16(y2);
}

GuiLayoutBox clip_box()
{
    const GuiClipBox& c = GuiLib_Clip;
    return c.empty ? NO_BOX : GuiLayoutBox{c.x1, c.y1, c.x2, c.y2};
}

// The same item drawn again: a structure item at its place, a text of the
// screens' own at its anchor, a glyph of the same font at its anchor (one
// slot, an icon that changes); a line, fill, bitmap or inverted box of the
// screens' own is the same only from the same corner to the same corner.
bool same_item(const GuiLayoutEntry& a, const GuiLayoutEntry& b)
{
    if (a.kind != b.kind || a.structure != b.structure || a.item != b.item || a.state.x1 != b.state.x1 ||
        a.state.y1 != b.state.y1)
        return false;
    if (a.structure != GuiLayout_NONE || a.kind == GuiLayout_ITEM || a.kind == GuiLayout_PUTTEXT)
        return true;
    if (a.kind == GuiLayout_GLYPH)
        return a.state.font == b.state.font;
    return a.state.x2 == b.state.x2 && a.state.y2 == b.state.y2;
}

// A background over the whole panel starts a new picture.
bool covers_panel(uint8_t kind, const GuiItem& item, int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    const bool background = kind == GuiLayout_FILL || kind == GuiLayout_BITMAP ||
        (kind == GuiLayout_ITEM && (item.type == GuiItem_BLOCK || item.type == GuiItem_BITMAP));
    const GuiClipBox& c = GuiLib_Clip;
    // Depth 0 keeps a block nested in another item from restarting the record, and the full clip
    // test keeps out one that is drawn in part.
    return background && st.depth == 0 && x1 <= 0 && y1 <= 0 && x2 >= GuiConst_DISPLAY_WIDTH - 1 &&
        y2 >= GuiConst_DISPLAY_HEIGHT - 1 && c.full_width && c.full_height;
}

// A new entry; GuiLayout_NONE when the record is full.  The earlier entries
// of the same item are superseded by it.
uint16_t add(uint8_t kind, const GuiItem& item, uint16_t structure, uint16_t index)
{
    GuiLayoutRecord* r = GuiLib_LayoutRecord;
    if (r->count >= GuiConst_LAYOUT_ENTRIES) {
        ++r->dropped;
        return GuiLayout_NONE;
    }
    const uint16_t n = static_cast<uint16_t>(r->count++);
    GuiLayoutEntry& e = r->entry[n];
    // A restart sets the count back without clearing the entries, so old values may still be here.
    e = GuiLayoutEntry{};
    e.kind = kind;
    e.state = item;
    e.state.text = nullptr;
    e.structure = structure;
    e.item = index;
    e.shown = GuiLib_CurrentStructure;
    e.ink = e.glyphs = e.back = e.highlight = e.first_cut = e.hit = NO_BOX;
    e.clip = clip_box();
    e.hit_by = GuiLayout_NONE;
    e.var_entry = GuiLayout_NONE;
    if (kind == GuiLayout_ITEM && item.type == GuiItem_VAR && item.var != nullptr) {
        const std::span<const void* const> vars = GuiLib_VariablesInUse();
        for (size_t k = 0; k < vars.size(); ++k)
            if (vars[k] == item.var) {
                e.var_entry = static_cast<uint16_t>(k);
                break;
            }
    }
    // Superseded entries stay in place, as the pixel maps and hit_by refer to entries by index.
    for (int k = 0; k < n; ++k)
        if (!r->entry[k].superseded && same_item(r->entry[k], e))
            r->entry[k].superseded = true;
    return n;
}

// A redraw of an item drawn before (an update, a cursor field, a list line)
// carries the structure and place of its first drawing.
void find_origin(const GuiItem& item, uint16_t& structure, uint16_t& index)
{
    const GuiLayoutRecord* r = GuiLib_LayoutRecord;
    // Newest first, so the latest drawing decides. Without a match both arguments stay as they
    // were and the entry is added with GuiLayout_NONE as its structure.
    for (int k = r->count - 1; k >= 0; --k) {
        const GuiLayoutEntry& e = r->entry[k];
        if (e.kind == GuiLayout_ITEM && e.structure != GuiLayout_NONE && e.state.type == item.type &&
            e.state.x1 == item.x1 && e.state.y1 == item.y1 && e.state.var == item.var &&
            e.state.struct_or_bitmap == item.struct_or_bitmap) {
            structure = e.structure;
            index = e.item;
            return;
        }
    }
}

}  // namespace

// Items whose pixels are what they show (a block or a fill is a background).
bool GuiLayout_ShowsInk(const GuiLayoutEntry& e)
{
    switch (e.kind) {
    case GuiLayout_PUTTEXT:
    case GuiLayout_GLYPH:
    case GuiLayout_LINE:
    case GuiLayout_BITMAP: return true;
    case GuiLayout_ITEM:
        return e.state.type == GuiItem_TEXT || e.state.type == GuiItem_VAR || e.state.type == GuiItem_DOT ||
            e.state.type == GuiItem_LINE || e.state.type == GuiItem_FRAME || e.state.type == GuiItem_BITMAP;
    default: return false;
    }
}

bool GuiLib_LayoutBoxEmpty(const GuiLayoutBox& b) { return b.x1 > b.x2 || b.y1 > b.y2; }

bool GuiLib_LayoutBoxInside(const GuiLayoutBox& inner, const GuiLayoutBox& outer)
{
    if (GuiLib_LayoutBoxEmpty(inner))
        return true;
    return !GuiLib_LayoutBoxEmpty(outer) && inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 &&
        inner.y2 <= outer.y2;
}

void GuiLib_LayoutRestart()
{
    GuiLayoutRecord* r = GuiLib_LayoutRecord;
    if (r == nullptr)
        return;
    r->count = 0;
    r->dropped = 0;
    for (uint16_t& o : r->owner)
        o = GuiLayout_NONE;
    for (uint16_t& b : r->background)
        b = GuiLayout_NONE;
    // Entries still being drawn are forgotten: their writes go to no entry.
    for (int k = 0; k < st.depth && k < STACK; ++k)
        st.open[k] = GuiLayout_NONE;
}

void GuiLib_RecordLayout(GuiLayoutRecord* record)
{
    // Reset along with the record, so that indices of the former one are not looked up in the new
    // one or through a null pointer. Scopes still open then end at depth 0, which pop and
    // layout_back_end tolerate.
    st = LayoutState{};
    GuiLib_LayoutRecord = record;
    if (record != nullptr) {
        for (uint16_t& t : record->text_put)
            t = 0;
        for (uint32_t& t : record->text_put_kept)
            t = 0;
    }
    GuiLib_LayoutRestart();
}

uint32_t GuiLib_LayoutHash(const char* text, size_t length)
{
    uint32_t h = 2166136261u;  // FNV-1a
    for (size_t k = 0; k < length; ++k)
        h = (h ^ static_cast<uint8_t>(text[k])) * 16777619u;
    return h;
}

void layout_note_text_put(const void* variable, size_t length)
{
    GuiLayoutRecord* r = GuiLib_LayoutRecord;
    if (r == nullptr)
        return;
    const std::span<const void* const> vars = GuiLib_VariablesInUse();
    const std::span<const uint16_t> sizes = GuiLib_VariableSizesInUse();
    for (size_t k = 0; k < vars.size() && k < sizes.size() && k < GuiConst_LAYOUT_VARIABLES; ++k)
        if (vars[k] == variable) {
            const char* kept = static_cast<const char*>(variable);
            // One byte is kept for the NUL. A variable of 10 bytes holds 9 characters: a text of
            // 12 stores the length 12 and the hash of the 9 kept, a text of 9 stores 0 in both.
            // The hash reads the variable itself, so the copy must be made before this call.
            const size_t held = sizes[k] > 0 ? sizes[k] - 1u : 0u;
            r->text_put[k] = length > held ? static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length) : 0;
            r->text_put_kept[k] = length > held ? GuiLib_LayoutHash(kept, strnlen(kept, held)) : 0;
            return;
        }
}

void layout_item_begin(const GuiItem& item, uint16_t structure, uint16_t index, bool inverted, bool moved)
{
    const uint8_t t = item.type;
    if (t == GuiItem_FORMATTER || t == GuiItem_CLIPRECT || t == GuiItem_NONE || t == GuiItem_TEXTBLOCK ||
        !GuiLib_DrawingEnabled()) {
        // layout_item_end pops without asking what was pushed, so an item that gets no entry still
        // needs its place on the stack.
        push(GuiLayout_NONE);
        return;
    }
    // Tested before the entry is added, so that the covering item becomes entry 0 of the new
    // picture.
    if (covers_panel(GuiLayout_ITEM, item, item.x1, item.y1, item.x2, item.y2))
        GuiLib_LayoutRestart();
    if (structure == GuiLayout_NONE)
        find_origin(item, structure, index);
    const GuiLayoutEntry* parent = top();
    const uint16_t n = add(GuiLayout_ITEM, item, structure, index);
    if (n != GuiLayout_NONE)
        GuiLib_LayoutRecord->entry[n].moved = moved;
    if (n != GuiLayout_NONE && inverted) {
        GuiLayoutEntry& e = GuiLib_LayoutRecord->entry[n];
        e.highlighted = true;
        if (parent != nullptr && parent->highlighted)
            e.highlight = parent->highlight;
    }
    push(n);
}

void layout_item_end() { pop(); }

void layout_free_begin(uint8_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t font)
{
    if (st.depth > 0) {
        push(top_index());  // drawn on behalf of the entry being drawn
        return;
    }
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (covers_panel(kind, GuiLib_CurItem, x1, y1, x2, y2))
        GuiLib_LayoutRestart();
    GuiItem state{};
    state.x1 = x1;
    state.y1 = y1;
    state.x2 = x2;
    state.y2 = y2;
    // With fg 1 the dark pixels of a glyph or line count as ink in layout_note_write. A put text
    // gets its state from the engine later, in layout_note_text.
    state.fg = 1;
    state.font = font;
    state.cursor_field = -1;
    const uint16_t n = add(kind, state, GuiLayout_NONE, GuiLayout_NONE);
    if (n != GuiLayout_NONE && kind == GuiLayout_INVERT) {
        GuiLayoutEntry& e = GuiLib_LayoutRecord->entry[n];
        // layout_note_write finds no ink for this kind, so the whole box is entered here;
        // ink_pixels stays 0.
        e.highlight = e.ink = {x1, y1, x2, y2};
    }
    push(n);
}

void layout_free_end() { pop(); }

void layout_back_begin(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ++st.back_depth;
    GuiLayoutEntry* e = top();
    if (e == nullptr)
        return;
    widen(e->back, x1, y1, x2, y2);
    if (e->highlighted) {
        // The part of the box the clip box lets through is what shows inverted.
        const GuiClipBox& c = GuiLib_Clip;
        const int32_t a = x1 > c.x1 ? x1 : c.x1, b = y1 > c.y1 ? y1 : c.y1;
        const int32_t cc = x2 < c.x2 ? x2 : c.x2, d = y2 < c.y2 ? y2 : c.y2;
        // A box of columns 10..50 under a clip of 20..40 adds 20..40; one of 10..15 gives a = 20
        // and cc = 15 and adds nothing.
        if (!c.empty && a <= cc && b <= d)
            widen(e->highlight, a, b, cc, d);
    }
}

void layout_back_end()
{
    if (st.back_depth > 0)
        --st.back_depth;
}

void layout_note_text(const uint8_t* text, int length, uint8_t range)
{
    GuiLayoutEntry* e = top();
    if (e == nullptr)
        return;
    if (e->kind == GuiLayout_PUTTEXT) {
        e->state = GuiLib_CurItem;
        e->state.text = nullptr;
    }
    // A longer text is cut to 80 characters; the buffer has one more byte, so the NUL at n fits. A
    // null text or a negative length leaves an empty string.
    const int n = text == nullptr || length < 0 ? 0 : (length > GuiConst_LAYOUT_TEXT ? GuiConst_LAYOUT_TEXT : length);
    if (n > 0)
        std::memcpy(e->text, text, static_cast<size_t>(n));
    e->text[n] = '\0';
    e->range = range;
}

void layout_note_glyph(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    GuiLayoutEntry* e = top();
    if (e == nullptr || x1 > x2 || y1 > y2)
        return;
    widen(e->glyphs, x1, y1, x2, y2);
    const GuiClipBox& c = GuiLib_Clip;
    if (c.empty || x1 < c.x1 || x2 > c.x2 || y1 < c.y1 || y2 > c.y2) {
        if (e->glyphs_cut++ == 0)
            e->first_cut = {cut16(x1), cut16(y1), cut16(x2), cut16(y2)};
    }
}

void layout_note_write(int index, uint8_t mask, uint8_t colour)
{
    GuiLayoutRecord* r = GuiLib_LayoutRecord;
    if (index < 0 || index >= GuiConst_DISPLAY_BYTES || mask == 0)
        return;
    const uint16_t n = top_index();
    GuiLayoutEntry* e = n == GuiLayout_NONE ? nullptr : &r->entry[n];
    const bool back = st.back_depth > 0;
    // Ink in the background's colour shows only on a box of the item's own
    // (an inverted text); without one it erases what lies beneath.
    const bool bitmap =
        e != nullptr && (e->kind == GuiLayout_BITMAP || (e->kind == GuiLayout_ITEM && e->state.type == GuiItem_BITMAP));
    // For a bitmap colour 1 is ink whatever fg says. For other items a pixel in fg 0 is ink once a
    // back box was noted, so layout_back_begin has to come ahead of an inverted text's pixels.
    const bool ink = e != nullptr && !back && GuiLayout_ShowsInk(*e) &&
        (bitmap ? colour == 1 : colour == e->state.fg && (colour == 1 || !GuiLib_LayoutBoxEmpty(e->back)));
    // A byte holds eight rows of one column. With a width of 128, index 300 is x = 44 on page 2,
    // and its bit 3 is row 19.
    const int x = index % GuiConst_DISPLAY_WIDTH, page = index / GuiConst_DISPLAY_WIDTH;
    for (int bit = 0; bit < 8; ++bit) {
        if (!((mask >> bit) & 1))
            continue;
        // The test below reads the image as it was before this write, so the hook has to run
        // before GuiDisplayBuffer changes; afterwards a clear would look as if it had changed
        // nothing.
        const int y = page * 8 + bit;
        // Clearing a clear pixel changes nothing the picture shows.
        if (colour == 0 && !((GuiDisplayBuffer[index] >> bit) & 1))
            continue;
        uint16_t& owner = r->owner[y * GuiConst_DISPLAY_WIDTH + x];
        // The pixel's former owner loses it, whoever draws. It counts as a hit when a different
        // recorded item took it; a redraw of the same item is none.
        if (owner != GuiLayout_NONE && owner != n && owner < r->count) {
            GuiLayoutEntry& victim = r->entry[owner];
            if (victim.ink_pixels > 0)
                --victim.ink_pixels;
            if (e != nullptr && !same_item(victim, *e)) {
                // hit_by and hit_by_back keep the first taker, while hit_pixels and the hit box
                // grow with later ones.
                if (victim.hit_by == GuiLayout_NONE) {
                    victim.hit_by = n;
                    victim.hit_by_back = back || !ink;
                }
                if (!ink && colour == 1)
                    victim.hit_dark = true;
                if (victim.hit_pixels < 0xFFFF)
                    ++victim.hit_pixels;
                widen(victim.hit, x, y, x, y);
            }
            owner = GuiLayout_NONE;
        }
        // A pixel already owned is not counted again, so ink_pixels follows the number of pixels
        // held. The ink box does not shrink when pixels are lost.
        if (ink && owner != n) {
            owner = n;
            ++e->ink_pixels;
            widen(e->ink, x, y, x, y);
        } else if (!ink && e != nullptr && owner == n) {
            owner = GuiLayout_NONE;
            if (e->ink_pixels > 0)
                --e->ink_pixels;
        }
        // A dark pixel that is no item's ink is the background of what set it.
        r->background[y * GuiConst_DISPLAY_WIDTH + x] =
            ink || colour == 0 ? GuiLayout_NONE : (e != nullptr ? n : GuiLayout_UNRECORDED);
    }
    static_assert(PIXELS == sizeof(GuiLayoutRecord::owner) / sizeof(uint16_t));
    static_assert(PIXELS == sizeof(GuiLayoutRecord::background) / sizeof(uint16_t));
}

// Held apart from st, so arming or disarming a record leaves the sink in place.
static GuiLayoutFlushSink flush_sink = nullptr;

void GuiLib_SetLayoutFlushSink(GuiLayoutFlushSink sink) { flush_sink = sink; }

void GuiLib_LayoutFlushed()
{
    if (flush_sink != nullptr && GuiLib_LayoutRecord != nullptr)
        flush_sink(*GuiLib_LayoutRecord);
}
