// The route tree and the measurement list on a route database of 10,000
// nodes and 100,000 measurements (qorda-demo-db's size options): what each
// key costs, and that the lists read in one pass hold the rows the table
// modules' n-th reads give, in their order.
//
// Costs are this thread's CPU time, so a loaded machine does not make them
// fail.  The budgets are the instrument's: 200 ms a key, 50 ms a store.
// Under AddressSanitizer the program's own code runs about three times
// slower (SQLite, a system library, is not instrumented); only there the
// budgets are multiplied, by four.
#include "core/kbled.h"
#include "core/userparams.h"
#include "db/acceleroextended.h"
#include "db/database.h"
#include "db/deviceinfo.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db/wavefile.h"
#include "display/structure.h"
#include "drivers/headphone.h"
#include "gui/frame_fixture.h"
#include "state/measurement.h"
#include "route/measlist.h"
#include "route/nodetree.h"
#include "store/postree.h"
#include "route/survey.h"
#include "store/store.h"
#include "state/surveystate.h"
#include "tools/demo_db.h"
#include "tools/sql_tables.h"
#include "db/db_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using dbtest::exec_sql;
using dbtest::query_int;

#if defined(__SANITIZE_ADDRESS__)
constexpr double BUDGET_FACTOR = 4.0;
#else
constexpr double BUDGET_FACTOR = 1.0;
#endif
constexpr double KEY_BUDGET_MS = 200.0 * BUDGET_FACTOR;
constexpr double STORE_BUDGET_MS = 50.0 * BUDGET_FACTOR;

// The load test part of the sized demo database.
constexpr int32_t LOAD_TEST = 1000;
constexpr int32_t WIDE_MACHINE = 1001;
constexpr int32_t FIRST_POSITION = 1002;
constexpr int32_t BULK_POINT = 3001;  // the first point: 10,003 measurements
constexpr int WIDE_CHILDREN = 1999;

double thread_cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

class RouteAtScale : public FrameTest {
protected:
    const char* db = ROUTE_DB_PATH;
    uint8_t saved_style = 0;

    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(headphone_fpgamap(), 0);
        ASSERT_EQ(kbled_fpgamap(), 0);
        setenv("TZ", "UTC", 1);
        tzset();
        survey_active = 0;
        nav.fcalling_menu = -1;
        dbAccessMode = 0;
        db_set_active_path(ROUTE_DB_PATH);
        const std::string file = board_path(db);
        remove(file.c_str());
        ASSERT_EQ(demo_db_create_sized(file.c_str(), 10000, 100000), 0);
        ASSERT_EQ(db_open_shared("test"), 0);
        NodeTree_ClearBuiltTree();
        treeArrayCount = 0;
        measListCount = 0;
        GuiLib_ScrollActiveLine = 0;
        saved_style = user_menu_style;
        user_menu_style = 1;
        CurrentMeasurementType = USBasic;
        current_meas = UltraBasicMeasurement{};
        current_meas.mes_softid = 0x020A;
        current_meas.mes_rms = 30.0f;
        current_meas.mes_peak = 34.0f;
        current_meas.mes_realpeak = 35.0f;
        current_meas.mes_datetime = 1765800000;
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

