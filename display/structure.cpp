// structure.cpp: decoding and interpreting screen structures.  See
// structure.h.
#include "display/structure.h"

#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/layout_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

// Turns compact structure bytes into drawn screens and keeps them current. GuiLib_PresentStructure
// resets the item state and runs a structure: each item is decoded into GuiLib_CurItem, gets its
// coordinates and variable, and is drawn, with sub-structures handled by recursion. That run also
// records auto-redraw items, cursor fields and scroll parts, which GuiLib_UpdateScreen and the
// cursor and scroll functions later replay from copies. Items inherit much of their state from the
// item before, so the order of decoding matters. A list needs GuiLib_ScrollSetup before its
// structure is presented.
GuiItem GuiLib_CurItem;
GuiAutoRedrawRecord GuiLib_AutoRedraw[GuiConst_AUTOREDRAW_MAX];
int GuiLib_AutoRedrawCount = 0;
GuiCursorField GuiLib_CursorFields[GuiConst_CURSOR_FIELDS];
bool GuiLib_CursorFieldsEnabled = false;
uint16_t GuiLib_CurrentStructure = 0xFFFF;
int16_t GuiLib_ActiveCursorFieldNo = 0;
int16_t GuiLib_MemoryX[3];
int16_t GuiLib_MemoryY[3];
GuiScrollElements GuiLib_Scroll;
int16_t GuiLib_ScrollVisibleLines = 0;
int16_t GuiLib_ScrollLineCount = 0;
int16_t GuiLib_ScrollActiveLine = -1;
int16_t GuiLib_ScrollTopLine = 0;
// Called with a line number just before that line is drawn, so that the variables its items show
// can be filled for it.
static GuiScrollLineCallback scroll_callback = nullptr;

// The blinking box and the marker: boxes inverted in place.
struct InvertedBox {
    int16_t x1, y1, x2, y2;
    uint8_t period;  // updates per inversion, 0 off (blinking box)
    uint8_t countdown;
    bool inverted;  // phase (blinking box) or shown (marker)
};
static InvertedBox blink_box{};
static InvertedBox marker{};
static void invert_box(InvertedBox& box);
static bool scroll_ready();

// Views without ownership: tables handed to GuiLib_UseDesignTables must stay alive while they are
// in use.
static std::span<const uint8_t* const> structures_in_use{GuiStructureTable};
static std::span<const void* const> variables_in_use{GuiVarTable};
static std::span<const uint16_t> variable_sizes_in_use{GuiVarSizeTable};
static GuiItemObserver item_observer = nullptr;
// The structure and place of the item run_structure draws (layout record).
static uint16_t layout_structure = GuiLayout_NONE;
static uint16_t layout_index = GuiLayout_NONE;
static bool layout_moved = false;

// The one read position of the decoder. It is shared by nested runs, so whoever starts a run has
// to save and restore it.
static const uint8_t* read_pos = nullptr;
// True only during the run of GuiLib_PresentStructure. It keeps later redraws through
// GuiLib_DrawItem from filing the same items again.
static bool presenting = false;
// Colour inversion in force. It outlives a single item, so that the items of a sub-structure
// inherit it from the active cursor field around them.
static bool inverted = false;
static bool drawing_enabled = true;
static bool in_template = false;
// The first field met in drawing order, the fallback when the requested field is not on the
// screen.
static int first_cursor_field = -1;
static bool active_field_drawn = false;
// 0 for a base screen, one more for each structure laid over it. Each auto-redraw record keeps the
// level it was made at.
static uint8_t overlay_level = 0;
static uint16_t overlay_structure = 0xFFFF;

// What the decoder read of the item beyond the item state: the raw
// coordinates and how to resolve them.
struct RawItem {
    uint8_t header[5];
    int16_t coord[4];  // x1, y1, x2, y2 as stored (0 when absent)
    uint8_t coord_var_type[4];
    uint8_t mem1, mem2;  // point memory bytes (0 when absent)
    uint8_t scroll_role;
};
// Overwritten by every decoded item, those of sub-structures included, so run_structure has to
// finish with it before it draws the item.
static RawItem raw;

// Limit of the recursion of sub-structures: the design compiler refuses
// cycles, the engine still stops a damaged table from recursing forever.
constexpr int MAX_NESTING = 16;
static int nesting = 0;
// Items one run decodes at most, sub-structures included: a damaged table
// whose structures run each other many times over ends in bounded time.
// The designed screens run a few hundred.
constexpr int MAX_ITEMS_PER_RUN = 8192;
static int items_left = MAX_ITEMS_PER_RUN;

static uint8_t rd8() { return *read_pos++; }
static uint16_t rd16()
{
    // Low byte first, put together from single bytes because the structure data need not be
    // aligned.
    const uint16_t v = static_cast<uint16_t>(read_pos[0] | (read_pos[1] << 8));
    read_pos += 2;
    return v;
}

void GuiLib_SetReadPosition(const uint8_t* position) { read_pos = position; }
const uint8_t* GuiLib_ReadPosition() { return read_pos; }
bool GuiLib_DrawingEnabled() { return drawing_enabled; }
void GuiLib_SetItemObserver(GuiItemObserver observer) { item_observer = observer; }

void GuiLib_UseDesignTables(std::span<const uint8_t* const> structures, std::span<const void* const> variables,
                            std::span<const uint16_t> variable_sizes)
{
    // An empty span selects the built-in table again, separately for each of the three.
    structures_in_use = structures.empty() ? std::span<const uint8_t* const>{GuiStructureTable} : structures;
    variables_in_use = variables.empty() ? std::span<const void* const>{GuiVarTable} : variables;
    variable_sizes_in_use = variable_sizes.empty() ? std::span<const uint16_t>{GuiVarSizeTable} : variable_sizes;
    GuiLib_ForgetStructureTexts();
}

std::span<const void* const> GuiLib_VariablesInUse() { return variables_in_use; }
std::span<const uint16_t> GuiLib_VariableSizesInUse() { return variable_sizes_in_use; }

const uint8_t* GuiLib_GetStructure(int structure)
{
    // Callers must test the result: a number outside the table gives nullptr.
    if (structure < 0 || static_cast<size_t>(structure) >= structures_in_use.size())
        return nullptr;
    return structures_in_use[static_cast<size_t>(structure)];
}

static bool type_in(uint8_t type, std::initializer_list<uint8_t> types)
{
    for (uint8_t t : types)
        if (t == type)
            return true;
    return false;
}

// Skips a NUL-terminated text and returns its length.
static uint16_t skip_text()
{
    const size_t length = strlen(reinterpret_cast<const char*>(read_pos));
    read_pos += length + 1;
    return static_cast<uint16_t>(length);
}

