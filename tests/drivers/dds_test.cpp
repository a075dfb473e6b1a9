// The mixer oscillator client against its driver model.
#include "drivers/dds.h"
#include "drivers/sim_fixture.h"

#include <cerrno>

namespace {

// Each test starts with the simulated board reset by the base fixture and the mixer client already
// mapped, so the bodies go straight to the setters and then read the result back from the driver
// model through the sim_ calls.
class DdsTest : public SimBoardTest {
protected:
    void SetUp() override
    {
        SimBoardTest::SetUp();
        // The base set-up has to come first, because mapping already talks to the simulated
        // driver. The inner ASSERT only leaves the lambda; the outer one checks that a successful
        // mapping prints this one line and nothing else.
        ASSERT_EQ(stdout_of([] { ASSERT_EQ(dds_fpgamap(), 0); }), "properties fetched ok.\n");
    }
};

TEST_F(DdsTest, FrequencyWord)
{
    struct Case {
        int hz;
        uint32_t word;
    } cases[] = {{38400, 39321}, {1000, 1024}, {40000, 40960}, {0, 0}, {38460, 39383}};
    // The word is the frequency times 1.024 with the fraction dropped: 38400 gives 39321.6 and so
    // 39321, 38460 gives 39383.04 and so 39383.
    for (const Case& c : cases) {
        EXPECT_EQ(dds_set_frequency(c.hz), 0);
        EXPECT_EQ(sim_dds_word(), c.word) << c.hz;
    }
}

// The mixer choice travels in register 0x314; the enable bit of the word
// does not survive a frequency change.
TEST_F(DdsTest, DigitalMixerSwitch)
{
    ASSERT_EQ(dds_set_frequency(1000), 0);
    ASSERT_EQ(dds_set_digital_mixer(1), 0);
    EXPECT_EQ(sim_mixer_select(), 0u);
    // 1000 Hz is word 0x400, and switching the digital mixer on adds bit 31. The select register
    // runs the other way round: 0 for digital, 1 for not.
    EXPECT_EQ(sim_dds_word(), 0x80000400u);
    ASSERT_EQ(dds_set_frequency(40000), 0);
    EXPECT_EQ(sim_dds_word(), 40960u);
    ASSERT_EQ(dds_set_digital_mixer(0), 0);
    EXPECT_EQ(sim_mixer_select(), 1u);
}

TEST_F(DdsTest, SwitchRegisterIsWrittenEvenWhenTheRequestFails)
{
    // Starting from select 1 makes the later change to 0 visible.
    ASSERT_EQ(dds_set_digital_mixer(0), 0);
    ASSERT_EQ(sim_mixer_select(), 1u);
    sim_fault_ioctl("/dev/dds", 0x10, EIO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dds_set_digital_mixer(1), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "Unable to retrieve/transfer dds properties information.\n"));
    EXPECT_EQ(sim_mixer_select(), 0u);
    // The first fault is lifted so that the next failure can only come from request 0x30.
    sim_fault_ioctl("/dev/dds", 0x10, 0);
    sim_fault_ioctl("/dev/dds", 0x30, EIO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dds_set_clip_level(65000), -1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "Unable to set dds properties information.\n"));
    EXPECT_EQ(dds_properties.clip_level, 65000u);  // the copy keeps it
    EXPECT_EQ(sim_dds_clip_level(), 0u);
}

TEST_F(DdsTest, EachSetterReachesItsField)
{
    EXPECT_EQ(dds_set_control(0x55), 0);
    EXPECT_EQ(dds_set_clip_level(65000), 0);
    EXPECT_EQ(dds_set_compensation(0x1234), 0);
    EXPECT_EQ(sim_dds_control(), 0x55u);
    EXPECT_EQ(sim_dds_clip_level(), 65000u);
    EXPECT_EQ(sim_dds_compensation(), 0x1234u);
    dds_reg31c_set();
    EXPECT_EQ(sim_variable_mixer(), 1u);
    dds_reg31c_clear();
    EXPECT_EQ(sim_variable_mixer(), 0u);
}

TEST_F(DdsTest, OpenNeedsAPresentCore)
{
    struct Case {
        int16_t status;
        const char* text;
    } cases[] = {
        {201, "dds fpga core not found.\n"},
        {200, "could not mmap buffer memory for mixer data.\n"},
        {7, "unknown error (code = 7).\n"},
    };
    for (const Case& c : cases) {
        // The fetch itself succeeds for each status, so its line is printed before the status is
        // judged and refused.
        sim_dds_status(c.status);
        int rc = 0;
        std::string out = stdout_of([&] { rc = dds_fpgamap(); });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(out, std::string("properties fetched ok.\n") + c.text);
    }
}

TEST_F(DdsTest, PropertiesPrint)
{
    (void)dds_set_frequency(1000);
    std::string out = stdout_of([] { (void)dds_print_properties(); });
    // The frequency is printed as the raw word, 0x400 for 1000 Hz.
    EXPECT_EQ(out,
              "\nDDS Properties\ndriver version\t\t= 1.00\nfpga version\t\t= 1.48\ndds control\t= 0x0\n"
              "frequency\t= 0x400\ncompensation \t= 0x0\nclip level \t= 0x0\n");
}

}  // namespace
