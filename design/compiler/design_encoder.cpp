// design_encoder.cpp: the design compiler's encoder: each item's words to
// its bytes, by the table of the fields each item type takes.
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

// Indexed by structure number and shared by the whole compiler. The encoder only appends to an
// entry's bytes, vars and text_names, so a second run needs design_compile_reset first, or the old
// items would stay in front of the new ones.
Structure structures[STRUCTURES];
std::map<std::string, int> structure_by_name;

// An unknown name is reported and then treated as type 0, which is also the code of bool. The
// result alone therefore does not tell success from failure; the error report does.
int var_type_of(const std::string& name, const std::string& where)
{
    // The count comes first because operator[] on a map would add the missing name with index 0,
    // and later lookups would then find it.
    if (!catalogue_index.count(name)) {
        error(where, "variable " + name + " is not in the catalogue");
        return 0;
    }
    return catalogue[static_cast<size_t>(catalogue_index[name])].type;
}

// Low byte first, keeping the low 16 bits: 0x1234 is stored as 34 12, and -2 as FE FF.
void put16(std::vector<uint8_t>& b, long v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

namespace {

// The words of one item after its kind: name=value fields, bare words
// (flags), and the first word of the types that name something first.  A
// field or word that the item's type does not read is an error at the end.
struct ItemWords {
    // A reference into the ItemSource, so an ItemWords must not outlive the source it was read
    // from.
    const std::string& where;
    std::map<std::string, std::string> kv;
    std::set<std::string> flags;
    std::string positional;
    // Names the encoder has asked for, present or not. encode_item compares kv and flags with this
    // set at its end, so a field looked up in kv directly does not count as read.
    std::set<std::string> used;

    // Asking marks the name as read even when it is absent, so the call itself declares that the
    // item accepts the field.
    std::optional<std::string> get(const std::string& k)
    {
        used.insert(k);
        if (!kv.count(k))
            return std::nullopt;
        return kv[k];
    }
    // The default is not held to lo..hi, so it can stand for "not given": with 1..3 and default 0,
    // an absent field gives 0 while a written 0 is an error.
    long number(const std::string& k, long lo, long hi, long def)
    {
        auto v = get(k);
        if (!v)
            return def;
        long n = 0;
        if (!parse_int(*v, n) || n < lo || n > hi) {
            error(where, k + " must be " + std::to_string(lo) + ".." + std::to_string(hi));
            return def;
        }
        return n;
    }
    bool flag(const std::string& f)
    {
        used.insert(f);
        return flags.count(f) > 0;
    }
    // Absent and unknown words both give 0, so 0 has to be the neutral code of the table; where it
    // is not, the caller must test for absence itself.
    int code(const std::string& k, const std::map<std::string, int>& codes)
    {
        auto v = get(k);
        if (!v)
            return 0;
        if (!codes.count(*v)) {
            error(where, "unknown " + k + " " + *v);
            return 0;
        }
        return codes.at(*v);
    }
};

// Word 0 is the kind and is skipped. The rest are only sorted here; whether the item's type
// accepts them is decided later by what gets read.
ItemWords read_words(const ItemSource& src, const ItemFields& fields)
{
    ItemWords w{src.where, {}, {}, {}, {}};
    for (size_t i = 1; i < src.words.size(); ++i) {
        const std::string& word = src.words[i];
        // Only the first = splits, so a value may contain more of them: text=a=b gives field text
        // with value a=b.
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
            // Only the word right after the kind can be the positional one. A bare word further on
            // is a flag, even if the type names something first.
            if (i == 1 && fields.first_word)
                w.positional = word;
            else
                w.flags.insert(word);
        } else {
            if (w.kv.count(word.substr(0, eq)))
                error(src.where, "field " + word.substr(0, eq) + " given twice");
            w.kv[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return w;
}

// Coordinates: N[@ref], reference names abs, start (self for x2 and y2),
// box and end; x2 and y2 default to self.  Each may take a variable and
// the point memories to add and store.
struct Coordinates {
    int16_t value[4] = {0, 0, 0, 0};
    // In the order x1, y1, x2, y2: abs for the first point, self for the second. These stay in
    // force when a coordinate has no @ part.
    int ref[4] = {0, 0, 1, 1};
    std::string variable[4];
    // One byte of point memories for each point, mem1 for x1 and y1, mem2 for x2 and y2; 0 means
    // no memory is used and the byte is left out.
    uint8_t mem1 = 0, mem2 = 0;
};

Coordinates read_coordinates(ItemWords& w, const ItemFields& fields)
{
    Coordinates c;
    int mem_add[4] = {0, 0, 0, 0}, mem_store[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const std::string n = coord_names[k];
        // All four fields of the coordinate are read before the check below, so a misplaced one
        // gets that single error and is not reported again as unused at the end of encode_item.
        auto v = w.get(n);
        auto var = w.get(n + "var");
        const long add = w.number(n + "add", 1, 3, 0), store = w.number(n + "store", 1, 3, 0);
        const bool any = v || var || add || store;
        if (any && (!fields.coordinates || (k >= 2 && !fields.second_point))) {
            error(w.where, n + " is not used by a " + fields.kind + " item");
            continue;
        }
        mem_add[k] = static_cast<int>(add);
        mem_store[k] = static_cast<int>(store);
        if (var)
            c.variable[k] = *var;
        // A coordinate given only by a variable or a memory keeps offset 0 and its default
        // reference.
        if (!v)
            continue;
        std::string value = *v, r;
        const size_t at = value.find('@');
        if (at != std::string::npos) {
            r = value.substr(at + 1);
            value = value.substr(0, at);
        }
        long number = 0;
        // An empty number is allowed, so @end means offset 0 from the end. The range covers signed
        // and unsigned 16-bit spellings: 65535 and -1 end up as the same bits.
        if (!value.empty() && (!parse_int(value, number) || number < -32768 || number > 65535))
            error(w.where, n + " value");
        c.value[k] = static_cast<int16_t>(number);
        if (r.empty())
            continue;
        static const std::map<std::string, int> refs = {{"abs", 0}, {"start", 1}, {"self", 1}, {"box", 2}, {"end", 3}};
        if (refs.count(r))
            c.ref[k] = refs.at(r);
        else
            error(w.where, "unknown reference " + r);
    }
    // Two bits each, from the bottom: add and store of the first coordinate, then add and store of
    // the second. With x1add=1 and y1store=2 the byte is 1 | 2 << 6 = 0x81.
    c.mem1 = static_cast<uint8_t>(mem_add[0] | (mem_store[0] << 2) | (mem_add[1] << 4) | (mem_store[1] << 6));
    c.mem2 = static_cast<uint8_t>(mem_add[2] | (mem_store[2] << 2) | (mem_add[3] << 4) | (mem_store[3] << 6));
    return c;
}

// The item's look: colours, alignment, spacing, scroll role, underline,
// redraw, cursor field, style letters and back box.
struct Look {
    int fg = 0, bg = 0, align = 0, spacing = 0, scroll = 0;
    long pitch = 0;
    bool underline = false, redraw = false;
    std::optional<std::string> redraw_var;
    // -1 means no cursor field; encode_item tests for >= 0 before it writes one.
    long cursor = -1;
    uint8_t style = 0;
    bool backbox = false;
    long bw = 0, bh = 0, bd = 0;
};

Look read_look(ItemWords& w)
{
    static const std::map<std::string, int> fg_codes = {{"keep", 0}, {"set", 1}, {"clear", 2}, {"bg", 4}};
    static const std::map<std::string, int> bg_codes = {
        {"keep", 0}, {"set", 1}, {"clear", 2}, {"fg", 4}, {"transparent", 5}};
    static const std::map<std::string, int> align_codes = {{"keep", 0}, {"left", 1}, {"centre", 2}, {"right", 3}};
    static const std::map<std::string, int> spacing_codes = {{"keep", 0}, {"fixed", 1}, {"prop", 2}, {"digits", 3}};
    static const std::map<std::string, int> scroll_codes = {{"none", 0}, {"box", 1}, {"bar", 2}, {"line", 3}};
    Look l;
    l.fg = w.code("fg", fg_codes);
    l.bg = w.code("bg", bg_codes);
    l.align = w.code("align", align_codes);
    l.spacing = w.code("spacing", spacing_codes);
    l.scroll = w.code("scroll", scroll_codes);
    l.pitch = w.number("pitch", 1, 255, 0);
    if (l.scroll == 3 && l.pitch == 0)
        error(w.where, "a scroll line template needs pitch=N");
    l.underline = w.flag("underline");
    // redraw may be a bare word or a field naming a variable. Both forms are looked up, and either
    // one turns the redraw bit on.
    l.redraw_var = w.get("redraw");
    l.redraw = w.flag("redraw") || l.redraw_var.has_value();
    l.cursor = w.number("cursor", -128, 127, -1);
    // The test looks at kv because a written cursor=-1 gives the same number as an absent field,
    // and only the written one is an error.
    if (w.kv.count("cursor") && (l.cursor < 0 || l.cursor > 11))
        error(w.where, "cursor field " + w.kv["cursor"] + " outside 0..11");
    // One bit per letter by its place in lrtb, in whatever order they are written: lt gives 1 | 4
    // = 5.
    for (char c : w.get("style").value_or("")) {
        const char* letters = "lrtb";
        const char* p = std::strchr(letters, c);
        if (!p)
            error(w.where, "style letters are l r t b");
        else
            l.style |= static_cast<uint8_t>(1u << (p - letters));
    }
    auto backbox = w.get("backbox");
    l.backbox = backbox.has_value();
    // Only the width is required. Parts that are not given keep their 0, so backbox=20 leaves bh
    // and bd at 0.
    if (backbox && std::sscanf(backbox->c_str(), "%ld,%ld,%ld", &l.bw, &l.bh, &l.bd) < 1)
        error(w.where, "backbox W[,H,D]");
    return l;
}

// One text encoded in the character set, at most 80 characters.
std::string encoded_text(const std::string& where, const std::string& utf8, const char* no_code)
{
    std::string enc, bad;
    if (!encode_text(utf8, enc, bad))
        error(where, "character " + bad + no_code);
    // The limit applies to the encoded text, not to its UTF-8 form, which may be longer.
    if (enc.size() > 80)
        error(where, "a text is longer than 80 characters");
    return enc;
}

// The texts of a text item: text= alone, or one per language.
std::vector<std::string> read_texts(ItemWords& w, bool& all_languages)
{
    // The result holds either one text or exactly LANGUAGES of them, in the order of
    // language_keys. all_languages passes this choice on to the header.
    std::vector<std::string> texts;
    auto single = w.get("text");
    bool any_lang = false;
    for (int l = 0; l < LANGUAGES; ++l)
        any_lang |= w.kv.count(language_keys[l]) > 0;
    if (single && any_lang)
        error(w.where, "text= and per-language texts together");
    all_languages = any_lang;
    if (any_lang) {
        // A language without a field gets an empty text, so the later ones keep their position.
        for (int l = 0; l < LANGUAGES; ++l)
            texts.push_back(
                encoded_text(w.where, w.get(language_keys[l]).value_or(""), " has no code in the character set"));
    } else {
        texts.push_back(encoded_text(w.where, single.value_or(""), " has no code"));
    }
    return texts;
}

// A structure named or numbered; 0xFFFF for none.
long structure_number(ItemWords& w)
{
    auto st = w.get("struct");
    long no = 0xFFFF;
    if (st && *st != "none") {
        // Names are tried before numbers. structure_by_name must be complete before encoding
        // starts, because a structure may refer to one with a higher number.
        if (structure_by_name.count(*st))
            no = structure_by_name[*st];
        else if (!parse_int(*st, no) || no < 0 || no >= STRUCTURES)
            error(w.where, "structure " + *st + " unknown");
    }
    return no;
}

long bitmap_number(ItemWords& w)
{
    // A name is looked up first, then the word is read as a number. A missing field is an error,
    // unlike struct, which may be left out.
    auto bm = w.get("bitmap");
    long no = 0;
    if (!bm)
        error(w.where, "a bitmap item names bitmap=N");
    else if (bitmap_index.count(*bm))
        no = bitmap_index[*bm];
    else if (!parse_int(*bm, no))
        error(w.where, "bitmap " + *bm + " unknown");
    return no;
}

// The number format's three bytes: format with sign and zeros, alignment,
// width and decimals.
void put_number_format(ItemWords& w, std::vector<uint8_t>& out)
{
    static const std::map<std::string, int> formats = {{"dec", 0}, {"none", 1}, {"hex", 2}, {"mmss", 3}};
    static const std::map<std::string, int> faligns = {{"left", 0}, {"centre", 1}, {"right", 2}, {"none", 3}};
    const std::string fmt = w.positional.empty() ? "dec" : w.positional;
    if (!formats.count(fmt))
        error(w.where, "number format is dec, none, hex or mmss");
    // error() returns, so the lookup is guarded again and an unknown format goes on as dec.
    int b = formats.count(fmt) ? formats.at(fmt) : 0;
    if (w.flag("sign"))
        b |= 4;
    if (w.flag("zeros"))
        b |= 8;
    b |= w.code("falign", faligns) << 4;
    // code() gives 0 for an absent falign, which would mean left, so the default of right is added
    // here. The words hex zeros without falign give 2 | 8 | 0x20 = 0x2A.
    if (!w.kv.count("falign"))
        b |= 2 << 4;
    out.push_back(static_cast<uint8_t>(b));
    out.push_back(static_cast<uint8_t>(w.number("fwidth", 0, 12, 0)));
    out.push_back(static_cast<uint8_t>(w.number("decimals", 0, 9, 0)));
}

// The value variable of a var or subarray item and its type byte.
std::string put_value_variable(ItemWords& w, const ItemFields& fields, Structure& s)
{
    const std::string value_var = w.positional;
    if (value_var.empty())
        error(w.where, std::string("a ") + fields.kind + " item names its variable first");
    // The type byte comes from the catalogue. A type= in the source is only compared with it and
    // never overrides it.
    const int t = var_type_of(value_var, w.where);
    if (auto stated = w.get("type")) {
        static const std::map<std::string, int> names = {{"bool", 0},   {"u8", 1},  {"i8", 2},  {"u16", 3},
                                                         {"i16", 4},    {"u32", 5}, {"i32", 6}, {"float", 7},
                                                         {"double", 8}, {"text", 9}};
        if (!names.count(*stated) || names.at(*stated) != t)
            error(w.where, "type " + *stated + " of " + value_var + " differs from the catalogue");
    }
    s.bytes.push_back(static_cast<uint8_t>(t));
    s.var_names_check.push_back(value_var);
    return value_var;
}

}  // namespace

// Encodes one item; appends its variable entries to s.vars.
void encode_item(Structure& s, const ItemSource& src, int& text_count)
{
    const std::string& where = src.where;
    const std::string kind = src.words[0];
    std::vector<uint8_t>& out = s.bytes;
    // Raw items return before the header is built: they add no variable entries and do not advance
    // the text numbers.
    if (kind == "raw") {  // bytes given by hand, checked by the walk
        for (size_t i = 1; i < src.words.size(); ++i) {
            long v = 0;
            // The 0x prefix makes parse_int read the word as hex, so 1F becomes 31.
            if (!parse_int("0x" + src.words[i], v) || v < 0 || v > 255)
                error(where, "raw bytes are hex pairs");
            out.push_back(static_cast<uint8_t>(v));
        }
        return;
    }
    // The position in item_fields is the type code written to the data, so reordering that table
    // changes the format. The code shares its byte with flags from 0x10 up and must stay below 16.
    int type = 0;
    while (type < ITEM_TYPES && kind != item_fields[type].kind)
        ++type;
    if (type == ITEM_TYPES) {
        error(where, "unknown item kind " + kind);
        return;
    }
    const ItemFields& fields = item_fields[type];
    ItemWords w = read_words(src, fields);
    const Coordinates c = read_coordinates(w, fields);
    const Look look = read_look(w);

    std::vector<std::string> texts;
    bool all_languages = false;
    if (fields.texts) {
        texts = read_texts(w, all_languages);
        if (auto name = w.get("name"); name && fields.named_text) {
            if (!is_identifier(*name))
                error(where, "text name " + *name + " is no identifier (letters, digits, _)");
            // The number is taken before the increment, so the first text of a structure is 0.
            // Unnamed texts of such types count too, and all languages of an item share one
            // number.
            s.text_names.push_back({*name, text_count});
        }
        if (fields.named_text)
            ++text_count;
    }
    // Header.
    uint8_t h0 = static_cast<uint8_t>(type);
    if (c.mem1)
        h0 |= 0x10;
    if (c.mem2)
        h0 |= 0x20;
    if (look.style)
        h0 |= 0x40;
    if (look.backbox)
        h0 |= 0x80;
    // Two bits per reference, x1 lowest. The defaults 0, 0, 1, 1 give 0x50.
    const uint8_t h1 = static_cast<uint8_t>(c.ref[0] | (c.ref[1] << 2) | (c.ref[2] << 4) | (c.ref[3] << 6));
    // Low four bits: coordinates with a non-zero value; high four: those with a variable. x1=10
    // with an x2var gives 0x01 | 0x40 = 0x41. A zero coordinate takes no value bytes.
    uint8_t h2 = 0;
    for (int k = 0; k < 4; ++k) {
        if (c.value[k] != 0)
            h2 |= static_cast<uint8_t>(1u << k);
        if (!c.variable[k].empty())
            h2 |= static_cast<uint8_t>(0x10u << k);
    }
    // Three bits of fg, three of bg, two of align: set, transparent and centre give 1 | 5 << 3 | 2
    // << 6 = 0xA9.
    const uint8_t h3 = static_cast<uint8_t>(look.fg | (look.bg << 3) | (look.align << 6));
    uint8_t h4 = static_cast<uint8_t>(look.spacing | (look.scroll << 2));
    if (look.underline)
        h4 |= 0x10;
    if (look.redraw)
        h4 |= 0x20;
    if (look.cursor >= 0)
        h4 |= 0x40;
    if (all_languages)
        h4 |= 0x80;
    out.insert(out.end(), {h0, h1, h2, h3, h4});
    // No length is stored; the zero byte is what ends each text.
    for (const std::string& t : texts) {
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    }
    // The fields of the type, in the order the table gives them.
    if (fields.font) {
        // The source counts fonts from 1 and the data from 0, so font=1 is stored as 0. 255 is
        // kept for "keep".
        auto f = w.get("font");
        long no = 0;
        if (!f || *f == "keep")
            out.push_back(255);
        else if (!parse_int(*f, no) || no < 1 || no >= FONTS)
            error(where, "font " + *f + " outside 1..32 (or keep)");
        else
            out.push_back(static_cast<uint8_t>(no - 1));
    }
    if (fields.charset) {
        auto cs = w.get("charset");
        if (!cs || *cs == "lang")
            out.push_back(255);
        else if (*cs == "0" || *cs == "1")
            out.push_back(static_cast<uint8_t>(*cs == "1"));
        else
            error(where, "charset is lang, 0 or 1");
    }
    std::string value_var;
    if (fields.value_variable)
        value_var = put_value_variable(w, fields, s);
    if (fields.frame_width)
        out.push_back(static_cast<uint8_t>(w.number("width", 0, 255, 1)));
    if (fields.index_range) {
        const long lo = w.number("min", 0, 255, 0), hi = w.number("max", 0, 255, 0);
        if (lo > hi)
            error(where, "min above max");
        out.push_back(static_cast<uint8_t>(lo));
        out.push_back(static_cast<uint8_t>(hi));
    }
    if (fields.number_format)
        put_number_format(w, out);
    if (fields.structure)
        put16(out, structure_number(w));
    if (fields.bitmap)
        put16(out, bitmap_number(w));
    // The optional parts the header announces.
    if (c.mem1)
        out.push_back(c.mem1);
    if (c.mem2)
        out.push_back(c.mem2);
    if (look.style) {
        if (!fields.font)
            error(where, "style is used by texts, variables and sub-structures");
        out.push_back(look.style);
    }
    if (look.backbox) {
        put16(out, look.bw);
        out.push_back(static_cast<uint8_t>(look.bh));
        out.push_back(static_cast<uint8_t>(look.bd));
    }
    // Same test as for the low bits of the third header byte; the two must change together.
    for (int k = 0; k < 4; ++k)
        if (c.value[k] != 0)
            put16(out, static_cast<uint16_t>(c.value[k]));
    // Only the types go into the bytes. The names go to s.vars further down, in the same order.
    for (int k = 0; k < 4; ++k)
        if (!c.variable[k].empty())
            out.push_back(static_cast<uint8_t>(var_type_of(c.variable[k], where)));
    std::string trigger;
    // An item of these types with redraw on has a trigger type byte even without a variable. A
    // bare redraw and redraw=none both write 0.
    if (look.redraw && fields.redraw_trigger) {
        trigger = look.redraw_var.value_or("none");
        out.push_back(static_cast<uint8_t>(trigger == "none" ? 0 : var_type_of(trigger, where)));
    } else if (look.redraw_var) {
        error(where, "redraw=VAR is for items without a value variable");
    }
    if (look.cursor >= 0)
        out.push_back(static_cast<uint8_t>(look.cursor));
    // The pitch is written only for a line template, which the scroll bits of the header already
    // announce, so it has no bit of its own.
    if (look.scroll == 3)
        out.push_back(static_cast<uint8_t>(look.pitch));

    // Variable entries in use order: x1, y1, x2, y2, value, redraw trigger.
    for (int k = 0; k < 4; ++k)
        if (!c.variable[k].empty())
            s.vars.push_back(c.variable[k]);
    if (!value_var.empty())
        s.vars.push_back(value_var);
    // A trigger of none still adds an entry, an empty name, so the entries stay in step with the
    // type bytes.
    if (!trigger.empty())
        s.vars.push_back(trigger == "none" ? "" : trigger);

    // This must stay after the last read from w: a field read later would be reported as unused.
    for (const auto& [k, v] : w.kv)
        if (!w.used.count(k))
            error(where, "field " + k + " is not used by a " + kind + " item");
    for (const std::string& f : w.flags)
        if (!w.used.count(f))
            error(where, "word " + f + " is not used by a " + kind + " item");
}

// Items are appended in source order, and text numbers start again at 0 for each structure.
// check_structures and allocate_vars run after this.
void encode_all()
{
    for (auto& [no, items] : item_sources) {
        int text_count = 0;
        for (const ItemSource& src : items)
            encode_item(structures[no], src, text_count);
    }
}

}  // namespace design_source
