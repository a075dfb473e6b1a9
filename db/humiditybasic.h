// humiditybasic.h: humidity measurements, table tbl_tran_measur_humiditybasic.
//
// One row per stored humidity reading: the dry (air) temperature and the
// relative humidity.  The PC application creates the table; the
// measurement store inserts, the measurement list counts, reads, prints and
// deletes, survey mode counts a point's rows.  Every operation opens a
// connection of its own to the file, in every access mode; the insert
// follows the access mode (run_query_database).
//
// Columns, in the order the loader reads them (exactly 11):
//    0 mes_id                INTEGER                 row id
//    1 node_id               INTEGER                 measurement point
//    2 mes_flag              INTEGER                 low 8 bits kept
//    3 mes_softid            TEXT "0x%04X"           sensor type code
//    4 mes_dry               FLOAT, INTEGER, NULL    into mes_rms (NULL reads 0)
//    5 mes_relativehumidity  FLOAT, INTEGER, NULL    into mes_peak (NULL reads 0)
//    6 mes_datetime          TEXT (timestamp)
//    7 mes_senserial         FLOAT (cut, negative 0), INTEGER, NULL (0)
//    8 mes_instserial        as mes_senserial
//    9 mes_senlcdate         TEXT (timestamp), NULL  NULL leaves the record's field; written NULL
//   10 mes_inslcdate         TEXT (timestamp)        written: the instrument's calibration date
//
// A row of another column count, or with a column of another class, is
// refused with a line naming the column.  A value that is not a finite
// number is stored as NULL, which the loader reads as 0.
#pragma once

#include "db/basic_tables.h"
#include "db/ultrabasic.h"

#include <cstdint>
#include <ctime>

using HumidityMeasurement = UltraBasicMeasurement;

BASIC_TABLE_DECLARATIONS(HumidityMeasurement, loadHumidityMeasFromRow, scanHumidityMeasTree,
                         scanHumidityMeasTreeYoungerThenDate, getHumidityMeasFromTree, getHumidityMeasListOfNode,
                         getHumidityMeasurement, MeasHumidity_GetTotal, MeasHumidity_RemoveFromTree,
                         printHumidityMeasurement, createHumidityMeasurement, createHumidityMeasTable);
