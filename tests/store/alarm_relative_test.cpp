// Reference values of relative alarms on small route databases (the
// fixture's local time zone is not UTC).
#include "store/alarm_relative.h"

#include "db/timestamp.h"
#include "route/alarm_fixture.h"
#include "store/alarm_tables.h"

#include <cmath>
#include <limits>
#include <string>

using namespace alarmtest;
using dbtest::DbTest;
using dbtest::query_int;

namespace {

// The text goes through the program's own convertStringToTimestamp, so a test names its moments in
// the same local-time form as mes_datetime. EXPECT_EQ does not stop the test, so an unreadable
// text is reported here and the caller carries on with whatever t holds.
int32_t local_time(const char* text)
{
    time_t t = 0;
    EXPECT_EQ(convertStringToTimestamp(&t, text), 0);
    return static_cast<int32_t>(t);
}

// Wraps the look-up so that a case is one call: it fills an item, converts the time and hands back
// both the return code and the value. The time passed is that of the measurement being checked, so
// rows at that very second do not count as earlier ones.
class AlarmRelativeTest : public DbTest {
protected:
    // Returns the look-up's result; the value in *value.
    int lookup(int node, int ah_id, int reftype, int quantity, int softid, const char* when, float* value)
    {
        AlarmRelativeValueItem item{};
        item.ah_id = ah_id;
        item.node_id = node;
        item.reftype = reftype;
        item.quantity = quantity;
        item.softid = softid;
        // The value starts at -1, which no row in these tests holds. A look-up that fails must
        // leave it alone, so the cases that expect -2 also expect -1.
        item.value = -1.0f;
        int rc = AlarmRelativeValue_getItemForNodeID(&item, local_time(when), db);
        *value = item.value;
        return rc;
    }
};

// For node 10 the rows before 12:00 are those of 10:00 and 11:00, so the first value comes from
// 10:00 and the previous one from 11:00. The 12:00 row must stay out, or a measurement would be
// compared with itself.
TEST_F(AlarmRelativeTest, PreviousAndFirstValuesInLocalTime)
{
    add_ultrabasic(db, 10, 40.0, 41.0, 42.0, "2026-03-10 10:00:00");
    add_ultrabasic(db, 10, 30.0, 31.0, 32.0, "2026-03-10 11:00:00");
    // the row the store has just inserted for the measurement checked
    add_ultrabasic(db, 10, 36.0, 37.0, 38.0, "2026-03-10 12:00:00");
    // This row of another node lies between 11:00 and 12:00. Without the node filter it would
    // become the previous value, 99.
    add_ultrabasic(db, 11, 99.0, 99.0, 99.0, "2026-03-10 11:30:00");
    set_latest(db, 10, 1, "5.0");
    // Crest is the peak divided by the rms, here 32 / 30 of the 11:00 row. ReferenceValue and the
    // unlisted type 9 both go straight to the kept value 5, which differs from every measured one.
    struct Case {
        int reftype, quantity;
        float value;
    } cases[] = {
        {PreviousValue, AlarmQuantityRms, 30.0f},  {PreviousValue, AlarmQuantityMaxRms, 31.0f},
        {PreviousValue, AlarmQuantityPeak, 32.0f}, {PreviousValue, AlarmQuantityCrest, 32.0f / 30.0f},
        {FirstValue, AlarmQuantityRms, 40.0f},     {FirstValue, AlarmQuantityPeakAcceleration, 42.0f},
        {ReferenceValue, AlarmQuantityRms, 5.0f},  {9, AlarmQuantityRms, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reftype) + " " + std::to_string(c.quantity));
        float v = 0;
        EXPECT_EQ(lookup(10, 1, c.reftype, c.quantity, 0x020A, "2026-03-10 12:00:00", &v), 1);
        EXPECT_FLOAT_EQ(v, c.value);
    }
}

