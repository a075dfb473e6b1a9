// design_compile: compiles the design source of design/ into the engine's
// tables and a header of named constants.
//
//   design_compile DESIGN_DIR OUT_DIR
//       the design data: OUT_DIR/design_data.cpp, design_ids.h, gui_vars.h
//   design_compile DESIGN_DIR OUT_DIR --structures DIR --variables FILE --prefix NAME
//       an extra structure set (review and test fixtures) over the fonts and
//       bitmaps of DESIGN_DIR: OUT_DIR/NAME_structures.cpp and NAME_ids.h
//
// The source format is described in design/README.md.  The tool refuses
// (exit 1, one line per error on stderr) data that does not decode to its
// length, references out of range, cursor fields outside 0..11, sub-structure
// cycles, unknown variables and variable types that differ from the
// catalogue; it warns where one presentation would record more than ten
// auto-redraw items.  It is a host tool: it may allocate freely.
#include "design/compiler/design_compile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
static const char* const coord_names[4] = {"x1", "y1", "x2", "y2"};
static const char* const language_keys[LANGUAGES] = {"en", "nl", "fr", "de", "it", "es", "ru", "fi", "da", "pt", "sv"};

static int errors = 0;
static int warnings = 0;
// Where the error and warning lines go (stderr), and the census line
// (stdout); nullptr for neither.
static FILE* diagnostics = nullptr;
static FILE* report = nullptr;

static void error(const std::string& where, const std::string& what)
{
    if (diagnostics)
        std::fprintf(diagnostics, "%s: error: %s\n", where.c_str(), what.c_str());
    ++errors;
}
// Warning lines wait for the end of the run: a structure set that carries
// deliberate faults (the tests' fixture) names how many it expects, and
// exactly that many are not printed.
static std::vector<std::string> warning_lines;
static int expected_warnings = -1;
static void warning(const std::string& where, const std::string& what)
{
    warning_lines.push_back(where + ": warning: " + what);
    ++warnings;
}
static void print_warnings()
{
    if (diagnostics && warnings != expected_warnings)
        for (const std::string& line : warning_lines)
            std::fprintf(diagnostics, "%s\n", line.c_str());
    warning_lines.clear();
}

// ---- Character coding --------------------------------------------------------
// Texts are UTF-8 in the source and Windows-1252 in the design data.
static const uint16_t cp1252_high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

static uint32_t cp1252_to_unicode(uint8_t c)
{
    if (c >= 0x80 && c < 0xA0)
        return cp1252_high[c - 0x80];
    return c;
}

static bool encode_text(const std::string& utf8, std::string& out, std::string& bad)
{
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = static_cast<uint8_t>(utf8[i]);
        int extra = cp < 0x80 ? 0 : cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : 1;
        if (extra)
            cp &= (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += 1 + extra;
        int code = -1;
        if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF))
            code = static_cast<int>(cp);
        for (int k = 0; k < 32 && code < 0; ++k)
            if (cp1252_high[k] == cp && cp != 0)
                code = 0x80 + k;
        if (code < 0) {
            bad = "U+" + std::to_string(cp);
            return false;
        }
        out.push_back(static_cast<char>(code));
    }
    return true;
}

// ---- Tokens --------------------------------------------------------------------
// Splits a line into words; "..." is one word (quotes kept off, with
// backslash escapes); a # outside quotes starts a comment.
static std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) {
                cur.push_back(line[++i]);
            } else if (c == '"') {
                quoted = false;
            } else {
                cur.push_back(c);
            }
            continue;
        }
        if (c == '#')
            break;
        if (c == '"') {
            quoted = true;
            in_word = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (in_word)
                out.push_back(cur);
            cur.clear();
            in_word = false;
            continue;
        }
        cur.push_back(c);
        in_word = true;
    }
    if (in_word)
        out.push_back(cur);
    return out;
}

static bool parse_int(const std::string& s, long& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 0);
    return *end == '\0';
}

// The leading number of a file name (decimal, leading zeros allowed).
static bool parse_decimal(const std::string& s, long& v)
{
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    v = std::strtol(s.c_str(), nullptr, 10);
    return true;
}

// A name the generated code uses as (part of) an identifier: a letter or
// underscore, then letters, digits and underscores.
static bool is_identifier(const std::string& s)
{
    if (s.empty() || s.size() > 64 || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

static std::vector<std::string> read_lines(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line))
        lines.push_back(line);
    return lines;
}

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
static std::vector<Variable> catalogue;
static std::map<std::string, int> catalogue_index;
static std::set<std::string> array_names;

static bool read_catalogue(const fs::path& p)
{
    static const std::map<std::string, std::pair<int, std::pair<int, const char*>>> kinds = {
        {"bool", {0, {1, "uint8_t"}}}, {"u8", {1, {1, "uint8_t"}}},  {"i8", {2, {1, "int8_t"}}},
        {"u16", {3, {2, "uint16_t"}}}, {"i16", {4, {2, "int16_t"}}}, {"u32", {5, {4, "uint32_t"}}},
        {"i32", {6, {4, "int32_t"}}},  {"float", {7, {4, "float"}}}, {"double", {8, {8, "double"}}},
        {"text", {9, {0, "char"}}}};
    if (!fs::exists(p)) {
        error(p.string(), "variable catalogue missing");
        return false;
    }
    auto lines = read_lines(p);
    for (size_t n = 0; n < lines.size(); ++n) {
        auto t = tokens(lines[n]);
        if (t.empty())
            continue;
        const std::string where = p.string() + ":" + std::to_string(n + 1);
        if (t.size() < 2 || !kinds.count(t[1])) {
            error(where, "expected: NAME TYPE [SIZE]");
            continue;
        }
        if (!is_identifier(t[0])) {
            error(where, "variable name " + t[0] + " is no identifier (letters, digits, _)");
            continue;
        }
        Variable v;
        if (t.back().rfind("range=", 0) == 0) {
            const std::string r = t.back().substr(6);
            const size_t dots = r.find("..");
            if (dots == std::string::npos || !parse_int(r.substr(0, dots), v.min) ||
                !parse_int(r.substr(dots + 2), v.max) || v.min > v.max || t[1] == "text") {
                error(where, "a number's range is range=MIN..MAX, MIN not above MAX");
                continue;
            }
            v.limited = true;
            t.pop_back();
        }
        v.name = t[0];
        v.type = kinds.at(t[1]).first;
        v.size = kinds.at(t[1]).second.first;
        v.decl_type = kinds.at(t[1]).second.second;
        if (v.type == 9) {
            long size = 0;
            if (t.size() < 3 || !parse_int(t[2], size) || size < 2 || size > 101) {
                error(where, "a text variable needs a size of 2 to 101 bytes");
                continue;
            }
            v.size = static_cast<int>(size);
        }
        // "NAME TYPE [N]": an array of N numbers, NAME[0] to NAME[N-1]
        // for the structures.
        long count = 0;
        if (v.type != 9 && t.size() >= 3) {
            const std::string& a = t[2];
            if (a.size() < 3 || a.front() != '[' || a.back() != ']' || !parse_int(a.substr(1, a.size() - 2), count) ||
                count < 1 || count > 64) {
                error(where, "an array variable needs [N], N 1 to 64");
                continue;
            }
        }
        if (catalogue_index.count(v.name) || array_names.count(v.name)) {
            error(where, "variable " + v.name + " named twice");
            continue;
        }
        if (count == 0) {
            catalogue_index[v.name] = static_cast<int>(catalogue.size());
            catalogue.push_back(v);
            continue;
        }
        array_names.insert(v.name);
        for (long k = 0; k < count; ++k) {
            Variable e = v;
            e.name = v.name + "[" + std::to_string(k) + "]";
            e.array_of = v.name;
            e.array_count = static_cast<int>(count);
            e.array_index = static_cast<int>(k);
            catalogue_index[e.name] = static_cast<int>(catalogue.size());
            catalogue.push_back(e);
        }
    }
    return true;
}

// ---- Fonts ---------------------------------------------------------------------
struct BdfGlyph {
    int w = 0, h = 0, xoff = 0, yoff = 0, dwidth = 0;
    std::vector<std::vector<bool>> rows;
};
struct BdfFont {
    std::map<uint32_t, BdfGlyph> glyphs;
};

static std::map<std::string, BdfFont> bdf_cache;
static std::set<std::string> bdf_refused;  // refused once, not read again

// Bounds of a glyph source: a glyph box and its offsets within 256 pixels
// (the largest cell of the engine is 255 wide), a code within Unicode.
constexpr int BDF_BOX_MAX = 256;
constexpr long BDF_CODE_MAX = 0x10FFFF;

// Reads integers from the words after the keyword; false unless exactly n
// integers within -limit..limit follow.
static bool bdf_numbers(const std::vector<std::string>& t, size_t n, long limit, long* out)
{
    if (t.size() != n + 1)
        return false;
    for (size_t i = 0; i < n; ++i) {
        long v = 0;
        if (!parse_int(t[i + 1], v) || v < -limit || v > limit)
            return false;
        out[i] = v;
    }
    return true;
}

