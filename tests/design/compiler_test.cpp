// The design compiler refuses broken design sources: each case is a small
// structure set compiled over the design data's fonts and bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one run leaves behind for the checks. The status is the exit code, or -1 if the process did
// not exit normally, so a crash cannot pass for the 1 of a refusal.
struct CompileRun {
    int status;
    std::string errors;
    std::string review;  // the review tables written, "" none
};

// Runs the compiler with the arguments, its errors kept in dir, and removes
// dir.
CompileRun run_compiler(const fs::path& dir, const std::string& arguments)
{
    // The error text goes to a file in dir, where it can be read back, and normal output is
    // dropped. The shell splits this line at spaces, which lets a caller pass several arguments in
    // one string.
    const std::string cmd =
        std::string(DESIGN_COMPILE_PATH) + " " + arguments + " 2>" + (dir / "err.txt").string() + " >/dev/null";
    const int rc = std::system(cmd.c_str());
    std::ifstream err(dir / "err.txt");
    std::stringstream text;
    text << err.rdbuf();
    // A refused source may leave no such file. The stream then fails to open, nothing is copied,
    // and the field ends up as an empty string.
    std::ifstream review_file(dir / "out" / "design_review.cpp");
    std::stringstream review;
    review << review_file.rdbuf();
    // Comes after both files have been read, since the results live inside dir. Each run therefore
    // needs a directory of its own, which its caller makes and does not use again.
    fs::remove_all(dir);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, text.str(), review.str()};
}

// Compiles the given structure files (name, text) with a small catalogue.
CompileRun compile(const std::vector<std::pair<std::string, std::string>>& files, const std::string& more = "")
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir_template[] = "/tmp/qorda-design-XXXXXX";
    const fs::path dir = mkdtemp(dir_template);
    fs::create_directories(dir / "structures");
    // The cases lean on these three types: Count is u8, so type=i16 contradicts it, and as a
    // number it cannot be used where a text variable such as Label is wanted.
    std::ofstream(dir / "variables.txt") << "Count u8\nLabel text 20\nLevel i16\n";
    for (const auto& [name, text] : files)
        std::ofstream(dir / "structures" / name) << text;
    // Fonts and bitmaps come from the real design directory, while the structures and the
    // catalogue are redirected to the temporary ones. The extra options are joined on directly, so
    // they must begin with a space.
    return run_compiler(dir,
                        std::string(QORDA_SOURCE_DIR) + "/design " + (dir / "out").string() + " --structures " +
                            (dir / "structures").string() + " --variables " + (dir / "variables.txt").string() +
                            " --prefix Case" + more);
}

std::string one(const std::string& items) { return "structure 1 One\n" + items; }

TEST(DesignCompiler, AcceptsAGoodSource)
{
    const CompileRun r =
        compile({{"001.txt", one("text text=\"Ok\" x1=1 y1=8 font=3\nvar Level x1=64 y1=20 redraw\n")}});
    EXPECT_EQ(r.status, 0) << r.errors;
    // Stricter than the exit code: a warning leaves the status at 0 but would still show up here.
    EXPECT_EQ(r.errors, "");
}