// Of several rows at the same time the reference is the one stored first,
// whatever order the times were stored in.
TEST_F(AlarmRelativeTest, RowsAtTheSameTimeGiveTheOneStoredFirst)
{
    // The 11:00 rows are stored before the 09:00 ones, so insertion order and time order disagree.
    // Of each pair the expected row has the smaller rowid: 21 rather than 22, and 11 rather than
    // 12.
    add_ultrabasic(db, 10, 21.0, 0, 0, "2026-03-10 11:00:00");
    add_ultrabasic(db, 10, 11.0, 0, 0, "2026-03-10 09:00:00");
    add_ultrabasic(db, 10, 22.0, 0, 0, "2026-03-10 11:00:00");
    add_ultrabasic(db, 10, 12.0, 0, 0, "2026-03-10 09:00:00");
    add_ultrabasic(db, 10, 31.0, 0, 0, "2026-03-10 12:00:00");
    // The earliest row of all belongs to node 11, so a first value of 1 would show that the node
    // was ignored.
    add_ultrabasic(db, 11, 1.0, 0, 0, "2026-03-10 08:00:00");
    add_ultrabasic(db, 10, 15.0, 0, 0, "2026-03-10 10:00:00");
    set_latest(db, 10, 1, "5.0");
    // One second decides: at 12:00:00 the 12:00 row is excluded and 21 is the previous value, at
    // 12:00:01 it counts and gives 31. At 09:00:00 node 10 has nothing earlier, so both types
    // return the kept 5.
    struct Case {
        int reftype;
        const char* when;
        float value;
    } cases[] = {
        {PreviousValue, "2026-03-10 12:00:00", 21.0f}, {PreviousValue, "2026-03-10 12:00:01", 31.0f},
        {PreviousValue, "2026-03-10 10:00:00", 11.0f}, {PreviousValue, "2026-03-10 09:00:00", 5.0f},
        {FirstValue, "2026-03-10 12:00:00", 11.0f},    {FirstValue, "2026-03-10 09:00:01", 11.0f},
        {FirstValue, "2026-03-10 09:00:00", 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reftype) + " " + c.when);
        float v = 0;
        EXPECT_EQ(lookup(10, 1, c.reftype, AlarmQuantityRms, 0x020A, c.when, &v), 1);
        EXPECT_FLOAT_EQ(v, c.value);
    }
}

