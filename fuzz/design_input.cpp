// design_input.cpp: see design_input.h.
#include "fuzz/design_input.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>

#include "design/compiler/design_compile.h"

namespace fs = std::filesystem;

namespace {

// The name is both the path below the design folder and the key that a "== NAME" line must equal
// exactly; the text is written when the input has no section of that name.
struct SourceFile {
    const char* name;
    const char* text;  // the default
};

// One BDF source serves all font numbers: font 0 and the lcdfont read a.bdf, and 1 to 32 are
// aliases of 0, so the structures below can ask for font=1 or font=3.
const char* const font_default =
    "font 0 name Text cell 6x8 baseline 6 underline 7 7 advance 5 gap 1 codes 32-127 source a.bdf\n"
    "font 1 alias 0\nfont 2 alias 0\nfont 3 alias 0\nfont 4 alias 0\nfont 5 alias 0\nfont 6 alias 0\n"
    "font 7 alias 0\nfont 8 alias 0\nfont 9 alias 0\nfont 10 alias 0\nfont 11 alias 0\nfont 12 alias 0\n"
    "font 13 alias 0\nfont 14 alias 0\nfont 15 alias 0\nfont 16 alias 0\nfont 17 alias 0\n"
    "font 18 alias 0\nfont 19 alias 0\nfont 20 alias 0\nfont 21 alias 0\nfont 22 alias 0\n"
    "font 23 alias 0\nfont 24 alias 0\nfont 25 alias 0\nfont 26 alias 0\nfont 27 alias 0\n"
    "font 28 alias 0\nfont 29 alias 0\nfont 30 alias 0\nfont 31 alias 0\nfont 32 alias 0\n"
    "lcdfont 6x8 cell 6x8 baseline 7 source a.bdf\n";

// Each bitmap row is one hex byte with its leftmost five bits in use: 88 is 10001000, the two
// outer columns. The seventh row is the one below the baseline, from the -1 offset.
const char* const bdf_default = "STARTFONT 2.1\nFONT a\nSIZE 8 75 75\nFONTBOUNDINGBOX 5 7 0 -1\nCHARS 2\n"
                                "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 5 0\nBBX 5 7 0 -1\nBITMAP\n"
                                "20\n50\n88\nF8\n88\n88\n00\nENDCHAR\n"
                                "STARTCHAR question\nENCODING 63\nSWIDTH 1000 0\nDWIDTH 5 0\nBBX 5 7 0 -1\nBITMAP\n"
                                "70\n88\n10\n20\n00\n20\n00\nENDCHAR\nENDFONT\n";

// The defaults refer to one another: structure A names the variable Level and structure B, and C
// names B and Label. A name changed in one has to change in the others.
const SourceFile files[] = {
    {"variables.txt", "Count u8\nLabel text 20\nLevel i16\n"},
    {"fonts/fonts.txt", font_default},
    {"fonts/a.bdf", bdf_default},
    {"bitmaps/00-a.pbm", "P1\n3 2\n1 0 1\n0 1 0\n"},
    {"bitmaps/01-b.pbm", "P1\n1 1\n1\n"},
    {"structures/001-a.txt",
     "structure 1 A\nblock x2=127 y2=63 fg=clear\ntext text=\"Ok\" x1=1 y1=8 font=3\n"
     "var Level x1=64 y1=20 redraw\nbitmap bitmap=0 x1=3 y1=30\nsub struct=B\n"},
    {"structures/002-b.txt", "structure 2 B\nvar Label x1=1 y1=40 font=1\nframe x1=0 y1=11 x2=118 y2=36\n"},
    {"structures/003-c.txt", "structure 3 C\nshown B Label\ntext en=\"one\" de=\"eins\" name=One\ntext text=\"two\"\n"},
};

fs::path work_dir()
{
    // One folder serves the whole process. It is constructed before the exit handler is
    // registered, so the handler runs while the path still exists.
    static fs::path dir;
    if (dir.empty()) {
        char name[] = "/tmp/qorda-design-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        dir = made ? made : "/tmp/qorda-design-fuzz";
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
    }
    return dir;
}

}  // namespace

int fuzz_design_input(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fs::path dir = work_dir();
    std::error_code ec;
    // Leftovers of the previous input go first, so that the result depends on this input alone. A
    // folder that is not there yet is no error.
    fs::remove_all(dir / "design", ec);
    fs::remove_all(dir / "out", ec);
    fs::create_directories(dir / "design" / "fonts");
    fs::create_directories(dir / "design" / "bitmaps");
    fs::create_directories(dir / "design" / "structures");
    // The sections of the input; the first of a name wins.
    std::map<std::string, std::string> given;
    // Null while lines are dropped: before the first header, and after a header that repeats a
    // name.
    std::string* current = nullptr;
    size_t pos = 0;
    while (pos < input.size()) {
        size_t end = input.find('\n', pos);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(pos, end - pos);
        if (line.rfind("== ", 0) == 0) {
            const std::string name(line.substr(3));
            // Indexing the map creates the entry at once, so a header with no lines under it gives
            // an empty file, not the default.
            current = given.count(name) ? nullptr : &given[name];
        } else if (current != nullptr) {
            current->append(line);
            // A last line without a newline stays without one, so the compiler also meets files
            // that end in mid-line.
            if (end < input.size())
                current->push_back('\n');
        }
        pos = end + 1;
    }
    // Only the table's names become paths; a name from the input is merely looked up.
    for (const SourceFile& f : files) {
        const auto it = given.find(f.name);
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the compiler runs.
        std::ofstream(dir / "design" / f.name, std::ios::binary) << (it != given.end() ? it->second : f.text);
    }
    const std::string design = (dir / "design").string(), out = (dir / "out").string();
    const char* const argv[] = {"design_compile", design.c_str(), out.c_str()};
    return design_compile_run(3, argv, nullptr, nullptr);
}
