// The basic ultrasound measurement table on real database files.
#include "db/ultrabasic.h"
#include "support/stamp.h"

#include "db/timestamp.h"
#include "db_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// Builds a record in memory without touching the database. Fields not set here stay zero, so the
// row id, flag, grease id and calibration dates start at 0 and a test sets the ones it is about.
UltraBasicMeasurement reading(int32_t node, float rms, const char* when)
{
    UltraBasicMeasurement m{};
    m.node_id = node;
    m.mes_softid = 0x020A;
    m.mes_rms = rms;
    // The peak is derived from the level: 21.3 gives 26.3, and a NAN level gives a NAN peak as
    // well. A test that needs another peak has to overwrite it after the call.
    m.mes_peak = rms + 5;
    m.mes_sensivity = 40;
    m.mes_filter = 3;
    m.mes_resonant = 38400;
    m.mes_mixer = 1;
    m.mes_datetime = at(when);
    m.mes_instserial = 4711;
    return m;
}

// Fixture for the table's tests. The loader tests feed it literal values through a select without
// a table, so no column affinity converts a value and each one reaches the loader in the storage
// class its literal has.
class UltraBasicTest : public DbTest {
protected:
    // The literal values of a good row, columns 0 to 17, as a select list.
    std::vector<std::string> row = {"1",
                                    "5",
                                    "0",
                                    "'0x020A'",
                                    "21.5",
                                    "27.5",
                                    "40.0",
                                    "3",
                                    "38400",
                                    "1",
                                    "'2019-03-04 10:11:12'",
                                    "1234",
                                    "5678",
                                    "null",
                                    "'2018-01-01 00:00:00'",
                                    "30.0",
                                    "0",
                                    "0"};
    // Runs the values as a one-row select and hands that row to the loader. The loader's result is
    // returned and what it prints goes to *out. The checks are EXPECT ones because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    int load(const std::vector<std::string>& values, UltraBasicMeasurement* m, std::string* out)
    {
        std::string sql = "select ";
        // The values are joined as they are, without quoting, so a text value must bring its own
        // SQL quotes, as '0x020A' in row does.
        for (size_t i = 0; i < values.size(); ++i)
            sql += (i ? ", " : "") + values[i];
        DbStatement st;
        EXPECT_EQ(st.prepare(sharedDbHandle, sql.c_str()), SQLITE_OK) << sql;
        // The step has to come before the loader, which reads the columns of the statement's
        // current row. A select without a table gives exactly one row.
        EXPECT_EQ(sqlite3_step(st.stmt), SQLITE_ROW);
        // Capturing starts after the prepare and the step, so *out holds the loader's lines and
        // nothing from the setup.
        testing::internal::CaptureStdout();
        int rc = loadUltraBasicMeasFromRow(st.stmt, m);
        *out = testing::internal::GetCapturedStdout();
        return rc;
    }
};

