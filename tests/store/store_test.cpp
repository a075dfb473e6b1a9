// The measurement store on a real route database, inside the main loop on
// the simulated board: the store runs from a timer callback as it runs from
// a key handler, and the pop-ups and question boxes it opens take their
// keys and timers from the board.
#include "app/dbopening.h"
#include "core/kbled.h"
#include "core/event.h"
#include "db/node.h"
#include "display/structure.h"
#include "gui/popup.h"
#include "state/measurement.h"
#include "store/store.h"
#include "state/surveystate.h"
#include "tools/sql_tables.h"

#include "db/db_fixture.h"
#include "gui/frame_fixture.h"
#include "support/scoped_tz.h"

#include <cmath>
#include <optional>

namespace {

using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

// SetUp writes both ids as literals in its SQL, as children of node 10001, so a change here has to
// be made there too.
constexpr int32_t POINT = 10002;  // its ultrasound point (0x020A)
constexpr int32_t TEMP_POINT = 10003;  // its temperature point (0x0901)

// What the store left when its call returned.
struct Outcome {
    int32_t result;
    uint16_t structure;  // the screen structure on show
    // nav.old_menu as the call left it, which the tests read as the screen the user goes back to.
    int32_t old_menu;
    int increment;
    std::string led;
};
// These two stand at namespace scope because the timer callback in store_in_loop captures nothing
// and can reach them only as globals. SetUp resets both, so no test sees the values of the one
// before.
Outcome outcome;
MeasureNode point_of_call;

class StoreTest : public FrameTest {
protected:
    // Empty until SetUp fills it after the base class has run its own set-up. It is destroyed with
    // the fixture object, which is after TearDown.
    std::optional<ScopedTz> zone;  // put back after the test
    void SetUp() override
    {
        FrameTest::SetUp();
        zone.emplace("Europe/Amsterdam");
        dbAccessMode = 0;
        db_set_active_path(ROUTE_DB_PATH);
        exec_sql(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        // The third column is the parent: Plant (10000) holds Pump 1 (10001), which holds both
        // points. The event tests depend on this chain. The soft_id texts are what the store
        // compares a measurement with.
        exec_sql(ROUTE_DB_PATH,
                 "insert into tbl_mast_nodes values (10000, 'Plant', NULL, 1, 1);"
                 "insert into tbl_mast_nodes values (10001, 'Pump 1', 10000, 1, 1);"
                 "insert into tbl_mast_nodes values (10002, 'US', 10001, 2, 1);"
                 "insert into tbl_mast_nodes values (10003, 'Temp', 10001, 2, 2);"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (10002, '0x020A');"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (10003, '0x0901');");
        // The tables and rows are in place before the shared connection opens. If either assertion
        // fails, the test body is skipped but TearDown still runs.
        ASSERT_EQ(db_open_shared("test"), 0);
        ASSERT_EQ(kbled_fpgamap(), 0);
        survey_active = 0;
        tallowin_survey_active = 0;
        survey_item_increment_request = 0;
        // No calling menu. The return-screen test sets 41 here to get a different way back.
        nav.fcalling_menu = -1;
        nav.menu = NodeTreeMenu;
        outcome = {};
        point_of_call = MeasureNode{};
        point_of_call.node_id = POINT;
        point_of_call.soft_id = 0x020A;
        // The default measurement matches POINT, so a test that changes nothing gets a store that
        // succeeds. Tests of a refusal or another kind change the soft id or
        // CurrentMeasurementType.
        current_meas = UltraBasicMeasurement{};
        current_meas.mes_softid = 0x020A;
        current_meas.mes_rms = 41.8f;
        current_meas.mes_peak = 43.0f;
        current_meas.mes_realpeak = 47.0f;
        current_meas.mes_datetime = 1766150000;
        CurrentMeasurementType = USBasic;
    }
    void TearDown() override
    {
        (void)kbled_fpgaunmap();
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
        survey_active = 0;
    }

    // Runs the store now, outside the main loop.
    void store_now()
    {
        // The globals are copied straight after the call. No loop runs here, so no timer or key
        // comes between the store and the copies, and a pop-up it opened is still on show.
        outcome.result = NodeTree_StoreMeasurementToNode(point_of_call);
        outcome.structure = GuiLib_CurrentStructure;
        outcome.old_menu = nav.old_menu;
        outcome.increment = survey_item_increment_request;
        outcome.led = sim_kbled_colour();
    }
    // Runs the store 0.5 s into a main loop that ends at end_s.
    std::string store_in_loop(const std::string& keys, double end_s = 4.0)
    {
        (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
            // The state is copied inside the callback, since later timers and keys in the same
            // loop may close the box or change the menu before run() returns.
            outcome.result = NodeTree_StoreMeasurementToNode(point_of_call);
            outcome.structure = GuiLib_CurrentStructure;
            outcome.old_menu = nav.old_menu;
            outcome.increment = survey_item_increment_request;
            outcome.led = sim_kbled_colour();
        });
        return run(keys + std::to_string(end_s) + " signal INT\n");
    }
    long rows(const char* table, int32_t node)
    {
        return query_int(ROUTE_DB_PATH,
                         std::string("select count(*) from ") + table + " where node_id=" + std::to_string(node));
    }
};

TEST_F(StoreTest, AnUltrasoundMeasurementIsWrittenUnderThePointAndStoredIsShown)
{
    std::string out = store_in_loop("");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.structure, 88);  // the "Stored" picture is on show
    EXPECT_EQ(outcome.old_menu, static_cast<int32_t>(SensorUSMenu));
    EXPECT_EQ(rows("tbl_tran_measur_ultrabasic", POINT), 1);
    // No where clause is needed, as the table holds just the one row. The number 0x020A is stored
    // as text with its leading zero.
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select mes_softid from tbl_tran_measur_ultrabasic"), "0x020A");
    EXPECT_EQ(current_meas.node_id, POINT);
    EXPECT_EQ(outcome.led, "off");
    EXPECT_TRUE(has(out, "insert measurement connected to NodeID 10002 with time"));
}

