// The include rule: which folder of the system may include which.  The
// rule is written in docs/architecture.md ("Include rule"): the folders
// stand in layers from the board up, a folder includes only the layers
// below its own, and the folder graph has no cycle.  This test reads every
// production source and header and fails on an include the rule does not
// allow, naming the file, the line and the include, and on a circle of
// folders, naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers of the production code, from the board up.  A folder may
// include itself and the folders of the layers below its own; the folders
// of one layer never include each other.
const std::vector<std::vector<std::string_view>> layers = {
    {"board"},  // the seam and its two backends
    {"display"},  // the display engine and the LCD layer
    {"core", "design"},  // the process's own services; the design compiler and its review tools
    {"drivers", "db"},  // the signal chain's clients; the route database's tables
    {"state", "tools"},  // the mode state the screens share; the demo database and its tools
    {"gui"},  // the frame: main loop, navigation, screen records, pop-ups
    {"store"},  // the measurement services: store, kinds, alarm check, units, amplification
    {"hatch", "measure", "route"},  // the screens
    {"app"},  // the process frame that starts everything
};

// The layer of a folder; -1 for a folder outside the production code
// (tests, fuzz, bench, generated headers).
int layer_of(std::string_view folder)
{
    for (size_t i = 0; i < layers.size(); ++i)
        if (std::find(layers[i].begin(), layers[i].end(), folder) != layers[i].end())
            return static_cast<int>(i);
    return -1;
}

// Single files allowed more than their folder.  The screen table lists
// every screen and the mains of the board are where a backend meets the
// program it runs: these compose everything, add no edge to the folder
// graph, and nothing else has to.
struct FileException {
    std::string_view file;
    std::vector<std::string_view> may_include;
};
const std::vector<FileException> file_exceptions = {
    {"gui/screen_table.cpp", {"store", "measure", "route", "hatch"}},
    {"board/sim/sim_main.cpp", {"app", "tools"}},
    {"board/linux/linux_main.cpp", {"app"}},
};

// Headers kept to fewer folders than their layer reaches.  The LCD layer's
// header: a screen finishes its picture through the display engine
// (GuiLib_RefreshScreen, GuiLib_HandToLcd, GuiLib_ClearLcd), since a refresh
// of its own would go past the engine's hold-back; the engine installs the
// LCD layer's calls, and only the process frame opens and closes it.
struct HeaderRule {
    std::string_view header;
    std::vector<std::string_view> folders;
};
const std::vector<HeaderRule> header_rules = {
    {"display/lcd.h", {"display", "app"}},
};

bool header_allowed(std::string_view from, std::string_view header)
{
    for (const HeaderRule& r : header_rules)
        if (r.header == header)
            return std::find(r.folders.begin(), r.folders.end(), from) != r.folders.end();
    return true;
}

struct Violation {
    std::string file;
    int line;
    std::string include;
};

const FileException* exception_of(std::string_view file)
{
    for (const FileException& e : file_exceptions)
        if (e.file == file)
            return &e;
    return nullptr;
}

bool allowed(std::string_view file, std::string_view from, std::string_view to)
{
    if (from == to)
        return true;
    const int f = layer_of(from), t = layer_of(to);
    if (f >= 0 && t >= 0 && t < f)
        return true;
    const FileException* e = exception_of(file);
    return e && std::find(e->may_include.begin(), e->may_include.end(), to) != e->may_include.end();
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

// The header a line's quoted include names ("gui/gui.h"); empty for a line
// without a folder's include.
std::string included_header(const std::string& line)
{
    if (included_folder(line).empty())
        return {};
    const size_t start = line.find('"') + 1;
    const size_t end = line.find('"', start);
    return end == std::string::npos ? std::string{} : line.substr(start, end - start);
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
        if (!to.empty() && layer_of(to) >= 0 &&
            (!allowed(file, from, to) || !header_allowed(from, included_header(line))))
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

struct SourceFile {
    std::string path;  // below the source folder ("gui/gui.cpp")
    std::string text;
};

// Every production source and header, folder by folder.
std::vector<SourceFile> production_files()
{
    const fs::path root = QORDA_SOURCE_DIR;
    std::vector<SourceFile> files;
    for (const auto& layer : layers)
        for (std::string_view folder : layer) {
            const fs::path dir = root / std::string(folder);
            if (!fs::exists(dir))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(dir)) {
                const std::string ext = entry.path().extension().string();
                if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                    continue;
                files.push_back({fs::relative(entry.path(), root).generic_string(), read_file(entry.path())});
            }
        }
    return files;
}

// The folder graph: an edge from a file's folder to every other production
// folder it includes, but for the files that compose everything.
using FolderGraph = std::map<std::string, std::set<std::string>>;

void add_edges(FolderGraph& graph, const std::string& file, const std::string& text)
{
    if (exception_of(file) != nullptr)
        return;
    const std::string from = file.substr(0, file.find('/'));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string to = included_folder(text.substr(start, end - start));
        if (!to.empty() && to != from && layer_of(to) >= 0)
            graph[from].insert(to);
        start = end + 1;
    }
}

