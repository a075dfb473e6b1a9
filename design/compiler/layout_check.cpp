// layout_check.cpp: see layout_check.h.
#include "design/compiler/layout_check.h"

#include <cstdio>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/structure.h"

namespace {

constexpr GuiLayoutBox NO_BOX{1, 1, 0, 0};

bool empty(const GuiLayoutBox& b) { return GuiLib_LayoutBoxEmpty(b); }
bool inside(const GuiLayoutBox& a, const GuiLayoutBox& b) { return GuiLib_LayoutBoxInside(a, b); }
bool meets(const GuiLayoutBox& a, const GuiLayoutBox& b)
{
    return !empty(a) && !empty(b) && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}
constexpr GuiLayoutBox PANEL{0, 0, GuiConst_DISPLAY_WIDTH - 1, GuiConst_DISPLAY_HEIGHT - 1};

std::string box_text(const GuiLayoutBox& b)
{
    char s[64];
    std::snprintf(s, sizeof s, "(%d, %d)-(%d, %d)", b.x1, b.y1, b.x2, b.y2);
    return s;
}

bool is_text(const GuiLayoutEntry& e)
{
    return e.kind == GuiLayout_PUTTEXT || e.kind == GuiLayout_GLYPH ||
        (e.kind == GuiLayout_ITEM && (e.state.type == GuiItem_TEXT || e.state.type == GuiItem_VAR));
}

// A glyph drawn on its own (GuiLib_PutGlyph) beside another drawn just
// before or after it on the same row that still shows: one glyph of a word
// or icon row drawn glyph by glyph.
bool glyph_of_a_row(const GuiLayoutRecord& r, const std::vector<int>& visible, int n)
{
    const GuiLayoutEntry& e = r.entry[n];
    if (e.kind != GuiLayout_GLYPH || e.hit_by == GuiLayout_NONE || e.hit_by >= r.count)
        return false;
    for (int k : {n - 1, n + 1}) {
        if (k < 0 || k >= r.count)
            continue;
        const GuiLayoutEntry& o = r.entry[k];
        if (o.kind == GuiLayout_GLYPH && o.state.y1 == e.state.y1 && visible[static_cast<size_t>(k)] > 0 &&
            o.state.x1 != e.state.x1)
            return true;
    }
    return false;
}

// Texts, glyphs and pictures: what an operator reads.
bool reads(const GuiLayoutEntry& e)
{
    return is_text(e) || e.kind == GuiLayout_BITMAP || (e.kind == GuiLayout_ITEM && e.state.type == GuiItem_BITMAP);
}

// How the report names an entry.
std::string name_of(const GuiLayoutEntry& e, const LayoutCheckInput& in)
{
    std::string s;
    if (e.structure != GuiLayout_NONE)
        s = "structure " + std::to_string(e.structure) + " item " + std::to_string(e.item);
    else if (e.kind == GuiLayout_ITEM)
        s = "a list line on structure " + (e.shown == GuiLayout_NONE ? std::string("none") : std::to_string(e.shown));
    else
        s = "the screen's own drawing on structure " +
            (e.shown == GuiLayout_NONE ? std::string("none") : std::to_string(e.shown));
    static const char* const kinds[] = {"item", "text", "glyph", "fill", "line", "bitmap", "inverted box"};
    static const char* const types[] = {"text", "dot", "line",   "frame",  "block", "structure", "structure array",
                                        "clip", "var", "format", "bitmap", "text",  "none"};
    const char* kind = e.kind == GuiLayout_ITEM ? (e.state.type < 13 ? types[e.state.type] : "item")
                                                : (e.kind < 7 ? kinds[e.kind] : "item");
    s += std::string(" (") + kind;
    if (e.var_entry != GuiLayout_NONE && e.var_entry < in.var_names.size() && in.var_names[e.var_entry] != nullptr)
        s += std::string(" ") + in.var_names[e.var_entry];
    if (e.text[0] != '\0')
        s += std::string(" \"") + e.text + "\"";
    return s + ")";
}

// Pixels of the picture that still show the entry's ink.
int visible_pixels(const GuiLayoutRecord& r, const uint8_t* picture, int n)
{
    const GuiLayoutEntry& e = r.entry[n];
    const uint8_t colour =
        (e.kind == GuiLayout_BITMAP || (e.kind == GuiLayout_ITEM && e.state.type == GuiItem_BITMAP)) ? 1 : e.state.fg;
    if (empty(e.ink))
        return 0;
    int count = 0;
    for (int y = e.ink.y1; y <= e.ink.y2; ++y)
        for (int x = e.ink.x1; x <= e.ink.x2; ++x) {
            if (r.owner[y * GuiConst_DISPLAY_WIDTH + x] != n)
                continue;
            const int bit = (picture[(y / 8) * GuiConst_DISPLAY_WIDTH + x] >> (y % 8)) & 1;
            if (bit == colour)
                ++count;
        }
    return count;
}

// The back box of an item as the engine places it (empty without one).
GuiLayoutBox back_box(const GuiItem& it)
{
    GuiBackBox b{};
    if (!GuiLib_ItemBackBox(it, GuiLib_FontRecord(it.font == 255 ? 0 : it.font), &b))
        return NO_BOX;
    return {static_cast<int16_t>(b.x1), static_cast<int16_t>(b.y1), static_cast<int16_t>(b.x2),
            static_cast<int16_t>(b.y2)};
}

// A drawing by the engine on the side: the image, its changed spans, the
// clip box, the current item and font and the armed layout record are
// kept while it lasts and put back when it ends.
struct DrawingOnTheSide {
    GuiLayoutRecord* armed = GuiLib_LayoutRecord;
    uint8_t image[GuiConst_DISPLAY_BYTES];
    GuiPageSpan spans[GuiConst_DISPLAY_PAGES];
    GuiClipBox clip = GuiLib_Clip;
    GuiItem item = GuiLib_CurItem;
    const GuiFontRecord* font = GuiLib_CurFont;