TEST_F(StoreTest, AfterTheOpeningTheFirstStoreCompilesNoStatementItKeeps)
{
    // The point has alarm limits of every kind, so that the store runs the
    // whole alarm check: absolute levels, a safe zone and a relative limit
    // on the reference the PC keeps.
    exec_sql(ROUTE_DB_PATH,
             "insert into tbl_mast_alarmheader values (1, 'Bearing', 0, '0x020A', '', 0, 0);"
             "insert into tbl_mast_alarminnode (ah_id, node_id) values (1, 10002);"
             "insert into tbl_mast_absolutealarm (ah_id, al_id, threshold, valid_on) values (1, 3, 40.0, 1), "
             "(1, 5, 60.0, 1);"
             "insert into tbl_mast_safealarm (ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
             "values (1, 10.0, 90.0, 1, 1);"
             "insert into tbl_mast_relativealarm (det_id, ah_id, is_refvalue, refval_id) values (1, 1, 1, NULL);"
             "insert into tbl_mast_relativelevels (det_id, rl_type, warning_value, danger_value) "
             "values (1, 1, 20.0, 50.0);"
             "insert into tbl_mast_relative_values (node_id, ah_id, latest_value) values (10002, 1, 30.0);");
    // As at start-up: the list set, then the connection opened.
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    dbopening_set(ROUTE_DB_PATH);
    ASSERT_EQ(db_open_shared("test"), 0);
    // The baseline is taken after the opening, so what the opening itself compiled is already
    // counted and any difference below comes from the store.
    const int64_t compiles = db_kept_compiles();
    const int kept = db_kept_count();
    (void)store_in_loop("");
    // Replaced by an empty list before the checks, so that this test's list does not stay set for
    // the tests that follow.
    db_set_opening_list("", {});
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(rows("tbl_tran_measur_ultrabasic", POINT), 1);
    EXPECT_EQ(outcome.structure, 90);  // the alert's question
    // SetUp's mes_rms of 41.8 lies above the absolute level 40.0 but below 60.0, inside the zone
    // from 10.0 to 90.0, and 11.8 above the kept reference of 30.0.
    EXPECT_EQ(current_meas.alarm_flag, 1);
    // Both figures are needed: a statement dropped and compiled again would leave the number kept
    // unchanged but raise the number of compiles.
    EXPECT_EQ(db_kept_compiles(), compiles);
    EXPECT_EQ(db_kept_count(), kept);
}

