// The alarm evaluation on small route databases.
#include "store/alarm_check.h"

#include "core/sensorparams.h"
#include "db/measnode.h"
#include "db/timestamp.h"
#include "store/internaltemp.h"
#include "state/measurement.h"
#include "route/alarm_fixture.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace alarmtest;
using dbtest::DbTest;

namespace {

constexpr float NM = ALARM_NOT_MEASURED;

struct Outcome {
    int result;
    AlarmResultLevel level;
    std::string detail, title;
};

class AlarmCheckTest : public DbTest {
protected:
    int32_t now = 0;
    void SetUp() override
    {
        DbTest::SetUp();
        AcceleroVelocityUnit = 1;
        InternalTemp_SetUnitFlag(0);
        time_t t = 0;
        ASSERT_EQ(convertStringToTimestamp(&t, "2026-03-10 12:00:00"), 0);
        now = static_cast<int32_t>(t);
    }
    void TearDown() override
    {
        AcceleroVelocityUnit = 0;
        InternalTemp_SetUnitFlag(0);
        DbTest::TearDown();
    }
    Outcome check(int node, float rms, float peak = NM, float crest = NM, float realpeak = NM, float speed = NM,
                  const PointSettingsRead* settings = nullptr)
    {
        char detail[ALARM_TEXT_SIZE] = "untouched", title[ALARM_TEXT_SIZE] = "untouched";
        AlarmResultLevel level = AlarmDanger;
        int r = CheckTriggeredAlarmForNodeID({
            .node_id = node,
            .values = {.rms = rms, .peak = peak, .crest = crest, .realpeak = realpeak, .speed = speed},
            .time = now,
            .answer = {.level = &level, .size = ALARM_TEXT_SIZE, .detail = detail, .title = title},
            .path = db,
            .settings = settings,
        });
        return {r, level, detail, title};
    }
};

// The thresholds of the demo points: Alert 40, Warning 50, Danger 60.
void three_levels(const char* db, int ah_id)
{
    add_absolute(db, ah_id, AlarmLevelIdAlert, "40.0");
    add_absolute(db, ah_id, AlarmLevelIdWarning, "50.0");
    add_absolute(db, ah_id, AlarmLevelIdDanger, "60.0");
}

TEST_F(AlarmCheckTest, APointWithoutAlarmsGivesNoAlarm)
{
    add_point(db, 10, "0x020A");
    Outcome o = check(10, 99.0f);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.level, AlarmNone);
    // A node that does not exist, and a database without alarm tables.
    EXPECT_EQ(check(11, 99.0f).level, AlarmNone);
    exec_sql(db, "drop table tbl_mast_alarminnode;");
    EXPECT_EQ(check(10, 99.0f).result, 0);
}

TEST_F(AlarmCheckTest, AbsoluteThresholdsAtEachLevel)
{
    add_point(db, 10, "0x020A");
    add_header(db, 1, "Bearing RMS", AlarmQuantityRms, "0x020A", 10);
    three_levels(db, 1);
    struct Case {
        float rms;
        int result;
        AlarmResultLevel level;
        const char* detail;
    } cases[] = {
        {40.0f, 0, AlarmNone, nullptr},  // equal is no alarm
        {40.05f, 0, AlarmNone, nullptr},  // 400 after the cut
        {40.1f, 1, AlarmAlert, "Abs RMS Alert > 40.0"},
        {50.0f, 1, AlarmAlert, "Abs RMS Alert > 40.0"},
        {55.0f, 1, AlarmWarning, "Abs RMS Warning > 50.0"},  // a warning outranks an alert
        {70.0f, 1, AlarmDanger, "Abs RMS Danger > 60.0"},
        {12.0f, 0, AlarmNone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rms);
        Outcome o = check(10, c.rms, c.rms + 3, 1.2f, c.rms + 4);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.level, c.level);
        if (c.detail) {
            EXPECT_EQ(o.detail, c.detail);
            EXPECT_EQ(o.title, "Bearing RMS");
        }
    }
}

// The alarm's name from the database (UTF-8) becomes the question's title
// in the display font's Windows-1252.
TEST_F(AlarmCheckTest, TheTitleIsInTheFontsEncoding)
{
    add_point(db, 10, "0x020A");
    add_header(db, 1, "Palier c\u00f4t\u00e9", AlarmQuantityRms, "0x020A", 10);
    three_levels(db, 1);
    EXPECT_EQ(check(10, 70.0f).title, "Palier c\xf4t\xe9");
    EXPECT_EQ(check(10, 55.0f).title, "Palier c\xf4t\xe9");
}

