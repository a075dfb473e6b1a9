// The lubrication assistant through the whole program on the simulated
// board, with the demo route database: the "Greasing round" survey, the
// lubrication sensor (Unctor5, type 63) on socket 2 and its level set by
// the scenario before each recording.  The bearing 103 is greased in the
// guided mode from its initial reading (above its Alert threshold of 35.0
// dBuV) to the verdict, the timed point 115 beside it likewise, and 103
// again in the free mode; a sensor pulled mid-process leaves without
// storing; an abort during Add grease stores the aborted last measurement
// of a free-running point and only the basic copy of a timed one.
// README's "A lubrication run" gives the keys of the guided run.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The sensor's reading is the scenario level less 30 dB (the sensor's own
// pre-amplifier: the point's sensitivity 50 is amplification 20 + 30) plus
// its calibration of 2.5 dB: 65 dBuV reads 37.5.
constexpr const char* M0_SIGNAL = "signal 2 dbuv 65 39000";  // 37.5
constexpr const char* M1_SIGNAL = "signal 2 dbuv 63 39000";  // 35.5: D1 2.0, success
constexpr const char* M2_SIGNAL = "signal 2 dbuv 61 39000";  // 33.5: D2 4.0, success
constexpr const char* M3_SIGNAL = "signal 2 dbuv 62.5 39000";  // 35.0: D3 2.5 < D2 - 1, success and finish

// The demo point's churning time is 3 s: the countdown shows 3, 2, 1, 0 a
// second apart, so the next recording starts 4 s after the Enter.
constexpr double WAIT_S = 4.0;

// A key script: each key a stroke (a release, the press 50 ms later and
// its release) followed by a pause; settings at the time they are reached.
struct Script {
    double t = 3.0;
    std::string text;
    // The press time of the stroke.
    double key(const char* name, double pause)
    {
        text += key_stroke(t, name);
        const double press = t + 0.05;
        t += 0.1 + pause;
        return press;
    }
    void set(const std::string& setting, double pause)
    {
        text += std::to_string(t) + " set " + setting + "\n";
        t += pause;
    }
};

// From the logon: the first operator, F1 and Enter the main menu, four
// lines down "Planned Survey", Enter the chooser, one line down "Greasing
// round", Enter: the survey on its first point, 103, the free-running
// lubrication point.
void to_the_survey(Script* s)
{
    s->key("ENTER", 1.0);
    s->key("F1", 0.2);
    s->key("ENTER", 0.2);
    for (int i = 0; i < 3; ++i)
        s->key("DOWN", 0.2);
    s->key("DOWN", 0.9);
    s->key("ENTER", 0.5);
    s->key("DOWN", 0.3);
    s->key("ENTER", 1.5);
}

// Enter opens the assistant on the point; Enter its measurement screen
// ("Take Initial Reading"); Enter there records; Enter on the results
// stores M0 (the timed point records its 2 s into a numbered file); the
// stored notice closes to "LUBE NEEDED!"; F2 chooses the guided mode: Add
// grease of step 1.
void to_add_grease(Script* s, double recording_pause)
{
    s->key("ENTER", 2);
    s->key("ENTER", 2);
    s->key("ENTER", recording_pause);
    s->key("ENTER", 4);
    s->key("F2", 1);
}

InstrumentRun lube_run(const std::string& name, const Script& s, double until_s)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = "lcd_mirror_file " + run.root + "/mirror.bin\n" + std::string(M0_SIGNAL) + "\nplug 2 unctor5\n" +
        s.text;
    run.until_s = until_s;
    run_instrument(run);
    return run;
}

// The board times of the journal lines that begin with event.
std::vector<double> journal_times(const InstrumentRun& run, const std::string& event)
{
    std::vector<double> times;
    for (const std::string& line : run.journal) {
        const size_t sp = line.find(' ');
        if (sp != std::string::npos && line.compare(sp + 1, event.size(), event) == 0)
            times.push_back(atof(line.c_str()));
    }
    return times;
}