    DrawingOnTheSide()
    {
        std::memcpy(image, GuiDisplayBuffer, sizeof image);
        std::memcpy(spans, GuiLib_DisplayChanged, sizeof spans);
    }
    ~DrawingOnTheSide()
    {
        GuiLib_LayoutRecord = armed;
        std::memcpy(GuiDisplayBuffer, image, sizeof image);
        std::memcpy(GuiLib_DisplayChanged, spans, sizeof spans);
        GuiLib_Clip = clip;
        GuiLib_CurItem = item;
        GuiLib_CurFont = font;
    }
    DrawingOnTheSide(const DrawingOnTheSide&) = delete;
    DrawingOnTheSide& operator=(const DrawingOnTheSide&) = delete;
};

// The box of the glyphs of text laid out as the item lays out its value,
// drawn by the engine on the side.
GuiLayoutBox laid_out(const GuiLayoutEntry& e, const char* text)
{
    static std::unique_ptr<GuiLayoutRecord> scratch(new GuiLayoutRecord);
    const DrawingOnTheSide side;
    GuiLib_LayoutRecord = scratch.get();
    GuiLib_LayoutRestart();
    GuiLib_ClearClipBox();
    const GuiItem& s = e.state;
    GuiLib_PutText({.x = s.x1,
                    .y = s.y1,
                    .font = static_cast<uint16_t>(s.font == 255 ? 0 : s.font),
                    .char_range = static_cast<int8_t>(e.range),
                    .alignment = s.alignment,
                    .spacing = s.spacing,
                    .transparent = 1},
                   text);
    return scratch->count > 0 ? scratch->entry[0].glyphs : NO_BOX;
}

void add(std::vector<LayoutFinding>& out, const LayoutCheckInput& in, uint8_t kind, const GuiLayoutEntry& e,
         const GuiLayoutBox& box, const std::string& text, const std::string& what,
         const GuiLayoutEntry* other = nullptr)
{
    static const char* const names[] = {"",     "cut",     "overlap", "highlight", "fit",  "stale",
                                        "edge", "contact", "glyph",   "filled",    "slice"};
    LayoutFinding f{};
    f.kind = kind;
    f.structure = e.structure;
    f.item = e.item;
    f.other_structure = other ? other->structure : GuiLayout_NONE;
    f.other_item = other ? other->item : GuiLayout_NONE;
    f.language = in.language;
    f.box = box;
    f.text = text;
    f.line = name_of(e, in) + " language " + std::to_string(in.language) + ": " + names[kind] + ": " + what;
    out.push_back(f);
}

void check_fit(std::vector<LayoutFinding>& out, const LayoutCheckInput& in, const GuiLayoutEntry& e)
{
    const GuiItem& s = e.state;
    const GuiLayoutBox field = back_box(s);
    const GuiLayoutBox& room = empty(field) ? e.clip : field;
    const char* where = empty(field) ? "the panel" : "its back box";
    if (!empty(e.glyphs) && !inside(e.glyphs, room) && e.glyphs_cut == 0) {
        add(out, in, LayoutFinding_FIT, e, e.glyphs, e.text,
            std::string("its value as drawn, glyphs at ") + box_text(e.glyphs) + ", does not fit " + where + " " +
                box_text(room));
        return;
    }
    if (!in.widest_values || s.var_type >= GuiVarType_STRING)
        return;
    const LayoutVarLimits* limits =
        e.var_entry < in.var_limits.size() && in.var_limits[e.var_entry].known ? &in.var_limits[e.var_entry] : nullptr;
    if (limits == nullptr)
        return;  // values unknown: only as drawn
    int64_t lo = limits->min, hi = limits->max;
    if (s.var_type == GuiVarType_FLOAT || s.var_type == GuiVarType_DOUBLE)
        for (int d = 0; d < s.fmt_decimals; ++d) {
            lo *= 10;
            hi *= 10;
        }
    const std::string widest = layout_widest_number(s, lo, hi);
    if (widest.empty())
        return;
    const GuiLayoutBox glyphs = laid_out(e, widest.c_str());
    if (!empty(glyphs) && !inside(glyphs, room))
        add(out, in, LayoutFinding_FIT, e, glyphs, widest,
            "its widest value \"" + widest + "\", glyphs at " + box_text(glyphs) + ", does not fit " + where + " " +
                box_text(room));
}

// Superseded entries whose leftovers the overlap finding already tells.
bool told_as_overlap(const GuiLayoutEntry& e, int count)
{
    return e.superseded && GuiLayout_ShowsInk(e) && e.hit_by != GuiLayout_NONE && e.hit_by < count && reads(e);
}

// Dark pixels the same items drawn once on a cleared display would not
// hold: ink of an earlier drawing of an item drawn again, a dark background
// of one, or a pixel no entry made dark.  Pixels in an inverted box flip
// with it and are not judged.
void check_stale(std::vector<LayoutFinding>& out, const LayoutCheckInput& in, const GuiLayoutRecord& r,
                 const uint8_t* picture, int count)
{
    std::vector<GuiLayoutBox> inverted;
    for (int n = 0; n < count; ++n)
        if (r.entry[n].kind == GuiLayout_INVERT)
            inverted.push_back(r.entry[n].highlight);
    // By the entry that left them (count: none).
    std::vector<int> pixels(static_cast<size_t>(count) + 1, 0);
    std::vector<GuiLayoutBox> where(static_cast<size_t>(count) + 1, NO_BOX);
    for (int y = 0; y < GuiConst_DISPLAY_HEIGHT; ++y)
        for (int x = 0; x < GuiConst_DISPLAY_WIDTH; ++x) {
            if (((picture[(y / 8) * GuiConst_DISPLAY_WIDTH + x] >> (y % 8)) & 1) == 0)
                continue;
            const GuiLayoutBox at{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)};
            bool flipped = false;
            for (const GuiLayoutBox& b : inverted)
                flipped = flipped || inside(at, b);
            if (flipped)
                continue;
            const uint16_t owner = r.owner[y * GuiConst_DISPLAY_WIDTH + x];
            const uint16_t back = r.background[y * GuiConst_DISPLAY_WIDTH + x];
            int left_by = -1;
            if (owner < count)
                left_by = r.entry[owner].superseded && !told_as_overlap(r.entry[owner], count) ? owner : -1;
            else if (back < count)
                left_by = r.entry[back].superseded ? back : -1;
            else if (back == GuiLayout_NONE)
                left_by = count;
            if (left_by < 0)
                continue;
            ++pixels[static_cast<size_t>(left_by)];
            GuiLayoutBox& w = where[static_cast<size_t>(left_by)];
            w = empty(w) ? at
                         : GuiLayoutBox{std::min(w.x1, at.x1), std::min(w.y1, at.y1), std::max(w.x2, at.x2),
                                        std::max(w.y2, at.y2)};
        }
    for (int n = 0; n <= count; ++n) {
        const int p = pixels[static_cast<size_t>(n)];
        if (p == 0)
            continue;
        const GuiLayoutBox& w = where[static_cast<size_t>(n)];
        if (n < count) {
            add(out, in, LayoutFinding_STALE, r.entry[n], w, r.entry[n].text,
                std::to_string(p) + " pixel(s) at " + box_text(w) +
                    " left by an earlier drawing of the item, which its last drawing does not hold");
        } else {
            GuiLayoutEntry none{};
            none.structure = none.item = none.shown = none.var_entry = none.hit_by = GuiLayout_NONE;
            none.kind = GuiLayout_FILL;
            add(out, in, LayoutFinding_STALE, none, w, "",
                std::to_string(p) + " dark pixel(s) at " + box_text(w) + " that no item of the picture draws");
        }
    }
}

