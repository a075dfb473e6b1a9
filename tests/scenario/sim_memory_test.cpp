// The simulated board's memory over a long run of the whole program: what
// the board keeps of the LCD mirror stream does not grow with the run.
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Under AddressSanitizer freed memory waits in the allocator's quarantine
// and every block carries its red zones: the peak is the sanitizer's, not
// the program's, so the memory figures are not compared there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_IS_THE_PROGRAMS = false;
#else
constexpr bool MEMORY_IS_THE_PROGRAMS = true;
#endif

constexpr int CYCLES = 12000;

// Enter on the operator list, then cycles of two keys every 0.4 s from 2 s
// on, each key a release, the press and its release: Measure and Save,
// each redrawing the screen, or a code no key has, which draws nothing.
std::string cycles_of(bool redrawing)
{
    std::string keys = key_stroke(1.0, "ENTER");
    auto stroke = [&](double t, const char* key) {
        keys += redrawing ? key_stroke(t, key)
                          : std::to_string(t) + " 0x70\n" + std::to_string(t + 0.05) + " 0x70\n" +
                std::to_string(t + 0.1) + " 0x70\n";
    };
    for (int i = 0; i < CYCLES; ++i) {
        stroke(2.0 + 0.4 * i, "MEASURE");
        stroke(2.2 + 0.4 * i, "SAVE");
    }
    return keys;
}

// The peak resident memory of the running program in kB (its VmHWM, read
// until it ends).
long peak_memory_kb(int pid)
{
    long peak = 0;
    for (;;) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        bool seen = false;
        while (std::getline(status, line))
            if (line.compare(0, 6, "VmHWM:") == 0) {
                peak = std::stol(line.substr(6));
                seen = true;
            }
        if (!seen)
            return peak;  // ended
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

struct RunSize {
    long peak_kb;
    size_t mirror_bytes;
};

RunSize run_cycles(const std::string& name, bool redrawing, bool mirror_file)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "signal 1 dbuv 30 39000\n" + cycles_of(redrawing);
    if (mirror_file)
        run.scenario = "lcd_mirror_file " + mirror + "\n" + run.scenario;
    run.until_s = 3.0 + 0.4 * CYCLES;
    long peak = 0;
    run.while_running = [&](const std::string&) { peak = peak_memory_kb(run.pid); };
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    FILE* f = mirror_file ? fopen(mirror.c_str(), "rb") : nullptr;
    size_t bytes = 0;
    if (f) {
        fseek(f, 0, SEEK_END);
        bytes = static_cast<size_t>(ftell(f));
        fclose(f);
    }
    return {peak, bytes};
}

// Twenty-four thousand redrawing keys, about 10 MB of the mirror stream,
// leave the program's peak memory where as many keys that draw nothing
// leave it; with a mirror file the whole stream is in the file.
TEST(SimMemory, ALongRunHoldsTheMirrorStreamsMemoryFlat)
{
    for (bool with_file : {false, true}) {
        SCOPED_TRACE(with_file ? "with a mirror file" : "without a mirror file");
        const std::string name = with_file ? "sim_memory_file_" : "sim_memory_";
        const RunSize quiet = run_cycles(name + "quiet", false, with_file);
        const RunSize drawing = run_cycles(name + "drawing", true, with_file);
        printf("peak memory %ld kB with keys that draw nothing, %ld kB with keys that redraw\n", quiet.peak_kb,
               drawing.peak_kb);
        EXPECT_GT(quiet.peak_kb, 0);
        if (MEMORY_IS_THE_PROGRAMS) {
            EXPECT_LT(drawing.peak_kb - quiet.peak_kb, 1024);
        }
        if (with_file) {
            EXPECT_GT(drawing.mirror_bytes, size_t{8} << 20);
        }
    }
}

}  // namespace
