// The timed accelerometer and acoustic tables with their recording rows.
#include "db/acceleroextended.h"
#include "support/stamp.h"
#include "db/acousticextended.h"
#include "db/ultraextended.h"
#include "db/timestamp.h"
#include "db/wavefile.h"
#include "db_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

// Describes ten seconds of sound: 256000 samples at 25600 a second. The node number is part of the
// file name, and no measurement id is set here, because the store puts in the id of the row it has
// just written.
WaveFileRecord recording(int32_t node)
{
    WaveFileRecord w{};
    snprintf(w.wave_name, sizeof w.wave_name, "/home/recording%d.wav", node);
    w.node_id = node;
    w.sample_rate = 25600;
    w.noof_samples = 256000;
    w.bits_persample = 16;
    return w;
}

// Fills the fields that the three timed record types share, so one template serves them all. The
// peak is three times the rms, for example 3.75 for 1.25. Fields that only some kinds have, such
// as the speed, are left for the caller to set.
template <typename R>
R timed(int32_t node, float rms)
{
    R m{};
    m.node_id = node;
    m.mes_softid = 0x0E01;
    m.mes_rms = rms;
    m.mes_peak = rms * 3;
    m.mes_sensivity = 10;
    m.mes_datetime = at("2026-02-01 10:00:00");
    m.mes_senlcdate = at("2025-01-01 00:00:00");
    m.mes_inslcdate = at("2025-06-01 00:00:00");
    m.mes_avgrpm = 1500;
    return m;
}

}  // namespace

// Uses DbTest unchanged; the tests build other table shapes themselves where they need them.
class TimedTablesTest : public DbTest {};

// Takes two equal measurements through storing, counting, loading and removal, and checks that the
// recording table keeps step with the measurement table.
TEST_F(TimedTablesTest, AccelerometerRowsAndRecordingsInEitherAccessMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        if (mode == 2)
            lend_storage();
        // An empty table answers 1, so this result alone does not show that a row exists. Once
        // rows are stored, the answer is the highest id.
        EXPECT_EQ(MeasAcceleroExtended_getLastUltraExtendedID(db), 1);
        auto m = timed<AcceleroExtendedMeasurement>(8, 1.25f);
        m.mes_speed = 12.5f;
        m.mes_recordtime = 10;
        ASSERT_EQ(MeasAcceleroExtended_createMeasurement(m, recording(8), db), 0);
        ASSERT_EQ(MeasAcceleroExtended_createMeasurement(m, recording(8), db), 0);
        long id = query_int(db, "select max(mes_id) from tbl_tran_measur_acceleroextended;");
        EXPECT_EQ(MeasAcceleroExtended_getLastUltraExtendedID(db), id);
        EXPECT_EQ(query_int(db, "select max(mes_id) from tbl_trans_wavefiles;"), id);
        EXPECT_EQ(MeasAcceleroExtended_ScanTree(8, db), 2);
        // The limit is one second before the stored time, so both rows count as younger.
        EXPECT_EQ(MeasAcceleroExtended_ScanTreeYoungerThenDate(8, at("2026-02-01 09:59:59"), db), 2);
        EXPECT_EQ(MeasAcceleroExtended_GetTotal(db), 2);
        AcceleroExtendedMeasurement got{};
        // A marker value: the sensor date column is stored as NULL, and the loader must then leave
        // the field as it found it. The 99 is still there after the load, whereas the instrument
        // date is read back.
        got.mes_senlcdate = 99;
        ASSERT_EQ(MeasAcceleroExtended_GetChildFromParent(8, 1, db, &got), 0);
        EXPECT_FLOAT_EQ(got.mes_realpeak, 3.75f);  // the peak is stored as the real peak
        EXPECT_FLOAT_EQ(got.mes_speed, 12.5f);
        EXPECT_EQ(got.mes_senlcdate, 99);
        EXPECT_EQ(got.mes_inslcdate, at("2025-06-01 00:00:00"));
        EXPECT_EQ(MeasAcceleroExtended_getItem(static_cast<int32_t>(id), db, &got), 0);
        // Success is SQLITE_DONE here, not 0 as in the other calls. The recording of the removed
        // measurement goes with it, which leaves one of the two.
        EXPECT_EQ(MeasAcceleroExtended_RemoveFromTree(static_cast<int32_t>(id), 8, db), SQLITE_DONE);
        EXPECT_EQ(query_int(db, "select count(*) from tbl_trans_wavefiles;"), 1);
        EXPECT_EQ(MeasAcceleroExtended_ScanTree(8, db), 1);
    }
}