// A value or mark the screen places: a variable, or a text or glyph of the
// screen's own drawing.
bool placed_by_screen(const GuiLayoutEntry& e)
{
    return e.kind == GuiLayout_PUTTEXT || e.kind == GuiLayout_GLYPH ||
        (e.kind == GuiLayout_ITEM && e.state.type == GuiItem_VAR);
}

// The box of the pixels of the picture that show the entry's ink now.
GuiLayoutBox shown_ink(const GuiLayoutRecord& r, const uint8_t* picture, int n)
{
    const GuiLayoutEntry& e = r.entry[n];
    GuiLayoutBox b = NO_BOX;
    if (empty(e.ink))
        return b;
    for (int y = e.ink.y1; y <= e.ink.y2; ++y)
        for (int x = e.ink.x1; x <= e.ink.x2; ++x) {
            if (r.owner[y * GuiConst_DISPLAY_WIDTH + x] != n)
                continue;
            if (((picture[(y / 8) * GuiConst_DISPLAY_WIDTH + x] >> (y % 8)) & 1) != e.state.fg)
                continue;
            const auto cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y);
            b = empty(b) ? GuiLayoutBox{cx, cy, cx, cy}
                         : GuiLayoutBox{std::min(b.x1, cx), std::min(b.y1, cy), std::max(b.x2, cx), std::max(b.y2, cy)};
        }
    return b;
}

