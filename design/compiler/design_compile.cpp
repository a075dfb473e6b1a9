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
#include "design/compiler/design_source.h"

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

namespace design_source {

// ---- Output --------------------------------------------------------------------
void hex_bytes(std::ostream& o, const std::vector<uint8_t>& b, const char* indent)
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

bool write_file(const fs::path& p, const std::string& text)
{
    // Always written, so the build sees the outputs newer than the source.
    std::ofstream out(p, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string var_ref(const std::string& name)
{
    const Variable& v = catalogue[static_cast<size_t>(catalogue_index[name])];
    return v.type == 9 ? "GuiVar_" + name : "&GuiVar_" + name;
}

void emit_variables(std::ostream& h, std::ostream& c)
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

// Every variable of the catalogue, shown by a structure or not, for the
// engine's reset.
void emit_variable_catalogue(std::ostream& c)
{
    c << "const GuiVarRecord GuiVarCatalogue[] = {\n";
    int count = 0;
    for (const Variable& v : catalogue) {
        if (!v.array_of.empty() && v.array_index != 0)
            continue;
        const std::string name = "GuiVar_" + (v.array_of.empty() ? v.name : v.array_of);
        c << "    {&" << name << ", sizeof " << name << "},\n";
        ++count;
    }
    c << "};\nconst int GuiVarCatalogueCount = " << count << ";\n";
}

void emit_structures(std::ostream& c, std::ostream& ids, const std::string& prefix, const std::string& id_prefix)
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

void emit_fonts(std::ostream& c, std::ostream& ids)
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

void emit_lcd_fonts(std::ostream& c, const fs::path& dir)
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

void emit_bitmaps(std::ostream& c, std::ostream& ids)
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

void census()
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

}  // namespace design_source

using namespace design_source;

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
    (void)read_catalogue(variables);  // a failure counts in errors, checked below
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
        emit_variable_catalogue(c);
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
