// A survey point's own settings, as a PC left them, through the whole
// program: each is taken as the settings pages' keys could set it, or the
// instrument's own is taken, with a line.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// "Full round"'s first point, its free-running ultrasound point, and the
// timed one after it.
constexpr int FREE_POINT = 111, TIMED_POINT = 102;

// The keys of the logon, F1 and Enter the main menu, "Planned Survey",
// the chooser, "Full round": on its first point, or Right to the timed
// one, Enter; *t the time after them.
std::string to_the_survey_point(double* t, int node)
{
    std::string keys;
    auto stroke = [&](const char* k) {
        keys += key_stroke(*t, k);
        *t += 1.2;
    };
    for (const char* k : {"ENTER", "F1", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "DOWN", "ENTER"})
        stroke(k);
    if (node == TIMED_POINT)
        stroke("RIGHT");
    stroke("ENTER");
    return keys;
}

struct PointRun {
    std::string out;
    std::array<uint8_t, 1024> picture;
};

PointRun run_point(const std::string& name, int node, const std::string& settings)
{
    InstrumentRun run;
    run.root = test_root(name);
    EXPECT_EQ(prepare_demo_db_with(run,
                                   "update tbl_mast_categorydetail set " + settings +
                                       " where node_id = " + std::to_string(node) + ";"),
              "");
    const std::string mirror = run.root + "/mirror.bin";
    double t = 3.0;
    run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 45 39000\n" + to_the_survey_point(&t, node);
    run.until_s = t + 2;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    return {run.out, mirror_picture_before_farewell(mirror)};
}

// Settings no key of the settings pages sets (a sample rate of 3,000,000
// kHz, one that wrapped, a record time past the pages' 80 s, a mixer and a
// filter the instrument does not have) are refused for the instrument's
// own (the factory's 8 kHz, 3 s for a timed and 0 s for a free-running
// measurement, mixer 0, filter 219); an amplification and a volume beyond
// the keys' steps are held at their ends.  The point's screen then is the
// screen of a point that holds those values.
TEST(SurveyPointSettings, SettingsNoKeySetsAreRefusedOrHeld)
{
    const std::string sound = "samplerate = 8, recordtime = 3, mixer = 0, filter = 219, sensivity = 40, volume = 30";
    struct Case {
        const char* name;
        int node;
        const char* bad;  // the settings changed from the sound ones
        const char* as;  // what the screen takes instead
        const char* line;
    } cases[] = {
        {"huge-sample-rate", TIMED_POINT, "samplerate = 3000000", "samplerate = 8",
         "Survey: point 102 sample rate 3000000 cannot be set, the setting's 8 taken."},
        {"wrapped-sample-rate", TIMED_POINT, "samplerate = -10000000000", "samplerate = 8",
         "sample rate -1410065408 cannot be set, the setting's 8 taken."},
        {"zero-sample-rate", TIMED_POINT, "samplerate = 0", "samplerate = 8",
         "sample rate 0 cannot be set, the setting's 8 taken."},
        {"long-record-time", TIMED_POINT, "recordtime = 3000000", "recordtime = 3",
         "record time 3000000 cannot be set, the setting's 3 taken."},
        {"long-free-record-time", FREE_POINT, "recordtime = 81", "recordtime = 0",
         "Survey: point 111 record time 81 cannot be set, the setting's 0 taken."},
        {"unknown-mixer", FREE_POINT, "mixer = 99", "mixer = 0", "mixer 99 cannot be set, the setting's 0 taken."},
        {"unknown-filter", FREE_POINT, "filter = 12345", "filter = 219",
         "filter 12345 cannot be set, the setting's 219 taken."},
        {"unknown-timed-filter", TIMED_POINT, "filter = 3", "filter = 219",
         "filter 3 cannot be set, the setting's 219 taken."},
        {"huge-amplification", TIMED_POINT, "sensivity = 1e10", "sensivity = 90",
         "beyond the keys' 0 to 120, 120 taken."},
        {"negative-amplification", FREE_POINT, "sensivity = -5", "sensivity = 0",
         "amplification -5 beyond the keys' 0 to 120, 0 taken."},
        {"huge-volume", FREE_POINT, "volume = 300", "volume = 63", "volume 300 beyond the keys' 0 to 63, 63 taken."},
        {"wrapped-volume", TIMED_POINT, "volume = 3000000000", "volume = 0",
         "volume -1294967296 beyond the keys' 0 to 63, 0 taken."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointRun bad = run_point(std::string("survey-point-") + c.name, c.node, sound + ", " + c.bad);
        const PointRun as = run_point(std::string("survey-point-as-") + c.name, c.node, sound + ", " + c.as);
        EXPECT_TRUE(has(bad.out, c.line)) << bad.out;
        EXPECT_FALSE(has(as.out, "cannot be set")) << as.out;
        EXPECT_FALSE(has(as.out, "beyond the keys'")) << as.out;
        EXPECT_TRUE(bad.picture == as.picture);
    }
}

// The lubrication assistant's timed point (115 of "Greasing round", beside
// its first point) takes its record time for the assistant's static
// recording too: a record time no key sets is refused there as well, and
// the assistant opens as on a point that holds the instrument's own.
TEST(SurveyPointSettings, TheLubricationPointsRecordTimeIsRefusedForTheAssistantToo)
{
    auto run_lube_point = [](const std::string& name, const std::string& settings) {
        InstrumentRun run;
        run.root = test_root(name);
        EXPECT_EQ(prepare_demo_db_with(run, "update tbl_mast_categorydetail set " + settings + " where node_id = 115;"),
                  "");
        const std::string mirror = run.root + "/mirror.bin";
        double t = 3.0;
        std::string keys;
        for (const char* k : {"ENTER", "F1", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "ENTER", "RIGHT",
                              "ENTER"}) {
            keys += key_stroke(t, k);
            t += 1.2;
        }
        run.scenario = "lcd_mirror_file " + mirror + "\nsignal 2 dbuv 65 39000\nplug 2 unctor5\n" + keys;
        run.until_s = t + 2;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.err;
        return PointRun{run.out, mirror_picture_before_farewell(mirror)};
    };
    const PointRun bad = run_lube_point("survey-lube-point-long-record-time", "recordtime = 3000000");
    const PointRun as = run_lube_point("survey-lube-point-record-time", "recordtime = 3");
    EXPECT_TRUE(has(bad.out, "Survey: point 115 record time 3000000 cannot be set, the setting's 3 taken.")) << bad.out;
    EXPECT_TRUE(has(bad.out, "Survey: point 115 record time 3000000 cannot be set, the setting's 0 taken.")) << bad.out;
    EXPECT_FALSE(has(as.out, "cannot be set")) << as.out;
    EXPECT_TRUE(bad.picture == as.picture);
}

}  // namespace
