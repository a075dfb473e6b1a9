// design_source.h: what the parts of the design compiler share: the
// source as read (the variable catalogue, the fonts, the bitmaps, the
// structures and their items), the diagnostics, and the routines of the
// reader (design_reader.cpp: the files of design/), the encoder
// (design_encoder.cpp: an item's words to its bytes), the checker
// (design_checker.cpp: an independent walk of the bytes, the sub-structure
// graph, the variable table) and the output (design_compile.cpp).  The
// state of a run is the variables below; design_compile_reset forgets it.
// Internal to the compiler.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace design_source {

namespace fs = std::filesystem;

constexpr int STRUCTURES = 266;
constexpr int VARIABLES = 400;
constexpr int FONTS = 33;
constexpr int GLYPHS = 5076;
constexpr int BITMAPS = 62;
constexpr int LANGUAGES = 11;
constexpr int AUTOREDRAW_MAX = 10;
constexpr int DISPLAY_WIDTH = 128;
constexpr int DISPLAY_HEIGHT = 64;
inline constexpr const char* coord_names[4] = {"x1", "y1", "x2", "y2"};
inline constexpr const char* language_keys[LANGUAGES] = {"en", "nl", "fr", "de", "it", "es",
                                                         "ru", "fi", "da", "pt", "sv"};

// ---- Variable catalogue ------------------------------------------------------
struct Variable {
    std::string name;
    int type = 0;  // 0..9
    int size = 0;  // bytes
    std::string decl_type;
    std::string array_of;  // an array's element: the array's name
    int array_count = 0;
    int array_index = 0;
    bool limited = false;  // "range=MIN..MAX": the values a number can take
    long min = 0, max = 0;
};

// ---- Fonts ---------------------------------------------------------------------
struct BdfGlyph {
    int w = 0, h = 0, xoff = 0, yoff = 0, dwidth = 0;
    std::vector<std::vector<bool>> rows;
};

struct BdfFont {
    std::map<uint32_t, BdfGlyph> glyphs;
};

struct FontDef {
    bool defined = false;
    int alias = -1;
    std::string name;
    int cell_w = 0, cell_h = 0, baseline = 0, ul1 = 0, ul2 = 0, advance = 0, gap = 0;
    int first0 = 1, last0 = 0, first1 = 1, last1 = 0;
    std::string source;
    std::string marks;  // glyphs drawn for the screens, by code, over the source's
    bool raw_encoding = false;
    int scale = 1;
    uint16_t glyph0 = 0, glyph1 = 0xFFFF, fallback = 0;
};

// A text font of the LCD driver: 256 widths, 256 offsets, one byte per
// column for cells up to 8 high, two up to 16 (top rows in the first).
struct LcdFontDef {
    std::string name, source;
    int cell_w = 0, cell_h = 0, baseline = 0;
};

// ---- Bitmaps -------------------------------------------------------------------
struct Bitmap {
    std::string name;
    std::vector<uint8_t> bytes;
};

// ---- Structures ----------------------------------------------------------------
struct Structure {
    bool defined = false;
    std::string name, file;
    long pinned_base = -1;
    std::vector<std::string> vars;  // GuiVarTable entries in use order ("" empty)
    std::vector<uint8_t> bytes;  // without the 3-byte header
    int items = 0;
    int base = 0;
    std::vector<std::pair<std::string, int>> text_names;  // constant name, text number
    std::vector<std::string> var_names_check;  // value variables (for ids)
    // A text table's places: the structure (name or number) and the text
    // variable through which it shows the table's texts, with the line.
    struct Place {
        std::string structure, variable, where;
    };
    std::vector<Place> shown;
};

struct ItemSource {
    std::string where;
    std::vector<std::string> words;
};

// ---- The walk: an independent decoder of the encoded bytes ----------------------
struct WalkResult {
    bool ok = true;
    int var_entries = 0;
    int autoredraw = 0;
    std::vector<std::pair<int, int>> subs;  // first..last structure run
};

// The places of the text tables as (table, structure, GuiVarTable entry):
// the structure must show the variable, a text variable of the catalogue.
struct ResolvedPlace {
    int table, structure, entry;
};

// ---- Item types ------------------------------------------------------------------
// The item types of the structure bytes, by the code in the low four bits
// of an item's first header byte.
enum ItemType : uint8_t {
    ItemText,
    ItemDot,
    ItemLine,
    ItemFrame,
    ItemBlock,
    ItemSub,
    ItemSubArray,
    ItemClip,
    ItemVar,
    ItemFormat,
    ItemBitmap,
    ItemTextVariant,
    ItemNone,
    ITEM_TYPES
};

// What an item of a type holds beyond its header, in the order its fields
// follow the header; the encoder writes them and the walk reads them by
// this one table.
struct ItemFields {
    const char* kind;  // the item's first word in the source
    bool first_word;  // its next word names its variable (subarray, var) or its format
    bool coordinates;  // x1 and y1 (every type but the number format)
    bool second_point;  // x2 and y2
    bool texts;  // a text, or one per language
    bool named_text;  // a text of the structure's text table (name=, counted)
    bool font;  // the font, and the style letters
    bool charset;
    bool value_variable;  // the value variable and its type
    bool frame_width;
    bool index_range;  // min and max of a sub-structure array
    bool number_format;
    bool structure;  // a structure number
    bool bitmap;
    bool redraw_trigger;  // redraw=VAR: the items without a value variable
    bool auto_redraw;  // counted among the auto-redraw items when marked
};