// The journal's events between two board times, in order.
std::vector<std::string> journal_between(const InstrumentRun& run, double from, double to, const std::string& prefix)
{
    std::vector<std::string> events;
    for (const std::string& line : run.journal) {
        const size_t sp = line.find(' ');
        const double at = atof(line.c_str());
        if (sp != std::string::npos && at >= from && at <= to && line.compare(sp + 1, prefix.size(), prefix) == 0)
            events.push_back(line.substr(sp + 1));
    }
    return events;
}

// The ultrasound rows this run stored (the demo's own are older) under a
// point: "rms|shots|status" in order.
std::string rows_of(const InstrumentRun& run, int node)
{
    return run_db_text(run,
                       "select group_concat(mes_rms || '|' || mes_nb_grease_shot || '|' || mes_lube_alarm_status, "
                       "';') from (select * from tbl_tran_measur_ultrabasic where node_id = " +
                           std::to_string(node) + " and mes_datetime >= '2026-01-01' order by rowid);");
}

std::string log_of(const InstrumentRun& run) { return read_file(run.root + "/home/lube_log.txt"); }

// The guided process of 103 from the survey to the verdict, then the
// survey's next point opened.
struct GuidedRun {
    Script s;
    double step_press[3] = {};
    double stop_press = 0;
    GuidedRun()
    {
        to_the_survey(&s);
        to_add_grease(&s, 3);
        const char* levels[3] = {M1_SIGNAL, M2_SIGNAL, M3_SIGNAL};
        for (int k = 0; k < 3; ++k) {
            // Enter on Add grease: the wait; the level of the step is set
            // half a second into it.
            step_press[k] = s.key("ENTER", 0.4);
            if (k == 0) {
                s.set(levels[k], 0.6);
                // Keys during the wait are read and dropped: an Enter would
                // start the next step's wait, an F1 on Add grease abort.
                s.key("ENTER", 0.9);
                s.key("F1", 5.9);
            } else {
                s.set(levels[k], k == 2 ? 9.5 : 7.5);
            }
        }
        // The last measurement is stored and the end screen shows the
        // verdict: Enter stops, the survey steps on; Enter there opens the
        // next point, the timed lubrication point 115.
        stop_press = s.key("ENTER", 3);
        s.key("ENTER", 3);
    }
};

class LubeRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        guided = new GuidedRun;
        run = new InstrumentRun(lube_run("lube-run", guided->s, guided->s.t + 1));
    }
    static void TearDownTestSuite()
    {
        delete run;
        delete guided;
        run = nullptr;
        guided = nullptr;
    }
    static GuidedRun* guided;
    static InstrumentRun* run;
};
GuidedRun* LubeRun::guided = nullptr;
InstrumentRun* LubeRun::run = nullptr;

// M0 above the point's Alert threshold: stored with status 5, the
// automatic "Lubrication Needed" message (narrative 1) for the point's
// position; the last level with the five shots and the verdict, success.
TEST_F(LubeRun, TheInitialAndTheLastMeasurementAreStored)
{
    ASSERT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(rows_of(*run, 103), "37.5|0|5;35.0|5|0");
    EXPECT_EQ(run_db_text(*run,
                          "select group_concat(mes_grease_id || '/' || mes_greasegun_id || '/' || mes_softid) from "
                          "tbl_tran_measur_ultrabasic where node_id = 103;"),
              "1/1/0x0222,1/1/0x0222");
    // The message is an event of the point's position, node 7, at M0's time.
    EXPECT_EQ(run_db_text(*run,
                          "select group_concat(node_id || '|' || nar_id || '|' || status || '|' || event_desc) from "
                          "tbl_mast_events where event_date = (select mes_datetime from tbl_tran_measur_ultrabasic "
                          "where node_id = 103 and mes_lube_alarm_status = 5);"),
              "7|1|1|Lubrication Needed");
    EXPECT_TRUE(has(run->out, "SetAlarmStatus ALARM TRIGGERED. 37.5  > 35.0\n")) << run->out;
}

