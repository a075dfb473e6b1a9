// The message box's lines by name, the leave-and-re-create pair and the
// route tree's uncalled picture, over the ultrasound screen on the
// simulated board.
#include "measure/sensorus_fixture.h"

#include "db/db_fixture.h"
#include "design_ids.h"
#include "display/structure.h"
#include "gui/infoscreen.h"
#include "gui/popup.h"

namespace {

using InfoScreenPair = SensorUsTest;

TEST_F(InfoScreenPair, TheLinesAreTheBoxsSixTextVariables)
{
    InfoScreen_CreateMessageMenu("one", "two", "three", "four", "five", "six", 1);
    const char* expected[] = {"one", "two", "three", "four", "five", "six"};
    for (int i = 0; i < INFOSCREEN_LINES; ++i)
        EXPECT_STREQ(InfoScreenLines[i], expected[i]);
    EXPECT_EQ(InfoScreenLines[0], GuiVar_InfoScreenLine1);
    EXPECT_EQ(InfoScreenLines[5], GuiVar_InfoScreenLine6);
}

// The ultrasound read-out is left (its slot stops) and later re-created in
// its mode; a screen outside the pair's list prints the unhandled line and
// is neither left nor remembered.
TEST_F(InfoScreenPair, LeavesAndRecreatesTheScreensItKnows)
{
    SensorUS_CreateMenu(1, 0);
    ASSERT_TRUE(sim_event_slot_running(EVENT_READOUT));
    InfoScreen_ExitPreviousMenu();
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    InfoScreen_CreateMessageMenu("", "", "", "", "", "", 1);
    ASSERT_EQ(nav.menu, InfoMenu);
    InfoScreen_BackToOldMenu();
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));

    nav.menu = UserListMenu;
    EXPECT_TRUE(has(printed(InfoScreen_ExitPreviousMenu), "InfoScreen_ExitPreviousMenu: unhandled menu case 30\n"));
    InfoScreen_Reset();
    EXPECT_TRUE(has(printed(InfoScreen_BackToOldMenu), "InfoScreen_BackToOldMenu: unhandled menu case -1\n"));
}

// Structure 113 for 2 s with the timers kept, then the route tree.
TEST_F(InfoScreenPair, Structure113ThenTheRouteTree)
{
    db_set_active_path(ROUTE_DB_PATH);
    dbtest::make_db(ROUTE_DB_PATH,
                    std::string(SQL_ROUTE_TABLES) + "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);");
    ASSERT_EQ(db_open_shared("test"), 0);
    SensorUS_CreateMenu(1, 0);
    Popup_Structure113();
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupStructure113);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
    for (int i = 0; i < 19; ++i) {
        board_sleep_us(100000);
        poll_events_of(1u << EVENT_POPUP);
    }
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupStructure113);
    board_sleep_us(200000);
    poll_events_of(1u << EVENT_POPUP);
    EXPECT_EQ(nav.menu, NodeTreeMenu);
    EXPECT_EQ(db_close_shared(), SQLITE_OK);
}

}  // namespace
