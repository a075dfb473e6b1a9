// design_reader.cpp: the design compiler's reader: the diagnostics, the
// character coding of the texts, the tokens of a source line, the variable
// catalogue, the fonts (BDF) and the glyph records built from them, the
// bitmaps, and the structure files with their items' words.
#include "design/compiler/design_source.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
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

namespace design_source {

// Counts the reported errors. The readers mostly report and go on, so a run can show several
// faults; read_bdf also compares this count before and after a file to decide whether the font can
// be used.
int errors = 0;
int warnings = 0;
// Where the error and warning lines go (stderr), and the census line
// (stdout); nullptr for neither.
FILE* diagnostics = nullptr;
// Declared here for the census line; the readers below do not write to it.
FILE* report = nullptr;

// The count goes up even when diagnostics is nullptr, so a silent run can still be judged by
// errors.
void error(const std::string& where, const std::string& what)
{
    if (diagnostics)
        std::fprintf(diagnostics, "%s: error: %s\n", where.c_str(), what.c_str());
    ++errors;
}
// Warning lines wait for the end of the run: a structure set that carries
// deliberate faults (the tests' fixture) names how many it expects, and
// exactly that many are not printed.
std::vector<std::string> warning_lines;
// -1 matches no possible count, so by default the warnings are printed.
int expected_warnings = -1;
// Only stores the line; nothing appears until print_warnings is called.
void warning(const std::string& where, const std::string& what)
{
    warning_lines.push_back(where + ": warning: " + what);
    ++warnings;
}
// It is all or nothing: with 3 expected and 3 given nothing is printed, with 4 given all four
// lines are, because the unexpected one cannot be told from the rest. The lines are cleared
// afterwards but the count in warnings stays.
void print_warnings()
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

// The bytes 0x80..0x9F go through the table, so 0x80 gives 0x20AC; the other bytes have the same
// number in Unicode. An unassigned byte such as 0x81 gives 0.
uint32_t cp1252_to_unicode(uint8_t c)
{
    if (c >= 0x80 && c < 0xA0)
        return cp1252_high[c - 0x80];
    return c;
}

// Decodes one UTF-8 character at a time and looks for its Windows-1252 byte. At the first
// character without one it returns false and names it in bad; out then holds the text before that
// character.
bool encode_text(const std::string& utf8, std::string& out, std::string& bad)
{
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = static_cast<uint8_t>(utf8[i]);
        // The lead byte tells how many bytes follow: 0xE2 lies in 0xE0..0xEF, so two more belong
        // to the character.
        int extra = cp < 0x80 ? 0 : cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : 1;
        // Strips the length bits from the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two
        // or three following bytes. For E2 82 AC the lead leaves 2, then 0x82, then 0x20AC, which
        // the table turns into byte 0x80.
        if (extra)
            cp &= (0x3F >> extra);
        // The size check keeps a character cut off at the end of the text from being read past its
        // last byte.
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += 1 + extra;
        int code = -1;
        // These two ranges have the same number in both codings. Control characters, tab and
        // newline among them, are outside both and not in the table, so they are refused.
        if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF))
            code = static_cast<int>(cp);
        // The test for cp != 0 matters because unassigned table slots hold 0: without it a zero
        // character would be coded as 0x81.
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
std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    // in_word is kept apart from cur so that "" gives an empty word instead of nothing.
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The character after a backslash is taken as it stands: \" gives a quote and \n gives
            // the letter n, not a line break.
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
        // A quote may also open in the middle of a word and does not end it: ab"c d" is the single
        // word abc d.
        if (c == '"') {
            quoted = true;
            in_word = true;
            continue;
        }
        // read_lines leaves the carriage return of a CRLF file on the line; counting it as a blank
        // drops it here.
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
    // The last word has no blank after it to push it out. A quote still open at the end of the
    // line is closed here without a message.
    if (in_word)
        out.push_back(cur);
    return out;
}

// Base 0 lets strtol read the prefix: 0x10 is 16 and 010 is 8. The whole word must be a number, so
// 12x fails, but v has been overwritten by then. A value too large for long comes back as the
// nearest limit, which the range checks of the callers then have to catch.
bool parse_int(const std::string& s, long& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 0);
    return *end == '\0';
}

// The leading number of a file name (decimal, leading zeros allowed).
bool parse_decimal(const std::string& s, long& v)
{
    // At most nine digits fit a 32-bit long, so no overflow can occur. Base 10 is needed for names
    // such as 008, which parse_int would take for octal and refuse.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    v = std::strtol(s.c_str(), nullptr, 10);
    return true;
}

