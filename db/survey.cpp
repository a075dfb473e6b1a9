// survey.cpp: survey lists, their lines, due lines and path texts.
#include "db/survey.h"

#include "core/softid.h"
#include "db/class_tables.h"
#include "db/db_seam.h"
#include "db/deviceinfo.h"
#include "db/measnode.h"
#include "db/node.h"
#include "db/table_rows.h"
#include "db/timestamp.h"

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Passed to the row helpers as their verbosity; in this code only a level above 1 prints anything,
// the database version in the list loader.
int survey_verbose = 0;

// Steps through the rows of sql to the one at index (from 0) and loads it. The result is 0, -100
// without a connection, and -1 when there are too few rows or the row is refused. A refused row
// may leave item partly filled.
int read_line(const char* path, const char* who, const char* sql, std::span<const DbValue> values, int index,
              SurveyItem* item)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int result = -1, row = 0;
    db_each_bound_row(c.db, who, sql, values, survey_verbose, [&](sqlite3_stmt* s) {
        // The row is compared before it is counted: for index 2, rows 0 and 1 go on and the third
        // is loaded. A negative index matches no row and ends in -1.
        if (row++ != index)
            return true;
        result = MeasSurvey_LoadSurveyFromRow(s, item) == 0 ? 0 : -1;
        return false;
    });
    return result;
}

// The walk from a point up to the root: the names of the nodes found,
// nearest first.  It ends at the root, at a node that is not found, at a
// node already passed (a loop) or after seven nodes.
int path_texts(int64_t node_id, char (*texts)[30], const char* path)
{
    // The depth is known only when the walk ends, so the names wait here, nearest first, and are
    // turned round below.
    char names[SURVEY_PATH_TEXTS][NODE_NAME_SIZE];
    int64_t seen[SURVEY_PATH_TEXTS];
    int n = 0;
    int64_t id = node_id;
    while (n < SURVEY_PATH_TEXTS) {
        bool loop = false;
        // With A under B and B under A, the third step finds A again and the walk ends with two
        // names.
        for (int i = 0; i < n; ++i)
            loop = loop || seen[i] == id;
        NodeRecord node{};
        if (loop || getNode(id, path, &node) != 0)
            break;
        seen[n] = id;
        static_assert(sizeof names[n] == sizeof node.node_name);
        memcpy(names[n], node.node_name, sizeof names[n]);
        // The whole array was copied, so the end is set here for the strnlen below, whatever the
        // record held.
        names[n][sizeof names[n] - 1] = '\0';
        ++n;
        // The test comes after the node is stored, so the root itself gives a text. A parent of 0,
        // or the node as its own parent, also ends the walk.
        if (node.node_key == RootNode || node.node_parentid == 0 || node.node_parentid == id)
            break;
        id = node.node_parentid;
    }
    // Text k: k blanks, then the name, cut to the text's size.
    constexpr size_t room = sizeof texts[0] - 1;
    // The order is reversed here: with three names, text 0 takes names[2], the highest, and text 2
    // takes names[0], the point itself.
    for (int k = 0; k < n; ++k) {
        const char* name = names[n - 1 - k];
        const size_t blanks = static_cast<size_t>(k) < room ? static_cast<size_t>(k) : room;
        // Of 30 characters one is the terminator. Text 6 has 6 blanks and so keeps at most 23
        // characters of its name.
        const size_t length = strnlen(name, room - blanks);
        memset(texts[k], ' ', blanks);
        memcpy(texts[k] + blanks, name, length);
        texts[k][blanks + length] = '\0';
    }
    return n;
}

}  // namespace

// Reads columns 0 to 2; the fourth only has to be there. The field's type picks the 32-bit or the
// 64-bit db_col_int. Each field is written as it is read, so a row refused at its second column
// has already set ln_id.
int MeasSurvey_LoadSurveyFromRow(sqlite3_stmt* s, SurveyItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 4))
        return -1;
    if (!db_col_int(s, 0, &item->ln_id, who, "1st") || !db_col_int(s, 1, &item->lst_id, who, "2nd") ||
        !db_col_int(s, 2, &item->node_id, who, "3th"))
        return -1;
    return 0;
}

// *total can exceed the result: 12 lines with a capacity of 10 store 10 and set *total to 12.
// Without a connection *total is left as it was.
int MeasSurvey_ScanTree(int32_t lst_id, int* total, int capacity, int32_t* ids, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_mast_listnodes where lst_id=%d order by ln_order;", lst_id);
    int stored = 0, count = 0;
    db_each_row(c.db, __func__, sql, survey_verbose, [&](sqlite3_stmt* s) {
        SurveyItem item{};
        // A refused line is counted but not stored.
        if (MeasSurvey_LoadSurveyFromRow(s, &item) == 0 && stored < capacity)
            ids[stored++] = item.ln_id;
        ++count;
        return true;
    });
    *total = count;
    return stored;
}

