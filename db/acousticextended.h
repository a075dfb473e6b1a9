// acousticextended.h: acoustic measurements with a recording, table
// tbl_tran_measur_acousticextended.
//
// An acoustic measurement stored as a measurement row plus its recording's
// row of tbl_trans_wavefiles (wavefile.h), written together in one
// transaction.  No screen uses the table yet.  The module works on the
// operation's connection.
//
// Columns, in the order the loader reads them, with the only storage class
// it accepts (exactly 16):
//    0 mes_id          INTEGER
//    1 node_id         INTEGER
//    2 mes_flag        INTEGER                 low 8 bits kept
//    3 mes_softid      TEXT "0x%04X"
//    4 mes_rms         FLOAT
//    5 mes_peak        FLOAT
//    6 mes_sensivity   FLOAT
//    7-9 mes_filter, mes_resonant, mes_mixer   INTEGER
//   10 mes_datetime    TEXT (timestamp)
//   11 mes_senserial   INTEGER
//   12 mes_instserial  INTEGER
//   13 mes_senlcdate   TEXT (timestamp), NULL  NULL leaves the record's field; written NULL
//   14 mes_inslcdate   TEXT (timestamp)
//   15 mes_avgrpm      INTEGER
//
// A row of another column count, or with a column of another class, is
// refused with a line naming the column; a level that is not a finite
// number is refused before anything is written.
//
// The module describes its table once, a SignalTable (signal_tables.h);
// its table operations below are calls of the shared routines with it.
#pragma once

#include "db/database.h"
#include "db/wavefile.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

// The insert's column list, and its values bound (the values cast).
#define ACOUSTICEXTENDED_COLUMNS                                                                                       \
    "insert into tbl_tran_measur_acousticextended (node_id, mes_flag, mes_softid, mes_rms, "                           \
    "mes_peak, mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "                      \
    "mes_instserial, mes_senlcdate, mes_inslcdate, mes_avgrpm)"
inline constexpr const char* ACOUSTICEXTENDED_INSERT =
    ACOUSTICEXTENDED_COLUMNS " values (?1, ?2, ?3, CAST(?4 AS REAL), CAST(?5 AS REAL), CAST(?6 AS REAL), ?7, ?8, ?9, "
                             "?10, ?11, ?12, null, ?13, ?14);";

struct AcousticExtendedMeasurement {
    int64_t mes_id;
    int64_t node_id;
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
};

[[nodiscard]] int MeasAcousticExtended_ScanTree(int64_t node_id, const char* path);
// The text of the scan's count (meas_scan_text).
[[nodiscard]] bool MeasAcousticExtended_ScanTreeText(char* out, size_t size);
[[nodiscard]] int MeasAcousticExtended_GetChildFromParent(int64_t node_id, int order, const char* path,
                                                          AcousticExtendedMeasurement* m);
[[nodiscard]] int MeasAcousticExtended_getItem(int64_t mes_id, const char* path, AcousticExtendedMeasurement* m);
[[nodiscard]] int MeasAcousticExtended_LoadMeasFromRow(sqlite3_stmt* stmt, AcousticExtendedMeasurement* m);
// The mes_id of the newest row; 1 empty; -1 refused or failed; -100.
[[nodiscard]] int64_t MeasAcousticExtended_getLastAcousticExtendedID(const char* path);
// 0 stored with its recording; -1 a date has no text form; -2 neither stored.
[[nodiscard]] int MeasAcousticExtended_createMeasurement(AcousticExtendedMeasurement m, WaveFileRecord w,
                                                         const char* path);
[[nodiscard]] int MeasAcousticExtended_PrintMeasurement(AcousticExtendedMeasurement m);
[[nodiscard]] int MeasAcousticExtended_DumpTree(const char* path);
[[nodiscard]] int MeasAcousticExtended_CreateFakeTree(const char* path);
[[nodiscard]] int MeasAcousticExtended_CreateTable(const char* path);
[[nodiscard]] int MeasAcousticExtended_DropTable(const char* path);
