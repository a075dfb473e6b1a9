// The temperature, speed, humidity, mass-flow and accelerometer tables on
// real database files.
#include "db/accelerobasic.h"
#include "support/stamp.h"
#include "db/humiditybasic.h"
#include "db/massflowbasic.h"
#include "db/rpmbasic.h"
#include "db/tempbasic.h"
#include "db/timestamp.h"
#include "db_fixture.h"

#include <cmath>
#include <functional>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// One module of the family, seen through its operations.
template <typename R>
struct Family {
    // Needed beside the functions because some columns are checked by raw SQL.
    const char* table;
    int (*create)(R, const char*);
    // Returns the number of rows stored for a node, 0 if it has none.
    int (*scan)(int64_t, const char*);
    int (*younger)(int64_t, time_t, const char*);
    // The position counts from 1, oldest row first in these tests. The result is 0 when a row was
    // loaded and 1 when the position is out of range, as 0 and 3 are for a node with two rows.
    int (*nth)(int64_t, int, const char*, R*);
    // Loads a node's row when it is the sole one; a node with no rows and one with several both
    // give -1.
    int (*single)(int64_t, const char*, R*);
    // Counts the rows of the whole table, whatever their node.
    int (*total)(const char*);
    // Takes a row id, not a node id, and gives SQLITE_DONE even if no row has that id. Its type is
    // the same as that of scan, so the compiler would not notice the two being swapped in an
    // initializer.
    int (*remove)(int64_t, const char*);
};

// Runs one sequence of writes, counts, reads and removals against whichever module the table of
// functions describes. The whole sequence is done twice, with the storage owned and then lent, and
// must give the same results. The steps depend on each other: the removal needs the id left in got
// by the last read, and the single-row load needs that removal.
template <typename R>
void round_trip(DbTest* t, const char* db, const Family<R>& f, void (*rebuild)(DbTest*), void (*lend)(DbTest*))
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(std::string(f.table) + (mode ? " lent" : " owned"));
        // Rebuilding comes before lending and happens on both passes, since the counts below
        // assume an empty table.
        rebuild(t);
        if (mode == 2)
            lend(t);
        R a{}, b{};
        a.node_id = b.node_id = 31;
        a.mes_softid = b.mes_softid = 0x0905;
        a.mes_flag = 2;
        a.mes_rms = 21.5f;
        b.mes_rms = NAN;  // stored as NULL, read as 0
        a.mes_datetime = at("2026-01-10 08:00:00");
        b.mes_datetime = at("2026-01-10 09:00:00");
        ASSERT_EQ(f.create(a, db), 0);
        ASSERT_EQ(f.create(b, db), 0);
        EXPECT_EQ(f.scan(31, db), 2);
        EXPECT_EQ(f.scan(32, db), 0);
        // The limit equals the time of the first row, so that row is left out and just the 09:00
        // one counts.
        EXPECT_EQ(f.younger(31, at("2026-01-10 08:00:00"), db), 1);  // strictly later
        EXPECT_EQ(f.total(db), 2);
        R got{};
        // A marker no stored row would have: it must still be there after the two out-of-range
        // reads, which shows that they leave the caller's record alone.
        got.mes_id = -7;
        EXPECT_EQ(f.nth(31, 0, db, &got), 1);
        EXPECT_EQ(f.nth(31, 3, db, &got), 1);
        EXPECT_EQ(got.mes_id, -7);
        ASSERT_EQ(f.nth(31, 1, db, &got), 0);
        EXPECT_FLOAT_EQ(got.mes_rms, 21.5f);
        EXPECT_EQ(got.mes_flag, 2);
        EXPECT_EQ(got.mes_softid, 0x0905u);
        EXPECT_EQ(got.mes_datetime, a.mes_datetime);
        ASSERT_EQ(f.nth(31, 2, db, &got), 0);
        // got still held 21.5 from the previous read, so the 0 here was written by the loader for
        // the NULL.
        EXPECT_EQ(got.mes_rms, 0.0f);
        EXPECT_EQ(f.single(31, db, &got), -1);  // two rows
        EXPECT_EQ(f.remove(9999, db), SQLITE_DONE);
        // got now holds the second row, so this leaves the 08:00 row as the node's only one and
        // the next load succeeds.
        EXPECT_EQ(f.remove(got.mes_id, db), SQLITE_DONE);
        EXPECT_EQ(f.single(31, db, &got), 0);
        EXPECT_EQ(f.single(32, db, &got), -1);
        std::string inslc = query_text(db, std::string("select mes_inslcdate from ") + f.table + ";");
        // This date was never set in the records; it comes from the calibration value that SetUp
        // provides.
        EXPECT_EQ(inslc, "2025-11-05 12:00:00");
        // The sensor date is stored as NULL, in contrast to the instrument date.
        EXPECT_EQ(query_text(db, std::string("select mes_senlcdate from ") + f.table + ";"), "NULL");
    }
}

}  // namespace

class BasicTablesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The stores take the instrument date from this value. It is set before any row is
        // written, so the expected text can be fixed.
        dbtest::calibration_value = at("2025-11-05 12:00:00");
    }
    // round_trip is a free function that knows just DbTest and takes plain function pointers, so
    // these static members reach the fixture's helpers for it. The downcast holds because the test
    // passes its own this.
    static void rebuild(DbTest* t) { static_cast<BasicTablesTest*>(t)->rebuild_database(); }
    static void lend(DbTest* t) { static_cast<BasicTablesTest*>(t)->lend_storage(); }
};

TEST_F(BasicTablesTest, EachModuleWritesCountsReadsAndRemoves)
{
    // The row type has to be named, as it cannot be deduced from a braced list. The functions must
    // follow the order of the fields in Family.
    round_trip<TempMeasurement>(this, db,
                                {"tbl_tran_measur_tempbasic", createTempMeasurement, scanTempMeasTree,
                                 scanTempMeasTreeYoungerThenDate, getTempMeasFromTree, getTempMeasurement,
                                 MeasTempBasic_GetTotal, MeasTempBasic_RemoveFromTree},
                                rebuild, lend);
    round_trip<RpmMeasurement>(this, db,
                               {"tbl_tran_measur_rpmbasic", createRpmMeasurement, scanRpmMeasTree,
                                scanRpmMeasTreeYoungerThenDate, getRpmMeasFromTree, getRpmMeasurement,
                                MeasRpmBasic_GetTotal, MeasRpmBasic_RemoveFromTree},
                               rebuild, lend);
    round_trip<MassflowMeasurement>(this, db,
                                    {"tbl_tran_measur_massflowbasic", createmassflowMeasurement, scanmassflowMeasTree,
                                     scanmassflowMeasTreeYoungerThenDate, getmassflowMeasFromTree,
                                     getmassflowMeasurement, MeasmassflowBasic_GetTotal,
                                     MeasmassflowBasic_RemoveFromTree},
                                    rebuild, lend);
    round_trip<HumidityMeasurement>(this, db,
                                    {"tbl_tran_measur_humiditybasic", createHumidityMeasurement, scanHumidityMeasTree,
                                     scanHumidityMeasTreeYoungerThenDate, getHumidityMeasFromTree,
                                     getHumidityMeasurement, MeasHumidity_GetTotal, MeasHumidity_RemoveFromTree},
                                    rebuild, lend);
    round_trip<AcceleroBasicMeasurement>(this, db,
                                         {"tbl_tran_measur_accelerobasic", createAcceleroBasicMeasurement,
                                          scanAcceleroBasicMeasTree, scanAcceleroBasicMeasTreeYoungerThenDate,
                                          getAcceleroBasicMeasFromTree, getAcceleroBasicMeasurement,
                                          MeasAcceleroBasic_GetTotal, AcceleroBasicMeas_RemoveFromTree},
                                         rebuild, lend);
}

