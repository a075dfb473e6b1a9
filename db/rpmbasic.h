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

#include "db/basic_tables.h"

#include <cstdint>
#include <ctime>

using RpmMeasurement = BasicMeasurement;  // mes_rms: the rotation speed

BASIC_TABLE_DECLARATIONS(RpmMeasurement, loadRpmMeasFromRow, scanRpmMeasTree, scanRpmMeasTreeYoungerThenDate,
                         getRpmMeasFromTree, getRpmMeasListOfNode, getRpmMeasurement, MeasRpmBasic_GetTotal,
                         MeasRpmBasic_RemoveFromTree, printRpmMeasurement, createRpmMeasurement, createRpmMeasTable);
[[nodiscard]] int dumpRpmMeasTree(const char* path);
[[nodiscard]] int createFakeRpmMeasTree(int unused, const char* path);