// Replaces one column of the good row at a time and expects the loader to stop there with -1 and a
// line that names the column.
TEST_F(UltraBasicTest, TheLoaderRefusesAWrongStorageClassAndNamesTheColumn)
{
    // The column counts from 0 as in SQLite, while the message counts from 1: column 4 is reported
    // as the 5th. Columns 10 and 13 occur twice, once with a wrong storage class and once with a
    // text that is no full timestamp. The lines are matched letter by letter.
    struct Case {
        int column;
        const char* value;
        const char* line;
    } cases[] = {
        {0, "'x'", "1st column type isn't INTEGER!"},
        {1, "1.5", "2nd column type isn't INTEGER!"},
        {2, "'a'", "3rd column type isn't INTEGER!"},
        {3, "5", "4th column type isn't TEXT!"},
        {4, "'t'", "5th column type isn't FLOAT/NULL/INTEGER!"},
        {5, "'t'", "6th column type isn't FLOAT/NULL/INTEGER!"},
        {6, "x'00'", "7th column type isn't FLOAT/NULL/INTEGER!"},
        {7, "3.0", "8th column type isn't INTEGER!"},
        {8, "'38400'", "9th column type isn't INTEGER!"},
        {9, "null", "10th column type isn't INTEGER!"},
        {10, "5", "11rd column type isn't STRING but type 1!"},
        {10, "'2019-03-04'", "11th colunm could not parse date string 2019-03-04"},
        {11, "'s'", "12th column type isn't FLOAT/NULL/INTEGER!"},
        {12, "'s'", "13th column type isn't FLOAT/NULL/INTEGER!"},
        {13, "7", "14th column type isn't STRING but type 1!"},
        {13, "'bad'", "could not parse date string bad"},
        {14, "null", "15th column type isn't STRING but type 5!"},
        {15, "'t'", "16th column type isn't FLOAT/NULL/INTEGER!"},
        {16, "1.5", "17th column type isn't INTEGER!"},
        {17, "null", "18th column type isn't INTEGER!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("column ") + std::to_string(c.column) + " = " + c.value);
        // A fresh copy for each case, so a value replaced in an earlier case cannot cause the
        // refusal that is expected here.
        std::vector<std::string> values = row;
        values[static_cast<size_t>(c.column)] = c.value;
        UltraBasicMeasurement m{};
        // A mark in the field of the last column. It must survive every case, including the one
        // where column 17 itself is refused.
        m.mes_samplerate = -9;
        std::string out;
        EXPECT_EQ(load(values, &m, &out), -1);
        // Searched for rather than compared whole, so other lines in the output do not fail the
        // case.
        EXPECT_NE(out.find(std::string("loadUltraBasicMeasFromRow: ") + c.line), std::string::npos) << out;
        // The fields before the failing column are filled, the last one is not.
        if (c.column > 1) {
            // node_id comes from column 1, so it is filled once the failing column is 2 or higher.
            // In the cases for columns 0 and 1 the loader stops before storing it.
            EXPECT_EQ(m.node_id, 5);
        }
        EXPECT_EQ(m.mes_samplerate, -9);
    }
}

TEST_F(UltraBasicTest, TheLoaderNeedsEighteenColumns)
{
    // Leaves out the last value, which makes 17 columns that are each valid; the count alone is
    // the reason for the refusal.
    std::vector<std::string> values(row.begin(), row.end() - 1);
    UltraBasicMeasurement m{};
    std::string out;
    EXPECT_EQ(load(values, &m, &out), -1);
    // The whole output is compared, so a row that is too short must give this one message and no
    // complaint about a single column.
    EXPECT_EQ(out,
              "loadUltraBasicMeasFromRow: Number of columns in node record should be >= 18 and not 17! Cannot "
              "parse correctly.\n");
}

// The list of a point names the loader's 18 columns by the names the
// table gives them: whatever the PC called them (a blank or a quote in a
// name), with the lubrication columns after them or without, the list
// holds the rows, values and refusal lines that the loader gives for the
// rows of "select *"; a table of 17 columns has every row refused by the
// count line, as before.  A change of the table's columns is followed.
TEST_F(UltraBasicTest, TheListOfAPointReadsWhatTheLoaderReadsOfEveryRowOfAnyLayout)
{
    // These are 17 columns, mes_id to mes_recordtime. Adding mes_samplerate gives the 18 the
    // loader needs, and used alone they make the layout that is refused.
    const std::string own = "mes_id INTEGER PRIMARY KEY, node_id INTEGER, mes_flag INTEGER, mes_softid TEXT, "
                            "mes_rms FLOAT, mes_peak FLOAT, mes_sensivity FLOAT, mes_filter INTEGER, "
                            "mes_resonant INTEGER, mes_mixer INTEGER, mes_datetime DATETIME, mes_senserial FLOAT, "
                            "mes_instserial FLOAT, mes_senlcdate DATETIME, mes_inslcdate DATETIME, "
                            "mes_realpeak FLOAT, mes_recordtime INTEGER";
    // An empty column list keeps the table the fixture made, so that case has to come first: the
    // later ones drop the table. The third layout has 20 columns and a name holding a blank and
    // quotes, but keeps node_id and mes_flag, which the select below filters on.
    struct Case {
        const char* name;
        std::string columns;
    } cases[] = {
        {"the route tables' own", ""},
        {"without the lubrication columns", own + ", mes_samplerate INTEGER"},
        {"other names", "\"id\" INTEGER PRIMARY KEY, node_id INTEGER, mes_flag INTEGER, \"soft \"\"id\"\"\" TEXT, "
                        "a FLOAT, b FLOAT, c FLOAT, d INTEGER, e INTEGER, f INTEGER, g DATETIME, h FLOAT, i FLOAT, "
                        "j DATETIME, k DATETIME, l FLOAT, m INTEGER, n INTEGER, o TEXT, p BLOB"},
        {"17 columns", own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.columns.empty())
            exec_sql(db, "drop table tbl_tran_measur_ultrabasic; create table tbl_tran_measur_ultrabasic (" +
                             c.columns + ");");
        // Needed for the case that keeps its table; a table that was just created is empty
        // already.
        exec_sql(db, "delete from tbl_tran_measur_ultrabasic;");
        // The real column count, taken from the database because the fixture's own layout is not
        // spelled out here. It decides below how many values each row gets.
        const int n = query_int(db, "select count(*) from pragma_table_info('tbl_tran_measur_ultrabasic');");
        // Point 5's rows: good ones, one of flag 3, one refused (a text
        // level), and a row of point 6 between them.
        const char* rows[] = {
            "1, 5, 0, '0x020A', 21.5, 27.5, 40.0, 3, 38400, 1, '2019-03-04 10:11:12', 1234, 5678, null, "
            "'2018-01-01 00:00:00', 30.0, 0, 0",
            "2, 6, 0, '0x020A', 1.5, 2.5, 40.0, 3, 38400, 1, '2019-03-05 10:11:12', 1234, 5678, null, "
            "'2018-01-01 00:00:00', 30.0, 0, 0",
            "3, 5, 3, '0x020A', 2.5, 3.5, 40.0, 3, 38400, 1, '2019-03-06 10:11:12', 1234, 5678, null, "
            "'2018-01-01 00:00:00', 30.0, 0, 0",
            "4, 5, 1, '0x030B', 'loud', 4.5, 40.0, 3, 38400, 1, '2019-03-07 10:11:12', 1234, 5678, null, "
            "'2018-01-01 00:00:00', 30.0, 0, 0",
            "5, 5, 1, '0x030B', 4.5, null, 37, 2, 38460, 2, '2019-03-08 10:11:12', 12.7, null, "
            "'2018-06-01 00:00:00', '2018-01-01 00:00:00', 35, 4, 16000",
        };
        for (const char* r : rows) {
            std::string values = r;
            // The row texts hold 18 values. Cutting at the last comma drops the sample rate and
            // leaves 17.
            if (n == 17)
                values = values.substr(0, values.rfind(','));
            // Fills the columns after the 18th with nulls: a table of 20 columns gets two of them,
            // one of 18 gets none.
            for (int extra = 18; extra < n; ++extra)
                values += ", null";
            exec_sql(db, "insert into tbl_tran_measur_ultrabasic values (" + values + ");");
        }

        // What the loader gives for the rows of "select *".
        std::vector<UltraBasicMeasurement> expected;
        // Collects the loader's own lines together with the one printed below for each refused
        // row, in row order, to be compared with the output of the list as a whole.
        testing::internal::CaptureStdout();
        {
            DbStatement st;
            const int rc = st.prepare(sharedDbHandle,
                                      "select * from tbl_tran_measur_ultrabasic where node_id=5 and mes_flag<>3;");
            EXPECT_EQ(rc, SQLITE_OK);
            // rc is tested again because the EXPECT above does not end the test; after a failed
            // prepare there is no statement to step.
            while (rc == SQLITE_OK && sqlite3_step(st.stmt) == SQLITE_ROW) {
                UltraBasicMeasurement m{};
                // The record is cleared for every row. The loader leaves the sensor date alone
                // when the column is null, so a reused record would carry over the date of the row
                // before.
                if (loadUltraBasicMeasFromRow(st.stmt, &m) == 0)
                    expected.push_back(m);
                else
                    printf("getUltraBasicMeasListOfNode: Could not load measurement from this row (rc=-1).\n");
            }
        }
        const std::string expected_lines = testing::internal::GetCapturedStdout();

        std::vector<UltraBasicMeasurement> got;
        testing::internal::CaptureStdout();
        // The callback copies each record it is given, and the returned count must equal the
        // number of records that arrived.
        const int taken = getUltraBasicMeasListOfNode(5, db, [&](const UltraBasicMeasurement& m) {
            got.push_back(m);
            return true;
        });
        const std::string lines = testing::internal::GetCapturedStdout();
        EXPECT_EQ(taken, static_cast<int>(got.size()));
        EXPECT_EQ(lines, expected_lines);
        ASSERT_EQ(got.size(), expected.size());
        // Of the five rows, 2 belongs to point 6, 3 has flag 3 and 4 has a text level that the
        // FLOAT column keeps as text. Rows 1 and 5 remain. With 17 columns none does.
        ASSERT_EQ(got.size(), n == 17 ? 0u : 2u);
        if (n == 17)
            EXPECT_NE(lines.find("should be >= 18 and not 17!"), std::string::npos) << lines;
        else
            EXPECT_NE(lines.find("5th column type isn't FLOAT/NULL/INTEGER!"), std::string::npos) << lines;
        // Index 0 is row 1 and index 1 is row 5. With 17 columns the list is empty and the loop
        // does not run.
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const UltraBasicMeasurement& m = got[i];
            EXPECT_EQ(m.mes_id, i == 0 ? 1 : 5);
            EXPECT_EQ(m.node_id, 5);
            EXPECT_EQ(m.mes_softid, i == 0 ? 0x020Au : 0x030Bu);
            EXPECT_EQ(m.mes_rms, i == 0 ? 21.5f : 4.5f);
            // Row 5 has a null peak, which reads as 0.
            EXPECT_EQ(m.mes_peak, i == 0 ? 27.5f : 0.0f);
            EXPECT_EQ(m.mes_sensivity, i == 0 ? 40.0f : 37.0f);
            // The serial columns are FLOAT: 12.7 in row 5 loses its fraction and reads as 12, and
            // its null instrument serial reads as 0.
            EXPECT_EQ(m.mes_senserial, i == 0 ? 1234 : 12);
            EXPECT_EQ(m.mes_instserial, i == 0 ? 5678 : 0);
            EXPECT_EQ(m.mes_datetime, at(i == 0 ? "2019-03-04 10:11:12" : "2019-03-08 10:11:12"));
            // Row 1 has a null sensor date. The loader does not write the field then, so the 0
            // shows that the list passes on a record that started out cleared.
            EXPECT_EQ(m.mes_senlcdate, i == 0 ? 0 : at("2018-06-01 00:00:00"));
            EXPECT_EQ(m.mes_inslcdate, at("2018-01-01 00:00:00"));
            EXPECT_EQ(m.mes_realpeak, i == 0 ? 30.0f : 35.0f);
            EXPECT_EQ(m.mes_recordtime, i == 0 ? 0 : 4);
            EXPECT_EQ(m.mes_samplerate, i == 0 ? 0 : 16000);
            EXPECT_EQ(m.mes_id, expected[i].mes_id);
            EXPECT_EQ(m.mes_datetime, expected[i].mes_datetime);
            EXPECT_EQ(m.mes_samplerate, expected[i].mes_samplerate);
        }
    }
}

