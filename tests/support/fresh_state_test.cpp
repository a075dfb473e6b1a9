// The fresh state every test starts from: what one test leaves behind (a
// file under the board's root, a language, a board issue, a picture on the
// display, a pop-up on show, a timer running, a device open, a time zone, a
// stop flag) is gone for the next, and a wait for a key that never comes ends at the board-time bound
// instead of holding up the run.
#include "support/fresh_state.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/deviceblock.h"
#include "core/event.h"
#include "core/exitflag.h"
#include "core/process.h"
#include "core/userparams.h"
#include "display/display_test_support.h"
#include "display/guilib.h"
#include "display/language.h"
#include "gui/popup.h"
#include "gui/volume.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(FreshState, PutsBackWhatATestLeftBehind)
{
    sim_set_root(test_root("fresh-state"));
    ASSERT_EQ(open_event_device(), 0);
    engine_start();
    GuiLib_SelectLanguage(3);
    Language = 3;
    pcb_issue = 7;
    PcbNr = 272100042;
    exit_flag = 1;
    Popup_Stored();
    ASSERT_TRUE(Popup_OnShow());
    ASSERT_GT(dark_pixels(0, 0, 127, 63), 0);
    SetBriselVolume(1, 40);
    setenv("TZ", "Europe/Amsterdam", 1);
    const std::string root = sim_root();
    std::ofstream(board_path("/home/left-behind")) << "x";

    fresh_state();

    EXPECT_NE(sim_root(), root);
    EXPECT_FALSE(std::ifstream(board_path("/home/left-behind")).good());

    EXPECT_EQ(GuiLib_LanguageIndex, 0);
    EXPECT_EQ(Language, 0);
    EXPECT_EQ(pcb_issue, 0);
    EXPECT_EQ(PcbNr, 0);
    EXPECT_EQ(exit_flag, 0u);
    EXPECT_FALSE(Popup_OnShow());
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0);
    EXPECT_EQ(GetBriselVolume(1), 10);
    const char* tz = getenv("TZ");
    EXPECT_TRUE(tz == nullptr || std::string(tz) != "Europe/Amsterdam");
    EXPECT_EQ(sim_now_us(), 0u);
    EXPECT_TRUE(sim_virtual_time());
}

// A loop that waits on its stop flag for a key that never comes: the
// bound's SIGINT ends it, and the test knows that the bound was reached.
TEST(FreshState, AWaitThatNeverEndsStopsAtTheBound)
{
    ASSERT_FALSE(sim_test_bound_reached());
    unsigned passes = 0;
    while (exit_flag == 0 && passes < 1000000) {
        board_sleep_us(100000);
        ++passes;
    }
    EXPECT_EQ(exit_flag, 1u);
    EXPECT_LT(passes, 1000000u);
    EXPECT_TRUE(sim_test_bound_reached());
    // The bound did its work here: the test itself does not fail for it.
    sim_set_test_bound_s(0);
}

}  // namespace
