// units.h: the display units of quantities, table tbl_mast_unit.
//
// The PC application may set, per kind of quantity (unit_type), the unit a
// quantity is shown in.  The instrument only reads the table; the survey
// list chooser and the lubrication assistant ask for unit type 3 (grease)
// and fall back to defaults of their own when the table is missing.
//
// Columns read (others are ignored):
//   unit_type      INTEGER  the kind of quantity, the selection key
//   unit_text      TEXT     the unit as shown after the number (NULL: empty)
//   unit_factor_a  FLOAT    factor of the conversion from the instrument's unit
//   unit_factor_b  FLOAT    offset of the conversion
//   unit_value     INTEGER  1: two decimals, no blank before the unit; else
//                           one decimal and one blank
//
// getUnitSetting reads on a connection of its own, whatever the access
// mode; only the first matching row is used.  The text results are static
// buffers that the next call of the same function overwrites.
#pragma once

#include <cstdint>

constexpr int UNIT_TEXT_SIZE = 32;

struct UnitSetting {
    int32_t unit_value;
    char unit_text[UNIT_TEXT_SIZE];
    float unit_factor_a;
    float unit_factor_b;
};

// 0 the table is missing or the database does not open (record unchanged);
// 1 otherwise (the record is unchanged when no row matched).
[[nodiscard]] int getUnitSetting(int32_t unit_type, const char* path, UnitSetting* unit);
// factor_a x qty + factor_b, brought to the unit's number of decimals.
float ConvertQtyValue(UnitSetting unit, float qty);
// The converted quantity and its unit text.
const char* ConvertQty(UnitSetting unit, float qty);
// A quantity already in the unit, with its unit text.
const char* FormatQtyWithUnit(UnitSetting unit, float value);