// A BDF file: STARTFONT, glyphs from STARTCHAR to ENDCHAR with their
// ENCODING, DWIDTH, BBX and one BITMAP row of hex digits per box row, and
// ENDFONT.  Anything else, a truncated file among it, is refused with its
// file and line; the font is then absent.
static const BdfFont* read_bdf(const fs::path& p)
{
    const std::string key = p.string();
    if (bdf_cache.count(key))
        return &bdf_cache[key];
    if (bdf_refused.count(key))
        return nullptr;
    if (!fs::exists(p)) {
        bdf_refused.insert(key);
        error(key, "font source missing");
        return nullptr;
    }
    const int errors_before = errors;
    BdfFont font;
    auto lines = read_lines(p);
    BdfGlyph g;
    long enc = -1;
    bool in_glyph = false, bitmap = false, has_box = false, started = false, ended = false;
    std::string glyph_where;
    for (size_t n = 0; n < lines.size() && errors == errors_before; ++n) {
        const std::string where = key + ":" + std::to_string(n + 1);
        std::istringstream in(lines[n]);
        std::vector<std::string> t;
        for (std::string w; in >> w;)
            t.push_back(w);
        if (t.empty())
            continue;
        const std::string& word = t[0];
        if (ended) {
            error(where, "text after ENDFONT");
        } else if (!started) {
            if (word != "STARTFONT")
                error(where, "a BDF font starts with STARTFONT");
            started = true;
        } else if (word == "ENDFONT") {
            if (in_glyph)
                error(where, "ENDFONT inside the glyph of " + glyph_where);
            ended = true;
        } else if (word == "STARTCHAR") {
            if (in_glyph)
                error(where, "STARTCHAR inside the glyph of " + glyph_where + " (no ENDCHAR)");
            g = BdfGlyph{};
            enc = -1;
            in_glyph = true;
            bitmap = has_box = false;
            glyph_where = where;
        } else if (!in_glyph) {
            // Font properties: not used.
        } else if (word == "ENDCHAR") {
            if (!has_box)
                error(where, "a glyph without BBX");
            else if (!bitmap)
                error(where, "a glyph without BITMAP");
            else if (static_cast<int>(g.rows.size()) != g.h)
                error(where,
                      "the glyph has " + std::to_string(g.rows.size()) + " bitmap rows, its box " +
                          std::to_string(g.h));
            else if (enc >= 0)
                font.glyphs[static_cast<uint32_t>(enc)] = g;
            in_glyph = bitmap = false;
        } else if (bitmap) {
            // One row: at least enough hex digits for the box width.
            const int nbits = static_cast<int>(word.size()) * 4;
            if (t.size() != 1 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                error(where, "a bitmap row is hex digits");
            } else if (nbits < g.w || nbits > 4 * ((BDF_BOX_MAX + 3) / 4 + 2)) {
                error(where,
                      "a bitmap row of " + std::to_string(nbits) + " bits for a box " + std::to_string(g.w) + " wide");
            } else if (static_cast<int>(g.rows.size()) >= g.h) {
                error(where, "more bitmap rows than the box's height " + std::to_string(g.h));
            } else {
                std::vector<bool> row(static_cast<size_t>(g.w));
                for (int x = 0; x < g.w; ++x) {
                    const int digit = std::stoi(word.substr(static_cast<size_t>(x / 4), 1), nullptr, 16);
                    row[static_cast<size_t>(x)] = (digit >> (3 - x % 4)) & 1;
                }
                g.rows.push_back(row);
            }
        } else if (word == "ENCODING") {
            long v[2] = {0, 0};
            if (!bdf_numbers(t, 1, BDF_CODE_MAX, v) && !bdf_numbers(t, 2, BDF_CODE_MAX, v))
                error(where, "ENCODING CODE (0.." + std::to_string(BDF_CODE_MAX) + " or -1)");
            enc = v[0] < 0 ? -1 : v[0];
        } else if (word == "DWIDTH") {
            long v[2] = {0, 0};
            if (!bdf_numbers(t, 2, BDF_BOX_MAX, v))
                error(where, "DWIDTH X Y (within " + std::to_string(BDF_BOX_MAX) + ")");
            g.dwidth = static_cast<int>(v[0]);
        } else if (word == "BBX") {
            long v[4] = {0, 0, 0, 0};
            if (!bdf_numbers(t, 4, BDF_BOX_MAX, v) || v[0] < 0 || v[1] < 0)
                error(where,
                      "BBX W H X Y (W and H 0.." + std::to_string(BDF_BOX_MAX) + ", offsets within " +
                          std::to_string(BDF_BOX_MAX) + ")");
            g.w = static_cast<int>(v[0]);
            g.h = static_cast<int>(v[1]);
            g.xoff = static_cast<int>(v[2]);
            g.yoff = static_cast<int>(v[3]);
            has_box = true;
        } else if (word == "BITMAP") {
            if (!has_box)
                error(where, "BITMAP before BBX");
            bitmap = true;
        }
    }
    if (errors == errors_before) {
        if (!started)
            error(key, "an empty font source");
        else if (in_glyph)
            error(glyph_where, "the glyph never ends (the file is truncated)");
        else if (!ended)
            error(key + ":" + std::to_string(lines.size()), "no ENDFONT (the file is truncated)");
    }
    if (errors != errors_before) {
        bdf_refused.insert(key);
        return nullptr;
    }
    bdf_cache[key] = font;
    return &bdf_cache[key];
}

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
static FontDef fonts[FONTS];

// A text font of the LCD driver: 256 widths, 256 offsets, one byte per
// column for cells up to 8 high, two up to 16 (top rows in the first).
struct LcdFontDef {
    std::string name, source;
    int cell_w = 0, cell_h = 0, baseline = 0;
};
static std::vector<LcdFontDef> lcd_fonts;
static std::vector<std::vector<uint8_t>> glyph_records;

static bool parse_range(const std::string& s, int& first, int& last)
{
    const size_t dash = s.find('-');
    long a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!parse_int(s, a))
            return false;
        b = a;
    } else if (!parse_int(s.substr(0, dash), a) || !parse_int(s.substr(dash + 1), b)) {
        return false;
    }
    if (a < 0 || b > 255 || a > b)
        return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

static std::string ident(const std::string& s);

// Cell and metrics of a font are bytes of its record; scale 2 doubles a
// source, and more than 4 is no font of this display.
constexpr int CELL_MAX = 255;
constexpr int SCALE_MAX = 4;

