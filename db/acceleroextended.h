// acceleroextended.h: timed accelerometer measurements, table
// tbl_tran_measur_acceleroextended.
//
// A timed vibration measurement whose signal was recorded into a WAV file.
// The measurement store writes the row and, in the same transaction, the
// recording's row of tbl_trans_wavefiles (wavefile.h); the measurement list
// counts, reads, prints and deletes; survey mode counts a point's rows.  The
// PC application creates the table; the module works on the operation's
// connection.
//
// Columns, in the order the loader reads them, with the only storage class
// it accepts (at least 18; the first 18 read):
//    0 mes_id          INTEGER
//    1 node_id         INTEGER
//    2 mes_flag        INTEGER                 low 8 bits kept
//    3 mes_softid      TEXT "0x%04X"
//    4 mes_rms         FLOAT
//    5 mes_realpeak    FLOAT                   written from mes_peak, read into mes_realpeak
//    6 mes_sensivity   FLOAT
//    7-9 mes_filter, mes_resonant, mes_mixer   INTEGER
//   10 mes_datetime    TEXT (timestamp)
//   11 mes_senserial   INTEGER
//   12 mes_instserial  INTEGER
//   13 mes_senlcdate   TEXT (timestamp), NULL  NULL leaves the record's field; written NULL
//   14 mes_inslcdate   TEXT (timestamp)        the record's mes_inslcdate
//   15 mes_avgrpm      INTEGER
//   16 mes_recordtime  INTEGER
//   17 mes_speed       FLOAT
//
// A row refused at its first column of another class (a NULL or INTEGER in
// a real column included); a level that is not a finite number is refused
// before anything is written.  The measurement row and its recording row are
// written together or not at all.
//
// The module describes its table once, a SignalTable (signal_tables.h);
// its table operations below are calls of the shared routines with it.
#pragma once

#include "db/database.h"
#include "db/ultraextended.h"
#include "db/wavefile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ctime>

// The insert's column list, and its values bound (the values cast).
#define ACCELEROEXTENDED_COLUMNS                                                                                       \
    "insert into tbl_tran_measur_acceleroextended (node_id, mes_flag, mes_softid, mes_rms, "                           \
    "mes_realpeak, mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, "                                 \
    "mes_senserial, mes_instserial, mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_recordtime, "                        \
    "mes_speed)"
inline constexpr const char* ACCELEROEXTENDED_INSERT =
    ACCELEROEXTENDED_COLUMNS " values (?1, ?2, ?3, CAST(?4 AS REAL), CAST(?5 AS REAL), CAST(?6 AS REAL), ?7, ?8, ?9, "
                             "?10, ?11, ?12, null, ?13, ?14, ?15, CAST(?16 AS REAL));";

using AcceleroExtendedMeasurement = UltraExtendedMeasurement;

[[nodiscard]] int MeasAcceleroExtended_ScanTree(int64_t node_id, const char* path);
// The text of the scan's count (meas_scan_text).
[[nodiscard]] bool MeasAcceleroExtended_ScanTreeText(char* out, size_t size);
[[nodiscard]] int MeasAcceleroExtended_ScanTreeYoungerThenDate(int64_t node_id, time_t t, const char* path);
[[nodiscard]] int MeasAcceleroExtended_GetChildFromParent(int64_t node_id, int order, const char* path,
                                                          AcceleroExtendedMeasurement* m);
// List of the point: every row the n-th read counts, in one pass and in
// the same order, each to take (false stops).  The rows taken; -1 not
// prepared; -100 no connection.
[[nodiscard]] int
MeasAcceleroExtended_GetListOfNode(int64_t node_id, const char* path,
                                   const std::function<bool(const AcceleroExtendedMeasurement&)>& take);
[[nodiscard]] int MeasAcceleroExtended_getItem(int64_t mes_id, const char* path, AcceleroExtendedMeasurement* m);
[[nodiscard]] int MeasAcceleroExtended_LoadMeasFromRow(sqlite3_stmt* stmt, AcceleroExtendedMeasurement* m);
[[nodiscard]] int MeasAcceleroExtended_GetTotal(const char* path);
// The mes_id of the newest row; 1 empty; -1 refused or failed; -100.
[[nodiscard]] int64_t MeasAcceleroExtended_getLastUltraExtendedID(const char* path);
// The measurement delete's step result; the recording row is removed too.
[[nodiscard]] int MeasAcceleroExtended_RemoveFromTree(int64_t mes_id, int64_t node_id, const char* path);
[[nodiscard]] int MeasAcceleroExtended_PrintMeasurement(AcceleroExtendedMeasurement m);
// 0 stored with its recording; -1 a date has no text form; -2 neither stored.
[[nodiscard]] int MeasAcceleroExtended_createMeasurement(AcceleroExtendedMeasurement m, WaveFileRecord w,
                                                         const char* path);
[[nodiscard]] int MeasAcceleroExtended_DumpTree(const char* path);
[[nodiscard]] int MeasAcceleroExtended_CreateFakeTree(int unused, const char* path);
[[nodiscard]] int MeasAcceleroExtended_CreateTable(const char* path);
[[nodiscard]] int MeasAcceleroExtended_DropTable(const char* path);
