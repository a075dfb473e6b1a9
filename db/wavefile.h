// wavefile.h: the recordings of the timed measurements, table tbl_trans_wavefiles.
//
// One row per WAV recording: the file, the measurement row it belongs to
// (in the ultrasound, accelerometer or acoustic extended table) and the
// recording's format.  The extended tables' inserts write the row together
// with their measurement row and their deletes remove it; the measurement
// list reads it; the recording screens name the next file
// "/home/recording%d.wav" after MeasWave_getNextID.
//
// Columns, in the order the loader reads them (a row has exactly these 7):
//    0 wave_id         INTEGER   row id; the next recording is one above the highest
//    1 mes_id          INTEGER   the measurement row in its extended table
//    2 node_id         INTEGER   the measurement point
//    3 wave_name       TEXT      path of the WAV file (49 characters are kept)
//    4 sample_rate     INTEGER
//    5 noof_samples    INTEGER
//    6 bits_persample  INTEGER
//
// A row of another column count, or with a column of another class, is
// refused with a line naming the column; the read then gives -1.  The
// module's own older definition (MeasWave_CreateTable) has an eighth
// column, wave_length, so its rows are refused.  The wave name is bound as a
// statement parameter, never formatted into the statement.
#pragma once

#include "db/database.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>

constexpr int WAVE_NAME_SIZE = 52;

// The insert of a wave file's row, its values bound to ?1 to ?6.
inline constexpr const char* WAVEFILE_INSERT =
    "insert into tbl_trans_wavefiles (mes_id, wave_name, node_id, sample_rate, noof_samples, bits_persample) "
    "values (?1, ?2, ?3, ?4, ?5, ?6);";
// The recording rows of a point, its id bound to ?1.
inline constexpr const char* WAVEFILE_SQL_ROWS_OF_NODE = "select * from tbl_trans_wavefiles where node_id=?1;";

struct WaveFileRecord {
    int64_t wave_id;
    int64_t mes_id;
    int32_t wave_length;  // filled by the recording screens; printed only
    char wave_name[WAVE_NAME_SIZE];
    int64_t node_id;
    int32_t sample_rate;
    int32_t noof_samples;
    int32_t bits_persample;
};

// The highest wave_id plus 1; 1 on an empty table ("No wavefile records
// found."); -1 row refused, the statement failed or the highest wave_id is
// the largest there is; -100 no connection.
[[nodiscard]] int64_t MeasWave_getNextID(const char* path);
// The one row of the measurement: 0; -1 none, more than one or refused; -100.
[[nodiscard]] int MeasWave_getItemOnMeasID(int64_t mes_id, int64_t node_id, const char* path, WaveFileRecord* w);
// The row of a wave_id: as above.
[[nodiscard]] int MeasWave_getItem(int64_t wave_id, const char* path, WaveFileRecord* w);
// The rows of a node; -100 no connection.
[[nodiscard]] int MeasWave_ScanTree(int64_t node_id, const char* path);
// The recording rows of a point in one pass, each to take (false stops)
// with whether the loader took it (a refused row carries the fields read
// before the refusal).  The rows read; -1 not prepared; -100.
[[nodiscard]] int MeasWave_GetListOfNode(int64_t node_id, const char* path,
                                         const std::function<bool(const WaveFileRecord&, bool loaded)>& take);
// Every row printed: the rows plus one; -1 no connection.
[[nodiscard]] int MeasWave_DumpTree(const char* path);
// 0 loaded; -1 refused.
[[nodiscard]] int MeasWave_LoadMeasFromRow(sqlite3_stmt* stmt, WaveFileRecord* w);
// 0 inserted; -2 the insert failed (not written to the error log).
[[nodiscard]] int MeasWave_createMeasurement(WaveFileRecord w, const char* path);
// The step result of the delete (101 when it ran); 1 not prepared; -100.
// The recording file stays.
[[nodiscard]] int MeasWave_RemoveFromTreeOnExtID(int64_t mes_id, int64_t node_id, const char* path);
[[nodiscard]] int MeasWave_PrintMeasurement(WaveFileRecord w);
[[nodiscard]] int MeasWave_CreateTable(const char* path);
[[nodiscard]] int MeasWave_DropTable(const char* path);

