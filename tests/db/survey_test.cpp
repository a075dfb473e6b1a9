// Survey lists, due lines and path texts on real database files.
#include "db/survey.h"

#include "db/deviceinfo.h"
#include "db/timestamp.h"
#include "db_fixture.h"

#include <cstring>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;

namespace {

void fixed_now(char* buffer, size_t size) { snprintf(buffer, size, "%s", "2026-03-10 12:00:00"); }

// A plant three levels deep with points of several kinds, and two lists.
const char* ROUTE = "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values "
                    "(1, 'Plant', NULL, 0, 1), (2, 'Hall', 1, 1, 1), (3, 'Pump', 2, 1, 1), "
                    "(10, 'US point', 3, 2, 1), (11, 'Temp point', 3, 2, 2), (12, 'Speed point', 3, 2, 3), "
                    "(13, 'Timed point', 3, 2, 4), (14, 'Unknown kind', 3, 2, 5), (15, 'No interval', 3, 2, 6);"
                    "insert into tbl_mast_categorydetail (node_id, cat_intervel, intervel_type, soft_id) values "
                    "(10, 1, 2, '0x020A'), (11, 2, 1, '0x0903'), (12, 3, 0, '0x0802'), (13, 1, 3, '0x030A'), "
                    "(14, 1, 1, '0x0F01'), (15, 0, 0, '0x0C01');"
                    "insert into tbl_mast_lists (lst_id, lst_name, df_id, lst_order, lst_spare1, lst_spare2) values "
                    "(1, 'Weekly round', 0, 2, 0, 0), (2, 'A list name longer than twenty-nine', 7, 1, 0, 0);"
                    "insert into tbl_mast_listnodes (ln_id, lst_id, node_id, ln_order) values "
                    "(21, 1, 10, 6), (22, 1, 11, 5), (23, 1, 12, 4), (24, 1, 13, 3), (25, 1, 14, 2), (26, 1, 15, 1);";

}  // namespace

class SurveyTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db_neighbours.time_stamp_text = fixed_now;
        pcInformation.sqlite = 17;
    }
    void TearDown() override
    {
        db_neighbours.time_stamp_text = nullptr;
        DbTest::TearDown();
    }
};

TEST_F(SurveyTest, ListsAndLinesInTheirOrderInEitherAccessMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        exec_sql(db, ROUTE);
        if (mode == 2)
            lend_storage();
        EXPECT_EQ(MeasSurveyList_GetCount(db), 2);
        SurveyList list{};
        ASSERT_EQ(MeasSurveyList_getItem(1, &list, db), 0);
        EXPECT_EQ(list.lst_id, 2);
        EXPECT_EQ(list.df_id, 7);
        EXPECT_STREQ(list.lst_name, "A list name longer than twent");
        ASSERT_EQ(MeasSurveyList_getItem(2, &list, db), 0);
        EXPECT_STREQ(list.lst_name, "Weekly round");
        EXPECT_EQ(MeasSurveyList_getItem(3, &list, db), -1);
        EXPECT_EQ(MeasSurveyList_getItem(0, &list, db), -1);

        EXPECT_EQ(MeasSurvey_GetCountForList(1, db), 6);
        int total = 0;
        int32_t ids[4] = {};
        EXPECT_EQ(MeasSurvey_ScanTree(1, &total, 4, ids, db), 4);
        EXPECT_EQ(total, 6);
        EXPECT_EQ(ids[0], 26);
        EXPECT_EQ(ids[3], 23);
        SurveyItem item{};
        ASSERT_EQ(MeasSurvey_getSurveyItem(1, 0, &item, db), 0);
        EXPECT_EQ(item.ln_id, 26);
        EXPECT_EQ(item.node_id, 15);
        EXPECT_EQ(MeasSurvey_getSurveyItem(1, 6, &item, db), -1);
        ASSERT_EQ(MeasSurvey_getSurveyItembyline_id(1, 22, &item, db), 0);
        EXPECT_EQ(item.node_id, 11);
        EXPECT_EQ(MeasSurvey_getSurveyItembyline_id(2, 22, &item, db), -1);
        ASSERT_EQ(MeasSurvey_getSurveyItemOnID(24, &item, db), 0);
        EXPECT_EQ(item.node_id, 13);
    }
}

