// The timed ultrasound table and its recording rows on real database files.
#include "db/ultraextended.h"
#include "support/stamp.h"

#include "db/timestamp.h"
#include "db/wavefile.h"
#include "db_fixture.h"

#include <cmath>
#include <cstring>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// Gives a measurement whose levels all follow from rms, so a test can name one number and know the
// others: 31.5 gives a peak of 37.5 and a real peak of 38.5. Because the two derived levels
// differ, reading one column in place of the other shows up. Fields not set here, among them
// mes_id, stay zero from the braces.
UltraExtendedMeasurement timed(int32_t node, float rms, const char* when)
{
    UltraExtendedMeasurement m{};
    m.node_id = node;
    m.mes_softid = 0x0305;
    m.mes_rms = rms;
    m.mes_peak = rms + 6;
    m.mes_sensivity = 40;
    m.mes_filter = 3;
    m.mes_resonant = 40000;
    m.mes_mixer = 1;
    m.mes_datetime = at(when);
    // The record carries this date into the create call, yet the stored column reads NULL
    // afterwards, which the first test checks. Setting a real date here is what gives that check
    // its meaning.
    m.mes_senlcdate = at("2025-03-01 00:00:00");
    m.mes_inslcdate = at("2025-06-01 00:00:00");
    m.mes_avgrpm = 1480;
    m.mes_realpeak = rms + 7;
    m.mes_recordtime = 8;
    return m;
}

WaveFileRecord recording(int32_t node, const char* name)
{
    WaveFileRecord w{};
    // Cuts the name to one byte less than the array. The copy below takes no terminator with it,
    // so the last byte, zeroed by the braces, is what ends a name that fills the field.
    size_t n = strlen(name) < sizeof w.wave_name - 1 ? strlen(name) : sizeof w.wave_name - 1;
    memcpy(w.wave_name, name, n);
    w.node_id = node;
    w.sample_rate = 256000;
    // 2048000 samples at 256000 a second make 8 seconds, the same length that timed() puts in
    // mes_recordtime.
    w.noof_samples = 2048000;
    w.bits_persample = 16;
    return w;
}

// An untyped copy of the table, so that a test can store any class in any column.
const char* UNTYPED_EXTENDED =
    "drop table tbl_tran_measur_ultraextended; create table tbl_tran_measur_ultraextended (mes_id INTEGER PRIMARY KEY, "
    "node_id INTEGER, mes_flag, "
    "mes_softid, mes_rms, mes_peak, mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
    "mes_instserial, mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_realpeak, mes_recordtime);";

}  // namespace

class UltraExtendedTest : public DbTest {};

