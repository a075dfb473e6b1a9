// ultraextended.h: timed ultrasound measurements, table tbl_tran_measur_ultraextended.
//
// A timed ("extended") ultrasound measurement is a level reading taken
// together with a WAV recording of the signal.  The measurement store
// writes the row and, in the same transaction, the recording's row of
// tbl_trans_wavefiles (wavefile.h) pointing back at it; the measurement
// list counts, reads and removes; survey mode counts a point's rows.  The
// PC application creates the table.
//
// Columns, in the order the loader reads them, with the only storage class
// it accepts (a row needs at least these 18):
//    0 mes_id          INTEGER                 row id, given by the database
//    1 node_id         INTEGER                 measurement point
//    2 mes_flag        INTEGER                 low 8 bits kept
//    3 mes_softid      TEXT "0x%04X"           sensor type code
//    4 mes_rms         FLOAT                   level
//    5 mes_peak        FLOAT                   peak level
//    6 mes_sensivity   FLOAT                   amplification
//    7 mes_filter      INTEGER
//    8 mes_resonant    INTEGER
//    9 mes_mixer       INTEGER
//   10 mes_datetime    TEXT (timestamp)        time of the measurement
//   11 mes_senserial   INTEGER
//   12 mes_instserial  INTEGER
//   13 mes_senlcdate   TEXT (timestamp), NULL  NULL leaves the record's field
//   14 mes_inslcdate   TEXT (timestamp)        instrument calibration date
//   15 mes_avgrpm      INTEGER                 average speed
//   16 mes_realpeak    FLOAT
//   17 mes_recordtime  INTEGER                 recording time
//
// The loader refuses a row at the first column of another class (INTEGER
// or NULL in a real column included) with a line naming the column; the
// fields before it keep their new values.  Create row stores NULL in
// mes_senlcdate; a level that is not a finite number is refused, since the
// loader could not read it back.  The measurement row and its recording row
// are written together or not at all: when the recording row fails, the
// measurement row is rolled back and the write fails.
//
// The module describes its table once, a SignalTable (signal_tables.h);
// its table operations below are calls of the shared routines with it.
#pragma once

#include "db/database.h"
#include "db/wavefile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ctime>

// The insert's column list, and its values bound (the levels cast).
#define ULTRAEXTENDED_COLUMNS                                                                                          \
    "insert into tbl_tran_measur_ultraextended (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "                    \
    "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "                                \
    "mes_instserial, mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_realpeak, mes_recordtime) "
inline constexpr const char* ULTRAEXTENDED_INSERT =
    ULTRAEXTENDED_COLUMNS "values (?1, ?2, ?3, CAST(?4 AS REAL), CAST(?5 AS REAL), CAST(?6 AS REAL), ?7, ?8, ?9, ?10, "
                          "?11, ?12, null, ?13, ?14, CAST(?15 AS REAL), ?16);";

struct UltraExtendedMeasurement {
    int64_t mes_id;
    int64_t node_id;
    int64_t basic_node_id;  // the route tree's; not stored in this table
    uint8_t mes_flag;
    uint32_t mes_softid;
    float mes_rms;
    float mes_peak;
    float mes_sensivity;
    int32_t mes_filter;
    int32_t mes_resonant;
    int32_t mes_mixer;
    time_t mes_datetime;
    int32_t mes_senserial;
    int32_t mes_instserial;
    time_t mes_senlcdate;
    time_t mes_inslcdate;
    int32_t mes_avgrpm;
    int32_t mes_samplerate;  // filled by the screens; not stored here
    int32_t mes_recordtime;
    float mes_realpeak;
    float mes_speed;  // accelerometer extended table only
};

// Scan: rows of the point; -1 no connection.
[[nodiscard]] int MeasUltraExtended_ScanTree(int64_t node_id, const char* path);
// The text of the scan's count (meas_scan_text).
[[nodiscard]] bool MeasUltraExtended_ScanTreeText(char* out, size_t size);
// Scan younger: rows of the point later than t; -1.
[[nodiscard]] int MeasUltraExtended_ScanTreeYoungerThenDate(int64_t node_id, time_t t, const char* path);
// Get n-th (from 1): 0 loaded; 1 no such row; -1 refused; -100.
[[nodiscard]] int MeasUltraExtended_GetChildFromParent(int64_t node_id, int order, const char* path,
                                                       UltraExtendedMeasurement* m);
// List of the point: every row the n-th read counts, in one pass and in
// the same order, each to take (false stops).  The rows taken; -1 not
// prepared; -100 no connection.
[[nodiscard]] int MeasUltraExtended_GetListOfNode(int64_t node_id, const char* path,
                                                  const std::function<bool(const UltraExtendedMeasurement&)>& take);
// Get by id: 0 exactly one row loaded; -1 otherwise; -100.
[[nodiscard]] int MeasUltraExtended_getItem(int64_t mes_id, const char* path, UltraExtendedMeasurement* m);
// Get total: the rows of the table; -1.
[[nodiscard]] int MeasUltraExtended_GetTotal(const char* path);
// The mes_id of the newest row; 1 empty table; -1 refused or failed; -100.
[[nodiscard]] int64_t MeasUltraExtended_getLastUltraExtendedID(const char* path);
// Load row: 0; -1 refused.
[[nodiscard]] int MeasUltraExtended_LoadMeasFromRow(sqlite3_stmt* stmt, UltraExtendedMeasurement* m);
// Create row with its recording row: 0 stored; -1 a date has no text
// form; -2 not stored (the statement goes to the error log).
[[nodiscard]] int MeasUltraExtended_createMeasurement(UltraExtendedMeasurement m, WaveFileRecord w, const char* path);
// Remove the row and its recording row: the step result of the measurement
// delete (101 ran); 1 not prepared; -100.
[[nodiscard]] int MeasUltraExtended_RemoveFromTree(int64_t mes_id, int64_t node_id, const char* path);
// 0x020B and 0x030B (the first parabolic dish) always run mixer 2 at 38460 Hz.
void CorrectOrvask5ParametersExt(UltraExtendedMeasurement* m);
// Print (its print switch is off): 0.
[[nodiscard]] int MeasUltraExtended_PrintMeasurement(UltraExtendedMeasurement m);
// Dump: the rows plus one; -1.
[[nodiscard]] int MeasUltraExtended_DumpTree(const char* path);
// Fake rows: 19 demo rows with recordings.  0; -1 no end points; -2.
[[nodiscard]] int MeasUltraExtended_CreateFakeTree(const char* path);
[[nodiscard]] int MeasUltraExtended_CreateTable(const char* path);
[[nodiscard]] int MeasUltraExtended_DropTable(const char* path);