TEST_F(SurveyTest, ConditionalSurveyTakesTheLinesThatFallDue)
{
    exec_sql(db, ROUTE);
    // Ultrasound point 10 (one week): measured two days ago, not due.
    // Temperature point 11 (two days): measured three days ago, due.
    // Speed point 12 (three hours): measured an hour ago, not due.
    // Timed point 13 (one month): never measured, due.
    // Point 14 has no table for its kind: never due.
    // Point 15 (no interval): any measurement at all makes it not due; none yet, due.
    exec_sql(db,
             "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
             "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
             "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (10, 0, '0x020A', "
             "1.0, 1.0, 1.0, 1, 1, 1, '2026-03-08 12:00:00', 0, 0, NULL, '2025-01-01 00:00:00', 1.0, 0, 0);"
             "insert into tbl_tran_measur_tempbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, "
             "mes_inslcdate, mes_emissivity) values (11, 0, '0x0903', 20.0, '2026-03-07 12:00:00', "
             "'2025-01-01 00:00:00', 0.95);"
             "insert into tbl_tran_measur_rpmbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, "
             "mes_inslcdate) values (12, 0, '0x0802', 1480.0, '2026-03-10 11:00:00', '2025-01-01 00:00:00');");
    int due = -1;
    int32_t ids[10] = {};
    EXPECT_EQ(MeasSurvey_ScanConditionalTree(1, &due, 10, ids, db), 3);
    EXPECT_EQ(due, 3);
    EXPECT_EQ(ids[0], 26);
    EXPECT_EQ(ids[1], 24);
    EXPECT_EQ(ids[2], 22);
    EXPECT_EQ(Survey_GetNrMeasForSurveyItemBasedOnInterval(21, db), 1);
    EXPECT_EQ(Survey_GetNrMeasForSurveyItemBasedOnInterval(25, db), 1);
    EXPECT_EQ(Survey_GetNrMeasForSurveyItemBasedOnInterval(99, db), -1);

    // Once every point is measured within its interval nothing is due.
    exec_sql(db,
             "insert into tbl_tran_measur_tempbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, "
             "mes_inslcdate) values (11, 0, '0x0903', 20.0, '2026-03-10 08:00:00', '2025-01-01 00:00:00');"
             "insert into tbl_tran_measur_ultraextended (node_id, mes_datetime) values (13, '2026-03-01 00:00:00');"
             "insert into tbl_tran_measur_accelerobasic (node_id, mes_datetime) values (15, '2020-01-01 00:00:00');");
    EXPECT_EQ(MeasSurvey_ScanConditionalTree(1, &due, 10, ids, db), 0);
    EXPECT_EQ(due, 0);
    // A capacity below the list length: only the stored lines are examined.
    exec_sql(db, "delete from tbl_tran_measur_tempbasic;");
    EXPECT_EQ(MeasSurvey_ScanConditionalTree(1, &due, 4, ids, db), 0);
    EXPECT_EQ(MeasSurvey_ScanConditionalTree(1, &due, 5, ids, db), 1);
    EXPECT_EQ(MeasSurvey_ScanConditionalTree(3, &due, 5, ids, db), 0);
}

TEST_F(SurveyTest, PathTextsWalkUpToTheRoot)
{
    exec_sql(db, ROUTE);
    char texts[7][30];
    for (auto& t : texts)
        snprintf(t, sizeof t, "%s", "unchanged");
    ASSERT_EQ(MeasSurvey_GetPhysicalPointDescriptionStrings(1, 5, texts, db), 4);  // point 10
    EXPECT_STREQ(texts[0], "Plant");
    EXPECT_STREQ(texts[1], " Hall");
    EXPECT_STREQ(texts[2], "  Pump");
    EXPECT_STREQ(texts[3], "   US point");
    EXPECT_STREQ(texts[4], "unchanged");
    EXPECT_EQ(MeasSurvey_GetPhysicalPointDescriptionStrings(1, 9, texts, db), -1);
    ASSERT_EQ(MeasSurveyConditional_GetPhysicalPointDescriptionStrings(1, 22, texts, db), 4);
    EXPECT_STREQ(texts[3], "   Temp point");

    // Deeper than seven: the texts begin below the root.
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values "
             "(30, 'L4', 10, 1, 1), (31, 'L5', 30, 1, 1), (32, 'L6', 31, 1, 1), (33, 'Deep point', 32, 2, 1);"
             "insert into tbl_mast_listnodes values (40, 2, 33, 1);");
    ASSERT_EQ(MeasSurvey_GetPhysicalPointDescriptionStrings(2, 0, texts, db), 7);
    EXPECT_STREQ(texts[0], "Hall");
    EXPECT_STREQ(texts[6], "      Deep point");

    // A chain that loops, or runs out at a missing parent, ends the walk.
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values "
             "(50, 'Loop A', 51, 1, 1), (51, 'Loop B', 50, 1, 1), (52, 'Orphan', 999, 2, 1);"
             "insert into tbl_mast_listnodes values (41, 2, 50, 2), (42, 2, 52, 3);");
    ASSERT_EQ(MeasSurvey_GetPhysicalPointDescriptionStrings(2, 1, texts, db), 2);
    EXPECT_STREQ(texts[0], "Loop B");
    EXPECT_STREQ(texts[1], " Loop A");
    ASSERT_EQ(MeasSurvey_GetPhysicalPointDescriptionStrings(2, 2, texts, db), 1);
    EXPECT_STREQ(texts[0], "Orphan");
}