// A glyph with another glyph of its font on its row (a row of icons).
bool beside_a_glyph(const GuiLayoutRecord& r, int n)
{
    const GuiLayoutEntry& e = r.entry[n];
    const int count = r.count < GuiConst_LAYOUT_ENTRIES ? r.count : GuiConst_LAYOUT_ENTRIES;
    for (int k = 0; k < count; ++k)
        if (k != n && r.entry[k].kind == GuiLayout_GLYPH && r.entry[k].state.font == e.state.font &&
            r.entry[k].state.y1 == e.state.y1 && !r.entry[k].superseded)
            return true;
    return false;
}

void check_edge(std::vector<LayoutFinding>& out, const LayoutCheckInput& in, const GuiLayoutRecord& r,
                const uint8_t* picture, int n)
{
    const GuiLayoutEntry& e = r.entry[n];
    if (!is_text(e) || e.glyphs_cut > 0 || e.state.fg != 1)
        return;
    const GuiLayoutBox ink = shown_ink(r, picture, n);
    if (empty(ink))
        return;
    const bool value = e.kind == GuiLayout_ITEM && e.state.type == GuiItem_VAR;
    if (ink.x2 == GuiConst_DISPLAY_WIDTH - 1 && value)
        add(out, in, LayoutFinding_EDGE, e, ink, e.text,
            "its ink at " + box_text(ink) + " stands on the panel's last column: leave a column");
    else if (ink.x1 == 0 && (value || (e.kind == GuiLayout_GLYPH && !beside_a_glyph(r, n))))
        add(out, in, LayoutFinding_EDGE, e, ink, e.text,
            "its ink at " + box_text(ink) + " stands on the panel's first column: leave a column");
}

