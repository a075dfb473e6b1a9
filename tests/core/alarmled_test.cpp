// The alarm result on the key LED, through the simulated FPGA window.
#include "core/alarmled.h"

#include "core/kbled.h"
#include "support/board_fixture.h"

namespace {

class AlarmLedTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(kbled_fpgamap(), 0);
    }
};

TEST_F(AlarmLedTest, EachResultLevelHasItsColour)
{
    struct Case {
        int32_t level;
        uint32_t word;  // red, blue, green, 0
        const char* colour;
    } cases[] = {
        {2, 0xFF01FF00u, "blue"},  // unchanged: the colour set before
        {3, 0xC8FFF500u, "orange"}, {4, 0xFFAFFF00u, "blue"},  // intensity 40
        {5, 0xAFFFFF00u, "red"},  // intensity 40
        {7, 0xFFFFFF00u, "off"},    {0, 0xFFFFFF00u, "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        kbled_set_blue(127);
        SetAlarmLed(c.level);
        EXPECT_EQ(sim_kbled_register(), c.word) << std::hex << sim_kbled_register();
        EXPECT_STREQ(sim_kbled_colour(), c.colour);
    }
}

}  // namespace