// The log from its header to its close line: the initial level, the
// shots of steps 1 (2), 2 (2) and 3 (1 of every later step) added to TAQ
// at 1.5 g a shot, each step's level and decision, and the last
// measurement.  Each level is the one the scenario set half a second into
// that step's wait, so the read-out ran during the wait (a recording stops
// the timers: its level is the read-out's).
TEST_F(LubeRun, TheLogTracesTheProcessFromItsHeaderToItsCloseLine)
{
    const std::string process = "325: ------------- Node ID: 103 ------------\r\n"
                                "664: Initial measure: 38\r\n"
                                "1598: Create automatic message: Lubrication Needed\n\r\n"
                                "687: Step1: M1: 35.5. TAQ: 3.0 g. 2 nb shot. DELTA: 2.00\r\n"
                                "1281:       --> SUCCESS.\r\n"
                                "703: Step2: M2: 33.5. TAQ: 6.0 g. 4 nb shot. DELTA: 2.00,4.00\r\n"
                                "1311:       --> SUCCESS\r\n"
                                "719: Step3: M3: 35.0. TAQ: 7.5 g. 5 nb shot. DELTA: 2.00,4.00,2.50\r\n"
                                "1359:       --> SUCCCESS. Process finished\r\n"
                                "1152: Last measurement: TAQ: 7.5 g. nb shot: 5. status: lubrication success\r\n"
                                "433: close log file\r\n\r\n";
    // The survey emptied the log when it started; the next point's process
    // begins after this one's close line.
    EXPECT_EQ(log_of(*run), process + "325: ------------- Node ID: 115 ------------\r\n");
}

// Each wait lasts the churning time plus one second of the board clock:
// its step's recording starts 4 s after the Enter.  The keys pressed
// during the first wait are read there (the journal's key records) and
// dropped: no extra step, no abort.
TEST_F(LubeRun, EachWaitIsCountedOnTheVirtualClockWithTheKeysDropped)
{
    const std::vector<double> recordings = journal_times(*run, "acadc start");
    ASSERT_EQ(recordings.size(), 4u) << testing::PrintToString(run->journal);
    for (int k = 0; k < 3; ++k) {
        const double waited = recordings[k + 1] - guided->step_press[k];
        EXPECT_GE(waited, WAIT_S) << "step " << k + 1;
        EXPECT_LE(waited, WAIT_S + 0.1) << "step " << k + 1;
    }
    // From the Enter that began the wait to its end: that Enter and its
    // release, then the Enter and the F1 pressed meanwhile.
    std::vector<std::string> read =
        journal_between(*run, guided->step_press[0], guided->step_press[0] + WAIT_S, "key 0x");
    for (std::string& k : read)
        k = k.substr(0, k.find(" after "));  // the code, without the passes it waited
    EXPECT_EQ(read, (std::vector<std::string>{"key 0xa", "key 0x8a", "key 0x8a", "key 0xa", "key 0x8a", "key 0x81",
                                              "key 0x1", "key 0x81"}));
    EXPECT_FALSE(has(run->out, "AbortProcess")) << run->out;
}

// The end screen shows the verdict, the first and the last level and the
// grease given, all five shots (7.5 g); the LED lights green with it and
// goes off when the survey comes back on its next point ("2/3").
TEST_F(LubeRun, TheEndShowsTheVerdictInTheLedsColourAndTheSurveyStepsOn)
{
    const std::vector<double> recordings = journal_times(*run, "acadc start");
    ASSERT_FALSE(recordings.empty());
    // Up to the stop press, not its own millisecond: the press turns the
    // LED off at once.
    EXPECT_EQ(journal_between(*run, recordings.back(), guided->stop_press - 0.0005, "led "),
              std::vector<std::string>{"led green"});
    EXPECT_EQ(journal_between(*run, guided->stop_press, guided->stop_press + 1, "led "),
              std::vector<std::string>{"led off"});

    const InstrumentRun end = lube_run("lube-run-end", guided->s, guided->stop_press - 0.5);
    ASSERT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(golden_compare("lube_run_end", mirror_picture_before_farewell(end.root + "/mirror.bin")), "");
    const InstrumentRun next = lube_run("lube-run-next", guided->s, guided->stop_press + 2);
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(golden_compare("lube_run_next_point", mirror_picture_before_farewell(next.root + "/mirror.bin")), "");
}