// Decodes one item at read_pos into GuiLib_CurItem and raw: five header bytes, then optional parts
// in a fixed order, announced by the type and by header bits. A part that is present must be
// consumed even if this type ignores its value, or all later bytes are read out of step. Many
// fields absent from the data keep the value of the previous item; flags such as underline are set
// anew.
void GuiLib_DecodeItem(int16_t language)
{
    GuiItem& it = GuiLib_CurItem;
    if (language < 0 || language >= GuiConst_LANGUAGE_COUNT)
        language = 0;
    for (uint8_t& h : raw.header)
        h = rd8();
    const uint8_t h0 = raw.header[0], h2 = raw.header[2], h3 = raw.header[3], h4 = raw.header[4];
    const uint8_t type = h0 & 0x0F;
    // Kept because the foreground is changed first, while background code 4 means the foreground
    // before this item. With fg 1 and bg 0, code 4 for both gives fg 0 and bg 1, a clean exchange.
    const uint8_t fg_before = it.fg;
    it.type = type;
    it.flags |= GuiItemFlag_VALID;

    if (type == GuiItem_TEXT || type == GuiItem_TEXTBLOCK) {
        if (h4 & 0x80) {
            it.flags |= GuiItemFlag_ALLLANG;
            // The texts of all languages follow one another, so the loop walks through every one,
            // even after the wanted text, to leave read_pos behind the last.
            for (int l = 0; l < GuiConst_LANGUAGE_COUNT; ++l) {
                const uint8_t* t = read_pos;
                const uint16_t n = skip_text();
                if (l == language) {
                    it.text = t;
                    it.text_length = n;
                }
            }
        } else {
            it.flags &= static_cast<uint8_t>(~GuiItemFlag_ALLLANG);
            it.text = read_pos;
            it.text_length = skip_text();
        }
    }
    if (type_in(type, {0, 5, 6, 8, 11})) {
        const uint8_t b = rd8();
        // 255 keeps the inherited font; any other value is stored one lower than the font number,
        // so 0 selects font 1.
        if (b != 255)
            it.font = static_cast<uint8_t>(b + 1);
    }
    if (type_in(type, {0, 8, 11}))
        it.charset = static_cast<int8_t>(rd8());
    if (type_in(type, {6, 8}))
        it.var_type = rd8();
    if (type == GuiItem_FRAME) {
        const uint8_t w = rd8();
        it.line_width = w == 0 ? 1 : w;
    }
    if (type == GuiItem_STRUCTARRAY) {
        it.index_min = rd8();
        it.index_max = rd8();
    }
    if (type == GuiItem_FORMATTER) {
        const uint8_t f = rd8();
        // Four settings packed in one byte. 0x2D, for example, gives format 1, sign on, leading
        // zeros on and alignment 2.
        it.fmt_format = f & 3;
        it.flags = static_cast<uint8_t>((it.flags & ~(GuiItemFlag_SIGN | GuiItemFlag_ZEROS)) |
                                        ((f & 4) ? GuiItemFlag_SIGN : 0) | ((f & 8) ? GuiItemFlag_ZEROS : 0));
        it.fmt_alignment = (f >> 4) & 3;
        it.fmt_width = rd8();
        it.fmt_decimals = rd8();
    }
    if (type_in(type, {5, 6, 10}))
        it.struct_or_bitmap = rd16();
    raw.mem1 = (h0 & 0x10) ? rd8() : 0;
    raw.mem2 = (h0 & 0x20) ? rd8() : 0;
    // The style byte is read whenever its bit is set, but only the listed types keep it; the
    // others get 0.
    const uint8_t style = (h0 & 0x40) ? rd8() : 0;
    it.style = type_in(type, {0, 5, 6, 8, 11}) ? style : 0;
    int16_t box_width = 0;
    if (h0 & 0x80) {
        box_width = static_cast<int16_t>(rd16());
        it.box_above = rd8();
        it.box_below = rd8();
    }
    // The width is not inherited: without the box part it becomes 0 for these types, while
    // box_above and box_below keep their old values.
    if (type_in(type, {0, 5, 6, 8}))
        it.box_width = box_width;
    // The low four bits of h2 tell which coordinates are stored, the high four which of them also
    // add a variable. 0x13 means x1 and y1 are stored and x1 has a variable, whose type byte
    // follows the coordinates.
    for (int i = 0; i < 4; ++i)
        raw.coord[i] = (h2 & (1 << i)) ? static_cast<int16_t>(rd16()) : 0;
    for (int i = 0; i < 4; ++i)
        raw.coord_var_type[i] = (h2 & (0x10 << i)) ? rd8() : 0;
    // The type of the watched variable. Types 6 and 8 have already read theirs above and must not
    // read a second byte.
    if ((h4 & 0x20) && type_in(type, {0, 1, 2, 3, 4, 5, 10, 11}))
        it.var_type = rd8();
    // Read as signed, so a stored 255 means no cursor field.
    const int cursor = (h4 & 0x40) ? static_cast<int8_t>(rd8()) : -1;
    raw.scroll_role = (h4 >> 2) & 3;
    // The pitch goes straight into the scroll state, since run_structure divides by it as soon as
    // this item is placed.
    if (raw.scroll_role == 3)
        GuiLib_Scroll.line_pitch = rd8();

    if (type_in(type, {0, 1, 2, 3, 4, 5, 6, 8, 11})) {
        // Code 4 takes the inherited background, which is still unchanged at this point; codes not
        // listed keep the foreground.
        switch (h3 & 7) {
        case 1: it.fg = 1; break;
        case 2: it.fg = 0; break;
        case 4: it.fg = it.bg; break;
        default: break;
        }
    }
    if (type_in(type, {0, 3, 5, 6, 8, 11})) {
        switch ((h3 >> 3) & 7) {
        case 1:
            it.bg = 1;
            it.flags &= static_cast<uint8_t>(~GuiItemFlag_TRANSPARENT);
            break;
        case 2:
            it.bg = 0;
            it.flags &= static_cast<uint8_t>(~GuiItemFlag_TRANSPARENT);
            break;
        case 4:
            it.bg = fg_before;
            it.flags &= static_cast<uint8_t>(~GuiItemFlag_TRANSPARENT);
            break;
        case 5: it.flags |= GuiItemFlag_TRANSPARENT; break;
        default: break;
        }
    }
    // 0 means inherit, here for the alignment and below for the spacing.
    if (type != GuiItem_DOT && type != GuiItem_FORMATTER && (h3 >> 6) != 0)
        it.alignment = h3 >> 6;
    if (type_in(type, {0, 5, 6, 8, 11})) {
        if ((h4 & 3) != 0)
            it.spacing = h4 & 3;
        it.flags =
            static_cast<uint8_t>((it.flags & ~GuiItemFlag_UNDERLINE) | ((h4 & 0x10) ? GuiItemFlag_UNDERLINE : 0));
    }
    // Set or cleared for every item, never inherited; otherwise one auto-redraw item would turn
    // all its followers into records.
    if (type_in(type, {0, 1, 2, 3, 4, 5, 6, 8, 10, 11}) && (h4 & 0x20))
        it.flags |= GuiItemFlag_AUTOREDRAW;
    else
        it.flags &= static_cast<uint8_t>(~GuiItemFlag_AUTOREDRAW);
    it.cursor_field = type_in(type, {0, 1, 2, 3, 4, 5, 6, 8, 11}) ? static_cast<int8_t>(cursor) : -1;
}

// The next GuiVarTable entry of a structure run; nullptr when empty or past
// the table.
struct VarCursor {
    unsigned index;
};
static const void* take_var(VarCursor& vc, uint16_t* size = nullptr)
{
    // The index advances even when the entry is empty or past the table. Entries are matched to
    // items purely by order, so a skipped step would give every later item the wrong variable.
    const unsigned i = vc.index++;
    if (i >= variables_in_use.size()) {
        if (size)
            *size = 0;
        return nullptr;
    }
    // A variable without a size entry gets size 0; as a text it then shows no characters, and as a
    // record it counts as changed at every update.
    if (size)
        *size = i < variable_sizes_in_use.size() ? variable_sizes_in_use[i] : 0;
    return variables_in_use[i];
}

// Resolves one coordinate: raw value, variable offset, memory add, the
// reference, memory store.  16-bit wrapping arithmetic.
static int16_t resolve(int k, VarCursor& vc, uint8_t mem, int16_t* memories, int16_t ref_start, int16_t ref_low,
                       int16_t ref_high)
{
    uint16_t v = static_cast<uint16_t>(raw.coord[k]);
    // The entry is consumed whenever the bit is set; an empty one just adds nothing.
    if (raw.header[2] & (0x10 << k)) {
        uint16_t size = 0;
        const void* var = take_var(vc, &size);
        if (var != nullptr)
            v = static_cast<uint16_t>(v + static_cast<uint16_t>(GuiLib_ReadVariable(var, raw.coord_var_type[k], size)));
    }
    // The low two bits name the memory to add, the next two the memory to store into, each 1 to 3
    // or 0 for none. A value of 9 (binary 1001) adds memory 1 and stores into memory 2.
    const int add = mem & 3, store = (mem >> 2) & 3;
    if (add)
        v = static_cast<uint16_t>(v + static_cast<uint16_t>(memories[add - 1]));
    // Two bits per coordinate: 0 is absolute, 1 counts from the start reference, 2 and 3 from the
    // low and high edge of the previous item. A raw 5 with code 3 and a previous right edge of 41
    // gives 46.
    switch ((raw.header[1] >> (2 * k)) & 3) {
    case 1: v = static_cast<uint16_t>(v + static_cast<uint16_t>(ref_start)); break;
    case 2: v = static_cast<uint16_t>(v + static_cast<uint16_t>(ref_low)); break;
    case 3: v = static_cast<uint16_t>(v + static_cast<uint16_t>(ref_high)); break;
    default: break;
    }
    // Stored after the reference is added, so the memory holds an absolute position, but before
    // run_structure shifts the item for its alignment.
    if (store)
        memories[store - 1] = static_cast<int16_t>(v);
    return static_cast<int16_t>(v);
}