// Another entry whose ink touches the screen-placed entry n's ink.
void check_contact(std::vector<LayoutFinding>& out, const LayoutCheckInput& in, const GuiLayoutRecord& r,
                   const uint8_t* picture, const std::vector<int>& visible, int n)
{
    const GuiLayoutEntry& e = r.entry[n];
    if (!placed_by_screen(e) || e.state.fg != 1 || e.highlighted || empty(e.ink))
        return;
    const int count = r.count < GuiConst_LAYOUT_ENTRIES ? r.count : GuiConst_LAYOUT_ENTRIES;
    int other = -1, touching = 0;
    GuiLayoutBox at = NO_BOX;
    auto dark = [&](int x, int y) { return ((picture[(y / 8) * GuiConst_DISPLAY_WIDTH + x] >> (y % 8)) & 1) != 0; };
    for (int y = e.ink.y1; y <= e.ink.y2; ++y)
        for (int x = e.ink.x1; x <= e.ink.x2; ++x) {
            if (r.owner[y * GuiConst_DISPLAY_WIDTH + x] != n || !dark(x, y))
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= GuiConst_DISPLAY_WIDTH ||
                        ny >= GuiConst_DISPLAY_HEIGHT || !dark(nx, ny))
                        continue;
                    const uint16_t o = r.owner[ny * GuiConst_DISPLAY_WIDTH + nx];
                    if (o >= count || o == n || r.entry[o].superseded || visible[o] == 0 ||
                        !GuiLayout_ShowsInk(r.entry[o]) || r.entry[o].highlighted)
                        continue;
                    // Two the screen places: told once, by the later one.
                    if (o > n && placed_by_screen(r.entry[o]))
                        continue;
                    // Glyphs drawn one beside the other (icons, a row drawn
                    // glyph by glyph) meet as they are drawn.
                    const GuiLayoutEntry& t = r.entry[o];
                    if (e.kind == GuiLayout_GLYPH && t.kind == GuiLayout_GLYPH)
                        continue;
                    // A mark on a drawing of the screen's own lines (a hatch's
                    // panels) stands where the operator placed it.
                    if (t.kind == GuiLayout_LINE && e.kind != GuiLayout_ITEM)
                        continue;
                    // A value and its unit: the text of its structure that
                    // follows it on its row.
                    if (e.kind == GuiLayout_ITEM && t.kind == GuiLayout_ITEM && t.state.type == GuiItem_TEXT &&
                        t.structure == e.structure && t.state.y1 == e.state.y1 && t.glyphs.x1 >= e.glyphs.x2)
                        continue;
                    if (other < 0)
                        other = o;
                    if (o != other)
                        continue;
                    ++touching;
                    const auto cx = static_cast<int16_t>(nx), cy = static_cast<int16_t>(ny);
                    at = empty(at) ? GuiLayoutBox{cx, cy, cx, cy}
                                   : GuiLayoutBox{std::min(at.x1, cx), std::min(at.y1, cy), std::max(at.x2, cx),
                                                  std::max(at.y2, cy)};
                }
        }
    if (other >= 0)
        add(out, in, LayoutFinding_CONTACT, e, at, e.text,
            "its ink touches " + name_of(r.entry[other], in) + " at " + box_text(at) +
                " with no clear pixel between them",
            &r.entry[other]);
}

// The pixels of one character drawn alone in a font and character range,
// on the side.
std::array<uint8_t, GuiConst_DISPLAY_BYTES> drawn_alone(uint8_t font, uint8_t range, uint8_t c)
{
    const DrawingOnTheSide side;
    GuiLib_LayoutRecord = nullptr;
    GuiLib_ClearClipBox();
    std::memset(GuiDisplayBuffer, 0, sizeof side.image);
    const char text[2] = {static_cast<char>(c), '\0'};
    GuiLib_PutText({.x = 20, .y = 30, .font = font, .char_range = static_cast<int8_t>(range), .transparent = 1}, text);
    std::array<uint8_t, GuiConst_DISPLAY_BYTES> out{};
    std::memcpy(out.data(), GuiDisplayBuffer, out.size());
    return out;
}