// The timed point 115 greased the same way: each step records its 2 s
// into "/home/recording.wav"; the last one is renamed to the next wave
// number (a rename, no shell command) and stored with the timed row, whose
// basic copy goes to the free-running sibling 103.
TEST(LubeRunTimed, TheLastRecordingIsKeptUnderItsNumber)
{
    Script s;
    to_the_survey(&s);
    s.key("RIGHT", 1);
    to_add_grease(&s, 5);
    const char* levels[3] = {M1_SIGNAL, M2_SIGNAL, M3_SIGNAL};
    for (int k = 0; k < 3; ++k) {
        s.key("ENTER", 0.4);
        s.set(levels[k], k == 2 ? 11.6 : 8.6);
    }
    s.key("ENTER", 3);
    const InstrumentRun run = lube_run("lube-timed", s, s.t + 1);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(log_of(run), "1152: Last measurement: TAQ: 7.5 g. nb shot: 5. status: lubrication success\r\n"));
    EXPECT_EQ(run_db_text(run, "select group_concat(mes_rms, ';') from (select * from tbl_tran_measur_ultraextended "
                               "where node_id = 115 order by mes_id);"),
              "37.5;35.0");
    EXPECT_EQ(run_db_text(run, "select group_concat(wave_name || '|' || noof_samples, ';') from (select * from "
                               "tbl_trans_wavefiles where node_id = 115 order by wave_id);"),
              "/home/recording4.wav|16000;/home/recording5.wav|16000");
    EXPECT_EQ(rows_of(run, 103), "37.5|0|5;35.0|5|0");
    EXPECT_TRUE(file_exists(run.root + "/home/recording5.wav"));
    EXPECT_FALSE(file_exists(run.root + "/home/recording.wav"));
    for (const std::string& event : journal_events(run))
        EXPECT_EQ(event.find("mv "), std::string::npos) << event;
}

// The free mode, F3 at "LUBE NEEDED!": the operator counts the shots with
// Up.  The first Enter greases step 1 without a shot; each later Enter
// first stores the shots of its step (status 13) with the level before
// them.  After three steps the bar graph shows M0 to M3 under the alarm's
// dashed line; Up and Save end it: M0 - M3 = 2.5 dB is "lubrication
// success F", stored with all four shots, the LED off.
TEST(LubeRunFree, TheOperatorCountsTheShotsAndTheBarGraphShowsTheLevels)
{
    Script s;
    to_the_survey(&s);
    s.key("ENTER", 2);
    s.key("ENTER", 2);
    s.key("ENTER", 3);
    s.key("ENTER", 4);
    s.key("F3", 1);
    const char* levels[3] = {M1_SIGNAL, M2_SIGNAL, M3_SIGNAL};
    const int shots[3] = {0, 2, 1};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < shots[k]; ++i)
            s.key("UP", 0.4);
        s.key("ENTER", 0.4);
        s.set(levels[k], 7.6);
    }
    const double bar_graph = s.t;
    s.key("UP", 0.4);
    s.key("SAVE", 2);
    const double saved = s.t;
    s.key("ENTER", 3);  // stored: the survey's next point
    s.key("ENTER", 3);
    const InstrumentRun run = lube_run("lube-free", s, s.t + 1);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(rows_of(run, 103), "37.5|0|5;35.5|2|13;33.5|1|13;35.0|4|6");
    const std::string log = log_of(run);
    EXPECT_TRUE(has(log, "687: Step1: M1: 35.5. TAQ: 0.0 g. 0 nb shot. DELTA: 2.00\r\n")) << log;
    EXPECT_TRUE(has(log, "2005: Save Last Value: TAQ: 6.0 g. nb shot: 4. Step: 3. Status: lubrication success F\r\n"))
        << log;
    EXPECT_TRUE(has(log, "433: close log file\r\n\r\n325: ------------- Node ID: 115 ------------\r\n")) << log;
    EXPECT_EQ(journal_between(run, saved - 2.5, s.t, "led "), std::vector<std::string>{});

    const InstrumentRun graph = lube_run("lube-free-graph", s, bar_graph - 0.2);
    ASSERT_EQ(graph.status, 0) << graph.err;
    EXPECT_EQ(golden_compare("lube_run_free_bar_graph", mirror_picture_before_farewell(graph.root + "/mirror.bin")),
              "");
    const InstrumentRun end = lube_run("lube-free-end", s, saved - 0.2);
    ASSERT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(golden_compare("lube_run_free_end", mirror_picture_before_farewell(end.root + "/mirror.bin")), "");
}

