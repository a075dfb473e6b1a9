#include "support/key_cost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/layout_run.h"

namespace {

struct StrokePair {
    const char* first;
    const char* second;
};

// In the order tried.
constexpr StrokePair pairs[] = {{"DOWN", "UP"}, {"UP", "DOWN"}, {"RIGHT", "LEFT"}, {"LEFT", "RIGHT"}};

constexpr double START_AFTER_S = 0.5;  // from the row's picture to the first press
constexpr double STROKE_GAP_S = 0.5;  // from one press to the next
constexpr double HOLD_S = 0.1;  // from a press to its release
constexpr double SEEN_AFTER_S = 0.45;  // from a press to the picture looked at
constexpr double END_AFTER_S = 1.0;  // from the last press to the end of the run
constexpr int DEFAULT_STROKES = 40;
constexpr int MOST_STROKES = 1000;

int strokes_wanted()
{
    const char* s = std::getenv("QORDA_KEY_COST_STROKES");
    const int n = s != nullptr ? std::atoi(s) : DEFAULT_STROKES;
    return n < 2 ? 2 : n > MOST_STROKES ? MOST_STROKES : n;
}

// The scenario with count strokes of the pair, in turn, from start_s on.
std::string with_strokes(const std::string& scenario, const StrokePair& pair, double start_s, int count)
{
    std::string out = scenario;
    for (int i = 0; i < count; ++i) {
        const double t = start_s + i * STROKE_GAP_S;
        const char* key = i % 2 != 0 ? pair.second : pair.first;
        char line[80];
        std::snprintf(line, sizeof line, "%.3f %s\n%.3f %s_UP\n", t, key, t + HOLD_S, key);
        out += line;
    }
    return out;
}

// The last picture flushed by at_s, or none.
const LayoutFrame* frame_at(const std::vector<LayoutFrame>& frames, double at_s)
{
    const LayoutFrame* last = nullptr;
    for (const LayoutFrame& f : frames) {
        if (f.time_s > at_s)
            break;
        last = &f;
    }
    return last;
}

struct Measuring {
    InstrumentRun model;  // the row's run
    std::string pristine;  // a copy of the row's root before any run of its own
    std::string root;  // where each run of the measure starts afresh
    double start_s = 0;  // the first press
    double until_s = 0;
    int strokes = DEFAULT_STROKES;
};

// A run of scenario on a fresh copy of the row's root; false (and the
// calling test failed) when the program did not end well.
bool run_fresh(const Measuring& m, InstrumentRun& run, const std::string& scenario)
{
    std::filesystem::remove_all(m.root);
    std::filesystem::copy(m.pristine, m.root,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    run = m.model;
    run.root = m.root;
    run.scenario = scenario;
    run.until_s = m.until_s;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0;
}

std::vector<LayoutFrame> pictures(const Measuring& m, const std::string& scenario)
{
    const std::string frames = m.root + "/layout-frames.bin";
    InstrumentRun run;
    if (!run_fresh(m, run, "layout_record_file " + frames + "\n" + scenario))
        return {};
    return layout_frames(frames);
}

// The instructions of a run under callgrind; 0 when it failed.
uint64_t instructions(const Measuring& m, const std::string& scenario)
{
    const std::string out = m.root + ".callgrind";
    InstrumentRun run;
    Measuring under = m;
    under.model.wrapper = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
    if (!run_fresh(under, run, scenario))
        return 0;
    std::ifstream in(out);
    std::string line;
    uint64_t total = 0;
    while (std::getline(in, line))
        if (line.rfind("summary: ", 0) == 0)
            total = std::strtoull(line.c_str() + 9, nullptr, 10);
    std::filesystem::remove(out);
    EXPECT_NE(total, 0u) << "no summary in " << out;
    return total;
}

// Whether the pair's strokes keep the structure on show after each one.
bool stays(const Measuring& m, const std::vector<LayoutFrame>& keyed, uint16_t structure)
{
    for (int i = 0; i < m.strokes; ++i) {
        const LayoutFrame* f = frame_at(keyed, m.start_s + i * STROKE_GAP_S + SEEN_AFTER_S);
        if (f == nullptr || f->shown.count(structure) == 0)
            return false;
    }
    return true;
}

}  // namespace

bool key_cost_asked()
{
    const char* dir = std::getenv("QORDA_KEY_COST");
    return dir != nullptr && *dir != '\0';
}

void key_cost_measure(int index, const std::string& name, const InstrumentRun& run, double at_s, uint16_t structure)
{
    Measuring m;
    m.model = run;
    m.pristine = run.root + "-pristine";
    m.root = run.root + "-measured";
    m.strokes = strokes_wanted();
    m.start_s = at_s + START_AFTER_S;
    m.until_s = m.start_s + (m.strokes - 1) * STROKE_GAP_S + END_AFTER_S;
    std::filesystem::remove_all(m.pristine);
    std::filesystem::copy(run.root, m.pristine,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);

    const std::vector<LayoutFrame> base = pictures(m, run.scenario);
    const LayoutFrame* before = frame_at(base, m.start_s + SEEN_AFTER_S);
    const StrokePair* chosen = nullptr;
    const char* note = "";
    for (const StrokePair& p : pairs) {
        const std::vector<LayoutFrame> keyed = pictures(m, with_strokes(run.scenario, p, m.start_s, m.strokes));
        if (!stays(m, keyed, structure))
            continue;
        const LayoutFrame* after = frame_at(keyed, m.start_s + SEEN_AFTER_S);
        if (before != nullptr && after != nullptr && before->picture != after->picture) {
            chosen = &p;
            note = "";
            break;
        }
        if (chosen == nullptr) {
            chosen = &p;
            note = "ignored";
        }
    }

    char line[200];
    if (chosen == nullptr) {
        std::snprintf(line, sizeof line, "%s\t-\t-\tleaves\n", name.c_str());
    } else {
        const uint64_t without = instructions(m, run.scenario);
        const uint64_t with = instructions(m, with_strokes(run.scenario, *chosen, m.start_s, m.strokes));
        const long long per_stroke = without == 0 || with == 0
            ? -1
            : (static_cast<long long>(with) - static_cast<long long>(without)) / m.strokes;
        // A key that holds back the screen's own work for a while (the volume
        // keys pause the readout under their pop-up) costs less than none.
        if (without != 0 && with != 0 && with < without)
            note = "pauses";
        std::snprintf(line, sizeof line, "%s\t%s/%s\t%lld\t%s\n", name.c_str(), chosen->first, chosen->second,
                      per_stroke, note);
    }
    std::fputs(line, stdout);
    char path[64];
    std::snprintf(path, sizeof path, "/%03d.txt", index);
    write_file(std::getenv("QORDA_KEY_COST") + std::string(path), line);
    std::filesystem::remove_all(m.root);
    std::filesystem::remove_all(m.pristine);
}
