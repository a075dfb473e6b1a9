// The screens no key of the program opens (the recording test, the battery
// learning screen, the invalid-database notice) come back as they were
// after the low-battery picture or the power-down warning covered them:
// the same picture, still the screen on show, its keys acting on it.  In
// this process through the frame, as the program has no road to them.
#include "core/battery.h"
#include "core/exitflag.h"
#include "display/guilib.h"
#include "drivers/dds.h"
#include "gui/FunctionMenu.h"
#include "gui/battery.h"
#include "gui/frame_fixture.h"
#include "gui/lowbattery.h"
#include "gui/notices.h"
#include "gui/powerdown.h"
#include "gui/recordingtest.h"
#include "support/covered_screen.h"

#include <string>

namespace {

struct Cover {
    const char* name;
    void (*show)();
    void (*close)();
};

const Cover covers[] = {
    {"low-battery", LowBattery_ShowLow, LowBattery_Close},
    {"power-down", WarningAutoPowerDownEvent, AutoPowerDown_CancelWarning},
};

struct Unreached {
    const char* name;
    MenuId menu;
    void (*open)();
    void (*key)();  // a key on the screen after the picture
    bool (*acted)();  // what that key did
};

const Unreached screens[] = {
    // Left: the system information.
    {"recording-test", RecordingTestMenu, RecordingTest_CreateMenu, Gui_HandleBtnArrowLeftDown,
     [] { return nav.menu == SystemInfo1Screen; }},
    // F2 starts the logger.
    {"battery-learning", BatteryLearningMenu, BatteryLearning_CreateMenu, Gui_HandleBtnFuction2Down,
     [] { return battery_logger_running == 1 && nav.menu == BatteryLearningMenu; }},
    // The shutdown request is still armed: the notice's ON confirms it.
    {"invalid-database", InvalidDatabaseMenu, InvalidDatabase_CreateMenu, Gui_HandleBtnPowerOnDown,
     [] { return exit_flag == 1 && exit_reason == EXIT_OPERATOR; }},
};

class CoveredUnreachedScreen : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(ds2438_open(), 0);
        ASSERT_EQ(dds_fpgamap(), 0);  // the notice sets the clip level
        exit_flag = 0;
        exit_reason = 0;
    }
    void TearDown() override
    {
        BatteryScreens_Reset();
        (void)ds2438_close();
        (void)dds_close();
        exit_flag = 0;
        exit_reason = 0;
        exit_confirm = 0;
    }
};

TEST_F(CoveredUnreachedScreen, ComesBackAsItWasAndItsKeysActOnIt)
{
    for (const Cover& c : covers) {
        for (const Unreached& s : screens) {
            SCOPED_TRACE(std::string(s.name) + " under " + c.name);
            Screens_Reset();
            exit_flag = 0;
            exit_reason = 0;
            const std::string opened = printed(s.open);
            ASSERT_EQ(nav.menu, s.menu) << opened;
            const CoveredPanels p = cover_with(c.show, c.close);
            ASSERT_NE(p.covered, p.before);
            EXPECT_FALSE(has(p.printed, "unknown return menu")) << p.printed;
            EXPECT_EQ(nav.menu, s.menu);
            EXPECT_EQ(p.after, p.before);
            (void)printed(s.key);
            EXPECT_TRUE(s.acted());
        }
    }
}

}  // namespace