// A slow steady fall, deltas 0.5, 1.4 and 2.2 dB: step 3 is within 1 dB
// of step 2 (no change) and yet 1.5 dB past step 1's delta, which the
// rules test after it: a success, and greasing goes on.  Step 4 falls
// back by more than 1 dB after that no change and ends the process with
// the last real verdict, success; the LED lights green, never orange.
TEST(LubeRunSlowFall, AStepWithinOneDecibelButPastTheFirstStepIsASuccess)
{
    Script s;
    to_the_survey(&s);
    to_add_grease(&s, 3);
    // Readings 37.0, 36.1, 35.3 and 36.5 against M0 37.5.
    const char* levels[4] = {"signal 2 dbuv 64.5 39000", "signal 2 dbuv 63.6 39000", "signal 2 dbuv 62.8 39000",
                             "signal 2 dbuv 64 39000"};
    double step3_press = 0;
    for (int k = 0; k < 4; ++k) {
        const double press = s.key("ENTER", 0.4);
        if (k == 2)
            step3_press = press;
        s.set(levels[k], k == 3 ? 9.5 : 7.5);
    }
    const double end = s.t;
    s.key("ENTER", 3);
    const InstrumentRun run = lube_run("lube-slow-fall", s, s.t + 1);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(log_of(run),
              "325: ------------- Node ID: 103 ------------\r\n"
              "664: Initial measure: 38\r\n"
              "1598: Create automatic message: Lubrication Needed\n\r\n"
              "687: Step1: M1: 37.0. TAQ: 3.0 g. 2 nb shot. DELTA: 0.50\r\n"
              "1269:       --> NO CHANGE SAFETY ON\r\n"
              "703: Step2: M2: 36.1. TAQ: 6.0 g. 4 nb shot. DELTA: 0.50,1.40\r\n"
              "1306:       --> NO CHANGE - SAFETY ON\r\n"
              "719: Step3: M3: 35.3. TAQ: 7.5 g. 5 nb shot. DELTA: 0.50,1.40,2.20\r\n"
              "1373:       --> NO CHANGE - SAFETY ON\r\n"
              "1378:       --> SUCCESS\r\n"
              "734: Step4: M4: 36.50. TAQ: 9.0 g. 6 nb shot. DELTA: 0.50,1.40,2.20,1.00\r\n"
              "1444:       --> Process finished with status lubrication success\r\n"
              "1152: Last measurement: TAQ: 9.0 g. nb shot: 6. status: lubrication success\r\n"
              "433: close log file\r\n\r\n");
    EXPECT_EQ(rows_of(run, 103), "37.5|0|5;36.5|6|0");
    // From step 3 to the end screen: the recordings' blue, then the verdict.
    EXPECT_EQ(journal_between(run, step3_press, end, "led "),
              (std::vector<std::string>{"led blue", "led off", "led green"}));
}

// README's lubrication run starts from the same scenario.
TEST_F(LubeRun, TheReadmeGivesItsScenario)
{
    const std::string readme = read_file(std::string(QORDA_SOURCE_DIR) + "/README.md");
    for (const char* line : {M0_SIGNAL, "plug 2 unctor5"})
        EXPECT_TRUE(has(readme, std::string("    ") + line + "\n")) << "README lacks " << line;
}