static void run_structure(const uint8_t* structure, uint8_t draw_mode);

// The compared size of a record's variable: 0 without one, the type's size,
// and for a text its declared size limited to the record's 101 bytes.
static uint16_t record_value_size(const GuiItem& it)
{
    if (it.var == nullptr)
        return 0;
    if (it.var_type == GuiVarType_STRING) {
        if (it.var_size == 0)
            return 0;
        return it.var_size < GuiConst_TEXTVAR_MAX + 1 ? it.var_size : GuiConst_TEXTVAR_MAX + 1;
    }
    const uint16_t n = GuiLib_VariableValueSize(it.var, it.var_type, it.var_size);
    // A type wider than the variable compares nothing (redrawn every update).
    return n <= it.var_size && n < sizeof GuiAutoRedrawRecord::value ? n : 0;
}

// Characters of a record's text variable, read within the record's size.
static size_t record_text_length(const GuiAutoRedrawRecord& r)
{
    // The caller must have ruled out a value_size of 0: the bound would become -1 and turn into a
    // huge size_t.
    return strnlen(static_cast<const char*>(r.item.var), static_cast<size_t>(r.value_size - 1));
}

// Copies the variable's value into the record: a text within the record's
// size with its NUL, any other value over its size.
static void store_value(GuiAutoRedrawRecord& r)
{
    if (r.item.var == nullptr || r.value_size == 0)
        return;
    if (r.item.var_type == GuiVarType_STRING) {
        const size_t n = record_text_length(r);
        // n is at most value_size - 1, which leaves room for the NUL behind it.
        memcpy(r.value, r.item.var, n);
        r.value[n] = 0;
    } else {
        memcpy(r.value, r.item.var, r.value_size);
    }
}

// Runs a sub-structure by number and puts the read position back, so that the calling structure
// continues with its next item. The number 0xFFFF, a number without a structure and a call at the
// nesting limit draw nothing.
static void run_numbered(uint16_t number, uint8_t draw_mode)
{
    if (number == 0xFFFF)
        return;
    const uint8_t* s = GuiLib_GetStructure(number);
    if (s == nullptr || nesting >= MAX_NESTING)
        return;
    const uint8_t* saved = read_pos;
    ++nesting;
    run_structure(s, draw_mode);
    --nesting;
    read_pos = saved;
}

static void swap_colours(GuiItem& it) { std::swap(it.fg, it.bg); }

// Draws GuiLib_CurItem, whose coordinates and variable must already be resolved. Mode 0 forces
// normal colours and mode 1 inverted ones; mode 2 keeps the current state but inverts the active
// cursor field. Sub-structures are run in the same mode. While a structure is being presented, the
// item is also filed as a cursor field or auto-redraw record, before any colour swap, so that the
// copies hold the designed colours.
void GuiLib_DrawItem(uint8_t draw_mode)
{
    GuiItem& it = GuiLib_CurItem;
    GuiLib_CurFont = GuiLib_FontRecord(it.font == 255 ? 0 : it.font);
    const bool is_field =
        GuiLib_CursorFieldsEnabled && it.cursor_field >= 0 && it.cursor_field < GuiConst_CURSOR_FIELDS;
    const bool active = is_field && it.cursor_field == GuiLib_ActiveCursorFieldNo;
    if (active)
        active_field_drawn = true;
    int record = -1;
    if (presenting) {
        if (is_field) {
            if (first_cursor_field < 0)
                first_cursor_field = it.cursor_field;
            // Items of a sub-structure inside this field copy cursor_enclosing into their own
            // records, which lets GuiLib_UpdateScreen highlight them together with the field. The
            // count tells the end of this function when the outermost field is finished.
            ++it.cursor_nesting;
            it.cursor_enclosing = it.cursor_field;
            it.flags =
                static_cast<uint8_t>((it.flags & ~GuiItemFlag_SCROLLLINE) | (in_template ? GuiItemFlag_SCROLLLINE : 0));
            if (in_template)
                GuiLib_Scroll.cursor_in_line = true;
            GuiLib_CursorFields[it.cursor_field].valid = true;
            GuiLib_CursorFields[it.cursor_field].item = it;
        }
        // When the table is full the item is still drawn, but later updates will not refresh it.
        if ((it.flags & GuiItemFlag_AUTOREDRAW) && GuiLib_AutoRedrawCount < GuiConst_AUTOREDRAW_MAX) {
            record = GuiLib_AutoRedrawCount++;
            GuiAutoRedrawRecord& r = GuiLib_AutoRedraw[record];
            r.valid = true;
            r.item = it;
            r.item.flags =
                static_cast<uint8_t>((it.flags & ~GuiItemFlag_SCROLLLINE) | (in_template ? GuiItemFlag_SCROLLLINE : 0));
            r.overlay_level = overlay_level;
            r.value_size = 0;
        }
    }
    // In mode 2 nothing switches the inversion off here, so it carries through every item of an
    // active field's sub-structure.
    if (draw_mode == 1)
        inverted = true;
    else if (draw_mode == 0)
        inverted = false;
    else if (active)
        inverted = true;
    bool swapped = false;
    // Swapped in the shared item for the time of drawing and swapped back afterwards, because the
    // next item inherits these colours.
    if (inverted) {
        swap_colours(it);
        swapped = true;
    }
    const bool layout_on = GuiLib_LayoutRecord != nullptr;
    if (layout_on)
        layout_item_begin(it, layout_structure, layout_index, inverted, layout_moved);

    switch (it.type) {
    case GuiItem_TEXT: {
        GuiLib_DrawItemBackBox();
        int8_t range = it.charset;
        // Character set -1 means the default: that of the current language for a text stored in
        // all languages, that of language 0 for a text stored once.
        if (range == -1)
            range = static_cast<int8_t>(GuiCharSetTable[(it.flags & GuiItemFlag_ALLLANG) ? GuiLib_LanguageIndex : 0]);
        GuiLib_SetCharSet(static_cast<uint8_t>(range));
        GuiLib_DrawItemText(it.text, it.text_length);
        break;
    }
    case GuiItem_DOT:
        if (drawing_enabled)
            GuiLib_SetPixel(it.x1, it.y1, it.fg);
        break;
    case GuiItem_LINE:
        if (drawing_enabled)
            GuiLib_DrawLine(it.x1, it.y1, it.x2, it.y2, it.fg);
        break;
    case GuiItem_FRAME: {
        // A frame with reversed corners is skipped whole, border and filling.
        if (!drawing_enabled || it.x1 > it.x2 || it.y1 > it.y2)
            break;
        const int16_t w = it.line_width;
        if (w <= 1) {
            GuiLib_DrawFrame(it.x1, it.y1, it.x2, it.y2, it.fg);
        } else {
            // A thick border is four filled bars growing inwards: with x1 = 10 and w = 2 the left
            // bar covers columns 10 and 11. The bars overlap in the corners, which does no harm in
            // a single colour.
            GuiLib_FillArea(it.x1, it.y1, static_cast<int16_t>(it.x1 + w - 1), it.y2, it.fg);
            GuiLib_FillArea(static_cast<int16_t>(it.x2 - w + 1), it.y1, it.x2, it.y2, it.fg);
            GuiLib_FillArea(it.x1, it.y1, it.x2, static_cast<int16_t>(it.y1 + w - 1), it.fg);
            GuiLib_FillArea(it.x1, static_cast<int16_t>(it.y2 - w + 1), it.x2, it.y2, it.fg);
        }
        // The inside is filled only for an opaque item and only if something is left between the
        // borders. With w = 2 and x from 0 to 4 one column remains, column 2; with x from 0 to 3
        // none does.
        if (!(it.flags & GuiItemFlag_TRANSPARENT) && 2 * w <= it.x2 - it.x1 && 2 * w <= it.y2 - it.y1) {
            const GuiLayoutBackScope back(it.x1 + w, it.y1 + w, it.x2 - w, it.y2 - w);
            GuiLib_FillArea(static_cast<int16_t>(it.x1 + w), static_cast<int16_t>(it.y1 + w),
                            static_cast<int16_t>(it.x2 - w), static_cast<int16_t>(it.y2 - w), it.bg);
        }
        break;
    }
    case GuiItem_BLOCK:
        if (drawing_enabled)
            GuiLib_FillArea(it.x1, it.y1, it.x2, it.y2, it.fg);
        break;
    case GuiItem_STRUCTURE:
    case GuiItem_STRUCTARRAY: {
        GuiLib_DrawItemBackBox();
        uint16_t number = it.struct_or_bitmap;
        if (it.type == GuiItem_STRUCTARRAY) {
            const int32_t v = GuiLib_ReadVariable(it.var, it.var_type, it.var_size);
            // Only a value within index_min..index_max picks a structure. With base number 40,
            // index_min 3 and a value of 5, structure 42 is run; outside the range the back box is
            // all that is drawn.
            if (number == 0xFFFF || v < it.index_min || v > it.index_max)
                break;
            number = static_cast<uint16_t>(number + (v - it.index_min));
        }
        // The items of the sub-structure swap their own colours.
        if (swapped) {
            swap_colours(it);
            swapped = false;
        }
        run_numbered(number, draw_mode);
        break;
    }
    case GuiItem_CLIPRECT:
        if (!drawing_enabled)
            break;
        // A rectangle of the full display size means no clipping, so the clip box is dropped
        // instead of set.
        if (it.x1 == 0 && it.y1 == 0 && it.x2 == GuiConst_DISPLAY_WIDTH - 1 && it.y2 == GuiConst_DISPLAY_HEIGHT - 1)
            GuiLib_ClearClipBox();
        else
            GuiLib_SetClipBox(it.x1, it.y1, it.x2, it.y2);
        break;
    case GuiItem_VAR: {
        GuiLib_DrawItemBackBox();
        GuiLib_SetCharSet(static_cast<uint8_t>(it.charset == -1 ? GuiCharSetTable[GuiLib_LanguageIndex] : it.charset));
        if (it.var_type == GuiVarType_STRING) {
            // Bounded by the variable's own size: a text that lost its NUL
            // never reads past its array.
            const uint16_t chars = it.var_size > 0 ? static_cast<uint16_t>(it.var_size - 1) : 0;
            const uint16_t bound = chars < GuiConst_TEXTVAR_MAX ? chars : GuiConst_TEXTVAR_MAX;
            const size_t n = it.var ? strnlen(static_cast<const char*>(it.var), bound) : 0;
            GuiLib_DrawItemText(static_cast<const uint8_t*>(it.var), static_cast<int>(n));
        } else {
            const uint8_t n = GuiLib_FormatNumber(GuiLib_ReadVariable(it.var, it.var_type, it.var_size), it.var_type);
            GuiLib_DrawItemText(reinterpret_cast<const uint8_t*>(GuiLib_NumberText), n);
        }
        break;
    }
    case GuiItem_BITMAP:
        if (drawing_enabled && it.struct_or_bitmap < GuiConst_BITMAP_COUNT)
            GuiLib_DrawBitmap(static_cast<uint8_t>(it.struct_or_bitmap), it.x1, it.y1);
        break;
    default: break;
    }
    GuiItem& after = GuiLib_CurItem;  // a sub-structure may have changed it
    if (swapped)
        swap_colours(after);
    if (presenting) {
        if (record >= 0) {
            GuiAutoRedrawRecord& r = GuiLib_AutoRedraw[record];
            // Taken from the record's own copy, because after a sub-structure GuiLib_CurItem
            // describes the last inner item.
            r.value_size = record_value_size(r.item);
            store_value(r);
        }
        // Only when the outermost field closes do later items stop belonging to a cursor field.
        if (is_field && after.cursor_nesting > 0 && --after.cursor_nesting == 0)
            after.cursor_enclosing = -1;
    }
    // The inversion belongs to this field alone; left on, it would invert the rest of the screen.
    if (draw_mode == 2 && active)
        inverted = false;
    if (layout_on)
        layout_item_end();
}

