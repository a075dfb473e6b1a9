// units.cpp: display units of quantities.
#include "db/units.h"

#include "db/database.h"
#include "db/table_rows.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Separate buffers let a ConvertQty text survive a FormatQtyWithUnit call. Each is overwritten by
// the next call of its own function, so copy a text that must last.
char convert_text[UNIT_TEXT_SIZE];
char format_text[UNIT_TEXT_SIZE];

void write_with_unit(char (&out)[UNIT_TEXT_SIZE], const UnitSetting& unit, float value)
{
    // A longer result is cut to the buffer.
    if (unit.unit_value == 1)
        (void)db_format(out, sizeof out, "%.2f%s", static_cast<double>(value), unit.unit_text);
    else
        (void)db_format(out, sizeof out, "%.1f %s", static_cast<double>(value), unit.unit_text);
}

}  // namespace

// When no row matches, the result is 1 and *unit is untouched, so the caller should fill in
// defaults first.
int getUnitSetting(int32_t unit_type, const char* path, UnitSetting* unit)
{
    if (check_if_table_exists(path, "tbl_mast_unit") != 0)
        return 0;
    char sql[150];
    snprintf(sql, sizeof sql,
             "SELECT unit_text, unit_factor_a, unit_factor_b, unit_value FROM tbl_mast_unit WHERE unit_type = %d;",
             unit_type);
    DbOwnConnection c(path, "getUnitSetting");
    if (!c.db)
        return 0;
    DbStatement st;
    int rc = st.prepare(c.db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return 1;
    }
    if (sqlite3_step(st.stmt) == SQLITE_ROW) {
        // A NULL column gives a null pointer, which "%s" must not receive.
        const unsigned char* text = sqlite3_column_text(st.stmt, 0);
        snprintf(unit->unit_text, sizeof unit->unit_text, "%s", text ? reinterpret_cast<const char*>(text) : "");
        unit->unit_factor_a = static_cast<float>(sqlite3_column_double(st.stmt, 1));
        unit->unit_factor_b = static_cast<float>(sqlite3_column_double(st.stmt, 2));
        unit->unit_value = sqlite3_column_int(st.stmt, 3);
    }
    return 1;
}

float ConvertQtyValue(UnitSetting unit, float qty)
{
    float r = unit.unit_factor_a * qty + unit.unit_factor_b;
    char text[64];
    snprintf(text, sizeof text, unit.unit_value == 1 ? "%.2f" : "%.1f", static_cast<double>(r));
    return static_cast<float>(strtod(text, nullptr));
}

const char* ConvertQty(UnitSetting unit, float qty)
{
    float v = ConvertQtyValue(unit, qty);
    printf("%s: %.2f - %f. qty: %f\n", "ConvertQty", static_cast<double>(v), static_cast<double>(v),
           static_cast<double>(qty));
    write_with_unit(convert_text, unit, v);
    return convert_text;
}

// Expects a value already converted; the unit's factors are not applied here.
const char* FormatQtyWithUnit(UnitSetting unit, float value)
{
    write_with_unit(format_text, unit, value);
    return format_text;
}