// Each source is meant to break one rule. A case passes when the compiler exits with 1 and its
// errors contain the given fragment, wherever it stands, so further messages do no harm.
TEST(DesignCompiler, RefusesBrokenSources)
{
    struct Case {
        const char* what;
        // A list, because some faults need two files to exist at all, such as overlapping variable
        // entries or one structure given twice.
        std::vector<std::pair<std::string, std::string>> files;
        const char* message;
    };
    // Some expected numbers have to be worked out. Font byte 28 hex is 40 and is reported as font
    // 41, as the byte counts from 0 and the source from 1. The indexed range reaches 260 + 20 =
    // 280. In the overlap case, Count and Level take entries 10 and 11, and structure 2 starts at
    // 11 again.
    const Case cases[] = {
        {"hand bytes one short", {{"001.txt", one("raw 04 50 0C 02 00 7F 00 3F\n")}}, "does not decode to its length"},
        {"hand bytes one too many", {{"001.txt", one("raw 01 00 00 00 00 00\n")}}, "does not decode to its length"},
        {"font byte past the table", {{"001.txt", one("raw 00 00 00 00 00 41 00 28 FF\n")}}, "font 41 out of range"},
        {"font number past the table", {{"001.txt", one("text text=\"x\" font=40\n")}}, "outside 1..32"},
        {"cursor field 12", {{"001.txt", one("text text=\"x\" cursor=12\n")}}, "cursor field 12 outside 0..11"},
        {"cursor field 12 by hand", {{"001.txt", one("raw 01 00 00 00 40 0C\n")}}, "cursor field 12 outside 0..11"},
        {"type differs from the catalogue", {{"001.txt", one("var Count type=i16\n")}}, "differs from the catalogue"},
        {"unknown variable", {{"001.txt", one("var Nothing\n")}}, "not in the catalogue"},
        {"structure runs itself", {{"001.txt", one("sub struct=1\n")}}, "runs itself"},
        {"indexed range past the table",
         {{"001.txt", one("subarray Count min=0 max=20 struct=260\n")}},
         "structure 280 out of range"},
        {"missing bitmap", {{"001.txt", one("bitmap bitmap=60\n")}}, "bitmap 60 does not exist"},
        {"character without a code", {{"001.txt", one("text text=\"\xE2\x86\x92\"\n")}}, "has no code"},
        {"field of another kind", {{"001.txt", one("block x2=5 y2=5 font=3\n")}}, "not used by a block item"},
        {"variable entries overlap",
         {{"001.txt", one("vars 10\nvar Count\nvar Level\n")}, {"002.txt", "structure 2 Two\nvars 11\nvar Count\n"}},
         "overlap"},
        {"one structure in two files", {{"001.txt", one("dot\n")}, {"001-again.txt", one("dot\n")}}, "also in"},
        {"file number differs from the structure's",
         {{"002-one.txt", one("dot\n")}},
         "002-one.txt:1: error: structure 1 is in a file named 002-one.txt"},
        {"file name without its number",
         {{"one.txt", one("dot\n")}},
         "one.txt:1: error: structure 1 is in a file named"},
        {"structure name no identifier",
         {{"001.txt", "structure 1 One-Two\ndot\n"}},
         "001.txt:1: error: structure name One-Two is no identifier"},
        {"text name no identifier",
         {{"001.txt", one("text text=\"x\" name=2nd\n")}},
         "001.txt:2: error: text name 2nd is no identifier"},
        {"scroll bar far right",
         {{"001.txt", one("frame x1=120 y1=11 x2=30000 y2=36 scroll=bar\n")}},
         "001.txt: error: structure 1 item 1: x2 30000 lies far outside the display"},
        {"dot far above", {{"001.txt", one("dot x1=3 y1=-65\n")}}, "item 1: y1 -65 lies far outside the display"},
        {"place that does not show the variable",
         {{"001.txt", one("shown 2 Label\ntext text=\"a\"\n")}, {"002.txt", "structure 2 Two\nvar Level\n"}},
         "001.txt:2: error: structure 2 does not show Label"},
        {"place in no structure",
         {{"001.txt", one("shown Nothing Label\ntext text=\"a\"\n")}},
         "001.txt:2: error: structure Nothing unknown"},
        {"place through a number",
         {{"001.txt", one("shown 1 Count\nvar Count\n")}},
         "001.txt:2: error: Count is no text variable"},
        {"raw line far below", {{"001.txt", one("raw 02 00 08 00 00 80 00\n")}}, "item 1: y2 128 lies far outside"},
    };
    for (const Case& c : cases) {
        const CompileRun r = compile(c.files);
        // Exactly 1 is asked for, not just any failure, so that a crash, a signal or a shell that
        // cannot start the program is not counted as a refusal.
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << "\n" << r.errors;
    }
}

// The design data with some of its files replaced (paths inside design/),
// compiled as the design data itself.
CompileRun compile_design(const std::vector<std::pair<std::string, std::string>>& files)
{
    char dir_template[] = "/tmp/qorda-design-XXXXXX";
    const fs::path dir = mkdtemp(dir_template);
    // Works on a full copy, so the source tree stays as it is. The copy comes first and the
    // replacements are written over it; a name that is not in the copy simply adds a file.
    fs::copy(fs::path(QORDA_SOURCE_DIR) / "design", dir / "design", fs::copy_options::recursive);
    // Opened as binary so that the bytes arrive exactly as given, which the case with random bytes
    // depends on.
    for (const auto& [name, text] : files)
        std::ofstream(dir / "design" / name, std::ios::binary) << text;
    // No other options are given here, unlike in compile(), so the structures and the catalogue
    // are taken from the copied directory too.
    return run_compiler(dir, (dir / "design").string() + " " + (dir / "out").string());
}

