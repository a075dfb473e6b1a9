// Board identity memory client on the simulated DS2431.
#include "core/ds2431.h"

#include "support/board_fixture.h"

namespace {

// Reads the board identity memory through its client, with the simulated chip supplying the data
// or failing on request. Each test sets the chip up, calls a read and checks the outputs or the
// printed text. SetUp opens the device, as a read on a closed one returns -1.
class Ds2431Test : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(ds2431_open(), 0);
    }
};

TEST_F(Ds2431Test, ReadsTheIdentityWrittenInProduction)
{
    // The code and the kernel number are set here; the other three expected values are the
    // simulated chip's own.
    ASSERT_TRUE(sim_setting("identity_code", "0x1122334455667788"));
    ASSERT_TRUE(sim_setting("identity_kernel", "2637"));
    uint64_t code = 0;
    int32_t issue = 0, kernel = 0, fpga = 0, uboot = 0;
    ASSERT_EQ(ds2431_read_identity(&code, &issue, &kernel, &fpga, &uboot), 0);
    EXPECT_EQ(code, 0x1122334455667788ull);
    EXPECT_EQ(issue, 3);
    EXPECT_EQ(kernel, 2637);
    EXPECT_EQ(fpga, 42);
    EXPECT_EQ(uboot, 201);
}

TEST_F(Ds2431Test, FailedReadLeavesTheOutputsAndTheNextReadSucceeds)
{
    ASSERT_TRUE(sim_setting("identity_fail", "once"));
    // Sevens are markers: a failed read must leave the outputs as they were. The second call shows
    // that one failure does not block later reads.
    uint64_t code = 7;
    int32_t issue = 7, kernel = 7, fpga = 7, uboot = 7;
    EXPECT_EQ(ds2431_read_identity(&code, &issue, &kernel, &fpga, &uboot), -202);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(kernel, 7);
    EXPECT_EQ(ds2431_read_identity(&code, &issue, &kernel, &fpga, &uboot), 0);
    EXPECT_EQ(kernel, 2636);
}

TEST_F(Ds2431Test, RequestFailureAndClosedDevice)
{
    sim_fault_ioctl("/dev/ds2431", 1, 5);
    uint64_t code = 0;
    EXPECT_EQ(ds2431_read_id(&code), -1);
    // The fault is lifted before the close, so the second -1 can come only from the closed device.
    sim_fault_ioctl("/dev/ds2431", 1, 0);
    (void)ds2431_close();
    EXPECT_EQ(ds2431_read_id(&code), -1);
}

TEST_F(Ds2431Test, DumpPrintsTheDriverVersionAndTheIdentityBytes)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(ds2431_dump_properties(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("driver version = 1.05\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status = present and working.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("data[0] = 0x2D (Onewire family code, should be 0x2D)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("data[7] = 0xA5 (CRC)\n"), std::string::npos) << out;
}

TEST_F(Ds2431Test, RawReadGivesTheFirstEightBytes)
{
    // The raw read shows memory contents, not the identity bytes of the dump: address 0 holds 0x1,
    // while data[0] there is 0x2D.
    testing::internal::CaptureStdout();
    ASSERT_EQ(ds2431_read_raw(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("read data 0x1 at 0x00.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("read data 0xff at 0x07.\n"), std::string::npos) << out;
}

}  // namespace