// The rows first..last of a run of rows that lie on the display (empty when
// first > last); shapes are cut to the display before their pixel loops, so
// a damaged coordinate costs no time.
struct RowRange {
    int first, last;
};
static RowRange rows_on_display(int first, int last)
{
    return {std::max(first, 0), std::min(last, GuiConst_DISPLAY_HEIGHT - 1)};
}

// The arrows and separator lines of the scroll bar, in the bar's colour.
static void draw_scroll_arrows()
{
    const GuiScrollElements& b = GuiLib_Scroll;
    // The arrow height is half the bar width. For a bar from column 0 to 8, w is 8 and h is 4: row
    // 0 covers columns 1 to 7 and row 3 only column 4, the tip.
    const int w = static_cast<int16_t>(b.bar_x2 - b.bar_x1), h = static_cast<int16_t>(w / 2);
    // Arrow row i lies at y1 + h - i (up) and y2 - h + i (down).
    const RowRange up = rows_on_display(b.bar_y1 + 1, b.bar_y1 + h);
    for (int y = up.first; y <= up.last; ++y) {
        const int i = b.bar_y1 + h - y;
        GuiLib_DrawHorizontalLine(static_cast<int16_t>(b.bar_x1 + i + 1), static_cast<int16_t>(b.bar_x1 + w - i - 1),
                                  static_cast<int16_t>(y), b.bar_fg);
    }
    const RowRange down = rows_on_display(b.bar_y2 - h, b.bar_y2 - 1);
    for (int y = down.first; y <= down.last; ++y) {
        const int i = y - (b.bar_y2 - h);
        GuiLib_DrawHorizontalLine(static_cast<int16_t>(b.bar_x1 + i + 1), static_cast<int16_t>(b.bar_x1 + w - i - 1),
                                  static_cast<int16_t>(y), b.bar_fg);
    }
    // The separators lie h + 2 rows from each end; GuiLib_DrawScrollBar clears only the rows
    // between them.
    GuiLib_DrawHorizontalLine(b.bar_x1, b.bar_x2, static_cast<int16_t>(b.bar_y1 + h + 2), b.bar_fg);
    GuiLib_DrawHorizontalLine(b.bar_x1, b.bar_x2, static_cast<int16_t>(b.bar_y2 - h - 2), b.bar_fg);
}

