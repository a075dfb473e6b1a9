// The include rule: which folder of the system may include which.  The
// rule is written in docs/architecture.md ("Include rule"); this test reads
// every production source and header and fails on an include the rule does
// not allow, naming the file, the line and the include.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct FolderRule {
    std::string_view folder;
    std::vector<std::string_view> may_include;  // besides itself
};

// Lower layers first.  A folder may include itself and the folders listed.
const std::vector<FolderRule> include_rule = {
    {"board", {}},
    {"display", {"board"}},
    {"design", {"display"}},
    {"core", {"board", "display"}},
    {"drivers", {"board", "core"}},
    {"db", {"board", "core"}},
    {"gui", {"board", "core", "display", "drivers", "db"}},
    {"hatch", {"board", "core", "display", "drivers", "db", "gui", "measure", "route"}},
    {"measure", {"board", "core", "display", "drivers", "db", "gui", "hatch", "route"}},
    {"route", {"board", "core", "display", "drivers", "db", "gui", "hatch", "measure"}},
    {"app", {"board", "core", "display", "drivers", "db", "gui", "hatch", "measure", "route"}},
    {"tools", {"board", "core", "display", "drivers", "db"}},
};

// Single files allowed more than their folder.  The screen table lists
// every screen, so it may include the screen modules and nothing else of
// the frame has to.  The two mains of the board are where a backend meets
// the program it runs: they include the process frame (and the simulated
// board's demo database).
struct FileException {
    std::string_view file;
    std::vector<std::string_view> may_include;
};
const std::vector<FileException> file_exceptions = {
    {"gui/screen_table.cpp", {"measure", "route", "hatch"}},
    {"board/sim/sim_main.cpp", {"app", "tools"}},
    {"board/linux/linux_main.cpp", {"app"}},
};

struct Violation {
    std::string file;
    int line;
    std::string include;
};

const FolderRule* rule_of(std::string_view folder)
{
    for (const FolderRule& r : include_rule)
        if (r.folder == folder)
            return &r;
    return nullptr;
}

bool allowed(std::string_view file, std::string_view from, std::string_view to)
{
    if (from == to)
        return true;
    const FolderRule* r = rule_of(from);
    if (r && std::find(r->may_include.begin(), r->may_include.end(), to) != r->may_include.end())
        return true;
    for (const FileException& e : file_exceptions)
        if (e.file == file && std::find(e.may_include.begin(), e.may_include.end(), to) != e.may_include.end())
            return true;
    return false;
}

// The folder a line's quoted include names ("gui" of `#include "gui/gui.h"`,
// spaces allowed around the '#'); empty for any other line.
std::string included_folder(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"')
        return {};
    const size_t start = ++i;
    while (i < line.size() && ((line[i] >= 'a' && line[i] <= 'z') || line[i] == '_'))
        ++i;
    if (i == start || i >= line.size() || line[i] != '/')
        return {};
    return line.substr(start, i - start);
}

// The includes of one file's text that the rule refuses.  `file` is the
// path below the source folder ("gui/gui.cpp").
std::vector<Violation> check_text(const std::string& file, const std::string& text)
{
    std::vector<Violation> found;
    const std::string from = file.substr(0, file.find('/'));
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        const std::string line = text.substr(start, end - start);
        const std::string to = included_folder(line);
        if (!to.empty() && rule_of(to) && !allowed(file, from, to))
            found.push_back({file, number, line});
        start = end + 1;
    }
    return found;
}

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IncludeRule, EveryProductionFileKeepsTheRule)
{
    const fs::path root = QORDA_SOURCE_DIR;
    std::vector<Violation> all;
    int files = 0;
    for (const FolderRule& r : include_rule) {
        const fs::path dir = root / std::string(r.folder);
        if (!fs::exists(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            ++files;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            for (Violation& v : check_text(rel, read_file(entry.path())))
                all.push_back(std::move(v));
        }
    }
    EXPECT_GT(files, 100);
    for (const Violation& v : all)
        ADD_FAILURE() << v.file << ":" << v.line << ": " << v.include;
}

// The checker bites: includes that break the rule are found, with their
// line numbers, and allowed ones are not.
TEST(IncludeRule, TheCheckerFindsBrokenIncludes)
{
    struct Case {
        const char* file;
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"gui/gui_dispatch.cpp", "#include \"gui/gui.h\"\n#include \"measure/sensorus.h\"\n", {2}},
        {"gui/screen_table.cpp", "#include \"measure/sensorus.h\"\n#include \"route/nodetree.h\"\n", {}},
        {"drivers/recording.cpp", "#include \"core/event.h\"\n  #  include \"gui/gui.h\"\n", {2}},
        {"db/node.cpp", "#include \"db/database.h\"\n#include \"measure/softid.h\"\n", {2}},
        {"core/localtime.cpp", "#include <cstdio>\n#include \"gui/timedate.h\"\n#include \"board/board.h\"\n", {2}},
        {"display/font.cpp", "#include \"display/font.h\"\n#include \"core/event.h\"\n", {2}},
        {"board/sim/sim.h", "#include \"board/board.h\"\n#include \"tests/x.h\"\n", {}},
        {"board/sim/sim_run.cpp", "#include \"board/sim/sim.h\"\n#include \"app/qordaapp.h\"\n", {2}},
        {"board/sim/sim_main.cpp", "#include \"app/qordaapp.h\"\n#include \"gui/gui.h\"\n", {2}},
        {"core/boardvariant.cpp", "#include \"drivers/rms.h\"\n#include \"gui/gui.h\"\n", {1, 2}},
        {"core/localtime.cpp", "#include \"core/rtc.h\"\n#include \"db/timestamp.h\"\n", {2}},
        {"tools/demo_db.cpp", "#include \"db/database.h\"\n#include \"route/store.h\"\n", {2}},
    };
    for (const Case& c : cases) {
        std::vector<int> lines;
        for (const Violation& v : check_text(c.file, c.text))
            lines.push_back(v.line);
        EXPECT_EQ(lines, c.lines) << c.file;
    }
}

}  // namespace