TEST_F(AlarmCheckTest, ScalingCutsBeforeComparing)
{
    struct Case {
        const char* softid;
        int trigger;
        const char* threshold;
        float value;
        int velocity_unit;
        AlarmResultLevel level;
        const char* detail;
    } cases[] = {
        // tenths: 4.04 and 4.05 both become 40
        {"0x020A", AlarmQuantityRms, "4.04", 4.05f, 1, AlarmNone, nullptr},
        {"0x020A", AlarmQuantityRms, "4.04", 4.1f, 1, AlarmAlert, "Abs RMS Alert > 4.0"},
        // accelerometer: thousandths
        {"0x0C01", AlarmQuantityRms, "1.2345", 1.2349f, 1, AlarmNone, nullptr},
        {"0x0C01", AlarmQuantityRms, "1.2345", 1.2351f, 1, AlarmAlert, "Abs RMS Alert > 1.2"},
        {"0x0E01", AlarmQuantityRms, "1.2345", 1.2351f, 1, AlarmAlert, "Abs RMS Alert > 1.2"},
        // inches per second: both sides divided by 25.4 before the cut
        {"0x0C01", AlarmQuantityRms, "25.4", 25.41f, 0, AlarmNone, nullptr},
        {"0x0C01", AlarmQuantityRms, "25.4", 25.5f, 0, AlarmAlert, "Abs RMS Alert > 1.0"},
        {"0x0C01", AlarmQuantityRms, "25.4", 25.5f, 1, AlarmAlert, "Abs RMS Alert > 25.4"},
    };
    int node = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.softid) + " " + c.threshold + " " + std::to_string(c.value));
        ++node;
        add_point(db, node, c.softid);
        add_header(db, node, "H", c.trigger, c.softid, node);
        add_absolute(db, node, AlarmLevelIdAlert, c.threshold);
        AcceleroVelocityUnit = c.velocity_unit;
        Outcome o = check(node, c.value);
        EXPECT_EQ(o.level, c.level);
        if (c.detail) {
            EXPECT_EQ(o.detail, c.detail);
        }
    }
}

TEST_F(AlarmCheckTest, AccelerometerQuantitiesAndUnits)
{
    add_point(db, 30, "0x0C01");
    add_header(db, 1, "Peak", AlarmQuantityPeakAcceleration, "0x0C01", 30);
    add_safe(db, 1, "NULL", "5.0", 0, 1);
    // The real peak of an accelerometer record comes as peak.
    EXPECT_EQ(check(30, 1.0f, 4.0f, 1.0f, 9.0f).level, AlarmNone);
    Outcome o = check(30, 1.0f, 6.0f, 1.0f, 1.0f);
    EXPECT_EQ(o.level, AlarmDanger);
    EXPECT_EQ(o.detail, "Peak Acceleration 6.0 > 5.0");

    add_point(db, 31, "0x0E01");
    add_header(db, 2, "Speed", AlarmQuantitySpeedAcceleration, "0x0E01", 31);
    add_safe(db, 2, "NULL", "25.4", 0, 1);
    o = check(31, 1.0f, 1.0f, 1.0f, 1.0f, 30.0f);
    EXPECT_EQ(o.detail, "Speed Acceleration 30.0 > 25.4");
    AcceleroVelocityUnit = 0;
    o = check(31, 1.0f, 1.0f, 1.0f, 1.0f, 30.0f);
    EXPECT_EQ(o.level, AlarmDanger);
    EXPECT_EQ(o.detail, "Speed Acceleration 1.2 > 1.0");
    // A velocity unit the instrument does not know turns every value into 0.
    AcceleroVelocityUnit = 7;
    EXPECT_EQ(check(31, 1.0f, 1.0f, 1.0f, 1.0f, 30.0f).level, AlarmNone);
}

