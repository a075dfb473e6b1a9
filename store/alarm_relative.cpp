// alarm_relative.cpp: reference values of relative alarms.
#include "store/alarm_relative.h"

#include "core/softid.h"
#include "db/class_tables.h"
#include "db/database.h"
#include "db/table_rows.h"
#include "store/alarm_tables.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

int relvalue_verbose = 0;

constexpr int QUERY_SIZE = 1024;
char previous_query[QUERY_SIZE];
char first_query[QUERY_SIZE];
char latest_query[QUERY_SIZE];

// The previous (DESC) or first (ASC) value of the point before time.  The
// times of the rows are local-time texts; the measurement time is rendered
// the same way.
const char* build_ordered(char (&buffer)[QUERY_SIZE], const char* alias, const char* order, int64_t node_id,
                          time_t time, uint32_t softid_class, int32_t quantity)
{
    const char* table = AlarmRelativeValue_GetTableName(softid_class);
    if (table[0] == '\0') {
        buffer[0] = '\0';
        return buffer;
    }
    snprintf(buffer, sizeof buffer,
             "SELECT %s as %s FROM %s WHERE node_id=%" PRId64 " AND mes_datetime < DateTime(%" PRId64
             ",'unixepoch','localtime') "
             "\t\t\t ORDER BY mes_datetime %s LIMIT 1",
             AlarmRelativeValue_GetColumnName(quantity), alias, table, node_id, static_cast<int64_t>(time), order);
    return buffer;
}

// The statements the look-up runs: those of the builders with the node and
// the time (the node and the header) bound, so that on the shared
// connection each text is compiled once.  The previous and first values
// take their row by max() and min() of the times of the point's earlier
// rows, which picks the row the ordered statement with LIMIT 1 gives (of
// rows at the same time the one stored first) without sorting the rows
// into a temporary b-tree on every run; no earlier row leaves the time
// NULL.
bool build_bound_reference(char (&buffer)[QUERY_SIZE], bool first, uint32_t softid_class, int32_t quantity)
{
    const char* table = AlarmRelativeValue_GetTableName(softid_class);
    if (table[0] == '\0')
        return false;
    snprintf(buffer, sizeof buffer,
             "SELECT %s as %s, %s(mes_datetime) FROM %s WHERE node_id=?1 AND mes_datetime < "
             "DateTime(?2,'unixepoch','localtime')",
             AlarmRelativeValue_GetColumnName(quantity), first ? "first_value" : "previous_value",
             first ? "min" : "max", table);
    return true;
}

// The first column of the row the statement stands on, as GetMeasurementValue
// reads it: 1 a FLOAT or INTEGER in *value; -2 otherwise, with its line.
int row_value(sqlite3_stmt* s, float* value)
{
    switch (sqlite3_column_type(s, 0)) {
    case SQLITE_FLOAT: *value = static_cast<float>(sqlite3_column_double(s, 0)); return 1;
    case SQLITE_INTEGER: *value = static_cast<float>(sqlite3_column_int64(s, 0)); return 1;
    default:
        printf("%s: 1th column type isn't FLOAT or INTEGER! Cannot parse correctly.\n", "GetMeasurementValue");
        return -2;
    }
}

}  // namespace

const char* AlarmRelativeValue_GetColumnName(int32_t quantity)
{
    switch (quantity) {
    case 1: return "mes_peak";
    case 2:
    case 9: return "case when mes_rms <> 0 then mes_realpeak / mes_rms else null end";
    case 4:
    case 8: return "mes_realpeak";
    case 5: return "mes_dry";
    case 6: return "mes_relativehumidity";
    case 10: return "mes_speed";
    default: return "mes_rms";
    }
}

const char* AlarmRelativeValue_GetTableName(uint32_t softid_class)
{
    const MeasClassTable* t = meas_class_table(softid_class);
    return t && t->reference_values ? t->table : "";
}

const char* AlarmRelativeValue_BuildPreviousQuery(int64_t node_id, time_t time, uint32_t softid_class, int32_t quantity)
{
    return build_ordered(previous_query, "previous_value", "DESC", node_id, time, softid_class, quantity);
}

const char* AlarmRelativeValue_BuildFirstQuery(int64_t node_id, time_t time, uint32_t softid_class, int32_t quantity)
{
    return build_ordered(first_query, "first_value", "ASC", node_id, time, softid_class, quantity);
}