// Follows two measurements and their recordings through one life: create, count, read by position
// and by id, then remove. The steps depend on each other, since the later counts are what the
// earlier removals left behind.
TEST_F(UltraExtendedTest, StoresReadsAndRemovesWithItsRecordingInEitherAccessMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        // A fresh database for each mode, because the counts below are absolute and rows left from
        // the first pass would spoil them. It comes before lend_storage(), so the storage is lent
        // on the new database.
        rebuild_database();
        if (mode == 2)
            lend_storage();
        // A row the later query would wrongly call the newest: a higher id on another point.
        exec_sql(db,
                 "insert into tbl_tran_measur_ultraextended (mes_id, node_id) values (900, 77);"
                 "delete from tbl_tran_measur_ultraextended;");
        ASSERT_EQ(MeasUltraExtended_createMeasurement(timed(12, 30.5f, "2026-02-03 10:00:00"),
                                                      recording(12, "/home/recording1.wav"), db),
                  0);
        ASSERT_EQ(MeasUltraExtended_createMeasurement(timed(12, 31.5f, "2026-02-03 11:00:00"),
                                                      recording(12, "/home/recording2.wav"), db),
                  0);
        // The id is read back instead of being written as a constant, so the checks do not depend
        // on how the table numbers its rows after row 900 came and went.
        long id2 = query_int(db, "select max(mes_id) from tbl_tran_measur_ultraextended;");
        // recording() leaves mes_id at zero, so a match here means the create call itself linked
        // the recording to the id its measurement received.
        EXPECT_EQ(query_int(db, "select mes_id from tbl_trans_wavefiles where wave_name='/home/recording2.wav';"), id2);
        EXPECT_EQ(query_text(db, "select mes_senlcdate from tbl_tran_measur_ultraextended limit 1;"), "NULL");

        EXPECT_EQ(MeasUltraExtended_ScanTree(12, db), 2);
        // The limit is exactly the time of the first row, and only one of the two rows counts. The
        // comparison is therefore strict: 10:00 is left out and 11:00 is counted.
        EXPECT_EQ(MeasUltraExtended_ScanTreeYoungerThenDate(12, at("2026-02-03 10:00:00"), db), 1);
        EXPECT_EQ(MeasUltraExtended_GetTotal(db), 2);
        EXPECT_EQ(MeasUltraExtended_getLastUltraExtendedID(db), id2);

        UltraExtendedMeasurement got{};
        // A value no stored date here would give, so that the check below can tell a field left
        // alone from one that was written.
        got.mes_senlcdate = 4242;
        // Positions count from 1, so 2 is the second measurement of node 12, the one with rms 31.5
        // and hence a real peak of 31.5 + 7 = 38.5.
        ASSERT_EQ(MeasUltraExtended_GetChildFromParent(12, 2, db, &got), 0);
        EXPECT_FLOAT_EQ(got.mes_rms, 31.5f);
        EXPECT_FLOAT_EQ(got.mes_realpeak, 38.5f);
        EXPECT_EQ(got.mes_avgrpm, 1480);
        EXPECT_EQ(got.mes_recordtime, 8);
        EXPECT_EQ(got.mes_senlcdate, 4242);  // NULL leaves the caller's value
        EXPECT_EQ(got.mes_inslcdate, at("2025-06-01 00:00:00"));
        // Both sides of the valid range 1..2 give 1, meaning no such child. That differs from the
        // -1 which the loader test expects for a row that exists but is refused.
        EXPECT_EQ(MeasUltraExtended_GetChildFromParent(12, 3, db, &got), 1);
        EXPECT_EQ(MeasUltraExtended_GetChildFromParent(12, 0, db, &got), 1);
        UltraExtendedMeasurement one{};
        EXPECT_EQ(MeasUltraExtended_getItem(static_cast<int32_t>(id2), db, &one), 0);
        EXPECT_EQ(one.mes_id, id2);

        WaveFileRecord w{};
        ASSERT_EQ(MeasWave_getItemOnMeasID(static_cast<int32_t>(id2), 12, db, &w), 0);
        EXPECT_STREQ(w.wave_name, "/home/recording2.wav");

        // Success is reported as SQLITE_DONE, not 0, so a caller that tests for zero would take a
        // good removal for a failure. The one call also removes the recording, which takes the
        // recording count from 2 to 1.
        EXPECT_EQ(MeasUltraExtended_RemoveFromTree(static_cast<int32_t>(id2), 12, db), SQLITE_DONE);
        EXPECT_EQ(MeasUltraExtended_ScanTree(12, db), 1);
        EXPECT_EQ(query_int(db, "select count(*) from tbl_trans_wavefiles;"), 1);
        // A measurement already gone still takes its recording row with it.
        exec_sql(db, "delete from tbl_tran_measur_ultraextended;");
        // id2 - 1 stands for the first measurement, which holds because the two creates ran one
        // after the other and got consecutive ids.
        EXPECT_EQ(MeasUltraExtended_RemoveFromTree(static_cast<int32_t>(id2 - 1), 12, db), SQLITE_DONE);
        EXPECT_EQ(query_int(db, "select count(*) from tbl_trans_wavefiles;"), 0);
        // An empty table answers 1, not 0 and not an error code, so this result alone does not
        // prove that a measurement exists.
        EXPECT_EQ(MeasUltraExtended_getLastUltraExtendedID(db), 1);
    }
}

// With mes_softid 0x030B and mixer 5, the stored row gets mixer 2 and resonant 38460 in place of
// the 40000 set by timed(). The change belongs to the stored row only: the caller's own record
// must still say 5 after the call.
TEST_F(UltraExtendedTest, FirstDishIsCorrectedAndTheCallersRecordIsNot)
{
    UltraExtendedMeasurement m = timed(5, 20, "2026-02-03 10:00:00");
    m.mes_softid = 0x030B;
    m.mes_mixer = 5;
    ASSERT_EQ(MeasUltraExtended_createMeasurement(m, recording(5, "/home/recording1.wav"), db), 0);
    EXPECT_EQ(m.mes_mixer, 5);
    EXPECT_EQ(query_int(db, "select mes_mixer from tbl_tran_measur_ultraextended;"), 2);
    EXPECT_EQ(query_int(db, "select mes_resonant from tbl_tran_measur_ultraextended;"), 38460);
}