void check_glyphs(std::vector<LayoutFinding>& out, const LayoutCheckInput& in, const GuiLayoutEntry& e)
{
    if (!is_text(e) || e.kind == GuiLayout_GLYPH)
        return;
    const uint8_t font = e.state.font == 255 ? 0 : e.state.font;
    const GuiFontRecord* f = GuiLib_FontRecord(font);
    if (f == nullptr)
        return;
    std::string told;
    for (const char* p = e.text; *p != '\0'; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        if (c == ' ' || told.find(static_cast<char>(c)) != std::string::npos)
            continue;
        const bool in1 = e.range == 1 && c >= f->FirstChar1 && c <= f->LastChar1;
        const bool in0 = c >= f->FirstChar0 && c <= f->LastChar0;
        if (!in0 && !in1) {
            told += static_cast<char>(c);
            add(out, in, LayoutFinding_GLYPH, e, e.glyphs, e.text,
                "character " + std::to_string(c) + " is not in font " + std::to_string(font) +
                    ": its fallback glyph is drawn");
            continue;
        }
        // A letter with an accent (Latin-1) drawn as a plain letter.
        if (c < 0xC0 || c == 0xD7 || c == 0xF7 || in1)  // the multiplication and division signs are no letters
            continue;
        const auto mine = drawn_alone(font, e.range, c);
        for (uint8_t plain : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
            if (drawn_alone(font, e.range, plain) != mine)
                continue;
            told += static_cast<char>(c);
            add(out, in, LayoutFinding_GLYPH, e, e.glyphs, e.text,
                "character " + std::to_string(c) + " is drawn in font " + std::to_string(font) +
                    " exactly as the plain letter \"" + std::string(1, static_cast<char>(plain)) + "\"");
            break;
        }
    }
}

// The findings that stay, each with its reason: the item by a part of its
// report line (a variable's name, the structure of a screen's own drawing)
// and its text.
struct KnownFinding {
    uint8_t kind;
    const char* name;
    const char* text;
    const char* reason;
};

const KnownFinding known_findings[] = {
    {LayoutFinding_EDGE, " InfoScreenLine3 ", "work order/survey mode only",
     "the system's own text is 127 pixels wide in the message box's font, centred on the panel: no column is left "
     "beside it"},
    // The hatch drawing (structure 198, BriselNavigationScreen): the open
    // hatch in (glyph 32) and out (glyph 33) of a survey marked at one place.
    {LayoutFinding_STALE, "on structure 198 (text", " ",
     "two positions of the survey stand at one place of the hatch drawing: the open hatch out's mark is drawn over "
     "the open hatch in's, the picture holds both"},
};

const KnownFinding* known_finding(const LayoutFinding& f)
{
    for (const KnownFinding& k : known_findings)
        if (k.kind == f.kind && f.text == k.text && f.line.find(k.name) != std::string::npos)
            return &k;
    return nullptr;
}

// A text variable showing a text that was cut when put into it, and a text
// that starts with a name's middle.
void check_text(std::vector<LayoutFinding>& out, const LayoutCheckInput& in, const GuiLayoutRecord& r,
                const GuiLayoutEntry& e)
{
    if (!is_text(e) || e.text[0] == '\0')
        return;
    const size_t length = std::strlen(e.text);
    if (e.kind == GuiLayout_ITEM && e.state.type == GuiItem_VAR && e.state.var_type == GuiVarType_STRING &&
        e.var_entry < GuiConst_LAYOUT_VARIABLES && r.text_put[e.var_entry] > length && length < GuiConst_LAYOUT_TEXT &&
        r.text_put_kept[e.var_entry] == GuiLib_LayoutHash(e.text, length))
        add(out, in, LayoutFinding_FILLED, e, e.glyphs, e.text,
            "a text of " + std::to_string(r.text_put[e.var_entry]) + " characters was put into it, cut to its " +
                std::to_string(length) + " by the variable's size");
    // "..\" before whole names: a path whose first names are left out.
    if (length > 2 && e.text[0] == '.' && e.text[1] == '.' && e.text[2] != '\\')
        add(out, in, LayoutFinding_SLICE, e, e.glyphs, e.text,
            "it starts with \"..\": a cut name shows its start and ends in \"..\"");
}

}  // namespace

