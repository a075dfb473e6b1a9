// accelerobasic.h: accelerometer readings, table tbl_tran_measur_accelerobasic.
//
// One row per free-running vibration read-out the operator saved.  The PC
// application creates the table; the measurement store inserts, the
// measurement list counts, reads, prints and deletes, survey mode counts a
// point's rows.  The module works on the operation's connection.
//
// Columns, in the order the loader reads them (at least 18; the first 18 read):
//    0 mes_id          INTEGER
//    1 node_id         INTEGER
//    2 mes_flag        INTEGER                 low 8 bits kept
//    3 mes_softid      TEXT "0x%04X"
//    4 mes_rms         FLOAT, INTEGER, NULL    (NULL reads 0)
//    5 mes_realpeak    FLOAT, INTEGER, NULL    written from mes_peak, read into mes_realpeak
//    6 mes_sensivity   FLOAT, INTEGER, NULL
//    7 mes_filter      INTEGER                 negative reads 0
//    8 mes_resonant    INTEGER                 negative reads 0
//    9 mes_mixer       INTEGER                 negative reads 0
//   10 mes_datetime    TEXT (timestamp)
//   11 mes_senserial   FLOAT (cut, negative 0), INTEGER, NULL (0)
//   12 mes_instserial  as mes_senserial
//   13 mes_senlcdate   TEXT (timestamp), NULL  NULL leaves the record's field; written NULL
//   14 mes_inslcdate   TEXT (timestamp)        written: the instrument's calibration date
//   15 mes_speed       FLOAT, INTEGER, NULL
//   16 mes_recordtime  INTEGER
//   17 mes_samplerate  INTEGER
//
// A row of fewer columns, or with a column of another class, is refused
// with a line naming the column.  A value that is not a finite number is
// stored as NULL, which the loader reads as 0.
//
// The module describes its table once, a SignalTable (signal_tables.h);
// its table operations below are calls of the shared routines with it.
#pragma once

#include "db/database.h"
#include "db/ultrabasic.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ctime>

// The basic ultrasound layout; the lubrication and alarm fields are not
// touched here.
using AcceleroBasicMeasurement = UltraBasicMeasurement;

// The insert's column list and its values (bound, the readings cast).
#define ACCELEROBASIC_COLUMNS                                                                                          \
    "insert into tbl_tran_measur_accelerobasic (node_id, mes_flag, mes_softid, mes_rms, mes_realpeak, "                \
    "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "                \
    "mes_senlcdate, mes_inslcdate, mes_speed, mes_recordtime, mes_samplerate)"
inline constexpr const char* ACCELEROBASIC_INSERT =
    ACCELEROBASIC_COLUMNS " values (?1, ?2, ?3, CAST(?4 AS REAL), CAST(?5 AS REAL), CAST(?6 AS REAL), ?7, ?8, ?9, "
                          "?10, ?11, ?12, null, ?13, CAST(?14 AS REAL), ?15, ?16);";

[[nodiscard]] int scanAcceleroBasicMeasTree(int64_t node_id, const char* path);
// The text of the scan's count (meas_scan_text).
[[nodiscard]] bool scanAcceleroBasicMeasTreeText(char* out, size_t size);
[[nodiscard]] int scanAcceleroBasicMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path);
[[nodiscard]] int getAcceleroBasicMeasFromTree(int64_t node_id, int order, const char* path,
                                               AcceleroBasicMeasurement* m);
// List of the point: every row the n-th read counts, in one pass and in
// the same order, each to take (false stops).  The rows taken; -1 not
// prepared; -100 no connection.
[[nodiscard]] int getAcceleroBasicMeasListOfNode(int64_t node_id, const char* path,
                                                 const std::function<bool(const AcceleroBasicMeasurement&)>& take);
[[nodiscard]] int getAcceleroBasicMeasurement(int64_t node_id, const char* path, AcceleroBasicMeasurement* m);
[[nodiscard]] int loadAcceleroBasicMeasFromRow(sqlite3_stmt* stmt, AcceleroBasicMeasurement* m);
[[nodiscard]] int MeasAcceleroBasic_GetTotal(const char* path);
[[nodiscard]] int AcceleroBasicMeas_RemoveFromTree(int64_t mes_id, const char* path);
[[nodiscard]] int printAcceleroBasicMeasurement(AcceleroBasicMeasurement m);
[[nodiscard]] int createAcceleroBasicMeasurement(AcceleroBasicMeasurement m, const char* path);
[[nodiscard]] int createAcceleroBasicMeasTable(const char* path);
