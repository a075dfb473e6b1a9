// The whole program on a board whose devices fail: every device that
// cannot be opened, busy bits that never clear and reads that come back
// short.  Each run either ends with its device's own outcome or keeps
// serving the keys to its time limit; none hangs.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The last journal time of an event, or -1.
double last_time_of(const InstrumentRun& run, const std::string& event)
{
    double at = -1;
    for (const std::string& l : run.journal) {
        const size_t sp = l.find(' ');
        // A key record's line ends in the passes it waited.
        if (sp != std::string::npos && (l.substr(sp + 1) == event || l.compare(sp + 1, event.size() + 7, event + " after ") == 0))
            at = std::stod(l.substr(0, sp));
    }
    return at;
}

constexpr const char* POWEROFF_4 = "qordaapp: poweroff 4 command (rc=0) before exiting.\n";

// Every simulated device failing to open, alone.  A device the start-up
// needs ends the process at once (the keypad with code 1; the register
// window and the converter through the converter client's -1); the timer
// device leaves an instrument without timed work that runs to its SIGINT;
// any other device is reported and the main loop powers off with code 4
// after its 800 passes.
TEST(BoardFaults, EveryDeviceThatFailsToOpenKeepsItsOutcome)
{
    enum class Outcome { Exit, PowerOff4, RunsOn };
    struct Case {
        const char* device;
        Outcome outcome;
        int status;
        const char* message;
    } cases[] = {
        {"/dev/mem", Outcome::Exit, 255, "ERROR: openAllDevice: Could not open analogcontrol device!\n"},
        {"/dev/qordaevent", Outcome::RunsOn, 0, "Error opening qordaevent device.\n"},
        {"/dev/keyboard", Outcome::Exit, 1, "Error opening keyboard device.\n"},
        {"/dev/acadc", Outcome::Exit, 255, "error -1 opening acadc driver.\n"},
        {"/dev/rpm", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open rpm device!\n"},
        {"/dev/dds", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open dds device!\n"},
        {"/dev/lcd", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open lcd device!\n"},
        {"/dev/lcdmirror", Outcome::PowerOff4, 0, "Error opening lcd mirror device.\n"},  // on standard error
        {"/dev/playbackwav", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open playback device!\n"},
        {"/dev/ds2438", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open ds2438 device!\n"},
        {"/dev/ds2431", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open ds2431 device!\n"},
        {"/dev/zelm_at25", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open eeprom device!\n"},
        {"/dev/zelm_ds1306", Outcome::PowerOff4, 0, "ERROR: openAllDevice: Could not open rtc device!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        InstrumentRun run;
        std::string name = c.device + 5;
        run.root = test_root("fail-open-" + name);
        run.scenario = std::string("fail_open ") + c.device + "\n";
        run.until_s = 30;
        run_instrument(run);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_TRUE(has(run.out + run.err, c.message)) << run.out;
        EXPECT_TRUE(journal_has(run, std::string("open ") + c.device + " failed (fault)"));
        EXPECT_FALSE(journal_has(run, "time limit passed by 60 s, run ended"));
        switch (c.outcome) {
        case Outcome::Exit:
            EXPECT_FALSE(journal_has(run, "time limit, SIGINT"));
            EXPECT_FALSE(has(run.out, "qordaapp: exiting"));
            break;
        case Outcome::PowerOff4: {
            EXPECT_TRUE(has(run.out, "ERROR: system_init: Could not open a device!\n"));
            EXPECT_TRUE(has(run.out, POWEROFF_4));
            const double off = last_time_of(run, "command recorded: /sbin/poweroff -> 0");
            EXPECT_GT(off, 8.0);
            EXPECT_LT(off, 10.0);
            break;
        }
        case Outcome::RunsOn:
            EXPECT_FALSE(has(run.out, POWEROFF_4));
            EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
            EXPECT_TRUE(has(run.out, "qordaapp: exiting"));
            break;
        }
    }
}

// The keys of a timed measurement stored in the route tree: the logon,
// the Dynamic line of the Signal Menu, Measure (3 s recorded), Save, and
// Enter on the demo's first position.
std::string timed_store_keys()
{
    return key_stroke(3.0, "ENTER") + key_stroke(5.0, "F2") + key_stroke(6.0, "DOWN") + key_stroke(6.5, "DOWN") +
        key_stroke(7.0, "ENTER") + key_stroke(9.0, "MEASURE") + key_stroke(15.0, "SAVE") + key_stroke(17.0, "RIGHT") +
        key_stroke(18.0, "DOWN") + key_stroke(19.0, "RIGHT") + key_stroke(20.0, "DOWN") + key_stroke(21.0, "ENTER");
}

struct FaultRun {
    const char* setting;
    bool stores;  // the timed measurement is still stored
};

// A fault that leaves the instrument running: the run ends at its SIGINT,
// normally, and the last key was taken at its time.
void expect_runs_on(const FaultRun& c)
{
    SCOPED_TRACE(c.setting);
    InstrumentRun run;
    std::string name = c.setting;
    for (char& ch : name)
        if (ch == ' ' || ch == '/')
            ch = '-';
    run.root = test_root("fault-" + name);
    run.demo = true;
    run.scenario = std::string(c.setting) + "\nsignal 1 dbuv 50 39000\n" + timed_store_keys();
    run.until_s = 30;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
    EXPECT_FALSE(journal_has(run, "time limit passed by 60 s, run ended"));
    EXPECT_TRUE(has(run.out, "qordaapp: exiting"));
    const double last_key = last_time_of(run, "key 0xa");
    EXPECT_GE(last_key, 21.05);
    EXPECT_LT(last_key, 21.5);
    EXPECT_EQ(has(run.out, "insert measurement connected to NodeID"), c.stores) << run.out;
}

// Busy and ready bits that never change.  The analog register's busy bit
// ends the main loop at once (its own test); every other one leaves the
// instrument serving its keys, and where the measurement does not depend
// on the stuck part it is still stored.
TEST(BoardFaults, StuckBusyBitsNeverHangTheRun)
{
    const FaultRun cases[] = {
        // The recording's RMS is never read: its result is too low to store.
        {"rms_latch stuck", false},
        {"rms_clear stuck", true},
        {"rms_test stuck", true},
        {"headphone_never_ready", true},
        {"headphone_never_busy", true},
        {"acadc_stall", false},  // the recording never counts a sample: it fails
        {"acadc_stall_at 100", false},
        {"acadc_hold_trigger", true},
        {"sensor2_resistor_fail", true},
        {"sensor3_resistor_fail", true},
        {"i2c_stuck", true},
        {"dcadc_conversion_us 100000000", true},
    };
    for (const FaultRun& c : cases)
        expect_runs_on(c);
}

// Reads of each device coming back one byte short.  The keypad's short
// records are no key records, so nothing is stored; the parameter memory's
// short blocks give the factory settings on a board whose identity then
// does not match its battery (the start-up stops at that notice); every
// other device's short reads leave the measurement stored.
TEST(BoardFaults, ShortReadsOfEachDeviceNeverHangTheRun)
{
    const FaultRun cases[] = {
        {"short_read /dev/mem", true},       {"short_read /dev/qordaevent", true},  {"short_read /dev/acadc", true},
        {"short_read /dev/rpm", true},       {"short_read /dev/dds", true},         {"short_read /dev/lcd", true},
        {"short_read /dev/lcdmirror", true}, {"short_read /dev/playbackwav", true}, {"short_read /dev/ds2438", true},
        {"short_read /dev/ds2431", true},    {"short_read /dev/zelm_ds1306", true},
    };
    for (const FaultRun& c : cases)
        expect_runs_on(c);

    struct Stop {
        const char* device;
        const char* message;
    } stops[] = {
        {"/dev/keyboard", "qordaapp: exiting"},
        {"/dev/zelm_at25", "ERROR: system_init: Device ID not load\n"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.device);
        InstrumentRun run;
        run.root = test_root(std::string("short-") + (s.device + 5));
        run.demo = true;
        run.scenario = std::string("short_read ") + s.device + "\n" + timed_store_keys();
        run.until_s = 30;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, s.message)) << run.out;
        EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
        EXPECT_FALSE(journal_has(run, "time limit passed by 60 s, run ended"));
        EXPECT_FALSE(has(run.out, "insert measurement connected to NodeID"));
    }
}

// Parameter memories of the current layout holding random bytes, with a
// stored record time of 255 s among them: the instrument starts, measures
// (a recording as long as the settings pages allow at most) and ends at its
// SIGINT.
TEST(BoardFaults, RandomParameterMemoriesRunTheInstrument)
{
    std::mt19937 rng(2048);
    for (int image = 0; image < 4; ++image) {
        SCOPED_TRACE(image);
        InstrumentRun run;
        run.root = test_root("random-eeprom-" + std::to_string(image));
        run.prepare_only = true;
        run_instrument(run);
        std::string bytes(2048, '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng());
        bytes[0] = 0x52;
        bytes[376] = static_cast<char>(255);  // the timed record time
        bytes[136] = 0;  // text menus: the keys' road as on the demo board
        const std::string file = run.root + ".image";
        write_file(file, bytes);
        run.prepare_only = false;
        run.demo = true;
        // A battery the board check does not judge, whatever board the
        // random device block makes.
        run.scenario = "eeprom_image " + file + "\nbattery_id 150000000\nsignal 1 dbuv 50 39000\n" + timed_store_keys();
        run.until_s = 60;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, "check_eeprom_integrity: current signature 0x52.\n"));
        EXPECT_TRUE(has(run.out, "stored dynamic record time 255 cannot be set, factory value 3 taken.\n"));
        EXPECT_TRUE(has(run.out, "USStartRecording: start record \n")) << run.out;
        EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
        EXPECT_FALSE(journal_has(run, "time limit passed by 60 s, run ended"));
        EXPECT_TRUE(has(run.out, "qordaapp: exiting"));
    }
}

}  // namespace