// A name the generated code uses as (part of) an identifier: a letter or
// underscore, then letters, digits and underscores.
bool is_identifier(const std::string& s)
{
    // The first character is tested for a digit here; the loop below allows digits in the other
    // places.
    if (s.empty() || s.size() > 64 || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// A file that cannot be opened gives no lines and no error; callers check for the file themselves
// or notice what is missing from it.
std::vector<std::string> read_lines(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line))
        lines.push_back(line);
    return lines;
}

// catalogue keeps the variables in file order and catalogue_index gives the position of a name in
// it. An array stands in both as its elements, so its bare name is kept in array_names to find a
// second use of it.
std::vector<Variable> catalogue;
std::map<std::string, int> catalogue_index;
std::set<std::string> array_names;

// Returns false only for a missing file. A bad line is counted in errors and skipped, and the
// reading goes on, so true does not mean that all lines were accepted.
bool read_catalogue(const fs::path& p)
{
    // Each type word gives the type number, the size in bytes and the C type. The 0 for text is
    // replaced below by the size given on the line.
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
        // The range is the last word and is taken off first, so that t[2] below can only be a text
        // size or an array count. For range=0..100 the part after the equals sign splits at the
        // two dots into 0 and 100.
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
        // Type 9 is text, the one kind whose size comes from the line.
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
        // A count of 0 stands for a plain variable from here on, which is why [0] is refused. For
        // [4] the brackets are cut off and 4 is parsed.
        if (v.type != 9 && t.size() >= 3) {
            const std::string& a = t[2];
            if (a.size() < 3 || a.front() != '[' || a.back() != ']' || !parse_int(a.substr(1, a.size() - 2), count) ||
                count < 1 || count > 64) {
                error(where, "an array variable needs [N], N 1 to 64");
                continue;
            }
        }
        // Both sets are searched because a plain variable and an array may not share a name
        // either. Element names cannot clash, since brackets are not allowed in an identifier.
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
        // An array becomes consecutive catalogue entries: level u8 [3] adds level[0], level[1] and
        // level[2]. Each is a copy of v, so a range given on the line holds for each element.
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

// read_bdf hands out pointers into this map. A std::map does not move its entries when others are
// added, so a font's source pointer stays good while its marks file is read.
std::map<std::string, BdfFont> bdf_cache;
std::set<std::string> bdf_refused;  // refused once, not read again

// Bounds of a glyph source: a glyph box and its offsets within 256 pixels
// (the largest cell of the engine is 255 wide), a code within Unicode.
constexpr int BDF_BOX_MAX = 256;
constexpr long BDF_CODE_MAX = 0x10FFFF;

// Reads integers from the words after the keyword; false unless exactly n
// integers within -limit..limit follow.
bool bdf_numbers(const std::vector<std::string>& t, size_t n, long limit, long* out)
{
    // The keyword itself is t[0], hence n + 1 words for n numbers.
    if (t.size() != n + 1)
        return false;
    for (size_t i = 0; i < n; ++i) {
        long v = 0;
        if (!parse_int(t[i + 1], v) || v < -limit || v > limit)
            return false;
        // On a failure at a later word the earlier numbers have already been stored in out.
        out[i] = v;
    }
    return true;
}

// A BDF file: STARTFONT, glyphs from STARTCHAR to ENDCHAR with their
// ENCODING, DWIDTH, BBX and one BITMAP row of hex digits per box row, and
// ENDFONT.  Anything else, a truncated file among it, is refused with its
// file and line; the font is then absent.
const BdfFont* read_bdf(const fs::path& p)
{
    // The path as written is the key, so the same file reached by two spellings is read twice.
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
    // The loop below stops at the first line that raises this count, so a bad file gives one
    // message instead of a series that follows from the first.
    const int errors_before = errors;
    BdfFont font;
    auto lines = read_lines(p);
    BdfGlyph g;
    // -1 marks a glyph without a code; such a glyph is checked like the others but not stored.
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
        // The order of these branches matters. ENDCHAR is tested before the bitmap state, or it
        // would be taken for a row, and the bitmap state before the remaining keywords, because
        // inside a bitmap a line can only be a row.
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
            // Starts from an empty glyph, so no rows, box or code of the previous one are carried
            // over.
            g = BdfGlyph{};
            enc = -1;
            in_glyph = true;
            bitmap = has_box = false;
            glyph_where = where;
        } else if (!in_glyph) {
            // Font properties: not used.
        } else if (word == "ENDCHAR") {
            // The glyph is stored only when its box and rows agree, so glyph_of can index rows by
            // h and w without checks. A second glyph with the same code replaces the first.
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
                // Stops here rather than at ENDCHAR, so the message names the line of the first
                // row too many.
                error(where, "more bitmap rows than the box's height " + std::to_string(g.h));
            } else {
                std::vector<bool> row(static_cast<size_t>(g.w));
                for (int x = 0; x < g.w; ++x) {
                    const int digit = std::stoi(word.substr(static_cast<size_t>(x / 4), 1), nullptr, 16);
                    // The leftmost pixel is the highest bit of a digit. In row F8, x = 4 is bit 3
                    // of the digit 8 and set, x = 5 is bit 2 and clear.
                    row[static_cast<size_t>(x)] = (digit >> (3 - x % 4)) & 1;
                }
                g.rows.push_back(row);
            }
        } else if (word == "ENCODING") {
            long v[2] = {0, 0};
            // One or two numbers are accepted and only the first is used, so ENCODING -1 65 counts
            // as a glyph without a code.
            if (!bdf_numbers(t, 1, BDF_CODE_MAX, v) && !bdf_numbers(t, 2, BDF_CODE_MAX, v))
                error(where, "ENCODING CODE (0.." + std::to_string(BDF_CODE_MAX) + " or -1)");
            enc = v[0] < 0 ? -1 : v[0];
        } else if (word == "DWIDTH") {
            long v[2] = {0, 0};
            if (!bdf_numbers(t, 2, BDF_BOX_MAX, v))
                error(where, "DWIDTH X Y (within " + std::to_string(BDF_BOX_MAX) + ")");
            // Only the horizontal advance is kept; the Y value is checked and dropped.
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
            // The box must come first because each row is checked against its width and height as
            // it is read.
            if (!has_box)
                error(where, "BITMAP before BBX");
            bitmap = true;
        }
    }
    // Looks for a file that ended too early, but only if no line was faulty: after an error the
    // loop has stopped early and these states mean nothing.
    if (errors == errors_before) {
        if (!started)
            error(key, "an empty font source");
        else if (in_glyph)
            error(glyph_where, "the glyph never ends (the file is truncated)");
        else if (!ended)
            error(key + ":" + std::to_string(lines.size()), "no ENDFONT (the file is truncated)");
    }
    // Remembering the refusal keeps a source shared by several fonts from being reported again for
    // each of them.
    if (errors != errors_before) {
        bdf_refused.insert(key);
        return nullptr;
    }
    bdf_cache[key] = font;
    return &bdf_cache[key];
}

