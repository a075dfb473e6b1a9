// The signal chain in the whole program's start-up and shutdown, on the
// simulated board.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Board time of the first journal line that ends with event, or -1.
double time_of(const InstrumentRun& run, const std::string& event)
{
    for (const std::string& l : run.journal) {
        size_t sp = l.find(' ');
        if (sp != std::string::npos && l.substr(sp + 1) == event)
            return std::stod(l.substr(0, sp));
    }
    return -1;
}

size_t position(const std::vector<std::string>& events, const std::string& e)
{
    return static_cast<size_t>(std::find(events.begin(), events.end(), e) - events.begin());
}

TEST(SignalChainStartup, InitialisesTheChainAndSetsUnityGainAtExit)
{
    InstrumentRun run;
    run.root = test_root("chain-startup");
    run.until_s = 2;
    run.demo = true;  // a route database, so that no part of the start-up fails
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "load iir Filter  Number(219) \n  IIR FILLTER WRITE OK !!! \n")) << run.out;
    EXPECT_FALSE(has(run.out, "Failed loading IIR coefficents."));
    EXPECT_FALSE(has(run.out, "ERROR"));
    auto ev = journal_events(run);
    // Headphone words in their order, then the mixer's control word.
    size_t w1 = position(ev, "headphone word 0x0304");
    size_t w2 = position(ev, "headphone word 0x0221");
    size_t dds = position(ev, "dds word 0x0 control 0x0");
    EXPECT_LT(w1, w2);
    EXPECT_LT(w2, dds);
    EXPECT_LT(dds, ev.size());
    // The front end settles 300 ms before the filter is loaded.
    EXPECT_NEAR(time_of(run, "open /dev/qordaevent"), 0.3, 0.001);
    // The second open of the converter client released the first descriptor.
    size_t sigint = position(ev, "time limit, SIGINT");
    ASSERT_LT(sigint, ev.size());
    EXPECT_EQ(std::count(ev.begin(), ev.begin() + static_cast<long>(sigint), "close /dev/acadc"), 1);
    // Code 0: the digital gain goes back to unity before the devices close,
    // and each device closes once.
    std::vector<std::string> shutdown(ev.begin() + static_cast<long>(sigint), ev.end());
    EXPECT_LT(position(shutdown, "digital gain 0x10000"), position(shutdown, "close /dev/acadc"));
    EXPECT_EQ(std::count(shutdown.begin(), shutdown.end(), "close /dev/acadc"), 1);
    EXPECT_EQ(std::count(shutdown.begin(), shutdown.end(), "close /dev/dds"), 1);
    EXPECT_TRUE(has(run.out, "qordaapp: exiting"));
    EXPECT_FALSE(journal_has(run, "command recorded: /sbin/poweroff -> 0"));
}

// The analog configuration register stays busy: each write reports it and
// the main loop ends at once with exit code 0, without a power-off.
TEST(SignalChainStartup, AnalogRegisterThatClearsLateIsWaitedFor)
{
    InstrumentRun run;
    run.root = test_root("chain-analog-late");
    run.scenario = "analog_busy 3000\n";
    run.until_s = 2;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(has(run.out, "analogcfg !!!!!!")) << run.out;
    EXPECT_FALSE(has(run.out, "ANALOG CONTROL WRITE NOT SAME AS READ"));
    EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
}

TEST(SignalChainStartup, AnalogRegisterThatStaysBusyEndsTheLoop)
{
    InstrumentRun run;
    run.root = test_root("chain-analog-busy");
    run.scenario = "analog_busy stuck\n";
    run.until_s = 30;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "error error error error analogcfg !!!!!!  ")) << run.out;
    EXPECT_TRUE(has(run.out, "qordaapp: exiting"));
    EXPECT_FALSE(journal_has(run, "time limit, SIGINT"));
    double closed = time_of(run, "close /dev/keyboard");
    EXPECT_GT(closed, 0);
    EXPECT_LT(closed, 1.0);
    EXPECT_FALSE(journal_has(run, "command recorded: /sbin/poweroff -> 0"));
}

// A device that fails to open: its message, the start-up skips the
// initialisation, and the main loop powers off with code 4 after 800 passes.
TEST(SignalChainStartup, DeviceThatFailsToOpenPowersOffWithCodeFour)
{
    struct Case {
        const char* scenario;
        const char* message;
    } cases[] = {
        {"fail_open /dev/dds\n", "ERROR: openAllDevice: Could not open dds device!\n"},
        {"dds_status 201\n", "ERROR: openAllDevice: Could not open dds device!\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        InstrumentRun run;
        run.root = test_root("chain-fail-open-" + std::to_string(n++));
        run.scenario = c.scenario;
        run.until_s = 30;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << c.scenario;
        EXPECT_TRUE(has(run.out, c.message)) << run.out;
        EXPECT_TRUE(has(run.out, "ERROR: system_init: Could not open a device!\n"));
        // No filter is loaded before the first screen sets up its own.
        EXPECT_FALSE(has(run.out.substr(0, run.out.find("SensorUS_SetMux: muxer set to 1.\n")), "load iir Filter"));
        EXPECT_TRUE(has(run.out, "qordaapp: poweroff 4 command (rc=0) before exiting.\n"));
        EXPECT_TRUE(journal_has(run, "command recorded: /sbin/poweroff -> 0"));
        double off = time_of(run, "command recorded: /sbin/poweroff -> 0");
        EXPECT_GT(off, 8.0);
        EXPECT_LT(off, 10.0);
    }
}

// The IIR bank's open of the AC converter client is the one that ends the
// process, with the client's result as exit code.
TEST(SignalChainStartup, ConverterThatFailsToOpenEndsTheProcess)
{
    InstrumentRun run;
    run.root = test_root("chain-acadc");
    run.scenario = "fail_open /dev/acadc\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(has(run.out, "ERROR: openAllDevice: Could not open acadc device!\n")) << run.out;
    EXPECT_TRUE(has(run.out, "error -1 opening acadc driver.\n"));
}

TEST(SignalChainStartup, WindowThatCannotBeMappedEndsTheProcess)
{
    InstrumentRun run;
    run.root = test_root("chain-map");
    run.scenario = "fail_map on\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.err, "mmap()")) << run.err;
}

TEST(SignalChainStartup, FilterThatDoesNotLoadIsReportedAndStartUpGoesOn)
{
    InstrumentRun run;
    run.root = test_root("chain-iir");
    run.scenario = "iir_corrupt 7\n";
    run.until_s = 2;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "Failed loading IIR coefficents.\n")) << run.out;
    EXPECT_TRUE(journal_has(run, "headphone word 0x0221"));
}

}  // namespace

namespace {

// Confirming the shutdown clears the variable-mixer flag before the loop
// ends with exit code 1.
TEST(SignalChainStartup, ConfirmedShutdownClearsTheVariableMixer)
{
    InstrumentRun run;
    run.root = test_root("chain-confirm");
    run.scenario = "1.0 ON\n1.5 ENTER\n";
    run.until_s = 10;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    auto ev = journal_events(run);
    size_t cleared = position(ev, "variable mixer 0");
    EXPECT_LT(cleared, position(ev, "command recorded: /sbin/poweroff -> 0"));
    EXPECT_GT(time_of(run, "variable mixer 0"), 1.4);
    EXPECT_TRUE(has(run.out, "qordaapp: close pgm 1 command (rc=0) before exiting.\n")) << run.out;
}

}  // namespace
