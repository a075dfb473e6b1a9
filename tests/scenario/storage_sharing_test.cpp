// Lending the storage to a PC through the whole program: the companion
// tools' signals, the 200 ms check, the power-down while lent.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* POWEROFF_2 = "qordaapp: poweroff 2 command (rc=0) before exiting.\n";

TEST(StorageSharingRun, LentAndGivenBack)
{
    InstrumentRun run;
    run.root = test_root("usb_lend");
    run.scenario = "1.0 signal USR2\n3.0 signal USR1\n";
    run.until_s = 5;
    run_instrument(run);
    const size_t on = run.out.find("USB ON\n"), off = run.out.find("USB OFF\n");
    ASSERT_NE(on, std::string::npos) << run.out;
    ASSERT_NE(off, std::string::npos) << run.out;
    EXPECT_LT(on, off);
    EXPECT_EQ(count_of(run.out, "USB ON\n"), 1);
    // Shutdown after the return closes the shared connection again.
    EXPECT_TRUE(has(run.out.substr(off), "database close OK!!!\n")) << run.out;
}

TEST(StorageSharingRun, LendAndReturnBetweenTwoChecksAreNotSeen)
{
    InstrumentRun run;
    run.root = test_root("usb_blink");
    run.scenario = "1.0001 signal USR2\n1.0002 signal USR1\n";
    run.until_s = 3;
    run_instrument(run);
    EXPECT_FALSE(has(run.out, "USB ON")) << run.out;
    EXPECT_FALSE(has(run.out, "USB OFF")) << run.out;
    EXPECT_TRUE(has(run.out, "database close OK!!!\n"));  // access mode 0 to the end
}

// The factory power-down time is ten minutes: while lent it does not come;
// given back, it applies again from the return.
TEST(StorageSharingRun, NoPowerDownWhileLent)
{
    InstrumentRun run;
    run.root = test_root("usb_powerdown");
    run.scenario = "1.0 signal USR2\n900 signal USR1\n";
    run.until_s = 1600;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "USB OFF\n")) << run.out;
    EXPECT_TRUE(has(run.out, POWEROFF_2)) << run.out;
    // The warning comes ten minutes after the return, not before it.
    const size_t off = run.out.find("USB OFF\n");
    EXPECT_EQ(count_of(run.out, " AutoPowerDown Menu/smenu"), 1);
    EXPECT_LT(off, run.out.find(" AutoPowerDown Menu/smenu"));
}

// A shutdown while lent keeps the user's power-down minutes: the next
// start powers down after ten minutes.
TEST(StorageSharingRun, ShutdownWhileLentKeepsThePowerDownSetting)
{
    InstrumentRun run;
    run.root = test_root("usb_shutdown_lent");
    run.scenario = "1.0 signal USR2\n";
    run.until_s = 3;
    run_instrument(run);
    ASSERT_TRUE(has(run.out, "USB ON\n")) << run.out;
    EXPECT_FALSE(has(run.out, "database close OK!!!")) << run.out;  // not shared while lent

    run.scenario = "";
    run.until_s = 700;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, POWEROFF_2)) << run.out;
}

}  // namespace