// The two kinds of null differ: a null level overwrites the field with 0, a null sensor date
// leaves it as it was. Both fields are filled beforehand to make the difference visible.
TEST_F(UltraBasicTest, NullLevelsReadAsZeroAndANullSensorDateKeepsTheField)
{
    std::vector<std::string> values = row;
    values[4] = "null";
    values[11] = "3.0e9";  // a FLOAT serial above the signed range
    UltraBasicMeasurement m{};
    m.mes_rms = 99;
    m.mes_senlcdate = 777;
    std::string out;
    ASSERT_EQ(load(values, &m, &out), 0);
    EXPECT_EQ(m.mes_rms, 0.0f);
    EXPECT_NE(out.find("loadUltraBasicMeasFromRow: NULL value for rms.\n"), std::string::npos);
    EXPECT_EQ(m.mes_senlcdate, 777);
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so the serial is compared
    // as an unsigned number.
    EXPECT_EQ(static_cast<uint32_t>(m.mes_senserial), 3000000000u);
    EXPECT_EQ(m.mes_inslcdate, at("2018-01-01 00:00:00"));
    EXPECT_EQ(m.mes_datetime, at("2019-03-04 10:11:12"));

    // The same record is loaded again, now with a date in column 13, which replaces the 777 that
    // the null had left.
    values[13] = "'2017-05-06 07:08:09'";
    ASSERT_EQ(load(values, &m, &out), 0);
    EXPECT_EQ(m.mes_senlcdate, at("2017-05-06 07:08:09"));
    EXPECT_EQ(m.mes_inslcdate, at("2018-01-01 00:00:00"));
}

