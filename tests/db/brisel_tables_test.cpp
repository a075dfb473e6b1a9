// The hatch test database's table modules on real files: the demo-like
// fixture is built from tools/sql/brisel_tables.sql with the two survey
// columns the mode switch adds.
#include "db/brisel_measurement.h"
#include "db/brisel_operator.h"
#include "db/brisel_survey.h"
#include "db/deviceinfo.h"
#include "db/timestamp.h"
#include "db_fixture.h"
#include "support/text.h"

#include <cmath>

namespace {

using namespace dbtest;

// Fixture for tests that write rows with plain SQL, call a table module and read the result back
// with query_text or query_int. Before a test body runs, the tables are in the file at hdb and the
// shared connection is open on it. The row helpers leave the id to the table, so rows inserted
// into an empty table are numbered from 1, and the tests rely on that.
class BriselTablesTest : public DbTest {
protected:
    const char* hdb = BRISEL_DB_PATH;
    void SetUp() override
    {
        // The order matters: the base class sets up first, its shared connection is closed, and
        // the file gets its complete schema before the active path is switched and the connection
        // opened again. An open before the switch would not be on hdb.
        DbTest::SetUp();
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        make_db(hdb, SQL_BRISEL_TABLES);
        // These two columns bring tbl_survey to 21, the larger count the survey loader takes. The
        // end time is written when a survey is ended, the uid when one is created.
        exec_sql(hdb,
                 "alter table tbl_survey add column datetimeEnd DATETIME; "
                 "alter table tbl_survey add column uid TEXT;");
        db_set_active_path(hdb);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
    // Inserts a survey that belongs to operator 2, with its test begun and, when end is 1, also
    // ended. immo is pasted between quotes into the statement, so it must not contain a quote
    // itself.
    void survey_row(const char* immo, int end = 0)
    {
        exec_sql(hdb,
                 std::string("insert into tbl_survey (immo, operatorId, functionalTestBegin, functionalTestEnd, "
                             "spare1, spare2, datetime, active, vesselName, portname) values ('") +
                     immo + "', 2, 1, " + std::to_string(end) +
                     ", 0, 0, '2026-03-01 10:00:00', 1, 'Nordic Star', 'Rotterdam');");
    }
    // The parameters run survey, hold, hatch, sub-hatch, while the column list has hatch and
    // sub-hatch before hold. The last digit of panels also becomes the minute of the datetime, so
    // the panel count sets the row's age: 6 panels gives 10:06, 4 gives 10:04. volume goes into
    // spare2.
    void panel_row(int survey, int hold, int hatch, int sub, int panels, int volume)
    {
        exec_sql(hdb,
                 "insert into tbl_panelinfo (surveyId, nrOfHatch, nrOfSubHatch, nrOfHold, nrOfPanels, spare1, "
                 "spare2, datetime, active) values (" +
                     std::to_string(survey) + "," + std::to_string(hatch) + "," + std::to_string(sub) + "," +
                     std::to_string(hold) + "," + std::to_string(panels) + ", 1, " + std::to_string(volume) +
                     ", '2026-03-01 10:0" + std::to_string(panels % 10) + ":00', 1);");
    }
    // Builds a measurement at survey 1, hold 2, hatch 3, sub-hatch 0, the position that
    // panel_row(1, 2, 3, 0, ...) writes. rms is set 3 below maxrms, so 87.6 comes with 84.6 and a
    // mix-up of the two levels shows.
    BriselMeasurementItem reading(int type, float maxrms)
    {
        BriselMeasurementItem m{};
        m.surveyId = 1;
        m.hold = 2;
        m.hatch = 3;
        m.subhatch = 0;
        // A coordinate of -1 is stored and read back as -1, which keeps it apart from the 0 that a
        // NULL second end reads as.
        m.x = m.y = m.x2 = m.y2 = -1;
        m.maxrms = maxrms;
        m.rms = maxrms - 3.0f;
        m.type = type;
        m.datetime = 1772359200;
        return m;
    }
};

TEST_F(BriselTablesTest, AnEmptySurveyTableHasLastIdOneAndNoRows)
{
    // A last id of 1 is also what a table with one survey gives, so the total is what tells an
    // empty table from that one.
    EXPECT_EQ(BriselSurvey_getLastID(hdb), 1);
    EXPECT_EQ(BriselSurvey_GetTotal(hdb), 0);
    BriselSurveyItem s{};
    EXPECT_EQ(BriselSurvey_getItem(1, hdb, &s), -1);
}

// The loader goes by the number of columns in the statement. The four selects give 19, 20, 21 and
// 22 columns, so both accepted counts are tried along with the nearest refused one on either side.
TEST_F(BriselTablesTest, TheSurveyLoaderTakesTwentyOrTwentyOneColumns)
{
    survey_row("9123456");
    struct Case {
        const char* select;
        int expected;
    } cases[] = {
        {"select id,immo,operatorId,functionalTestBegin,functionalTestEnd,spare1,spare2,datetime,active,vesselName,"
         "portname,sensor1Octavon,sensor2Octavon,sensor3Octavon,sensor4Octavon,sensor5Octavon,sensor6Octavon,"
         "sensor7Octavon,sensor8Octavon from tbl_survey;",
         -1},
        {"select id,immo,operatorId,functionalTestBegin,functionalTestEnd,spare1,spare2,datetime,active,vesselName,"
         "portname,sensor1Octavon,sensor2Octavon,sensor3Octavon,sensor4Octavon,sensor5Octavon,sensor6Octavon,"
         "sensor7Octavon,sensor8Octavon,datetimeEnd from tbl_survey;",
         0},
        {"select * from tbl_survey;", 0},
        {"select *, 1 from tbl_survey;", -1},
    };
    // A connection of the test's own is used because the loader takes a statement that already
    // stands on a row, and the test has to choose the select behind it.
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(board_path(hdb).c_str(), &file), SQLITE_OK);
    for (const Case& c : cases) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(file, c.select, -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        BriselSurveyItem s{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(BriselSurvey_LoadSurveyFromRow(st, &s), c.expected) << sqlite3_column_count(st);
        testing::internal::GetCapturedStdout();
        // After a refusal the item's contents are left unchecked; just the result counts.
        if (c.expected == 0) {
            EXPECT_STREQ(s.immo, "9123456");
            EXPECT_STREQ(s.vesselName, "Nordic Star");
            EXPECT_STREQ(s.port, "Rotterdam");
        }
        // The statement has to be finalized before the connection is closed: sqlite3_close refuses
        // with SQLITE_BUSY while a statement is still open.
        sqlite3_finalize(st);
    }
    sqlite3_close(file);
}

TEST_F(BriselTablesTest, SurveyColumnsAreCheckedAndNullSparesReadZero)
{
    survey_row("9123456");
    exec_sql(hdb, "update tbl_survey set spare1=NULL, spare2=NULL;");
    BriselSurveyItem s{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselSurvey_getItem(1, hdb, &s), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(out, "BriselSurvey_LoadSurveyFromRow: NULL value for spare1.\n"));
    EXPECT_TRUE(has(out, "BriselSurvey_LoadSurveyFromRow: NULL value for spare2.\n"));
    // A NULL spare is reported and read as 0, and the load still succeeds with the other columns
    // in place.
    EXPECT_EQ(s.spare1, 0);
    EXPECT_EQ(s.functionalTestBegin, 1);
    // A digit-only IMO number stays a text; a NULL one refuses the row.
    EXPECT_EQ(query_text(hdb, "select typeof(immo) from tbl_survey;"), "text");
    exec_sql(hdb, "update tbl_survey set immo=NULL;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselSurvey_getItem(1, hdb, &s), -1);
    // The last id is refused too when the row cannot be loaded: -1 here, against 1 for a table
    // without rows.
    EXPECT_EQ(BriselSurvey_getLastID(hdb), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(BriselTablesTest, GetItemCountsRowsInTableOrder)
{
    survey_row("1111111");
    survey_row("2222222", 1);
    BriselSurveyItem s{};
    ASSERT_EQ(BriselSurvey_getItem(1, hdb, &s), 0);
    EXPECT_STREQ(s.immo, "1111111");
    ASSERT_EQ(BriselSurvey_getItem(2, hdb, &s), 0);
    EXPECT_EQ(s.functionalTestEnd, 1);
    // Asking past the last row gives -1, so a caller can walk from 1 up to the total.
    EXPECT_EQ(BriselSurvey_getItem(3, hdb, &s), -1);
    EXPECT_EQ(BriselSurvey_GetTotal(hdb), 2);
    EXPECT_EQ(BriselSurvey_getLastID(hdb), 2);
    // The answer is the stored end flag: the second survey was inserted with end set to 1.
    EXPECT_EQ(BriselSurvey_SurveyEndTest(2, hdb), 1);
}

TEST_F(BriselTablesTest, ACreatedSurveyBindsItsTextsAndCarriesAUid)
{
    BriselSurveyItem s{};
    // The leading zeros survive only if the number is kept as text. The quotes and the semicolon
    // in the next two texts would end a literal or a statement if they were pasted into the SQL.
    snprintf(s.immo, sizeof s.immo, "0012345");
    snprintf(s.vesselName, sizeof s.vesselName, "O'Brien \"Star\"");
    snprintf(s.port, sizeof s.port, "Port; drop table tbl_survey");
    s.operatorId = 3;
    s.functionalTestBegin = 1;
    s.datetime = 1772359200;
    EXPECT_EQ(BriselSurvey_createSurvey(s, hdb), 0);
    EXPECT_EQ(query_text(hdb, "select immo || '|' || vesselName || '|' || portname from tbl_survey;"),
              "0012345|O'Brien \"Star\"|Port; drop table tbl_survey");
    std::string uid = query_text(hdb, "select uid from tbl_survey;");
    // The length is 32 hex digits and 4 dashes, grouped 8-4-4-4-12. It is asserted, not just
    // expected, because the indexing and substr calls below need that many characters.
    ASSERT_EQ(uid.size(), 36u);
    for (size_t i : {8u, 13u, 18u, 23u})
        EXPECT_EQ(uid[i], '-') << uid;
    // The last two groups are 4 + 12 = 16 hex digits, or 64 bits. Their upper eight digits are the
    // fourth group and the first four of the fifth, which is why both pieces are zero.
    EXPECT_EQ(uid.substr(19, 4), "0000");  // the clock's seconds stay below 2^32
    EXPECT_EQ(uid.substr(24, 4), "0000");
    EXPECT_EQ(uid.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_EQ(BriselSurvey_getLastID(hdb), 1);
}

TEST_F(BriselTablesTest, AFailedSurveyInsertIsLoggedAndReportsMinusTwo)
{
    // The trigger lets the insert compile and makes it fail when it is run, so the test reaches
    // the error path of the execution and not that of a bad statement.
    exec_sql(hdb, "create trigger refuse before insert on tbl_survey begin select raise(abort, 'full'); end;");
    BriselSurveyItem s{};
    s.datetime = 1772359200;
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselSurvey_createSurvey(s, hdb), -2);
    EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "failed.\n"));
    // Asserted because the next line reads the first entry.
    ASSERT_EQ(logged_errors.size(), 1u);
    EXPECT_TRUE(has(logged_errors[0], "insert into tbl_survey"));
}

TEST_F(BriselTablesTest, EndingASurveyWritesItsEndOrReportsTheFailure)
{
    survey_row("9123456");
    EXPECT_EQ(BriselSurvey_UpdateFunctionalEndTest(1, 1, hdb), 0);
    EXPECT_EQ(query_int(hdb, "select functionalTestEnd from tbl_survey;"), 1);
    // query_text gives the word NULL for a NULL value, so any other text means that an end time
    // was written.
    EXPECT_NE(query_text(hdb, "select datetimeEnd from tbl_survey;"), "NULL");
    // A row trigger fires just for rows the update matches, so the -2 below also shows that survey
    // 1 was found. The refused call would have set the flag back to 0, and the row keeps its 1.
    exec_sql(hdb, "create trigger refuse before update on tbl_survey begin select raise(abort, 'ro'); end;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselSurvey_UpdateFunctionalEndTest(1, 0, hdb), -2);
    EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "update query "));
    EXPECT_EQ(logged_errors.size(), 1u);
    EXPECT_EQ(query_int(hdb, "select functionalTestEnd from tbl_survey;"), 1);
}

TEST_F(BriselTablesTest, PanelInfosHaveTenColumnsAndTheirOwnOrder)
{
    panel_row(1, 2, 3, 0, 4, 40);
    BriselPanelInfoItem p{};
    // Hatch 3, sub-hatch 0 and hold 2 differ from one another, so columns read in the wrong order
    // would show. The first argument has no bearing on these lookups: 99 finds row 1 here just as
    // 0 finds row 2 in the update test.
    ASSERT_EQ(BriselPanelInfo_getFromTree(99, 1, hdb, &p), 0);
    EXPECT_EQ(p.nrOfHatch, 3);
    EXPECT_EQ(p.nrOfSubHatch, 0);
    EXPECT_EQ(p.nrOfHold, 2);
    EXPECT_EQ(p.spare2, 40);
    // A panel info that is not there gives 1, unlike a missing survey, which gives -1. Here -1
    // stands for a row that exists but could not be loaded, as the eleventh column below brings
    // about.
    EXPECT_EQ(BriselPanelInfo_getFromTree(0, 7, hdb, &p), 1);
    exec_sql(hdb, "alter table tbl_panelinfo add column extra INTEGER;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselPanelInfo_getFromTree(0, 1, hdb, &p), -1);
    EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "Could not load measurement from this row"));
}

TEST_F(BriselTablesTest, PanelInfoScansAndCounts)
{
    panel_row(1, 2, 3, 0, 6, 10);  // written at 10:06
    panel_row(1, 2, 3, 0, 5, 20);  // 10:05: older
    panel_row(1, 2, 3, 1, 4, 30);
    panel_row(2, 2, 3, 0, 9, 0);
    int32_t ids[2] = {};
    // Survey 1 has three rows, but the array has room for two, and the result is the number
    // written. The newest row, id 1 at 10:06, is the one left out.
    EXPECT_EQ(BriselPanelInfo_ScanTree(1, hdb, ids, 2), 2);
    EXPECT_EQ(ids[0], 3);  // 10:04, oldest first
    EXPECT_EQ(ids[1], 2);
    // The result is a panel count and not an id: the two matching rows hold 6 and 5 panels.
    // Without a match it is 0.
    EXPECT_EQ(BriselPanelInfo_ScanTreeForHoldHatch(1, 2, 3, 0, hdb), 5);  // the second row returned
    EXPECT_EQ(BriselPanelInfo_ScanTreeForHoldHatch(1, 9, 3, 0, hdb), 0);
    // sub-hatch, hatch, hold, survey
    EXPECT_EQ(CheckPanelExist(0, 3, 2, 1, hdb), 2);
    EXPECT_EQ(CheckPanelExist(1, 3, 2, 1, hdb), 1);
    // The sub-hatch and hatch are swapped here, and nothing matches: the order of the arguments
    // matters.
    EXPECT_EQ(CheckPanelExist(3, 0, 2, 1, hdb), 0);
    // Row 1 has the later datetime and volume 10, row 2 the higher id and volume 20. The id
    // decides, not the time.
    EXPECT_EQ(Brisel_getOHVvolume(0, 3, 2, 1, hdb), 20);  // the higher id
    testing::internal::CaptureStdout();
    // Without a record the answer is 1, which could also be a stored volume; the printed line is
    // what marks the difference.
    EXPECT_EQ(Brisel_getOHVvolume(0, 3, 7, 1, hdb), 1);
    EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "No PanelInfo records found."));
}