// "WxH" with each 1..CELL_MAX.
static bool parse_cell(const std::string& s, int& w, int& h)
{
    const size_t x = s.find('x');
    long a = 0, b = 0;
    if (x == std::string::npos || !parse_int(s.substr(0, x), a) || !parse_int(s.substr(x + 1), b))
        return false;
    if (a < 1 || a > CELL_MAX || b < 1 || b > CELL_MAX)
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

static void read_fonts(const fs::path& dir)
{
    const fs::path p = dir / "fonts.txt";
    auto lines = read_lines(p);
    for (size_t n = 0; n < lines.size(); ++n) {
        auto t = tokens(lines[n]);
        if (t.empty())
            continue;
        const std::string where = p.string() + ":" + std::to_string(n + 1);
        if (t[0] == "lcdfont") {
            LcdFontDef d;
            long baseline = -1;
            if (t.size() != 8 || t[2] != "cell" || t[4] != "baseline" || t[6] != "source" ||
                !parse_cell(t[3], d.cell_w, d.cell_h) || d.cell_w > 16 || d.cell_h > 16 || !parse_int(t[5], baseline) ||
                baseline < 0 || baseline > 16 || ident(t[1]).empty()) {
                error(where, "expected: lcdfont NAME cell WxH baseline B source FILE.bdf (W, H and B at most 16)");
                continue;
            }
            d.name = t[1];
            d.baseline = static_cast<int>(baseline);
            d.source = t[7];
            lcd_fonts.push_back(d);
            continue;
        }
        long no = -1;
        if (t[0] != "font" || t.size() < 2 || !parse_int(t[1], no) || no < 0 || no >= FONTS) {
            error(where, "expected: font N ...");
            continue;
        }
        FontDef& f = fonts[no];
        if (f.defined)
            error(where, "font " + std::to_string(no) + " defined twice");
        f.defined = true;
        for (size_t i = 2; i < t.size(); ++i) {
            const std::string& k = t[i];
            auto next = [&](std::string& v) {
                if (i + 1 >= t.size()) {
                    error(where, k + " needs a value");
                    return false;
                }
                v = t[++i];
                return true;
            };
            std::string v, v2;
            long a = 0, b = 0;
            // Every metric is a byte of the font record.
            auto metric = [&](const std::string& text, long& value) {
                if (parse_int(text, value) && value >= 0 && value <= CELL_MAX)
                    return true;
                error(where, k + " must be 0.." + std::to_string(CELL_MAX));
                return false;
            };
            if (k == "alias" && next(v) && parse_int(v, a)) {
                if (a < 0 || a >= FONTS || a == no)
                    error(where, "alias names another font 0.." + std::to_string(FONTS - 1));
                else
                    f.alias = static_cast<int>(a);
            } else if (k == "name" && next(v)) {
                if (!is_identifier(v))
                    error(where, "font name " + v + " is no identifier (letters, digits, _)");
                f.name = v;
            } else if (k == "cell" && next(v)) {
                if (!parse_cell(v, f.cell_w, f.cell_h))
                    error(where, "cell WxH, each 1.." + std::to_string(CELL_MAX));
            } else if (k == "baseline" && next(v) && metric(v, a)) {
                f.baseline = static_cast<int>(a);
            } else if (k == "underline" && next(v) && next(v2) && metric(v, a) && metric(v2, b)) {
                f.ul1 = static_cast<int>(a);
                f.ul2 = static_cast<int>(b);
            } else if (k == "advance" && next(v) && metric(v, a)) {
                f.advance = static_cast<int>(a);
            } else if (k == "gap" && next(v) && metric(v, a)) {
                f.gap = static_cast<int>(a);
            } else if (k == "codes" && next(v)) {
                if (!parse_range(v, f.first0, f.last0))
                    error(where, "codes FIRST-LAST");
            } else if (k == "codes1" && next(v)) {
                if (!parse_range(v, f.first1, f.last1))
                    error(where, "codes1 FIRST-LAST");
            } else if (k == "source" && next(v)) {
                f.source = v;
            } else if (k == "marks" && next(v)) {
                f.marks = v;
            } else if (k == "scale" && next(v) && parse_int(v, a)) {
                if (a < 1 || a > SCALE_MAX)
                    error(where, "scale must be 1.." + std::to_string(SCALE_MAX));
                else
                    f.scale = static_cast<int>(a);
            } else if (k == "encoding" && next(v)) {
                f.raw_encoding = v == "raw";
            } else {
                error(where, "unknown or incomplete font field " + k);
            }
        }
    }
    for (int i = 0; i < FONTS; ++i) {
        if (!fonts[i].defined)
            error(p.string(), "font " + std::to_string(i) + " not defined");
        const int a = fonts[i].alias;
        if (a >= 0 && (!fonts[a].defined || fonts[a].alias >= 0))
            error(p.string(),
                  "font " + std::to_string(i) + " is an alias of font " + std::to_string(a) +
                      ", which is not a font of its own");
        if (a < 0 && fonts[i].defined && fonts[i].cell_h == 0)
            error(p.string(), "font " + std::to_string(i) + " has no cell");
    }
}

// Builds the glyph record of one cell bitmap (rows x columns of the cell).
static std::vector<uint8_t> glyph_record(const FontDef& f, const std::vector<std::vector<bool>>& cell,
                                         int blank_advance)
{
    const int W = static_cast<int>(cell.empty() ? 0 : cell[0].size()), H = f.cell_h;
    int x0 = W, x1 = -1, y0 = H, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (cell[y][x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    std::vector<uint8_t> r(14, 0);
    const int bpc = (H + 7) / 8;
    if (x1 < 0) {
        // No ink: profiles that give the source's advance in proportional text.
        const int right = std::max(0, blank_advance - f.gap - 1);
        for (int k = 0; k < 5; ++k) {
            r[k] = 0;
            r[5 + k] = static_cast<uint8_t>(right);
        }
        return r;
    }
    for (int k = 0; k < 5; ++k) {
        int l = W, rt = -1;
        for (int y = k * H / 5; y < (k + 1) * H / 5; ++y)
            for (int x = 0; x < W; ++x)
                if (cell[y][x]) {
                    l = std::min(l, x);
                    rt = std::max(rt, x);
                }
        if (rt < 0) {  // a band without ink spaces like the whole glyph
            l = x0;
            rt = x1;
        }
        r[k] = static_cast<uint8_t>(l);
        r[5 + k] = static_cast<uint8_t>(rt);
    }
    const int w = x1 - x0 + 1;
    r[10] = static_cast<uint8_t>(x0);
    r[11] = static_cast<uint8_t>(w);
    r[12] = static_cast<uint8_t>(y0);
    r[13] = static_cast<uint8_t>(y1 - y0 + 1);
    std::vector<std::vector<uint8_t>> cols;
    for (int x = x0; x <= x1; ++x) {
        std::vector<uint8_t> c(static_cast<size_t>(bpc), 0);
        for (int y = 0; y < H; ++y)
            if (cell[y][x])
                c[static_cast<size_t>(y / 8)] |= static_cast<uint8_t>(1u << (y % 8));
        cols.push_back(c);
    }
    std::vector<uint8_t> repeat(static_cast<size_t>((w + 7) / 8), 0);
    for (int j = 0; j + 1 < w; ++j)
        if (cols[j + 1] == cols[j])
            repeat[static_cast<size_t>(j / 8)] |= static_cast<uint8_t>(1u << (j % 8));
    r.insert(r.end(), repeat.begin(), repeat.end());
    for (int j = 0; j < w; ++j)
        if (j == 0 || !((repeat[(j - 1) / 8] >> ((j - 1) % 8)) & 1))
            r.insert(r.end(), cols[j].begin(), cols[j].end());
    return r;
}

static std::vector<uint8_t> glyph_of(const FontDef& f, const BdfFont* src, uint32_t code, bool space_by_dwidth = false)
{
    std::vector<std::vector<bool>> cell(
        static_cast<size_t>(f.cell_h),
        std::vector<bool>(static_cast<size_t>(std::min(std::max(f.cell_w, 1) * 2 + 8, CELL_MAX + 1))));
    int advance = f.cell_w;
    if (src && src->glyphs.count(code)) {
        const BdfGlyph& g = src->glyphs.at(code);
        const int s = f.scale;
        advance = g.dwidth * s;
        const int top = f.baseline - (g.yoff + g.h) * s;
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                if (!g.rows[static_cast<size_t>(r)][static_cast<size_t>(c)])
                    continue;
                for (int dy = 0; dy < s; ++dy)
                    for (int dx = 0; dx < s; ++dx) {
                        const int y = top + r * s + dy, x = (g.xoff + c) * s + dx;
                        if (y >= 0 && y < f.cell_h && x >= 0 && x < static_cast<int>(cell[0].size()))
                            cell[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
                    }
            }
    }
    std::vector<uint8_t> r = glyph_record(f, cell, advance);
    // A mark drawn for the screens keeps its DWIDTH as its advance in
    // proportional text: its right profile reaches DWIDTH - gap - 1.
    if (space_by_dwidth) {
        const int right = std::clamp(advance - f.gap - 1, 0, CELL_MAX);
        for (int k = 0; k < 5; ++k)
            r[5 + k] = static_cast<uint8_t>(std::max<int>(r[5 + k], right));
    }
    return r;
}

static void build_glyphs(const fs::path& dir)
{
    for (int i = 0; i < FONTS; ++i) {
        FontDef& f = fonts[i];
        if (f.alias >= 0)
            continue;
        const BdfFont* src = f.source.empty() ? nullptr : read_bdf(dir / f.source);
        const BdfFont* marks = f.marks.empty() ? nullptr : read_bdf(dir / f.marks);
        auto unicode = [&](int c) {
            return f.raw_encoding ? static_cast<uint32_t>(c) : cp1252_to_unicode(static_cast<uint8_t>(c));
        };
        auto glyph = [&](int c) {
            if (marks && marks->glyphs.count(static_cast<uint32_t>(c)))
                return glyph_of(f, marks, static_cast<uint32_t>(c), true);
            return glyph_of(f, src, unicode(c));
        };
        f.glyph0 = static_cast<uint16_t>(glyph_records.size());
        for (int c = f.first0; c <= f.last0; ++c)
            glyph_records.push_back(glyph(c));
        if (f.first1 <= f.last1) {
            f.glyph1 = static_cast<uint16_t>(glyph_records.size());
            for (int c = f.first1; c <= f.last1; ++c)
                glyph_records.push_back(glyph(c));
        }
        f.fallback = static_cast<uint16_t>(glyph_records.size());
        glyph_records.push_back(glyph_of(f, src, f.raw_encoding ? 0xFFFFFFFFu : '?'));
    }
    if (static_cast<int>(glyph_records.size()) != GLYPHS)
        error((dir / "fonts.txt").string(),
              "the fonts hold " + std::to_string(glyph_records.size()) + " glyphs, the glyph table " +
                  std::to_string(GLYPHS));
}

// ---- Bitmaps -------------------------------------------------------------------
struct Bitmap {
    std::string name;
    std::vector<uint8_t> bytes;
};
static std::optional<Bitmap> bitmaps[BITMAPS];
static std::map<std::string, int> bitmap_index;

static std::string ident(const std::string& s)
{
    std::string out;
    bool upper = true;
    for (char c : s) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

// A bitmap is at most this wide and high (its header holds u16 sizes; the
// display is 128 x 64).
constexpr long BITMAP_SIZE_MAX = 1024;

static void read_bitmaps(const fs::path& dir)
{
    if (!fs::exists(dir))
        return;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".pbm")
            continue;
        const std::string file = e.path().filename().string();
        const std::string path = e.path().string();
        const size_t digits = file.find_first_not_of("0123456789");
        long no = -1;
        if (digits == 0 || digits > 2 || !parse_decimal(file.substr(0, digits), no) || no >= BITMAPS) {
            error(path, "bitmap file names start with their number 0..61");
            continue;
        }
        // The words of the file with the line each stands on.
        std::ifstream f(e.path());
        std::vector<std::pair<std::string, size_t>> words;
        std::string line, word;
        for (size_t n = 1; std::getline(f, line); ++n) {
            const size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.resize(hash);
            std::istringstream in(line);
            while (in >> word)
                words.push_back({word, n});
        }
        auto at = [&](size_t i) {
            return path + ":" +
                std::to_string(i < words.size()    ? words[i].second
                                   : words.empty() ? 1
                                                   : words.back().second);
        };
        if (words.size() < 3 || words[0].first != "P1") {
            error(at(0), "not a plain PBM (P1 WIDTH HEIGHT, then the pixels)");
            continue;
        }
        long w = 0, h = 0;
        if (!parse_int(words[1].first, w) || !parse_int(words[2].first, h) || w < 1 || h < 1 || w > BITMAP_SIZE_MAX ||
            h > BITMAP_SIZE_MAX) {
            error(at(1), "PBM width and height must be 1.." + std::to_string(BITMAP_SIZE_MAX));
            continue;
        }
        std::string bits;
        bool bad = false;
        for (size_t i = 3; i < words.size() && !bad; ++i) {
            if (words[i].first.find_first_not_of("01") != std::string::npos) {
                error(at(i), "a PBM pixel is 0 or 1");
                bad = true;
            }
            bits += words[i].first;
        }
        if (bad)
            continue;
        if (static_cast<long>(bits.size()) != w * h) {
            error(at(words.size() - 1),
                  "PBM size " + std::to_string(w) + " x " + std::to_string(h) + " and its " +
                      std::to_string(bits.size()) + " pixels disagree");
            continue;
        }
        Bitmap b;
        std::string stem = e.path().stem().string();
        const size_t dash = stem.find('-');
        b.name = ident(dash == std::string::npos ? stem : stem.substr(dash + 1));
        b.bytes = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h & 0xFF),
                   static_cast<uint8_t>(h >> 8)};
        const int bpc = static_cast<int>((h + 7) / 8);
        for (int x = 0; x < w; ++x)
            for (int p = 0; p < bpc; ++p) {
                uint8_t byte = 0;
                for (int r = 0; r < 8 && p * 8 + r < h; ++r)
                    if (bits[static_cast<size_t>((p * 8 + r) * w + x)] == '1')
                        byte |= static_cast<uint8_t>(1u << r);
                b.bytes.push_back(byte);
            }
        if (bitmaps[no])
            error(e.path().string(), "bitmap " + std::to_string(no) + " given twice");
        bitmap_index[b.name] = no;
        bitmaps[no] = b;
    }
}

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
static Structure structures[STRUCTURES];
static std::map<std::string, int> structure_by_name;

