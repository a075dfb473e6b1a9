// The seed corpora of the parser fuzzers (fuzz/corpus/<parser>), replayed
// through the same harness routines on the simulated board: each input
// runs to its end quickly, in the sanitizer build without a finding, and
// the timestamp and sensor type code seeds keep their round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/process.h"
#include "fuzz/parser_input.h"
#include "support/instrument_run.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes_of(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(FuzzParserCorpora, EverySeedRunsThroughItsParserQuickly)
{
    sim_set_virtual_time(true);
    sim_reset();
    sim_set_root(test_root("fuzz-parsers"));
    for (size_t i = 0; i < fuzz_parser_count; ++i) {
        const FuzzParser& parser = fuzz_parsers[i];
        const fs::path dir = fs::path(QORDA_SOURCE_DIR) / "fuzz/corpus" / parser.name;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        std::vector<fs::path> seeds;
        for (const auto& e : fs::directory_iterator(dir))
            seeds.push_back(e.path());
        std::sort(seeds.begin(), seeds.end());
        EXPECT_FALSE(seeds.empty()) << parser.name;
        for (const fs::path& seed : seeds) {
            const std::vector<uint8_t> data = bytes_of(seed);
            const auto start = std::chrono::steady_clock::now();
            testing::internal::CaptureStdout();
            parser.run(data.data(), data.size());
            (void)testing::internal::GetCapturedStdout();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LT(seconds, 1.0) << parser.name << "/" << seed.filename().string();
        }
    }
    // The last variant file read is the test's to undo.
    write_file(board_path("/uboot/qordavariant"), "");
    load_device_variant();
    sim_reset();
}

}  // namespace
