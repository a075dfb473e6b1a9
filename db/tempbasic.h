// tempbasic.h: temperature measurements, table tbl_tran_measur_tempbasic.
//
// One row per stored temperature reading (internal infrared or external
// thermocouple).  The PC application creates the table; the measurement
// store inserts, the measurement list counts, reads, prints and deletes,
// survey mode counts a point's rows.  The module works on the operation's
// connection (OpenDb/CloseDb).
//
// Columns, in the order the loader reads them (exactly 11):
//    0 mes_id          INTEGER                 row id, given by the database
//    1 node_id         INTEGER                 measurement point
//    2 mes_flag        INTEGER                 low 8 bits kept
//    3 mes_softid      TEXT "0x%04X"           sensor type code
//    4 mes_rms         FLOAT, INTEGER, NULL    the temperature (NULL reads 0)
//    5 mes_datetime    TEXT (timestamp)        time of the measurement
//    6 mes_senserial   not read                written "%d"
//    7 mes_instserial  not read                written "%d"
//    8 mes_senlcdate   not read                written NULL
//    9 mes_inslcdate   not read                the instrument's calibration date
//   10 mes_emissivity  FLOAT, INTEGER, NULL    (NULL reads 0)
//
// A row of another column count, or with a column of another class, is
// refused with a line naming the column; the fields before it keep their
// new values.  A value that is not a finite number is stored as NULL, which
// the loader reads as 0.
#pragma once

#include "db/basic_tables.h"

#include <cstdint>
#include <ctime>

// mes_rms: the temperature.
struct TempMeasurement : BasicMeasurement {
    float mes_emissivity;
};

BASIC_TABLE_DECLARATIONS(TempMeasurement, loadTempMeasFromRow, scanTempMeasTree, scanTempMeasTreeYoungerThenDate,
                         getTempMeasFromTree, getTempMeasListOfNode, getTempMeasurement, MeasTempBasic_GetTotal,
                         MeasTempBasic_RemoveFromTree, printTempMeasurement, createTempMeasurement,
                         createTempMeasTable);
[[nodiscard]] int dumpTempMeasTree(const char* path);
[[nodiscard]] int createFakeTempMeasTree(int unused, const char* path);
// The texts of the scan's count (meas_scan_text) and of the insert
// (basic_insert_text).
[[nodiscard]] bool scanTempMeasTreeText(char* out, size_t size);
[[nodiscard]] bool createTempMeasurementText(char* out, size_t size);
