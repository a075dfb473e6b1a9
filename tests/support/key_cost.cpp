#include "support/key_cost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/layout_run.h"

#include "design_ids.h"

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
// One stroke, where no pair keeps the screen on show.
constexpr double ONE_AFTER_S = 0.1;  // from the row's picture flushed to the press (a notice's second is still on)
constexpr double ONE_HOLD_S = 0.05;  // from the press to its release
constexpr double ONE_LOOK_S = 1.0;  // how long after the press its picture is looked for
constexpr double ONE_END_S = 0.02;  // from the stroke handled to the end of the run: two passes of the main loop
constexpr double NEVER_DUE_S = 10000.0;  // later than any run's end
constexpr int DEFAULT_STROKES = 40;
constexpr int MOST_STROKES = 1000;

int strokes_wanted()
{
    const char* s = std::getenv("QORDA_KEY_COST_STROKES");
    const int n = s != nullptr ? std::atoi(s) : DEFAULT_STROKES;
    return n < 2 ? 2 : n > MOST_STROKES ? MOST_STROKES : n;
}

// The key stroked once on a screen that no pair keeps on show: the one its
// screen goes on or back by.  The information chain steps along with Down
// (the production page back with Left); every box, notice, question and
// form page else goes on with Enter.
struct OneStrokeKey {
    uint16_t structure;
    const char* key;
};
constexpr OneStrokeKey one_stroke_keys[] = {
    {GuiStruct_CalibrationInfo, "DOWN"}, {GuiStruct_BatteryInfo, "DOWN"},  {GuiStruct_HardwareInfo, "DOWN"},
    {GuiStruct_SoftwareInfo, "DOWN"},    {GuiStruct_DatabaseInfo, "DOWN"}, {GuiStruct_ProductionInfo, "LEFT"},
};
constexpr const char* ONE_STROKE_DEFAULT = "ENTER";

