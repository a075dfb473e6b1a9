// alarm_tables.cpp: readers of the alarm definition tables.
//
// Three groups, each with its own verbosity (0, raised by nothing): links,
// levels and headers; absolute thresholds and safe zones; relative limits.
#include "store/alarm_tables.h"

#include "core/softid.h"
#include "db/table_rows.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

int link_verbose = 0;  // links, levels, headers
int absolute_verbose = 0;  // absolute thresholds and safe zones
int relative_verbose = 0;  // relative limits

// FLOAT narrowed or INTEGER converted; else the refusal line.
bool col_float_or_int(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal)
{
    int type = sqlite3_column_type(s, col);
    if (type == SQLITE_FLOAT) {
        *out = static_cast<float>(sqlite3_column_double(s, col));
        return true;
    }
    if (type == SQLITE_INTEGER) {
        *out = static_cast<float>(sqlite3_column_int64(s, col));
        return true;
    }
    printf("%s: %s column type isn't FLOAT or INTEGER! Cannot parse correctly.\n", who, ordinal);
    return false;
}

// As col_float_or_int, NULL accepted: *present 0 and *out 0.
bool col_limit(sqlite3_stmt* s, int col, float* out, bool* present, const char* who, const char* ordinal)
{
    *present = sqlite3_column_type(s, col) != SQLITE_NULL;
    if (!*present) {
        *out = 0.0f;
        return true;
    }
    return col_float_or_int(s, col, out, who, ordinal);
}

// The id and name columns that the levels and the headers start with; an
// id that is not INTEGER refuses the row without a line.
bool id_and_name(sqlite3_stmt* s, int32_t* id, char* name, size_t size, const char* who)
{
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER)
        return false;
    *id = sqlite3_column_int(s, 0);
    return db_col_text(s, 1, name, size, who, "%s: 2nd column type isn't SQLITE_TEXT! Cannot parse correctly.\n");
}

// The first row (first_only) or every row of sql loaded with load; the
// last loaded stays.  0 loaded; -1 none, not prepared or refused.  *rows:
// the rows seen, -1 when the statement could not be prepared.
// The values are bound to ?1, ?2, ... of sql, on a statement kept on the
// shared connection.
template <typename R>
int load_single(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values, int verbose,
                bool first_only, R* item, int (*load)(sqlite3_stmt*, R*), int* rows)
{
    int result = -1;
    *rows = 0;
    bool prepared = db_each_bound_row(db, who, sql, values, verbose, [&](sqlite3_stmt* s) {
        ++*rows;
        if (load(s, item) != 0) {
            result = -1;
            return false;
        }
        result = 0;
        return !first_only;
    });
    if (!prepared)
        *rows = -1;
    return result;
}

// Rows of sql into items[0..maximum-1], the values bound as load_single.
template <typename R>
int load_items(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values, int verbose,
               int32_t maximum, int32_t* count, R* items, int (*load)(sqlite3_stmt*, R*))
{
    int32_t n = 0;
    int result = 0;
    if (maximum > 0) {
        bool prepared = db_each_bound_row(db, who, sql, values, verbose, [&](sqlite3_stmt* s) {
            if (load(s, &items[n]) != 0) {
                result = -1;
                return false;
            }
            return ++n < maximum;
        });
        if (!prepared)
            result = -1;
    }
    *count = n;
    return result;
}

// The row sql gives for id bound to ?1, on the operation's connection
// (load_single); -100 no connection, with *rows -1.
template <typename R>
int load_by_key(const char* who, const char* sql, int32_t id, int verbose, bool first_only, R* item,
                int (*load)(sqlite3_stmt*, R*), int* rows, const char* path)
{
    *rows = -1;
    DbConnection c(path);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(id)};
    return load_single(c.db, who, sql, values, verbose, first_only, item, load, rows);
}

// "select COUNT(*) ..." with one integer bound to ?1, on the operation's
// connection: the count; -1 when it is not INTEGER (after the line of
// db_count_value), when there is no row, no statement or no connection.
int count_on_shared(const char* who, const char* sql, int64_t key, int verbose, const char* path)
{
    DbConnection c(path);
    const DbValue values[] = {db_int(key)};
    return db_count_bound_value(c.db, who, sql, values, verbose);
}

