// The simulated board's numeric settings through the whole program: a known
// setting with a value the board cannot model says so, with its range; an
// unknown one says it is unknown.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScenarioRanges, AValueOutOfRangeIsRefusedWithTheRange)
{
    struct Case {
        const char* line;
        const char* said;  // on standard error, after the line's place
    } cases[] = {
        {"rpm 2147483648", "rpm 2147483648: out of range, rpm <0, or 4.470348391 to 59900000>"},
        {"rpm 1", "rpm 1: out of range, rpm <0, or 4.470348391 to 59900000>"},
        {"tcp_port 70000", "tcp_port 70000: out of range, tcp_port <0 to 65535>"},
        {"eeprom_byte 405 1 256", "eeprom_byte 405 1 256: out of range, eeprom_byte <0 to 2047> <0 to 255>..."},
        {"eeprom_byte 4096 1", "eeprom_byte 4096 1: out of range, eeprom_byte <0 to 2047> <0 to 255>..."},
        {"battery_voltage 4.2x", "battery_voltage 4.2x: out of range, battery_voltage <-1000 to 1000>"},
        {"signal 5 dbuv 60 39000",
         "signal 5 dbuv 60 39000: out of range, signal <1 to 4> dbuv <-1000 to 1000> <0 to 1000000000>"},
        {"file_space -1", "file_space -1: out of range, file_space off or <0 to 9.223372037e+18>"},
        {"analog_busy sometimes", "analog_busy sometimes: out of range, analog_busy off/stuck or <0 to 1000000000>"},
        {"no_such_setting 5", "unknown setting: no_such_setting 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        InstrumentRun run;
        run.root = test_root("scenario-range");
        run.scenario = std::string(c.line) + "\n";
        run.until_s = 2;
        run_instrument(run);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(has(run.err, std::string("line 1: ") + c.said + "\n") ||
                    has(run.err, std::string("scenario:1: ") + c.said + "\n"))
            << run.err;
    }
}

// The ends of the ranges and the settings' own words are taken; a timed
// setting out of range leaves the setting as it was and says why in the
// journal.
TEST(ScenarioRanges, TheEndsOfTheRangesAreTaken)
{
    InstrumentRun run;
    run.root = test_root("scenario-range-ends");
    run.scenario = "rpm 0\nrpm 59900000\ntcp_port 65535\neeprom_byte 2047 255\nfile_space off\nrms_latch off\n"
                   "signal 4 dbuv -1000\nsignal 1 off\n1.0 set rpm 60000000\n";
    run.until_s = 2;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("out of range"), std::string::npos) << run.err;
    EXPECT_TRUE(journal_has(run, "setting refused rpm 60000000: out of range, rpm <0, or 4.470348391 to 59900000>"));
}

}  // namespace
