// Grease given in the lubrication assistant is on record before the
// instrument switches off, through the whole program on the simulated
// board: the demo's "Greasing round", the lubrication sensor on socket 2,
// the battery emptied or the automatic power-down in the middle of a
// process.  The guided process stores its last measurement as an aborted
// one with the shots given so far (and the log's last-measurement line);
// the free mode stores the shots counted since its last row as a step's
// row.  A process that gave no grease stores nothing more.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The sensor reads the scenario level less 27.5 dB: 65 dBuV reads 37.5,
// 63 reads 35.5.
constexpr const char* M0_SIGNAL = "signal 2 dbuv 65 39000";
constexpr const char* M1_SIGNAL = "signal 2 dbuv 63 39000";
constexpr const char* EMPTY_BATTERY = "battery_voltage 4.59";

// Key strokes with a pause after each, settings at the time reached.
struct Script {
    double t = 3.0;
    std::string text;
    void key(const char* name, double pause)
    {
        text += key_stroke(t, name);
        t += 0.1 + pause;
    }
    void set(const std::string& setting, double pause)
    {
        text += std::to_string(t) + " set " + setting + "\n";
        t += pause;
    }
};

// The first operator, the main menu's "Planned Survey", "Greasing round":
// its first point, 103 (free-running), or Right: 115 beside it (timed,
// its recording 2 s); Enter opens the assistant, Enter the measurement
// screen, Enter records, Enter stores M0 (above the point's Alert
// threshold): "LUBE NEEDED!".
void to_lube_needed(Script* s, bool timed = false)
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
    if (timed)
        s->key("RIGHT", 1);
    s->key("ENTER", 2);
    s->key("ENTER", 2);
    s->key("ENTER", timed ? 5 : 3);
    s->key("ENTER", 4);
}

InstrumentRun run_script(const std::string& name, const std::string& scenario, const Script& s, double until_s)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = std::string(M0_SIGNAL) + "\nplug 2 unctor5\nbattery_current 0\n" + scenario + s.text;
    run.until_s = until_s;
    run_instrument(run);
    return run;
}

// The rows this run stored under 103: "rms|shots|status" in order.
std::string rows_of(const InstrumentRun& run)
{
    return run_db_text(run,
                       "select group_concat(mes_rms || '|' || mes_nb_grease_shot || '|' || mes_lube_alarm_status, "
                       "';') from (select * from tbl_tran_measur_ultrabasic where node_id = 103 and "
                       "mes_datetime >= '2026-01-01' order by rowid);");
}

std::string log_of(const InstrumentRun& run) { return read_file(run.root + "/home/lube_log.txt"); }

// The log of a process on node up to its stored M0.
std::string log_to_m0(int node)
{
    return "325: ------------- Node ID: " + std::to_string(node) +
        " ------------\r\n"
        "664: Initial measure: 38\r\n"
        "1598: Create automatic message: Lubrication Needed\n\r\n";
}
const std::string LOG_TO_M0 = log_to_m0(103);
constexpr const char* LOG_STEP1 = "687: Step1: M1: 35.5. TAQ: 3.0 g. 2 nb shot. DELTA: 2.00\r\n"
                                  "1281:       --> SUCCESS.\r\n";
constexpr const char* CLOSE = "433: close log file\r\n\r\n";