// Two outcomes are kept apart here. When the measurement tables have no row or no column to offer,
// the kept value is returned with 1; when a row or kept value is found but holds no usable number,
// the result is -2.
TEST_F(AlarmRelativeTest, FallsBackToTheKeptValue)
{
    add_ultrabasic(db, 10, 0.0, 1.0, 2.0, "2026-03-10 10:00:00");
    exec_sql(db,
             "insert into tbl_tran_measur_accelerobasic (node_id, mes_softid, mes_rms, mes_realpeak, mes_datetime, "
             "mes_speed) values (10, '0x0C01', 1.5, 4.5, '2026-03-10 10:00:00', 2.5);");
    set_latest(db, 10, 1, "7.5");
    // The last argument is placed in the statement as SQL, so this stores a real NULL, and the
    // quoted word below it stores text.
    set_latest(db, 10, 3, "NULL");
    set_latest(db, 10, 4, "'text'");
    // For ultrasound at 12:00 the 10:00 row is found, but its rms is 0. The crest case therefore
    // ends with -2 and does not fall back to the 7.5 kept for header 1.
    struct Case {
        const char* what;
        int ah_id, reftype, quantity, softid;
        const char* when;
        int rc;
        float value;
    } cases[] = {
        {"first measurement of the point", 1, PreviousValue, AlarmQuantityRms, 0x020A, "2026-03-10 10:00:00", 1, 7.5f},
        {"first value before the first", 1, FirstValue, AlarmQuantityRms, 0x020A, "2026-03-10 09:00:00", 1, 7.5f},
        {"a class without a table", 1, PreviousValue, AlarmQuantityRms, 0x0401, "2026-03-10 12:00:00", 1, 7.5f},
        {"a column the table lacks", 1, PreviousValue, AlarmQuantityMaxRms, 0x0C01, "2026-03-10 12:00:00", 1, 7.5f},
        {"the accelerometer's speed", 1, PreviousValue, AlarmQuantitySpeedAcceleration, 0x0C01, "2026-03-10 12:00:00",
         1, 2.5f},
        {"crest of an rms of 0", 1, PreviousValue, AlarmQuantityCrest, 0x020A, "2026-03-10 12:00:00", -2, -1.0f},
        {"no kept row", 2, ReferenceValue, AlarmQuantityRms, 0x020A, "2026-03-10 12:00:00", -2, -1.0f},
        {"a NULL kept value", 3, ReferenceValue, AlarmQuantityRms, 0x020A, "2026-03-10 12:00:00", -2, -1.0f},
        {"a text kept value", 4, PreviousValue, AlarmQuantityRms, 0x0401, "2026-03-10 12:00:00", -2, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float v = 0;
        testing::internal::CaptureStdout();
        int rc = lookup(10, c.ah_id, c.reftype, c.quantity, c.softid, c.when, &v);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, c.rc);
        EXPECT_FLOAT_EQ(v, c.value);
        // SQLite gives NULL for a division by zero, so the crest case prints the same line as a
        // stored NULL or text. The output of the case without a kept row is not checked.
        if (c.rc == -2 && std::string(c.what) != "no kept row") {
            EXPECT_EQ(out, "GetMeasurementValue: 1th column type isn't FLOAT or INTEGER! Cannot parse correctly.\n");
        }
    }
}

// No kept value is stored in this test, so a result of 1 can only come from the humidity table.
// Reading two columns of one row shows that the quantity selects the column.
TEST_F(AlarmRelativeTest, HumidityColumns)
{
    exec_sql(db,
             "insert into tbl_tran_measur_humiditybasic (node_id, mes_softid, mes_dry, mes_relativehumidity, "
             "mes_datetime) values (10, '0x0B01', 21.5, 58.0, '2026-03-10 10:00:00');");
    float v = 0;
    EXPECT_EQ(lookup(10, 1, PreviousValue, AlarmQuantityDry, 0x0B01, "2026-03-10 12:00:00", &v), 1);
    EXPECT_FLOAT_EQ(v, 21.5f);
    EXPECT_EQ(lookup(10, 1, PreviousValue, AlarmQuantityRelativeHumidity, 0x0B01, "2026-03-10 12:00:00", &v), 1);
    EXPECT_FLOAT_EQ(v, 58.0f);
}

// The write-back is an update and never an insert. A point and header without a row still give 0,
// so the return code does not tell a caller whether anything was stored; only a failing statement
// gives -1.
TEST_F(AlarmRelativeTest, WriteBackOnlyOverwrites)
{
    set_latest(db, 10, 1, "7.5");
    EXPECT_EQ(AlarmRelativeValue_SetItemForNodeID(10, 1, 12.25f, db), 0);
    // The number reads back without the trailing zeros of its six written decimals, so it is held
    // as a number and not as text.
    EXPECT_EQ(latest(db, 10, 1), "12.25");
    // no row for the point and header: nothing is stored
    EXPECT_EQ(AlarmRelativeValue_SetItemForNodeID(10, 2, 3.0f, db), 0);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_relative_values;"), 1);
    exec_sql(db, "drop table tbl_mast_relative_values;");
    EXPECT_EQ(AlarmRelativeValue_SetItemForNodeID(10, 1, 3.0f, db), -1);
}