const char* one_stroke_key(uint16_t structure)
{
    for (const OneStrokeKey& k : one_stroke_keys)
        if (k.structure == structure)
            return k.key;
    return ONE_STROKE_DEFAULT;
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

// The scenario without its timed lines after at_s: a row's keys and
// settings may go on past its picture (the hatch form's rows share one
// script), and those are not the screen's own work.
std::string until_picture(const std::string& scenario, double at_s)
{
    std::string out;
    size_t from = 0;
    while (from < scenario.size()) {
        size_t end = scenario.find('\n', from);
        end = end == std::string::npos ? scenario.size() : end + 1;
        const std::string line = scenario.substr(from, end - from);
        from = end;
        char* after = nullptr;
        const double t = std::strtod(line.c_str(), &after);
        const bool timed = after != line.c_str() && (*after == ' ' || *after == '\t');
        if (!timed || t <= at_s)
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
    int index = 0;  // the row's
    InstrumentRun model;  // the row's run
    std::string pristine;  // a copy of the row's root before any run of its own
    std::string root;  // where each run of the measure starts afresh
    double at_s = 0;  // the row's picture looked at
    double shown_s = 0;  // and flushed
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

// How much of a run callgrind counts.
enum class Counted {
    Whole,  // every instruction of the run
    KeyHandling,  // only those of the main loop's handling of its key records
};

// The main loop's reading and handling of a key record, by its name in a
// profile: the read (the board's delivery of the record), the dispatch,
// the screen's drawing and refresh, the loop's own refresh.
constexpr const char* KEY_HANDLING_FUNCTION = "*::serve_key()";
// The C library's end of a program, its exit handlers and the statics'
// destructors inside it.
constexpr const char* EXIT_FUNCTION = "exit";

// The instructions of a run under callgrind; 0 when it failed.  With
// QORDA_KEY_COST_KEEP in the environment the profile is kept beside the
// row's line as <row index>-<kept as>.callgrind, for callgrind_annotate.
uint64_t instructions(const Measuring& m, const std::string& scenario, const char* kept_as,
                      Counted counted = Counted::Whole)
{
    const std::string out = m.root + ".callgrind";
    InstrumentRun run;
    Measuring under = m;
    under.model.wrapper = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
    if (counted == Counted::KeyHandling) {
        under.model.wrapper.push_back("--collect-atstart=no");
        under.model.wrapper.push_back(std::string("--toggle-collect=") + KEY_HANDLING_FUNCTION);
    } else {
        // The program's end is no key's work: what its exit handlers undo
        // differs between the runs (the converter's module is unloaded
        // where nothing else holds it, about 39,000), so it is not counted.
        under.model.wrapper.push_back(std::string("--toggle-collect=") + EXIT_FUNCTION);
        under.model.wrapper.push_back("--collect-atstart=yes");  // after the toggle, which sets it to no
    }
    if (!run_fresh(under, run, scenario))
        return 0;
    std::ifstream in(out);
    std::string line;
    uint64_t total = 0;
    while (std::getline(in, line))
        if (line.rfind("summary: ", 0) == 0)
            total = std::strtoull(line.c_str() + 9, nullptr, 10);
    const char* keep = std::getenv("QORDA_KEY_COST_KEEP");
    if (keep != nullptr && *keep != '\0') {
        char name[120];
        std::snprintf(name, sizeof name, "/%03d-%s.callgrind", m.index, kept_as);
        std::filesystem::copy_file(out, std::getenv("QORDA_KEY_COST") + std::string(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(out);
    // Counting only the key handling, a run without keys counts none.
    if (counted == Counted::Whole) {
        EXPECT_NE(total, 0u) << "no summary in " << out;
    }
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

// The pair's line: the instructions a stroke over the strokes, "pauses"
// where they cost less than none.
std::string pair_line(const Measuring& m, const std::string& name, const StrokePair& pair, const char* note)
{
    // The run without has the strokes' records too, due long after its end
    // (as the one stroke's below): reading a scenario's lines is the
    // board's work, not the key's.
    const uint64_t without =
        instructions(m, with_strokes(m.model.scenario, pair, m.start_s + NEVER_DUE_S, m.strokes), "pair-without");
    const uint64_t with = instructions(m, with_strokes(m.model.scenario, pair, m.start_s, m.strokes), "pair-with");
    const long long per_stroke =
        without == 0 || with == 0 ? -1 : (static_cast<long long>(with) - static_cast<long long>(without)) / m.strokes;
    // A key that holds back the screen's own work for a while (the volume
    // keys pause the readout under their pop-up) costs less than none.
    if (without != 0 && with != 0 && with < without)
        note = "pauses";
    char line[200];
    std::snprintf(line, sizeof line, "%s\t%s/%s\t%lld\t%s\n", name.c_str(), pair.first, pair.second, per_stroke, note);
    return line;
}

// The same strokes, counting only the main loop's handling of the key
// records (its dispatch, the drawing and refreshes it does), with and
// without them: the key's own cost where the strokes also hold back the
// screen's timed work, which the whole run's difference mixes in.  Work a
// key starts for later (a timer it arms) is not in it.
std::string handling_line(const Measuring& m, const std::string& name, const StrokePair& pair, const char* why)
{
    const uint64_t without = instructions(m, with_strokes(m.model.scenario, pair, m.start_s + NEVER_DUE_S, m.strokes),
                                          "handling-without", Counted::KeyHandling);
    const uint64_t with = instructions(m, with_strokes(m.model.scenario, pair, m.start_s, m.strokes), "handling-with",
                                       Counted::KeyHandling);
    const long long per_stroke = with < without ? -1 : static_cast<long long>(with - without) / m.strokes;
    char line[200];
    std::snprintf(line, sizeof line, "%s\t%s/%s\t%lld\tkey handling, %s\n", name.c_str(), pair.first, pair.second,
                  per_stroke, why);
    return line;
}

// QORDA_KEY_COST_HANDLING: every pair row gets the key-handling line too,
// to set that way of counting beside the whole run's difference.
bool handling_everywhere()
{
    const char* s = std::getenv("QORDA_KEY_COST_HANDLING");
    return s != nullptr && *s != '\0';
}

// One stroke of key on the row's screen, soon after its picture, against
// none, both runs ended just after the stroke has been handled (its picture
// flushed and its release read): the key's cost with the drawing of the
// screen it opens, and not the seconds that screen would run after it.
// The line is marked with why (leaves, pauses, ignored); "gone" without a
// number where the screen is no longer on show at the press.
std::string one_stroke_line(const Measuring& model, const std::string& name, const char* key, const char* why,
                            uint16_t structure)
{
    Measuring m = model;
    const double press_s = m.shown_s + ONE_AFTER_S < m.at_s ? m.shown_s + ONE_AFTER_S : m.at_s;
    auto stroke_at = [key](double t) {
        char stroke[80];
        std::snprintf(stroke, sizeof stroke, "%.3f %s\n%.3f %s_UP\n", t, key, t + ONE_HOLD_S, key);
        return std::string(stroke);
    };
    const std::string keyed = m.model.scenario + stroke_at(press_s);
    // The run without has the same records, due long after its end: the
    // board reads and queues them the same (a key waiting in the queue makes
    // every read of the keypad a little dearer, over a run of ten minutes
    // half a million instructions), and only the stroke itself differs.
    const std::string unkeyed = m.model.scenario + stroke_at(press_s + NEVER_DUE_S);
    m.until_s = press_s + ONE_LOOK_S;
    const std::vector<LayoutFrame> frames = pictures(m, keyed);
    const LayoutFrame* before = frame_at(frames, press_s);
    char line[200];
    if (before == nullptr || before->shown.count(structure) == 0) {
        std::snprintf(line, sizeof line, "%s\t%s\t-\tone stroke, gone\n", name.c_str(), key);
        return line;
    }
    // The first picture the stroke changed; none where the key did nothing
    // to be seen.
    double handled_s = press_s + ONE_HOLD_S;
    bool seen = false;
    for (const LayoutFrame& f : frames)
        if (f.time_s > press_s && (f.picture != before->picture || f.shown != before->shown)) {
            handled_s = f.time_s > handled_s ? f.time_s : handled_s;
            seen = true;
            break;
        }
    m.until_s = handled_s + ONE_END_S;
    const std::string without_name = std::string("one-") + key + "-without";
    const std::string with_name = std::string("one-") + key + "-with";
    const uint64_t without = instructions(m, unkeyed, without_name.c_str());
    const uint64_t with = instructions(m, keyed, with_name.c_str());
    const long long cost =
        without == 0 || with == 0 ? -1 : static_cast<long long>(with) - static_cast<long long>(without);
    // A stroke whose picture is not seen within the look (a farewell, a
    // recording that holds the keys back) may be taken after the runs end.
    std::snprintf(line, sizeof line, "%s\t%s\t%lld\tone stroke, %s%s\n", name.c_str(), key, cost, why,
                  seen ? "" : ", no picture within 1 s");
    return line;
}

}  // namespace

bool key_cost_asked()
{
    const char* dir = std::getenv("QORDA_KEY_COST");
    return dir != nullptr && *dir != '\0';
}

void key_cost_measure(int index, const std::string& name, const InstrumentRun& run, double at_s, uint16_t structure,
                      const std::vector<std::string>& way_on)
{
    Measuring m;
    m.index = index;
    m.model = run;
    m.model.scenario = until_picture(run.scenario, at_s);
    m.pristine = run.root + "-pristine";
    m.root = run.root + "-measured";
    m.strokes = strokes_wanted();
    m.at_s = at_s;
    m.shown_s = at_s;
    m.start_s = at_s + START_AFTER_S;
    m.until_s = m.start_s + (m.strokes - 1) * STROKE_GAP_S + END_AFTER_S;
    std::filesystem::remove_all(m.pristine);
    std::filesystem::copy(run.root, m.pristine,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);

    const std::vector<LayoutFrame> base = pictures(m, m.model.scenario);
    if (const LayoutFrame* shown = frame_at(base, at_s))
        m.shown_s = shown->time_s;
    const LayoutFrame* before = frame_at(base, m.start_s + SEEN_AFTER_S);
    const StrokePair* chosen = nullptr;
    const char* note = "";
    for (const StrokePair& p : pairs) {
        const std::vector<LayoutFrame> keyed = pictures(m, with_strokes(m.model.scenario, p, m.start_s, m.strokes));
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

    // The keys the screen goes on by: the row's own, else the one of its
    // structure (Enter for most).
    std::vector<std::string> ways = way_on;
    if (ways.empty())
        ways.push_back(one_stroke_key(structure));
    std::string lines;
    const char* why = "leaves";
    if (chosen != nullptr) {
        lines = pair_line(m, name, *chosen, note);
        // Where the pair holds the screen's work back, the stroke of its
        // first key says more, and its key handling is counted on its own
        // as well.  Every row has its way on measured too: where the pair
        // is ignored, that is the key that does something; where the pair
        // keeps the screen on show, it is the key the operator goes on by.
        const bool pauses = lines.find("\tpauses\n") != std::string::npos;
        if (pauses || handling_everywhere())
            lines += handling_line(m, name, *chosen, pauses ? "pauses" : "check");
        if (pauses)
            lines += one_stroke_line(m, name, chosen->first, "pauses", structure);
        why = pauses ? "way on" : *note != '\0' ? "ignored" : "way on";
    }
    for (const std::string& key : ways)
        lines += one_stroke_line(m, name, key.c_str(), why, structure);
    std::fputs(lines.c_str(), stdout);
    char path[64];
    std::snprintf(path, sizeof path, "/%03d.txt", index);
    write_file(std::getenv("QORDA_KEY_COST") + std::string(path), lines);
    std::filesystem::remove_all(m.root);
    std::filesystem::remove_all(m.pristine);
}
