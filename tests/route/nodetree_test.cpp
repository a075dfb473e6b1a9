// The route tree screen: building and reopening the tree, browsing with
// the keys of the simulated board, the error screens, and choosing or
// creating the point of the measurement on hand.
#include "core/usbshare.h"
#include "route/nodetree.h"
#include "core/event.h"

#include "core/kbled.h"
#include "core/userparams.h"
#include "db/database.h"
#include "db/db_seam.h"
#include "display/structure.h"
#include "drivers/headphone.h"
#include "gui/IconMenu.h"
#include "gui/frame_fixture.h"
#include "state/measurement.h"
#include "route/measlist.h"
#include "route/alarm_fixture.h"
#include "route/route_fixture.h"
#include "store/point.h"
#include "store/alarm_check.h"
#include "store/store.h"
#include "state/surveystate.h"
#include "tools/sql_tables.h"

#include "design_ids.h"

#include "support/scoped_tz.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

// The reads of a point's settings rows on the shared connection.
int count_settings_reads(unsigned, void* reads, void* stmt, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql != nullptr && std::strcmp(sql, MEASNODE_SQL_ROW_OF_NODE) == 0)
        ++*static_cast<int*>(reads);
    return 0;
}

class NodeTreeScreen : public FrameTest {
protected:
    std::optional<ScopedTz> zone;  // put back after the test
    const char* db = ROUTE_DB_PATH;
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(headphone_fpgamap(), 0);
        ASSERT_EQ(kbled_fpgamap(), 0);
        zone.emplace("Europe/Amsterdam");
        survey_active = 0;
        nav.fcalling_menu = -1;
        dbAccessMode = 0;
        db_set_active_path(ROUTE_DB_PATH);
        remove(board_path(db).c_str());
        dbtest::make_db(db, SQL_ROUTE_TABLES);
        exec_sql(db, routetest::TREE_SQL);
        ASSERT_EQ(db_open_shared("test"), 0);
        NodeTree_ClearBuiltTree();
        treeArrayCount = 0;
        GuiLib_ScrollActiveLine = 0;
        saved_style = user_menu_style;
        user_menu_style = 1;
        CurrentMeasurementType = USBasic;
        current_meas = UltraBasicMeasurement{};
        current_meas.mes_softid = 0x0210;
        current_meas.mes_rms = 30.0f;
        current_meas.mes_datetime = 1766150000;
        current_measure_node = MeasureNode{};
        // Opened over the free-running ultrasound screen.
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
    }
    void TearDown() override
    {
        user_menu_style = saved_style;
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
        (void)kbled_fpgaunmap();
        (void)headphone_fpgaunmap();
    }
    uint8_t saved_style = 0;
    // Opens the tree as the main menu's route tree icon does.
    void open_browsing()
    {
        printed([] {
            IconMenu_CreateMenu(1, Icon_Menu_nodetree, 1);
            IconMenu_HandleBtnEnter();
        });
    }
    void open_choosing()
    {
        printed([] { (void)NodeTree_CreateMenu(0); });
    }
    int line_of(int64_t id)
    {
        for (int i = 0; i < treeArrayCount; ++i)
            if (treeArray[i].id == id)
                return i;
        return -1;
    }
    void cursor_to(int64_t id)
    {
        printed([&] {
            while (GuiLib_ScrollActiveLine < line_of(id))
                NodeTree_HandleBtnDown();
        });
    }
    void key(void (*handler)()) { printed(handler); }
    // An event chosen from the narrative list, the tree opened for it and
    // the cursor on Fan (a node without tree children).
    void event_on_fan()
    {
        CurrentMeasurementType = Event;
        current_event = EventLogRecord{};
        current_event.nar_id = 3;
        snprintf(current_event.event_desc, sizeof current_event.event_desc, "%s", "Leaking seal");
        current_event.event_date = 1766150000;
        open_choosing();
        key(NodeTree_HandleBtnRight);
        cursor_to(14);
    }
    // Presses and releases each key in turn, 200 ms apart, then ends the run.
    std::string press(const std::string& names)
    {
        std::string scenario;
        double t = 1.0;
        size_t at = 0;
        while (at < names.size()) {
            size_t end = names.find(' ', at);
            if (end == std::string::npos)
                end = names.size();
            std::string k = names.substr(at, end - at);
            char line[64];
            snprintf(line, sizeof line, "%.2f %s\n%.2f %s_UP\n", t, k.c_str(), t + 0.05, k.c_str());
            scenario += line;
            t += 0.2;
            at = end + 1;
        }
        char last[32];
        snprintf(last, sizeof last, "%.2f signal INT\n", t + 0.5);
        return run(scenario + last);
    }
    // Enter on point 12 (Bearing) with a danger over the reading, the question
    // answered no: the reads of the point's settings rows in the store.
    int settings_reads_of_a_store_with_an_alarm()
    {
        alarmtest::add_header(db, 1, "Bearing RMS", AlarmQuantityRms, "0x0210", 12);
        alarmtest::add_absolute(db, 1, AlarmLevelIdDanger, "20.0");
        open_choosing();
        key(NodeTree_HandleBtnRight);
        cursor_to(11);
        key(NodeTree_HandleBtnRight);
        cursor_to(12);
        int reads = 0;
        static uint16_t answered = 0;
        answered = 0;
        EXPECT_EQ(sqlite3_trace_v2(sharedDbHandle, SQLITE_TRACE_STMT, count_settings_reads, &reads), SQLITE_OK);
        // The question waits for its answer in a key loop of its own: Enter
        // answers no.
        (void)start_event(EVENT_SENSOR_READOUT, 100, 1, [] {
            NodeTree_HandleBtnEnter();
            answered = GuiLib_CurrentStructure;
        });
        (void)run("0.5 ENTER\n0.55 ENTER_UP\n1.0 signal INT\n");
        EXPECT_EQ(sqlite3_trace_v2(sharedDbHandle, 0, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 12"), 1);
        EXPECT_EQ(answered, GuiStruct_PopupAnswerNo);
        return reads;
    }
};

TEST_F(NodeTreeScreen, BrowsingWithTheKeys)
{
    open_browsing();
    EXPECT_EQ(nav.menu, NodeTreeMenu);
    EXPECT_EQ(tree_view_mode, 1);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Plant");
    // Right expands Hall, Down twice to Fan, Enter on Pump expands it.
    std::string out = press("RIGHT DOWN ENTER");
    ASSERT_EQ(treeArrayCount, 6);  // Hall Pump Bearing Motor Fan Yard
    EXPECT_EQ(treeArray[1].expanded, 1);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Hall");
    // Enter on the expanded Pump collapses it again; Left on a collapsed
    // row does nothing.
    key(Gui_HandleBtnEnterDown);
    key(Gui_HandleBtnArrowLeftDown);
    EXPECT_EQ(treeArrayCount, 4);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 1);
    EXPECT_EQ(compare_golden("route_tree_browsing"), "");
}

