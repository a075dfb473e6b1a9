// A point's list on a real route database whose rows lie among other
// points' rows, in the order they were stored, through the hours around
// both changes of daylight saving time: the same rows in the same order
// with the same times and line texts with the instrument's indexes as
// without them, each time the C library's reading of the row's text, with
// TZ unset, UTC and Europe/Amsterdam.
#include "route/measlist.h"

#include "app/dbopening.h"
#include "core/localtime.h"
#include "db/timestamp.h"
#include "gui_vars.h"
#include "route/route_fixture.h"
#include "support/scoped_tz.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using dbtest::exec_sql;

constexpr int64_t POINT = 12;  // "Bearing", ultrasound 0x0210
constexpr int64_t OTHER = 99;  // another point's rows in the same table
constexpr const char* CALIBRATED = "2025-06-01 00:00:00";

// What the list shows of one entry.
struct Shown {
    int64_t mes_id;
    time_t time;
    std::string line;
};

std::vector<Shown> shown_list()
{
    EXPECT_EQ(NodeTreeMenuList_CreateListForNode(POINT, ROUTE_DB_PATH), 0);
    std::vector<Shown> list;
    for (int32_t i = 0; i < measListCount; ++i) {
        NodeTree_ScrollMeasTreeLineStrings(static_cast<int16_t>(i));
        list.push_back({measList[i].mes_id, measList[i].time, GuiVar_NodeTreeLine});
    }
    return list;
}

// The C library's reading of a text (strptime, mktime with daylight
// saving unknown).
time_t c_library(const char* text)
{
    struct tm tm {};
    EXPECT_NE(strptime(text, "%Y-%m-%d %H:%M:%S", &tm), nullptr) << text;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

class MeasListZones : public routetest::RouteTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MeasListZones, TheListIsTheSameWithTheIndexesAndReadsEveryTimeAsTheCLibrary)
{
    const ScopedTz zone(GetParam() ? GetParam() : "");
    if (!GetParam()) {
        unsetenv("TZ");
        tzset();
    }
    // Every 20 minutes from 23:00 the night before to 05:00 of both changes
    // (the skipped hour of 30 March and the repeated one of 26 October in
    // Amsterdam), two rows of the other point between two of the point's,
    // one of the point's of flag 3 (left out) now and then, and two rows
    // stored out of the order of their times.
    struct Row {
        int64_t node;
        int flag;
        std::string when;
    };
    std::vector<Row> rows;
    for (const char* day : {"2025-03-29", "2025-10-25"})
        for (int m = 0; m <= 6 * 60; m += 20) {
            const int minutes = 23 * 60 + m;
            char when[32];
            const int next = minutes >= 24 * 60;
            snprintf(when, sizeof when, "%.8s%02d %02d:%02d:%02d", day, atoi(day + 8) + next, minutes / 60 % 24,
                     minutes % 60, m % 7);
            rows.push_back({POINT, m % 140 == 60 ? 3 : 0, when});
            rows.push_back({OTHER, 0, when});
            rows.push_back({OTHER, 0, when});
        }
    std::swap(rows[3], rows[9]);
    std::string sql;
    for (const Row& r : rows)
        sql += "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
               "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
               "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (" +
            std::to_string(r.node) + ", " + std::to_string(r.flag) + ", '0x0210', 30.5, 36.5, 40.0, 3, 38400, 1, '" +
            r.when + "', 0, 0, null, '" + CALIBRATED + "', 36.5, 0, 0);";
    exec_sql(db, sql);

    // The reading and the C library from the same text before them.
    const char* const summer = "2025-07-01 12:00:00";
    time_t t = 0;
    ASSERT_EQ(convertStringToTimestamp(&t, summer), 0);
    (void)c_library(summer);
    const std::vector<Shown> without = shown_list();

    // The C library's reading of the point's rows as the list reads them:
    // the time of each, then its calibration date.
    (void)c_library(summer);
    std::vector<Shown> expected;
    int64_t id = 0;
    for (const Row& r : rows) {
        ++id;
        if (r.node != POINT || r.flag == 3)
            continue;
        const time_t when = c_library(r.when.c_str());
        (void)c_library(CALIBRATED);
        char text[32] = "";
        (void)TimeDate_convertTimestampToFormattedStringNoSec(when, text, sizeof text);
        expected.push_back({id, when, std::string(text) + " "});
    }
    ASSERT_EQ(expected.size(), 2u * 19u - 6u);

    // The indexes made as the connection opens again.
    dbopening_set(ROUTE_DB_PATH);
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    ASSERT_EQ(db_open_shared("test"), 0);
    db_set_opening_list("", {});
    // Every one but the plain index of the point's table, whose covering
    // index gives the list its rows.
    ASSERT_EQ(dbtest::query_int(db, "select count(*) from sqlite_master where name like 'qorda_%'"),
              static_cast<long>(dbopening_route_indexes().size()) - 1);
    ASSERT_EQ(convertStringToTimestamp(&t, summer), 0);
    const std::vector<Shown> with = shown_list();

    ASSERT_EQ(with.size(), expected.size());
    ASSERT_EQ(without.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " " + expected[i].line);
        EXPECT_EQ(with[i].mes_id, expected[i].mes_id);
        EXPECT_EQ(with[i].time, expected[i].time);
        EXPECT_EQ(with[i].line, expected[i].line);
        EXPECT_EQ(without[i].mes_id, expected[i].mes_id);
        EXPECT_EQ(without[i].time, expected[i].time);
        EXPECT_EQ(without[i].line, expected[i].line);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, MeasListZones, ::testing::Values(nullptr, "UTC", "Europe/Amsterdam"),
                         [](const ::testing::TestParamInfo<const char*>& zone) {
                             return std::string(!zone.param                            ? "TzUnset"
                                                    : std::string(zone.param) == "UTC" ? "TzUtc"
                                                                                       : "TzAmsterdam");
                         });

}  // namespace
