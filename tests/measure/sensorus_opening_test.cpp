// The ultrasound screen's opening on the internal sensor hands the panel
// one picture: where it sets the free-running read-out up twice (once for
// the channel, once at its end), the first picture is drawn over before
// the panel sees it.
#include "measure/sensorus_fixture.h"

#include "display/guilib.h"
#include "display/structure.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

std::vector<std::array<uint8_t, 1024>> handed;

void keep_handed()
{
    std::array<uint8_t, 1024> picture{};
    std::copy(GuiDisplayBuffer, GuiDisplayBuffer + picture.size(), picture.begin());
    handed.push_back(picture);
}

class SensorUsOpening : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        internal_signal(0.05 / 100.0);
        handed.clear();
        GuiLib_SetRefreshSink(keep_handed);
    }
    void TearDown() override
    {
        GuiLib_SetRefreshSink(nullptr);
        survey_active = 0;
    }
};

TEST_F(SensorUsOpening, EachWayOfOpeningHandsThePanelOnePicture)
{
    struct Case {
        int32_t mode;
        int32_t survey;
        const char* what;
    } cases[] = {
        {0, 0, "mode 0: the read-out set up for the channel and again at the end"},
        {1, 1, "mode 1 in a survey: the same"},
        {1, 0, "mode 1 outside a survey: set up for the channel only"},
    };
    for (const Case& c : cases) {
        handed.clear();
        survey_active = c.survey;
        SensorUS_CreateMenu(1, c.mode);
        ASSERT_EQ(handed.size(), 1u) << c.what;
        // The panel's picture is the screen as the opening leaves it.
        EXPECT_TRUE(std::equal(handed[0].begin(), handed[0].end(), GuiDisplayBuffer)) << c.what;
        EXPECT_EQ(nav.menu, SensorUSMenu) << c.what;
        EXPECT_EQ(nav.smenu, StatiqueSMenu) << c.what;
    }
    // Nothing stays held: the next refresh goes to the panel.
    handed.clear();
    GuiLib_RefreshScreen();
    EXPECT_EQ(handed.size(), 1u);
}

}  // namespace