// Three rows of point 7, one of them with flag 3, and one row of point 8 show which rows each
// count takes in and how a position in the list maps to a row.
TEST_F(UltraBasicTest, ScanCountsThePointsRowsWithoutFlagThreeAndScanYoungerCountsAll)
{
    UltraBasicMeasurement a = reading(7, 10, "2019-03-01 10:00:00");
    UltraBasicMeasurement b = reading(7, 20, "2019-03-02 10:00:00");
    UltraBasicMeasurement c = reading(7, 30, "2019-03-03 10:00:00");
    c.mes_flag = 3;
    for (const UltraBasicMeasurement& m : {a, b, c, reading(8, 1, "2019-03-04 10:00:00")})
        ASSERT_EQ(createUltraBasicMeasurement(m, db), 0);
    EXPECT_EQ(scanUltraBasicMeasTree(7, db), 2);
    // This count includes the row of flag 3, hence 3 where the scan above gives 2.
    EXPECT_EQ(scanUltraBasicMeasTreeYoungerThenDate(7, at("2019-02-28 00:00:00"), db), 3);
    // The comparison is strict: the row dated exactly 2 March is not counted, which leaves the one
    // of 3 March.
    EXPECT_EQ(scanUltraBasicMeasTreeYoungerThenDate(7, at("2019-03-02 10:00:00"), db), 1);
    EXPECT_EQ(MeasUltraBasic_GetTotal(db), 4);

    UltraBasicMeasurement m{};
    m.mes_rms = -1;
    // Positions start at 1 and skip flag 3, so position 2 is the row with level 20. The -1 set
    // before shows that the value really comes from the call.
    ASSERT_EQ(getUltraBasicMeasFromTree(7, 2, db, &m), 0);
    EXPECT_FLOAT_EQ(m.mes_rms, 20);
    UltraBasicMeasurement untouched = m;
    // Position 3 is past the end because the third row has flag 3, and position 0 lies before the
    // first. Both return 1 and leave the caller's record unchanged, which the memcmp checks.
    EXPECT_EQ(getUltraBasicMeasFromTree(7, 3, db, &m), 1);
    EXPECT_EQ(getUltraBasicMeasFromTree(7, 0, db, &m), 1);
    EXPECT_EQ(memcmp(&m, &untouched, sizeof m), 0);
}