// Looks at refusals from both sides: first stores that answer -2 and keep no row, then rows whose
// values have a storage class the loader does not accept.
TEST_F(TimedTablesTest, AccelerometerRefusals)
{
    auto m = timed<AcceleroExtendedMeasurement>(8, NAN);
    EXPECT_EQ(MeasAcceleroExtended_createMeasurement(m, recording(8), db), -2);
    m.mes_rms = 1;
    m.mes_speed = INFINITY;
    EXPECT_EQ(MeasAcceleroExtended_createMeasurement(m, recording(8), db), -2);
    m.mes_speed = 0;
    exec_sql(db, "drop table tbl_trans_wavefiles;");
    EXPECT_EQ(MeasAcceleroExtended_createMeasurement(m, recording(8), db), -2);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_tran_measur_acceleroextended;"), 0);
    EXPECT_EQ(dbtest::logged_errors.size(), 3u);

    // The columns a to p have no declared type, so SQLite keeps each value in the class it was
    // written in. With a REAL column the integer 5 would turn into 5.0 and the integer case below
    // would test nothing.
    exec_sql(db,
             "drop table tbl_tran_measur_acceleroextended; create table tbl_tran_measur_acceleroextended (mes_id "
             "INTEGER PRIMARY KEY, node_id INTEGER, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p);");
    // Eighteen values in the column order of the real table. The sensor date is NULL here and the
    // row still loads; a NULL instrument date is refused.
    const std::string good = "1, 8, 0, '0x0E01', 1.0, 3.0, 10.0, 0, 0, 0, '2026-02-01 10:00:00', 0, 0, NULL, "
                             "'2025-06-01 00:00:00', 1500, 10, 12.5";
    // Each case changes one value of the good row by text replacement and names the result the
    // loader must give.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        int expect;
    } cases[] = {
        {"as stored", "", "", 0},
        {"integer level", "1.0,", "5,", -1},
        {"null speed", "12.5", "NULL", -1},
        {"null instrument date", "'2025-06-01 00:00:00'", "NULL", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string row = good;
        // The first case has nothing to replace and checks that the unchanged row is accepted.
        if (*c.from)
            row.replace(row.find(c.from), strlen(c.from), c.to);
        exec_sql(db,
                 "delete from tbl_tran_measur_acceleroextended; insert into tbl_tran_measur_acceleroextended "
                 "values (" +
                     row + ");");
        AcceleroExtendedMeasurement got{};
        EXPECT_EQ(MeasAcceleroExtended_GetChildFromParent(8, 1, db, &got), c.expect);
    }
    // The module's own older table lacks mes_speed and takes no insert.
    exec_sql(db, "drop table tbl_tran_measur_acceleroextended;");
    ASSERT_EQ(MeasAcceleroExtended_CreateTable(db), 0);
    exec_sql(db,
             "create table tbl_trans_wavefiles (wave_id INTEGER PRIMARY KEY, mes_id INTEGER, node_id INTEGER, "
             "wave_name TEXT, sample_rate INTEGER, noof_samples INTEGER, bits_persample INTEGER);");
    EXPECT_EQ(MeasAcceleroExtended_createMeasurement(m, recording(8), db), -2);
    // The next id for a recording table without rows is 1.
    EXPECT_EQ(MeasWave_getNextID(db), 1);
    EXPECT_EQ(MeasAcceleroExtended_DropTable(db), 0);
}

// The acoustic counterpart of the accelerometer test, ending with a table whose shape the loader
// refuses.
TEST_F(TimedTablesTest, AcousticRowsAndRecordings)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        if (mode == 2)
            lend_storage();
        EXPECT_EQ(MeasAcousticExtended_getLastAcousticExtendedID(db), 1);
        auto m = timed<AcousticExtendedMeasurement>(6, 48.5f);
        ASSERT_EQ(MeasAcousticExtended_createMeasurement(m, recording(6), db), 0);
        long id = query_int(db, "select mes_id from tbl_tran_measur_acousticextended;");
        EXPECT_EQ(MeasAcousticExtended_getLastAcousticExtendedID(db), id);
        EXPECT_EQ(query_int(db, "select mes_id from tbl_trans_wavefiles;"), id);
        EXPECT_EQ(MeasAcousticExtended_ScanTree(6, db), 1);
        AcousticExtendedMeasurement got{};
        got.mes_senlcdate = 5;
        ASSERT_EQ(MeasAcousticExtended_GetChildFromParent(6, 1, db, &got), 0);
        // Three times the rms of 48.5, as timed sets it.
        EXPECT_FLOAT_EQ(got.mes_peak, 145.5f);
        EXPECT_EQ(got.mes_avgrpm, 1500);
        EXPECT_EQ(got.mes_senlcdate, 5);
        EXPECT_EQ(MeasAcousticExtended_getItem(static_cast<int32_t>(id), db, &got), 0);
        // Only one row is stored, so number 2 answers 1 for no such row.
        EXPECT_EQ(MeasAcousticExtended_GetChildFromParent(6, 2, db, &got), 1);
    }
    // A seventeenth column: every row refused at the count.
    exec_sql(db, "alter table tbl_tran_measur_acousticextended add column extra;");
    AcousticExtendedMeasurement got{};
    // The row left by the last pass of the loop is still there; it is refused for its column
    // count, and the query for the last id fails with -1 as well.
    EXPECT_EQ(MeasAcousticExtended_GetChildFromParent(6, 1, db, &got), -1);
    EXPECT_EQ(MeasAcousticExtended_getLastAcousticExtendedID(db), -1);
    auto bad = timed<AcousticExtendedMeasurement>(6, NAN);
    EXPECT_EQ(MeasAcousticExtended_createMeasurement(bad, recording(6), db), -2);
}

