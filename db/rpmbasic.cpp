// rpmbasic.cpp: the rotation speed measurement table.
#include "db/rpmbasic.h"

namespace {

// Binds the shared basic-table routines to the rotation speed table: TABLE describes it, and the
// two macros give the operations their public names.
int rpmbasic_verbose = 0;

constexpr BasicTable TABLE =
    single_value_table("tbl_tran_measur_rpmbasic", &rpmbasic_verbose,
                       "CREATE TABLE tbl_tran_measur_rpmbasic ( mes_id INTEGER PRIMARY KEY, node_id int, "
                       "mes_flag integer, mes_softid varchar(20), mes_rms float, mes_datetime datetime);");

}  // namespace

// The names go by position, in the same order as BASIC_TABLE_DECLARATIONS in rpmbasic.h; swapping
// two would attach them to the wrong operations.
BASIC_TABLE_DEFINITIONS(TABLE, RpmMeasurement, loadRpmMeasFromRow, scanRpmMeasTree, scanRpmMeasTreeYoungerThenDate,
                        getRpmMeasFromTree, getRpmMeasListOfNode, getRpmMeasurement, MeasRpmBasic_GetTotal,
                        MeasRpmBasic_RemoveFromTree, printRpmMeasurement, createRpmMeasurement, createRpmMeasTable)

BASIC_TABLE_DEMO_DEFINITIONS(TABLE, RpmMeasurement, dumpRpmMeasTree, createFakeRpmMeasTree, createRpmMeasurement,
                             createRpmMeasTable)