// The print of an item: its field lines between the entry and exit lines,
// all of them at verbosity 2 and above only.
template <typename F>
int print_item(const char* who, int verbose, F fields)
{
    if (verbose >= 2) {
        printf("%s: entering.\n", who);
        fields();
        printf("%s: exiting.\n", who);
    }
    return 0;
}

}  // namespace

// ---- Names ------------------------------------------------------------------------------

const char* alarm_level_name(int32_t al_id)
{
    switch (al_id) {
    case AlarmLevelIdNone: return "None";
    case AlarmLevelIdNormal: return "Normal";
    case AlarmLevelIdAlert: return "Alert";
    case AlarmLevelIdWarning: return "Warning";
    case AlarmLevelIdDanger: return "Danger";
    default: return "Unknown";
    }
}

const char* alarm_relative_type_name(int32_t rl_type)
{
    switch (rl_type) {
    case RelativeIncreasing: return "Increasing";
    case RelativeDecreasing: return "Decreasing";
    default: return "Unknown";
    }
}

// ---- Loaders ----------------------------------------------------------------------------

int AlarmLinkNode_LoadFromRow(sqlite3_stmt* s, AlarmLinkNodeItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 3))
        return -1;
    if (!db_col_int(s, 0, &item->ID, who, "1st") || !db_col_int(s, 1, &item->ah_id, who, "2bd") ||
        !db_col_int(s, 2, &item->node_id, who, "3th"))
        return -1;
    return 0;
}

int AlarmLevel_LoadFromRow(sqlite3_stmt* s, AlarmLevelItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 5))
        return -1;
    if (!id_and_name(s, &item->al_id, item->name, sizeof item->name, who) ||
        !db_col_int(s, 2, &item->color, who, "3th"))
        return -1;
    return 0;
}

int AlarmHeader_LoadFromRow(sqlite3_stmt* s, AlarmHeaderItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 7))
        return -1;
    if (!id_and_name(s, &item->ah_id, item->name, sizeof item->name, who) ||
        !db_col_int(s, 2, &item->triggerOn, who, "3th") || !db_col_softid(s, 3, &item->softid, who, "SQLITE_TEXT"))
        return -1;
    return 0;
}

int AlarmAbsolute_LoadFromRow(sqlite3_stmt* s, AlarmAbsoluteItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 5))
        return -1;
    if (!db_col_int(s, 0, &item->det_id, who, "1st") || !db_col_int(s, 1, &item->ah_id, who, "2nd") ||
        !db_col_int(s, 2, &item->al_id, who, "3th") || !col_float_or_int(s, 3, &item->threshold, who, "4th") ||
        !db_col_int(s, 4, &item->valid_on, who, "5th"))
        return -1;
    return 0;
}

int AlarmSafe_LoadFromRow(sqlite3_stmt* s, AlarmSafeItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 6))
        return -1;
    bool lower = false, upper = false;
    if (!db_col_int(s, 0, &item->ID, who, "1st") || !db_col_int(s, 1, &item->ah_id, who, "2nd") ||
        !col_limit(s, 2, &item->lowerLimit, &lower, who, "3th") ||
        !col_limit(s, 3, &item->upperLimit, &upper, who, "4th") ||
        !db_col_int(s, 4, &item->has_lowerLimit, who, "5th") || !db_col_int(s, 5, &item->has_upperLimit, who, "6th"))
        return -1;
    // A zone open on one side leaves that limit NULL: it is not a limit of 0.
    if (!lower)
        item->has_lowerLimit = 0;
    if (!upper)
        item->has_upperLimit = 0;
    return 0;
}