TEST_F(AlarmRelativeTest, AValueThatIsNotANumberIsRefusedAndTheKeptOneStays)
{
    set_latest(db, 10, 1, "7.5");
    // NaN and infinity have no numeric literal in SQL, so both are refused before the row is
    // touched. The kept 7.5 must survive each attempt.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(AlarmRelativeValue_SetItemForNodeID(10, 1, bad, db), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "AlarmRelativeValue_SetItemForNodeID: the value is not a number, latest value not stored.\n");
        EXPECT_EQ(latest(db, 10, 1), "7.5");
    }
    // A number is still written with six decimals.
    EXPECT_EQ(AlarmRelativeValue_SetItemForNodeID(10, 1, 1.0f / 3.0f, db), 0);
    EXPECT_EQ(latest(db, 10, 1), "0.333333");
}

TEST_F(AlarmRelativeTest, StatementsAndTheirHelpers)
{
    // The expected text is exact, tabs included. SQLite turns the unix time into local time in the
    // same year-first layout as mes_datetime, so comparing the two as text also orders them by
    // time.
    EXPECT_STREQ(AlarmRelativeValue_BuildPreviousQuery(7, 1000, 0x200, AlarmQuantityRms),
                 "SELECT mes_rms as previous_value FROM tbl_tran_measur_ultrabasic WHERE node_id=7 AND mes_datetime < "
                 "DateTime(1000,'unixepoch','localtime') \t\t\t ORDER BY mes_datetime DESC LIMIT 1");
    EXPECT_STREQ(AlarmRelativeValue_BuildFirstQuery(7, 1000, 0xB00, AlarmQuantityDry),
                 "SELECT mes_dry as first_value FROM tbl_tran_measur_humiditybasic WHERE node_id=7 AND mes_datetime < "
                 "DateTime(1000,'unixepoch','localtime') \t\t\t ORDER BY mes_datetime ASC LIMIT 1");
    // Class 0x400 has no measurement table, so the builder returns an empty string. RowExists
    // answers 0 for that string, which is how such a class ends at the kept value.
    EXPECT_STREQ(AlarmRelativeValue_BuildPreviousQuery(7, 1000, 0x400, AlarmQuantityRms), "");
    EXPECT_STREQ(AlarmRelativeValue_BuildLatestQuery(7, 3),
                 "SELECT latest_value FROM tbl_mast_relative_values WHERE node_id=7 AND ah_id=3");
    EXPECT_EQ(AlarmRelativeValue_RowExists("", sharedDbHandle), 0);
    EXPECT_EQ(AlarmRelativeValue_RowExists("select 1", sharedDbHandle), 1);
    EXPECT_EQ(AlarmRelativeValue_RowExists("select 1 where 0", sharedDbHandle), 0);
    testing::internal::CaptureStdout();
    // A statement that cannot be prepared looks the same as one without rows: 0 from RowExists and
    // -2 from GetMeasurementValue. Only the printed output could tell them apart, and it is
    // dropped here.
    EXPECT_EQ(AlarmRelativeValue_RowExists("select nothing from nowhere", sharedDbHandle), 0);
    float v = 0;
    EXPECT_EQ(GetMeasurementValue("select nothing from nowhere", &v, sharedDbHandle), -2);
    EXPECT_EQ(GetMeasurementValue("select 1 where 0", &v, sharedDbHandle), -2);
    (void)testing::internal::GetCapturedStdout();
    // An INTEGER result is accepted as well as a FLOAT one and is converted, so 4 arrives as 4.0.
    EXPECT_EQ(GetMeasurementValue("select 4", &v, sharedDbHandle), 1);
    EXPECT_FLOAT_EQ(v, 4.0f);
}

// The folder does not exist, so no connection can be made. That gives -100, distinct from the -2
// of a look-up that finds no usable number.
TEST_F(AlarmRelativeTest, ADatabaseThatCannotBeOpened)
{
    AlarmRelativeValueItem item{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(AlarmRelativeValue_getItemForNodeID(&item, 0, "/no/such/folder/x.db"), -100);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "AlarmRelativeValue_getItemForNodeID: Can't open database: /no/such/folder/x.db\n");
}

}  // namespace
