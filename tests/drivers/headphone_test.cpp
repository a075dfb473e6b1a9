// The headphone core's command words and sample rate.
#include "drivers/fpga.h"
#include "drivers/headphone.h"
#include "drivers/sim_fixture.h"

namespace {

// The core is mapped but not yet enabled when a test begins; the first command word has to enable
// it.
class HeadphoneTest : public SimBoardTest {
protected:
    void SetUp() override
    {
        SimBoardTest::SetUp();
        ASSERT_EQ(headphone_fpgamap(), 0);
    }
};

TEST_F(HeadphoneTest, WordSentWhileDisabledEnablesTheCore)
{
    EXPECT_EQ(update_mode(HEADPHONE_MODE_INIT1), 0);
    EXPECT_EQ(update_mode(HEADPHONE_MODE_INIT2), 0);
    EXPECT_EQ(sim_headphone_words(), (std::vector<uint16_t>{0x0304, 0x0221}));
    // The first write carried the enable bit and the word together.
    const auto& w = sim_window_writes();
    // Calling front() on an empty container is undefined, hence the fatal check.
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.front().offset, FPGA_REG_HEADPHONE);
    // The word sits in the upper 16 bits and the enable bit is bit 0. The ready bit is masked out
    // because it is no part of the command.
    EXPECT_EQ(w.front().value & ~HEADPHONE_READY, 0x03040001u);
    // Offset 0 still shows the core family, so no command landed on the id.
    EXPECT_EQ(sim_window_ram_read(0) >> 16, 0x0271u);
}

TEST_F(HeadphoneTest, CoreThatNeverGetsReadyStillGetsTheStrobe)
{
    sim_headphone_never_ready(true);
    int rc = 0;
    std::string out = stdout_of([&] { rc = update_mode(HEADPHONE_MODE_MUTE); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out, "ttimeout waiting HP for state machine to no busy.\n");
    // The flag gathers over all writes, because the strobe need not be the last one.
    bool strobed = false;
    for (const SimRegWrite& w : sim_window_writes())
        strobed |= w.offset == FPGA_REG_HEADPHONE && (w.value & HEADPHONE_SEND);
    EXPECT_TRUE(strobed);
}

TEST_F(HeadphoneTest, CoreThatNeverTakesTheWord)
{
    sim_headphone_never_busy(true);
    int rc = 0;
    // 0x023F - 30 is 0x0221, the same word as HEADPHONE_MODE_INIT2. Here the wait before the
    // strobe succeeds and the wait after it runs out, hence the other message.
    std::string out = stdout_of([&] { rc = update_mode(0x023F - 30); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out, "timeout waiting HP for state machine to busy.\n");
    EXPECT_TRUE(sim_headphone_words().empty());
}

TEST_F(HeadphoneTest, SampleRateDivider)
{
    struct Case {
        int rate;
        int rc;
        unsigned divider;  // afterwards
    } cases[] = {
        {8000, 0, 3},  {16000, 0, 1},  {32000, 0, 0}, {48000, 0, 0},
        {2000, 0, 15}, {1800, -1, 15}, {0, -1, 15},   {-8000, -1, 15},
    };
    for (const Case& c : cases) {
        int rc = 1;
        std::string out = stdout_of([&] { rc = headphone_set_samplerate(c.rate); });
        EXPECT_EQ(rc, c.rc) << c.rate;
        EXPECT_EQ(sim_headphone_divider(), c.divider) << c.rate;
        if (c.rc != 0) {
            EXPECT_EQ(out, "No valid sample rate " + std::to_string(c.rate) + "!\n");
        }
    }
}

TEST_F(HeadphoneTest, DisableClearsTheEnableBitOnly)
{
    (void)update_mode(HEADPHONE_MODE_INIT2);
    (void)headphone_set_samplerate(8000);
    headphone_disable();
    const auto& w = sim_window_writes();
    // Word 0x0221 and divider 3, which sits from bit 4 up as 0x30, both stay; only bit 0 is gone.
    EXPECT_EQ(w.back().value & ~HEADPHONE_READY, 0x02210030u);
}

}  // namespace