    // The handler's CPU time in ms, its output kept out of the test's.
    template <typename F>
    double timed(F f)
    {
        testing::internal::CaptureStdout();
        const double start = thread_cpu_ms();
        f();
        const double spent = thread_cpu_ms() - start;
        (void)testing::internal::GetCapturedStdout();
        return spent;
    }
    int line_of(int32_t id)
    {
        for (int i = 0; i < treeArrayCount; ++i)
            if (treeArray[i].id == id)
                return i;
        return -1;
    }
    // Down to the row of id, each Down within the budget.
    void down_to(int32_t id)
    {
        ASSERT_GE(line_of(id), 0) << id;
        while (GuiLib_ScrollActiveLine < line_of(id))
            EXPECT_LT(timed(NodeTree_HandleBtnDown), KEY_BUDGET_MS);
    }
    // The tree opened to choose a point, with the bulk point's position
    // expanded and the cursor on the bulk point.
    void open_to_bulk_point()
    {
        EXPECT_LT(timed([] { (void)NodeTree_CreateMenu(0); }), KEY_BUDGET_MS);
        down_to(LOAD_TEST);
        EXPECT_LT(timed(NodeTree_HandleBtnRight), KEY_BUDGET_MS);
        down_to(WIDE_MACHINE);
        const double expand = timed(NodeTree_HandleBtnRight);
        EXPECT_LT(expand, KEY_BUDGET_MS) << "expanding " << WIDE_CHILDREN << " children";
        ASSERT_EQ(line_of(FIRST_POSITION + WIDE_CHILDREN - 1), line_of(WIDE_MACHINE) + WIDE_CHILDREN);
        down_to(FIRST_POSITION);
        EXPECT_LT(timed(NodeTree_HandleBtnRight), KEY_BUDGET_MS);
        down_to(BULK_POINT);
    }
};

TEST_F(RouteAtScale, EveryTreeAndListKeyAnswersWithinItsBudget)
{
    open_to_bulk_point();
    EXPECT_LT(timed(NodeTree_HandleBtnRight), KEY_BUDGET_MS) << "opening a list of 10,000";
    ASSERT_EQ(nav.menu, NodeTreeMenuList);
    // The list's limit holds: the first 10,000 of the point's 10,003 rows.
    ASSERT_EQ(measListCount, MEAS_LIST_SIZE);
    EXPECT_EQ(measList[0].mes_id,
              query_int(db, "select min(mes_id) from tbl_tran_measur_ultrabasic where node_id = 3001"));
    EXPECT_EQ(measList[MEAS_LIST_SIZE - 1].mes_id,
              query_int(db,
                        "select mes_id from tbl_tran_measur_ultrabasic where node_id = 3001 order by mes_id "
                        "limit 1 offset 9999"));
    EXPECT_LT(timed(NodeTreeMenuList_HandleBtnDown), KEY_BUDGET_MS);
    EXPECT_LT(timed(NodeTreeMenuList_HandleBtnUp), KEY_BUDGET_MS);
    EXPECT_LT(timed(NodeTreeMenuList_HandleBtnEnter), KEY_BUDGET_MS);  // the detail
    EXPECT_LT(timed(NodeTreeMenuList_HandleBtnEnter), KEY_BUDGET_MS);  // and back
    // Delete the first entry: F2, F2.
    const long first = measList[0].mes_id;
    EXPECT_LT(timed(NodeTreeMenuList_HandleBtnFunction2Down), KEY_BUDGET_MS);
    EXPECT_LT(timed(NodeTreeMenuList_HandleBtnFunction2Down), KEY_BUDGET_MS) << "deleting one of 10,003";
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 3001"), 10002);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where mes_id = " + std::to_string(first)),
              0);
    ASSERT_EQ(measListCount, MEAS_LIST_SIZE);
    EXPECT_NE(measList[0].mes_id, first);
    // Back to the tree, and the machine collapsed again.
    EXPECT_LT(timed(NodeTreeMenuList_HandleBtnFunction1Down), KEY_BUDGET_MS);
    ASSERT_EQ(nav.menu, NodeTreeMenu);
    GuiLib_ScrollActiveLine = static_cast<int16_t>(line_of(WIDE_MACHINE));
    EXPECT_LT(timed(NodeTree_HandleBtnLeft), KEY_BUDGET_MS) << "collapsing " << WIDE_CHILDREN << " children";
    EXPECT_EQ(line_of(FIRST_POSITION), -1);
    EXPECT_EQ(treeArray[line_of(WIDE_MACHINE)].expanded, 0);
}