TEST(LubeSwitchOff, TheGuidedProcessStoresTheGreaseGivenAsAbortedBeforeTheBatteryEmptyShutdown)
{
    struct Case {
        const char* name;
        bool second_step;  // step 1 recorded: on Add grease of step 2
        bool during_wait;  // the battery empties in the wait, else on Add grease
        const char* rows;
        std::string log;
        bool timed = false;  // the timed point 115: its basic copy under 103, no timed row
    } cases[] = {
        // "ADD 2 SHOTS (3.0 g)", Enter: the wait of step 1.
        {"wait-1", false, true, "37.5|0|5;37.5|2|9",
         LOG_TO_M0 + "1152: Last measurement: TAQ: 3.0 g. nb shot: 2. status: process aborted\r\n" + CLOSE},
        // Step 1 greased and measured, "ADD 2 SHOTS" of step 2 not yet.
        {"add-grease-2", true, false, "37.5|0|5;35.5|2|9",
         LOG_TO_M0 + LOG_STEP1 + "1152: Last measurement: TAQ: 3.0 g. nb shot: 2. status: process aborted\r\n" + CLOSE},
        // Step 2's shots given too: four in all.
        {"wait-2", true, true, "37.5|0|5;35.5|4|9",
         LOG_TO_M0 + LOG_STEP1 + "1152: Last measurement: TAQ: 6.0 g. nb shot: 4. status: process aborted\r\n" + CLOSE},
        {"timed-wait-1", false, true, "37.5|0|5;37.5|2|9",
         log_to_m0(115) + "1152: Last measurement: TAQ: 3.0 g. nb shot: 2. status: process aborted\r\n" + CLOSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        to_lube_needed(&s, c.timed);
        s.key("F2", 1);  // guided: Add grease of step 1
        if (c.second_step) {
            s.key("ENTER", 0.4);
            s.set(M1_SIGNAL, 7.6);
        }
        if (c.during_wait)
            s.key("ENTER", 0.4);
        s.set(EMPTY_BATTERY, 5);
        const InstrumentRun run = run_script(std::string("lube-off-") + c.name, "", s, s.t);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(has(run.out, "qordaapp: poweroff 3 command")) << run.out;
        EXPECT_EQ(rows_of(run), c.rows);
        EXPECT_EQ(log_of(run), c.log);
        if (c.timed) {
            EXPECT_EQ(run_db_text(run,
                                  "select count(*) from tbl_tran_measur_ultraextended where node_id = 115 and "
                                  "mes_datetime >= '2026-01-01';"),
                      "1");
        }
    }
}

// The automatic power-down (one minute, byte 5 of the user settings) on
// Add grease of step 2: the last measurement is stored as aborted before
// the instrument switches off.
TEST(LubeSwitchOff, TheGuidedProcessStoresTheGreaseGivenBeforeThePowerDown)
{
    Script s;
    to_lube_needed(&s);
    s.key("F2", 1);
    s.key("ENTER", 0.4);
    s.set(M1_SIGNAL, 7.6);
    const InstrumentRun run = run_script("lube-off-power-down", "eeprom_byte 125 1\n", s, s.t + 90);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(has(run.out, "qordaapp: poweroff 2 command")) << run.out;
    EXPECT_EQ(rows_of(run), "37.5|0|5;35.5|2|9");
    EXPECT_TRUE(
        has(log_of(run),
            std::string(LOG_STEP1) + "1152: Last measurement: TAQ: 3.0 g. nb shot: 2. status: process aborted\r\n"))
        << log_of(run);
}

// The free mode: step 1 greased without a shot and measured, Up twice on
// the bar graph counts two shots.  The battery empties before the Enter
// that would store them: they are stored as the step's row; or after Save,
// on the end screen ("PROCESS SAVED"), before the Enter that would store
// the process's last row: that row is stored, with the two shots and the
// verdict (37.5 to 35.5: success F).
TEST(LubeSwitchOff, TheFreeModeStoresTheShotsCountedBeforeTheBatteryEmptyShutdown)
{
    struct Case {
        const char* name;
        bool saved;
        const char* rows;
        const char* log_end;
    } cases[] = {
        {"counted", false, "37.5|0|5;35.5|2|13",
         "2010: Save Current Value: TAQ: 3.0 g. nb shot: 2. Step: 1\r\n433: close log file\r\n\r\n"},
        {"end", true, "37.5|0|5;35.5|2|6",
         "2005: Save Last Value: TAQ: 3.0 g. nb shot: 2. Step: 1. Status: lubrication success F\r\n"
         "433: close log file\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        to_lube_needed(&s);
        s.key("F3", 1);
        s.key("ENTER", 0.4);
        s.set(M1_SIGNAL, 7.6);
        s.key("UP", 0.4);
        s.key("UP", 0.4);
        if (c.saved)
            s.key("SAVE", 2);
        s.set(EMPTY_BATTERY, 5);
        const InstrumentRun run = run_script(std::string("lube-off-free-") + c.name, "", s, s.t);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(has(run.out, "qordaapp: poweroff 3 command")) << run.out;
        EXPECT_EQ(rows_of(run), c.rows);
        const std::string log = log_of(run);
        EXPECT_TRUE(log.size() >= strlen(c.log_end) &&
                    log.compare(log.size() - strlen(c.log_end), std::string::npos, c.log_end) == 0)
            << log;
    }
}

// No grease given yet ("LUBE NEEDED!", or the guided mode's first Add
// grease before its Enter): nothing more is stored.
TEST(LubeSwitchOff, AProcessThatGaveNoGreaseStoresNothingMore)
{
    for (bool add_grease : {false, true}) {
        SCOPED_TRACE(add_grease ? "add-grease" : "lube-needed");
        Script s;
        to_lube_needed(&s);
        if (add_grease)
            s.key("F2", 1);
        s.set(EMPTY_BATTERY, 5);
        const InstrumentRun run =
            run_script(std::string("lube-off-nothing-") + (add_grease ? "add" : "needed"), "", s, s.t);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(has(run.out, "qordaapp: poweroff 3 command")) << run.out;
        EXPECT_EQ(rows_of(run), "37.5|0|5");
        EXPECT_EQ(log_of(run), LOG_TO_M0 + CLOSE);
    }
}

}  // namespace
