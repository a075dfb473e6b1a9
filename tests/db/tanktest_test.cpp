// The tank test tables on a real tank test database.
#include "db/tanktest.h"
#include "support/stamp.h"

#include "db/timestamp.h"
#include "db_fixture.h"

#include <cmath>
#include <limits>
#include <string>

using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// Derives the levels from one peak, so a test can tell which column a result came from: a peak of
// 55.5 gives an rms of 50.5 and a real peak of 56.5.
UltraBasicMeasurement reading(int32_t node, float peak, const char* when, int32_t recordtime = 1)
{
    UltraBasicMeasurement m{};
    m.node_id = node;
    m.mes_softid = 0x0612;
    m.mes_rms = peak - 5;
    m.mes_peak = peak;
    m.mes_sensivity = 30;
    m.mes_filter = 2;
    m.mes_resonant = 40000;
    m.mes_mixer = 1;
    m.mes_datetime = at(when);
    m.mes_realpeak = peak + 1;
    m.mes_recordtime = recordtime;
    return m;
}

}  // namespace

// Runs the set-up of DbTest first and then moves the shared connection to a newly built tank
// database, so rows saved by one test are not there for the next.
class TankTestTest : public dbtest::DbTest {
protected:
    const char* tank = TANKTEST_DB_PATH;
    void SetUp() override
    {
        DbTest::SetUp();
        fresh_tank_database();
    }
    // The order matters: the shared connection is closed before its file is removed, and the new
    // file has its tables and is the active path before the connection is opened again. A test
    // that loops over access modes calls this again to start each pass with empty tables.
    void fresh_tank_database()
    {
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        remove(board_path(tank).c_str());
        dbtest::make_db(tank, SQL_TANKTEST_TABLES);
        db_set_active_path(tank);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
    // Stores three readings under the pending node, as they stand before a test is saved. The
    // highest peak, 55.5, is in the middle one, so neither the first nor the last row gives the
    // right maximum. The record times 2, 3 and 4 add up to 9.
    void three_pending_readings()
    {
        ASSERT_EQ(createQvkIntervalDetailMeasurements(reading(QVK_PENDING_NODE, 40.0f, "2026-04-01 10:00:00", 2), tank),
                  0);
        ASSERT_EQ(createQvkIntervalDetailMeasurements(reading(QVK_PENDING_NODE, 55.5f, "2026-04-01 10:00:05", 3), tank),
                  0);
        ASSERT_EQ(createQvkIntervalDetailMeasurements(reading(QVK_PENDING_NODE, 51.2f, "2026-04-01 10:00:12", 4), tank),
                  0);
    }
};

// Follows one tank test from pending readings to a saved summary: the statistics are read, the
// save moves the readings to the real node, and the same statistics are then asked of both nodes.
TEST_F(TankTestTest, IntervalStatisticsAndSavingInEitherAccessMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        fresh_tank_database();
        if (mode == 2) {
            // Mode 2 runs with the shared connection closed, so the calls below have only the path
            // to work with.
            dbAccessMode = 2;
            ASSERT_EQ(db_close_shared(), SQLITE_OK);
        }
        // An earlier summary makes the sequence run ahead of the new row's id.
        exec_sql(tank,
                 "insert into tbl_tran_measur_qvktestsummary (mes_id, node_id, mes_softid) values (40, 9, "
                 "'0x0612'); delete from tbl_tran_measur_qvktestsummary;");
        three_pending_readings();
        // The maximum is taken over the peaks, despite the name: the highest rms of these readings
        // is 50.5.
        EXPECT_DOUBLE_EQ(MeasQvkInterval_MaxRMSMaximum(QVK_PENDING_NODE, tank), 55.5);
        // The readings lie at 0, 5 and 12 seconds, and the span comes out one higher than the 12
        // seconds between first and last.
        EXPECT_DOUBLE_EQ(MeasQvkInterval_Timespan(QVK_PENDING_NODE, tank), 13.0);
        EXPECT_DOUBLE_EQ(MeasQvkInterval_Records(QVK_PENDING_NODE, tank), 3.0);

        // The peak of 0 and the time 10:01:00 must not reach the summary: its levels, start time
        // and record time come from the pending readings.
        UltraBasicMeasurement test = reading(4711, 0, "2026-04-01 10:01:00");
        ASSERT_EQ(createQvkTestMeasurement(test, tank), 0);
        EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestsummary;"), 1);
        long id = query_int(tank, "select mes_id from tbl_tran_measur_qvktestsummary;");
        // Row 40 was deleted but its number stays used, so the only summary gets 41. Code that
        // took the row count or 1 as the id would attach the readings to the wrong summary.
        EXPECT_EQ(id, 41);
        EXPECT_EQ(getLastQvkIntervalSummaryId(tank), 41);
        EXPECT_EQ(query_text(tank,
                             "select max(mes_peak) || ' ' || max(mes_rms) || ' ' || min(mes_datetime) || ' ' || "
                             "sum(mes_recordtime) from tbl_tran_measur_qvktestsummary;"),
                  "55.5 50.5 2026-04-01 10:00:00 9");
        EXPECT_EQ(query_int(tank,
                            "select count(*) from tbl_tran_measur_qvktestbasic where node_id=4711 and "
                            "sum_mes_id=41;"),
                  3);
        // With the readings moved away the pending node is empty: maximum and time span answer -2,
        // while the number of records is a plain 0.
        EXPECT_DOUBLE_EQ(MeasQvkInterval_MaxRMSMaximum(QVK_PENDING_NODE, tank), -2.0);
        EXPECT_DOUBLE_EQ(MeasQvkInterval_Timespan(QVK_PENDING_NODE, tank), -2.0);
        EXPECT_DOUBLE_EQ(MeasQvkInterval_Records(QVK_PENDING_NODE, tank), 0.0);
        EXPECT_DOUBLE_EQ(MeasQvkInterval_Timespan(4711, tank), 13.0);

        EXPECT_EQ(scanQvkTestSummaryMeasTree(4711, tank), 1);
        UltraBasicMeasurement got{};
        ASSERT_EQ(getQvkTestSummaryMeasFromTree(4711, 1, tank, &got), 0);
        EXPECT_FLOAT_EQ(got.mes_peak, 55.5f);
        EXPECT_EQ(got.mes_datetime, at("2026-04-01 10:00:00"));
        // Back to mode 0 before the next pass or the tear-down works with the shared connection.
        dbAccessMode = 0;
    }
}