// Every timed kind's store writes each column and its recording row in the
// same storage class and with the same value, the levels as the reals their
// fixed-decimal texts give.  Twice: the second store runs the statements
// the first one left.
TEST_F(TimedTablesTest, AStoredRowHoldsTheSameClassesAndValuesInEveryKind)
{
    // One timed kind: its table, a call that stores one measurement with its recording, and the
    // row expected from it. In that text each column is written as class:value with SQLite's type
    // codes, 1 for integer, 2 for real, 3 for text and 5 for NULL.
    struct Case {
        const char* name;
        const char* table;
        std::function<int()> store;
        const char* stored;  // the row after its id
    };
    // The expected reals show the rounding of each kind. Ultrasound and accelerometer levels keep
    // three decimals, so 21.3456 is stored as 21.346, while acoustic levels keep six, so the float
    // nearest to 21.3 is stored as 21.299999. The real peak of 7.123456 also keeps six. The sensor
    // date that timed sets appears as 5:-, since it is stored as NULL.
    const Case cases[] = {
        {"ultrasound extended", "tbl_tran_measur_ultraextended",
         [&] {
             UltraExtendedMeasurement m = timed<UltraExtendedMeasurement>(7, 21.3456f);
             m.mes_softid = 0x0301;
             m.mes_filter = 3;
             m.mes_resonant = 40000;
             m.mes_mixer = 38400;
             m.mes_senserial = 4711;
             m.mes_instserial = 815;
             m.mes_realpeak = 7.123456f;
             m.mes_recordtime = 5;
             return MeasUltraExtended_createMeasurement(m, recording(7), db);
         },

         " 1:7 1:0 3:0x0301 2:21.346 2:64.037000000000006 2:10 1:3 1:40000 1:38400 3:2026-02-01 10:00:00 1:4711 1:815 "
         "5:- 3:2025-06-01 00:00:00 1:1500 2:7.123456 1:5"},
        {"accelerometer extended", "tbl_tran_measur_acceleroextended",
         [&] {
             AcceleroExtendedMeasurement m = timed<AcceleroExtendedMeasurement>(7, 1.2345f);
             m.mes_filter = 2;
             m.mes_senserial = 4711;
             m.mes_recordtime = 5;
             m.mes_speed = 9.3456f;
             return MeasAcceleroExtended_createMeasurement(m, recording(7), db);
         },

         " 1:7 1:0 3:0x0E01 2:1.2350000000000001 2:3.7040000000000002 2:10 1:2 1:0 1:0 3:2026-02-01 10:00:00 1:4711 "
         "1:0 5:- 3:2025-06-01 00:00:00 1:1500 1:5 2:9.3460000000000001"},
        {"acoustic extended", "tbl_tran_measur_acousticextended",
         [&] {
             AcousticExtendedMeasurement m = timed<AcousticExtendedMeasurement>(7, 21.3f);
             m.mes_softid = 0x0401;
             m.mes_instserial = 815;
             return MeasAcousticExtended_createMeasurement(m, recording(7), db);
         },

         " 1:7 1:0 3:0x0401 2:21.299999 2:63.899997999999997 2:10 1:0 1:0 1:0 3:2026-02-01 10:00:00 1:0 1:815 5:- "
         "3:2025-06-01 00:00:00 1:1500"},
    };
    // Counts across all kinds, because they share one recording table while each measurement table
    // numbers its own rows. The first accelerometer store, for example, gives recording 3 for
    // measurement 1.
    int recordings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int store = 1; store <= 2; ++store) {
            ASSERT_EQ(c.store(), 0);
            // Descending order puts the row just stored first, and its id equals the number of the
            // store because each table starts empty.
            EXPECT_EQ(dbtest::row_classes(std::string("select * from ") + c.table + " order by mes_id desc;"),
                      "1:" + std::to_string(store) + c.stored)
                << "store " << store;
            // The recording row carries the measurement row's id.
            EXPECT_EQ(dbtest::row_classes("select * from tbl_trans_wavefiles order by wave_id desc;"),
                      "1:" + std::to_string(++recordings) + " 1:" + std::to_string(store) +
                          " 1:7 3:/home/recording7.wav 1:25600 1:256000 1:16")
                << "store " << store;
        }
    }
}