static const std::map<std::string, int> kind_types = {
    {"text", 0}, {"dot", 1}, {"line", 2},   {"frame", 3},   {"block", 4},        {"sub", 5},  {"subarray", 6},
    {"clip", 7}, {"var", 8}, {"format", 9}, {"bitmap", 10}, {"textvariant", 11}, {"none", 12}};

static bool in(int type, std::initializer_list<int> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

struct ItemSource {
    std::string where;
    std::vector<std::string> words;
};

static int var_type_of(const std::string& name, const std::string& where)
{
    if (!catalogue_index.count(name)) {
        error(where, "variable " + name + " is not in the catalogue");
        return 0;
    }
    return catalogue[static_cast<size_t>(catalogue_index[name])].type;
}

static void put16(std::vector<uint8_t>& b, long v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Encodes one item; appends its variable entries to s.vars.
static void encode_item(Structure& s, const ItemSource& src, int& text_count)
{
    const std::string& where = src.where;
    const std::string kind = src.words[0];
    std::vector<uint8_t>& out = s.bytes;
    if (kind == "raw") {  // bytes given by hand, checked by the walk
        for (size_t i = 1; i < src.words.size(); ++i) {
            long v = 0;
            if (!parse_int("0x" + src.words[i], v) || v < 0 || v > 255)
                error(where, "raw bytes are hex pairs");
            out.push_back(static_cast<uint8_t>(v));
        }
        return;
    }
    if (!kind_types.count(kind)) {
        error(where, "unknown item kind " + kind);
        return;
    }
    const int type = kind_types.at(kind);
    std::map<std::string, std::string> kv;
    std::set<std::string> flags;
    std::string positional;
    for (size_t i = 1; i < src.words.size(); ++i) {
        const std::string& w = src.words[i];
        const size_t eq = w.find('=');
        if (eq == std::string::npos) {
            if (i == 1 && (type == 6 || type == 8 || type == 9))
                positional = w;
            else
                flags.insert(w);
        } else {
            if (kv.count(w.substr(0, eq)))
                error(where, "field " + w.substr(0, eq) + " given twice");
            kv[w.substr(0, eq)] = w.substr(eq + 1);
        }
    }
    std::set<std::string> used;
    auto get = [&](const std::string& k) -> std::optional<std::string> {
        used.insert(k);
        if (!kv.count(k))
            return std::nullopt;
        return kv[k];
    };
    auto number = [&](const std::string& k, long lo, long hi, long def) {
        auto v = get(k);
        if (!v)
            return def;
        long n = 0;
        if (!parse_int(*v, n) || n < lo || n > hi) {
            error(where, k + " must be " + std::to_string(lo) + ".." + std::to_string(hi));
            return def;
        }
        return n;
    };
    auto flag = [&](const std::string& f) {
        used.insert(f);
        return flags.count(f) > 0;
    };

    // Coordinates: N[@ref], reference names abs, start (self for x2 and y2),
    // box and end; x2 and y2 default to self.
    int16_t coord[4] = {0, 0, 0, 0};
    int ref[4] = {0, 0, 1, 1};
    std::string coord_var[4];
    int mem_add[4] = {0, 0, 0, 0}, mem_store[4] = {0, 0, 0, 0};
    const bool has_point2 = in(type, {2, 3, 4, 7, 10, 11, 12});
    for (int k = 0; k < 4; ++k) {
        const std::string n = coord_names[k];
        auto v = get(n);
        auto var = get(n + "var");
        const long add = number(n + "add", 1, 3, 0), store = number(n + "store", 1, 3, 0);
        const bool any = v || var || add || store;
        if (any && (type == 9 || (k >= 2 && !has_point2))) {
            error(where, n + " is not used by a " + kind + " item");
            continue;
        }
        mem_add[k] = static_cast<int>(add);
        mem_store[k] = static_cast<int>(store);
        if (var)
            coord_var[k] = *var;
        if (v) {
            std::string value = *v, r;
            const size_t at = value.find('@');
            if (at != std::string::npos) {
                r = value.substr(at + 1);
                value = value.substr(0, at);
            }
            long c = 0;
            if (!value.empty() && (!parse_int(value, c) || c < -32768 || c > 65535))
                error(where, n + " value");
            coord[k] = static_cast<int16_t>(c);
            if (!r.empty()) {
                if (r == "abs")
                    ref[k] = 0;
                else if (r == "start" || r == "self")
                    ref[k] = 1;
                else if (r == "box")
                    ref[k] = 2;
                else if (r == "end")
                    ref[k] = 3;
                else
                    error(where, "unknown reference " + r);
            }
        }
    }
    // Colours, alignment, spacing.
    static const std::map<std::string, int> fg_codes = {{"keep", 0}, {"set", 1}, {"clear", 2}, {"bg", 4}};
    static const std::map<std::string, int> bg_codes = {
        {"keep", 0}, {"set", 1}, {"clear", 2}, {"fg", 4}, {"transparent", 5}};
    static const std::map<std::string, int> align_codes = {{"keep", 0}, {"left", 1}, {"centre", 2}, {"right", 3}};
    static const std::map<std::string, int> spacing_codes = {{"keep", 0}, {"fixed", 1}, {"prop", 2}, {"digits", 3}};
    auto code = [&](const std::string& k, const std::map<std::string, int>& codes) {
        auto v = get(k);
        if (!v)
            return 0;
        if (!codes.count(*v)) {
            error(where, "unknown " + k + " " + *v);
            return 0;
        }
        return codes.at(*v);
    };
    const int fg = code("fg", fg_codes), bg = code("bg", bg_codes), align = code("align", align_codes);
    const int spacing = code("spacing", spacing_codes);
    static const std::map<std::string, int> scroll_codes = {{"none", 0}, {"box", 1}, {"bar", 2}, {"line", 3}};
    const int scroll = code("scroll", scroll_codes);
    const long pitch = number("pitch", 1, 255, 0);
    if (scroll == 3 && pitch == 0)
        error(where, "a scroll line template needs pitch=N");
    const bool underline = flag("underline");
    auto redraw_var = get("redraw");
    const bool redraw = flag("redraw") || redraw_var.has_value();
    const long cursor = number("cursor", -128, 127, -1);
    if (kv.count("cursor") && (cursor < 0 || cursor > 11))
        error(where, "cursor field " + kv["cursor"] + " outside 0..11");
    std::string style_letters = get("style").value_or("");
    uint8_t style = 0;
    for (char c : style_letters) {
        const char* letters = "lrtb";
        const char* p = std::strchr(letters, c);
        if (!p)
            error(where, "style letters are l r t b");
        else
            style |= static_cast<uint8_t>(1u << (p - letters));
    }
    auto backbox = get("backbox");
    long bw = 0, bh = 0, bd = 0;
    if (backbox && std::sscanf(backbox->c_str(), "%ld,%ld,%ld", &bw, &bh, &bd) < 1)
        error(where, "backbox W[,H,D]");

    uint8_t mem1 = static_cast<uint8_t>(mem_add[0] | (mem_store[0] << 2) | (mem_add[1] << 4) | (mem_store[1] << 6));
    uint8_t mem2 = static_cast<uint8_t>(mem_add[2] | (mem_store[2] << 2) | (mem_add[3] << 4) | (mem_store[3] << 6));

    // Texts.
    std::vector<std::string> texts;
    bool all_languages = false;
    if (type == 0 || type == 11) {
        auto single = get("text");
        bool any_lang = false;
        std::string enc, bad;
        for (int l = 0; l < LANGUAGES; ++l)
            any_lang |= kv.count(language_keys[l]) > 0;
        if (single && any_lang)
            error(where, "text= and per-language texts together");
        if (any_lang) {
            all_languages = true;
            for (int l = 0; l < LANGUAGES; ++l) {
                const std::string t = get(language_keys[l]).value_or("");
                if (!encode_text(t, enc, bad))
                    error(where, "character " + bad + " has no code in the character set");
                if (enc.size() > 80)
                    error(where, "a text is longer than 80 characters");
                texts.push_back(enc);
            }
        } else {
            if (!encode_text(single.value_or(""), enc, bad))
                error(where, "character " + bad + " has no code");
            if (enc.size() > 80)
                error(where, "a text is longer than 80 characters");
            texts.push_back(enc);
        }
        if (auto name = get("name"); name && type == 0) {
            if (!is_identifier(*name))
                error(where, "text name " + *name + " is no identifier (letters, digits, _)");
            s.text_names.push_back({*name, text_count});
        }
        if (type == 0)
            ++text_count;
    }
    // Header.
    uint8_t h0 = static_cast<uint8_t>(type);
    if (mem1)
        h0 |= 0x10;
    if (mem2)
        h0 |= 0x20;
    if (style)
        h0 |= 0x40;
    if (backbox)
        h0 |= 0x80;
    uint8_t h1 = static_cast<uint8_t>(ref[0] | (ref[1] << 2) | (ref[2] << 4) | (ref[3] << 6));
    uint8_t h2 = 0;
    for (int k = 0; k < 4; ++k) {
        if (coord[k] != 0)
            h2 |= static_cast<uint8_t>(1u << k);
        if (!coord_var[k].empty())
            h2 |= static_cast<uint8_t>(0x10u << k);
    }
    const uint8_t h3 = static_cast<uint8_t>(fg | (bg << 3) | (align << 6));
    uint8_t h4 = static_cast<uint8_t>(spacing | (scroll << 2));
    if (underline)
        h4 |= 0x10;
    if (redraw)
        h4 |= 0x20;
    if (cursor >= 0)
        h4 |= 0x40;
    if (all_languages)
        h4 |= 0x80;
    out.insert(out.end(), {h0, h1, h2, h3, h4});
    for (const std::string& t : texts) {
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    }
    if (in(type, {0, 5, 6, 8, 11})) {
        auto f = get("font");
        long no = 0;
        if (!f || *f == "keep")
            out.push_back(255);
        else if (!parse_int(*f, no) || no < 1 || no >= FONTS)
            error(where, "font " + *f + " outside 1..32 (or keep)");
        else
            out.push_back(static_cast<uint8_t>(no - 1));
    }
    if (in(type, {0, 8, 11})) {
        auto c = get("charset");
        if (!c || *c == "lang")
            out.push_back(255);
        else if (*c == "0" || *c == "1")
            out.push_back(static_cast<uint8_t>(*c == "1"));
        else
            error(where, "charset is lang, 0 or 1");
    }
    std::string value_var;
    if (type == 6 || type == 8) {
        value_var = positional;
        if (value_var.empty())
            error(where, "a " + kind + " item names its variable first");
        const int t = var_type_of(value_var, where);
        if (auto stated = get("type")) {
            static const std::map<std::string, int> names = {{"bool", 0},   {"u8", 1},  {"i8", 2},  {"u16", 3},
                                                             {"i16", 4},    {"u32", 5}, {"i32", 6}, {"float", 7},
                                                             {"double", 8}, {"text", 9}};
            if (!names.count(*stated) || names.at(*stated) != t)
                error(where, "type " + *stated + " of " + value_var + " differs from the catalogue");
        }
        out.push_back(static_cast<uint8_t>(t));
        s.var_names_check.push_back(value_var);
    }
    if (type == 3)
        out.push_back(static_cast<uint8_t>(number("width", 0, 255, 1)));
    if (type == 6) {
        const long lo = number("min", 0, 255, 0), hi = number("max", 0, 255, 0);
        if (lo > hi)
            error(where, "min above max");
        out.push_back(static_cast<uint8_t>(lo));
        out.push_back(static_cast<uint8_t>(hi));
    }
    if (type == 9) {
        static const std::map<std::string, int> formats = {{"dec", 0}, {"none", 1}, {"hex", 2}, {"mmss", 3}};
        static const std::map<std::string, int> faligns = {{"left", 0}, {"centre", 1}, {"right", 2}, {"none", 3}};
        const std::string fmt = positional.empty() ? "dec" : positional;
        if (!formats.count(fmt))
            error(where, "number format is dec, none, hex or mmss");
        int b = formats.count(fmt) ? formats.at(fmt) : 0;
        if (flag("sign"))
            b |= 4;
        if (flag("zeros"))
            b |= 8;
        b |= code("falign", faligns) << 4;
        if (!kv.count("falign"))
            b |= 2 << 4;
        out.push_back(static_cast<uint8_t>(b));
        out.push_back(static_cast<uint8_t>(number("fwidth", 0, 12, 0)));
        out.push_back(static_cast<uint8_t>(number("decimals", 0, 9, 0)));
    }
    if (type == 5 || type == 6) {
        auto st = get("struct");
        long no = 0xFFFF;
        if (st && *st != "none") {
            if (structure_by_name.count(*st))
                no = structure_by_name[*st];
            else if (!parse_int(*st, no) || no < 0 || no >= STRUCTURES)
                error(where, "structure " + *st + " unknown");
        }
        put16(out, no);
    }
    if (type == 10) {
        auto bm = get("bitmap");
        long no = 0;
        if (!bm)
            error(where, "a bitmap item names bitmap=N");
        else if (bitmap_index.count(*bm))
            no = bitmap_index[*bm];
        else if (!parse_int(*bm, no))
            error(where, "bitmap " + *bm + " unknown");
        put16(out, no);
    }
    if (mem1)
        out.push_back(mem1);
    if (mem2)
        out.push_back(mem2);
    if (style) {
        if (!in(type, {0, 5, 6, 8, 11}))
            error(where, "style is used by texts, variables and sub-structures");
        out.push_back(style);
    }
    if (backbox) {
        put16(out, bw);
        out.push_back(static_cast<uint8_t>(bh));
        out.push_back(static_cast<uint8_t>(bd));
    }
    for (int k = 0; k < 4; ++k)
        if (coord[k] != 0)
            put16(out, static_cast<uint16_t>(coord[k]));
    for (int k = 0; k < 4; ++k)
        if (!coord_var[k].empty())
            out.push_back(static_cast<uint8_t>(var_type_of(coord_var[k], where)));
    std::string trigger;
    if (redraw && in(type, {0, 1, 2, 3, 4, 5, 10, 11})) {
        trigger = redraw_var.value_or("none");
        out.push_back(static_cast<uint8_t>(trigger == "none" ? 0 : var_type_of(trigger, where)));
    } else if (redraw_var) {
        error(where, "redraw=VAR is for items without a value variable");
    }
    if (cursor >= 0)
        out.push_back(static_cast<uint8_t>(cursor));
    if (scroll == 3)
        out.push_back(static_cast<uint8_t>(pitch));

    // Variable entries in use order: x1, y1, x2, y2, value, redraw trigger.
    for (int k = 0; k < 4; ++k)
        if (!coord_var[k].empty())
            s.vars.push_back(coord_var[k]);
    if (!value_var.empty())
        s.vars.push_back(value_var);
    if (!trigger.empty())
        s.vars.push_back(trigger == "none" ? "" : trigger);

    for (const auto& [k, v] : kv)
        if (!used.count(k))
            error(where, "field " + k + " is not used by a " + kind + " item");
    for (const std::string& f : flags)
        if (!used.count(f))
            error(where, "word " + f + " is not used by a " + kind + " item");
}

static std::map<int, std::vector<ItemSource>> item_sources;

static void read_structure_file(const fs::path& p)
{
    auto lines = read_lines(p);
    std::vector<ItemSource> items;
    int no = -1;
    Structure tmp;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string where = p.string() + ":" + std::to_string(n + 1);
        auto t = tokens(lines[n]);
        if (t.empty())
            continue;
        const bool continued = lines[n][0] == ' ' || lines[n][0] == '\t';
        if (continued && !items.empty()) {
            items.back().words.insert(items.back().words.end(), t.begin(), t.end());
            continue;
        }
        if (t[0] == "structure") {
            long v = -1;
            if (t.size() != 3 || !parse_int(t[1], v) || v < 0 || v >= STRUCTURES) {
                error(where, "expected: structure N Name (N 0..265)");
                return;
            }
            // The file is named by its number: NNN-name.txt.
            const std::string file = p.filename().string();
            const size_t digits = file.find_first_not_of("0123456789");
            long named = -1;
            if (digits == 0 || digits > 3 || !parse_decimal(file.substr(0, digits), named) || named != v) {
                error(where,
                      "structure " + std::to_string(v) + " is in a file named " + file +
                          " (a structure file is named NNN-name.txt by its number)");
                return;
            }
            if (!is_identifier(t[2])) {
                error(where, "structure name " + t[2] + " is no identifier (letters, digits, _)");
                return;
            }
            no = static_cast<int>(v);
            tmp.name = t[2];
            continue;
        }
        if (t[0] == "vars") {
            long v = -1;
            if (t.size() != 2 || (t[1] != "auto" && (!parse_int(t[1], v) || v < 0 || v >= VARIABLES)))
                error(where, "expected: vars auto | vars N");
            tmp.pinned_base = v;
            continue;
        }
        if (t[0] == "shown") {
            if (t.size() != 3)
                error(where, "expected: shown STRUCTURE VARIABLE");
            else
                tmp.shown.push_back({t[1], t[2], where});
            continue;
        }
        items.push_back({where, t});
    }
    if (no < 0) {
        error(p.string(), "no structure line");
        return;
    }
    if (structures[no].defined) {
        error(p.string(), "structure " + std::to_string(no) + " is also in " + structures[no].file);
        return;
    }
    tmp.defined = true;
    tmp.file = p.string();
    tmp.items = static_cast<int>(items.size());
    if (tmp.items > 255)
        error(p.string(), "more than 255 items");
    structures[no] = tmp;
    structure_by_name[tmp.name] = no;
    // Items are encoded once every name is known (a sub-structure may come later).
    item_sources[no] = items;
}

static void encode_all()
{
    for (auto& [no, items] : item_sources) {
        int text_count = 0;
        for (const ItemSource& src : items)
            encode_item(structures[no], src, text_count);
    }
}

// ---- The walk: an independent decoder of the encoded bytes ----------------------
struct WalkResult {
    bool ok = true;
    int var_entries = 0;
    int autoredraw = 0;
    std::vector<std::pair<int, int>> subs;  // first..last structure run
};

static WalkResult walk(int no)
{
    const Structure& s = structures[no];
    WalkResult r;
    const std::vector<uint8_t>& b = s.bytes;
    size_t pos = 0;
    const std::string where = s.file;
    auto need = [&](size_t n) {
        if (pos + n > b.size()) {
            if (r.ok)
                error(where, "structure " + std::to_string(no) + " does not decode to its length (runs past its end)");
            r.ok = false;
            return false;
        }
        return true;
    };
    auto u8 = [&]() -> int { return need(1) ? b[pos++] : 0; };
    auto u16 = [&]() -> int {
        if (!need(2))
            return 0;
        const int v = b[pos] | (b[pos + 1] << 8);
        pos += 2;
        return v;
    };
    auto text = [&]() {
        while (r.ok && need(1) && b[pos] != 0)
            ++pos;
        if (r.ok)
            ++pos;
    };
    for (int i = 0; i < s.items && r.ok; ++i) {
        const int h0 = u8(), h1 = u8(), h2 = u8(), h3 = u8(), h4 = u8();
        (void)h1;
        (void)h3;
        const int type = h0 & 15;
        const std::string item = "structure " + std::to_string(no) + " item " + std::to_string(i + 1);
        if (type > 12) {
            error(where, item + ": item type " + std::to_string(type) + " unknown");
            r.ok = false;
            break;
        }
        if (type == 0 || type == 11) {
            const int n = (h4 & 0x80) ? LANGUAGES : 1;
            for (int k = 0; k < n; ++k)
                text();
        }
        if (in(type, {0, 5, 6, 8, 11})) {
            const int f = u8();
            if (f != 255 && f + 1 >= FONTS)
                error(where, item + ": font " + std::to_string(f + 1) + " out of range");
        }
        if (in(type, {0, 8, 11})) {
            const int c = u8();
            if (c != 255 && c > 1)
                error(where, item + ": character range " + std::to_string(c) + " out of range");
        }
        if (in(type, {6, 8})) {
            if (u8() > 9)
                error(where, item + ": variable type out of range");
            ++r.var_entries;
        }
        if (type == 3)
            u8();
        int lo = 0, hi = 0;
        if (type == 6) {
            lo = u8();
            hi = u8();
        }
        if (type == 9) {
            u8();
            if (u8() > 12)
                error(where, item + ": field width above 12");
            u8();
        }
        if (type == 5 || type == 6) {
            const int st = u16();
            if (st != 0xFFFF) {
                const int last = st + (type == 6 ? hi - lo : 0);
                if (st >= STRUCTURES || last >= STRUCTURES) {
                    error(where, item + ": structure " + std::to_string(last) + " out of range");
                } else {
                    r.subs.push_back({st, last});
                }
            }
        }
        if (type == 10) {
            const int bm = u16();
            if ((bm & 0xFF) >= BITMAPS || !bitmaps[bm & 0xFF])
                error(where, item + ": bitmap " + std::to_string(bm & 0xFF) + " does not exist");
        }
        if (h0 & 0x10)
            u8();
        if (h0 & 0x20)
            u8();
        if (h0 & 0x40)
            u8();
        if (h0 & 0x80) {
            u16();
            u8();
            u8();
        }
        for (int k = 0; k < 4; ++k)
            if (h2 & (1 << k)) {
                // A coordinate (or an offset from its reference) no further off the
                // panel than its own size.
                const int c = static_cast<int16_t>(u16());
                const int size = k % 2 == 0 ? DISPLAY_WIDTH : DISPLAY_HEIGHT;
                if (r.ok && (c < -size || c >= 2 * size))
                    error(where,
                          item + ": " + coord_names[k] + " " + std::to_string(c) + " lies far outside the display (" +
                              (k % 2 == 0 ? "x -128..255" : "y -64..127") + ")");
            }
        for (int k = 0; k < 4; ++k)
            if (h2 & (0x10 << k)) {
                if (u8() > 8)
                    error(where, item + ": coordinate variable type out of range");
                ++r.var_entries;
            }
        if ((h4 & 0x20) && in(type, {0, 1, 2, 3, 4, 5, 10, 11})) {
            if (u8() > 9)
                error(where, item + ": redraw variable type out of range");
            ++r.var_entries;
        }
        if ((h4 & 0x20) && in(type, {0, 1, 2, 3, 4, 5, 6, 8, 10, 11}))
            ++r.autoredraw;
        if (h4 & 0x40) {
            const int c = u8();
            if (c > 11)
                error(where, item + ": cursor field " + std::to_string(c) + " outside 0..11");
        }
        if (((h4 >> 2) & 3) == 3)
            u8();
    }
    if (r.ok && pos != b.size()) {
        error(where,
              "structure " + std::to_string(no) + " does not decode to its length (" + std::to_string(pos) + " of " +
                  std::to_string(b.size()) + " bytes)");
        r.ok = false;
    }
    return r;
}

static WalkResult walks[STRUCTURES];

// Most auto-redraw items that one run of a structure records, sub-structures
// included (an indexed sub-structure counts its largest alternative).
static int autoredraw_total(int no, std::vector<int>& state)
{
    if (state[no] == 1) {
        error(structures[no].file, "structure " + std::to_string(no) + " runs itself through its sub-structures");
        return 0;
    }
    if (state[no] == 2)
        return walks[no].autoredraw;  // cached below
    state[no] = 1;
    int total = walks[no].autoredraw;
    for (const auto& [first, last] : walks[no].subs) {
        int best = 0;
        for (int k = first; k <= last; ++k) {
            if (!structures[k].defined)
                continue;
            best = std::max(best, autoredraw_total(k, state));
        }
        total += best;
    }
    state[no] = 2;
    walks[no].autoredraw = total;
    walks[no].subs.clear();
    return total;
}

static void check_structures()
{
    for (int no = 0; no < STRUCTURES; ++no) {
        if (!structures[no].defined)
            continue;
        walks[no] = walk(no);
        if (walks[no].ok && walks[no].var_entries != static_cast<int>(structures[no].vars.size()))
            error(structures[no].file,
                  "structure " + std::to_string(no) + " takes " + std::to_string(walks[no].var_entries) +
                      " variable entries but names " + std::to_string(structures[no].vars.size()));
        for (const auto& [first, last] : walks[no].subs)
            for (int k = first; k <= last; ++k)
                if (!structures[k].defined)
                    warning(structures[no].file,
                            "structure " + std::to_string(no) + " runs structure " + std::to_string(k) +
                                ", which is not designed yet");
    }
    std::vector<int> state(STRUCTURES, 0);
    for (int no = 0; no < STRUCTURES; ++no) {
        if (!structures[no].defined)
            continue;
        const int n = autoredraw_total(no, state);
        if (n > AUTOREDRAW_MAX)
            warning(structures[no].file,
                    "structure " + std::to_string(no) + " records " + std::to_string(n) +
                        " auto-redraw items; the engine keeps " + std::to_string(AUTOREDRAW_MAX));
    }
}

// Places every structure's run of variable entries: pinned bases first,
// then the others in the lowest gap that holds them.
static std::vector<std::string> var_table(VARIABLES);
static std::vector<bool> var_used(VARIABLES, false);

static bool place(int no, int base)
{
    const auto& v = structures[no].vars;
    if (base + static_cast<int>(v.size()) > VARIABLES)
        return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (var_used[static_cast<size_t>(base) + i])
            return false;
    for (size_t i = 0; i < v.size(); ++i) {
        var_used[static_cast<size_t>(base) + i] = true;
        var_table[static_cast<size_t>(base) + i] = v[i];
    }
    structures[no].base = base;
    return true;
}

static void allocate_vars()
{
    for (int no = 0; no < STRUCTURES; ++no) {
        Structure& s = structures[no];
        if (!s.defined || s.pinned_base < 0)
            continue;
        if (!place(no, static_cast<int>(s.pinned_base)))
            error(s.file,
                  "variable entries " + std::to_string(s.pinned_base) + ".." +
                      std::to_string(s.pinned_base + static_cast<long>(s.vars.size()) - 1) +
                      " overlap another structure's or pass the table's end");
    }
    for (int no = 0; no < STRUCTURES; ++no) {
        Structure& s = structures[no];
        if (!s.defined || s.pinned_base >= 0)
            continue;
        if (s.vars.empty()) {
            s.base = 0;
            continue;
        }
        int base = 0;
        while (base < VARIABLES && !place(no, base))
            ++base;
        if (base >= VARIABLES)
            error(s.file, "the variable table is full");
    }
}

// The places of the text tables as (table, structure, GuiVarTable entry):
// the structure must show the variable, a text variable of the catalogue.
struct ResolvedPlace {
    int table, structure, entry;
};
static std::vector<ResolvedPlace> places;

static void resolve_places()
{
    places.clear();
    for (int no = 0; no < STRUCTURES; ++no) {
        const Structure& s = structures[no];
        for (const Structure::Place& p : s.shown) {
            long target = -1;
            if (structure_by_name.count(p.structure))
                target = structure_by_name[p.structure];
            else if (!parse_int(p.structure, target) || target < 0 || target >= STRUCTURES ||
                     !structures[target].defined)
                target = -1;
            if (target < 0) {
                error(p.where, "structure " + p.structure + " unknown");
                continue;
            }
            if (!catalogue_index.count(p.variable) ||
                catalogue[static_cast<size_t>(catalogue_index[p.variable])].type != 9) {
                error(p.where, p.variable + " is no text variable of the catalogue");
                continue;
            }
            const auto& vars = structures[target].vars;
            const auto at = std::find(vars.begin(), vars.end(), p.variable);
            if (at == vars.end()) {
                error(p.where, "structure " + p.structure + " does not show " + p.variable);
                continue;
            }
            places.push_back(
                {no, static_cast<int>(target), structures[target].base + static_cast<int>(at - vars.begin())});
        }
    }
}

// ---- Output --------------------------------------------------------------------
static void hex_bytes(std::ostream& o, const std::vector<uint8_t>& b, const char* indent = "    ")
{
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % 16 == 0)
            o << (i ? "\n" : "") << indent;
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X,", b[i]);
        o << buf;
    }
    o << "\n";
}