// With the cursor on the last of the 1,999 positions the list is shown
// again at that line after each change.
TEST_F(RouteAtScale, KeysFarDownAWideLevelAnswerWithinTheBudget)
{
    EXPECT_LT(timed([] { (void)NodeTree_CreateMenu(0); }), KEY_BUDGET_MS);
    down_to(LOAD_TEST);
    EXPECT_LT(timed(NodeTree_HandleBtnRight), KEY_BUDGET_MS);
    down_to(WIDE_MACHINE);
    EXPECT_LT(timed(NodeTree_HandleBtnRight), KEY_BUDGET_MS);
    down_to(FIRST_POSITION + WIDE_CHILDREN - 1);
    EXPECT_LT(timed(NodeTree_HandleBtnRight), KEY_BUDGET_MS) << "expanding the last position";
    EXPECT_EQ(treeArray[GuiLib_ScrollActiveLine].id, FIRST_POSITION + WIDE_CHILDREN - 1);
    EXPECT_LT(timed(NodeTree_HandleBtnLeft), KEY_BUDGET_MS) << "collapsing it";
    EXPECT_LT(timed(NodeTree_HandleBtnUp), KEY_BUDGET_MS);
}

TEST_F(RouteAtScale, AStoreTakesUnderItsBudget)
{
    open_to_bulk_point();
    const double store = timed(NodeTree_HandleBtnEnter);
    EXPECT_LT(store, STORE_BUDGET_MS);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 3001"), 10004);
}

// A survey over the large database: its first point is the bulk point.
// Opening it, the store there and the step to the next point each keep
// their budgets.
TEST_F(RouteAtScale, ASurveyStoreTakesUnderItsBudget)
{
    exec_sql(ROUTE_DB_PATH, "insert into tbl_mast_lists (lst_id, lst_name, df_id, lst_order, lst_spare1, lst_spare2) "
                            "values (900, 'Load round', 0, 9, 0, 0);"
                            "insert into tbl_mast_listnodes (ln_id, lst_id, node_id, ln_order) "
                            "values (900, 900, 3001, 1), (901, 900, 3002, 2);");
    const uint16_t saved_sqlite = pcInformation.sqlite;
    pcInformation.sqlite = 17;  // survey lists of six columns
    survey_state.survey_list_id = 900;
    EXPECT_LT(timed([] { Survey_CreateMenu(0); }), KEY_BUDGET_MS);
    ASSERT_EQ(nav.menu, SurveyMenu);
    ASSERT_EQ(current_measure_node.node_id, BULK_POINT);
    nav.menu = SensorUSMenu;
    const double store = timed([] { (void)NodeTree_StoreMeasurementToNode(current_measure_node); });
    EXPECT_LT(store, STORE_BUDGET_MS);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 3001"), 10004);
    survey_item_increment_request = 1;
    EXPECT_LT(timed(Survey_ReturnToMenu), KEY_BUDGET_MS);
    EXPECT_EQ(survey_state.survey_current_item, 1);
    EXPECT_EQ(current_measure_node.node_id, BULK_POINT + 1);
    survey_active = 0;
    pcInformation.sqlite = saved_sqlite;
}

// The one-pass lists against the table modules' n-th reads, on a point
// whose rows include a refused one, one left out by its flag, and
// recordings with one, no, two and a refused recording row.
class OnePassLists : public dbtest::DbTest {};