TEST_F(BasicTablesTest, HumidityAndAccelerometerKeepTheirOtherColumns)
{
    HumidityMeasurement h{};
    h.node_id = 4;
    h.mes_softid = 0x0B01;
    h.mes_rms = 22.5f;
    h.mes_peak = 61.25f;
    h.mes_datetime = at("2026-01-10 08:00:00");
    h.mes_senserial = 1234;
    ASSERT_EQ(createHumidityMeasurement(h, db), 0);
    HumidityMeasurement got{};
    // Preset to show what a NULL sensor date does: the loader leaves the field as the caller had
    // it, so a reused record keeps its old date.
    got.mes_senlcdate = 777;
    ASSERT_EQ(getHumidityMeasFromTree(4, 1, db, &got), 0);
    EXPECT_FLOAT_EQ(got.mes_peak, 61.25f);
    EXPECT_EQ(got.mes_senserial, 1234);
    EXPECT_EQ(got.mes_senlcdate, 777);
    // The record written had no instrument date; the value read back is the one from SetUp.
    EXPECT_EQ(got.mes_inslcdate, at("2025-11-05 12:00:00"));

    AcceleroBasicMeasurement a{};
    a.node_id = 4;
    a.mes_softid = 0x0C01;
    a.mes_rms = 1.5f;
    a.mes_peak = 4.25f;
    a.mes_speed = 9.5f;
    a.mes_filter = 2;
    a.mes_recordtime = 3;
    a.mes_samplerate = 25600;
    a.mes_datetime = at("2026-01-10 08:00:00");
    ASSERT_EQ(createAcceleroBasicMeasurement(a, db), 0);
    AcceleroBasicMeasurement back{};
    ASSERT_EQ(getAcceleroBasicMeasFromTree(4, 1, db, &back), 0);
    EXPECT_FLOAT_EQ(back.mes_realpeak, 4.25f);  // the peak is stored as the real peak
    // A record does not come back as it went in: the stored peak returns in mes_realpeak, and
    // mes_peak reads 0.
    EXPECT_EQ(back.mes_peak, 0.0f);
    EXPECT_FLOAT_EQ(back.mes_speed, 9.5f);
    EXPECT_EQ(back.mes_samplerate, 25600);
}