// A create writes two rows that belong together, so a failure on either side must leave neither.
// The cases make the level unusable or drop one of the two tables, and then count the rows in
// both.
TEST_F(UltraExtendedTest, RefusedWritesLeaveNeitherRow)
{
    struct Case {
        const char* name;
        float rms;
        // SQL run on the fresh database before the create; an empty string means the tables stay
        // as they are. The checks also search this text to learn which table is gone.
        const char* setup;
        int expect;
    } cases[] = {
        {"level not a number", NAN, "", -2},
        {"level infinite", INFINITY, "", -2},
        {"recording row fails", 20, "drop table tbl_trans_wavefiles;", -2},
        {"measurement row fails", 20, "drop table tbl_tran_measur_ultraextended;", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild_database();
        if (*c.setup)
            exec_sql(db, c.setup);
        // Cleared after the setup and right before the create, so the single error expected below
        // is the one that the create logged.
        dbtest::logged_errors.clear();
        EXPECT_EQ(MeasUltraExtended_createMeasurement(timed(5, c.rms, "2026-02-03 10:00:00"),
                                                      recording(5, "/home/recording1.wav"), db),
                  c.expect);
        EXPECT_EQ(dbtest::logged_errors.size(), 1u);
        // Counting in a dropped table gives an empty text, while an existing table must give "0".
        // In the case that drops the recordings, this line expects "0", which shows that no
        // measurement row stays behind when its recording cannot be written.
        EXPECT_EQ(query_text(db, "select count(*) from tbl_tran_measur_ultraextended;"),
                  std::string(strstr(c.setup, "ultraextended") ? "" : "0"));
        EXPECT_EQ(query_text(db, "select count(*) from tbl_trans_wavefiles;"),
                  std::string(strstr(c.setup, "wavefiles") ? "" : "0"));
    }
    // A date without a text form is refused before anything is written.
    UltraExtendedMeasurement m = timed(5, 20, "2026-02-03 10:00:00");
    // This many seconds reaches hundreds of billions of years ahead, beyond what the int year of
    // struct tm can hold, so no date text can be made. The result is -1, apart from the -2 of the
    // cases above.
    m.mes_senlcdate = static_cast<time_t>(INT64_MAX);
    rebuild_database();
    EXPECT_EQ(MeasUltraExtended_createMeasurement(m, recording(5, "/home/r.wav"), db), -1);
}

// Starts from one row that loads and changes a single value per case, so each refusal can be put
// down to that value alone.
TEST_F(UltraExtendedTest, LoaderAcceptsOnlyItsStorageClasses)
{
    // Must come before the inserts. A column declared REAL would turn 30 into 30.0 on the way in,
    // and the integer cases would then test nothing; without a type the column keeps the class of
    // the literal.
    exec_sql(db, UNTYPED_EXTENDED);
    // Eighteen values in the column order of the untyped table. The NULL stands at mes_senlcdate,
    // which may be empty; the same NULL at mes_inslcdate is one of the refused cases.
    const std::string good = "1, 5, 0, '0x0305', 30.5, 36.5, 40.0, 3, 40000, 1, '2026-02-03 10:00:00', 7, 8, NULL, "
                             "'2025-06-01 00:00:00', 1480, 37.5, 8";
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"integer level", "30.5", "30"},
        {"null level", "30.5", "NULL"},
        {"null instrument date", "'2025-06-01 00:00:00'", "NULL"},
        {"real filter", " 3,", " 3.0,"},
        {"bad time text", "'2026-02-03 10:00:00'", "'yesterday'"},
        {"integer real peak", "37.5", "37"},
    };
    exec_sql(db, "insert into tbl_tran_measur_ultraextended values (" + good + ");");
    UltraExtendedMeasurement m{};
    // Proves that the unchanged row loads. Without it, a loader that refused everything would pass
    // all the cases below.
    ASSERT_EQ(MeasUltraExtended_GetChildFromParent(5, 1, db, &m), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string row = good;
        // Replaces the first match only, so the text in "from" must first occur at the intended
        // column. That is why the filter case searches for " 3," with its space and comma, which
        // does not match inside 30.5 or 36.5.
        row.replace(row.find(c.from), strlen(c.from), c.to);
        exec_sql(db,
                 "delete from tbl_tran_measur_ultraextended; insert into tbl_tran_measur_ultraextended values (" + row +
                     ");");
        // All three ways of reaching the row must refuse it, even the last one, whose answer is
        // just an id.
        EXPECT_EQ(MeasUltraExtended_GetChildFromParent(5, 1, db, &m), -1);
        EXPECT_EQ(MeasUltraExtended_getItem(1, db, &m), -1);
        EXPECT_EQ(MeasUltraExtended_getLastUltraExtendedID(db), -1);
    }
}

