// The window mapping and FPGA identification of every client module.
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dds.h"
#include "drivers/headphone.h"
#include "drivers/iir.h"
#include "drivers/rms.h"
#include "drivers/sim_fixture.h"

namespace {

// One row per client that checks the FPGA id itself. The result codes differ between clients, so a
// caller cannot read -2 the same way everywhere: for headphone it is a failed mapping, for the
// others here a design that is too old.
struct Module {
    const char* name;
    int (*map)();
    int not_configured;  // result for a wrong core family
    int too_old;  // result for design version 39
    const char* version_text;
};

const Module modules[] = {
    {"rms", rms_fpgamap, -1, -2, "FPGA version must be at least 1.10 (ID = 0x2710027).\n"},
    {"acadc", acadc_fpgamap, -1, -2, "FPGA version must be at least 0.4 (ID = 0x2710027).\n"},
    {"analogcontrol", analogcontrol_fpgamap, -1, -2, "FPGA version must be at least 1.48 (ID = 0x2710027).\n"},
    {"headphone", headphone_fpgamap, -3, -4, "FPGA version must be at least 1.26 (ID = 0x2710027).\n"},
    {"dds", dds_fpgamap, -1, -2, "FPGA version must be at least 0.48 (ID = 0x2710027).\n"},
};

// Nothing is mapped in the set-up, so a test can choose the id or a fault before the first client
// opens.
class FpgaTest : public SimBoardTest {};

TEST_F(FpgaTest, VersionFortyPassesEveryModule)
{
    // The upper half 0x0271 is the core family, the lower half the design version: 0x28 is 40, the
    // lowest that passes.
    ASSERT_TRUE(sim_setting("fpga_id", "0x02710028"));
    for (const Module& m : modules)
        EXPECT_EQ(m.map(), 0) << m.name;
    EXPECT_EQ(iir_open(), 0);
}

TEST_F(FpgaTest, VersionThirtyNineFailsEachModuleWithItsOwnText)
{
    // 0x27 is 39, one below the limit. The messages print the id without its leading zero.
    ASSERT_TRUE(sim_setting("fpga_id", "0x02710027"));
    for (const Module& m : modules) {
        int rc = 0;
        std::string out = stdout_of([&] { rc = m.map(); });
        EXPECT_EQ(rc, m.too_old) << m.name;
        EXPECT_TRUE(has(out, m.version_text)) << m.name << ": " << out;
    }
}

TEST_F(FpgaTest, WrongFamilyIsNotConfigured)
{
    // Version 0x30 is 48 and would pass, so only the family half can cause the refusal.
    ASSERT_TRUE(sim_setting("fpga_id", "0x12340030"));
    for (const Module& m : modules) {
        int rc = 0;
        std::string out = stdout_of([&] { rc = m.map(); });
        EXPECT_EQ(rc, m.not_configured) << m.name;
        EXPECT_TRUE(has(out, "FPGA not configured (ID = 0x12340030).\n")) << m.name;
    }
}

// The IIR bank tests no version of its own, but it opens the AC converter
// client first, and a client that does not open ends the process.
TEST_F(FpgaTest, IirOpenEndsTheProcessWhenTheConverterDoesNotOpen)
{
    // The statement runs in a child process, so the id set there does not reach this one. An exit
    // status keeps eight bits: -2 shows as 254 and -1 as 255, matching the converter client's two
    // refusals.
    EXPECT_EXIT(
        {
            (void)sim_setting("fpga_id", "0x02710027");
            (void)iir_open();
        },
        testing::ExitedWithCode(254), "");
    EXPECT_EXIT(
        {
            (void)sim_setting("fpga_id", "0x12340030");
            (void)iir_open();
        },
        testing::ExitedWithCode(255), "");
}

TEST_F(FpgaTest, FailedMappingReturnsOrEndsTheProcess)
{
    sim_fault_map(true);
    EXPECT_EQ(rms_fpgamap(), -100);
    EXPECT_EQ(headphone_fpgamap(), -2);
    // These four do not return after a failed mapping but exit with 1, so each needs its own child
    // process.
    for (int (*map)() : {acadc_fpgamap, analogcontrol_fpgamap, dds_fpgamap, iir_fpgamap})
        EXPECT_EXIT(
            {
                sim_fault_map(true);
                (void)map();
            },
            testing::ExitedWithCode(1), "");
}

TEST_F(FpgaTest, MissingMemDeviceFailsEveryModule)
{
    sim_fault_open("/dev/mem", true);
    testing::internal::CaptureStderr();
    for (const Module& m : modules)
        EXPECT_EQ(m.map(), -1) << m.name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "Error opening mem device.\n")) << err;
}

TEST_F(FpgaTest, SecondOpenReleasesTheFirstDescriptors)
{
    ASSERT_EQ(acadc_fpgamap(), 0);
    ASSERT_EQ(iir_open(), 0);  // opens the converter client again
    EXPECT_EQ(sim_acadc_opens(), 1u);
    (void)acadc_close();
    // Closing the bank has to succeed although the converter client was already closed just
    // before.
    EXPECT_EQ(iir_close(), 0);  // closes the converter client once
    EXPECT_EQ(sim_acadc_opens(), 0u);
}

}  // namespace