std::string layout_widest_number(const GuiItem& item, int64_t min, int64_t max)
{
    if (min > max)
        return "";
    const GuiItem saved = GuiLib_CurItem;
    GuiLib_CurItem = item;
    std::vector<int64_t> candidates{min, max};
    if (min <= 0 && max >= 0)
        candidates.push_back(0);
    const int64_t reach = std::max(max < 0 ? -max : max, min < 0 ? -min : min);
    for (int64_t repunit = 1; repunit <= reach && repunit < 10000000000LL; repunit = repunit * 10 + 1)
        for (int d = 1; d <= 9; ++d) {
            const int64_t v = repunit * d;
            if (v >= min && v <= max)
                candidates.push_back(v);
            if (-v >= min && -v <= max)
                candidates.push_back(-v);
        }
    const GuiFontRecord* font = GuiLib_FontRecord(item.font == 255 ? 0 : item.font);
    std::string best;
    int best_width = -1;
    for (int64_t v : candidates) {
        const int32_t value = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
        if (GuiLib_FormatNumber(value, item.var_type) == 0)
            continue;
        const std::string text = GuiLib_NumberText;
        const int width = GuiLib_TextWidthPixels(text.c_str(), font, item.spacing);
        if (width > best_width) {
            best_width = width;
            best = text;
        }
    }
    GuiLib_CurItem = saved;
    return best;
}