// Decodes, places and draws the items of one structure. The data begin with the index of its first
// variable (two bytes) and the item count, followed by the items. A nested run works on the same
// GuiLib_CurItem, so colours, font and position references left by a sub-structure are inherited
// by the next item outside it.
static void run_structure(const uint8_t* structure, uint8_t draw_mode)
{
    GuiItem& it = GuiLib_CurItem;
    VarCursor vc{static_cast<unsigned>(structure[0] | (structure[1] << 8))};
    const int count = structure[2];
    uint16_t number = GuiLayout_NONE;
    // The layout record wants a structure number, but only the pointer is known here, so the table
    // is searched, and only while a layout is being recorded.
    if (GuiLib_LayoutRecord != nullptr)
        for (size_t k = 0; k < structures_in_use.size(); ++k)
            if (structures_in_use[k] == structure)
                number = static_cast<uint16_t>(k);
    read_pos = structure + 3;
    // Refilled only by an outermost run; nested runs draw on the same budget, which is what bounds
    // the total.
    if (nesting == 0)
        items_left = MAX_ITEMS_PER_RUN;
    for (int i = 0; i < count && items_left > 0; ++i, --items_left) {
        GuiLib_DecodeItem(GuiLib_LanguageIndex);
        // Kept in a local variable, since a sub-structure run by GuiLib_DrawItem leaves its own
        // type in the shared item.
        const uint8_t type = it.type;
        // A formatter only sets number formatting. It has no place and must not move the
        // references of the items after it.
        if (type != GuiItem_FORMATTER) {
            // Reference 1 counts from the start of the item before: a raw 8 after an item that
            // started at 20 gives 28. The new start is stored before the alignment below shifts
            // x1.
            it.x1 = resolve(0, vc, raw.mem1 & 0x0F, GuiLib_MemoryX, it.start_x, it.prev_left, it.prev_right);
            it.y1 = resolve(1, vc, (raw.mem1 >> 4) & 0x0F, GuiLib_MemoryY, it.start_y, it.prev_top, it.prev_bottom);
            it.start_x = it.x1;
            it.start_y = it.y1;
        }
        if (type_in(type, {2, 3, 4, 7, 10, 11, 12})) {
            // For the second corner reference 1 is the item's own first corner: a raw 9 with x1 =
            // 20 gives x2 = 29, a width of 10.
            it.x2 = resolve(2, vc, raw.mem2 & 0x0F, GuiLib_MemoryX, it.x1, it.prev_left, it.prev_right);
            it.y2 = resolve(3, vc, (raw.mem2 >> 4) & 0x0F, GuiLib_MemoryY, it.y1, it.prev_top, it.prev_bottom);
            const int16_t w = static_cast<int16_t>(it.x2 - it.x1 + 1);
            // Alignment moves the finished box around its anchor x1. A box from 50 to 59 has w =
            // 10: centred it moves by 9 / 2 = 4 to 46..55, right-aligned by 9 to 41..50.
            if (it.alignment == GuiLib_ALIGN_CENTER) {
                it.x1 = static_cast<int16_t>(it.x1 - (w - 1) / 2);
                it.x2 = static_cast<int16_t>(it.x2 - (w - 1) / 2);
            } else if (it.alignment == GuiLib_ALIGN_RIGHT) {
                it.x1 = static_cast<int16_t>(it.x1 - (w - 1));
                it.x2 = static_cast<int16_t>(it.x2 - (w - 1));
            }
        }
        // The item's variable is taken after those of its coordinates; this order has to match the
        // order of the entries in the variable table.
        if (type == GuiItem_STRUCTARRAY || type == GuiItem_VAR) {
            it.var = take_var(vc, &it.var_size);
        } else if ((it.flags & GuiItemFlag_AUTOREDRAW) && type_in(type, {0, 1, 2, 3, 4, 5, 10, 11})) {
            it.var = take_var(vc, &it.var_size);
        }
        if (type == GuiItem_CLIPRECT) {
            // Clip limits stay in the item state, so records made later carry them and are redrawn
            // inside the same rectangle.
            it.clip_x1 = it.x1;
            it.clip_y1 = it.y1;
            it.clip_x2 = it.x2;
            it.clip_y2 = it.y2;
        }
        bool is_template = false, is_bar = false;
        // Only the first item marked as scroll box counts. A frame's border is left out of the
        // box: columns 0 to 99 with a line width of 2 leave 2 to 97 for the lines.
        if (raw.scroll_role == 1 && !GuiLib_Scroll.box_found && type_in(type, {3, 4, 5, 6, 7, 10})) {
            const int16_t inset = type == GuiItem_FRAME ? it.line_width : 0;
            GuiLib_Scroll.box_found = true;
            GuiLib_Scroll.box_x1 = static_cast<int16_t>(it.x1 + inset);
            GuiLib_Scroll.box_y1 = static_cast<int16_t>(it.y1 + inset);
            GuiLib_Scroll.box_x2 = static_cast<int16_t>(it.x2 - inset);
            GuiLib_Scroll.box_y2 = static_cast<int16_t>(it.y2 - inset);
        } else if (raw.scroll_role == 2 && !GuiLib_Scroll.bar_found) {
            const int16_t inset = type == GuiItem_FRAME ? it.line_width : 0;
            GuiLib_Scroll.bar_found = true;
            GuiLib_Scroll.bar_x1 = static_cast<int16_t>(it.x1 + inset);
            GuiLib_Scroll.bar_y1 = static_cast<int16_t>(it.y1 + inset);
            GuiLib_Scroll.bar_x2 = static_cast<int16_t>(it.x2 - inset);
            GuiLib_Scroll.bar_y2 = static_cast<int16_t>(it.y2 - inset);
            // The bar is redrawn later without its item, so its colours are kept here.
            GuiLib_Scroll.bar_fg = it.fg;
            GuiLib_Scroll.bar_bg = it.bg;
            is_bar = true;
        } else if (raw.scroll_role == 3 && !GuiLib_Scroll.line_found) {
            GuiLib_Scroll.line_found = true;
            // The height comes from the scroll box, so the box item must stand before the line
            // template in the structure. A box of 40 rows with a pitch of 9 shows 4 whole lines
            // and leaves 4 rows unused.
            const int16_t height = static_cast<int16_t>(GuiLib_Scroll.box_y2 - GuiLib_Scroll.box_y1 + 1);
            GuiLib_Scroll.visible_lines =
                GuiLib_Scroll.line_pitch > 0 ? static_cast<int16_t>(height / GuiLib_Scroll.line_pitch) : 0;
            GuiLib_ScrollVisibleLines = GuiLib_Scroll.visible_lines;
            // Copied before drawing, while the item still holds its resolved position and designed
            // colours for row 0.
            GuiLib_Scroll.line_template = it;
            is_template = true;
        }
        // The template is decoded and recorded, never drawn: its sub-structure's
        // items run with drawing disabled, and each item gives back the state it
        // found, so an item inside the template cannot enable drawing again.
        const bool was_enabled = drawing_enabled, was_template = in_template;
        if (is_template) {
            drawing_enabled = false;
            in_template = true;
        }
        const bool recording = GuiLib_LayoutRecord != nullptr;
        if (recording) {
            layout_structure = number;
            layout_index = static_cast<uint16_t>(i);
            // Marks an item with at least one coordinate that adds a variable.
            layout_moved = (raw.header[2] & 0xF0) != 0;
        }
        GuiLib_DrawItem(draw_mode);
        // Cleared again, so that items drawn outside a structure run are not attributed to this
        // place.
        if (recording) {
            layout_structure = layout_index = GuiLayout_NONE;
            layout_moved = false;
        }
        drawing_enabled = was_enabled;
        in_template = was_template;
        // After the bar item itself, which would otherwise paint over the arrows.
        if (is_bar && drawing_enabled)
            draw_scroll_arrows();
        switch (type) {
        case GuiItem_LINE:
        case GuiItem_FRAME:
        case GuiItem_BLOCK:
        case GuiItem_CLIPRECT:
        case GuiItem_BITMAP:
        case GuiItem_TEXTBLOCK:
            // The edges that references 2 and 3 of the next item use. The right edge is one past
            // the last column, the bottom edge is the last row itself: after a block over columns
            // 10 to 19, a raw x of 0 with reference 3 gives 20, directly beside it.
            it.prev_left = it.x1;
            it.prev_top = it.y1;
            it.prev_right = static_cast<int16_t>(it.x2 + 1);
            it.prev_bottom = it.y2;
            break;
        case GuiItem_DOT:
            it.prev_left = it.x1;
            it.prev_top = it.y1;
            it.prev_right = static_cast<int16_t>(it.x1 + 1);
            it.prev_bottom = it.y1;
            break;
        default: break;  // texts and variables set their text box while drawn
        }
        // Called once the item is drawn, so for a sub-structure the inner items are reported
        // before the item that contains them.
        if (item_observer != nullptr && presenting)
            item_observer(it);
    }
}

// Entry for callers that hold a structure pointer. It restores the read position and ignores
// nullptr, but resets no item state: the first item inherits whatever GuiLib_CurItem holds.
void GuiLib_RunStructure(const uint8_t* structure, uint8_t draw_mode)
{
    if (structure == nullptr)
        return;
    const uint8_t* saved = read_pos;
    run_structure(structure, draw_mode);
    read_pos = saved;
}

// Gives the first item of a screen defined values to inherit, so that its look does not depend on
// what was drawn before.
static void set_initial_item_state()
{
    GuiItem& it = GuiLib_CurItem;
    it = GuiItem{};
    it.fg = 1;
    it.bg = 0;
    it.flags = GuiItemFlag_TRANSPARENT;
    it.alignment = GuiLib_ALIGN_LEFT;
    it.font = 0;
    it.spacing = GuiLib_PS_ON;
    it.fmt_width = 10;
    it.fmt_decimals = 0;
    it.fmt_alignment = GuiFormatAlign_RIGHT;
    it.fmt_format = GuiFormat_DEC;
    it.line_width = 1;
    it.cursor_field = -1;
    it.cursor_enclosing = -1;
    it.charset = -1;
    // 0xFFFF stands for no structure, and nothing is run for it.
    it.struct_or_bitmap = 0xFFFF;
    for (int i = 0; i < 3; ++i)
        GuiLib_MemoryX[i] = GuiLib_MemoryY[i] = 0;
    for (GuiCursorField& f : GuiLib_CursorFields)
        f.valid = false;
}