// Indexed by font number; read_fonts fills it and build_glyphs adds the positions of the glyph
// records.
FontDef fonts[FONTS];

std::vector<LcdFontDef> lcd_fonts;
// The records of the fonts stand one after the other in this single list; a font finds its own
// through glyph0, glyph1 and fallback.
std::vector<std::vector<uint8_t>> glyph_records;

// Takes 32-126, or a single code such as 65 for 65-65. The ends must be within 0..255 and in
// order; first and last are left alone on failure.
bool parse_range(const std::string& s, int& first, int& last)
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

// Cell and metrics of a font are bytes of its record; scale 2 doubles a
// source, and more than 4 is no font of this display.
constexpr int CELL_MAX = 255;
constexpr int SCALE_MAX = 4;

// "WxH" with each 1..CELL_MAX.
bool parse_cell(const std::string& s, int& w, int& h)
{
    // The split is at the first x, so sizes such as 6x8 must be decimal: a hex 0x10 would be cut
    // after its 0.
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

// Reads the lines first and checks the fonts as a whole afterwards, since an alias may name a font
// defined further down.
void read_fonts(const fs::path& dir)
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
            // The words of an lcdfont line have a fixed order, unlike the fields of a font line.
            // ident must give something, so a name needs at least one letter or digit.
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
        // A second definition is an error, but its fields are still read into the same entry, so
        // their faults are reported as well.
        FontDef& f = fonts[no];
        if (f.defined)
            error(where, "font " + std::to_string(no) + " defined twice");
        f.defined = true;
        // The fields are a key with its value or values and may come in any order.
        for (size_t i = 2; i < t.size(); ++i) {
            const std::string& k = t[i];
            // Moves i on to the value, so the loop's own step then lands on the next key. k stays
            // bound to the key for the messages.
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
            // Each condition takes the value as a side effect, and only after the key has matched.
            // If the value is missing or not accepted, no later key matches and the last branch
            // reports the field.
            if (k == "alias" && next(v) && parse_int(v, a)) {
                if (a < 0 || a >= FONTS || a == no)
                    error(where, "alias names another font 0.." + std::to_string(FONTS - 1));
                else
                    f.alias = static_cast<int>(a);
            } else if (k == "name" && next(v)) {
                if (!is_identifier(v))
                    error(where, "font name " + v + " is no identifier (letters, digits, _)");
                // Unlike the numbers, a name is stored even after its error; the error count is
                // what marks the run as failed.
                f.name = v;
            } else if (k == "cell" && next(v)) {
                if (!parse_cell(v, f.cell_w, f.cell_h))
                    error(where, "cell WxH, each 1.." + std::to_string(CELL_MAX));
            } else if (k == "baseline" && next(v) && metric(v, a)) {
                f.baseline = static_cast<int>(a);
            } else if (k == "underline" && next(v) && next(v2) && metric(v, a) && metric(v2, b)) {
                // The only field with two values; they are stored in the order given.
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
                // Any value other than raw means the codes are Windows-1252 and are translated to
                // Unicode in build_glyphs.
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
        // An alias must lead to a font with its own definition, so following it takes one step and
        // cannot run in a circle.
        if (a >= 0 && (!fonts[a].defined || fonts[a].alias >= 0))
            error(p.string(),
                  "font " + std::to_string(i) + " is an alias of font " + std::to_string(a) +
                      ", which is not a font of its own");
        // parse_cell accepts nothing below 1, so a height of 0 means that no valid cell was given.
        if (a < 0 && fonts[i].defined && fonts[i].cell_h == 0)
            error(p.string(), "font " + std::to_string(i) + " has no cell");
    }
}

// Builds the glyph record of one cell bitmap (rows x columns of the cell).
std::vector<uint8_t> glyph_record(const FontDef& f, const std::vector<std::vector<bool>>& cell, int blank_advance)
{
    // The record begins with 14 bytes: five left edges, five right edges, then the first inked
    // column, the width, the first inked row and the height. After them come the repeat bits and
    // the columns that are not repeats.
    const int W = static_cast<int>(cell.empty() ? 0 : cell[0].size()), H = f.cell_h;
    // The limits start inverted, so the first inked pixel sets all four; x1 still being -1 means
    // there is no ink.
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
    // Bytes per column, rounded up: a cell 8 high needs one, 9 high needs two.
    const int bpc = (H + 7) / 8;
    if (x1 < 0) {
        // No ink: profiles that give the source's advance in proportional text.
        const int right = std::max(0, blank_advance - f.gap - 1);
        for (int k = 0; k < 5; ++k) {
            r[k] = 0;
            r[5 + k] = static_cast<uint8_t>(right);
        }
        // A blank glyph is the 14 bytes alone; its width byte is 0, so no repeat bits or columns
        // follow.
        return r;
    }
    for (int k = 0; k < 5; ++k) {
        int l = W, rt = -1;
        // Divides the cell height into five bands. For H = 8 they are row 0, rows 1-2, row 3, rows
        // 4-5 and rows 6-7. Below a height of 5 some bands hold no row and are treated as bands
        // without ink.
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
        // A column covers the full cell height, not just the inked rows, with the top row in the
        // lowest bit: row 10 is bit 2 of byte 1.
        std::vector<uint8_t> c(static_cast<size_t>(bpc), 0);
        for (int y = 0; y < H; ++y)
            if (cell[y][x])
                c[static_cast<size_t>(y / 8)] |= static_cast<uint8_t>(1u << (y % 8));
        cols.push_back(c);
    }
    // Bit j says that column j + 1 equals column j. For three columns A A B the byte is 0x01 and
    // only A and B are stored.
    std::vector<uint8_t> repeat(static_cast<size_t>((w + 7) / 8), 0);
    for (int j = 0; j + 1 < w; ++j)
        if (cols[j + 1] == cols[j])
            repeat[static_cast<size_t>(j / 8)] |= static_cast<uint8_t>(1u << (j % 8));
    r.insert(r.end(), repeat.begin(), repeat.end());
    // Column 0 is stored in any case, as it has no predecessor. The columns can only be unpacked
    // from left to right, because a repeated one is known only from the one before it.
    for (int j = 0; j < w; ++j)
        if (j == 0 || !((repeat[(j - 1) / 8] >> ((j - 1) % 8)) & 1))
            r.insert(r.end(), cols[j].begin(), cols[j].end());
    return r;
}

// Paints the source glyph into an empty cell and lets glyph_record measure and pack it. Without a
// source, or without this code in it, the cell stays empty and the record is a blank with the cell
// width as its advance.
std::vector<uint8_t> glyph_of(const FontDef& f, const BdfFont* src, uint32_t code, bool space_by_dwidth)
{
    // The bitmap is wider than the cell so that a glyph reaching beyond it is kept: a cell 6 wide
    // gets 20 columns. The cap of 256 keeps column numbers within a byte.
    std::vector<std::vector<bool>> cell(
        static_cast<size_t>(f.cell_h),
        std::vector<bool>(static_cast<size_t>(std::min(std::max(f.cell_w, 1) * 2 + 8, CELL_MAX + 1))));
    int advance = f.cell_w;
    if (src && src->glyphs.count(code)) {
        const BdfGlyph& g = src->glyphs.at(code);
        const int s = f.scale;
        advance = g.dwidth * s;
        // BDF offsets count upwards from the baseline, cell rows downwards from the top. With
        // baseline 7, yoff -1 and a box 8 high, the box starts at row 7 - 7 = 0.
        const int top = f.baseline - (g.yoff + g.h) * s;
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                if (!g.rows[static_cast<size_t>(r)][static_cast<size_t>(c)])
                    continue;
                // Each source pixel becomes a square of s by s pixels.
                for (int dy = 0; dy < s; ++dy)
                    for (int dx = 0; dx < s; ++dx) {
                        const int y = top + r * s + dy, x = (g.xoff + c) * s + dx;
                        // Ink outside the bitmap is cut off without a message, for instance that
                        // of a glyph with a negative x offset.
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
        // The edge is only ever moved outwards: with an advance of 8 and a gap of 1, a band ending
        // at 4 is set to 6 and one ending at 7 stays.
        for (int k = 0; k < 5; ++k)
            r[5 + k] = static_cast<uint8_t>(std::max<int>(r[5 + k], right));
    }
    return r;
}

// Needs the fonts from read_fonts. It appends the records font by font, so the order of the fonts
// and of their codes fixes the record numbers.
void build_glyphs(const fs::path& dir)
{
    for (int i = 0; i < FONTS; ++i) {
        FontDef& f = fonts[i];
        // An alias has no records of its own.
        if (f.alias >= 0)
            continue;
        // A source that is refused gives nullptr, as does a font without one. The glyphs then come
        // out blank but are still counted, so the record numbers of later fonts do not shift.
        const BdfFont* src = f.source.empty() ? nullptr : read_bdf(dir / f.source);
        const BdfFont* marks = f.marks.empty() ? nullptr : read_bdf(dir / f.marks);
        auto unicode = [&](int c) {
            return f.raw_encoding ? static_cast<uint32_t>(c) : cp1252_to_unicode(static_cast<uint8_t>(c));
        };
        // A mark is looked up by the font's own code, not by Unicode, and takes precedence over
        // the glyph of the source.
        auto glyph = [&](int c) {
            if (marks && marks->glyphs.count(static_cast<uint32_t>(c)))
                return glyph_of(f, marks, static_cast<uint32_t>(c), true);
            return glyph_of(f, src, unicode(c));
        };
        // The record of code c is glyph0 + c - first0, which holds because the loop adds one
        // record for each code, drawn or blank.
        f.glyph0 = static_cast<uint16_t>(glyph_records.size());
        for (int c = f.first0; c <= f.last0; ++c)
            glyph_records.push_back(glyph(c));
        // The second range is optional; it is empty when first1 is above last1.
        if (f.first1 <= f.last1) {
            f.glyph1 = static_cast<uint16_t>(glyph_records.size());
            for (int c = f.first1; c <= f.last1; ++c)
                glyph_records.push_back(glyph(c));
        }
        f.fallback = static_cast<uint16_t>(glyph_records.size());
        // Used for codes outside the ranges. A raw font gets a blank, since 0xFFFFFFFF is above
        // BDF_CODE_MAX and so cannot be in a source; the others get their question mark.
        glyph_records.push_back(glyph_of(f, src, f.raw_encoding ? 0xFFFFFFFFu : '?'));
    }
    // The table has a fixed size, so a change to a font's code ranges must be matched by GLYPHS.
    if (static_cast<int>(glyph_records.size()) != GLYPHS)
        error((dir / "fonts.txt").string(),
              "the fonts hold " + std::to_string(glyph_records.size()) + " glyphs, the glyph table " +
                  std::to_string(GLYPHS));
}

// Indexed by the number in the file name; an entry without a value had no accepted file.
std::optional<Bitmap> bitmaps[BITMAPS];
std::map<std::string, int> bitmap_index;

// Joins the parts of a name and starts each with a capital: low-battery 2 becomes LowBattery2. A
// text without letters or digits gives an empty name.
std::string ident(const std::string& s)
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

void read_bitmaps(const fs::path& dir)
{
    // A missing directory is no error; there are simply no bitmaps.
    if (!fs::exists(dir))
        return;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".pbm")
            continue;
        const std::string file = e.path().filename().string();
        const std::string path = e.path().string();
        const size_t digits = file.find_first_not_of("0123456789");
        long no = -1;
        // One or two leading digits are the number: 07-arrow.pbm is bitmap 7. parse_decimal keeps
        // 08 and 09 from being read as octal.
        if (digits == 0 || digits > 2 || !parse_decimal(file.substr(0, digits), no) || no >= BITMAPS) {
            error(path, "bitmap file names start with their number 0..61");
            continue;
        }
        // The words of the file with the line each stands on.
        std::ifstream f(e.path());
        std::vector<std::pair<std::string, size_t>> words;
        std::string line, word;
        for (size_t n = 1; std::getline(f, line); ++n) {
            // A comment runs from # to the end of its line, also after pixels.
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
        // Pixels may be written apart or run together; 0 1 1 and 011 give the same bits.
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
        // Must hold before the packing below, which indexes bits by row and column without further
        // checks. Both sizes are at most 1024, so the product fits a long.
        if (static_cast<long>(bits.size()) != w * h) {
            error(at(words.size() - 1),
                  "PBM size " + std::to_string(w) + " x " + std::to_string(h) + " and its " +
                      std::to_string(bits.size()) + " pixels disagree");
            continue;
        }
        Bitmap b;
        std::string stem = e.path().stem().string();
        const size_t dash = stem.find('-');
        // The name is what follows the first dash: 07-arrow-up gives ArrowUp. Without a dash the
        // whole stem is used.
        b.name = ident(dash == std::string::npos ? stem : stem.substr(dash + 1));
        // Width and height, low byte first: a width of 300 is stored as 0x2C, 0x01.
        b.bytes = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h & 0xFF),
                   static_cast<uint8_t>(h >> 8)};
        // The file runs row by row, the bitmap column by column with the top row in the lowest
        // bit. A height of 12 takes two bytes per column, and the upper four bits of the second
        // stay 0.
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
        // bitmap_index leads from the name to the number.
        bitmap_index[b.name] = no;
        bitmaps[no] = b;
    }
}