TEST_F(AlarmCheckTest, TemperatureInTheUnitShown)
{
    add_point(db, 40, "0x0903");
    add_header(db, 1, "Temp", AlarmQuantityTemperature, "0x0903", 40);
    add_safe(db, 1, "10", "40", 1, 1);
    struct Case {
        int unit_flag;
        float value;
        AlarmResultLevel level;
        const char* detail;
    } cases[] = {
        {0, 45.0f, AlarmDanger, "Temperature 45.0 > 40.0"},
        {1, 45.0f, AlarmDanger, "Temperature 113.0 > 104.0"},
        {0, 9.5f, AlarmDanger, "Temperature 9.5 < 10.0"},
        {1, 9.5f, AlarmDanger, "Temperature 49.1 < 50.0"},
        {0, 40.0f, AlarmNone, nullptr},
        {1, 40.0f, AlarmNone, nullptr},
        {1, 10.0f, AlarmNone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit_flag) + " " + std::to_string(c.value));
        InternalTemp_SetUnitFlag(c.unit_flag ? 2 : 0);
        Outcome o = check(40, c.value);
        EXPECT_EQ(o.level, c.level);
        if (c.detail) {
            EXPECT_EQ(o.detail, c.detail);
            EXPECT_EQ(o.title, "Out of safe zone range");
        }
    }
}

TEST_F(AlarmCheckTest, OutlandishNumbersStayInRange)
{
    add_point(db, 45, "0x0903");
    add_header(db, 1, "Huge", AlarmQuantityTemperature, "0x0903", 45);
    add_absolute(db, 1, AlarmLevelIdAlert, "1e30");
    add_absolute(db, 1, AlarmLevelIdWarning, "-1e30");
    InternalTemp_SetUnitFlag(2);
    Outcome o = check(45, 3e38f);
    EXPECT_EQ(o.level, AlarmWarning);
    EXPECT_EQ(check(45, std::nanf("")).level, AlarmWarning);  // counts as 0
}

TEST_F(AlarmCheckTest, SafeZoneHonoursItsLimitFlags)
{
    struct Case {
        const char* lower;
        const char* upper;
        int has_lower, has_upper;
        float rms;
        AlarmResultLevel level;
        const char* detail;
    } cases[] = {
        {"0", "100", 1, 1, 150.0f, AlarmDanger, "RMS 150.0 > 100.0"},
        {"0", "100", 1, 1, -5.0f, AlarmDanger, "RMS -5.0 < 0.0"},
        {"0", "100", 1, 1, 100.0f, AlarmNone, nullptr},
        {"0", "100", 1, 0, 150.0f, AlarmNone, nullptr},  // no upper limit
        {"0", "100", 0, 1, -5.0f, AlarmNone, nullptr},  // no lower limit
        {"NULL", "100", 1, 1, -5.0f, AlarmNone, nullptr},  // a NULL limit is none
        {"NULL", "100", 0, 1, 101.0f, AlarmDanger, "RMS 101.0 > 100.0"},
        {"20", "NULL", 1, 0, 19.0f, AlarmDanger, "RMS 19.0 < 20.0"},
        {"20", "NULL", 1, 1, 1000.0f, AlarmNone, nullptr},
    };
    int node = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper + " " + std::to_string(c.rms));
        ++node;
        add_point(db, node, "0x020A");
        add_header(db, node, "Zone", AlarmQuantityRms, "0x020A", node);
        add_safe(db, node, c.lower, c.upper, c.has_lower, c.has_upper);
        current_meas.alarm_flag = 1;
        current_meas.safe_alarm_triggered = 1;
        Outcome o = check(node, c.rms);
        EXPECT_EQ(o.level, c.level);
        EXPECT_EQ(o.result, c.detail ? 1 : 0);
        EXPECT_EQ(current_meas.alarm_flag, 0);
        EXPECT_EQ(current_meas.safe_alarm_triggered, c.detail ? 1 : 0);
        if (c.detail) {
            EXPECT_EQ(o.detail, c.detail);
            EXPECT_EQ(o.title, "Out of safe zone range");
        }
    }
}