// Draws a structure as the current screen. A nonzero reset starts a new base screen and drops all
// auto-redraw records; 0 lays the structure over the present one, whose records stay live. A
// negative cursor_field means no cursor. A number without a structure draws nothing and switches
// the cursor fields off.
void GuiLib_PresentStructure(uint16_t structure, int16_t cursor_field, uint8_t reset)
{
    GuiLib_BeginAccess();
    const uint8_t* s = GuiLib_GetStructure(structure);
    first_cursor_field = -1;
    active_field_drawn = false;
    GuiLib_CursorFieldsEnabled = cursor_field >= 0;
    GuiLib_CurrentStructure = structure;
    GuiLib_ActiveCursorFieldNo = cursor_field;
    if (s == nullptr) {
        GuiLib_CursorFieldsEnabled = false;
        // This early return must also end the access begun at the top.
        GuiLib_EndAccess();
        return;
    }
    set_initial_item_state();
    if (reset == 0) {
        // Items beneath the overlay give up their cursor field; otherwise a base item from field 2
        // would be highlighted whenever the overlay's own field 2 is active.
        for (GuiAutoRedrawRecord& r : GuiLib_AutoRedraw)
            if (r.valid)
                r.item.cursor_field = r.item.cursor_enclosing = -1;
        ++overlay_level;
        overlay_structure = structure;
    } else {
        for (GuiAutoRedrawRecord& r : GuiLib_AutoRedraw)
            r.valid = false;
        GuiLib_AutoRedrawCount = 0;
        overlay_level = 0;
        overlay_structure = 0xFFFF;
    }
    GuiItem& it = GuiLib_CurItem;
    it.clip_x1 = 0;
    it.clip_y1 = 0;
    it.clip_x2 = GuiConst_DISPLAY_WIDTH - 1;
    it.clip_y2 = GuiConst_DISPLAY_HEIGHT - 1;
    GuiLib_ClearClipBox();
    it.cursor_nesting = 0;
    // Cleared before the run, so that afterwards scroll_ready speaks for the parts of this
    // structure and not of the last one.
    GuiLib_Scroll.box_found = GuiLib_Scroll.bar_found = GuiLib_Scroll.line_found = false;
    GuiLib_Scroll.cursor_in_line = false;
    in_template = false;
    drawing_enabled = true;
    presenting = true;
    inverted = false;
    nesting = 0;
    // Mode 2 lets the active cursor field invert itself while the other items keep their designed
    // colours.
    GuiLib_RunStructure(s, 2);
    presenting = false;
    GuiLib_ClearClipBox();
    if (scroll_ready()) {
        const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
        GuiLib_ScrollTopLine = n > v ? static_cast<int16_t>(std::clamp(GuiLib_ScrollActiveLine - v / 2, 0, n - v)) : 0;
        GuiLib_DrawScrollLines();
        GuiLib_DrawScrollBar();
        GuiLib_ClearClipBox();
    }
    // A structure without cursor fields switches them off. If it has some but not the requested
    // one, the first field drawn becomes active and is redrawn highlighted.
    if (first_cursor_field < 0) {
        GuiLib_CursorFieldsEnabled = false;
    } else if (GuiLib_CursorFieldsEnabled && !active_field_drawn) {
        GuiLib_ActiveCursorFieldNo = static_cast<int16_t>(first_cursor_field);
        GuiLib_DrawCursorField(1);
    }
    GuiLib_EndAccess();
}

// True when the variable no longer holds the value drawn last; an item
// without a variable always counts as changed.  Texts compare as strings
// read within the record's size, other types byte by byte.
static bool record_changed(const GuiAutoRedrawRecord& r)
{
    if (r.value_size == 0 || r.item.var == nullptr)
        return true;
    if (r.item.var_type == GuiVarType_STRING) {
        const size_t n = record_text_length(r);
        // n is the length of the present text. A stored text that is longer shows up as a
        // character at n (123 stored, 12 now: the 3 at index 2); a shorter one differs in memcmp,
        // where its NUL meets a character.
        return r.value[n] != 0 || memcmp(r.item.var, r.value, n) != 0;
    }
    return memcmp(r.item.var, r.value, r.value_size) != 0;
}

// Moves an item of the scroll line template to the row of the active line.
static void move_to_active_row(GuiItem& it)
{
    const int16_t dy =
        static_cast<int16_t>((GuiLib_ScrollActiveLine - GuiLib_ScrollTopLine) * GuiLib_Scroll.line_pitch);
    it.y1 = static_cast<int16_t>(it.y1 + dy);
    it.y2 = static_cast<int16_t>(it.y2 + dy);
    it.start_y = static_cast<int16_t>(it.start_y + dy);
}

// Redraws the auto-redraw items whose variables have changed, then the overlay if anything of the
// base screen was drawn, steps the blinking box and flushes the display. It has to be called
// regularly: both the refresh and the blinking advance only here.
void GuiLib_UpdateScreen()
{
    GuiLib_BeginAccess();
    bool base_changed = false;
    for (GuiAutoRedrawRecord& r : GuiLib_AutoRedraw) {
        if (!r.valid || !record_changed(r))
            continue;
        const bool in_line = (r.item.flags & GuiItemFlag_SCROLLLINE) != 0;
        // A template item stands for the active line; without one it has no row.
        if (in_line && GuiLib_ScrollActiveLine < 0)
            continue;
        // Stored before drawing, so a variable that changes in the meantime differs again at the
        // next update.
        store_value(r);
        // Drawing works on a copy; moving it to another row or swapping its colours leaves the
        // record untouched.
        GuiLib_CurItem = r.item;
        GuiItem& it = GuiLib_CurItem;
        if (in_line)
            move_to_active_row(it);
        // The clip rectangle that applied when the item was recorded, as the current one belongs
        // to something else by now.
        GuiLib_SetClipBox(it.clip_x1, it.clip_y1, it.clip_x2, it.clip_y2);
        inverted = false;
        const bool highlighted = in_line ||
            (GuiLib_CursorFieldsEnabled && it.cursor_enclosing >= 0 &&
             it.cursor_enclosing == GuiLib_ActiveCursorFieldNo);
        GuiLib_DrawItem(highlighted ? 1 : 0);
        inverted = false;
        // Only level 0 counts as the base screen; a redrawn overlay item does not make the overlay
        // repaint itself.
        if (r.overlay_level == 0)
            base_changed = true;
        GuiLib_ClearClipBox();
    }
    // An overlay stays on top of the items redrawn beneath it.
    if (overlay_level > 0 && base_changed && overlay_structure != 0xFFFF) {
        const uint8_t* s = GuiLib_GetStructure(overlay_structure);
        if (s != nullptr) {
            inverted = false;
            set_initial_item_state();
            GuiLib_CurItem.clip_x1 = 0;
            GuiLib_CurItem.clip_y1 = 0;
            GuiLib_CurItem.clip_x2 = GuiConst_DISPLAY_WIDTH - 1;
            GuiLib_CurItem.clip_y2 = GuiConst_DISPLAY_HEIGHT - 1;
            GuiLib_RunStructure(s, 2);
            GuiLib_ClearClipBox();
        }
    }
    // Counts updates, not time: with period 3 the countdown runs 2, 1, 0 and the box turns on
    // every third call. Period 0 leaves the countdown alone.
    if (blink_box.period > 0 && --blink_box.countdown == 0) {
        blink_box.countdown = blink_box.period;
        invert_box(blink_box);
    }
    GuiLib_EndAccess();
    GuiLib_FlushDisplay();
}

void GuiLib_RefreshScreen()
{
    GuiLib_UpdateScreen();
    GuiLib_HandToLcd();
}

// Lets go of the current screen without drawing. With no valid record GuiLib_UpdateScreen redraws
// none of its items, and with no list the scroll functions return 0.
void GuiLib_ResetScreenState()
{
    GuiLib_CurrentStructure = 0xFFFF;
    for (GuiAutoRedrawRecord& r : GuiLib_AutoRedraw)
        r.valid = false;
    GuiLib_CursorFieldsEnabled = false;
    GuiLib_ActiveCursorFieldNo = 0;
    for (GuiCursorField& f : GuiLib_CursorFields)
        f.valid = false;
    GuiLib_Scroll.box_found = GuiLib_Scroll.bar_found = GuiLib_Scroll.line_found = false;
    GuiLib_Scroll.cursor_in_line = false;
    // A list screen sets its lines up again before it presents its structure.
    GuiLib_ScrollLineCount = 0;
    scroll_callback = nullptr;
}

void GuiLib_ResetVariables()
{
    // The catalogue's, not GuiVarTable's: that holds only the variables
    // that a structure shows.
    for (int i = 0; i < GuiVarCatalogueCount; ++i)
        memset(GuiVarCatalogue[i].variable, 0, GuiVarCatalogue[i].size);
}

