// class_tables.cpp: the classes and their tables.
#include "db/class_tables.h"

#include "core/softid.h"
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
// table, but its earlier values are not reference values.  The ultrasound
// classes name their sensor model in the code's low byte; the other
// classes number their own models.
constexpr MeasClassTable class_tables[] = {
    {0x200, "tbl_tran_measur_ultrabasic", true, scanUltraBasicMeasTree, scanUltraBasicMeasTreeYoungerThenDate,
     ClassUnits::Plain, true},
    {0x300, "tbl_tran_measur_ultraextended", true, MeasUltraExtended_ScanTree,
     MeasUltraExtended_ScanTreeYoungerThenDate, ClassUnits::Plain, true},
    {0x400, "tbl_tran_measur_ultraextended", false, MeasUltraExtended_ScanTree,
     MeasUltraExtended_ScanTreeYoungerThenDate, ClassUnits::Plain, true},
    {0x800, "tbl_tran_measur_rpmbasic", true, scanRpmMeasTree, scanRpmMeasTreeYoungerThenDate, ClassUnits::Plain,
     false},
    {0x900, "tbl_tran_measur_tempbasic", true, scanTempMeasTree, scanTempMeasTreeYoungerThenDate,
     ClassUnits::Temperature, false},
    {0xA00, "tbl_tran_measur_massflowbasic", true, scanmassflowMeasTree, scanmassflowMeasTreeYoungerThenDate,
     ClassUnits::Plain, false},
    {0xB00, "tbl_tran_measur_humiditybasic", true, scanHumidityMeasTree, scanHumidityMeasTreeYoungerThenDate,
     ClassUnits::Plain, false},
    {0xC00, "tbl_tran_measur_accelerobasic", true, scanAcceleroBasicMeasTree, scanAcceleroBasicMeasTreeYoungerThenDate,
     ClassUnits::Acceleration, false},
    {0xE00, "tbl_tran_measur_acceleroextended", true, MeasAcceleroExtended_ScanTree,
     MeasAcceleroExtended_ScanTreeYoungerThenDate, ClassUnits::Acceleration, false},
};

}  // namespace

const MeasClassTable* meas_class_table(uint32_t softid_class)
{
    for (const MeasClassTable& t : class_tables)
        if (t.softid_class == softid_class)
            return &t;
    return nullptr;
}

const MeasClassTable* meas_class_table_of_code(uint32_t softid) { return meas_class_table(getSoftIdClass(softid)); }