// A cycle of the graph as its folders ("measure route measure"); empty
// when there is none.
std::string find_cycle(const FolderGraph& graph)
{
    std::map<std::string, int> mark;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    auto visit = [&](auto& self, const std::string& node) -> bool {
        mark[node] = 1;
        path.push_back(node);
        const auto it = graph.find(node);
        if (it != graph.end())
            for (const std::string& next : it->second) {
                if (mark[next] == 1) {
                    auto first = std::find(path.begin(), path.end(), next);
                    for (auto p = first; p != path.end(); ++p)
                        cycle += *p + " ";
                    cycle += next;
                    return true;
                }
                if (mark[next] == 0 && self(self, next))
                    return true;
            }
        path.pop_back();
        mark[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : graph)
        if (mark[node] == 0 && visit(visit, node))
            return cycle;
    return {};
}

TEST(IncludeRule, EveryProductionFileKeepsTheRule)
{
    const std::vector<SourceFile> files = production_files();
    EXPECT_GT(files.size(), 100u);
    for (const SourceFile& f : files)
        for (const Violation& v : check_text(f.path, f.text))
            ADD_FAILURE() << v.file << ":" << v.line << ": " << v.include;
}

TEST(IncludeRule, TheFolderGraphHasNoCycle)
{
    FolderGraph graph;
    for (const SourceFile& f : production_files())
        add_edges(graph, f.path, f.text);
    EXPECT_EQ(find_cycle(graph), "");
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
        {"tools/demo_db.cpp", "#include \"db/database.h\"\n#include \"route/nodetree.h\"\n", {2}},
        // The screens of one folder do not include another's; they stand on
        // the shared state and the measurement services below them.
        {"route/nodetree.cpp", "#include \"store/store.h\"\n#include \"measure/sensorus.h\"\n", {2}},
        {"measure/save.cpp", "#include \"state/briselstate.h\"\n#include \"hatch/briselsurvey.h\"\n", {2}},
        {"hatch/briselvis.cpp", "#include \"gui/screen.h\"\n#include \"route/nodetree.h\"\n", {2}},
        // The survey, the lubrication assistant and the hatch test measure
        // through the frame's records and the services, never the
        // measurement screens' own headers.
        {"route/survey.cpp",
         "#include \"gui/screen_table.h\"\n#include \"store/amplification.h\"\n"
         "#include \"state/channels.h\"\n#include \"measure/sensorus.h\"\n",
         {4}},
        {"hatch/briseluserentry.cpp", "#include \"state/measuring.h\"\n#include \"measure/extdetect.h\"\n", {2}},
        {"store/amplification.cpp", "#include \"state/measuring.h\"\n#include \"measure/sensorus.h\"\n", {2}},
        // The services and the state include no screen, nor the state the
        // frame or the services.
        {"store/store.cpp", "#include \"state/surveystate.h\"\n#include \"route/nodetree.h\"\n", {2}},
        {"state/measurement.cpp",
         "#include \"db/ultrabasic.h\"\n#include \"gui/navigation.h\"\n"
         "#include \"store/store.h\"\n",
         {2, 3}},
        {"gui/popup.cpp", "#include \"state/surveystate.h\"\n#include \"store/kinds.h\"\n", {2}},
        {"app/qordaapp.cpp", "#include \"hatch/briselmain.h\"\n#include \"store/store.h\"\n", {}},
        // The LCD layer is the display folder's and the process frame's:
        // a screen or the frame reaches the panel through the engine, and
        // the LCD layer's other headers stay open to them.
        {"measure/sonar.cpp", "#include \"display/structure.h\"\n#include \"display/lcd.h\"\n", {2}},
        {"gui/settings.cpp", "#include \"display/lcd_bar.h\"\n#  include \"display/lcd.h\"\n", {2}},
        {"gui/screen_table.cpp", "#include \"display/lcd.h\"\n", {1}},
        {"display/structure.cpp", "#include \"display/lcd.h\"\n", {}},
        {"app/qordaapp.cpp", "#include \"display/lcd.h\"\n#include \"display/lcd_properties.h\"\n", {}},
        {"route/tallowin.cpp", "#include \"display/lcd_hold.h\"\n", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> lines;
        for (const Violation& v : check_text(c.file, c.text))
            lines.push_back(v.line);
        EXPECT_EQ(lines, c.lines) << c.file;
    }
}

// The cycle finder bites: a circle through folders is named, a graph that
// only goes down is not, and the files that compose everything add no edge.
TEST(IncludeRule, TheCycleFinderFindsACircle)
{
    FolderGraph graph;
    add_edges(graph, "measure/save.cpp", "#include \"store/store.h\"\n#include \"gui/gui.h\"\n");
    add_edges(graph, "store/store.cpp", "#include \"gui/gui.h\"\n");
    add_edges(graph, "gui/screen_table.cpp", "#include \"measure/sensorus.h\"\n");
    EXPECT_EQ(find_cycle(graph), "");
    add_edges(graph, "route/survey.cpp", "#include \"measure/sensorus.h\"\n");
    add_edges(graph, "measure/sensorus_keys.cpp", "#include \"route/tallowin.h\"\n");
    EXPECT_EQ(find_cycle(graph), "measure route measure");
}

}  // namespace