// Puts decoder, records, cursor and list data back to their start values. The drawing switches,
// the overlay state, the boxes and the line callback are left to GuiLib_ResetEngineState; the
// tables chosen with GuiLib_UseDesignTables stay in both.
void GuiLib_ResetItemState()
{
    GuiLib_CurItem = GuiItem{};
    for (int i = 0; i < 3; ++i)
        GuiLib_MemoryX[i] = GuiLib_MemoryY[i] = 0;
    raw = RawItem{};
    read_pos = nullptr;
    nesting = 0;
    items_left = MAX_ITEMS_PER_RUN;
    in_template = false;
    first_cursor_field = -1;
    active_field_drawn = false;
    item_observer = nullptr;
    layout_structure = GuiLayout_NONE;
    layout_index = GuiLayout_NONE;
    layout_moved = false;
    std::fill(std::begin(GuiLib_AutoRedraw), std::end(GuiLib_AutoRedraw), GuiAutoRedrawRecord{});
    GuiLib_AutoRedrawCount = 0;
    std::fill(std::begin(GuiLib_CursorFields), std::end(GuiLib_CursorFields), GuiCursorField{});
    GuiLib_CursorFieldsEnabled = false;
    GuiLib_ActiveCursorFieldNo = 0;
    GuiLib_Scroll = GuiScrollElements{};
    GuiLib_ScrollVisibleLines = 0;
    GuiLib_ScrollLineCount = 0;
    GuiLib_ScrollActiveLine = -1;
    GuiLib_ScrollTopLine = 0;
    std::fill(std::begin(GuiLib_NumberText), std::end(GuiLib_NumberText), '\0');
    GuiLib_ResetFontState();
}

void GuiLib_ResetEngineState()
{
    scroll_callback = nullptr;
    // The boxes are forgotten, not inverted back, so pixels still inverted on the display stay
    // that way.
    blink_box = InvertedBox{};
    marker = InvertedBox{};
    drawing_enabled = true;
    presenting = false;
    overlay_structure = 0xFFFF;
    inverted = false;
    overlay_level = 0;
    GuiLib_CurrentStructure = 0xFFFF;
}

// ---- Scroll lists ---------------------------------------------------------------

// A list to move: a scroll box, a line template and lines.
static bool scroll_ready() { return GuiLib_Scroll.box_found && GuiLib_Scroll.line_found && GuiLib_ScrollLineCount > 0; }

// Stores the list for the next presentation and draws nothing itself. An active line of -1 means
// none; the scroll functions then move the window instead.
void GuiLib_ScrollSetup(GuiScrollLineCallback callback, int16_t line_count, int16_t active_line)
{
    scroll_callback = callback;
    GuiLib_ScrollLineCount = line_count > 0 ? line_count : 0;
    GuiLib_ScrollActiveLine = static_cast<int16_t>(std::clamp<int>(active_line, -1, GuiLib_ScrollLineCount - 1));
}

// Draws the list line shown in a window row, counted from 0 at the top, by replaying the template
// shifted by whole pitches. The top line must already be up to date.
void GuiLib_DrawScrollLine(int16_t row)
{
    const GuiScrollElements& sc = GuiLib_Scroll;
    if (!sc.box_found || !sc.line_found)
        return;
    const int16_t line = static_cast<int16_t>(GuiLib_ScrollTopLine + row);
    // Must run before the drawing below, which reads the variables the callback fills for this
    // line.
    if (line >= 0 && scroll_callback != nullptr)
        scroll_callback(line);
    GuiLib_CurItem = sc.line_template;
    GuiItem& it = GuiLib_CurItem;
    const int16_t dy = static_cast<int16_t>(row * sc.line_pitch);
    it.y1 = static_cast<int16_t>(it.y1 + dy);
    it.y2 = static_cast<int16_t>(it.y2 + dy);
    it.start_y = static_cast<int16_t>(it.start_y + dy);
    // Keeps texts and boxes of the line from spilling over the border of the list.
    GuiLib_SetClipBox(sc.box_x1, sc.box_y1, sc.box_x2, sc.box_y2);
    inverted = false;
    uint8_t mode = 0;
    // If the line contains cursor fields, mode 2 highlights only the active field; otherwise mode
    // 1 inverts the whole active line.
    if (line == GuiLib_ScrollActiveLine)
        mode = sc.cursor_in_line ? 2 : 1;
    GuiLib_DrawItem(mode);
    inverted = false;
    GuiLib_ClearClipBox();
}

void GuiLib_DrawScrollLines()
{
    // A list shorter than the window draws only its own lines: 3 lines in a window of 5 give 3
    // rows.
    const int16_t rows = std::min(GuiLib_ScrollLineCount, GuiLib_ScrollVisibleLines);
    for (int16_t r = 0; r < rows; ++r)
        GuiLib_DrawScrollLine(r);
}

void GuiLib_DrawScrollBar()
{
    const GuiScrollElements& b = GuiLib_Scroll;
    const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
    // No thumb when every line fits. The test also keeps n - v, the divisor below, above zero.
    if (!b.box_found || !b.bar_found || n <= v || !drawing_enabled)
        return;
    const int16_t w = static_cast<int16_t>(b.bar_x2 - b.bar_x1);
    const int16_t a = static_cast<int16_t>(w / 2 + 2);
    // The rows the thumb can move. For a bar over columns 0 to 8 and rows 0 to 63, w is 8, a is 6
    // and travel is 63 - 8 - 8 - 4 = 43.
    const int16_t travel = static_cast<int16_t>((b.bar_y2 - b.bar_y1) - 2 * (w / 2) - w - 4);
    // Wipes the old thumb between the separators, in the example rows 7 to 56, and leaves arrows
    // and separators standing.
    GuiLib_FillArea(b.bar_x1, static_cast<int16_t>(b.bar_y1 + a + 1), b.bar_x2, static_cast<int16_t>(b.bar_y2 - a - 1),
                    b.bar_bg);
    const int16_t t = static_cast<int16_t>(b.bar_y1 + a + GuiLib_ScrollTopLine * travel / (n - v));
    GuiLib_DrawFrame(b.bar_x1, t, b.bar_x2, static_cast<int16_t>(t + w), b.bar_fg);
    // The checkerboard inside the thumb, only where it lies on the display.
    const int i_first = std::max(1, -b.bar_x1), i_last = std::min<int>(w - 1, GuiConst_DISPLAY_WIDTH - 1 - b.bar_x1);
    const int j_first = std::max(1, -t), j_last = std::min<int>(w - 1, GuiConst_DISPLAY_HEIGHT - 1 - t);
    for (int i = i_first; i <= i_last; ++i)
        for (int j = j_first; j <= j_last; ++j)
            if ((i + j) % 2 == 1)
                GuiLib_SetPixel(static_cast<int16_t>(b.bar_x1 + i), static_cast<int16_t>(t + j), b.bar_fg);
}

// Redraws the rows of two lines (the old and the new active line) or, when
// the window moved, every row; then the bar.
static int scroll_redraw(bool all, int16_t old_line, int16_t new_line)
{
    // Active line and top line must already have their new values, since both rows and the thumb
    // are worked out from them. With all set, the two line arguments are not used.
    GuiLib_BeginAccess();
    if (all) {
        GuiLib_DrawScrollLines();
    } else {
        GuiLib_DrawScrollLine(static_cast<int16_t>(old_line - GuiLib_ScrollTopLine));
        GuiLib_DrawScrollLine(static_cast<int16_t>(new_line - GuiLib_ScrollTopLine));
    }
    GuiLib_DrawScrollBar();
    GuiLib_ClearClipBox();
    GuiLib_EndAccess();
    return 1;
}

// Moves the active line down by one, or the window when there is no active line. Returns 1 after a
// redraw and 0 if there is no list or its end is reached.
int GuiLib_ScrollLineDown()
{
    if (!scroll_ready())
        return 0;
    const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
    // References, so changing a and t changes the globals that scroll_redraw reads.
    int16_t& a = GuiLib_ScrollActiveLine;
    int16_t& t = GuiLib_ScrollTopLine;
    if (a >= 0) {
        if (a >= n - 1)
            return 0;
        ++a;
        // The window keeps one line below the active line in view, except at
        // the end of the list.
        if (n > v && !(a == n - 1 && v > 2) && a - t >= v - 1 && a > t + 1) {
            ++t;
            return scroll_redraw(true, 0, 0);
        }
        // The window stands still, so only the line left and the line reached are drawn again.
        return scroll_redraw(false, static_cast<int16_t>(a - 1), a);
    }
    if (n <= v || t >= n - v)
        return 0;
    ++t;
    return scroll_redraw(true, 0, 0);
}

