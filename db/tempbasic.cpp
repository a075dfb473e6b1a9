// tempbasic.cpp: the temperature measurement table.
#include "db/tempbasic.h"

namespace {

// Describes the temperature table as constant data from which shared macros generate the load,
// scan, read, print, insert and delete functions. A single-value layout shared with other tables
// supplies the common columns, and emissivity is added as this table's own. Changing a column
// therefore means changing the descriptions, not the functions.
int tempbasic_verbose = 0;

// The index counts from 0, so 10 is the 11th column and the last of the 11 that TABLE requires.
constexpr BasicColumn EMISSIVITY_LOAD[] = {{10, ColumnRead::Real, BasicField::Emissivity, "11th", "emissivity"}};
constexpr InsertColumn EMISSIVITY_INSERT[] = {{"mes_emissivity", InsertValue::Real, BasicField::Emissivity}};
// Lines of the printout, naming the field that supplies each value.
constexpr PrintLine PRINT[] = {
    {"ID", BasicField::Id},
    {"nodeID", BasicField::Node},
    {"rms", BasicField::Rms},
    {"emissivity", BasicField::Emissivity},
    {"datetime", BasicField::Datetime},
};
constexpr BasicTable TABLE{{"tbl_tran_measur_tempbasic", false, &tempbasic_verbose},
                           11,
                           SINGLE_VALUE_LOAD,
                           EMISSIVITY_LOAD,
                           SINGLE_VALUE_INSERT,
                           EMISSIVITY_INSERT,
                           " ( ",
                           false,
                           PRINT,
                           "CREATE TABLE tbl_tran_measur_tempbasic ( mes_id INTEGER PRIMARY KEY, node_id int, "
                           "mes_flag integer, mes_softid varchar(20), mes_rms float, mes_datetime datetime, "
                           "mes_emissivity float);"};

}  // namespace

// The argument order decides which generated function gets which name, so it must follow the
// macro's parameters.
BASIC_TABLE_DEFINITIONS(TABLE, TempMeasurement, loadTempMeasFromRow, scanTempMeasTree, scanTempMeasTreeYoungerThenDate,
                        getTempMeasFromTree, getTempMeasListOfNode, getTempMeasurement, MeasTempBasic_GetTotal,
                        MeasTempBasic_RemoveFromTree, printTempMeasurement, createTempMeasurement, createTempMeasTable)

BASIC_TABLE_DEMO_DEFINITIONS(TABLE, TempMeasurement, dumpTempMeasTree, createFakeTempMeasTree, createTempMeasurement,
                             createTempMeasTable)

bool scanTempMeasTreeText(char* out, size_t size) { return meas_scan_text(TABLE.meas, out, size); }

bool createTempMeasurementText(char* out, size_t size) { return basic_insert_text(TABLE, out, size); }
