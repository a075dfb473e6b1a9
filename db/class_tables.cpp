// class_tables.cpp: the classes and their tables.
#include "db/class_tables.h"

#include "db/accelerobasic.h"
#include "db/acceleroextended.h"
#include "db/humiditybasic.h"
#include "db/massflowbasic.h"
#include "db/rpmbasic.h"
#include "db/tempbasic.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"

namespace {

// The dynamic ultrasound sensors' raw class (0x400) shares the extended
// table, but its earlier values are not reference values.
constexpr MeasClassTable class_tables[] = {
    {0x200, "tbl_tran_measur_ultrabasic", true, scanUltraBasicMeasTree, scanUltraBasicMeasTreeYoungerThenDate},
    {0x300, "tbl_tran_measur_ultraextended", true, MeasUltraExtended_ScanTree,
     MeasUltraExtended_ScanTreeYoungerThenDate},
    {0x400, "tbl_tran_measur_ultraextended", false, MeasUltraExtended_ScanTree,
     MeasUltraExtended_ScanTreeYoungerThenDate},
    {0x800, "tbl_tran_measur_rpmbasic", true, scanRpmMeasTree, scanRpmMeasTreeYoungerThenDate},
    {0x900, "tbl_tran_measur_tempbasic", true, scanTempMeasTree, scanTempMeasTreeYoungerThenDate},
    {0xA00, "tbl_tran_measur_massflowbasic", true, scanmassflowMeasTree, scanmassflowMeasTreeYoungerThenDate},
    {0xB00, "tbl_tran_measur_humiditybasic", true, scanHumidityMeasTree, scanHumidityMeasTreeYoungerThenDate},
    {0xC00, "tbl_tran_measur_accelerobasic", true, scanAcceleroBasicMeasTree, scanAcceleroBasicMeasTreeYoungerThenDate},
    {0xE00, "tbl_tran_measur_acceleroextended", true, MeasAcceleroExtended_ScanTree,
     MeasAcceleroExtended_ScanTreeYoungerThenDate},
};

}  // namespace

const MeasClassTable* meas_class_table(uint32_t softid_class)
{
    for (const MeasClassTable& t : class_tables)
        if (t.softid_class == softid_class)
            return &t;
    return nullptr;
}