// Collects the line ids first, then asks for each one whether it is due. The capacity limits the
// lines looked at, not the due ones found: with 10, an eleventh line is not examined. A failed
// scan passes its -100 on, with *due at 0.
int MeasSurvey_ScanConditionalTree(int32_t lst_id, int* due, int capacity, int32_t* ids, const char* path)
{
    *due = 0;
    if (capacity <= 0)
        return 0;
    constexpr int ROOM = 2000;
    // One buffer serves every call, so two calls must not overlap.
    static int32_t work[ROOM];
    int total = 0;
    int stored = MeasSurvey_ScanTree(lst_id, &total, capacity < ROOM ? capacity : ROOM, work, path);
    if (stored <= 0)
        return stored;
    int n = 0;
    // Only an exact 0 is due. A line that could not be read (-1) and a point of a class without a
    // table (1) are both left out.
    for (int i = 0; i < stored; ++i)
        if (Survey_GetNrMeasForSurveyItemBasedOnInterval(work[i], path) == 0)
            ids[n++] = work[i];
    *due = n;
    return n;
}

// Goes from the line to its point, from the point to its category detail, and from the detail's
// soft id to the class table that counts the measurements. The interval sets how far back the
// count reaches.
int Survey_GetNrMeasForSurveyItemBasedOnInterval(int32_t ln_id, const char* path)
{
    SurveyItem item{};
    if (MeasSurvey_getSurveyItemOnID(ln_id, &item, path) != 0)
        return -1;
    CategoryDetail detail{};
    // Here 1 is the success code, unlike the 0 of the line read above.
    if (CategoryDetail_GetDetailOnNodeID(item.node_id, &detail, path) != 1) {
        printf("%s: Could not get category detail of nodeID %" PRId64 ".\n", __func__, item.node_id);
        return -1;
    }
    char now_text[100];
    db_time_stamp_text(now_text, sizeof now_text);
    time_t now = 0;
    (void)convertStringToTimestamp(&now, now_text);
    // Seconds in one step of the interval: an hour unless the type says a day, 7 days or 30 days.
    // An interval of 2 with type 2 reaches back 2 * 604800 = 1209600 seconds.
    int64_t unit = 3600;
    switch (detail.intervel_type) {
    case 1: unit = 86400; break;
    case 2: unit = 604800; break;
    case 3: unit = 2592000; break;
    default: break;
    }
    // The product is formed in 64 bits, since 1000 steps of 2592000 already pass the 32-bit range.
    time_t limit = static_cast<time_t>(now - static_cast<int64_t>(detail.cat_intervel) * unit);
    // An interval of 0 sets no time limit: any measurement of the point counts, so the line is due
    // only while the point has none.
    bool all = detail.cat_intervel == 0;
    int64_t node = item.node_id;
    const MeasClassTable* table = meas_class_table(getSoftIdClass(detail.soft_id));
    if (!table)
        return 1;
    return all ? table->scan(node, path) : table->scan_younger(node, limit, path);
}

// There is no test of the connection here because db_count_value answers a null one with -1; this
// read therefore does not give -100.
int MeasSurvey_GetCountForList(int32_t lst_id, const char* path)
{
    DbConnection c(path);
    char sql[100];
    snprintf(sql, sizeof sql, "select COUNT(*) from tbl_mast_listnodes where lst_id=%d;", lst_id);
    return db_count_value(c.db, __func__, sql, survey_verbose);
}

int MeasSurvey_getSurveyItem(int32_t lst_id, int index, SurveyItem* item, const char* path)
{
    const DbValue values[] = {db_int(lst_id)};
    return read_line(path, __func__, SURVEY_SQL_LINES_OF_LIST, values, index, item);
}

// The query asks for both ids, so a line that belongs to another list is not found. ln_id is the
// key, so row 0 is the only candidate.
int MeasSurvey_getSurveyItembyline_id(int32_t lst_id, int32_t ln_id, SurveyItem* item, const char* path)
{
    const DbValue values[] = {db_int(lst_id), db_int(ln_id)};
    return read_line(path, __func__, SURVEY_SQL_LINE_OF_LIST, values, 0, item);
}

int MeasSurvey_getSurveyItemOnID(int32_t ln_id, SurveyItem* item, const char* path)
{
    const DbValue values[] = {db_int(ln_id)};
    return read_line(path, __func__, SURVEY_SQL_LINE, values, 0, item);
}

int MeasSurvey_GetPhysicalPointDescriptionStrings(int32_t lst_id, int index, char (*texts)[30], const char* path)
{
    SurveyItem item{};
    if (MeasSurvey_getSurveyItem(lst_id, index, &item, path) != 0)
        return -1;
    return path_texts(item.node_id, texts, path);
}

int MeasSurvey_GetPointPathStrings(int64_t node_id, char (*texts)[30], const char* path)
{
    return path_texts(node_id, texts, path);
}

// Takes the line by its id, as MeasSurvey_ScanConditionalTree hands it out: a place among the due
// lines is not the line's place in the whole list.
int MeasSurveyConditional_GetPhysicalPointDescriptionStrings(int32_t lst_id, int32_t ln_id, char (*texts)[30],
                                                             const char* path)
{
    SurveyItem item{};
    if (MeasSurvey_getSurveyItembyline_id(lst_id, ln_id, &item, path) != 0)
        return -1;
    return path_texts(item.node_id, texts, path);
}