TEST_F(NodeTreeScreen, RightOnAPointOpensItsMeasurementsAndF1ComesBack)
{
    open_browsing();
    press("RIGHT DOWN RIGHT DOWN DOWN RIGHT");
    EXPECT_EQ(nav.menu, NodeTreeMenuList);
    EXPECT_EQ(measListNodeId, 13);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Hall\\Pump\\Motor");
    key(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(nav.menu, NodeTreeMenu);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 3);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Hall\\Pump");
    // F1 on the tree goes back to the main menu it was opened from.
    key(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_nodetree);
}

TEST_F(NodeTreeScreen, ReopeningKeepsExpansionsAndCursorWithoutReadingTheRoot)
{
    open_browsing();
    press("RIGHT DOWN DOWN");
    exec_sql(db, "delete from tbl_mast_nodes where node_id = 1;");
    nav.menu = SensorUSMenu;
    open_browsing();
    EXPECT_EQ(nav.menu, NodeTreeMenu);
    EXPECT_EQ(treeArrayCount, 4);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 2);
    EXPECT_STREQ(GuiVar_NodeTreePath, "\\Hall");
}

// While the PC shares the storage it may have changed the tree: the list
// is read again.
TEST_F(NodeTreeScreen, ReopeningWhileTheStorageIsSharedReadsTheTreeAgain)
{
    open_browsing();
    press("RIGHT DOWN DOWN");
    exec_sql(db, "delete from tbl_mast_nodes where node_id = 1;");
    nav.menu = SensorUSMenu;
    set_usb_alone(0);
    std::string out = printed([] { (void)NodeTree_CreateMenu(1); });
    set_usb_alone(1);
    EXPECT_TRUE(has(out, "error getting root node!")) << out;
}

TEST_F(NodeTreeScreen, ADatabaseWithoutRootGoesBackToTheUltrasoundScreen)
{
    exec_sql(db, "delete from tbl_mast_nodes where node_id = 1;");
    std::string out = printed([] { (void)NodeTree_CreateMenu(1); });
    EXPECT_TRUE(has(out, "error getting root node!"));
    EXPECT_EQ(nav.old_menu, SensorUSMenu);
    EXPECT_TRUE(sim_event_slot_running(EVENT_POPUP));  // the no-route picture
}

