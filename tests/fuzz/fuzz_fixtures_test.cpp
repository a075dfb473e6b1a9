// The inputs the fuzzers found (tests/fuzz/fixtures), replayed through the
// same harness routines: each runs to its end within a bound of time, and
// in the sanitizer build without a finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/guilib.h"
#include "fuzz/design_input.h"
#include "fuzz/structure_input.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> fixtures(const std::string& kind) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(QORDA_SOURCE_DIR) / "tests/fuzz/fixtures" / kind))
    files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(FuzzFixtures, DamagedStructuresRunSafelyAndQuickly) {
  const auto files = fixtures("structure");
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    const std::vector<uint8_t> data = bytes_of(f);
    const auto start = std::chrono::steady_clock::now();
    fuzz_structure_input(data.data(), data.size());
    EXPECT_LT(seconds_since(start), 0.5) << f.filename();
  }
}

// A scroll bar 30000 pixels wide draws what lies on the display: the part
// of its thumb's checkerboard from x = 121 to the right edge.
TEST(FuzzFixtures, AScrollBarFarPastTheDisplayDrawsItsVisiblePart) {
  const std::vector<uint8_t> data = bytes_of(fs::path(QORDA_SOURCE_DIR) / "tests/fuzz/fixtures/structure/scroll-bar-x2-30000");
  fuzz_structure_input(data.data(), data.size());
  // The harness presents the list and moves it; the image holds the bar's
  // frame edge at x = 120 and ink to the right edge.
  int right = 0;
  for (int y = 11; y <= 47; ++y)
    right += (GuiDisplayBuffer[(y / 8) * GuiConst_DISPLAY_WIDTH + 127] >> (y % 8)) & 1;
  EXPECT_GT(right, 0);
}

TEST(FuzzFixtures, BrokenDesignSourcesAreRefused) {
  const auto files = fixtures("design");
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    const std::vector<uint8_t> data = bytes_of(f);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fuzz_design_input(data.data(), data.size()), 1) << f.filename();
    EXPECT_LT(seconds_since(start), 2.0) << f.filename();
  }
}

}  // namespace