class WaveFileTest : public DbTest {};

// The next number is the highest wave_id plus one, worked out from the rows present: 3 and 41 give
// 42, not the free 4. Removing row 3 changes nothing, but once 41 is gone too the count starts
// again at 1, so numbers can be reused.
TEST_F(WaveFileTest, NextRecordingNumberFollowsTheHighestRow)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        if (mode == 2)
            lend_storage();
        EXPECT_EQ(MeasWave_getNextID(db), 1);
        exec_sql(db,
                 "insert into tbl_trans_wavefiles (wave_id, mes_id, node_id, wave_name, sample_rate, noof_samples, "
                 "bits_persample) values (3, 1, 5, 'a', 1, 1, 16), (41, 2, 5, 'b', 1, 1, 16);");
        EXPECT_EQ(MeasWave_getNextID(db), 42);
        exec_sql(db, "delete from tbl_trans_wavefiles where wave_id=3;");
        EXPECT_EQ(MeasWave_getNextID(db), 42);
        exec_sql(db, "delete from tbl_trans_wavefiles where wave_id=41;");
        EXPECT_EQ(MeasWave_getNextID(db), 1);
        EXPECT_EQ(MeasWave_ScanTree(5, db), 0);
    }
}

TEST_F(WaveFileTest, RowsAreReadCheckedAndBound)
{
    // A name with a quote reaches the table unchanged: it is bound, not formatted.
    WaveFileRecord w = recording(5, "/home/it's a long recording name, longer than 4.wav");
    // Set by hand, because recording() leaves it zero and this test calls the recording module
    // directly, with no measurement create to fill it in.
    w.mes_id = 9;
    ASSERT_EQ(MeasWave_createMeasurement(w, db), 0);
    WaveFileRecord got{};
    ASSERT_EQ(MeasWave_getItemOnMeasID(9, 5, db, &got), 0);
    // The literal has 51 characters and 49 come back, so a long name is shortened and the row
    // still accepted. The quote lies within the part that is kept.
    EXPECT_EQ(strlen(got.wave_name), 49u);
    EXPECT_EQ(std::string(got.wave_name), std::string(w.wave_name).substr(0, 49));
    EXPECT_EQ(MeasWave_ScanTree(5, db), 1);
    EXPECT_EQ(MeasWave_getItem(got.wave_id, db, &got), 0);

    ASSERT_EQ(MeasWave_createMeasurement(w, db), 0);
    // Two rows now share measurement 9 and node 5. The lookup refuses to choose between them,
    // while the removal below takes both in one call.
    EXPECT_EQ(MeasWave_getItemOnMeasID(9, 5, db, &got), -1);  // not unique
    EXPECT_EQ(MeasWave_RemoveFromTreeOnExtID(9, 5, db), SQLITE_DONE);
    EXPECT_EQ(MeasWave_ScanTree(5, db), 0);

    // The module's own older table has eight columns and refuses every row.
    exec_sql(db, "drop table tbl_trans_wavefiles;");
    ASSERT_EQ(MeasWave_CreateTable(db), 0);
    // The insert still works on this table; it is the reading side, the next number included, that
    // answers -1.
    ASSERT_EQ(MeasWave_createMeasurement(w, db), 0);
    EXPECT_EQ(MeasWave_getItemOnMeasID(9, 5, db, &got), -1);
    EXPECT_EQ(MeasWave_getNextID(db), -1);
    EXPECT_EQ(MeasWave_DropTable(db), 0);
    // With the table gone the write fails with -2, the same code the measurement create gives when
    // a table is missing.
    EXPECT_EQ(MeasWave_createMeasurement(w, db), -2);
}
