// The design compiler refuses broken design sources: each case is a small
// structure set compiled over the design data's fonts and bitmaps.
#include <gtest/gtest.h>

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

struct CompileRun {
  int status;
  std::string errors;
};

// Compiles the given structure files (name, text) with a small catalogue.
CompileRun compile(const std::vector<std::pair<std::string, std::string>>& files) {
  char dir_template[] = "/tmp/qorda-design-XXXXXX";
  const fs::path dir = mkdtemp(dir_template);
  fs::create_directories(dir / "structures");
  std::ofstream(dir / "variables.txt") << "Count u8\nLabel text 20\nLevel i16\n";
  for (const auto& [name, text] : files) std::ofstream(dir / "structures" / name) << text;
  const std::string cmd = std::string(DESIGN_COMPILE_PATH) + " " + QORDA_SOURCE_DIR + "/design " +
                          (dir / "out").string() + " --structures " + (dir / "structures").string() +
                          " --variables " + (dir / "variables.txt").string() + " --prefix Case 2>" +
                          (dir / "err.txt").string() + " >/dev/null";
  const int rc = std::system(cmd.c_str());
  std::ifstream err(dir / "err.txt");
  std::stringstream text;
  text << err.rdbuf();
  fs::remove_all(dir);
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, text.str()};
}

std::string one(const std::string& items) { return "structure 1 One\n" + items; }

TEST(DesignCompiler, AcceptsAGoodSource) {
  const CompileRun r = compile({{"001.txt", one("text text=\"Ok\" x1=1 y1=8 font=3\nvar Level x1=64 y1=20 redraw\n")}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
}

TEST(DesignCompiler, RefusesBrokenSources) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* message;
  };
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
      {"indexed range past the table", {{"001.txt", one("subarray Count min=0 max=20 struct=260\n")}},
       "structure 280 out of range"},
      {"missing bitmap", {{"001.txt", one("bitmap bitmap=60\n")}}, "bitmap 60 does not exist"},
      {"character without a code", {{"001.txt", one("text text=\"\xE2\x86\x92\"\n")}}, "has no code"},
      {"field of another kind", {{"001.txt", one("block x2=5 y2=5 font=3\n")}}, "not used by a block item"},
      {"variable entries overlap", {{"001.txt", one("vars 10\nvar Count\nvar Level\n")},
                                    {"002.txt", "structure 2 Two\nvars 11\nvar Count\n"}}, "overlap"},
      {"one structure in two files", {{"001.txt", one("dot\n")}, {"002.txt", one("dot\n")}}, "also in"},
  };
  for (const Case& c : cases) {
    const CompileRun r = compile(c.files);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << "\n" << r.errors;
  }
}

TEST(DesignCompiler, WarnsWhenAPresentationRecordsMoreThanTenRedraws) {
  std::string items = "var Level x1=0 y1=8 redraw\n";
  for (int i = 0; i < 6; ++i) items += "var Level x1=@start y1=8@start redraw\n";
  const std::string inner = "structure 2 Inner\nvar Count x1=80 y1=8 redraw\nvar Count x1=@start y1=8@start redraw\n"
                            "var Count x1=@start y1=8@start redraw\nvar Count x1=@start y1=8@start redraw\n";
  const CompileRun r = compile({{"001.txt", one(items + "sub struct=Inner\n")}, {"002.txt", inner}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("structure 1 records 11 auto-redraw items"), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find("structure 2 records"), std::string::npos) << r.errors;
}

}  // namespace