TEST_F(BriselTablesTest, UpdatingAPanelInfoChangesOnlyItsOwnRow)
{
    panel_row(1, 2, 3, 0, 4, 0);
    panel_row(1, 5, 6, 0, 4, 0);
    BriselPanelInfoItem p{};
    // The item is loaded first so that it carries the id of row 2, and the other columns keep
    // their values when it is written back.
    ASSERT_EQ(BriselPanelInfo_getFromTree(0, 2, hdb, &p), 0);
    p.nrOfPanels = 8;
    EXPECT_EQ(BriselPanelInfo_updatePanelInfo(p, hdb), 0);
    EXPECT_EQ(query_text(hdb, "select group_concat(nrOfPanels) from tbl_panelinfo;"), "4,8");
}

TEST_F(BriselTablesTest, ACreatedPanelInfoIsWrittenNow)
{
    BriselPanelInfoItem p{};
    p.surveyId = 1;
    p.nrOfHold = 2;
    p.nrOfHatch = 3;
    p.nrOfPanels = 4;
    p.spare1 = 2;
    // If the item's own time were stored, 0 would come out as a date in 1970. Creating a panel
    // info puts in the current time instead.
    p.datetime = 0;
    EXPECT_EQ(BriselPanelInfo_createPanelInfo(p, hdb), 0);
    EXPECT_EQ(BriselPanelInfo_GetTotal(hdb), 1);
    EXPECT_NE(query_text(hdb, "select datetime from tbl_panelinfo;").substr(0, 4), "1970");
}