// The sensor pulled mid-process, on the Add grease screen or during a
// wait: the next key (or the wait's own end) returns to the survey, the
// log is closed and nothing more is stored or recorded.  M0 was stored,
// so the survey stands on the next point: Enter there opens 115.
TEST(LubeRunUnplugged, TheNextKeyReturnsToTheSurveyAndStoresNothing)
{
    struct Case {
        const char* name;
        bool during_wait;
    } cases[] = {{"lube-unplugged-add-grease", false}, {"lube-unplugged-wait", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        to_the_survey(&s);
        to_add_grease(&s, 3);
        s.key("ENTER", 0.4);
        s.set(M1_SIGNAL, 7.6);  // step 1 recorded: Add grease of step 2
        if (c.during_wait) {
            s.key("ENTER", 0.9);
            s.set("plug 2 off", 7.1);
        } else {
            s.set("plug 2 off", 1.0);
            s.key("ENTER", 3);
        }
        s.set("plug 2 unctor5", 1.0);
        s.key("ENTER", 3);
        const InstrumentRun run = lube_run(c.name, s, s.t + 1);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(rows_of(run, 103), "37.5|0|5");
        EXPECT_EQ(journal_times(run, "acadc start").size(), 2u);
        EXPECT_EQ(log_of(run), "325: ------------- Node ID: 103 ------------\r\n"
                               "664: Initial measure: 38\r\n"
                               "1598: Create automatic message: Lubrication Needed\n\r\n"
                               "687: Step1: M1: 35.5. TAQ: 3.0 g. 2 nb shot. DELTA: 2.00\r\n"
                               "1281:       --> SUCCESS.\r\n"
                               "433: close log file\r\n\r\n"
                               "325: ------------- Node ID: 115 ------------\r\n");
    }
}

// F1 on Add grease aborts; Measure opens the narrative list, Enter stores
// its first narrative as the operator's event; back in the assistant the
// last measurement is saved as aborted and the survey steps on.  The
// free-running point 103 stores it with status 9.  The timed point 115 is
// saved without keeping: no timed row and no recording beyond M0's, only
// its basic copy under the free-running sibling 103, status 9.  Left and
// Enter on the survey then open 115 again: the survey stood on 109.
TEST(LubeRunAborted, TheAbortIsStoredAsTheKindOfPointAllowsAndTheSurveyStepsOn)
{
    struct Case {
        const char* name;
        bool timed;
    } cases[] = {{"lube-aborted-free-running", false}, {"lube-aborted-timed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        to_the_survey(&s);
        if (c.timed)
            s.key("RIGHT", 1);
        to_add_grease(&s, c.timed ? 5 : 3);
        s.key("F1", 1);
        s.key("MEASURE", 2);
        s.key("ENTER", 8);
        if (c.timed)
            s.key("LEFT", 1);
        s.key("ENTER", 3);
        const InstrumentRun run = lube_run(c.name, s, s.t + 1);
        ASSERT_EQ(run.status, 0) << run.err;
        const int point = c.timed ? 115 : 103;
        const std::string header = "325: ------------- Node ID: " + std::to_string(point) + " ------------\r\n";
        EXPECT_EQ(log_of(run), header +
                      "664: Initial measure: 38\r\n"
                      "1598: Create automatic message: Lubrication Needed\n\r\n"
                      "1152: Last measurement: TAQ: 0.0 g. nb shot: 0. status: process aborted\r\n"
                      "433: close log file\r\n\r\n"
                      "325: ------------- Node ID: 115 ------------\r\n");
        EXPECT_EQ(rows_of(run, 103), "37.5|0|5;37.5|0|9");
        // The operator's narrative: "Bearing noisy", first in the list.
        EXPECT_EQ(run_db_text(run, "select group_concat(node_id || '|' || nar_id || '|' || event_desc) from "
                                   "tbl_mast_events where event_date >= '2026-01-01';"),
                  "7|1|Lubrication Needed,7|6|Bearing noisy");
        EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_ultraextended where node_id = 115;"),
                  c.timed ? "1" : "0");
        EXPECT_EQ(run_db_text(run, "select group_concat(wave_name) from tbl_trans_wavefiles where node_id = 115;"),
                  c.timed ? "/home/recording4.wav" : "");
        EXPECT_FALSE(file_exists(run.root + "/home/recording.wav"));
        EXPECT_FALSE(file_exists(run.root + "/home/recording5.wav"));
    }
}

}  // namespace