// The version only changes how many columns must be there, 4 or 6; the same first three are read
// either way. As with the lines, fields read before a refusal stay written.
int MeasSurveyList_LoadSurveyFromRow(sqlite3_stmt* s, SurveyList* list)
{
    const char* who = __func__;
    int expected = pcInformation.sqlite < 4 ? 4 : 6;
    if (survey_verbose > 1)
        printf("%s: pc.sqlite %d.\n", who, pcInformation.sqlite);
    if (!db_col_count(s, who, expected))
        return -1;
    if (!db_col_int(s, 0, &list->lst_id, who, "1st") ||
        !db_col_text(s, 1, list->lst_name, sizeof list->lst_name, who,
                     "%s: 2nd column type isn't SQLITE_TEXT! Cannot parse correctly.\n") ||
        !db_col_int(s, 2, &list->df_id, who, "3th"))
        return -1;
    return 0;
}

int MeasSurveyList_GetCount(const char* path)
{
    DbConnection c(path);
    return db_count_bound_value(c.db, __func__, SURVEY_SQL_LIST_COUNT, {}, survey_verbose);
}

// Each call steps from the first list again, so reading 10 lists singly steps over 1 + 2 + ... +
// 10 = 55 rows; MeasSurveyList_getItems needs one pass.
int MeasSurveyList_getItem(int n, SurveyList* list, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int result = -1, row = 0;
    // The chooser reads list 1 to n one after the other: the statement is
    // kept, so that only the first read compiles it.
    db_each_bound_row(c.db, __func__, SURVEY_SQL_LISTS, {}, survey_verbose, [&](sqlite3_stmt* s) {
        if (++row != n)
            return true;
        result = MeasSurveyList_LoadSurveyFromRow(s, list) == 0 ? 0 : -1;
        return false;
    });
    return result;
}

int MeasSurveyList_getItems(std::span<SurveyList> lists, std::span<int> results, const char* path)
{
    assert(results.size() >= lists.size());
    std::fill(results.begin(), results.end(), -100);
    DbConnection c(path);
    if (!c.db)
        return -100;
    // From here on a slot that no row reaches means no such list, so the -100 gives way to -1.
    std::fill(results.begin(), results.end(), -1);
    size_t row = 0;
    // The name of the single read is passed on, so a refused row prints the same line in both.
    db_each_bound_row(c.db, "MeasSurveyList_getItem", SURVEY_SQL_LISTS, {}, survey_verbose, [&](sqlite3_stmt* s) {
        // With an empty span the first row would otherwise be written past its end.
        if (row >= lists.size())
            return false;
        results[row] = MeasSurveyList_LoadSurveyFromRow(s, &lists[row]) == 0 ? 0 : -1;
        ++row;
        // Stops as soon as the last slot is filled, without stepping to one more row.
        return row < lists.size();
    });
    // Refused rows are counted too; results tells them apart.
    return static_cast<int>(row);
}

int MeasSurveyList_PrintList(SurveyList list)
{
    printf("ID %d df_id %d name %s\n", list.lst_id, list.df_id, list.lst_name);
    return 0;
}

int MeasSurvey_PrintSurveyItem(SurveyItem item)
{
    printf("ID %d ", item.ln_id);
    printf("list_id %d ", item.lst_id);
    printf("node_id %" PRId64 "\n", item.node_id);
    return 0;
}

namespace {

// Prints each row numbered from 0 and gives the number of rows. Without a connection it gives -1,
// not the -100 of the reads.
int dump_of(const char* path, const char* who, const char* sql, const char* label)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    int n = 0;
    db_each_row(c.db, who, sql, survey_verbose, [&](sqlite3_stmt* s) {
        printf("%s: %s %d: ", who, label, n++);
        print_row_columns(s);
        printf("\n");
        return true;
    });
    return n;
}

}  // namespace

// Prints whole rows without the loader's checks and without an ordering, so lines may come in
// another order than MeasSurvey_ScanTree gives.
int MeasSurvey_DumpTree(int32_t lst_id, const char* path)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_mast_listnodes where lst_id = %d;", lst_id);
    return dump_of(path, __func__, sql, "found point");
}

int MeasSurveyList_DumpTree(const char* path)
{
    return dump_of(path, __func__, "select * from tbl_mast_lists;", "found list");
}

int createListNodesTable(const char* path)
{
    return meas_create_table("tbl_mast_listnodes", path,
                             "CREATE TABLE tbl_mast_listnodes ( ln_id INTEGER PRIMARY KEY, lst_id integer, node_id "
                             "integer);");
}

int createListsTable(const char* path)
{
    return meas_create_table("tbl_mast_lists", path,
                             "CREATE TABLE tbl_mast_lists ( lst_id INTEGER PRIMARY KEY, lst_name STRING, df_id "
                             "integer);");
}