// The words of the items by structure number, left undecoded until the structures have been read.
std::map<int, std::vector<ItemSource>> item_sources;

// Collects everything in tmp and items and stores them only at the end, so a file that is given up
// halfway leaves no partial structure behind.
void read_structure_file(const fs::path& p)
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
        // Looks at the raw line because tokens drops the leading blanks. The index 0 is valid,
        // since a line that gave words is not empty. Before the first item an indented line is
        // read like any other.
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
            // For 012-menu.txt the number is 12 and must equal the N of the structure line.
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
            // -1 stands for auto, where no base is given.
            long v = -1;
            if (t.size() != 2 || (t[1] != "auto" && (!parse_int(t[1], v) || v < 0 || v >= VARIABLES)))
                error(where, "expected: vars auto | vars N");
            tmp.pinned_base = v;
            continue;
        }
        // The two names are kept with their place and not looked up here, as the structure may be
        // in a file that is read later.
        if (t[0] == "shown") {
            if (t.size() != 3)
                error(where, "expected: shown STRUCTURE VARIABLE");
            else
                tmp.shown.push_back({t[1], t[2], where});
            continue;
        }
        // What is not a known keyword starts an item; the place is that of its first line, even if
        // continuation lines follow.
        items.push_back({where, t});
    }
    // Without the structure line there is no number to store the items under.
    if (no < 0) {
        error(p.string(), "no structure line");
        return;
    }
    // The first file read keeps the number, which is why read_structures sorts the files.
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
void read_structures(const fs::path& dir)
{
    if (!fs::exists(dir))
        return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".txt")
            files.push_back(e.path());
    // A directory is listed in no fixed order. Sorting gives the same messages, and the same
    // winner among duplicates, on each run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        read_structure_file(f);
}

}  // namespace design_source