// A glyph source of one glyph: its box, then its rows.
std::string bdf(const std::string& box, const std::string& rows, const std::string& end = "ENDCHAR\nENDFONT\n")
{
    return "STARTFONT 2.1\nFONT x\nSIZE 10 75 75\nCHARS 1\nSTARTCHAR a\nENCODING 53\nDWIDTH 10 0\nBBX " + box +
        "\nBITMAP\n" + rows + end;
}

std::string design_fonts()
{
    // Read from the design data at run time, so the font cases work on the slots as they are now
    // and not on a copy kept in the test.
    std::ifstream in(fs::path(QORDA_SOURCE_DIR) / "design/fonts/fonts.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The font slots with the first "from" replaced.
std::string fonts_with(const std::string& from, const std::string& to)
{
    std::string s = design_fonts();
    const size_t at = s.find(from);
    // If the text is not found, the slots are returned unchanged. The source then compiles, and
    // the case fails on its exit status, which is the sign that its search text no longer matches
    // the design data.
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// "fonts.txt:N: error: " for the line of the font slots that holds text.
std::string fonts_line(const std::string& text)
{
    const std::string s = design_fonts();
    const size_t at = s.find(text);
    const long line = 1 + std::count(s.begin(), s.begin() + static_cast<long>(at == std::string::npos ? 0 : at), '\n');
    return "fonts.txt:" + std::to_string(line) + ": error: ";
}

// The control for the cases below: the copied data compiles by itself, so a refusal there comes
// from the replaced file. Only the status is checked, so warnings are allowed.
TEST(DesignCompiler, CompilesTheDesignDataUnchanged)
{
    const CompileRun r = compile_design({});
    EXPECT_EQ(r.status, 0) << r.errors;
}

TEST(DesignCompiler, RefusesBrokenFontsBitmapsAndCatalogues)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // A string and not a plain pointer as in the structure cases, because the font cases build
        // theirs at run time from fonts_line().
        std::string message;
    };
    const std::string icons = "fonts/icons22.bdf";
    // The random bytes are given with a length, because a zero byte among them would end a plain C
    // string early. For the row of many digits, each hex digit is 4 bits, so 72 digits make the
    // 288 bits of the message. In the short PBM, 2 x 2 needs 4 pixels and 3 are there.
    const Case cases[] = {
        {"glyph box far too wide", {{icons, bdf("100000 2 0 0", "FF\nFF\n")}}, "icons22.bdf:8: error: BBX W H X Y"},
        {"glyph box wider than its rows",
         {{icons, bdf("40 2 0 0", "FF\nFF\n")}},
         "icons22.bdf:10: error: a bitmap row of 8 bits for a box 40 wide"},
        {"glyph without bitmap rows",
         {{icons, bdf("8 3 0 0", "")}},
         "icons22.bdf:10: error: the glyph has 0 bitmap rows, its box 3"},
        {"more rows than the box",
         {{icons, bdf("8 1 0 0", "FF\nFF\n")}},
         "icons22.bdf:11: error: more bitmap rows than the box's height 1"},
        {"bitmap row not hex",
         {{icons, bdf("8 2 0 0", "FF\nZZ\n")}},
         "icons22.bdf:11: error: a bitmap row is hex digits"},
        {"bitmap row of many digits",
         {{icons, bdf("8 1 0 0", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n")}},
         "icons22.bdf:10: error: a bitmap row of 288 bits"},
        {"truncated in a glyph",
         {{icons, bdf("8 2 0 0", "FF\n", "")}},
         "icons22.bdf:5: error: the glyph never ends (the file is truncated)"},
        {"truncated after a glyph",
         {{icons, bdf("8 1 0 0", "FF\n", "ENDCHAR\n")}},
         "icons22.bdf:11: error: no ENDFONT (the file is truncated)"},
        {"random bytes",
         {{icons, std::string("\x93\x17zq\x00\x01\nBBX 9 9 9 9\n\xff\xfe", 22)}},
         "icons22.bdf:1: error: a BDF font starts with STARTFONT"},
        {"an empty font source", {{icons, ""}}, "icons22.bdf: error: an empty font source"},
        {"code past Unicode",
         {{icons, "STARTFONT 2.1\nSTARTCHAR a\nENCODING 99999999\n"}},
         "icons22.bdf:3: error: ENCODING CODE"},
        {"cell without bound",
         {{"fonts/fonts.txt", fonts_with("cell 32x32 baseline 29", "cell 32x99999 baseline 29")}},
         fonts_line("cell 32x32 baseline 29") + "cell WxH, each 1..255"},
        {"cell not a size",
         {{"fonts/fonts.txt", fonts_with("cell 32x32 baseline 29", "cell 32 baseline 29")}},
         fonts_line("cell 32x32 baseline 29") + "cell WxH"},
        {"scale without bound",
         {{"fonts/fonts.txt", fonts_with("scale 2", "scale 100000")}},
         fonts_line("scale 2") + "scale must be 1..4"},
        {"negative gap",
         {{"fonts/fonts.txt", fonts_with("gap 4", "gap -9")}},
         fonts_line("gap 4") + "gap must be 0..255"},
        {"alias of itself",
         {{"fonts/fonts.txt", fonts_with("font 0  alias 4", "font 0  alias 0")}},
         fonts_line("font 0  alias 4") + "alias names another font"},
        {"lcd font cell without bound",
         {{"fonts/fonts.txt", fonts_with("lcdfont 6x8  cell 6x8", "lcdfont 6x8  cell 600x8")}},
         "error: expected: lcdfont NAME cell WxH"},
        {"font name no identifier",
         {{"fonts/fonts.txt", fonts_with("name Tiny", "name Ti;ny")}},
         fonts_line("name Tiny") + "font name Ti;ny is no identifier"},
        {"huge PBM",
         {{"bitmaps/00-battery-frame.pbm", "P1\n2147483647 2147483647\n1 0\n"}},
         "00-battery-frame.pbm:2: error: PBM width and height must be 1..1024"},
        {"PBM pixels short",
         {{"bitmaps/00-battery-frame.pbm", "P1\n# two by two\n2 2\n1 0\n1\n"}},
         "00-battery-frame.pbm:5: error: PBM size 2 x 2 and its 3 pixels disagree"},
        {"PBM pixel not a bit",
         {{"bitmaps/00-battery-frame.pbm", "P1\n2 1\n1 7\n"}},
         "00-battery-frame.pbm:3: error: a PBM pixel is 0 or 1"},
        {"PBM number beyond the table",
         {{"bitmaps/99999999999-x.pbm", "P1\n1 1\n1\n"}},
         "bitmap file names start with their number 0..61"},
        {"catalogue name no identifier",
         {{"variables.txt", "Good u8\nBad-Name u8\n"}},
         "variables.txt:2: error: variable name Bad-Name is no identifier"},
    };
    for (const Case& c : cases) {
        const CompileRun r = compile_design(c.files);
        // The design data is large and one bad font can cause many follow-on errors, so the output
        // shown on a failure is cut to 2000 characters.
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.errors.substr(0, 2000);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << "\n" << r.errors.substr(0, 2000);
    }
}

// The count covers the structure and what it runs: 1 + 6 redraws of its own and 4 in Inner make
// 11, one over the limit. Inner alone has 4 and must not be named. The status stays 0, as this is
// a warning and not an error.
TEST(DesignCompiler, WarnsWhenAPresentationRecordsMoreThanTenRedraws)
{
    // The first item has a fixed place, and those added by the loop are placed relative to @start.
    std::string items = "var Level x1=0 y1=8 redraw\n";
    for (int i = 0; i < 6; ++i)
        items += "var Level x1=@start y1=8@start redraw\n";
    const std::string inner = "structure 2 Inner\nvar Count x1=80 y1=8 redraw\nvar Count x1=@start y1=8@start redraw\n"
                              "var Count x1=@start y1=8@start redraw\nvar Count x1=@start y1=8@start redraw\n";
    const CompileRun r = compile({{"001.txt", one(items + "sub struct=Inner\n")}, {"002.txt", inner}});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("structure 1 records 11 auto-redraw items"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("structure 2 records"), std::string::npos) << r.errors;
}

// A structure set that carries its deliberate faults says how many
// warnings it expects: exactly that many print nothing, any other count
// prints them all.
TEST(DesignCompiler, ExpectedWarningsAreNotPrinted)
{
    // One item and ten more make 11 redraws in a single structure, which gives exactly one warning
    // for the options below to match or miss.
    std::string items = "var Level x1=0 y1=8 redraw\n";
    for (int i = 0; i < 10; ++i)
        items += "var Level x1=@start y1=8@start redraw\n";
    struct Case {
        const char* more;
        // True for every count but the right one. Expecting 2 or 0 prints the warning as much as
        // giving no option does, so an outdated number does not stay hidden.
        bool printed;
    } cases[] = {
        {"", true}, {" --expect-warnings 1", false}, {" --expect-warnings 2", true}, {" --expect-warnings 0", true}};
    for (const Case& c : cases) {
        const CompileRun r = compile({{"001.txt", one(items)}}, c.more);
        // A wrong count does not make the compiler fail; the difference can be seen only in what
        // it prints.
        EXPECT_EQ(r.status, 0) << c.more << r.errors;
        EXPECT_EQ(r.errors.find("structure 1 records 11 auto-redraw items") != std::string::npos, c.printed)
            << c.more << "\n"
            << r.errors;
    }
}

}  // namespace

namespace {

// An array variable: "NAME TYPE [N]" for a number type, its elements
// shown as NAME[k]; a size outside 1..64, a text array or an element past
// the end is refused.
TEST(DesignCompiler, ArrayVariablesAndTheirElements)
{
    // The replaced file takes the place of the whole catalogue, so the new lines are added to the
    // real one. Without it, the variables used by the design's own structures would be unknown and
    // the errors would be about those.
    std::ifstream in(std::string(QORDA_SOURCE_DIR) + "/design/variables.txt");
    const std::string catalogue((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* what;
        std::string variables;
        std::string structure;
        const char* message;
    } cases[] = {
        {"size 0", "Arr i16 [0]\n", "", "an array variable needs [N], N 1 to 64"},
        {"size 65", "Arr u8 [65]\n", "", "an array variable needs [N], N 1 to 64"},
        {"no brackets", "Arr u8 8\n", "", "an array variable needs [N], N 1 to 64"},
        {"named twice", "Arr u8 [2]\nArr u8\n", "", "variable Arr named twice"},
        {"element past the end", "Arr u8 [2]\n", "var Arr[2] x1=1 y1=9 font=3\n", "not in the catalogue"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> files = {{"variables.txt", catalogue + c.variables}};
        // Faults in the declaration itself need no structure to show them. Where one is added, its
        // number 265 stands both in the file name and in its heading, as the compiler refuses a
        // file whose number differs.
        if (!c.structure.empty())
            files.push_back({"structures/265-array.txt", "structure 265 ArrayTest\n" + c.structure});
        const CompileRun r = compile_design(files);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.errors;
        // Elements count from 0, so an array of [2] has Arr[0] and Arr[1]. Arr[2] is reported like
        // a name the catalogue does not know.
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << "\n" << r.errors;
    }
    // The last element is shown.
    const CompileRun ok =
        compile_design({{"variables.txt", catalogue + "Arr u8 [2]\n"},
                        {"structures/265-array.txt", "structure 265 ArrayTest\nvar Arr[1] x1=1 y1=9 font=3\n"}});
    EXPECT_EQ(ok.status, 0) << ok.errors;
}

}  // namespace

namespace {

// A number's range: "range=MIN..MAX" after its type, written into the review
// tables for the layout check; a range on a text or with MIN above MAX is
// refused.
TEST(DesignCompiler, ANumbersRangeGoesToTheReviewTables)
{
    // Read in full for the same reason as in the array test: a replacement catalogue must still
    // hold the variables that the design's structures use.
    std::ifstream in(std::string(QORDA_SOURCE_DIR) + "/design/variables.txt");
    const std::string catalogue((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three different mistakes that share one message: a minimum of 5 above a maximum of 1, a
    // range on a text, and a single dash where the two dots belong.
    for (const char* bad : {"Ranged i16 range=5..1\n", "Ranged text 8 range=0..9\n", "Ranged u8 range=0-9\n"}) {
        const CompileRun r = compile_design({{"variables.txt", catalogue + bad}});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.errors.find("a number's range is range=MIN..MAX"), std::string::npos) << bad << r.errors;
    }
    // A negative minimum is part of the test, so that the sign has to survive both the reading of
    // the range and its writing.
    const CompileRun ok =
        compile_design({{"variables.txt", catalogue + "Ranged i16 range=-40..125\n"},
                        {"structures/265-ranged.txt", "structure 265 RangedTest\nvar Ranged x1=1 y1=9 font=3\n"}});
    // Stops the test if the compile failed, since the search below would then only add a second,
    // misleading failure.
    ASSERT_EQ(ok.status, 0) << ok.errors;
    // The entry holds a flag that is true for this variable with a range, then the two limits in
    // the order in which they were written.
    EXPECT_NE(ok.review.find("{true, -40, 125}"), std::string::npos);
}

}  // namespace
