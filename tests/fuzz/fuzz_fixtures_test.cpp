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

#include <sys/wait.h>
#include <unistd.h>

#include "fuzz/design_input.h"
#include "fuzz/fuzz_input.h"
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

// The inputs kept for the loaders of outside input, each in a child of its
// own (the routines set the simulated board up for their process): every
// one ends normally within its bound.
TEST(FuzzFixtures, LoadersOfOutsideInputTakeTheKeptInputs)
{
    struct Harness {
        const char* kind;
        void (*input)(const uint8_t*, size_t);
    } harnesses[] = {
        {"rows", fuzz_rows_input},           {"dbreads", fuzz_dbreads_input}, {"tcp", fuzz_tcp_input},         {"wave", fuzz_wave_input},
        {"timestamp", fuzz_timestamp_input}, {"softid", fuzz_softid_input},   {"eeprom", fuzz_eeprom_input},
        {"battery", fuzz_battery_input},     {"variant", fuzz_variant_input}, {"scenario", fuzz_scenario_input},
        {"sensormem", fuzz_sensormem_input}, {"lube", fuzz_lube_input},
    };
    int replayed = 0;
    for (const Harness& h : harnesses) {
        const fs::path dir = fs::path(QORDA_SOURCE_DIR) / "tests/fuzz/fixtures" / h.kind;
        if (!fs::exists(dir))
            continue;
        for (const fs::path& f : fixtures(h.kind)) {
            const std::vector<uint8_t> data = bytes_of(f);
            const auto start = std::chrono::steady_clock::now();
            fflush(stdout);
            const pid_t pid = fork();
            if (pid == 0) {
                (void)freopen("/dev/null", "w", stdout);
                h.input(data.data(), data.size());
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << h.kind << "/" << f.filename();
            EXPECT_LT(seconds_since(start), 2.0) << f.filename();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

// A scenario may name a file of the host (the display's mirror); the
// harness keeps such lines from made-up inputs, which once littered the
// folder the fuzzer ran in and could have emptied any file it could write.
TEST(FuzzFixtures, ScenarioInputsLeaveTheHostsFilesAlone)
{
    const fs::path host = fs::temp_directory_path() / ("qorda-fuzz-host-" + std::to_string(getpid()));
    const fs::path kept = host / "kept.txt";
    fs::create_directories(host);
    std::ofstream(kept) << "the host's own";
    const std::string text = "lcd_mirror_file " + kept.string() + "\n0.5 set lcd_mirror_file " +
        (host / "made").string() + "\nlcd_mirror_file relative-name\n";
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        (void)freopen("/dev/null", "w", stdout);
        if (chdir(host.c_str()) != 0)
            _exit(2);
        fuzz_scenario_input(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fs::file_size(kept), std::string("the host's own").size());
    EXPECT_FALSE(fs::exists(host / "made"));
    EXPECT_FALSE(fs::exists(host / "relative-name"));
    fs::remove_all(host);
}

}  // namespace