TEST_F(UltraBasicTest, GetByIdSelectsByTheRowId)
{
    // The ids are crossed: row 41 belongs to point 3 and row 3 to point 41. A lookup by node_id
    // instead of mes_id would return the other row.
    exec_sql(db,
             "insert into tbl_tran_measur_ultrabasic (mes_id, node_id, mes_flag, mes_softid, mes_filter, "
             "mes_resonant, mes_mixer, mes_datetime, mes_inslcdate, mes_recordtime, mes_samplerate) values "
             "(41, 3, 0, '0x020A', 1, 1, 1, '2019-03-04 10:11:12', '2018-01-01 00:00:00', 0, 0), "
             "(3, 41, 0, '0x030A', 1, 1, 1, '2019-03-04 10:11:12', '2018-01-01 00:00:00', 0, 0);");
    UltraBasicMeasurement m{};
    testing::internal::CaptureStdout();
    ASSERT_EQ(getUltraBasicMeasurement(41, db, &m), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.mes_id, 41);
    EXPECT_EQ(m.node_id, 3);
    EXPECT_EQ(getUltraBasicMeasurement(99, db, &m), -1);
}

// The stored row differs from the record passed in: for soft id 0x020B, mixer 1 and resonant 40000
// become 2 and 38460. The instrument's date comes from calibration_value, and the record's sensor
// date is stored as null.
TEST_F(UltraBasicTest, CreateRowStoresTheCalibrationDateAndCorrectsTheParabolicDish)
{
    dbtest::calibration_value = at("2018-06-01 12:00:00");
    UltraBasicMeasurement m = reading(9, 12.5f, "2019-03-04 10:11:12");
    m.mes_softid = 0x020B;
    m.mes_mixer = 1;
    m.mes_resonant = 40000;
    m.mes_senlcdate = at("2017-01-01 00:00:00");
    ASSERT_EQ(createUltraBasicMeasurement(m, db), 0);
    EXPECT_EQ(m.mes_mixer, 1);  // the caller's record is a copy
    // The ifnull is needed because in SQL joining a null with || makes the whole text null.
    EXPECT_EQ(query_text(db,
                         "select mes_mixer || ' ' || mes_resonant || ' ' || mes_softid || ' ' || "
                         "ifnull(mes_senlcdate, 'NULL') || ' ' || mes_inslcdate || ' ' || mes_datetime from "
                         "tbl_tran_measur_ultrabasic;"),
              "2 38460 0x020B NULL 2018-06-01 12:00:00 2019-03-04 10:11:12");
    UltraBasicMeasurement back{};
    ASSERT_EQ(getUltraBasicMeasFromTree(9, 1, db, &back), 0);
    EXPECT_FLOAT_EQ(back.mes_rms, 12.5f);
    EXPECT_EQ(back.mes_instserial, 4711);
}

