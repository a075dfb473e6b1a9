// massflowbasic.cpp: the mass flow measurement table.
#include "db/massflowbasic.h"

namespace {

// Describes a table with one measured value, mes_rms, through single_value_table and has two
// macros make its functions from that description. The demo macro is also given the names of the
// insert and create functions that the first macro defines.
int massflowbasic_verbose = 0;

// The verbosity goes in by address, so the constant description still follows a change made at run
// time.
constexpr BasicTable TABLE =
    single_value_table("tbl_tran_measur_massflowbasic", &massflowbasic_verbose,
                       "CREATE TABLE tbl_tran_measur_massflowbasic ( mes_id INTEGER PRIMARY KEY, node_id int, "
                       "mes_flag integer, mes_softid varchar(20), mes_rms float, mes_datetime datetime);");

}  // namespace

BASIC_TABLE_DEFINITIONS(TABLE, MassflowMeasurement, loadmassflowMeasFromRow, scanmassflowMeasTree,
                        scanmassflowMeasTreeYoungerThenDate, getmassflowMeasFromTree, getmassflowMeasListOfNode,
                        getmassflowMeasurement, MeasmassflowBasic_GetTotal, MeasmassflowBasic_RemoveFromTree,
                        printmassflowMeasurement, createmassflowMeasurement, createmassflowMeasTable)

BASIC_TABLE_DEMO_DEFINITIONS(TABLE, MassflowMeasurement, dumpmassflowMeasTree, createFakemassflowMeasTree,
                             createmassflowMeasurement, createmassflowMeasTable)