TEST_F(NodeTreeScreen, ADatabaseWithoutNodeTableShowsTheErrorScreen)
{
    // The root is still readable through the connection, but the file has
    // no node table of its own.
    ASSERT_EQ(sqlite3_exec(sharedDbHandle, "create temp table tbl_mast_nodes as select * from main.tbl_mast_nodes;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    exec_sql(db, "drop table tbl_mast_nodes;");
    std::string out = printed([] { (void)NodeTree_CreateMenu(1); });
    EXPECT_TRUE(has(out, "Error reading nodes (rc=-1)"));
    EXPECT_EQ(nav.menu, NodeExceptionMenu);
    EXPECT_EQ(compare_golden("route_tree_no_database"), "");
    press("DOWN");
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_nodetree);
}

TEST_F(NodeTreeScreen, EnterOnANodeWithOnlyOtherPointsCreatesAPointForTheSensor)
{
    current_meas.mes_softid = 0x0211;
    open_choosing();
    key(NodeTree_HandleBtnRight);  // Hall
    cursor_to(11);  // Pump: points 0x0210 and 0x0802 only
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_nodes where node_parentid = 11 and node_key = 2"), 3);
    EXPECT_EQ(query_text(db,
                         "select soft_id from tbl_mast_categorydetail where node_id ="
                         " (select max(node_id) from tbl_mast_nodes)"),
              "0x0211");
    long created = query_int(db, "select max(node_id) from tbl_mast_nodes");
    EXPECT_EQ(current_measure_node.node_id, created);
    EXPECT_EQ(current_measure_node.soft_id, 0x0211u);
    EXPECT_EQ(
        query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = " + std::to_string(created)), 1);
    EXPECT_EQ(GuiLib_CurrentStructure, 88);  // "Stored"
}

// Node ids beyond 32 bits, as a PC application may give them, stay whole
// from the tree to the new point's rows.
TEST_F(NodeTreeScreen, APointCreatedUnderAnIdBeyond32BitsKeepsItsId)
{
    exec_sql(db, "insert into tbl_mast_nodes values (3000000000,'Far',10,1,3);");
    current_meas.mes_softid = 0x0211;
    open_choosing();
    key(NodeTree_HandleBtnRight);  // Hall
    cursor_to(3000000000);
    ASSERT_EQ(treeArray[GuiLib_ScrollActiveLine].id, 3000000000);
    key(NodeTree_HandleBtnEnter);
    const long created = query_int(db, "select max(node_id) from tbl_mast_nodes");
    EXPECT_EQ(created, 3000000001);
    EXPECT_EQ(query_int(db, "select node_parentid from tbl_mast_nodes where node_id = 3000000001"), 3000000000);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_categorydetail where node_id = 3000000001"), 1);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_categorydetail where node_id < 0"), 0);
    EXPECT_EQ(current_measure_node.node_id, 3000000001);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 3000000001"), 1);
    EXPECT_EQ(GuiLib_CurrentStructure, 88);  // "Stored"
}

TEST_F(NodeTreeScreen, EnterOnANodeWithTreeChildrenRefusesToCreateAPoint)
{
    open_choosing();
    std::string out = printed([] { NodeTree_HandleBtnEnter(); });  // Hall: tree children, no point
    EXPECT_EQ(nav.menu, InfoMenu);
    // The box breaks a line too wide for the panel onto the next one.
    EXPECT_STREQ(GuiVar_InfoScreenLine2, "Tree node has tree childs");
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Cannot create meas. node");
    EXPECT_STREQ(GuiVar_InfoScreenLine4, "here");
    EXPECT_STREQ(GuiVar_InfoScreenLine5, "Measurement store failed!");
    EXPECT_EQ(nav.old_menu, NodeTreeMenu);
    // The box alone ends the action: no multi-child picture follows it.
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_nodes"), 10);
}

TEST_F(NodeTreeScreen, AnExistingPointIsChosenForItsSensor)
{
    open_choosing();
    key(NodeTree_HandleBtnRight);
    cursor_to(11);
    key(NodeTree_HandleBtnEnter);  // 0x0210 is Bearing's
    EXPECT_EQ(current_measure_node.node_id, 12);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_nodes"), 10);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 12"), 1);
}

