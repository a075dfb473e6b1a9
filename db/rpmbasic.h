// rpmbasic.h: rotation speed measurements, table tbl_tran_measur_rpmbasic.
//
// One row per stored rotation speed reading.  The PC application creates the
// table; the measurement store inserts, the measurement list counts, reads,
// prints and deletes, survey mode counts a point's rows.  Every operation
// opens a connection of its own to the file and closes it again, in every
// access mode; the insert follows the access mode (run_query_database).
//
// Columns, in the order the loader reads them (exactly 10):
//    0 mes_id          INTEGER                 row id, given by the database
//    1 node_id         INTEGER                 measurement point
//    2 mes_flag        INTEGER                 low 8 bits kept
//    3 mes_softid      TEXT "0x%04X"           sensor type code
//    4 mes_rms         FLOAT, INTEGER, NULL    the rotation speed (NULL reads 0)
//    5 mes_datetime    TEXT (timestamp)        time of the measurement
//    6 mes_senserial   not read                written "%d"
//    7 mes_instserial  not read                written "%d"
//    8 mes_senlcdate   not read                written NULL
//    9 mes_inslcdate   not read                the instrument's calibration date
//
// A row of another column count, or with a column of another class, is
// refused with a line naming the column; the fields before it keep their
// new values.  A value that is not a finite number is stored as NULL, which
// the loader reads as 0.  The insert prints its statement first.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <functional>
#include <ctime>

struct RpmMeasurement {
    int64_t mes_id;
    int64_t node_id;
    uint8_t mes_flag;
    uint32_t mes_softid;
    float mes_rms;                                // the rotation speed
    float mes_peak;                               // no column
    float mes_sensivity;                          // no column
    int32_t mes_filter;                           // no column
    int32_t mes_resonant;                         // no column
    int32_t mes_mixer;                            // no column
    time_t mes_datetime;
    int32_t mes_senserial;
    int32_t mes_instserial;
    time_t mes_senlcdate;
    time_t mes_inslcdate;
};

int scanRpmMeasTree(int64_t node_id, const char* path);
int scanRpmMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path);
// 0 loaded; 1 no such row; -1 refused; -100 no connection.
int getRpmMeasFromTree(int64_t node_id, int order, const char* path, RpmMeasurement* m);
// List of the point: every row the n-th read counts, in one pass and in
// the same order, each to take (false stops).  The rows taken; -1 not
// prepared; -100 no connection.
int getRpmMeasListOfNode(int64_t node_id, const char* path, const std::function<bool(const RpmMeasurement&)>& take);
// The one row of a point: 0; -1 none, several or refused; -100.
int getRpmMeasurement(int64_t node_id, const char* path, RpmMeasurement* m);
int loadRpmMeasFromRow(sqlite3_stmt* stmt, RpmMeasurement* m);
int MeasRpmBasic_GetTotal(const char* path);
int MeasRpmBasic_RemoveFromTree(int64_t mes_id, const char* path);
int printRpmMeasurement(RpmMeasurement m);
// 0 stored; -1 the time has no text form; -2 the insert failed (logged).
[[nodiscard]] int createRpmMeasurement(RpmMeasurement m, const char* path);
int dumpRpmMeasTree(const char* path);
int createFakeRpmMeasTree(int unused, const char* path);
int createRpmMeasTable(const char* path);