// The chooser's one pass over the lists gives what reading each list by its
// number gives: the lists in lst_order, a refused row -1 with its record
// untouched, numbers beyond the last list -1; in either access mode.
TEST_F(SurveyTest, AllListsInOnePassAreTheListsReadOneByOne)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        exec_sql(db, ROUTE);
        // A list without a name: refused.
        exec_sql(db, "insert into tbl_mast_lists values (3, NULL, 1, 3, 0, 0), (4, 'Monthly', 2, 4, 0, 0);");
        if (mode == 2)
            lend_storage();
        constexpr int N = 6;
        SurveyList one_pass[N] = {};
        int results[N] = {};
        for (SurveyList& l : one_pass)
            l.lst_id = -7;
        EXPECT_EQ(MeasSurveyList_getItems(one_pass, results, db), 4);
        const int expected[N] = {0, 0, -1, 0, -1, -1};
        for (int i = 0; i < N; ++i) {
            SCOPED_TRACE(i + 1);
            SurveyList by_number{};
            by_number.lst_id = -7;
            EXPECT_EQ(MeasSurveyList_getItem(i + 1, &by_number, db), expected[i]);
            EXPECT_EQ(results[i], expected[i]);
            if (expected[i] == 0) {
                EXPECT_EQ(one_pass[i].lst_id, by_number.lst_id);
                EXPECT_EQ(one_pass[i].df_id, by_number.df_id);
                EXPECT_STREQ(one_pass[i].lst_name, by_number.lst_name);
            }
        }
        EXPECT_EQ(one_pass[0].lst_id, 2);
        EXPECT_EQ(one_pass[1].lst_id, 1);
        EXPECT_EQ(one_pass[3].lst_id, 4);
        EXPECT_EQ(one_pass[4].lst_id, -7);  // no fifth list: left as it was
    }
}

TEST_F(SurveyTest, RowsOfAnotherShapeAreRefused)
{
    exec_sql(db, ROUTE);
    SurveyList list{};
    pcInformation.sqlite = 3;  // six columns in a version 3 database
    EXPECT_EQ(MeasSurveyList_getItem(1, &list, db), -1);
    exec_sql(db, "drop table tbl_mast_lists;");
    ASSERT_EQ(createListsTable(db), 0);
    exec_sql(db,
             "alter table tbl_mast_lists add column lst_order INTEGER; insert into tbl_mast_lists values (1, "
             "'Old', 0, 1);");
    ASSERT_EQ(MeasSurveyList_getItem(1, &list, db), 0);
    pcInformation.sqlite = 4;  // four columns from version 4 on
    EXPECT_EQ(MeasSurveyList_getItem(1, &list, db), -1);

    // The older three-column line table refuses every line.
    exec_sql(db, "drop table tbl_mast_listnodes;");
    ASSERT_EQ(createListNodesTable(db), 0);
    exec_sql(db, "insert into tbl_mast_listnodes values (1, 1, 10);");
    SurveyItem item{};
    EXPECT_EQ(MeasSurvey_getSurveyItem(1, 0, &item, db), -1);
    EXPECT_EQ(MeasSurvey_GetCountForList(1, db), 1);
}