int GuiLib_ScrollLineUp()
{
    if (!scroll_ready())
        return 0;
    const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
    int16_t& a = GuiLib_ScrollActiveLine;
    int16_t& t = GuiLib_ScrollTopLine;
    if (a >= 0) {
        if (a == 0)
            return 0;
        --a;
        if (n > v && !(a == 0 && v > 2) && a - t < 1 && a < t + v - 2) {
            --t;
            return scroll_redraw(true, 0, 0);
        }
        return scroll_redraw(false, static_cast<int16_t>(a + 1), a);
    }
    if (n <= v || t < 1)
        return 0;
    --t;
    return scroll_redraw(true, 0, 0);
}

int GuiLib_ScrollToFirst()
{
    if (!scroll_ready())
        return 0;
    const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
    int16_t& a = GuiLib_ScrollActiveLine;
    int16_t& t = GuiLib_ScrollTopLine;
    if (a >= 0) {
        if (a == 0)
            return 0;
        const int16_t old = a;
        a = 0;
        // Every row is redrawn only if the window really moves; otherwise the old and new active
        // lines are enough.
        if (n > v && t != 0) {
            t = 0;
            return scroll_redraw(true, 0, 0);
        }
        return scroll_redraw(false, old, a);
    }
    if (n <= v || t < 1)
        return 0;
    t = 0;
    return scroll_redraw(true, 0, 0);
}

int GuiLib_ScrollToLast()
{
    if (!scroll_ready())
        return 0;
    const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
    int16_t& a = GuiLib_ScrollActiveLine;
    int16_t& t = GuiLib_ScrollTopLine;
    if (a >= 0) {
        if (a >= n - 1)
            return 0;
        const int16_t old = a;
        a = static_cast<int16_t>(n - 1);
        if (n > v && t != n - v) {
            t = static_cast<int16_t>(n - v);
            return scroll_redraw(true, 0, 0);
        }
        return scroll_redraw(false, old, a);
    }
    if (n <= v || t >= n - v)
        return 0;
    t = static_cast<int16_t>(n - v);
    return scroll_redraw(true, 0, 0);
}

// Makes a line the active one, or the top one when the list has no active line. The number is
// limited to the list, so a value that is too large selects the last line.
int GuiLib_ScrollToLine(int16_t line)
{
    if (!scroll_ready())
        return 0;
    const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
    int16_t& a = GuiLib_ScrollActiveLine;
    int16_t& t = GuiLib_ScrollTopLine;
    line = static_cast<int16_t>(std::clamp<int>(line, 0, n - 1));
    if (a >= 0) {
        if (line == a)
            return 0;
        const int16_t old = a;
        a = line;
        // The line should keep a neighbour in view on both sides, which needs a window of at least
        // three lines.
        const int m = v > 2 ? 1 : 0;
        if (t + m <= a && a <= t + v - m - 1)
            return scroll_redraw(false, old, a);
        if (a < t + m)
            t = static_cast<int16_t>(std::max(a - m, 0));
        else
            t = static_cast<int16_t>(std::min(a - v + m + 1, n - v));
        return scroll_redraw(true, 0, 0);
    }
    if (n <= v)
        return 0;
    // The window cannot start later than n - v, or empty rows would follow the last line.
    line = std::min<int16_t>(line, static_cast<int16_t>(n - v));
    if (line == t)
        return 0;
    t = line;
    return scroll_redraw(true, 0, 0);
}

// ---- Cursor fields ----------------------------------------------------------------

void GuiLib_DrawCursorField(uint8_t mode)
{
    const int16_t f = GuiLib_ActiveCursorFieldNo;
    if (!GuiLib_CursorFieldsEnabled || f < 0 || f >= GuiConst_CURSOR_FIELDS || !GuiLib_CursorFields[f].valid)
        return;
    const bool in_line = (GuiLib_CursorFields[f].item.flags & GuiItemFlag_SCROLLLINE) != 0;
    // The variables may still hold the values of the list line drawn last, so they are filled
    // again for the active line.
    if (in_line && GuiLib_ScrollActiveLine >= 0 && scroll_callback != nullptr)
        scroll_callback(GuiLib_ScrollActiveLine);
    GuiLib_CurItem = GuiLib_CursorFields[f].item;
    GuiItem& it = GuiLib_CurItem;
    if (in_line && GuiLib_ScrollActiveLine >= 0)
        move_to_active_row(it);
    GuiLib_SetClipBox(it.clip_x1, it.clip_y1, it.clip_x2, it.clip_y2);
    // With the active number out of the way GuiLib_DrawItem finds no match and draws in normal
    // colours; the number is put back afterwards.
    if (mode == 0)
        GuiLib_ActiveCursorFieldNo = -1;
    inverted = false;
    GuiLib_DrawItem(2);
    inverted = false;
    GuiLib_ActiveCursorFieldNo = f;
    GuiLib_ClearClipBox();
}

void GuiLib_CursorSelectField(int16_t field)
{
    GuiLib_BeginAccess();
    // The old field has to be drawn plain before the number changes, since GuiLib_DrawCursorField
    // works on the active number only.
    GuiLib_DrawCursorField(0);
    // -1 selects no field; numbers beyond the table are limited to its last entry.
    GuiLib_ActiveCursorFieldNo = static_cast<int16_t>(std::clamp<int>(field, -1, GuiConst_CURSOR_FIELDS - 1));
    GuiLib_DrawCursorField(1);
    GuiLib_EndAccess();
}

// Goes to the next recorded field and skips unused numbers: with fields 0 and 3, field 3 follows
// 0. It does not wrap round, and returns 0 when there is none.
int GuiLib_CursorNextField()
{
    for (int f = GuiLib_ActiveCursorFieldNo + 1; f < GuiConst_CURSOR_FIELDS; ++f) {
        if (f >= 0 && GuiLib_CursorFields[f].valid) {
            GuiLib_CursorSelectField(static_cast<int16_t>(f));
            return 1;
        }
    }
    return 0;
}

int GuiLib_CursorPreviousField()
{
    // GuiLib_PresentStructure stores the requested number as it is, so the start is limited to the
    // table here.
    for (int f = std::min(GuiLib_ActiveCursorFieldNo - 1, GuiConst_CURSOR_FIELDS - 1); f >= 0; --f) {
        if (GuiLib_CursorFields[f].valid) {
            GuiLib_CursorSelectField(static_cast<int16_t>(f));
            return 1;
        }
    }
    return 0;
}

// ---- Blinking box and marker -------------------------------------------------------

// Inverts a box and turns its phase; the pixels stay while drawing is
// disabled.
static void invert_box(InvertedBox& box)
{
    // Inverting twice restores the pixels, provided nothing has redrawn the area in between.
    if (drawing_enabled)
        GuiLib_InvertArea(box.x1, box.y1, box.x2, box.y2);
    box.inverted = !box.inverted;
}

void GuiLib_StartBlinkingBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t period)
{
    // Must come first: the old box can only be inverted back while its coordinates are still
    // stored.
    GuiLib_StopBlinkingBox();
    blink_box.x1 = x1;
    blink_box.y1 = y1;
    blink_box.x2 = x2;
    blink_box.y2 = y2;
    // At least 1, because 0 means off, and at most 255 to fit the byte.
    blink_box.period = static_cast<uint8_t>(std::clamp<int>(period, 1, 255));
    blink_box.countdown = blink_box.period;
    blink_box.inverted = false;
    // The box appears inverted at once, not after the first period.
    invert_box(blink_box);
}

void GuiLib_StopBlinkingBox()
{
    // Inverted back only in its inverted phase; in the other phase the pixels are already as they
    // were.
    if (blink_box.inverted)
        invert_box(blink_box);
    blink_box.period = 0;
}

void GuiLib_ShowMarker(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    // Removes a marker shown elsewhere before its coordinates are replaced. Unlike the blinking
    // box, the marker is not touched by GuiLib_UpdateScreen.
    GuiLib_HideMarker();
    marker.x1 = x1;
    marker.y1 = y1;
    marker.x2 = x2;
    marker.y2 = y2;
    invert_box(marker);
}

void GuiLib_HideMarker()
{
    // The flag makes a repeated call harmless: a marker already hidden is not inverted again.
    if (marker.inverted)
        invert_box(marker);
}