// Every kind's store writes each column in the same storage class and with
// the same value, a reading as the real its "%f" text gives; a reading that
// is not a number as NULL.  Twice: the second store runs the statement the
// first one left.
TEST_F(BasicTablesTest, AStoredRowHoldsTheSameClassesAndValuesInEveryKind)
{
    // Fills the fields that the five record types share by name; being generic, it needs no common
    // base type. Some kinds have no column for the peak, the sensitivity or the filter, and the
    // expected rows show that those values are then dropped.
    auto basic = [](auto* m, uint32_t softid, float rms) {
        m->node_id = 9;
        m->mes_flag = 1;
        m->mes_softid = softid;
        m->mes_rms = rms;
        m->mes_peak = 26.3f;
        m->mes_sensivity = 40.0f;
        m->mes_filter = 3;
        m->mes_datetime = at("2019-03-04 10:11:12");
        m->mes_senserial = 4711;
        m->mes_instserial = 815;
    };
    struct Case {
        const char* name;
        const char* table;
        std::function<int(float)> store;
        // Each entry is a storage class and a value, using SQLite's codes: 1 integer, 2 real, 3
        // text, 5 null. The reading 21.3f is slightly below 21.3, its "%f" text is 21.299999, and
        // that text is what the real holds. The leading space follows the id that the test puts in
        // front.
        const char* stored;  // the row after its id, the reading 21.3
        const char* not_finite;  // the same with a reading that is not a number
    };
    const Case cases[] = {
        {"temperature", "tbl_tran_measur_tempbasic",
         [&](float rms) {
             TempMeasurement m{};
             basic(&m, 0x0901, rms);
             // As a float this is a little under 0.95, but six decimals round it to 0.950000, so
             // the column holds the double nearest 0.95, printed as 0.94999999999999996.
             m.mes_emissivity = 0.95f;
             return createTempMeasurement(m, db);
         },

         " 1:9 1:1 3:0x0901 2:21.299999 3:2019-03-04 10:11:12 1:4711 1:815 5:- 3:2025-11-05 12:00:00 "
         "2:0.94999999999999996",
         " 1:9 1:1 3:0x0901 5:- 3:2019-03-04 10:11:12 1:4711 1:815 5:- 3:2025-11-05 12:00:00 2:0.94999999999999996"},
        {"speed", "tbl_tran_measur_rpmbasic",
         [&](float rms) {
             RpmMeasurement m{};
             basic(&m, 0x0801, rms);
             return createRpmMeasurement(m, db);
         },

         " 1:9 1:1 3:0x0801 2:21.299999 3:2019-03-04 10:11:12 1:4711 1:815 5:- 3:2025-11-05 12:00:00",
         " 1:9 1:1 3:0x0801 5:- 3:2019-03-04 10:11:12 1:4711 1:815 5:- 3:2025-11-05 12:00:00"},
        {"mass flow", "tbl_tran_measur_massflowbasic",
         [&](float rms) {
             MassflowMeasurement m{};
             basic(&m, 0x0A01, rms);
             return createmassflowMeasurement(m, db);
         },

         " 1:9 1:1 3:0x0A01 2:21.299999 3:2019-03-04 10:11:12 1:4711 1:815 5:- 3:2025-11-05 12:00:00",
         " 1:9 1:1 3:0x0A01 5:- 3:2019-03-04 10:11:12 1:4711 1:815 5:- 3:2025-11-05 12:00:00"},
        {"humidity", "tbl_tran_measur_humiditybasic",
         [&](float rms) {
             HumidityMeasurement m{};
             // The serial numbers land as reals here and in the accelerometer table (2:4711),
             // while the other three kinds hold them as integers (1:4711).
             basic(&m, 0x0B01, rms);
             return createHumidityMeasurement(m, db);
         },

         " 1:9 1:1 3:0x0B01 2:21.299999 2:26.299999 3:2019-03-04 10:11:12 2:4711 2:815 5:- 3:2025-11-05 12:00:00",
         " 1:9 1:1 3:0x0B01 5:- 2:26.299999 3:2019-03-04 10:11:12 2:4711 2:815 5:- 3:2025-11-05 12:00:00"},
        {"accelerometer", "tbl_tran_measur_accelerobasic",
         [&](float rms) {
             AcceleroBasicMeasurement m{};
             basic(&m, 0x0C01, rms);
             // Rounded to 9.300000 on the way in, which as a double prints as 9.3000000000000007.
             m.mes_speed = 9.3f;
             m.mes_recordtime = 5;
             m.mes_samplerate = 25600;
             return createAcceleroBasicMeasurement(m, db);
         },

         " 1:9 1:1 3:0x0C01 2:21.299999 2:26.299999 2:40 1:3 1:0 1:0 3:2019-03-04 10:11:12 2:4711 2:815 5:- "
         "3:2025-11-05 12:00:00 2:9.3000000000000007 1:5 1:25600",
         " 1:9 1:1 3:0x0C01 5:- 2:26.299999 2:40 1:3 1:0 1:0 3:2019-03-04 10:11:12 2:4711 2:815 5:- 3:2025-11-05 "
         "12:00:00 2:9.3000000000000007 1:5 1:25600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Newest row first, so each check sees the row just stored and not an earlier one.
        const std::string last = std::string("select * from ") + c.table + " order by mes_id desc;";
        // The loop counter doubles as the expected row id: the two stores get ids 1 and 2, and the
        // NaN row after them gets 3.
        for (int store = 1; store <= 2; ++store) {
            ASSERT_EQ(c.store(21.3f), 0);
            EXPECT_EQ(dbtest::row_classes(last), "1:" + std::to_string(store) + c.stored) << "store " << store;
        }
        ASSERT_EQ(c.store(NAN), 0);
        EXPECT_EQ(dbtest::row_classes(last), std::string("1:3") + c.not_finite);
    }
}

// Puts rows in by raw SQL, because the modules' own stores would not write such values. Each row
// has id 1 and node 5 and replaces the one before, so position 1 is always the row under test.
TEST_F(BasicTablesTest, LoadersTakeWhatTheirColumnsAllow)
{
    // Untyped tables, so that any class can be stored in any column.
    exec_sql(db,
             "drop table tbl_tran_measur_tempbasic; create table tbl_tran_measur_tempbasic (mes_id INTEGER "
             "PRIMARY KEY, node_id INTEGER, a, b, c, d, e, f, g, h, i);"
             "drop table tbl_tran_measur_humiditybasic; create table tbl_tran_measur_humiditybasic (mes_id "
             "INTEGER PRIMARY KEY, node_id INTEGER, a, b, c, d, e, f, g, h, i);"
             "drop table tbl_tran_measur_accelerobasic; create table tbl_tran_measur_accelerobasic (mes_id "
             "INTEGER PRIMARY KEY, node_id INTEGER, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p);");
    // Carries its own SQL quotes, so it can be put straight into a list of values.
    const char* T = "'2026-01-10 08:00:00'";
    // An integer is accepted where a real is expected, and a missing emissivity is allowed. Text
    // as a level, a time that does not parse and a softid that is not text each fail the load;
    // 2309 equals 0x0905, so it is the storage class that is refused and not the number.
    struct Case {
        const char* name;
        const char* insert;
        int expect;
    } temp_cases[] = {
        {"integer level, null emissivity", "(1, 5, 0, '0x0905', 21, %T, 0, 0, NULL, %T, NULL)", 0},
        {"text level", "(1, 5, 0, '0x0905', 'hot', %T, 0, 0, NULL, %T, 0.9)", -1},
        {"bad time", "(1, 5, 0, '0x0905', 21.0, 'noon', 0, 0, NULL, %T, 0.9)", -1},
        {"softid not text", "(1, 5, 0, 2309, 21.0, %T, 0, 0, NULL, %T, 0.9)", -1},
    };
    TempMeasurement tm{};
    for (const Case& c : temp_cases) {
        SCOPED_TRACE(c.name);
        std::string row = c.insert;
        // Ends because the inserted time holds no %T itself, so each pass leaves one marker fewer.
        for (size_t p; (p = row.find("%T")) != std::string::npos;)
            row.replace(p, 2, T);
        exec_sql(db,
                 "delete from tbl_tran_measur_tempbasic; insert into tbl_tran_measur_tempbasic values " + row + ";");
        EXPECT_EQ(getTempMeasFromTree(5, 1, db, &tm), c.expect);
    }
    // The first case is stored again, since the last case left a row that does not load and the
    // values still have to be checked.
    exec_sql(db,
             std::string("delete from tbl_tran_measur_tempbasic; insert into tbl_tran_measur_tempbasic values "
                         "(1, 5, 0, '0x0905', 21, ") +
                 T + ", 0, 0, NULL, " + T + ", NULL);");
    ASSERT_EQ(getTempMeasFromTree(5, 1, db, &tm), 0);
    EXPECT_EQ(tm.mes_rms, 21.0f);
    EXPECT_EQ(tm.mes_emissivity, 0.0f);
    // A twelfth column: every load fails at the count, inserts still go in.
    exec_sql(db, "alter table tbl_tran_measur_tempbasic add column extra;");
    // The result is -1, for a row that is there but cannot be taken, and not the 1 of a position
    // without a row.
    EXPECT_EQ(getTempMeasFromTree(5, 1, db, &tm), -1);

    // Class and sign both matter: the real 1234.9 is cut to 1234 and the real -5.0 becomes 0, yet
    // the integer -1 comes through unchanged. NULL loads as 0.
    struct Serial {
        const char* stored;
        int32_t loaded;
    } serials[] = {{"1234.9", 1234}, {"-5.0", 0}, {"-1", -1}, {"NULL", 0}};
    for (const Serial& s : serials) {
        SCOPED_TRACE(s.stored);
        // The value is pasted in unquoted, so SQLite picks its class from how it is written, and
        // the untyped column keeps that class.
        exec_sql(db,
                 std::string("delete from tbl_tran_measur_humiditybasic; insert into tbl_tran_measur_humiditybasic "
                             "values (1, 5, 0, '0x0B01', 20.0, 50.0, ") +
                     T + ", " + s.stored + ", 0, NULL, " + T + ");");
        HumidityMeasurement h{};
        ASSERT_EQ(getHumidityMeasFromTree(5, 1, db, &h), 0);
        EXPECT_EQ(h.mes_senserial, s.loaded);
    }
    exec_sql(db,
             std::string("delete from tbl_tran_measur_humiditybasic; insert into tbl_tran_measur_humiditybasic "
                         "values (1, 5, 0, '0x0B01', 20.0, 50.0, ") +
                 T + ", 0, 0, NULL, NULL);");
    HumidityMeasurement h{};
    // The rows above also had a NULL sensor date and loaded, so it is the NULL in the last column
    // that fails this one.
    EXPECT_EQ(getHumidityMeasFromTree(5, 1, db, &h), -1);  // instrument date required

    // A negative integer filter loads as 0, while a real is refused even when its value is whole.
    // The last field has no meaning for a row that is expected to fail.
    struct Accel {
        const char* name;
        const char* filter;
        const char* speed;
        int expect;
        int32_t filter_loaded;
    } accels[] = {
        {"negative filter", "-3", "1.0", 0, 0},
        {"real filter", "2000.0", "1.0", -1, 0},
        {"null speed", "2", "NULL", 0, 2},
    };
    for (const Accel& a : accels) {
        SCOPED_TRACE(a.name);
        exec_sql(db,
                 std::string("delete from tbl_tran_measur_accelerobasic; insert into tbl_tran_measur_accelerobasic "
                             "values (1, 5, 0, '0x0C01', 1.0, 2.0, 3.0, ") +
                     a.filter + ", 0, 0, " + T + ", 0, 0, NULL, " + T + ", " + a.speed + ", 1, 25600);");
        AcceleroBasicMeasurement m{};
        // Preset so that a NULL speed must be seen to overwrite it with 0, unlike the humidity
        // sensor date, which keeps the caller's value.
        m.mes_speed = 5;
        EXPECT_EQ(getAcceleroBasicMeasFromTree(5, 1, db, &m), a.expect);
        if (a.expect == 0) {
            EXPECT_EQ(m.mes_filter, a.filter_loaded);
            EXPECT_EQ(m.mes_speed, std::string(a.speed) == "NULL" ? 0.0f : 1.0f);
        }
    }
}

TEST_F(BasicTablesTest, FailuresAreReportedAndLogged)
{
    // The modules' own short tables take no inserts.
    exec_sql(db, "drop table tbl_tran_measur_rpmbasic;");
    // The short table lacks what the insert needs, so the statement fails and gives -2, and its
    // SQL text reaches the error log.
    ASSERT_EQ(createRpmMeasTable(db), 0);
    RpmMeasurement r{};
    r.node_id = 3;
    r.mes_datetime = at("2026-01-10 08:00:00");
    EXPECT_EQ(createRpmMeasurement(r, db), -2);
    ASSERT_EQ(dbtest::logged_errors.size(), 1u);
    EXPECT_NE(dbtest::logged_errors[0].find("insert into tbl_tran_measur_rpmbasic"), std::string::npos);
    // The year of such a time does not fit the calendar structure, so no date text can be made
    // from it. That gives -1, distinct from the -2 of a refused insert.
    r.mes_datetime = static_cast<time_t>(INT64_MAX);
    EXPECT_EQ(createRpmMeasurement(r, db), -1);

    // A file that cannot be opened: the modules with their own connection say so.
    const char* missing = "/home/no/such/dir/route.db";
    // The code for a file that does not open depends on the module: -1 from speed and mass flow,
    // -100 from humidity.
    EXPECT_EQ(scanRpmMeasTree(3, missing), -1);
    EXPECT_EQ(MeasmassflowBasic_GetTotal(missing), -1);
    HumidityMeasurement h{};
    EXPECT_EQ(getHumidityMeasFromTree(3, 1, missing, &h), -100);
    EXPECT_EQ(MeasHumidity_RemoveFromTree(3, missing), -100);

    // A statement that does not prepare (no such table).
    exec_sql(db, "drop table tbl_tran_measur_tempbasic;");
    // Without its table, the scan gives 0, just as for a node with no rows, and the load gives 1,
    // as for a position out of range. The total is the call that stands apart with -1; the removal
    // returns 1 instead of SQLITE_DONE.
    EXPECT_EQ(scanTempMeasTree(3, db), 0);
    TempMeasurement t{};
    EXPECT_EQ(getTempMeasFromTree(3, 1, db, &t), 1);
    EXPECT_EQ(MeasTempBasic_GetTotal(db), -1);
    EXPECT_EQ(MeasTempBasic_RemoveFromTree(3, db), 1);
}

TEST_F(BasicTablesTest, FakeRowsLandOnEndPoints)
{
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values "
             "(1, 'Plant', 0, 0, 1), (2, 'Pump', 1, 2, 1);");
    EXPECT_EQ(createFakeTempMeasTree(0, db), 0);
    // The total and the count for node 2 are both 19, so every row went to Pump, the child, and
    // none to its parent Plant.
    EXPECT_EQ(MeasTempBasic_GetTotal(db), 19);
    EXPECT_EQ(scanTempMeasTree(2, db), 19);
    // A missing table is made from the module's own short definition,
    // which then refuses the inserts.
    exec_sql(db, "drop table tbl_tran_measur_massflowbasic;");
    // The table is created before the first insert fails, so it remains afterwards although the
    // call returns an error.
    EXPECT_EQ(createFakemassflowMeasTree(0, db), -2);
    EXPECT_EQ(query_int(db, "select count(*) from sqlite_master where name='tbl_tran_measur_massflowbasic';"), 1);
}