int AlarmRelative_LoadFromRow(sqlite3_stmt* s, AlarmRelativeItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 7))
        return -1;
    if (!db_col_int(s, 0, &item->det_id, who, "1st") || !db_col_int(s, 1, &item->ah_id, who, "2nd") ||
        !db_col_int(s, 2, &item->rl_type, who, "3th") || !col_float_or_int(s, 3, &item->warning_value, who, "4th") ||
        !col_float_or_int(s, 4, &item->danger_value, who, "5th") || !db_col_int(s, 5, &item->is_refvalue, who, "6th"))
        return -1;
    if (sqlite3_column_type(s, 6) == SQLITE_NULL)
        item->refval_id = 0;
    else if (!db_col_int(s, 6, &item->refval_id, who, "7th"))
        return -1;
    return 0;
}

// ---- Links ------------------------------------------------------------------------------

int AlarmLinkNode_GetCountForNodeID(int64_t node_id, int32_t* count, const char* path)
{
    *count = 0;
    int result = count_on_shared(__func__, ALARM_SQL_LINK_COUNT, node_id, link_verbose, path);
    if (result >= 0)
        *count = result;
    return result;
}

namespace {

// The definition tables in the order their header ids are given, with the
// header-id statement of each (ALARM_LINKS_IN_TABLE), kept compiled.
struct DefinitionTable {
    const char* table;
    const char* sql;
};
constexpr DefinitionTable definition_tables[] = {
    {"tbl_mast_safealarm", ALARM_SQL_SAFE_IDS},
    {"tbl_mast_absolutealarm", ALARM_SQL_ABSOLUTE_IDS},
    {"tbl_mast_relativealarm", ALARM_SQL_RELATIVE_IDS},
};
constexpr const char* definition_plans[] = {ALARM_SQL_SAFE_IDS_PLAN, ALARM_SQL_ABSOLUTE_IDS_PLAN,
                                            ALARM_SQL_RELATIVE_IDS_PLAN};

// True when SQLite's plan of the join (plan_sql, kept compiled: it is made
// again whenever the schema changes) has the link table's plain scan as its
// outer loop: the loop that sets the order the ids come in.  Any other
// plan, or a plan that cannot be read, is false.
bool walks_links_in_order(sqlite3* db, const char* plan_sql)
{
    DbKeptStatement st;
    if (st.prepare(db, plan_sql) != SQLITE_OK)
        return false;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 3));
        if (detail == nullptr)
            return false;
        if (strncmp(detail, "SCAN ", 5) != 0 && strncmp(detail, "SEARCH ", 7) != 0)
            continue;
        // The first loop: the links' own rows in rowid order (the older
        // SQLite's text names the table).
        return strcmp(detail, "SCAN ai") == 0 || strcmp(detail, "SCAN TABLE tbl_mast_alarminnode AS ai") == 0;
    }
    return false;
}

// What the plans of the three joins tell, kept while the shared connection
// and its schema stay the same (a plan is made anew only when the schema
// changes).
DbPlanVerdict plan_verdict;

bool all_joins_walk_links_in_order(sqlite3* db)
{
    bool in_order = true;
    for (const char* plan : definition_plans)
        in_order = in_order && walks_links_in_order(db, plan);
    return in_order;
}

bool joins_walk_links_in_order(sqlite3* db)
{
    return db_plan_verdict(db, &plan_verdict, all_joins_walk_links_in_order);
}

}  // namespace

void AlarmTables_Reset() { plan_verdict = DbPlanVerdict{}; }

int AlarmLinkNode_GetHeaderIDForNodeID(int64_t node_id, const char* table, int32_t* ids, int32_t* index,
                                       int32_t maximum, sqlite3* db)
{
    const char* who = __func__;
    if (!db)
        return 0;
    char text[220];
    const char* sql = text;
    for (const DefinitionTable& d : definition_tables)
        if (strcmp(d.table, table) == 0)
            sql = d.sql;
    if (sql == text && !db_format(text, sizeof text, ALARM_LINKS_IN_TABLE("%s"), table))
        return 0;
    if (link_verbose > 1)
        printf("%s: entering (qry=%s).\n", who, sql);
    // Kept on the shared connection: the node is bound, the text is the table's.
    // The ids come as SQLite returns them, each once (DISTINCT).
    DbKeptStatement st;
    if (st.prepare(db, sql) != SQLITE_OK || sqlite3_bind_int64(st.stmt, 1, node_id) != SQLITE_OK)
        return 0;
    const int32_t start = *index;
    int added = 0;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        const int type = sqlite3_column_type(st.stmt, 0);
        if (type == SQLITE_NULL)
            continue;
        if (type != SQLITE_INTEGER) {
            printf("%s: 1st column type in table %s isn't INTEGER! Cannot parse correctly.\n", who, table);
            // The table adds nothing: what it stored is given back.
            *index = start;
            return 0;
        }
        if (*index < maximum) {
            ids[*index] = sqlite3_column_int(st.stmt, 0);
            ++*index;
            ++added;
        }
    }
    if (link_verbose > 1)
        printf("%s: exiting (rc2 %d).\n", who, added);
    return added;
}

