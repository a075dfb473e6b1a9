// The headphone volume: steps, the words sent to the headphone core and
// the bar picture.
#include "drivers/headphone.h"
#include "gui/volume.h"
#include "gui/frame_fixture.h"

namespace {

// Steps the headphone volume and checks the stored value, the last word in the simulator's journal
// and the bars drawn. The volume is an attenuation: 0 is loudest and 63 silent. The sent words
// follow 0x0200 + (63 - volume), so 20 gives 0x022b. The core is mapped before the first volume is
// set, and each test starts from the default of 30.
class Volume : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(headphone_fpgamap(), 0);
        setVolume(VOLUME_DEFAULT);
    }
    void TearDown() override { (void)headphone_fpgaunmap(); }

    static std::string last_word()
    {
        // The journal keeps earlier words too, so the loop runs to its end and the last match
        // wins; without a match the result is empty.
        std::string last;
        for (const std::string& l : sim_journal_lines())
            if (has(l, "headphone word "))
                last = l.substr(l.find("headphone word "));
        return last;
    }

    // Bars drawn in the picture: bar i is filled at its bottom row.
    static int bars()
    {
        int n = 0;
        // Bars are 11 pixels apart and x = 28 lies inside the first, so the last is probed at 28 +
        // 66 = 94.
        for (int i = 0; i < 7; ++i)
            n += pixel(28 + 11 * i, 45);
        return n;
    }
};

TEST_F(Volume, RightStepsLouderToZeroAndStaysThere)
{
    struct Step {
        int32_t volume;
        const char* word;
        int bars;
    } steps[] = {
        {20, "headphone word 0x022b", 5},
        {10, "headphone word 0x0235", 6},
        {0, "headphone word 0x023f", 7},
        {0, "headphone word 0x023f", 7},
    };
    for (const Step& s : steps) {
        // Argument 0 steps 10 louder and 1 steps 10 quieter.
        ChangeVolume(0);
        EXPECT_EQ(GetVolume(), s.volume);
        EXPECT_EQ(last_word(), s.word);
        EXPECT_EQ(bars(), s.bars) << s.volume;
    }
    EXPECT_EQ(dark_pixels(26, 39, 31, 45), 6 * 7);  // the first bar, whole
    EXPECT_EQ(dark_pixels(92, 15, 97, 45), 6 * 31);  // the last, rows 15 to 45
    // Bar heights grow by 4 rows from 7 to 31, and the total leaves no room for other dark pixels
    // in this area.
    EXPECT_EQ(dark_pixels(0, 10, 127, 48), 6 * (7 + 11 + 15 + 19 + 23 + 27 + 31));
}

TEST_F(Volume, LeftFromSixtyClampsAtSilentWithOneBar)
{
    setVolume(60);
    ChangeVolume(1);
    // 60 + 10 would be 70, past the end of the range.
    EXPECT_EQ(GetVolume(), 63);
    EXPECT_EQ(last_word(), "headphone word 0x0200");
    EXPECT_EQ(bars(), 1);
}

TEST_F(Volume, DisableMutesAndEnableRestoresTheVolume)
{
    setVolume(40);
    DisableVolume();
    EXPECT_EQ(last_word(), "headphone word 0x0200");
    // Muting leaves the stored volume alone, which is what EnableVolume restores from.
    EXPECT_EQ(GetVolume(), 40);
    EnableVolume();
    EXPECT_EQ(last_word(), "headphone word 0x0217");
}

TEST_F(Volume, DefaultOffAndTheHatchTestVolumes)
{
    SetVolumeoff();
    EXPECT_EQ(GetVolume(), 63);
    SetDefaultVolume();
    EXPECT_EQ(GetVolume(), 30);
    EXPECT_EQ(last_word(), "headphone word 0x0221");
    EXPECT_EQ(GetBriselVolume(0), 43);
    EXPECT_EQ(GetBriselVolume(1), 10);
    size_t words = sim_journal_lines().size();
    SetBriselVolume(7, 15);  // any non-zero picks volume 1; nothing is sent
    EXPECT_EQ(GetBriselVolume(1), 15);
    EXPECT_EQ(GetVolume(), 15);
    EXPECT_EQ(sim_journal_lines().size(), words);
}

TEST_F(Volume, DebugLinesOfTheStep)
{
    volume_debug_level = 1;
    std::string out = printed([] { ChangeVolume(1); });
    // Reset before the check, as the level is global and would add output to later tests.
    volume_debug_level = 0;
    EXPECT_EQ(out, "ChangeVolume:     Wanted volume=40\n\rChangeVolume:        Set volume=40\n\r");
}

}  // namespace
