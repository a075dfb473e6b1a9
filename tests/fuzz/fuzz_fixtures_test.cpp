// The inputs the fuzzers found (tests/fuzz/fixtures), replayed through the
// same harness routines: each runs to its end within a bound of time, and
// in the sanitizer build without a finding.  Among them: a numeric item
// whose type is wider than its variable, sub-structures that run each
// other over and over, and a scroll bar 30000 pixels wide (its thumb was
// drawn pixel by pixel off the display, seconds long).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/design_input.h"
#include "fuzz/structure_input.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> fixtures(const std::string& kind)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(QORDA_SOURCE_DIR) / "tests/fuzz/fixtures" / kind))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> bytes_of(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(FuzzFixtures, DamagedStructuresRunSafelyAndQuickly)
{
    const auto files = fixtures("structure");
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files) {
        const std::vector<uint8_t> data = bytes_of(f);
        const auto start = std::chrono::steady_clock::now();
        fuzz_structure_input(data.data(), data.size());
        EXPECT_LT(seconds_since(start), 0.5) << f.filename();
    }
}

TEST(FuzzFixtures, BrokenDesignSourcesAreRefused)
{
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