// clang-format off
inline constexpr ItemFields item_fields[ITEM_TYPES] = {
    //  kind          first  coords point2 texts  named  font   chars  value  width  range  format struct bitmap trig   auto
    {"text",          false, true,  false, true,  true,  true,  true,  false, false, false, false, false, false, true,  true},
    {"dot",           false, true,  false, false, false, false, false, false, false, false, false, false, false, true,  true},
    {"line",          false, true,  true,  false, false, false, false, false, false, false, false, false, false, true,  true},
    {"frame",         false, true,  true,  false, false, false, false, false, true,  false, false, false, false, true,  true},
    {"block",         false, true,  true,  false, false, false, false, false, false, false, false, false, false, true,  true},
    {"sub",           false, true,  false, false, false, true,  false, false, false, false, false, true,  false, true,  true},
    {"subarray",      true,  true,  false, false, false, true,  false, true,  false, true,  false, true,  false, false, true},
    {"clip",          false, true,  true,  false, false, false, false, false, false, false, false, false, false, false, false},
    {"var",           true,  true,  false, false, false, true,  true,  true,  false, false, false, false, false, false, true},
    {"format",        true,  false, false, false, false, false, false, false, false, false, true,  false, false, false, false},
    {"bitmap",        false, true,  true,  false, false, false, false, false, false, false, false, false, true,  true,  true},
    {"textvariant",   false, true,  true,  true,  false, true,  true,  false, false, false, false, false, false, true,  true},
    {"none",          false, true,  true,  false, false, false, false, false, false, false, false, false, false, false, false},
};
// clang-format on

// ---- The state of a run ------------------------------------------------------

extern int errors;
extern int warnings;
extern FILE* diagnostics;
extern FILE* report;
extern std::vector<std::string> warning_lines;
extern int expected_warnings;
extern std::vector<Variable> catalogue;
extern std::map<std::string, int> catalogue_index;
extern std::set<std::string> array_names;
extern std::map<std::string, BdfFont> bdf_cache;
extern std::set<std::string> bdf_refused;
extern FontDef fonts[FONTS];
extern std::vector<LcdFontDef> lcd_fonts;
extern std::vector<std::vector<uint8_t>> glyph_records;
extern std::optional<Bitmap> bitmaps[BITMAPS];
extern std::map<std::string, int> bitmap_index;
extern std::map<int, std::vector<ItemSource>> item_sources;
extern Structure structures[STRUCTURES];
extern std::map<std::string, int> structure_by_name;
extern WalkResult walks[STRUCTURES];
extern std::vector<ResolvedPlace> places;
extern std::vector<std::string> var_table;
extern std::vector<bool> var_used;

// ---- The routines --------------------------------------------------------------

void error(const std::string& where, const std::string& what);
void warning(const std::string& where, const std::string& what);
void print_warnings();
uint32_t cp1252_to_unicode(uint8_t c);
[[nodiscard]] bool encode_text(const std::string& utf8, std::string& out, std::string& bad);
std::vector<std::string> tokens(const std::string& line);
[[nodiscard]] bool parse_int(const std::string& s, long& v);
[[nodiscard]] bool parse_decimal(const std::string& s, long& v);
bool is_identifier(const std::string& s);
std::vector<std::string> read_lines(const fs::path& p);
[[nodiscard]] bool read_catalogue(const fs::path& p);
[[nodiscard]] bool bdf_numbers(const std::vector<std::string>& t, size_t n, long limit, long* out);
const BdfFont* read_bdf(const fs::path& p);
[[nodiscard]] bool parse_range(const std::string& s, int& first, int& last);
[[nodiscard]] bool parse_cell(const std::string& s, int& w, int& h);
void read_fonts(const fs::path& dir);
std::vector<uint8_t> glyph_record(const FontDef& f, const std::vector<std::vector<bool>>& cell, int blank_advance);
std::vector<uint8_t> glyph_of(const FontDef& f, const BdfFont* src, uint32_t code, bool space_by_dwidth = false);
void build_glyphs(const fs::path& dir);
std::string ident(const std::string& s);
void read_bitmaps(const fs::path& dir);
void read_structure_file(const fs::path& p);
void read_structures(const fs::path& dir);
int var_type_of(const std::string& name, const std::string& where);
void put16(std::vector<uint8_t>& b, long v);
void encode_item(Structure& s, const ItemSource& src, int& text_count);
void encode_all();
[[nodiscard]] WalkResult walk(int no);
int autoredraw_total(int no, std::vector<int>& state);
void check_structures();
[[nodiscard]] bool place(int no, int base);
void allocate_vars();
void resolve_places();
void hex_bytes(std::ostream& o, const std::vector<uint8_t>& b, const char* indent = "    ");
[[nodiscard]] bool write_file(const fs::path& p, const std::string& text);
std::string var_ref(const std::string& name);
void emit_variables(std::ostream& h, std::ostream& c);
void emit_structures(std::ostream& c, std::ostream& ids, const std::string& prefix, const std::string& id_prefix);
void emit_fonts(std::ostream& c, std::ostream& ids);
void emit_lcd_fonts(std::ostream& c, const fs::path& dir);
void emit_bitmaps(std::ostream& c, std::ostream& ids);
void census();

}  // namespace design_source