// POINT carries 0x020A, and none of the soft ids set in the loop equals it, so each kind is
// refused. The kind decides only how the refusal is shown.
TEST_F(StoreTest, APointOfAnotherSensorTypeRefusesTheMeasurement)
{
    struct Case {
        MeasurementType type;
        bool popup;  // refused with the wrong-point picture, else the message box
    } cases[] = {{USBasic, true}, {InternalTemp, false}, {InternalRpm, false}, {QvkBasic, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CurrentMeasurementType = c.type;
        current_meas.mes_softid = 0x0212;
        current_temp_meas.mes_softid = 0x0901;
        current_rpm_meas.mes_softid = 0x0802;
        // Cleared in each round, so that a value left by the previous kind cannot satisfy the
        // checks.
        survey_item_increment_request = 0;
        outcome = {};
        std::string out = printed([this] { store_now(); });
        // A result of 0 therefore does not mean that a row was written; the row counts after the
        // loop show that none was.
        EXPECT_EQ(outcome.result, 0);  // the point's node was read
        EXPECT_EQ(outcome.old_menu, static_cast<int32_t>(NodeTreeMenu));
        EXPECT_EQ(outcome.increment, 0);
        if (c.popup) {
            EXPECT_EQ(outcome.structure, 112);
        } else {
            EXPECT_EQ(outcome.structure, 30);  // the message box
            EXPECT_STREQ(GuiVar_InfoScreenLine3, "Wrong measurement node");
            EXPECT_STREQ(GuiVar_InfoScreenLine4, "Measurement store failed!");
        }
        EXPECT_TRUE(has(out, "EndPoint is not correct softid!"));
    }
    EXPECT_EQ(rows("tbl_tran_measur_ultrabasic", POINT), 0);
    EXPECT_EQ(rows("tbl_tran_measur_tempbasic", POINT), 0);
}

// Without a survey the way back is the sensor's own menu and no increment is requested. In a
// survey it is SurveyMenu with an increment of 1, unless the calling menu is 41: the third case
// then expects TallowinMenu, still with the increment.
TEST_F(StoreTest, ReturnScreensFollowTheKindTheSurveyAndTheCaller)
{
    struct Case {
        MeasurementType type;
        int survey;
        int32_t calling;
        int32_t point;
        uint32_t softid;
        MenuId back;
        int increment;
    } cases[] = {
        {USBasic, 0, -1, POINT, 0x020A, SensorUSMenu, 0},
        {USBasic, 1, -1, POINT, 0x020A, SurveyMenu, 1},
        {USBasic, 1, 41, POINT, 0x020A, TallowinMenu, 1},
        {InternalTemp, 0, -1, TEMP_POINT, 0x0901, TempMenu, 0},
        {InternalTemp, 1, -1, TEMP_POINT, 0x0901, SurveyMenu, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " survey " << c.survey << " caller " << c.calling);
        CurrentMeasurementType = c.type;
        survey_active = c.survey;
        survey_item_increment_request = 0;
        nav.fcalling_menu = c.calling;
        point_of_call.node_id = c.point;
        point_of_call.soft_id = c.softid;
        // Only the temperature cases need this record; the ultrasound cases reuse the measurement
        // from SetUp.
        current_temp_meas.mes_softid = 0x0901;
        current_temp_meas.mes_rms = 45.0f;
        current_temp_meas.mes_datetime = 1766150000;
        outcome = {};
        store_now();
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.old_menu, static_cast<int32_t>(c.back));
        EXPECT_EQ(outcome.increment, c.increment);
    }
    // One row for each of the two temperature cases. Both carry the same mes_datetime, so an equal
    // time does not replace the earlier row.
    EXPECT_EQ(rows("tbl_tran_measur_tempbasic", TEMP_POINT), 2);
}

TEST_F(StoreTest, AFailedInsertShowsTheQueryErrorAndReturnsToTheTree)
{
    // Only the measurement table goes. The node tables stay, so the point is still found and the
    // failure comes at the insert.
    exec_sql(ROUTE_DB_PATH, "drop table tbl_tran_measur_ultrabasic;");
    std::string out = store_in_loop("", 1.0);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.structure, 30);  // the message box
    EXPECT_EQ(outcome.old_menu, static_cast<int32_t>(NodeTreeMenu));
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Query error");
    EXPECT_STREQ(GuiVar_InfoScreenLine4, "Measurement store failed!");
    EXPECT_TRUE(has(out, "insert query failed.\n"));
}