int AlarmLinkNode_GetHeaderIDsForNodeID(int64_t node_id, int32_t* count, int32_t maximum, int32_t* ids,
                                        const char* path)
{
    *count = 0;
    DbConnection c(path);
    if (!c.db)
        return -100;
    int32_t index = 0;
    int total = 0;
    for (const DefinitionTable& d : definition_tables)
        total += AlarmLinkNode_GetHeaderIDForNodeID(node_id, d.table, ids, &index, maximum, c.db);
    *count = total;
    return total;
}

namespace {

constexpr int DEFINITION_TABLES = static_cast<int>(sizeof definition_tables / sizeof definition_tables[0]);

// The ids one definition table gives for the node, each once, at most
// maximum of them; refused: a row whose id is not INTEGER was met.
struct TableIds {
    int32_t ids[ALARM_LINK_IDS_MAX];
    int32_t n = 0;
    bool refused = false;
    bool cut = false;  // an id was left out at the maximum
    void add(sqlite3_stmt* s, int col, int32_t maximum)
    {
        const int type = sqlite3_column_type(s, col);
        if (refused || type == SQLITE_NULL)
            return;
        if (type != SQLITE_INTEGER) {
            refused = true;
            return;
        }
        const int64_t ah_id = sqlite3_column_int64(s, col);
        for (int32_t i = 0; i < n; ++i)
            if (ids[i] == ah_id)
                return;
        if (n < maximum)
            ids[n++] = sqlite3_column_int(s, col);
        else
            cut = true;
    }
};

}  // namespace