TEST_F(NodeTreeScreen, EnterOnAPointStoresThere)
{
    open_choosing();
    key(NodeTree_HandleBtnRight);
    cursor_to(11);
    key(NodeTree_HandleBtnRight);
    cursor_to(12);
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 12"), 1);
    EXPECT_EQ(GuiLib_CurrentStructure, 88);
    // The store collapsed the point's parent: Pump's branch is read again
    // when it is next expanded.
    EXPECT_EQ(treeArray[line_of(11)].expanded, 0);
    EXPECT_EQ(line_of(12), -1);
    // A point of another sensor type refuses it.
    current_meas.mes_softid = 0x0211;
    NodeTree_ClearBuiltTree();
    nav.menu = SensorUSMenu;
    open_choosing();
    key(NodeTree_HandleBtnRight);
    cursor_to(11);
    key(NodeTree_HandleBtnRight);
    cursor_to(12);
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 12"), 1);
}


// A store with an alarm to come reads the point's settings once in the
// key: the look-up of the point serves the alarm check too.
TEST_F(NodeTreeScreen, AStoreReadsThePointsSettingsOnceForItsAlarmCheck)
{
    EXPECT_EQ(settings_reads_of_a_store_with_an_alarm(), 1);
}

// A point of two settings rows is checked by the check's own read, as
// where nothing was read before it.
TEST_F(NodeTreeScreen, APointOfTwoSettingsRowsIsReadAgainForItsAlarmCheck)
{
    exec_sql(db, "insert into tbl_mast_categorydetail (node_id, soft_id) values (12,'0x0210');");
    EXPECT_EQ(settings_reads_of_a_store_with_an_alarm(), 2);
}

TEST_F(NodeTreeScreen, AnEventOnANodeWithoutTreeChildrenIsWrittenForIt)
{
    event_on_fan();
    nav.preview_menu = SensorUSMenu;  // the screen the narrative list was opened over
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_events where node_id = 14"), 1);
    EXPECT_EQ(GuiLib_CurrentStructure, 88);
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(SensorUSMenu));  // "Stored" goes back there
    // Hall has tree children: choose further down.
    GuiLib_ScrollActiveLine = 0;
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(GuiLib_CurrentStructure, 94);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_events"), 1);
}

TEST_F(NodeTreeScreen, AnEventThatCannotBeWrittenShowsTheFailureNotStored)
{
    event_on_fan();
    nav.preview_menu = SensorUSMenu;
    exec_sql(db, "drop table tbl_mast_events;");
    key(NodeTree_HandleBtnEnter);
    EXPECT_NE(GuiLib_CurrentStructure, 88);  // not "Stored"
    EXPECT_EQ(nav.menu, static_cast<int32_t>(InfoMenu));
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Event query error.");
    EXPECT_STREQ(GuiVar_InfoScreenLine1, "");
    EXPECT_STREQ(GuiVar_InfoScreenLine4, "");
    // The box leads back to the tree to choose again.
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(NodeTreeMenu));
}

TEST_F(NodeTreeScreen, ASmartTankProbeOnAChosenPointTakesThePointsCode)
{
    exec_sql(db,
             "insert into tbl_mast_nodes values (15,'Probe',10,2,3);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (15,'0x0276');");
    current_meas.mes_softid = 0x0212;
    open_choosing();
    key(NodeTree_HandleBtnRight);
    cursor_to(15);
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(current_meas.mes_softid, 0x0276u);
    EXPECT_EQ(current_measure_node.node_id, 15);
    EXPECT_EQ(query_text(db, "select mes_softid from tbl_tran_measur_ultrabasic where node_id = 15"), "0x0276");
}

TEST_F(NodeTreeScreen, TankReferenceMeasurementsGoUnderTheReferenceNode)
{
    exec_sql(db,
             "insert into tbl_mast_nodes values (40,'Ref',14,5,1);"
             "insert into tbl_mast_nodes values (41,'Test',14,6,2);"
             "insert into tbl_mast_nodes values (42,'RefPoint',40,2,1);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (42,'0x0210');");
    CurrentMeasurementType = QvkBasic;
    open_choosing();
    key(NodeTree_HandleBtnRight);
    cursor_to(14);  // Fan, a tree node: its first child of key 5
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(current_measure_node.node_id, 42);
    // On a tank test node of key 6 it is refused.
    NodeTree_ClearBuiltTree();
    nav.menu = SensorUSMenu;
    open_choosing();
    key(NodeTree_HandleBtnRight);
    cursor_to(14);
    key(NodeTree_HandleBtnRight);
    cursor_to(41);
    current_measure_node = MeasureNode{};
    key(NodeTree_HandleBtnEnter);
    EXPECT_EQ(current_measure_node.node_id, 0);
    EXPECT_EQ(GuiLib_CurrentStructure, 112);
    EXPECT_EQ(nav.old_menu, NodeTreeMenu);
    // After two seconds the tree comes back, choosing a point.
    tree_view_mode = 1;
    run("2.5 signal INT\n");
    EXPECT_EQ(nav.menu, NodeTreeMenu);
    EXPECT_EQ(tree_view_mode, 0);
}