// Saving without pending readings counts as success: it returns 0, adds no summary and logs no
// error.
TEST_F(TankTestTest, SavingWithNothingPendingWritesNothing)
{
    ASSERT_EQ(createQvkTestMeasurement(reading(4711, 0, "2026-04-01 10:01:00"), tank), 0);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestsummary;"), 0);
    EXPECT_TRUE(dbtest::logged_errors.empty());
}

// Summary and move stand or fall together. The trigger refuses the update that attaches the
// readings, so the save answers -2, no summary remains, and all three readings still belong to the
// pending node, -1000. The one logged error names the failed statement.
TEST_F(TankTestTest, FailedAttachmentKeepsNeitherTheSummaryNorTheMove)
{
    three_pending_readings();
    // The attachment fails: a readings table that refuses the update.
    exec_sql(tank,
             "create trigger refuse before update on tbl_tran_measur_qvktestbasic begin select raise(abort, "
             "'refused'); end;");
    EXPECT_EQ(createQvkTestMeasurement(reading(4711, 0, "2026-04-01 10:01:00"), tank), -2);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestsummary;"), 0);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestbasic where node_id=-1000;"), 3);
    ASSERT_EQ(dbtest::logged_errors.size(), 1u);
    EXPECT_NE(dbtest::logged_errors[0].find("update tbl_tran_measur_qvktestbasic"), std::string::npos);
}