int AlarmLinkNode_GetLinksForNodeID(int64_t node_id, int32_t* links, int32_t* count, int32_t maximum, int32_t* ids,
                                    const char* path, uint8_t* kinds)
{
    *links = 0;
    *count = 0;
    const auto apart = [&] {
        const int result = AlarmLinkNode_GetCountForNodeID(node_id, links, path);
        if (result >= 1 && *links >= 1 && AlarmLinkNode_GetHeaderIDsForNodeID(node_id, count, maximum, ids, path) < 1)
            *count = 0;
        if (kinds)
            for (int32_t i = 0; i < *count; ++i)
                kinds[i] = ALARM_KINDS_UNKNOWN;
        return result;
    };
    DbConnection c(path);
    if (!c.db || maximum > ALARM_LINK_IDS_MAX)
        return apart();
    const bool in_link_order = joins_walk_links_in_order(c.db);
    TableIds found[DEFINITION_TABLES];
    int32_t rows = 0;
    if (in_link_order) {
        // One scan: the ids of each table in the links' order, each once.
        DbKeptStatement st;
        if (st.prepare(c.db, ALARM_SQL_LINK_IDS) != SQLITE_OK || sqlite3_bind_int64(st.stmt, 1, node_id) != SQLITE_OK)
            return apart();
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            ++rows;
            for (int t = 0; t < DEFINITION_TABLES; ++t)
                found[t].add(st.stmt, t, maximum);
        }
        if (rc != SQLITE_DONE) {
            st.release();
            return apart();
        }
    } else {
        // The count, then each table's join as SQLite runs it.
        DbKeptStatement counted;
        if (counted.prepare(c.db, ALARM_SQL_LINK_COUNT) != SQLITE_OK ||
            sqlite3_bind_int64(counted.stmt, 1, node_id) != SQLITE_OK || sqlite3_step(counted.stmt) != SQLITE_ROW ||
            sqlite3_column_type(counted.stmt, 0) != SQLITE_INTEGER) {
            counted.release();
            return apart();
        }
        rows = sqlite3_column_int(counted.stmt, 0);
        for (int t = 0; rows >= 1 && t < DEFINITION_TABLES; ++t) {
            DbKeptStatement st;
            if (st.prepare(c.db, definition_tables[t].sql) != SQLITE_OK ||
                sqlite3_bind_int64(st.stmt, 1, node_id) != SQLITE_OK)
                return apart();
            int rc;
            while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
                found[t].add(st.stmt, 0, maximum);
            if (rc != SQLITE_DONE) {
                st.release();
                return apart();
            }
        }
    }
    *links = rows;
    if (rows < 1)
        return rows;
    int32_t n = 0;
    for (int t = 0; t < DEFINITION_TABLES; ++t) {
        if (found[t].refused) {
            printf("%s: 1st column type in table %s isn't INTEGER! Cannot parse correctly.\n",
                   "AlarmLinkNode_GetHeaderIDForNodeID", definition_tables[t].table);
            continue;
        }
        for (int32_t i = 0; i < found[t].n && n < maximum; ++i)
            ids[n++] = found[t].ids[i];
    }
    *count = n;
    if (kinds) {
        constexpr uint8_t kind_of[DEFINITION_TABLES] = {ALARM_KIND_SAFE, ALARM_KIND_ABSOLUTE, ALARM_KIND_RELATIVE};
        bool known = true;
        for (const TableIds& t : found)
            known = known && !t.refused && !t.cut;
        for (int32_t i = 0; i < n; ++i) {
            kinds[i] = known ? 0 : ALARM_KINDS_UNKNOWN;
            for (int t = 0; known && t < DEFINITION_TABLES; ++t)
                for (int32_t j = 0; j < found[t].n; ++j)
                    if (found[t].ids[j] == ids[i])
                        kinds[i] |= kind_of[t];
        }
    }
    return rows;
}

// ---- Headers and levels -----------------------------------------------------------------

int AlarmHeader_getItem(int32_t ah_id, AlarmHeaderItem* item, const char* path)
{
    int rows = 0;
    return load_by_key(__func__, ALARM_SQL_HEADER, ah_id, link_verbose, false, item, AlarmHeader_LoadFromRow, &rows,
                       path);
}

int AlarmLevel_getItem(int32_t al_id, AlarmLevelItem* item, const char* path)
{
    int rows = 0;
    int result =
        load_by_key(__func__, ALARM_SQL_LEVEL, al_id, link_verbose, true, item, AlarmLevel_LoadFromRow, &rows, path);
    if (rows == 0)
        printf("No alarm level found.\n");
    return result;
}

// ---- Absolute thresholds and safe zones ---------------------------------------------------

int AlarmAbsolute_GetAlarmCountForHeaderID(int32_t ah_id, const char* path)
{
    return count_on_shared(__func__, ALARM_SQL_ABSOLUTE_COUNT, ah_id, absolute_verbose, path);
}

int AlarmSafe_GetAlarmCountForHeaderID(int32_t ah_id, const char* path)
{
    return count_on_shared(__func__, ALARM_SQL_SAFE_COUNT, ah_id, absolute_verbose, path);
}

int AlarmAbsolute_getItems(int32_t ah_id, int32_t maximum, int32_t* count, AlarmAbsoluteItem* items, const char* path)
{
    *count = 0;
    DbConnection c(path);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(ah_id)};
    return load_items(c.db, __func__, ALARM_SQL_ABSOLUTE_ITEMS, values, absolute_verbose, maximum, count, items,
                      AlarmAbsolute_LoadFromRow);
}