// Of these cases, the grease id reaches the table when the column exists, a survey is running and
// the id is not 0. Each of the others breaks one of the three conditions.
TEST_F(UltraBasicTest, LubricationColumnsAreWrittenOnlyInASurveyWithAGreaseId)
{
    // For the layout without the column, "absent" merely labels the trace; it is not compared with
    // anything.
    struct Case {
        bool column;
        int grease_id;
        int survey;
        const char* stored;
    } cases[] = {
        {true, 4, 1, "4"},
        {true, 4, 0, "NULL"},
        {true, 0, 1, "NULL"},
        {false, 4, 1, "absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Every case starts from a new database, so the queries below find one row, and the table
        // dropped for the last layout does not affect another case.
        rebuild_database();
        if (!c.column) {
            exec_sql(db, "drop table tbl_tran_measur_ultrabasic;");
            testing::internal::CaptureStdout();
            ASSERT_EQ(createUltraBasicMeasTable(db), 0);
            testing::internal::GetCapturedStdout();
        }
        dbtest::survey_flag = c.survey;
        UltraBasicMeasurement m = reading(9, 1, "2019-03-04 10:11:12");
        m.mes_grease_id = c.grease_id;
        m.mes_nb_grease_shot = 3;
        ASSERT_EQ(createUltraBasicMeasurement(m, db), 0);
        // Without the column a select of it would fail, so that case checks that the insert still
        // stored its row.
        if (c.column)
            EXPECT_EQ(query_text(db, "select mes_grease_id from tbl_tran_measur_ultrabasic;"), c.stored);
        else
            EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic;"), 1);
    }
}

TEST_F(UltraBasicTest, ANonFiniteLevelIsStoredAsNull)
{
    // The NAN level makes the peak NAN too, but the next lines replace peak and real peak, so each
    // of the three columns gets a different non-finite value.
    UltraBasicMeasurement m = reading(9, NAN, "2019-03-04 10:11:12");
    m.mes_peak = INFINITY;
    m.mes_realpeak = -INFINITY;
    ASSERT_EQ(createUltraBasicMeasurement(m, db), 0);
    EXPECT_EQ(query_text(db,
                         "select ifnull(mes_rms, 'NULL') || ifnull(mes_peak, 'NULL') || ifnull(mes_realpeak, "
                         "'NULL') from tbl_tran_measur_ultrabasic;"),
              "NULLNULLNULL");
    // Storing null is the normal path for such a level, not a failed insert, so nothing may reach
    // the error log.
    EXPECT_TRUE(dbtest::logged_errors.empty());
}

TEST_F(UltraBasicTest, AFailedInsertIsLoggedOnceAndReported)
{
    // Without its table the insert must fail, which is reported as -2.
    exec_sql(db, "drop table tbl_tran_measur_ultrabasic;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(createUltraBasicMeasurement(reading(9, 1, "2019-03-04 10:11:12"), db), -2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("insert query failed.\n"), std::string::npos);
    ASSERT_EQ(dbtest::logged_errors.size(), 1u);
    // rfind with position 0 can match at the start only, so this tests that the logged text begins
    // with the insert statement.
    EXPECT_EQ(dbtest::logged_errors[0].rfind("insert into tbl_tran_measur_ultrabasic (node_id, mes_flag", 0), 0u);
}

// The error log's statement of a failed insert has the row's values
// written in: run on the table, it stores the row the insert would have.
TEST_F(UltraBasicTest, TheLoggedStatementOfAFailedInsertStoresTheSameRow)
{
    UltraBasicMeasurement m = reading(9, 12.3456f, "2019-03-04 10:11:12");
    m.mes_realpeak = 48.5f;
    m.mes_flag = 2;
    // Renaming the table makes the insert fail and keeps the layout, so the logged statement can
    // run on the same table once the name is restored.
    exec_sql(db, "alter table tbl_tran_measur_ultrabasic rename to put_aside;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(createUltraBasicMeasurement(m, db), -2);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_EQ(dbtest::logged_errors.size(), 1u);
    exec_sql(db, "alter table put_aside rename to tbl_tran_measur_ultrabasic;");
    ASSERT_EQ(createUltraBasicMeasurement(m, db), 0);
    // The table now holds two rows: one from the normal store, one from the logged statement.
    exec_sql(db, dbtest::logged_errors[0]);
    // Every column but the id, quoted, the same in both rows.
    const std::string columns = query_text(
        db, "select group_concat('quote(' || name || ')', ' || ''|'' || ') from pragma_table_info("
            "'tbl_tran_measur_ultrabasic') where name != 'mes_id';");
    // An empty list would make the query below invalid. The list joins quote() of each column,
    // which turns a null into text, so a null cannot blank the joined row, and keeps the text '1'
    // apart from the number 1.
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic;"), 2);
    // Two rows but one distinct joined text means that they agree in every column except the id.
    EXPECT_EQ(query_int(db, "select count(distinct " + columns + ") from tbl_tran_measur_ultrabasic;"), 1)
        << dbtest::logged_errors[0];
}

TEST_F(UltraBasicTest, RemoveReportsTheStepResult)
{
    ASSERT_EQ(createUltraBasicMeasurement(reading(9, 1, "2019-03-04 10:11:12"), db), 0);
    testing::internal::CaptureStdout();
    // Deleting an id that does not exist also ends with SQLITE_DONE, so the result does not tell
    // whether a row was removed. The count after it does.
    EXPECT_EQ(UltraBasicMeas_RemoveFromTree(99, db), SQLITE_DONE);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic;"), 1);
    EXPECT_EQ(UltraBasicMeas_RemoveFromTree(1, db), SQLITE_DONE);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_ultrabasic;"), 0);
    EXPECT_NE(out.find("UltraBasicMeas_RemoveFromTree: entering (qry=delete from tbl_tran_measur_ultrabasic where "
                       "mes_id='1';)."),
              std::string::npos);
}

TEST_F(UltraBasicTest, WhileLentTheTableWorksOnConnectionsOfItsOwn)
{
    // Must come before the calls below, which still pass db but have to store, read and delete
    // while the storage is lent out.
    lend_storage();
    ASSERT_EQ(createUltraBasicMeasurement(reading(9, 1, "2019-03-04 10:11:12"), db), 0);
    EXPECT_EQ(scanUltraBasicMeasTree(9, db), 1);
    UltraBasicMeasurement m{};
    EXPECT_EQ(getUltraBasicMeasFromTree(9, 1, db, &m), 0);
    EXPECT_EQ(UltraBasicMeas_RemoveFromTree(m.mes_id, db), SQLITE_DONE);
    EXPECT_EQ(scanUltraBasicMeasTree(9, db), 0);
}

TEST_F(UltraBasicTest, FakeRowsGoToEndPoints)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(createFakeUltraBasicMeasTree(0, db), -1);  // no end points yet
    // The third value is the parent and the fourth the node type; type 2 is an end point. Points 2
    // and 3 can therefore take measurements, and the root cannot.
    exec_sql(db, "insert into tbl_mast_nodes values (1, 'root', null, 0, 1), (2, 'p', 1, 2, 1), (3, 'q', 1, 2, 2);");
    EXPECT_EQ(createFakeUltraBasicMeasTree(0, db), 0);
    EXPECT_EQ(dumpUltraBasicMeasTree(db), 20);
    testing::internal::GetCapturedStdout();
    // The dates are stored as year-first text with leading zeros, so between on the text selects
    // by time.
    EXPECT_EQ(query_int(db,
                        "select count(*) from tbl_tran_measur_ultrabasic where node_id in (2, 3) and mes_softid = "
                        "'0x0205' and mes_datetime between '2006-01-01 00:00:00' and '2008-01-01 00:00:00';"),
              19);
}

// The debugging print of the route tree: one tab per level, a point's
// basic ultrasound rows a level below it, a row of flag 3 left out.
TEST_F(UltraBasicTest, TheTreePrintIndentsEveryLevelAndItsRows)
{
    // Two branches below the root: machine with the end point bearing under it, and the end point
    // pump. Bearing gets the measurements, so its row line must appear before pump.
    exec_sql(
        db,
        "insert into tbl_mast_nodes values (1, 'root', 0, 0, 1), (2, 'machine', 1, 1, 1), (3, 'bearing', 2, 2, 1), "
        "(4, 'pump', 1, 2, 2);");
    UltraBasicMeasurement shown = reading(3, 21.5f, "2019-03-04 10:11:12");
    UltraBasicMeasurement left_out = reading(3, 22.5f, "2019-03-05 10:11:12");
    left_out.mes_flag = 3;
    ASSERT_EQ(createUltraBasicMeasurement(shown, db), 0);
    ASSERT_EQ(createUltraBasicMeasurement(left_out, db), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PrintNodeMeasTree(1, db), 0);
    // The start node itself is not printed, its children begin at one tab. Bearing has two rows
    // and one line for them, since the second row has flag 3; comparing the whole text would catch
    // an extra line.
    EXPECT_EQ(std::string(testing::internal::GetCapturedStdout()),
              "\tPrintNodeMeasTree: found in parent 1: treenode ID 2, parentID 1, type TreeNode name machine\n"
              "\t\tPrintNodeMeasTree: found in parent 2: treenode ID 3, parentID 2, type EndPointNode name bearing\n"
              "\t\t\tPrintEPNodeTree: found in nodeID 3 measurement : \n"
              "\tPrintNodeMeasTree: found in parent 1: treenode ID 4, parentID 1, type EndPointNode name pump\n");

    exec_sql(db, "drop table tbl_mast_nodes;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(PrintNodeMeasTree(1, db), -1);
    EXPECT_EQ(std::string(testing::internal::GetCapturedStdout()), "table did not exist.\n");
}

}  // namespace

// Every column of the stored row as "<storage class>:<value>", reals with
// all their digits: the PC reads the file, so a store writes the classes
// and values it always wrote (a level as the six-decimal number, a serial
// number into a FLOAT column as a real, the dates as text).
TEST_F(UltraBasicTest, AStoredRowHoldsTheSameClassesAndValuesInEveryForm)
{
    // The classes are SQLite's codes: 1 integer, 2 float, 3 text, 5 null. Levels show the rounding
    // to six decimals: the float 21.3 is slightly less and is stored as 21.299999, while 0.1
    // rounds to 0.100000, whose nearest double prints as 0.10000000000000001.
    struct Case {
        const char* name;
        bool lubrication;
        float rms;
        const char* stored;
    } cases[] = {
        {"plain", false, 21.3f,
         "1:1 1:9 1:0 3:0x020A 2:21.299999 2:26.299999 2:40 1:3 1:38400 1:1 "
         "3:2019-03-04 10:11:12 2:0 2:4711 5:- 3:2018-06-01 12:00:00 2:7.123456 1:5 1:39000 5:- 5:- 5:- 5:-"},
        {"lubrication", true, 0.1f,
         "1:1 1:9 1:0 3:0x020A 2:0.10000000000000001 2:5.0999999999999996 2:40 1:3 1:38400 1:1 "
         "3:2019-03-04 10:11:12 2:0 2:4711 5:- 3:2018-06-01 12:00:00 2:7.123456 1:5 1:39000 1:4 1:2 1:3 1:1"},
        {"not finite", false, NAN,
         "1:1 1:9 1:0 3:0x020A 5:- 5:- 2:40 1:3 1:38400 1:1 "
         "3:2019-03-04 10:11:12 2:0 2:4711 5:- 3:2018-06-01 12:00:00 2:7.123456 1:5 1:39000 5:- 5:- 5:- 5:-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database restarts the row ids at 1, which the expected text counts on.
        rebuild_database();
        dbtest::calibration_value = at("2018-06-01 12:00:00");
        dbtest::survey_flag = c.lubrication ? 1 : 0;
        UltraBasicMeasurement m = reading(9, c.rms, "2019-03-04 10:11:12");
        m.mes_realpeak = 7.123456f;
        m.mes_recordtime = 5;
        m.mes_samplerate = 39000;
        // The other three lubrication fields are set in every case. Without a survey and a grease
        // id their columns must still be null, the four "5:-" at the end.
        m.mes_grease_id = c.lubrication ? 4 : 0;
        m.mes_greasegun_id = 2;
        m.mes_nb_grease_shot = 3;
        m.mes_lube_alarm_status = 1;
        // Twice: the second store runs the statement the first one left.
        for (int store = 1; store <= 2; ++store) {
            ASSERT_EQ(createUltraBasicMeasurement(m, db), 0);
            const std::string got =
                dbtest::row_classes("select * from tbl_tran_measur_ultrabasic order by mes_id desc;");
            // The row ids count the stores.
            char expected[400];
            // Skips the "1:1" of the row id, three characters, and puts the store's number in its
            // place: the second store expects "1:2 1:9 ...". The query sorts by descending id, so
            // the newest row is the one compared.
            snprintf(expected, sizeof expected, "1:%d%s", store, c.stored + 3);
            EXPECT_EQ(got, expected) << "store " << store;
        }
    }
}