static bool write_file(const fs::path& p, const std::string& text)
{
    // Always written, so the build sees the outputs newer than the source.
    std::ofstream out(p, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

static std::string var_ref(const std::string& name)
{
    const Variable& v = catalogue[static_cast<size_t>(catalogue_index[name])];
    return v.type == 9 ? "GuiVar_" + name : "&GuiVar_" + name;
}

static void emit_variables(std::ostream& h, std::ostream& c)
{
    for (const Variable& v : catalogue) {
        if (v.type == 9) {
            h << "extern char GuiVar_" << v.name << "[" << v.size << "];\n";
            c << "char GuiVar_" << v.name << "[" << v.size << "];\n";
        } else if (!v.array_of.empty()) {
            if (v.array_index == 0) {
                h << "extern " << v.decl_type << " GuiVar_" << v.array_of << "[" << v.array_count << "];\n";
                c << v.decl_type << " GuiVar_" << v.array_of << "[" << v.array_count << "];\n";
            }
        } else {
            h << "extern " << v.decl_type << " GuiVar_" << v.name << ";\n";
            c << v.decl_type << " GuiVar_" << v.name << ";\n";
        }
    }
}

static void emit_structures(std::ostream& c, std::ostream& ids, const std::string& prefix, const std::string& id_prefix)
{
    for (int no = 0; no < STRUCTURES; ++no) {
        const Structure& s = structures[no];
        if (!s.defined)
            continue;
        std::vector<uint8_t> all(3 + s.bytes.size());
        all[0] = static_cast<uint8_t>(s.base & 0xFF);
        all[1] = static_cast<uint8_t>(s.base >> 8);
        all[2] = static_cast<uint8_t>(s.items);
        std::copy(s.bytes.begin(), s.bytes.end(), all.begin() + 3);
        c << "// " << fs::path(s.file).filename().string() << "\n";
        c << "alignas(4) static const uint8_t structure_" << no << "[] = {\n";
        hex_bytes(c, all);
        c << "};\n";
    }
    c << "\nconst uint8_t* const " << prefix << "StructureTable[GuiConst_STRUCTURE_COUNT] = {\n";
    for (int no = 0; no < STRUCTURES; ++no)
        c << "    " << (structures[no].defined ? "structure_" + std::to_string(no) : std::string("nullptr")) << ",\n";
    c << "};\n\nconst void* const " << prefix << "VarTable[GuiConst_VARIABLE_COUNT] = {\n";
    for (int i = 0; i < VARIABLES; ++i) {
        const std::string& n = var_table[static_cast<size_t>(i)];
        c << "    " << (n.empty() ? std::string("nullptr") : var_ref(n)) << ",  // " << i << "\n";
    }
    c << "};\n\nconst uint16_t " << prefix << "VarSizeTable[GuiConst_VARIABLE_COUNT] = {\n";
    for (int i = 0; i < VARIABLES; ++i) {
        const std::string& n = var_table[static_cast<size_t>(i)];
        c << "    " << (n.empty() ? 0 : catalogue[static_cast<size_t>(catalogue_index[n])].size) << ",\n";
    }
    c << "};\n";

    for (int no = 0; no < STRUCTURES; ++no) {
        const Structure& s = structures[no];
        if (!s.defined)
            continue;
        ids << "constexpr uint16_t " << id_prefix << "Struct_" << s.name << " = " << no << ";\n";
        for (const auto& [name, n] : s.text_names)
            ids << "constexpr GuiTextRef " << id_prefix << "Text_" << name << "{" << no << ", " << n << "};\n";
    }
}

static void emit_fonts(std::ostream& c, std::ostream& ids)
{
    for (int i = 0; i < FONTS; ++i) {
        const FontDef& f = fonts[i];
        if (f.alias >= 0)
            continue;
        c << "static const GuiFontRecord font_" << i << " = {" << f.first0 << ", " << f.first1 << ", " << f.last0
          << ", " << f.last1 << ", " << f.glyph0 << ", " << f.glyph1 << ", " << f.fallback << ", " << f.cell_w << ", "
          << f.cell_h << ", 0, 0, " << f.baseline << ", 0, 0, " << f.ul1 << ", " << f.ul2 << ", 0, " << f.advance
          << ", " << f.gap << ", " << (f.cell_h + 7) / 8 << ", 0};\n";
    }
    c << "\nconst GuiFontRecord* const GuiFontList[GuiConst_FONT_COUNT] = {\n";
    for (int i = 0; i < FONTS; ++i) {
        const int target = fonts[i].alias >= 0 ? fonts[i].alias : i;
        c << "    &font_" << target << ",\n";
        if (!fonts[i].name.empty())
            ids << "constexpr uint8_t GuiFont_" << fonts[i].name << " = " << i << ";\n";
    }
    c << "};\n\nstatic const uint8_t glyph_bytes[] = {\n";
    std::vector<size_t> offsets;
    std::vector<uint8_t> all;
    for (const auto& g : glyph_records) {
        offsets.push_back(all.size());
        all.insert(all.end(), g.begin(), g.end());
    }
    hex_bytes(c, all);
    c << "};\n\nconst uint8_t* const GuiGlyphTable[GuiConst_GLYPH_COUNT] = {\n";
    for (size_t i = 0; i < offsets.size(); ++i)
        c << "    glyph_bytes + " << offsets[i] << ",\n";
    c << "};\n";
}

static void emit_lcd_fonts(std::ostream& c, const fs::path& dir)
{
    for (const LcdFontDef& d : lcd_fonts) {
        const BdfFont* src = read_bdf(dir / d.source);
        if (src == nullptr)
            continue;
        const int bpc = (d.cell_h + 7) / 8;
        std::vector<uint8_t> widths(256, 0), bytes;
        std::vector<uint16_t> offsets(256, 0);
        for (int code = 0; code < 256; ++code) {
            offsets[static_cast<size_t>(code)] = static_cast<uint16_t>(bytes.size());
            const uint32_t u = cp1252_to_unicode(static_cast<uint8_t>(code));
            if (code < 32 || !src->glyphs.count(u))
                continue;
            const BdfGlyph& g = src->glyphs.at(u);
            widths[static_cast<size_t>(code)] = static_cast<uint8_t>(d.cell_w);
            const int top = d.baseline - (g.yoff + g.h);
            for (int x = 0; x < d.cell_w; ++x) {
                uint16_t column = 0;
                for (int r = 0; r < g.h; ++r) {
                    const int y = top + r, gx = x - g.xoff;
                    if (y < 0 || y >= d.cell_h || gx < 0 || gx >= g.w)
                        continue;
                    if (g.rows[static_cast<size_t>(r)][static_cast<size_t>(gx)])
                        column |= static_cast<uint16_t>(1u << y);
                }
                for (int b = 0; b < bpc; ++b)
                    bytes.push_back(static_cast<uint8_t>(column >> (8 * b)));
            }
        }
        const std::string n = ident(d.name);
        c << "\nstatic const uint8_t lcd_font_" << n << "_bytes[] = {\n";
        hex_bytes(c, bytes);
        c << "};\nstatic const uint16_t lcd_font_" << n << "_offsets[256] = {\n   ";
        for (int i = 0; i < 256; ++i)
            c << " " << offsets[static_cast<size_t>(i)] << "," << (i % 16 == 15 ? "\n   " : "");
        c << "\n};\nstatic const uint8_t lcd_font_" << n << "_widths[256] = {\n   ";
        for (int i = 0; i < 256; ++i)
            c << " " << int(widths[static_cast<size_t>(i)]) << "," << (i % 16 == 15 ? "\n   " : "");
        c << "\n};\nconst LcdTextFont LcdFont" << n << " = {" << d.cell_w << ", " << d.cell_h << ", lcd_font_" << n
          << "_widths, lcd_font_" << n << "_offsets, lcd_font_" << n << "_bytes};\n";
    }
}

static void emit_bitmaps(std::ostream& c, std::ostream& ids)
{
    for (int i = 0; i < BITMAPS; ++i) {
        if (!bitmaps[i])
            continue;
        c << "static const uint8_t bitmap_" << i << "[] = {\n";
        hex_bytes(c, bitmaps[i]->bytes);
        c << "};\n";
        ids << "constexpr uint8_t GuiBitmap_" << bitmaps[i]->name << " = " << i << ";\n";
    }
    c << "\nconst uint8_t* const GuiBitmapTable[GuiConst_BITMAP_COUNT] = {\n";
    for (int i = 0; i < BITMAPS; ++i)
        c << "    " << (bitmaps[i] ? "bitmap_" + std::to_string(i) : std::string("nullptr")) << ",\n";
    c << "};\n\n// Every language writes its texts in character range 0.\n"
         "const uint8_t GuiCharSetTable[GuiConst_LANGUAGE_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};\n";
}

static void read_structures(const fs::path& dir)
{
    if (!fs::exists(dir))
        return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".txt")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        read_structure_file(f);
}

static void census()
{
    int designed = 0, items = 0, texts[LANGUAGES] = {};
    for (const auto& [no, list] : item_sources) {
        ++designed;
        items += static_cast<int>(list.size());
    }
    for (const auto& [no, list] : item_sources)
        for (const ItemSource& src : list)
            for (const std::string& w : src.words)
                for (int l = 0; l < LANGUAGES; ++l)
                    if (w.rfind(std::string(language_keys[l]) + "=", 0) == 0 && w.size() > 3)
                        ++texts[l];
    if (report == nullptr)
        return;
    std::fprintf(report, "design: %d structures, %d items, %zu variables; texts per language:", designed, items,
                 catalogue.size());
    for (int l = 0; l < LANGUAGES; ++l)
        std::fprintf(report, " %s %d", language_keys[l], texts[l]);
    std::fprintf(report, "\n");
}

void design_compile_reset()
{
    errors = warnings = 0;
    warning_lines.clear();
    expected_warnings = -1;
    catalogue.clear();
    catalogue_index.clear();
    array_names.clear();
    bdf_cache.clear();
    bdf_refused.clear();
    for (FontDef& f : fonts)
        f = FontDef{};
    lcd_fonts.clear();
    glyph_records.clear();
    for (auto& b : bitmaps)
        b.reset();
    bitmap_index.clear();
    for (Structure& st : structures)
        st = Structure{};
    structure_by_name.clear();
    item_sources.clear();
    for (WalkResult& w : walks)
        w = WalkResult{};
    var_table.assign(VARIABLES, std::string());
    var_used.assign(VARIABLES, false);
    places.clear();
}

int design_compile_run(int argc, const char* const* argv, FILE* diagnostics_to, FILE* report_to)
{
    design_compile_reset();
    diagnostics = diagnostics_to;
    report = report_to;
    if (argc < 3) {
        if (diagnostics)
            std::fprintf(diagnostics,
                         "usage: design_compile DESIGN_DIR OUT_DIR [--structures DIR --variables FILE --prefix NAME"
                         " --expect-warnings N]\n");
        return 2;
    }
    const fs::path design = argv[1], out = argv[2];
    fs::path structure_dir = design / "structures", variables = design / "variables.txt";
    std::string prefix;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--structures")
            structure_dir = argv[i + 1];
        else if (opt == "--variables")
            variables = argv[i + 1];
        else if (opt == "--prefix")
            prefix = argv[i + 1];
        else if (opt == "--expect-warnings")
            expected_warnings = std::atoi(argv[i + 1]);
        else {
            if (diagnostics)
                std::fprintf(diagnostics, "design_compile: unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    read_catalogue(variables);
    read_fonts(design / "fonts");
    read_bitmaps(design / "bitmaps");
    read_structures(structure_dir);
    encode_all();
    check_structures();
    allocate_vars();
    resolve_places();
    if (prefix.empty())
        build_glyphs(design / "fonts");
    print_warnings();
    if (errors) {
        if (diagnostics)
            std::fprintf(diagnostics, "design_compile: %d error(s), nothing written\n", errors);
        return 1;
    }
    fs::create_directories(out);
    const std::string banner = "// generated from design/ by design/compiler/design_compile; do not edit\n";
    std::ostringstream c, ids, vars;
    c << banner << "#include \"display/design_tables.h\"\n#include \"display/font.h\"\n"
      << "#include \"display/lcd_font.h\"\n";
    ids << banner << "#pragma once\n\n#include <cstdint>\n\n#include \"display/language.h\"\n\n";
    if (prefix.empty()) {
        vars << banner << "#pragma once\n\n#include <cstdint>\n\n";
        c << "#include \"gui_vars.h\"\n\n";
        emit_variables(vars, c);
        c << "\n";
        emit_structures(c, ids, "Gui", "Gui");
        emit_fonts(c, ids);
        emit_bitmaps(c, ids);
        emit_lcd_fonts(c, design / "fonts");
        // For the review tool only: the name and type of every variable entry.
        std::ostringstream review;
        review << banner
               << "#include <cstdint>\n\n#include \"design/compiler/fit_check.h\"\n#include "
                  "\"display/design_tables.h\"\n\n"
               << "extern const char* const GuiReviewVarName[GuiConst_VARIABLE_COUNT];\n"
               << "extern const uint8_t GuiReviewVarType[GuiConst_VARIABLE_COUNT];\n\n"
               << "const char* const GuiReviewVarName[GuiConst_VARIABLE_COUNT] = {\n";
        for (int i = 0; i < VARIABLES; ++i) {
            const std::string& n = var_table[static_cast<size_t>(i)];
            review << "    " << (n.empty() ? std::string("nullptr") : "\"" + n + "\"") << ",\n";
        }
        review << "};\n\nconst uint8_t GuiReviewVarType[GuiConst_VARIABLE_COUNT] = {\n";
        for (int i = 0; i < VARIABLES; ++i) {
            const std::string& n = var_table[static_cast<size_t>(i)];
            review << "    " << (n.empty() ? 0 : catalogue[static_cast<size_t>(catalogue_index[n])].type) << ",\n";
        }
        review << "};\n\n// The limits of the numbers that state a range.\n"
               << "extern const LayoutVarLimits GuiReviewVarLimits[GuiConst_VARIABLE_COUNT];\n"
               << "const LayoutVarLimits GuiReviewVarLimits[GuiConst_VARIABLE_COUNT] = {\n";
        for (int i = 0; i < VARIABLES; ++i) {
            const std::string& n = var_table[static_cast<size_t>(i)];
            const Variable* v = n.empty() ? nullptr : &catalogue[static_cast<size_t>(catalogue_index[n])];
            if (v != nullptr && v->limited)
                review << "    {true, " << v->min << ", " << v->max << "},\n";
            else
                review << "    {false, 0, 0},\n";
        }
        review << "};\n\n// The places of the text tables: table, structure, GuiVarTable entry.\n"
               << "extern const GuiReviewPlace GuiReviewPlaces[];\nextern const int GuiReviewPlaceCount;\n"
               << "const GuiReviewPlace GuiReviewPlaces[] = {\n";
        for (const ResolvedPlace& rp : places)
            review << "    {" << rp.table << ", " << rp.structure << ", " << rp.entry << "},\n";
        review << "    {0xFFFF, 0xFFFF, 0xFFFF},\n};\nconst int GuiReviewPlaceCount = " << places.size() << ";\n";
        if (!write_file(out / "design_review.cpp", review.str()))
            return 1;
        bool ok = write_file(out / "design_data.cpp", c.str()) && write_file(out / "design_ids.h", ids.str()) &&
            write_file(out / "gui_vars.h", vars.str());
        if (!ok)
            return 1;
    } else {
        std::ostringstream body;
        emit_variables(ids, body);
        ids << "\nextern const uint8_t* const " << prefix << "StructureTable[266];\n"
            << "extern const void* const " << prefix << "VarTable[400];\n"
            << "extern const uint16_t " << prefix << "VarSizeTable[400];\n\n";
        ids << "struct GuiReviewPlace;\nextern const GuiReviewPlace " << prefix << "ReviewPlaces[];\n"
            << "extern const int " << prefix << "ReviewPlaceCount;\n\n";
        c << "#include \"" << prefix << "_ids.h\"\n#include \"design/compiler/fit_check.h\"\n\n" << body.str() << "\n";
        c << "const GuiReviewPlace " << prefix << "ReviewPlaces[] = {\n";
        for (const ResolvedPlace& rp : places)
            c << "    {" << rp.table << ", " << rp.structure << ", " << rp.entry << "},\n";
        c << "    {0xFFFF, 0xFFFF, 0xFFFF},\n};\nconst int " << prefix << "ReviewPlaceCount = " << places.size()
          << ";\n\n";
        emit_structures(c, ids, prefix, prefix);
        bool ok =
            write_file(out / (prefix + "_structures.cpp"), c.str()) && write_file(out / (prefix + "_ids.h"), ids.str());
        if (!ok)
            return 1;
    }
    census();
    return 0;
}