std::vector<LayoutFinding> layout_check(const GuiLayoutRecord& record, const uint8_t* picture,
                                        const LayoutCheckInput& input)
{
    std::vector<LayoutFinding> out;
    const int count = record.count < GuiConst_LAYOUT_ENTRIES ? record.count : GuiConst_LAYOUT_ENTRIES;
    std::vector<int> visible(static_cast<size_t>(count), 0);
    for (int n = 0; n < count; ++n)
        visible[static_cast<size_t>(n)] = visible_pixels(record, picture, n);
    for (int n = 0; n < count; ++n) {
        const GuiLayoutEntry& e = record.entry[n];
        const int shown = visible[static_cast<size_t>(n)];
        // Drawn again as the same item: what the earlier drawing left is
        // still part of the picture.
        if (e.superseded && shown == 0)
            continue;
        // Cleared away by what came later: no longer part of the picture;
        // hidden whole under a dark box or fill it is.
        const bool wiped = e.hit_pixels > 0 && shown == 0 && !e.hit_dark;
        if (wiped) {
            if (glyph_of_a_row(record, visible, n))
                add(out, input, LayoutFinding_OVERLAP, e, e.hit, e.text,
                    "one glyph of a row drawn glyph by glyph, erased whole by the back box or fill of " +
                        name_of(record.entry[e.hit_by], input) + " while its neighbour stands, at " + box_text(e.hit),
                    &record.entry[e.hit_by]);
            continue;
        }
        if (e.superseded) {
            if (GuiLayout_ShowsInk(e) && e.hit_by != GuiLayout_NONE && e.hit_by < count && reads(e))
                add(out, input, LayoutFinding_OVERLAP, e, e.hit, e.text,
                    std::string("partly erased by ") + name_of(record.entry[e.hit_by], input) + " and drawn again, " +
                        std::to_string(shown) + " pixel(s) of the earlier drawing left",
                    &record.entry[e.hit_by]);
            continue;
        }
        // A text in the background's colour on no box of its own erases.
        const bool eraser = e.state.fg == 0 && empty(e.back) && !e.highlighted;
        if (is_text(e) && e.glyphs_cut > 0 && !eraser) {
            const bool edge = !inside(e.first_cut, PANEL);
            add(out, input, LayoutFinding_CUT, e, e.first_cut, e.text,
                std::to_string(e.glyphs_cut) + " glyph(s) cut by " + (edge ? "the panel's edge" : "its clip box") +
                    ", the first at " + box_text(e.first_cut) +
                    (edge ? std::string() : ", clip box " + box_text(e.clip)));
        }
        // Lines crossing lines are a drawing; a text or a picture taken is a fault.
        if (GuiLayout_ShowsInk(e) && e.hit_by != GuiLayout_NONE && e.hit_by < count && (shown > 0 || e.hit_dark) &&
            (reads(e) || reads(record.entry[e.hit_by]) || shown == 0) &&
            !(input.skip_moved_overlaps && (e.moved || record.entry[e.hit_by].moved))) {
            const GuiLayoutEntry& o = record.entry[e.hit_by];
            add(out, input, LayoutFinding_OVERLAP, e, e.hit, e.text,
                std::string(shown == 0          ? "hidden whole under the dark back box or fill of "
                                : e.hit_by_back ? "erased by the back box or fill of "
                                                : "drawn over by ") +
                    name_of(o, input) + ", " + std::to_string(e.hit_pixels) + " pixel(s) at " + box_text(e.hit),
                &o);
        }
        if (e.highlighted && GuiLayout_ShowsInk(e)) {
            // Drawn in the background's colour, a glyph's side stroke on the
            // left or right edge of its highlight melts into the background
            // (a digit seems to stand outside its box): the box needs a
            // column of its own beside the ink.
            const GuiLayoutBox& own = is_text(e) ? e.glyphs : e.ink;
            const GuiLayoutBox room{static_cast<int16_t>(e.highlight.x1 + 1), e.highlight.y1,
                                    static_cast<int16_t>(e.highlight.x2 - 1), e.highlight.y2};
            if (!empty(own) && !inside(own, room))
                add(out, input, LayoutFinding_HIGHLIGHT, e, own, e.text,
                    empty(e.highlight) ? "drawn highlighted with no highlight box: its text at " + box_text(own) +
                            " shows in the background's colour"
                                       : "the highlight box " + box_text(e.highlight) + " does not cover its text at " +
                            box_text(own));
        }
        if (e.kind == GuiLayout_INVERT) {
            // A marker or blinking box shown an odd number of times is on show.
            int times = 0;
            for (int k = n; k < count; ++k) {
                const GuiLayoutEntry& o = record.entry[k];
                if (o.kind == GuiLayout_INVERT && std::memcmp(&o.highlight, &e.highlight, sizeof e.highlight) == 0)
                    ++times;
            }
            if (times % 2 == 1)
                for (int k = 0; k < n; ++k) {
                    const GuiLayoutEntry& t = record.entry[k];
                    const GuiLayoutBox& own = is_text(t) ? t.glyphs : t.ink;
                    if (!t.superseded && is_text(t) && visible[static_cast<size_t>(k)] > 0 && meets(own, e.highlight) &&
                        !inside(own, e.highlight))
                        add(out, input, LayoutFinding_HIGHLIGHT, t, own, t.text,
                            "the inverted box " + box_text(e.highlight) + " does not cover its text at " +
                                box_text(own));
                }
        }
        if (e.kind == GuiLayout_ITEM && e.state.type == GuiItem_VAR)
            check_fit(out, input, e);
        if (shown > 0) {
            check_glyphs(out, input, e);
            check_text(out, input, record, e);
            // Placed by a variable, an item's review place is not its place.
            if (!(input.skip_moved_overlaps && e.moved)) {
                check_edge(out, input, record, picture, n);
                check_contact(out, input, record, picture, visible, n);
            }
        }
    }
    check_stale(out, input, record, picture, count);
    std::vector<LayoutFinding> left;
    for (LayoutFinding& f : out) {
        const KnownFinding* k = known_finding(f);
        if (k == nullptr) {
            left.push_back(std::move(f));
            continue;
        }
        f.line += std::string(" (known: ") + k->reason + ")";
        if (input.known != nullptr)
            input.known->push_back(std::move(f));
    }
    return left;
}

std::string layout_report(const std::vector<LayoutFinding>& findings)
{
    std::string s;
    for (const LayoutFinding& f : findings)
        s += f.line + "\n";
    return s;
}