// The wave row of an extended insert, inside that insert's transaction:
// 0 written; 1 failed (after "insert query %s failed.\n").
[[nodiscard]] int MeasWave_insertInSession(DbSession* s, const WaveFileRecord& w);
// The insert of an extended table and its recording row, as one
// transaction: the recording row gets the id SQLite gave the measurement
// row.  sql runs on a statement kept on the shared connection with values
// bound to ?1, ?2, ...; logged is the same statement with the values
// written in.  0 both written; -2 neither (after "insert query %s
// failed.\n" with logged, which is handed to the error log), also when
// fits is false (the text did not fit its buffer).
[[nodiscard]] int MeasWave_storeWithMeasurement(const char* path, const char* sql, std::span<const DbValue> values,
                                                const char* logged, bool fits, WaveFileRecord w);

// The time texts of a timed measurement row: the measurement time and the
// sensor's and instrument's calibration dates.
struct TimedRowTimes {
    char when[TIMESTAMP_TEXT_SIZE];
    char senlc[TIMESTAMP_TEXT_SIZE];
    char inslc[TIMESTAMP_TEXT_SIZE];
};
// 0 all three have a text form; -1 after "%s: could insert measurement due
// str_<field> time string %s parse error (rc=%d)\n" for the first that has
// none (who: the writer's name).
[[nodiscard]] int MeasWave_timedRowTimes(const char* who, time_t datetime, time_t senlcdate, time_t inslcdate,
                                         TimedRowTimes* t);
// A timed measurement row with its recording row, as their writer takes them.
struct TimedRowWrite {
    const char* who = nullptr;  // the writer's name, for its lines
    const char* what = nullptr;  // what the refusal of a value that is not a number names
    bool finite;  // every value a finite number
    const char* path = nullptr;
    const char* sql = nullptr;  // the measurement insert
    std::span<const DbValue> values;  // bound to ?1, ?2, ... of sql
    const char* logged = nullptr;  // the insert's text for the error log
    bool fits;  // logged holds the whole text
    const WaveFileRecord& wave;  // the recording row
    int verbose = 0;
};
// The writer of a timed measurement row with its recording row.  Values
// that are not all finite numbers (finite false) are refused with "%s: a
// <what> is not a number, measurement not stored.\n" and then reported as a
// failed insert; otherwise MeasWave_storeWithMeasurement.  0 stored; -2.
// verbose above 0 prints "inserted measurement with qry %s\n" (logged)
// after it.
[[nodiscard]] int MeasWave_storeTimedRow(const TimedRowWrite& row);

// The recording row of a demo measurement of node_id: "/home/testwave.wav",
// 50 samples of 16 bits at 256 kHz, length 100.
WaveFileRecord MeasWave_demoRecording(int64_t node_id);

// Nineteen random demo rows of a timed table R with their recordings on the
// database's end points, written by the table's insert; more, when given,
// sets the fields of R beyond the shared ones (after the sensitivity).
// kind names the table in "insert %s query failed.\n" and, above verbosity
// 0, in "%s: insert %s measurement connected to NodeID %" PRId64 " ok.\n".  0; -1 no
// end points; -2 an insert failed.
template <typename R>
[[nodiscard]] int MeasWave_fakeTimedRows(const char* who, const char* path,
                                         int (*insert)(R, WaveFileRecord, const char*), const char* kind, int verbose,
                                         void (*more)(R*) = nullptr)
{
    return meas_fake_rows(who, path, [&](int64_t node_id) {
        R m{};
        m.node_id = node_id;
        m.mes_datetime = meas_fake_time();
        m.mes_flag = 1;
        m.mes_softid = 0x0305;
        m.mes_rms = random_decimal(1000.0f);
        m.mes_peak = random_decimal(1000.0f);
        m.mes_sensivity = random_decimal(1000.0f);
        if (more)
            more(&m);
        m.mes_filter = 2000;
        m.mes_resonant = 40000;
        m.mes_mixer = 38400;
        (void)convertStringToTimestamp(&m.mes_senlcdate, "2008-01-01 0:0:2");
        (void)convertStringToTimestamp(&m.mes_inslcdate, "2008-01-01 0:0:3");
        if (insert(m, MeasWave_demoRecording(m.node_id), path) != 0) {
            printf("insert %s query failed.\n", kind);
            return -2;
        }
        if (verbose > 0)
            printf("%s: insert %s measurement connected to NodeID %" PRId64 " ok.\n", who, kind, m.node_id);
        return 0;
    });
}