TEST_F(AlarmCheckTest, ADangerEndsTheWalk)
{
    // Safe headers come first: the zone left stops before the absolute
    // header and the relative header (whose latest value stays).
    add_point(db, 60, "0x020A");
    add_header(db, 1, "Abs", AlarmQuantityRms, "0x020A", 60);
    three_levels(db, 1);
    add_header(db, 2, "Rel", AlarmQuantityRms, "0x020A", 60);
    add_relative(db, 2, RelativeIncreasing, "1", "2", PreviousValue);
    set_latest(db, 60, 2, "10.0");
    add_header(db, 3, "Zone", AlarmQuantityRms, "0x020A", 60);
    add_safe(db, 3, "0", "30", 1, 1);
    Outcome o = check(60, 45.0f);
    EXPECT_EQ(o.level, AlarmDanger);
    EXPECT_EQ(o.detail, "RMS 45.0 > 30.0");
    EXPECT_EQ(latest(db, 60, 2), "10.0");
    // Inside the zone the relative header is reached and writes back.
    o = check(60, 29.0f);
    EXPECT_EQ(o.level, AlarmDanger);
    EXPECT_EQ(o.detail, "Rel RMS Increasing > 29.0");
    EXPECT_EQ(o.title, "Rel - Danger");
    EXPECT_EQ(latest(db, 60, 2), "29.0");
    // An absolute danger stops before the relative header.
    exec_sql(db, "update tbl_mast_safealarm set upperLimit = 100;");
    o = check(60, 65.0f);
    EXPECT_EQ(o.level, AlarmDanger);
    EXPECT_EQ(o.detail, "Abs RMS Danger > 60.0");
    EXPECT_EQ(o.title, "Abs");
    EXPECT_EQ(latest(db, 60, 2), "29.0");
}

TEST_F(AlarmCheckTest, PrecedenceOfWarningsAndAlerts)
{
    add_point(db, 70, "0x020A");
    add_header(db, 1, "Alerting", AlarmQuantityRms, "0x020A", 70);
    add_absolute(db, 1, AlarmLevelIdAlert, "40");
    add_header(db, 2, "Trend", AlarmQuantityRms, "0x020A", 70);
    add_relative(db, 2, RelativeIncreasing, "5", "20", ReferenceValue);
    set_latest(db, 70, 2, "30.0");
    // relative warning and absolute alert: the relative texts, level 3
    Outcome o = check(70, 41.0f);
    EXPECT_EQ(o.level, AlarmWarning);
    EXPECT_EQ(o.detail, "Rel RMS Increasing > 41.0");
    EXPECT_EQ(o.title, "Trend - Warning");
    // an absolute warning outranks both
    add_header(db, 3, "Warning", AlarmQuantityRms, "0x020A", 70);
    add_absolute(db, 3, AlarmLevelIdWarning, "40.5");
    o = check(70, 41.0f);
    EXPECT_EQ(o.level, AlarmWarning);
    EXPECT_EQ(o.detail, "Abs RMS Warning > 40.5");
    EXPECT_EQ(o.title, "Warning");
    // slots never carry over to the next check
    EXPECT_EQ(check(70, 10.0f).level, AlarmNone);
}

TEST_F(AlarmCheckTest, RelativeStepsWithTheirReference)
{
    struct Case {
        const char* softid;
        int rl_type;
        float value;
        AlarmResultLevel level;
        const char* detail;
        const char* title;
    } cases[] = {
        {"0x020A", RelativeDecreasing, 44.0f, AlarmWarning, "Rel RMS Decreasing < 44.0", "Hdr - Warning"},
        {"0x020A", RelativeDecreasing, 39.0f, AlarmDanger, "Rel RMS Decreasing < 39.0", "Hdr - Danger"},
        {"0x020A", RelativeDecreasing, 45.0f, AlarmNone, nullptr, nullptr},
        {"0x020A", RelativeIncreasing, 56.0f, AlarmWarning, "Rel RMS Increasing > 56.0", "Hdr - Warning"},
        {"0x020A", RelativeIncreasing, 60.5f, AlarmDanger, "Rel RMS Increasing > 60.5", "Hdr - Danger"},
        {"0x020A", RelativeIncreasing, 55.0f, AlarmNone, nullptr, nullptr},
        {"0x020A", 7, 99.0f, AlarmNone, nullptr, nullptr},
        // the same steps on an accelerometer point
        {"0x0C01", RelativeDecreasing, 44.0f, AlarmWarning, "Rel RMS Decreasing < 44.0", "Hdr - Warning"},
        {"0x0C01", RelativeDecreasing, 39.0f, AlarmDanger, "Rel RMS Decreasing < 39.0", "Hdr - Danger"},
        {"0x0C01", RelativeDecreasing, 45.0f, AlarmNone, nullptr, nullptr},
    };
    int node = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.softid) + " " + std::to_string(c.rl_type) + " " + std::to_string(c.value));
        ++node;
        add_point(db, node, c.softid);
        add_header(db, node, "Hdr", AlarmQuantityRms, c.softid, node);
        add_relative(db, node, c.rl_type, "5.0", "10.0", ReferenceValue);
        set_latest(db, node, node, "50.0");
        Outcome o = check(node, c.value);
        EXPECT_EQ(o.level, c.level);
        if (c.detail) {
            EXPECT_EQ(o.detail, c.detail);
            EXPECT_EQ(o.title, c.title);
        }
        // a fixed reference is never written back
        EXPECT_EQ(latest(db, node, node), "50.0");
    }
}

