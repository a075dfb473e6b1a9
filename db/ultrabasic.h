// ultrabasic.h: basic ultrasound measurements, table tbl_tran_measur_ultrabasic.
//
// One row per stored basic ultrasound measurement (a level and a peak with
// the settings they were taken with), the lubrication assistant's level
// readings among them.  The PC application creates the table and collects
// the rows; the instrument inserts, reads by measurement point and removes.
//
// Columns, in the order the loader reads them, with the storage classes it
// accepts (must match the PC application's layout; a row needs the first
// 18, columns after 17 are not read):
//    0 mes_id          INTEGER                 row id, given by the database
//    1 node_id         INTEGER                 measurement point
//    2 mes_flag        INTEGER                 rows with 3 are left out of the reads by point
//    3 mes_softid      TEXT "0x%04X"           sensor type code
//    4 mes_rms         FLOAT, INTEGER, NULL    level
//    5 mes_peak        FLOAT, INTEGER, NULL    peak level
//    6 mes_sensivity   FLOAT, INTEGER, NULL    amplification (dB)
//    7 mes_filter      INTEGER                 filter number
//    8 mes_resonant    INTEGER                 mixer frequency (Hz)
//    9 mes_mixer       INTEGER                 mixer mode
//   10 mes_datetime    TEXT (timestamp)        time of the measurement
//   11 mes_senserial   FLOAT, INTEGER, NULL    sensor serial number
//   12 mes_instserial  FLOAT, INTEGER, NULL    instrument serial number
//   13 mes_senlcdate   TEXT (timestamp), NULL  sensor calibration date
//   14 mes_inslcdate   TEXT (timestamp)        instrument calibration date
//   15 mes_realpeak    FLOAT, INTEGER, NULL    real peak
//   16 mes_recordtime  INTEGER                 recording time
//   17 mes_samplerate  INTEGER                 sample rate
//   18-21 mes_grease_id, mes_greasegun_id, mes_nb_grease_shot,
//         mes_lube_alarm_status  INTEGER       newer files only; written in a survey
//
// The loader checks the columns in order and refuses the row at the first
// one of a class it does not accept, with a line naming the column; the
// fields before it keep their new values.  Create row stores NULL in
// mes_senlcdate and the instrument's calibration date in mes_inslcdate; a
// level that is not a finite number is stored as NULL.
//
// The module describes its table once, a SignalTable (signal_tables.h);
// its table operations below are calls of the shared routines with it.
#pragma once

#include "db/database.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ctime>

constexpr const char* ULTRABASIC_TABLE = "tbl_tran_measur_ultrabasic";

// The insert's column lists, and its values: the levels are bound as their
// "%f" texts and cast (db_level), so that they are the reals the texts the
// insert once held gave.
#define ULTRABASIC_COLUMNS                                                                                             \
    "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "        \
    "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "                \
    "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate"
#define ULTRABASIC_LUBE_COLUMNS ", mes_grease_id, mes_greasegun_id, mes_nb_grease_shot, mes_lube_alarm_status"
#define ULTRABASIC_VALUES                                                                                              \
    ") values (?1, ?2, ?3, CAST(?4 AS REAL), CAST(?5 AS REAL), CAST(?6 AS REAL), ?7, ?8, ?9, ?10, ?11, ?12, null, "    \
    "?13, CAST(?14 AS REAL), ?15, ?16"
inline constexpr const char* ULTRABASIC_INSERT = ULTRABASIC_COLUMNS ULTRABASIC_VALUES ");";
inline constexpr const char* ULTRABASIC_INSERT_LUBE =
    ULTRABASIC_COLUMNS ULTRABASIC_LUBE_COLUMNS ULTRABASIC_VALUES ", ?17, ?18, ?19, ?20);";