int AlarmAbsolute_getItem(int32_t det_id, AlarmAbsoluteItem* item, const char* path)
{
    int rows = 0;
    int result = load_by_key(__func__, ALARM_SQL_ABSOLUTE_ITEM, det_id, absolute_verbose, true, item,
                             AlarmAbsolute_LoadFromRow, &rows, path);
    if (rows == 0 && absolute_verbose >= 3)
        printf("No list found.\n");
    return result;
}

int AlarmSafe_getItem(int32_t ah_id, AlarmSafeItem* item, const char* path)
{
    int rows = 0;
    int result = load_by_key(__func__, ALARM_SQL_SAFE_ITEM, ah_id, absolute_verbose, true, item, AlarmSafe_LoadFromRow,
                             &rows, path);
    if (rows == 0 && absolute_verbose >= 3)
        printf("No list found.\n");
    return result;
}

// ---- Relative limits ----------------------------------------------------------------------

int AlarmRelative_GetAlarmCountForHeaderID(int32_t ah_id, const char* path)
{
    DbReadConnection c(path, __func__);
    if (!c.db)
        return -1;
    const DbValue values[] = {db_int(ah_id)};
    return db_count_bound_value(c.db, __func__, ALARM_SQL_RELATIVE_COUNT, values, relative_verbose);
}

int AlarmRelative_getItems(int32_t ah_id, int32_t maximum, int32_t* count, AlarmRelativeItem* items, const char* path)
{
    *count = 0;
    DbReadConnection c(path, __func__);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(ah_id)};
    return load_items(c.db, __func__, ALARM_SQL_RELATIVE_ITEMS, values, relative_verbose, maximum, count, items,
                      AlarmRelative_LoadFromRow);
}

int AlarmRelative_getItem(int32_t det_id, AlarmRelativeItem* item, const char* path)
{
    DbReadConnection c(path, __func__);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(det_id)};
    int rows = 0;
    int result = load_single(c.db, __func__, ALARM_SQL_RELATIVE_ITEM, values, relative_verbose, true, item,
                             AlarmRelative_LoadFromRow, &rows);
    if (rows == 0)
        printf("No list found.\n");
    return result;
}

// ---- Prints -------------------------------------------------------------------------------

int AlarmLinkNode_PrintItem(int32_t ID, int32_t ah_id, int64_t node_id)
{
    return print_item(__func__, link_verbose,
                      [&] { printf("ID %d ah_id %d node_id %" PRId64 "\n", ID, ah_id, node_id); });
}

int AlarmLevel_PrintItem(AlarmLevelItem item)
{
    return print_item(__func__, link_verbose,
                      [&] { printf("ID %d name %s color %d\n", item.al_id, item.name, item.color); });
}

int AlarmHeader_PrintItem(AlarmHeaderItem item)
{
    return print_item(__func__, link_verbose,
                      [&] { printf("ID %d name %s triggerOn %d\n", item.ah_id, item.name, item.triggerOn); });
}

int AlarmAbsolute_PrintItem(AlarmAbsoluteItem item)
{
    return print_item(__func__, absolute_verbose, [&] {
        printf("ID %d alarmHeader_id %d alarmLevel_id %d\nthreshold %f\nvalid_on %d\n", item.det_id, item.ah_id,
               item.al_id, static_cast<double>(item.threshold), item.valid_on);
    });
}

int AlarmSafe_PrintItem(AlarmSafeItem item)
{
    return print_item(__func__, absolute_verbose, [&] {
        printf("ID %d alarmHeader_id %d lowerLimit %f\nupperLimit %f\nhas_lowerLimit %d\nhas_upperLimit %d\n", item.ID,
               item.ah_id, static_cast<double>(item.lowerLimit), static_cast<double>(item.upperLimit),
               item.has_lowerLimit, item.has_upperLimit);
    });
}

int AlarmRelative_PrintItem(AlarmRelativeItem item)
{
    return print_item(__func__, relative_verbose, [&] {
        printf(
            "ID %d headerId %d levelType %d\nreference_type %d\nreference_id %d\nwarning_value %f\ndanger_value %f\n",
            item.det_id, item.ah_id, item.rl_type, item.is_refvalue, item.refval_id,
            static_cast<double>(item.warning_value), static_cast<double>(item.danger_value));
    });
}