TEST_F(StoreTest, AFailureInASurveyLeavesTheKeysThatCloseTheBox)
{
    survey_active = 1;
    exec_sql(ROUTE_DB_PATH, "drop table tbl_tran_measur_ultrabasic;");
    // The box stays until a key; Enter closes it only when keys are enabled.
    std::string out = store_in_loop("1.5 ENTER\n", 3.0);
    EXPECT_EQ(outcome.result, -1);
    // Copied at 0.5 s, before Enter at 1.5 s, so the box is still on show here. That the key
    // closed it is seen from the printed menu change below.
    EXPECT_EQ(outcome.structure, 30);  // the message box
    EXPECT_TRUE(has(out, "Back to menu/smenu : 28,"));  // the survey screen
}

// The point is 10002, but the event row gets its parent 10001, while current_event keeps the point
// itself in ep_node_id.
TEST_F(StoreTest, EventsAreWrittenForTheParentOfThePoint)
{
    CurrentMeasurementType = Event;
    current_event = EventLogRecord{};
    snprintf(current_event.event_desc, sizeof current_event.event_desc, "Bearing noise");
    current_event.nar_id = 3;
    current_event.event_date = 1766150000;
    std::string out = store_in_loop("", 1.0);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.structure, 88);
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select node_id from tbl_mast_events"), "10001");
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select event_desc from tbl_mast_events"), "Bearing noise");
    EXPECT_EQ(current_event.ep_node_id, POINT);
}

TEST_F(StoreTest, AnEventForAMissingNodeShowsTheParentBox)
{
    CurrentMeasurementType = Event;
    // SetUp inserts no node with this id, so the parent lookup fails and the store returns -1.
    point_of_call.node_id = 424242;
    std::string out = store_in_loop("", 1.0);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.structure, 30);  // the message box
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Could not find parent");
    EXPECT_STREQ(GuiVar_InfoScreenLine4, "of measure node");
    EXPECT_STREQ(GuiVar_InfoScreenLine5, "Event store failed.");
    EXPECT_TRUE(has(out, "Could not load node with ID 424242)"));
}

// The call returns 0 even though it stores nothing. Only the printed line and the empty table show
// the refusal.
TEST_F(StoreTest, StoringAnEventNeedsTheEventKind)
{
    CurrentMeasurementType = USBasic;
    std::string out = printed([] { EXPECT_EQ(NodeTree_StoreEventToNode(POINT), 0); });
    EXPECT_TRUE(has(out, "Unknown measurement to store."));
    EXPECT_EQ(query_int(ROUTE_DB_PATH, "select count(*) from tbl_mast_events"), 0);
}

// CurrentMeasurementType is still USBasic from SetUp, so a caller of NodeTree_StoreMessage need
// not select the event kind first. The text is looked up by narrative id 7, and the row goes to
// the parent, as for other events.
TEST_F(StoreTest, AReadyMadeMessageCarriesTheNarrativeText)
{
    exec_sql(ROUTE_DB_PATH, "insert into tbl_mast_event_narratives values (7, 'Lubrication Needed', 1);");
    std::string out = printed([] { EXPECT_EQ(NodeTree_StoreMessage(POINT, 7), 0); });
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select event_desc from tbl_mast_events"), "Lubrication Needed");
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select nar_id from tbl_mast_events"), "7");
    EXPECT_EQ(query_text(ROUTE_DB_PATH, "select node_id from tbl_mast_events"), "10001");
    EXPECT_TRUE(has(out, "NodeTree_StoreMessage: messageid: 7. Current time"));
}

TEST_F(StoreTest, TankTestIntervalRowsGoToThePlaceholderWithoutChecks)
{
    exec_sql(ROUTE_DB_PATH, SQL_TANKTEST_TABLES);
    current_meas.mes_flag = 1;
    current_meas.mes_softid = 0x0512;
    // The placeholder -1000 has no row in the node table, and its soft_id is zero while the
    // measurement has 0x0512. A node lookup or soft id check would refuse this store. The mes_flag
    // of 1 set above has to come back as 0.
    MeasureNode scratch{};
    scratch.node_id = -1000;
    EXPECT_EQ(NodeTree_StoreQVKMeasurementToNode(scratch), 0);
    EXPECT_EQ(current_meas.node_id, -1000);
    EXPECT_EQ(current_meas.mes_flag, 0);
}

}  // namespace