// The columns of the index that holds what a read of a point's rows
// takes: the point, then the row id (so that the index gives a point's
// rows in the order of the table) and the loader's other 16 columns.  A
// read of a point's rows finds them all in the index's pages.
#define ULTRABASIC_POINT_ROWS_COLUMNS                                                                                  \
    "node_id, mes_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, mes_filter, mes_resonant, mes_mixer, "   \
    "mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, "        \
    "mes_samplerate"

struct UltraBasicMeasurement {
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
    float mes_speed;  // accelerometer basic table only
    int32_t mes_recordtime;
    int32_t mes_samplerate;
    float mes_realpeak;
    int32_t mes_nb_grease_shot;
    int32_t mes_lube_alarm_status;
    int32_t mes_grease_id;
    int32_t mes_greasegun_id;
    int32_t alarm_flag;  // the measurement store's; not stored here
    int32_t safe_alarm_triggered;  // 1 when the store found a safe zone triggered
};

// Create table: the instrument's own definition (without the lubrication
// columns).  0 created; -1 not.
[[nodiscard]] int createUltraBasicMeasTable(const char* path);
// Fake rows: 19 demo rows on random end points.  0; -1 no end points or no
// table; -2 an insert failed.
[[nodiscard]] int createFakeUltraBasicMeasTree(int unused, const char* path);
// Dump: prints every row; the number of rows plus one; -1 no connection.
[[nodiscard]] int dumpUltraBasicMeasTree(const char* path);
// Scan: the number of rows of the point (mes_flag not 3); -1 no connection.
[[nodiscard]] int scanUltraBasicMeasTree(int64_t node_id, const char* path);
// The text of the scan's count (meas_scan_text).
[[nodiscard]] bool scanUltraBasicMeasTreeText(char* out, size_t size);
// Scan younger: rows of the point later than t (flag 3 counted); -1.
[[nodiscard]] int scanUltraBasicMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path);
// Get n-th (n from 1) of the rows Scan counts: 0 loaded; 1 no n-th row
// (record untouched); -1 row refused; -100 no connection.
[[nodiscard]] int getUltraBasicMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m);
// List of the point: every row the n-th read counts, in one pass and in
// the same order, each to take (false stops).  The rows taken; -1 not
// prepared; -100 no connection.
[[nodiscard]] int getUltraBasicMeasListOfNode(int64_t node_id, const char* path,
                                              const std::function<bool(const UltraBasicMeasurement&)>& take);
// Get by id (mes_id): 0 exactly one row loaded; -1 otherwise; -100.
[[nodiscard]] int getUltraBasicMeasurement(int64_t mes_id, const char* path, UltraBasicMeasurement* m);
// Get total: the rows of the table; -1 on failure.
[[nodiscard]] int MeasUltraBasic_GetTotal(const char* path);
// Load row: 0 loaded; -1 refused.
[[nodiscard]] int loadUltraBasicMeasFromRow(sqlite3_stmt* stmt, UltraBasicMeasurement* m);
// Print (its print switch is off): 0.
[[nodiscard]] int printUltraBasicMeasurement(UltraBasicMeasurement m);
// Tree prints of the route tree with each point's rows; -1 no node table.
[[nodiscard]] int PrintNodeMeasTree(int64_t parent_id, const char* path);
[[nodiscard]] int PrintEPNodeTree(int64_t node_id, const char* path);
// Create row: 0 stored; -1 the time has no text form; -2 the insert failed
// (the statement goes to the error log).
[[nodiscard]] int createUltraBasicMeasurement(UltraBasicMeasurement m, const char* path);
// Remove: the step result (101 when the delete ran); 1 not prepared; -100.
[[nodiscard]] int UltraBasicMeas_RemoveFromTree(int64_t mes_id, const char* path);
// The first parabolic dish sensor (0x020B, 0x030B) always runs mixer 2 at
// 38460 Hz; other codes are left as they are.
void CorrectOrvask5ParametersBasic(UltraBasicMeasurement* m);

// Demo data helpers of every table module: 1 to n, and 0.00 to limit/10.
[[nodiscard]] int random_int_1_to_n(int n);
float random_decimal(float limit);
void seed_random();
