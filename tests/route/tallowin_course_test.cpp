// The lubrication assistant's course past a level below the point's Alert
// threshold: "NO LUBE NEEDED!" asks for a message first (Measure, a
// narrative), then offers the two modes; F2 greases guided from Add grease,
// F3 opens the free mode's bar graph.  Through its keys on the simulated
// board with a real route database.
#include "route/tallowin_fixture.h"

#include "display/structure.h"
#include "support/text.h"

#include <string>

namespace {

struct ModeCase {
    const char* name;
    void (*key)();
    int32_t action;
    uint16_t structure;
    int32_t free_mode;
    const char* add_grease;  // the add-grease line ("" untouched)
};

const ModeCase mode_cases[] = {
    {"F2GreasesGuided", [] { Gui_HandleBtnFuction2Down(); }, TallowinAddGrease, GuiStruct_LubeAddGrease, 0,
     "ADD 2 SHOTS (4.0 g)"},
    {"F3OpensTheFreeMode",
     [] {
         Gui_HandleBtnFuction3Down();
         Gui_HandleBtnFuction3Up();
     },
     TallowinFreeMode, GuiStruct_LubeFreeMode, 1, ""},
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class TallowinNoLubeNeeded : public Tallowin, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TallowinNoLubeNeeded, AMessageThenTheModeChosen)
{
    const ModeCase& c = GetParam();
    alarmtest::add_header(ROUTE_DB_PATH, 1, "Lube", AlarmQuantityRms, "0x0222", static_cast<int>(POINT));
    alarmtest::add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdAlert, "45.5");
    dbtest::exec_sql(ROUTE_DB_PATH, "insert into tbl_mast_event_narratives values (1, 'Bearing quiet', 1);");
    levels("40.0\n39.0,38.0\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    ASSERT_EQ(p.action, TallowinAlarmNotTriggered);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_LubeAlarmNotTriggered);

    // Neither mode before the message.
    Gui_HandleBtnFuction2Down();
    Gui_HandleBtnFuction3Down();
    Gui_HandleBtnFuction3Up();
    Gui_HandleBtnEnterDown();
    EXPECT_EQ(p.action, TallowinAlarmNotTriggered);

    Gui_HandleBtnMeasureDown();
    ASSERT_EQ(nav.menu, NarrativeListMenu);
    Gui_HandleBtnEnterDown();  // the narrative, stored as the point's event
    run_timers(3000);  // back to the assistant: the modes offered
    ASSERT_EQ(nav.menu, TallowinMenu);
    EXPECT_EQ(p.action, TallowinAlarmNotTriggered2);
    EXPECT_EQ(p.message_request, 0);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_LubeAlarmNotTriggered2);
    Gui_HandleBtnEnterDown();  // Enter alone chooses no mode
    EXPECT_EQ(p.action, TallowinAlarmNotTriggered2);

    c.key();
    EXPECT_EQ(p.action, c.action);
    EXPECT_EQ(GuiLib_CurrentStructure, c.structure);
    EXPECT_EQ(p.free_mode, c.free_mode);
    EXPECT_EQ(p.guided, 1 - c.free_mode);
    if (*c.add_grease) {
        EXPECT_STREQ(GuiVar_Tallowin_AddGrease, c.add_grease);
    }
    EXPECT_EQ(p.step, c.free_mode ? 0 : 1);
    EXPECT_EQ(dbtest::query_int(ROUTE_DB_PATH, "select count(*) from tbl_mast_events where nar_id = 1"), 1);
}

INSTANTIATE_TEST_SUITE_P(Lubrication, TallowinNoLubeNeeded, ::testing::ValuesIn(mode_cases),
                         [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

}  // namespace
