// Key LED register words through the simulated FPGA window.
#include "core/kbled.h"

#include "support/board_fixture.h"

namespace {

// Drives the key LED through its presets, single-channel writers and sweep, then reads back the
// word that reached the simulated FPGA register. The colour bytes are active low, 0xFF being dark,
// and stand in the order red, blue, green above a low byte of 0. A failed mapping in SetUp skips
// the test body, so each test begins with the window mapped and the LED off.
class KbledTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(kbled_fpgamap(), 0);
    }
};

TEST_F(KbledTest, MapSwitchesTheLedOff)
{
    EXPECT_EQ(sim_kbled_register(), 0xFFFFFF00u);
    EXPECT_STREQ(sim_kbled_colour(), "off");
}

TEST_F(KbledTest, ColourWords)
{
    // A preset level n becomes the byte 255 - 2n: 127 gives 0x01 and 50 gives 155, or 0x9B. Level
    // 128 would fall below zero and comes out dark, as 0xFF.
    struct Case {
        void (*preset)(int);
        int n;
        uint32_t word;  // red, blue, green, 0
        const char* colour;
    } cases[] = {
        {kbled_set_red, 0, 0xFFFFFF00u, "off"},         {kbled_set_red, 127, 0x01FFFF00u, "red"},
        {kbled_set_green, 127, 0xFFFF0100u, "green"},   {kbled_set_green, 128, 0xFFFFFF00u, "off"},
        {kbled_set_blue, 127, 0xFF01FF00u, "blue"},     {kbled_set_blue, 50, 0xFF9BFF00u, "blue"},
        {kbled_set_cyan, 127, 0xFF010100u, "cyan"},     {kbled_set_magenta, 127, 0x0101FF00u, "magenta"},
        {kbled_set_yellow, 127, 0x01FF0100u, "yellow"}, {kbled_set_white, 127, 0x01010100u, "white"},
    };
    for (const Case& c : cases) {
        c.preset(c.n);
        EXPECT_EQ(sim_kbled_register(), c.word) << std::hex << c.word;
        EXPECT_STREQ(sim_kbled_colour(), c.colour);
    }
    kbled_set_orange();
    EXPECT_EQ(sim_kbled_register(), 0xC8FFF500u);
    EXPECT_STREQ(sim_kbled_colour(), "orange");
    kbled_off();
    EXPECT_EQ(sim_kbled_register(), 0xFFFFFF00u);
}

TEST_F(KbledTest, SingleChannelWritersKeepTheOthers)
{
    kbled_off();
    kbled_set_green_value(0);  // clears bit 8, unlike the colour writes
    EXPECT_EQ(sim_kbled_register(), 0xFFFF0000u);
    kbled_set_red_value(0x12);
    kbled_set_blue_value(0x34);
    EXPECT_EQ(sim_kbled_register(), 0x12340000u);
    // 300 is held at 255 (0xFF), not cut to its low byte, which would be 0x2C.
    kbled_set_blue_value(300);  // truncated
    EXPECT_EQ(sim_kbled_register(), 0x12FF0000u);
}

TEST_F(KbledTest, SweepRestoresTheRegister)
{
    kbled_set_orange();
    kbled_test_sweep();
    EXPECT_EQ(sim_kbled_register(), 0xC8FFF500u);
}

TEST_F(KbledTest, IdentificationFailuresStillLeaveAWorkingLed)
{
    (void)kbled_fpgaunmap();
    // A refused identification returns an error but keeps the window mapped, so colour writes
    // still arrive.
    ASSERT_TRUE(sim_setting("fpga_id", "0x1234002A"));
    EXPECT_EQ(kbled_fpgamap(), -1);
    kbled_set_red(127);
    EXPECT_EQ(sim_kbled_register(), 0x01FFFF00u);
    (void)kbled_fpgaunmap();

    ASSERT_TRUE(sim_setting("fpga_id", "0x0271001E"));  // version 30
    EXPECT_EQ(kbled_fpgamap(), -2);
    kbled_set_green(127);
    EXPECT_EQ(sim_kbled_register(), 0xFFFF0100u);
}

TEST_F(KbledTest, UnmappedWindowIsNeverWritten)
{
    kbled_set_blue(127);
    (void)kbled_fpgaunmap();
    kbled_set_red(127);
    kbled_set_green_value(0);
    kbled_test_sweep();
    EXPECT_EQ(sim_kbled_register(), 0xFF01FF00u);

    // Here -1 means there is no window at all, so kbled_off must leave the blue word standing.
    sim_fault_open("/dev/mem", true);
    EXPECT_EQ(kbled_fpgamap(), -1);
    kbled_off();
    EXPECT_EQ(sim_kbled_register(), 0xFF01FF00u);
}

}  // namespace