TEST_F(OnePassLists, HoldTheRowsOfTheNthReadsInTheirOrder)
{
    exec_sql(db,
             "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
             "insert into tbl_mast_nodes values (2,'Pump',1,1,1);"
             "insert into tbl_mast_nodes values (3,'Static',2,2,1);"
             "insert into tbl_mast_nodes values (4,'Timed',2,2,2);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (3,'0x020A');"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (4,'0x030A');");
    // Basic rows 9, 5 (flag 3), 7 (a text rms), 6, 8, listed in id order.
    const char* basic = "insert into tbl_tran_measur_ultrabasic (mes_id, node_id, mes_flag, mes_softid, mes_rms, "
                        "mes_peak, mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
                        "mes_instserial, mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) "
                        "values ";
    for (const char* row : {"(9, 3, 0, '0x020A', 21.0", "(5, 3, 3, '0x020A', 22.0", "(7, 3, 0, '0x020A', 'loud'",
                            "(6, 3, 0, '0x020A', 24.0", "(8, 3, 0, '0x020A', 25.0"})
        exec_sql(db,
                 std::string(basic) + row +
                     ", 30.0, 40.0, 3, 38400, 1, '2025-11-01 10:00:00', 0, 0, null, '2025-06-01 00:00:00', 31.0, "
                     "0, 0);");
    const char* extended = "insert into tbl_tran_measur_ultraextended (mes_id, node_id, mes_flag, mes_softid, mes_rms, "
                           "mes_peak, mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
                           "mes_instserial, mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_realpeak, mes_recordtime) "
                           "values ";
    for (const char* row : {"(14, 4", "(11, 4", "(12, 4", "(13, 4", "(15, 4"})
        exec_sql(db,
                 std::string(extended) + row +
                     ", 0, '0x030A', 24.5, 31.0, 40.0, 3, 38400, 1, '2025-11-02 09:20:00', 0, 0, null, "
                     "'2025-06-01 00:00:00', 0, 31.5, 10);");
    // Recordings: 11 one, 12 none, 13 two, 14 one, 15 a refused one.
    exec_sql(db,
             "insert into tbl_trans_wavefiles values (1, 11, 4, '/home/recording11.wav', 8000, 80000, 16);"
             "insert into tbl_trans_wavefiles values (2, 13, 4, '/home/recording13.wav', 8000, 80000, 16);"
             "insert into tbl_trans_wavefiles values (3, 13, 4, '/home/recording13b.wav', 8000, 80000, 16);"
             "insert into tbl_trans_wavefiles values (4, 14, 4, '/home/recording14.wav', 16000, 80000, 16);"
             "insert into tbl_trans_wavefiles values (5, 15, 4, '/home/recording15.wav', 'fast', 80000, 16);");

    // What the n-th reads give, row by row.
    std::vector<int32_t> nth_basic;
    testing::internal::CaptureStdout();
    for (int n = 1, count = scanUltraBasicMeasTree(3, db); n <= count; ++n) {
        UltraBasicMeasurement m{};
        if (getUltraBasicMeasFromTree(3, n, db, &m) == 0)
            nth_basic.push_back(m.mes_id);
    }
    std::vector<int32_t> nth_extended;
    for (int n = 1, count = MeasUltraExtended_ScanTree(4, db); n <= count; ++n) {
        UltraExtendedMeasurement m{};
        WaveFileRecord w{};
        if (MeasUltraExtended_GetChildFromParent(4, n, db, &m) == 0 &&
            MeasWave_getItemOnMeasID(m.mes_id, m.node_id, db, &w) == 0)
            nth_extended.push_back(m.mes_id);
    }
    ASSERT_EQ(NodeTreeMenuList_CreateListForNode(3, db), 0);
    std::vector<int32_t> listed_basic;
    for (int i = 0; i < measListCount; ++i)
        listed_basic.push_back(measList[i].mes_id);
    ASSERT_EQ(NodeTreeMenuList_CreateListForNode(4, db), 0);
    std::vector<int32_t> listed_extended;
    for (int i = 0; i < measListCount; ++i)
        listed_extended.push_back(measList[i].mes_id);
    (void)testing::internal::GetCapturedStdout();

    EXPECT_EQ(nth_basic, (std::vector<int32_t>{6, 8, 9}));
    EXPECT_EQ(listed_basic, nth_basic);
    EXPECT_EQ(nth_extended, (std::vector<int32_t>{11, 14}));
    EXPECT_EQ(listed_extended, nth_extended);
    EXPECT_STREQ(measList[1].wave_name, "/home/recording14.wav");
    EXPECT_EQ(measList[1].wave_samplerate, 16000);
}

}  // namespace