TEST_F(NodeTreeScreen, ATankIntervalReadingThroughANodeIsStoredUnderTheRaisedCode)
{
    // Fan has an interval node whose point expects the smart probe's code
    // raised by 100 (0x0512 becomes 0x0576); two readings wait for it.
    exec_sql(db, SQL_TANKTEST_TABLES);
    exec_sql(db,
             "insert into tbl_mast_nodes values (41,'Test',14,6,2);"
             "insert into tbl_mast_nodes values (43,'TestPoint',41,2,1);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (43,'0x0576');"
             "insert into tbl_tran_measur_qvktestbasic (node_id, mes_softid, mes_peak, mes_datetime) values "
             "(-1000, '0x0512', 51.0, '2026-04-01 10:00:00'), (-1000, '0x0512', 55.0, '2026-04-01 10:00:04');");
    CurrentMeasurementType = QvkTest;
    current_meas.mes_softid = 0x0512;
    for (int32_t row : {14, 41}) {  // the tree node, then the interval node itself
        SCOPED_TRACE(row);
        NodeTree_ClearBuiltTree();
        nav.menu = SensorUSMenu;
        current_measure_node = MeasureNode{};
        open_choosing();
        key(NodeTree_HandleBtnRight);  // Hall
        cursor_to(14);
        if (row == 41) {
            key(NodeTree_HandleBtnRight);
            cursor_to(41);
        }
        std::string out = printed([] { NodeTree_HandleBtnEnter(); });
        EXPECT_EQ(out.find("EndPoint is not correct softid"), std::string::npos) << out;
        EXPECT_EQ(current_measure_node.node_id, 43);
        EXPECT_EQ(current_meas.mes_softid, 0x0576u);
        EXPECT_EQ(GuiLib_CurrentStructure, 88);  // "Stored"
    }
    // The first store took the waiting readings under the point's summary.
    EXPECT_EQ(query_text(db, "select mes_softid from tbl_tran_measur_qvktestsummary where node_id = 43"), "0x0576");
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = 43"), 2);
}

TEST_F(NodeTreeScreen, InsertTakesOnlyBasicKinds)
{
    std::string out = printed([] { EXPECT_EQ(InsertEP2nodetree(USExtended, 11, MeasureNode{}), -1); });
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_STREQ(GuiVar_InfoScreenLine2, "Measurement type 1 not");
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "supported");
    EXPECT_STREQ(GuiVar_InfoScreenLine4, "No auto measurement node");
    EXPECT_STREQ(GuiVar_InfoScreenLine5, "creation");
}

TEST_F(NodeTreeScreen, InsertCreatesThePointFromTheTemplate)
{
    current_meas.mes_softid = 0x0211;
    MeasureNode templ{};
    templ.recordtime = 7;
    templ.soft_id = 0x0210;
    exec_sql(db, "insert into tbl_pc_information values (1, 1, 0, 20, 0, 0, '2024-01-01 00:00:00');");
    std::string out = printed([&] { EXPECT_EQ(InsertEP2nodetree(USBasic, 11, templ), 1); });
    EXPECT_TRUE(has(out, "created epnode"));
    int32_t id = static_cast<int32_t>(query_int(db, "select max(node_id) from tbl_mast_nodes"));
    EXPECT_EQ(current_meas.node_id, id);
    EXPECT_EQ(current_ext_meas.basic_node_id, id);
    EXPECT_EQ(query_text(db, "select soft_id from tbl_mast_categorydetail where node_id = " + std::to_string(id)),
              "0x0211");
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = " + std::to_string(id)),
              1);
}

TEST_F(NodeTreeScreen, TankIntervalWrappersWorkOnTheDatabaseInUse)
{
    exec_sql(db, SQL_TANKTEST_TABLES);
    EXPECT_EQ(NodeTree_CleanQvkIntervalMeasurements(), 0);
    EXPECT_DOUBLE_EQ(NodeTree_GetQvkIntervalRecords(-1000), 0.0);
}

TEST(NodeTreeHex, ReadsHexadecimalTexts)
{
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0x0212", 0x212},
        {"1aF", 0x1AF},
        {"0X10zz", 16},
        {"", 0},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(xtoi(c.text), c.value) << c.text;
        testing::internal::GetCapturedStdout();
    }
}

}  // namespace