TEST_F(BriselTablesTest, OperatorsComeInNameOrderFromEntryOne)
{
    // Inserted in the order b, a, c, the operators get ids 1, 2 and 3, so name order gives 2, 1, 3
    // and cannot be confused with id order.
    for (const char* name : {"b", "a", "c"})
        exec_sql(hdb,
                 std::string("insert into tbl_operator (name, certificateNr, expireDate, spare1, spare2, "
                             "datetime, active) values ('") +
                     name + "', '0000123', '2027-01-01 12:00:00', 0, 0, '2026-01-01 12:00:00', 1);");
    int32_t ids[50];
    // A marker to show that entry 0 is left alone; the ids start at entry 1, and the array needs
    // one more entry than there are operators.
    ids[0] = 77;
    EXPECT_EQ(BriselOperator_GetTotal(hdb, ids, 50), 3);
    EXPECT_EQ(ids[0], 77);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 1);
    EXPECT_EQ(ids[3], 3);
    int32_t few[3];
    // Entry 0 counts towards the size, so three entries hold two ids. The result is the number
    // written, not the three operators in the table.
    EXPECT_EQ(BriselOperator_GetTotal(hdb, few, 3), 2);  // room for two
    BriselOperatorItem op{};
    // 2 is the id of a, as listed in ids[1] above, and not the second place in name order, which
    // is b's.
    ASSERT_EQ(BriselOperator_getItem(2, hdb, &op), 0);
    EXPECT_STREQ(op.name, "a");
    EXPECT_STREQ(op.certificateNr, "0000123");
    // The result is a count, and the three operators share this number. The text on the next line
    // matches no one because it is compared as a value; pasted into the SQL it would match every
    // row.
    EXPECT_EQ(CheckcertificateExist("0000123", hdb), 3);
    EXPECT_EQ(CheckcertificateExist("' or 1=1 --", hdb), 0);
    EXPECT_EQ(BriselOperator_getLastID(hdb), 3);
    exec_sql(hdb, "alter table tbl_operator add column extra INTEGER;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselOperator_getItem(2, hdb, &op), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(BriselTablesTest, OperatorsAreCreatedUpdatedAndDeleted)
{
    BriselOperatorItem op{};
    snprintf(op.name, sizeof op.name, "JANSEN");
    snprintf(op.certificateNr, sizeof op.certificateNr, "QRD00000001");
    op.expireDate = 1798761600;
    op.active = 1;
    EXPECT_EQ(BriselOperator_createOperator(op, hdb), 0);
    // createOperator returns a status and not the new id, so the id is fetched before the update,
    // which needs it to find the row.
    op.id = BriselOperator_getLastID(hdb);
    EXPECT_EQ(op.id, 1);
    snprintf(op.certificateNr, sizeof op.certificateNr, "QRD00000001-1");
    op.datetime = 1772359200;
    EXPECT_EQ(BriselOperator_updateOperator(op, hdb), 0);
    EXPECT_EQ(query_text(hdb, "select certificateNr from tbl_operator;"), "QRD00000001-1");
    survey_row("9123456");  // operator 2's
    // The check looks for surveys that name the operator. Operator 2 has one although tbl_operator
    // holds no such operator.
    EXPECT_EQ(BriselOperator_CheckSurveyExist(1, hdb), 0);
    EXPECT_EQ(BriselOperator_CheckSurveyExist(2, hdb), 1);
    testing::internal::CaptureStdout();
    Brisel_delete_operator(1, hdb);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(query_int(hdb, "select count(*) from tbl_operator;"), 0);
}

TEST_F(BriselTablesTest, MeasurementsHaveTwentyThreeColumns)
{
    BriselMeasurementItem m = reading(BRISEL_SPOT_LEAK, 87.6f);
    snprintf(m.comment, sizeof m.comment, "12345678901234567890");
    m.x = 10;
    m.y = 20;
    ASSERT_EQ(BriselMeasurement_createMeasurement(m, hdb), 0);
    BriselMeasurementItem got{};
    ASSERT_EQ(BriselMeasurement_getFromTree(0, 1, hdb, &got), 0);
    EXPECT_FLOAT_EQ(got.maxrms, 87.6f);
    EXPECT_FLOAT_EQ(got.rms, 84.6f);
    EXPECT_STREQ(got.comment, "12345678901234567890");
    EXPECT_EQ(got.x, 10);
    EXPECT_EQ(got.x2, -1);
    EXPECT_EQ(got.type, 2);
    // A comment of 30 characters in the file loads as its first 20; NULL
    // as empty; NULL levels and second ends read 0.
    exec_sql(hdb, "update tbl_measurement set comment='123456789012345678901234567890';");
    ASSERT_EQ(BriselMeasurement_getFromTree(0, 1, hdb, &got), 0);
    EXPECT_STREQ(got.comment, "12345678901234567890");
    exec_sql(hdb, "update tbl_measurement set comment=NULL, rms=NULL, x2_coordinate=NULL;");
    testing::internal::CaptureStdout();
    // NULLs in these columns are reported but do not refuse the row, in contrast to a NULL immo in
    // a survey.
    ASSERT_EQ(BriselMeasurement_getFromTree(0, 1, hdb, &got), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(out, "NULL value for comment.\n"));
    EXPECT_TRUE(has(out, "NULL value for rms.\n"));
    EXPECT_TRUE(has(out, "NULL value for x2_coordinate.\n"));
    EXPECT_STREQ(got.comment, "");
    EXPECT_EQ(got.rms, 0.0f);
    // 22 columns are refused.
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(board_path(hdb).c_str(), &file), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The select names the columns and stops one short of the 23 the loader wants, so the count
    // alone is the reason for the refusal.
    ASSERT_EQ(sqlite3_prepare_v2(file,
                                 "select id,surveyId,x_coordinate,y_coordinate,hold,hatch,subhatch,maxrms,rms,"
                                 "amplification,filter,mixer,sensorNr,spare1,spare2,type,comment,datetime,active,"
                                 "x2_coordinate,y2_coordinate,equipCalDate from tbl_measurement;",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselMeasurement_LoadMeasurementFromRow(st, &got), -1);
    testing::internal::GetCapturedStdout();
    sqlite3_finalize(st);
    sqlite3_close(file);
}

TEST_F(BriselTablesTest, ANotANumberLevelStillStoresTheRow)
{
    BriselMeasurementItem m = reading(BRISEL_DRAIN, NAN);
    // reading() has already made rms not a number, since NaN minus 3 is NaN; infinity replaces it
    // so that both kinds of non-finite value are tried. Both are stored as NULL, while the empty
    // comment stays an empty text.
    m.rms = INFINITY;
    EXPECT_EQ(BriselMeasurement_createMeasurement(m, hdb), 0);
    EXPECT_EQ(query_text(hdb, "select typeof(maxrms) || typeof(rms) from tbl_measurement;"), "nullnull");
    EXPECT_EQ(query_text(hdb, "select typeof(comment) from tbl_measurement;"), "text");
}

TEST_F(BriselTablesTest, PositionQueriesTakeTheExactSubHatchAndTheNewestRow)
{
    // The three rows share one datetime and get ids 1, 2 and 3. The first two are at the same
    // position, so the second, 91.4, counts as the newest there.
    ASSERT_EQ(BriselMeasurement_createMeasurement(reading(BRISEL_OPEN_HATCH_IN, 87.6f), hdb), 0);
    ASSERT_EQ(BriselMeasurement_createMeasurement(reading(BRISEL_OPEN_HATCH_IN, 91.4f), hdb), 0);
    BriselMeasurementItem other = reading(BRISEL_OPEN_HATCH_IN, 50.0f);
    other.subhatch = 1;
    ASSERT_EQ(BriselMeasurement_createMeasurement(other, hdb), 0);
    EXPECT_EQ(BriselMeasurement_CheckMeasurementExist(0, 3, 2, 1, BRISEL_OPEN_HATCH_IN, hdb), 2);
    EXPECT_EQ(BriselMeasurement_CheckMeasurementExist(1, 3, 2, 1, BRISEL_OPEN_HATCH_IN, hdb), 1);
    EXPECT_EQ(BriselMeasurement_CheckMeasurementExist(0, 3, 2, 1, BRISEL_OPEN_HATCH_OUT, hdb), 0);
    // This call drops the fraction, 91.4 to 91, and gives 1 when there is no row. maxrms below
    // hands out the exact level through its pointer and keeps its return value for the status: 0
    // when found, 1 when not.
    EXPECT_EQ(BriselMeasurement_value(0, 3, 2, 1, BRISEL_OPEN_HATCH_IN, hdb), 91.0f);
    EXPECT_EQ(BriselMeasurement_value(0, 3, 2, 1, BRISEL_OPEN_HATCH_OUT, hdb), 1.0f);
    float exact = 0;
    EXPECT_EQ(BriselMeasurement_maxrms(0, 3, 2, 1, BRISEL_OPEN_HATCH_IN, hdb, &exact), 0);
    EXPECT_FLOAT_EQ(exact, 91.4f);
    EXPECT_EQ(BriselMeasurement_maxrms(0, 3, 2, 1, BRISEL_OPEN_HATCH_OUT, hdb, &exact), 1);
    // Despite the name, the result is the number of measurements in the survey, so 0 is the answer
    // that means empty.
    EXPECT_EQ(BriselMeasurement_CheckSurveyEmpty(1, hdb), 3);
    EXPECT_EQ(BriselMeasurement_CheckSurveyEmpty(2, hdb), 0);
    int32_t ids[10];
    EXPECT_EQ(BriselMeasurement_ScanTree(1, hdb, ids, 10), 3);
    EXPECT_EQ(ids[0], 3);  // sub-hatch 1 first (descending)
}

TEST_F(BriselTablesTest, TheOpenHatchVolumeGoesToEveryRowOfThePosition)
{
    panel_row(1, 2, 3, 0, 4, 0);
    panel_row(1, 2, 3, 0, 4, 0);
    panel_row(1, 2, 3, 1, 4, 0);
    // The position comes from the reading and the volume from the second argument. Both rows at
    // sub-hatch 0 get 40, and the row at sub-hatch 1 keeps its 0.
    EXPECT_EQ(Brisel_setOHVvolume(reading(BRISEL_OPEN_HATCH_IN, 80.0f), 40, hdb), 0);
    EXPECT_EQ(query_text(hdb, "select group_concat(spare2) from tbl_panelinfo;"), "40,40,0");
    BriselMeasurementItem m = reading(BRISEL_OPEN_HATCH_IN, 80.0f);
    // x and y get values that differ from the other position numbers, so the joined text below
    // would show a column filled from the wrong field.
    m.x = 5;
    m.y = 6;
    EXPECT_EQ(BriselMeasurement_OctavonCoord(m, hdb), 0);
    EXPECT_EQ(query_text(hdb,
                         "select surveyId||','||x_coordinate||','||y_coordinate||','||hold||','||hatch||','||"
                         "subhatch from tbl_emmitter_coord;"),
              "1,5,6,2,3,0");
}

TEST_F(BriselTablesTest, WithoutAConnectionEveryOperationSaysSo)
{
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    dbAccessMode = 2;
    // The directory is missing, not just the file: SQLite can create a database file on opening
    // but not the directory it belongs in, so the open is sure to fail.
    const char* none = "/nodir/missing.db";
    BriselSurveyItem s{};
    BriselPanelInfoItem p{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(BriselSurvey_getLastID(none), -100);
    EXPECT_EQ(BriselSurvey_getItem(1, none, &s), -100);
    // The total reports a missing connection as -1, where the other calls in this test give -100.
    EXPECT_EQ(BriselSurvey_GetTotal(none), -1);
    EXPECT_EQ(BriselPanelInfo_getFromTree(0, 1, none, &p), -100);
    EXPECT_EQ(BriselMeasurement_value(0, 1, 1, 1, 1, none), -100.0f);
    EXPECT_EQ(Brisel_getOHVvolume(0, 1, 1, 1, none), -100);
    testing::internal::GetCapturedStdout();
    // The access mode is a global, so it is put back, and the shared connection is opened again on
    // hdb, to leave things as SetUp made them.
    dbAccessMode = 0;
    db_set_active_path(hdb);
    ASSERT_EQ(db_open_shared("test"), 0);
}

}  // namespace