TEST_F(TankTestTest, ASensitivityThatIsNotANumberIsStoredAsNull)
{
    // The summary and its readings are saved; the sensitivity column holds
    // NULL, which the summary's loader reads as 0.
    three_pending_readings();
    UltraBasicMeasurement test = reading(4711, 0, "2026-04-01 10:01:00");
    test.mes_sensivity = std::nanf("");
    ASSERT_EQ(createQvkTestMeasurement(test, tank), 0);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestsummary where mes_sensivity is null;"), 1);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestbasic where node_id=-1000;"), 0);
    UltraBasicMeasurement got{};
    ASSERT_EQ(getQvkTestSummaryMeasFromTree(4711, 1, tank, &got), 0);
    EXPECT_FLOAT_EQ(got.mes_sensivity, 0.0f);
    EXPECT_FLOAT_EQ(got.mes_peak, 55.5f);
    // Infinity is stored as NULL too. This call writes the summary alone, so it adds a second row
    // although no readings are pending any more.
    test.mes_sensivity = std::numeric_limits<float>::infinity();
    test.node_id = 4712;
    ASSERT_EQ(createQvkIntervalSummaryMeasurement(test, tank), 0);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestsummary where mes_sensivity is null;"), 2);
    EXPECT_TRUE(dbtest::logged_errors.empty());
}

// Covers the reference table and the kind filter on summaries.
TEST_F(TankTestTest, ReferenceRowsAndSummaryKinds)
{
    UltraBasicMeasurement ref = reading(4710, 42, "2026-04-01 09:00:00");
    ref.mes_softid = 0x020B;
    ASSERT_EQ(createQvkBasicMeasurement(ref, tank), 0);
    // The stored row holds mixer 2 and resonance 38460, not the 1 and 40000 that the record
    // carried.
    EXPECT_EQ(query_int(tank, "select mes_mixer from tbl_tran_measur_qvkrefbasic;"), 2);
    EXPECT_EQ(query_int(tank, "select mes_resonant from tbl_tran_measur_qvkrefbasic;"), 38460);
    EXPECT_EQ(scanQvkRefBasicMeasTree(4710, tank), 1);
    UltraBasicMeasurement got{};
    ASSERT_EQ(getQvkRefBasicMeasFromTree(4710, 1, tank, &got), 0);
    EXPECT_FLOAT_EQ(got.mes_peak, 42.0f);
    // Row numbers start at 1, and a number past the last row answers 1, which differs from the
    // negative failure codes.
    EXPECT_EQ(getQvkRefBasicMeasFromTree(4710, 2, tank, &got), 1);

    // Summaries of another kind are not read by point.
    exec_sql(tank,
             "insert into tbl_tran_measur_qvktestsummary (node_id, mes_flag, mes_softid) values (4711, 0, "
             "'0x0212');");
    EXPECT_EQ(scanQvkTestSummaryMeasTree(4711, tank), 0);
    EXPECT_EQ(getQvkTestSummaryMeasFromTree(4711, 1, tank, &got), 1);
}

// Cleaning works by node across both tables. Of six readings, the three pending ones go first and
// leave the saved test whole; cleaning 4711 then takes its three readings and its summary.
TEST_F(TankTestTest, CleaningRemovesOnlyTheNodesRows)
{
    three_pending_readings();
    ASSERT_EQ(createQvkTestMeasurement(reading(4711, 0, "2026-04-01 10:01:00"), tank), 0);
    three_pending_readings();
    ASSERT_EQ(MeasQvkInterval_CleanMeasurements(QVK_PENDING_NODE, tank), 0);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestbasic;"), 3);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestsummary;"), 1);
    ASSERT_EQ(MeasQvkInterval_CleanMeasurements(4711, tank), 0);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestbasic;"), 0);
    EXPECT_EQ(query_int(tank, "select count(*) from tbl_tran_measur_qvktestsummary;"), 0);
    exec_sql(tank, "drop table tbl_tran_measur_qvktestbasic;");
    // Without the readings table, cleaning and storing both answer -2.
    EXPECT_EQ(MeasQvkInterval_CleanMeasurements(4711, tank), -2);
    EXPECT_EQ(createQvkIntervalDetailMeasurements(reading(QVK_PENDING_NODE, 1, "2026-04-01 10:00:00"), tank), -2);
}