const char* AlarmRelativeValue_BuildLatestQuery(int64_t node_id, int32_t ah_id)
{
    snprintf(latest_query, sizeof latest_query,
             "SELECT latest_value FROM tbl_mast_relative_values WHERE node_id=%" PRId64 " AND ah_id=%d", node_id,
             ah_id);
    return latest_query;
}

int AlarmRelativeValue_RowExists(const char* sql, sqlite3* db)
{
    if (!sql || sql[0] == '\0' || !db)
        return 0;
    DbStatement st;
    if (st.prepare(db, sql) != SQLITE_OK)
        return 0;
    return sqlite3_step(st.stmt) == SQLITE_ROW ? 1 : 0;
}

int GetMeasurementValue(const char* sql, float* value, sqlite3* db)
{
    if (relvalue_verbose >= 2)
        printf("%s: entering (qry=%s).\n", __func__, sql);
    DbStatement st;
    if (!db || st.prepare(db, sql) != SQLITE_OK)
        return -2;
    if (sqlite3_step(st.stmt) != SQLITE_ROW)
        return -2;
    return row_value(st.stmt, value);
}

int AlarmRelativeValue_getItemForNodeID(AlarmRelativeValueItem* item, time_t time, const char* path)
{
    const char* who = __func__;
    if (relvalue_verbose >= 2)
        printf("%s: entering (db %s, nodeId %" PRId64 ")\n", who, path, item->node_id);
    DbReadConnection c(path, who);
    if (!c.db)
        return -100;
    const uint32_t cls = getSoftIdClass(static_cast<uint32_t>(item->softid));
    // The point's previous or first value, read once: the row it stands on
    // is the one the value is taken from.  No row, or a statement the
    // point's table cannot run: the kept value.
    int rc = -2;
    bool found = false;
    char sql[QUERY_SIZE];
    if ((item->reftype == PreviousValue || item->reftype == FirstValue) &&
        build_bound_reference(sql, item->reftype == FirstValue, cls, item->quantity)) {
        if (relvalue_verbose >= 2)
            printf("%s: qry=%s\n", who, sql);
        DbKeptStatement st;
        if (st.prepare(c.db, sql) == SQLITE_OK && sqlite3_bind_int64(st.stmt, 1, item->node_id) == SQLITE_OK &&
            sqlite3_bind_int64(st.stmt, 2, static_cast<int64_t>(time)) == SQLITE_OK &&
            sqlite3_step(st.stmt) == SQLITE_ROW && sqlite3_column_type(st.stmt, 1) != SQLITE_NULL) {
            found = true;
            rc = row_value(st.stmt, &item->value);
        }
    }
    if (!found) {
        DbKeptStatement st;
        if (st.prepare(c.db, RELATIVE_SQL_LATEST) == SQLITE_OK &&
            sqlite3_bind_int64(st.stmt, 1, item->node_id) == SQLITE_OK &&
            sqlite3_bind_int(st.stmt, 2, item->ah_id) == SQLITE_OK && sqlite3_step(st.stmt) == SQLITE_ROW)
            rc = row_value(st.stmt, &item->value);
    }
    if (relvalue_verbose >= 2)
        printf("%s: exiting (rc2 %d). value: %.1f\n", who, rc, static_cast<double>(item->value));
    return rc;
}

int AlarmRelativeValue_SetItemForNodeID(int64_t node_id, int32_t ah_id, float value, const char* path)
{
    // The kept value is a number: one that is not is refused, and the value
    // kept before stays the reference.
    if (!std::isfinite(value)) {
        printf("%s: the value is not a number, latest value not stored.\n", __func__);
        return -1;
    }
    // Bound with six decimals, as the value has always been written.
    char six[64];
    snprintf(six, sizeof six, "%f", static_cast<double>(value));
    const DbValue values[] = {db_real(strtod(six, nullptr)), db_int(node_id), db_int(ah_id)};
    const char* sql = RELATIVE_SQL_STORE_LATEST;
    if (run_kept_query_database(path, sql, values) != 0) {
        if (relvalue_verbose >= 1)
            printf("%s: update query failed. (%s)\n", __func__, sql);
        return -1;
    }
    if (relvalue_verbose >= 1)
        printf("%s: update ok. node_id(%" PRId64 ") ah_id(%d) value(%.1f)\n", __func__, node_id, ah_id,
               static_cast<double>(value));
    return 0;
}