TEST_F(AlarmCheckTest, LatestValueWrittenBackUnlessTheReferenceIsFixed)
{
    add_point(db, 90, "0x020A");
    add_header(db, 1, "Prev", AlarmQuantityRms, "0x020A", 90);
    add_relative(db, 1, RelativeIncreasing, "5.0", "10.0", PreviousValue);
    set_latest(db, 90, 1, "20.0");
    // first measurement of the point: the kept value is the reference
    Outcome o = check(90, 31.5f);
    EXPECT_EQ(o.level, AlarmDanger);
    EXPECT_EQ(latest(db, 90, 1), "31.5");  // also after a danger
    o = check(90, 33.0f);
    EXPECT_EQ(o.level, AlarmNone);
    EXPECT_EQ(latest(db, 90, 1), "33.0");
    // the last item decides: a fixed reference after it keeps the value
    add_relative(db, 1, RelativeIncreasing, "50.0", "60.0", ReferenceValue);
    (void)check(90, 34.0f);
    EXPECT_EQ(latest(db, 90, 1), "33.0");
}

// Every statement a check runs on the shared connection, as SQLite saw it.
int note_statement(unsigned, void* texts, void* stmt, void*)
{
    static_cast<std::set<std::string>*>(texts)->insert(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
}

// The plan of a statement on the shared connection, its lines apart by "; ".
std::string query_plan(const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(sharedDbHandle, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
        return "not prepared";
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "; ";
    sqlite3_finalize(st);
    return plan;
}

// On the PC's tables, which hold no indexes, no statement of a check builds
// a temporary index or b-tree on its run: with headers of every kind, and
// relative limits on the previous and on the first value.  The header ids'
// joins are the exception: their order is the one SQLite's plan of them
// gives, and that plan builds the index and the distinct set.
TEST_F(AlarmCheckTest, NoStatementOfACheckBuildsATemporaryTable)
{
    add_point(db, 10, "0x020A");
    add_header(db, 1, "Safe", AlarmQuantityRms, "0x020A", 10);
    add_safe(db, 1, "0", "100", 1, 1);
    add_header(db, 2, "Abs", AlarmQuantityRms, "0x020A", 10);
    three_levels(db, 2);
    add_header(db, 3, "Rel", AlarmQuantityRms, "0x020A", 10);
    add_relative(db, 3, RelativeIncreasing, "50.0", "60.0", PreviousValue);
    add_relative(db, 3, RelativeDecreasing, "50.0", "60.0", FirstValue);
    set_latest(db, 10, 3, "20.0");
    add_ultrabasic(db, 10, 30.0, 31.0, 32.0, "2026-03-10 10:00:00");
    add_ultrabasic(db, 10, 31.0, 31.0, 32.0, "2026-03-10 11:00:00");
    add_ultrabasic(db, 10, 32.0, 31.0, 32.0, "2026-03-10 12:00:00");
    std::set<std::string> texts;
    ASSERT_EQ(sqlite3_trace_v2(sharedDbHandle, SQLITE_TRACE_STMT, note_statement, &texts), SQLITE_OK);
    Outcome o = check(10, 32.0f);
    ASSERT_EQ(sqlite3_trace_v2(sharedDbHandle, 0, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(o.level, AlarmNone);
    EXPECT_EQ(latest(db, 10, 3), "32.0");
    EXPECT_GE(texts.size(), 8u);
    for (const std::string& sql : texts) {
        SCOPED_TRACE(sql);
        if (sql == ALARM_SQL_SAFE_IDS || sql == ALARM_SQL_ABSOLUTE_IDS || sql == ALARM_SQL_RELATIVE_IDS)
            continue;
        std::string plan = query_plan(sql);
        EXPECT_EQ(plan.find("AUTOMATIC"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

// Every statement a check runs on the shared connection with its values
// written in, and how often.
int count_statement(unsigned, void* runs, void* stmt, void*)
{
    char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    ++(*static_cast<std::map<std::string, int>*>(runs))[text ? text : "?"];
    sqlite3_free(text);
    return 0;
}

// A check reads nothing twice: two relative limits of a header on the same
// reference take it from one read.
TEST_F(AlarmCheckTest, ACheckReadsEachRowOnce)
{
    add_point(db, 10, "0x020A");
    add_header(db, 1, "Abs", AlarmQuantityRms, "0x020A", 10);
    three_levels(db, 1);
    add_header(db, 2, "Rel", AlarmQuantityRms, "0x020A", 10);
    add_relative(db, 2, RelativeIncreasing, "5.0", "10.0", PreviousValue);
    add_relative(db, 2, RelativeDecreasing, "5.0", "10.0", PreviousValue);
    add_header(db, 3, "Kept", AlarmQuantityRms, "0x020A", 10);
    add_relative(db, 3, RelativeIncreasing, "5.0", "10.0", ReferenceValue);
    add_relative(db, 3, RelativeDecreasing, "5.0", "10.0", ReferenceValue);
    set_latest(db, 10, 2, "20.0");
    set_latest(db, 10, 3, "30.0");
    add_ultrabasic(db, 10, 30.0, 31.0, 32.0, "2026-03-10 11:00:00");
    std::map<std::string, int> runs;
    ASSERT_EQ(sqlite3_trace_v2(sharedDbHandle, SQLITE_TRACE_STMT, count_statement, &runs), SQLITE_OK);
    Outcome o = check(10, 36.0f);
    ASSERT_EQ(sqlite3_trace_v2(sharedDbHandle, 0, nullptr, nullptr), SQLITE_OK);
    // 36 against the previous 30 and the kept 30: a warning step up on both.
    EXPECT_EQ(o.level, AlarmWarning);
    EXPECT_EQ(o.detail, "Rel RMS Increasing > 36.0");
    EXPECT_EQ(o.title, "Kept - Warning");
    EXPECT_EQ(latest(db, 10, 2), "36.0");
    EXPECT_EQ(latest(db, 10, 3), "30.0");
    for (const auto& [sql, n] : runs)
        EXPECT_EQ(n, 1) << sql;
}

TEST_F(AlarmCheckTest, TextsHoldTheLongestQuantityLevelAndThreshold)
{
    add_point(db, 100, "0x0B01");
    add_header(db, 1, "A header name longer than 29", AlarmQuantityRelativeHumidity, "0x0B01", 100);
    add_absolute(db, 1, AlarmLevelIdWarning, "70");
    Outcome o = check(100, 80.0f, 21.0f);
    EXPECT_EQ(o.level, AlarmWarning);
    EXPECT_EQ(o.detail, "Abs Relative Humidity Warning > 70.0");
    EXPECT_EQ(o.title, "A header name longe");  // names keep 19 characters
    // a caller's smaller buffer gets its size
    char detail[8], title[8];
    AlarmResultLevel level = AlarmNone;
    EXPECT_EQ(CheckTriggeredAlarmForNodeID({
                  .node_id = 100,
                  .values = {.rms = 80.0f, .peak = 21.0f},
                  .time = now,
                  .answer = {.level = &level, .size = sizeof detail, .detail = detail, .title = title},
                  .path = db,
              }),
              1);
    EXPECT_STREQ(detail, "Abs Rel");
    EXPECT_STREQ(title, "A heade");
}

TEST_F(AlarmCheckTest, HumidityAlarmsWatchTheirOwnQuantity)
{
    // The store passes the relative humidity as rms and the dry
    // temperature as peak.
    add_point(db, 110, "0x0B01");
    add_header(db, 1, "Dry", AlarmQuantityDry, "0x0B01", 110);
    add_absolute(db, 1, AlarmLevelIdAlert, "40");
    add_header(db, 2, "RH", AlarmQuantityRelativeHumidity, "0x0B01", 110);
    add_absolute(db, 2, AlarmLevelIdAlert, "85");
    struct Case {
        float rh, dry;
        AlarmResultLevel level;
        const char* detail;
    } cases[] = {
        {80.0f, 30.0f, AlarmNone, nullptr},
        {80.0f, 45.0f, AlarmAlert, "Abs Dry Alert > 40.0"},
        {90.0f, 30.0f, AlarmAlert, "Abs Relative Humidity Alert > 85.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rh) + " " + std::to_string(c.dry));
        Outcome o = check(110, c.rh, c.dry);
        EXPECT_EQ(o.level, c.level);
        if (c.detail) {
            EXPECT_EQ(o.detail, c.detail);
        }
    }
    // a relative Dry alarm keeps the dry temperature as its latest value
    add_header(db, 3, "Dry trend", AlarmQuantityDry, "0x0B01", 110);
    add_relative(db, 3, RelativeIncreasing, "5", "10", PreviousValue);
    set_latest(db, 110, 3, "0");
    (void)check(110, 80.0f, 30.0f);
    EXPECT_EQ(latest(db, 110, 3), "30.0");
}

TEST_F(AlarmCheckTest, QuantitiesNotMeasuredAreNotCompared)
{
    add_point(db, 120, "0x0903");
    add_header(db, 1, "Crest", AlarmQuantityCrest, "0x0903", 120);
    add_safe(db, 1, "0", "10", 1, 1);
    add_header(db, 2, "Peak", AlarmQuantityPeak, "0x0903", 120);
    add_absolute(db, 2, AlarmLevelIdDanger, "-600");
    add_header(db, 3, "Speed", AlarmQuantitySpeedAcceleration, "0x0903", 120);
    add_relative(db, 3, RelativeDecreasing, "1", "2", PreviousValue);
    set_latest(db, 120, 3, "5.0");
    Outcome o = check(120, 35.0f);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.level, AlarmNone);
    EXPECT_EQ(latest(db, 120, 3), "5.0");
}

TEST_F(AlarmCheckTest, MissingDefinitionsPass)
{
    add_point(db, 130, "0x020A");
    add_header(db, 1, "Abs", AlarmQuantityRms, "0x020A", 130);
    three_levels(db, 1);
    // a header that does not load is skipped
    add_header(db, 2, "Broken", AlarmQuantityRms, "0x020A", 130);
    add_safe(db, 2, "0", "1", 1, 1);
    exec_sql(db, "update tbl_mast_alarmheader set triggerOn = 'text' where ah_id = 2;");
    testing::internal::CaptureStdout();
    Outcome o = check(130, 45.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(o.level, AlarmAlert);
    EXPECT_NE(out.find("AlarmHeader_LoadFromRow: 3th column type isn't INTEGER! Cannot parse correctly.\n"),
              std::string::npos)
        << out;
    // no relative tables at all: the other kinds still work
    exec_sql(db, "drop table tbl_mast_relativealarm; drop table tbl_mast_relativelevels;");
    testing::internal::CaptureStdout();
    o = check(130, 55.0f);
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(o.level, AlarmWarning);
    // no category detail: the plain context (tenths, not thousandths)
    add_point(db, 131, "0x0C01");
    add_header(db, 5, "Acc", AlarmQuantityRms, "0x0C01", 131);
    add_absolute(db, 5, AlarmLevelIdAlert, "1.2345");
    EXPECT_EQ(check(131, 1.2351f).level, AlarmAlert);
    exec_sql(db, "delete from tbl_mast_categorydetail where node_id = 131;");
    EXPECT_EQ(check(131, 1.2351f).level, AlarmNone);
}

TEST_F(AlarmCheckTest, RmsThresholdsForTheLubricationAssistant)
{
    add_point(db, 140, "0x0222");
    EXPECT_EQ(AlarmAbsolute_GetRmsItemsForNodeID(140, db), 0);
    add_header(db, 1, "Crest", AlarmQuantityCrest, "0x0222", 140);
    add_absolute(db, 1, AlarmLevelIdAlert, "9");
    EXPECT_EQ(AlarmAbsolute_GetRmsItemsForNodeID(140, db), 0);
    add_header(db, 2, "Lube", AlarmQuantityRms, "0x0222", 140);
    add_absolute(db, 2, AlarmLevelIdWarning, "35");
    add_absolute(db, 2, AlarmLevelIdAlert, "30");
    EXPECT_EQ(AlarmAbsolute_GetRmsItemsForNodeID(140, db), 2);
    EXPECT_EQ(alarmAbsoluteItems[0].al_id, AlarmLevelIdWarning);
    EXPECT_EQ(alarmAbsoluteItems[1].al_id, AlarmLevelIdAlert);
    EXPECT_FLOAT_EQ(alarmAbsoluteItems[1].threshold, 30.0f);
}

TEST_F(AlarmCheckTest, QuantityNamesAndValues)
{
    EXPECT_STREQ(AlarmCheck_GetQuantityName(0), "RMS");
    EXPECT_STREQ(AlarmCheck_GetQuantityName(6), "Relative Humidity");
    EXPECT_STREQ(AlarmCheck_GetQuantityName(13), "MFL");
    EXPECT_STREQ(AlarmCheck_GetQuantityName(14), "Unknown");
    EXPECT_STREQ(AlarmCheck_GetQuantityName(-1), "Unknown");
    struct Case {
        int code;
        float value;
    } cases[] = {{0, 1}, {1, 2}, {2, 3},  {3, 1},  {4, 4},  {5, 1},  {6, 1}, {7, 1},
                 {8, 4}, {9, 3}, {10, 5}, {11, 1}, {12, 1}, {13, 1}, {99, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(AlarmCheck_GetQuantityValue(c.code, {.rms = 1, .peak = 2, .crest = 3, .realpeak = 4, .speed = 5}),
                  c.value)
            << c.code;
}

}  // namespace

namespace {

// The statements run on the shared connection that read the settings rows.
int count_settings_reads(unsigned, void* reads, void* stmt, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql != nullptr && std::strstr(sql, "tbl_mast_categorydetail") != nullptr)
        ++*static_cast<int*>(reads);
    return 0;
}

}  // namespace

// The point's settings as the look-up of the point read them serve the
// check in place of a read of its own, with the same outcome; read for
// another point or file, or where the point has two settings rows, they are
// not taken and the check reads the row itself.  An accelerometer's
// thousandths tell which settings a check used: 1.2351 over 1.2345 is an
// alert there, nothing on a plain point's tenths.
TEST_F(AlarmCheckTest, ThePointsSettingsReadBeforeServeTheCheck)
{
    add_point(db, 30, "0x0C01");
    add_header(db, 1, "H", AlarmQuantityRms, "0x0C01", 30);
    add_absolute(db, 1, AlarmLevelIdAlert, "1.2345");
    add_point(db, 31, "0x020A");
    add_point(db, 32, "0x0C01");
    exec_sql(db, "insert into tbl_mast_categorydetail (node_id, soft_id) values (32, '0x020A');");
    add_header(db, 2, "H", AlarmQuantityRms, "0x0C01", 32);
    add_absolute(db, 2, AlarmLevelIdAlert, "1.2345");

    // The read gives the point's record as MeasNode_GetMeasureNode does.
    for (int node : {30, 31, 32}) {
        MeasureNode alone{}, with{};
        PointSettingsRead read;
        ASSERT_EQ(MeasNode_GetMeasureNodeAndSettings(node, &with, &read, db), MeasNode_GetMeasureNode(node, &alone, db));
        EXPECT_EQ(std::memcmp(&alone, &with, sizeof alone), 0) << node;
        EXPECT_EQ(read.usable, node != 32) << node;
    }
    MeasureNode point{};
    PointSettingsRead of30, of31, of32;
    ASSERT_EQ(MeasNode_GetMeasureNodeAndSettings(30, &point, &of30, db), 0);
    ASSERT_EQ(MeasNode_GetMeasureNodeAndSettings(31, &point, &of31, db), 0);
    ASSERT_EQ(MeasNode_GetMeasureNodeAndSettings(32, &point, &of32, db), 0);
    PointSettingsRead elsewhere = of31;
    elsewhere.node_id = 30;
    elsewhere.path = "/elsewhere.db";

    struct Case {
        const char* what;
        int node;
        const PointSettingsRead* settings;
        int reads;  // of the settings rows
    } cases[] = {
        {"none", 30, nullptr, 1},
        {"the point's", 30, &of30, 0},
        {"another point's", 30, &of31, 1},
        {"of another file", 30, &elsewhere, 1},
        {"two rows", 32, &of32, 1},
        {"none, two rows", 32, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome alone = check(c.node, 1.2351f);
        int reads = 0;
        ASSERT_EQ(sqlite3_trace_v2(sharedDbHandle, SQLITE_TRACE_STMT, count_settings_reads, &reads), SQLITE_OK);
        const Outcome o = check(c.node, 1.2351f, NM, NM, NM, NM, c.settings);
        ASSERT_EQ(sqlite3_trace_v2(sharedDbHandle, 0, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(o.result, alone.result);
        EXPECT_EQ(o.level, alone.level);
        EXPECT_EQ(o.detail, alone.detail);
        EXPECT_EQ(o.title, alone.title);
        EXPECT_EQ(reads, c.reads);
    }
    // The point of one settings row is checked as an accelerometer; the
    // point of two as a plain one.
    EXPECT_EQ(check(30, 1.2351f, NM, NM, NM, NM, &of30).level, AlarmAlert);
    EXPECT_EQ(check(32, 1.2351f, NM, NM, NM, NM, &of32).level, AlarmNone);
}
