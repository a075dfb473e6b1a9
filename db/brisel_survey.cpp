// brisel_survey.cpp: tables tbl_survey and tbl_panelinfo of the hatch test
// database and the survey's unique id.
#include "db/brisel_survey.h"

#include "core/rtc.h"
#include "db/brisel_rows.h"
#include "db/timestamp.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads and writes the surveys and hatch panel positions of the hatch test database and builds the
// unique id stored with a new survey. Reads format a select and hand it to a shared row helper,
// which opens the connection and passes each row to one of the two loaders; a loader checks the
// column count and types before its row counts. Most writes go through the query runners of the
// database module, and a failed one ends in brisel_write_failed. The id's five text groups are
// state shared by the functions that generate it, so generation is not reentrant.
const int16_t* (*brisel_emitter_levels)() = nullptr;

namespace {

// Passed on to the row helpers; above 0 the creating functions also print the statement they ran.
int survey_verbose = 0;
int panelinfo_verbose = 0;

// The groups hold 8, 4, 4, 4 and 12 characters, so 13 bytes fit the longest with its terminator.
char uid_groups[5][13];

}  // namespace

// ---- tbl_survey ------------------------------------------------------------------------

int BriselSurvey_LoadSurveyFromRow(sqlite3_stmt* s, BriselSurveyItem* item)
{
    // Taken here because the column helpers print this name in front of their messages.
    const char* who = __func__;
    int cols = sqlite3_column_count(s);
    // Both layouts agree in the first eleven columns, the only ones read below, so a new column
    // must not be put among them.
    if (cols != 20 && cols != 21) {
        printf("%s: Number of columns in survey record should be 20 or 21 and not %d! Cannot parse correctly.\n", who,
               cols);
        return -1;
    }
    // The two flags are read as 32-bit numbers first, because their fields are only one byte wide.
    int32_t begin = 0, end = 0;
    // The chain stops at the first refused column and leaves the fields before it already written.
    // After -1 the item is a mixture, and its content must not be used.
    if (!db_col_int(s, 0, &item->id, who, "1st") ||
        !db_col_text(s, 1, item->immo, BRISEL_IMMO_SIZE - 1, who,
                     "%s: 2nd column type isn't SQLITE_TEXT! Cannot parse correctly.\n") ||
        !db_col_int(s, 2, &item->operatorId, who, "3rd") || !db_col_int(s, 3, &begin, who, "4th") ||
        !db_col_int(s, 4, &end, who, "5th") || !db_col_int_or_null(s, 5, &item->spare1, who, "6th", "spare1") ||
        !db_col_int_or_null(s, 6, &item->spare2, who, "7th", "spare2") ||
        !db_col_time(s, 7, &item->datetime, who, "8th", false) || !db_col_int(s, 8, &item->active, who, "9th") ||
        !db_col_text(s, 9, item->vesselName, BRISEL_NAME_SIZE, who,
                     "%s: 10th column type isn't SQLITE_TEXT! Cannot parse correctly.\n") ||
        !db_col_text(s, 10, item->port, BRISEL_NAME_SIZE, who,
                     "%s: 11th column type isn't SQLITE_TEXT! Cannot parse correctly.\n"))
        return -1;
    // The cast keeps the low 8 bits: a stored 1 stays 1, while 257 would also become 1 and 256
    // would become 0.
    item->functionalTestBegin = static_cast<uint8_t>(begin);
    item->functionalTestEnd = static_cast<uint8_t>(end);
    return 0;
}

int BriselSurvey_getLastID(const char* path)
{
    // Descending ids put the newest row first, and the helper stops after it. The select takes
    // whole rows because the loader refuses any other column count; a refused newest row gives -1
    // and not the next older id.
    return brisel_first_id(path, __func__, "select * from tbl_survey ORDER BY id DESC;", survey_verbose,
                           BriselSurvey_LoadSurveyFromRow);
}

int BriselSurvey_getItem(int n, const char* path, BriselSurveyItem* item)
{
    // SQLite treats a negative offset as 0, so without this check n = 0 would quietly return the
    // first row.
    if (n < 1)
        return -1;
    char sql[80];
    // The offset counts from 0: n = 3 gives "limit 2,1", which skips two rows and returns the
    // third. Without an ORDER BY, n is a position and not an id, so it can mean another survey
    // once rows are deleted.
    snprintf(sql, sizeof sql, "select * from tbl_survey limit %d,1;", n - 1);
    return brisel_one_row(path, __func__, sql, survey_verbose, item, BriselSurvey_LoadSurveyFromRow);
}

int BriselSurvey_GetTotal(const char* path)
{
    return brisel_count(path, __func__, "select COUNT(*) from tbl_survey;", survey_verbose);
}

int BriselSurvey_SurveyEndTest(int32_t survey_id, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    char sql[100];
    snprintf(sql, sizeof sql, "select functionalTestEnd from tbl_survey where id='%d';", survey_id);
    // Stays -1 when no row has this id, so an unknown survey and a failed read look the same to
    // the caller.
    int result = -1;
    db_each_row(c.db, __func__, sql, survey_verbose, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) {
            // The name is spelled out because __func__ inside the lambda would name the lambda's
            // call operator.
            printf("%s: 1st column type isn't INTEGER! Cannot parse correctly.\n", "BriselSurvey_SurveyEndTest");
            result = -1;
            return false;
        }
        result = sqlite3_column_int(s, 0);
        return true;
    });
    return result;
}

// Ends or reopens a survey by its flag and stamps the current time in either case. An id that
// matches no row still returns 0, since SQLite counts an update of no rows as done.
int BriselSurvey_UpdateFunctionalEndTest(int32_t survey_id, int flag, const char* path)
{
    char now[TIMESTAMP_TEXT_SIZE + 8];
    db_time_stamp_text(now, sizeof now);
    char sql[160];
    snprintf(sql, sizeof sql, "update tbl_survey set functionalTestEnd='%d', datetimeEnd='%s' where id='%d';", flag,
             now, survey_id);
    DbConnection c(path);
    if (!c.db)
        return -1;
    // Declared after the connection and so destroyed before it: sqlite3_close refuses a connection
    // that still has an open statement.
    DbStatement st;
    int rc = st.prepare(c.db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return brisel_write_failed("update query %s failed.\n", sql);
    }
    // Any rows are skipped; only SQLITE_DONE proves that the update ran to its end, so a locked
    // file or another error falls through to the failure below.
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE)
        return brisel_write_failed("update query %s failed.\n", sql);
    return 0;
}

int BriselSurvey_PrintSurvey(BriselSurveyItem item)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(item.datetime, when);
    printf("id %d ", item.id);
    printf("immo %s ", item.immo);
    printf("vesselName %s ", item.vesselName);
    printf("operatorId %d ", item.operatorId);
    // The one-byte flags are promoted to int when passed to printf, so %d prints them as numbers.
    printf("functionalTestBegin %d ", item.functionalTestBegin);
    printf("functionalTestEnd %d", item.functionalTestEnd);
    printf("datetime %s ", when);
    printf("\n");
    return 0;
}

// Adds one row from the item, a fresh uid and the current emitter levels. The item's id takes no
// part in the statement. The datetime is converted first, so a date without text ends the call
// before a uid is made or the database is touched.
int BriselSurvey_createSurvey(BriselSurveyItem item, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(item.datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due str_datetime time string %s parse error (rc=%d)\n", __func__, when,
               rc);
        return -1;
    }
    char uid[BRISEL_UID_SIZE];
    GenerateUid(uid);
    // The levels stay 0 when no provider is set or when it returns null. A provider must return at
    // least eight values, because the whole array is copied.
    int16_t levels[BRISEL_EMITTER_LEVELS] = {};
    if (brisel_emitter_levels)
        if (const int16_t* given = brisel_emitter_levels())
            memcpy(levels, given, sizeof levels);
    char sql[600];
    // Only numbers and texts made by the program are formatted in. The typed texts keep the
    // placeholders ?1 to ?3, so a quote in a vessel name cannot break the statement.
    bool fits = db_format(sql, sizeof sql,
                          "insert into tbl_survey (immo, vesselName, operatorId, functionalTestBegin, "
                          "functionalTestEnd, spare1, spare2, datetime, active, sensor1Octavon, sensor2Octavon, "
                          "sensor3Octavon, sensor4Octavon, sensor5Octavon, sensor6Octavon, sensor7Octavon, "
                          "sensor8Octavon, portname, uid) values ( ?1, ?2, %d, %d, %d, %d, %d, '%s', %d, %d, %d, %d, "
                          "%d, %d, %d, %d, %d, ?3, '%s');",
                          item.operatorId, item.functionalTestBegin, item.functionalTestEnd, item.spare1, item.spare2,
                          when, item.active, levels[0], levels[1], levels[2], levels[3], levels[4], levels[5],
                          levels[6], levels[7], uid);
    // The order of this array decides the placeholder: immo is ?1, vesselName ?2 and port ?3,
    // although ?3 stands near the end of the statement. The texts are bound without a copy, which
    // works because the by-value item outlives the run.
    const DbValue values[] = {db_text(item.immo), db_text(item.vesselName), db_text(item.port)};
    // The fit is tested first, so a statement reported as not fitting is logged but never run.
    if (!fits || run_bound_query_database(path, sql, values) != 0)
        return brisel_write_failed("insert query %s failed.\n", sql);
    if (survey_verbose > 0)
        printf("inserted measurement with qry %s\n", sql);
    return 0;
}

// ---- tbl_panelinfo --------------------------------------------------------------------------

int BriselPanelInfo_LoadPanelInfoFromRow(sqlite3_stmt* s, BriselPanelInfoItem* item)
{
    const char* who = __func__;
    int cols = sqlite3_column_count(s);
    if (cols != 10) {
        printf("%s: Number of columns in panelinfo record should be 10 and not %d! Cannot parse correctly.\n", who,
               cols);
        return -1;
    }
    // For the plain numbers the limits are the full 32-bit range; the last argument lets a column
    // be NULL, which only the two spares use.
    auto number = [&](int col, int32_t* out, const char* ordinal, const char* what, bool nullable = false) {
        return db_col_int_within(s, col, out, who, ordinal, what, INT32_MIN, INT32_MAX, nullable);
    };
    // The two ids refuse the row when they do not fit 32 bits, since a changed id would point at
    // another record. The other numbers are held within their limits instead: a stored panel count
    // of 120 is read as 99 and one of -3 as 0. As with surveys, a refusal leaves the item partly
    // filled.
    if (!db_col_int32(s, 0, &item->id, who, "1st") || !db_col_int32(s, 1, &item->surveyId, who, "2nd") ||
        !number(2, &item->nrOfHatch, "3rd", "nrOfHatch") || !number(3, &item->nrOfSubHatch, "4th", "nrOfSubHatch") ||
        !number(4, &item->nrOfHold, "5th", "nrOfHold") ||
        !db_col_int_within(s, 5, &item->nrOfPanels, who, "6th", "nrOfPanels", 0, BRISEL_PANELS_MAX) ||
        !number(6, &item->spare1, "7th", "spare1", true) || !number(7, &item->spare2, "8th", "spare1", true) ||
        !db_col_time(s, 8, &item->datetime, who, "9th", false) || !number(9, &item->active, "10th", "active"))
        return -1;
    return 0;
}

// Differs from BriselPanelInfo_getItem in its results: a missing row gives 1 here and -1 there, so
// callers can tell it from a refused one.
int BriselPanelInfo_getFromTree(int32_t, int32_t id, const char* path, BriselPanelInfoItem* item)
{
    char sql[80];
    snprintf(sql, sizeof sql, "select * from tbl_panelinfo where id='%d';", id);
    return brisel_row_by_id(path, __func__, sql, panelinfo_verbose, item, BriselPanelInfo_LoadPanelInfoFromRow);
}

int BriselPanelInfo_ScanTree(int32_t survey_id, const char* path, int32_t* ids, int capacity)
{
    char sql[100];
    // Rows with the same datetime have no fixed order among themselves.
    snprintf(sql, sizeof sql, "select id from tbl_panelinfo where surveyId='%d' ORDER BY datetime asc;", survey_id);
    return brisel_scan_ids(path, __func__, sql, panelinfo_verbose, ids, capacity);
}

// A result of 0 means either no such position or one stored with no panels; CheckPanelExist tells
// the two apart. Its arguments come in the opposite order, and since all are int32_t the compiler
// does not notice a mix-up.
int BriselPanelInfo_ScanTreeForHoldHatch(int32_t survey_id, int32_t hold, int32_t hatch, int32_t subhatch,
                                         const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    char sql[200];
    snprintf(sql, sizeof sql,
             "select * from tbl_panelinfo where surveyId='%d' and nrOfHold='%d' and nrOfHatch='%d' and "
             "nrOfSubHatch='%d';",
             survey_id, hold, hatch, subhatch);
    // Each matching row overwrites the result, so the last one counts. A refused row ends the scan
    // with -1 even after a good one.
    int result = 0;
    db_each_row(c.db, __func__, sql, panelinfo_verbose, [&](sqlite3_stmt* s) {
        BriselPanelInfoItem item{};
        if (BriselPanelInfo_LoadPanelInfoFromRow(s, &item) != 0) {
            result = -1;
            return false;
        }
        result = item.nrOfPanels;
        return true;
    });
    return result;
}

int CheckPanelExist(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id, const char* path)
{
    char sql[200];
    snprintf(sql, sizeof sql,
             "select COUNT(*) from tbl_panelinfo where surveyId='%d' and nrOfHatch='%d' and nrOfSubHatch='%d' and "
             "nrOfHold='%d';",
             survey_id, hatch, subhatch, hold);
    return brisel_count(path, __func__, sql, panelinfo_verbose);
}

// Stores the position under the current time; the item's own id and datetime are not used.
int BriselPanelInfo_createPanelInfo(BriselPanelInfoItem item, const char* path)
{
    char now[TIMESTAMP_TEXT_SIZE + 8];
    db_time_stamp_text(now, sizeof now);
    char sql[300];
    bool fits = db_format(sql, sizeof sql,
                          "insert into tbl_panelinfo (surveyId, nrOfHatch, nrOfSubHatch, nrOfHold, nrOfPanels, spare1, "
                          "spare2, datetime, active) values ( %d, %d, %d, %d, %d, %d, %d, '%s', %d);",
                          item.surveyId, item.nrOfHatch, item.nrOfSubHatch, item.nrOfHold, item.nrOfPanels, item.spare1,
                          item.spare2, now, item.active);
    if (!fits || run_query_database(path, sql) != 0)
        return brisel_write_failed("insert query %s failed.\n", sql);
    if (panelinfo_verbose > 0)
        printf("inserted measurement with qry %s\n", sql);
    return 0;
}

int BriselPanelInfo_updatePanelInfo(BriselPanelInfoItem item, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(item.datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due str_datetime time string %s parse error (rc=%d)\n", __func__, when,
               rc);
        return -1;
    }
    // The row of the record only: the survey's other positions keep theirs.
    char sql[200];
    // The 78 fixed characters and four numbers of at most 11 characters need 122, so the buffer
    // holds every value. An id without a row changes nothing and still returns 0.
    snprintf(sql, sizeof sql, "update tbl_panelinfo set nrOfPanels='%d', nrOfHatch='%d', nrOfHold='%d' where id='%d';",
             item.nrOfPanels, item.nrOfHatch, item.nrOfHold, item.id);
    if (run_query_database(path, sql) != 0)
        return brisel_write_failed("update query %s failed.\n", sql);
    return 0;
}

int BriselPanelInfo_getItem(int32_t id, const char* path, BriselPanelInfoItem* item)
{
    char sql[80];
    snprintf(sql, sizeof sql, "select * from tbl_panelinfo where id='%d';", id);
    return brisel_one_row(path, __func__, sql, panelinfo_verbose, item, BriselPanelInfo_LoadPanelInfoFromRow);
}

int BriselPanelInfo_getLastUltraExtendedID(const char* path)
{
    // The loader must accept the newest row, as for surveys: if it refuses, the result is -1 and
    // no older row is tried.
    return brisel_first_id(path, __func__, "select * from tbl_panelinfo ORDER BY id DESC;", panelinfo_verbose,
                           BriselPanelInfo_LoadPanelInfoFromRow);
}

int BriselPanelInfo_GetTotal(const char* path)
{
    return brisel_count(path, __func__, "select COUNT(*) from tbl_panelinfo;", panelinfo_verbose);
}

int BriselPanelInfo_PrintPanelInfo(BriselPanelInfoItem item)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(item.datetime, when);
    printf("id %d ", item.id);
    printf("surveyId %d ", item.surveyId);
    printf("nrHatch %d ", item.nrOfHatch);
    printf("nrHold %d ", item.nrOfHold);
    printf("nrPanels %d ", item.nrOfPanels);
    printf("spare1 %d ", item.spare1);
    printf("spare2 %d ", item.spare2);
    printf("datetime %s ", when);
    printf("\n");
    return 0;
}

// ---- Unique id ----------------------------------------------------------------------------------

void GenerateUidRandomPart()
{
    uint32_t a1 = static_cast<uint32_t>(rand()), a2 = static_cast<uint32_t>(rand());
    uint32_t b1 = static_cast<uint32_t>(rand()), b2 = static_cast<uint32_t>(rand());
    uint32_t c = static_cast<uint32_t>(rand());
    // Joins two rand() results into 32 bits, with the product wrapping: a1 = 2 and a2 = 5 give
    // 4294967299, which wraps to 3.
    uint32_t a = a1 * 2147483647u + a2;
    uint32_t b = b1 * 2147483647u + b2;
    // The low 30 bits of a fill the top, b lies above the lowest four bits and c fills those four.
    // b is widened with its sign, so a b with its top bit set lowers the part above it. With a, b
    // and c all 1 the sum is 0x0000000400000011, and the groups become 00000004, 0000 and 0011.
    uint64_t r = (static_cast<uint64_t>(a) << 34) +
        (static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(b))) << 4) + (c & 15u);
    char digits[17];
    snprintf(digits, sizeof digits, "%016" PRIX64, r);
    snprintf(uid_groups[0], sizeof uid_groups[0], "%.8s", digits);
    snprintf(uid_groups[1], sizeof uid_groups[1], "%.4s", digits + 8);
    snprintf(uid_groups[2], sizeof uid_groups[2], "%.4s", digits + 12);
}

void GenerateUidTimePart()
{
    int32_t hours = 0, minutes = 0, seconds = 0, day = 1, month = 1, year = 2008;
    // A failed clock read falls back to midnight, and a failed date read to 1 January 2008. The
    // values are set again because a failed call may already have changed some of them.
    if (get_time(&hours, &minutes, &seconds) != 0)
        hours = minutes = seconds = 0;
    if (get_date(&day, &month, &year) != 0) {
        day = 1;
        month = 1;
        year = 2008;
    }
    char text[40];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hours, minutes, seconds);
    struct tm tm {};
    tm.tm_isdst = -1;
    int64_t secs = 0;
    if (strptime(text, "%Y-%m-%d %H:%M:%S", &tm) != nullptr) {
        // Set again after strptime, so that mktime itself decides whether daylight saving time
        // applies, whatever the parsing left in the field.
        tm.tm_isdst = -1;
        secs = static_cast<int64_t>(mktime(&tm));
    }
    char digits[17];
    snprintf(digits, sizeof digits, "%016" PRIX64, static_cast<uint64_t>(secs));
    // The seconds become 16 hex digits, split 4 and 12: 1600000000 is 000000005F5E1000 and gives
    // 0000 and 00005F5E1000. An mktime result of -1 would turn every digit into F.
    snprintf(uid_groups[3], sizeof uid_groups[3], "%.4s", digits);
    snprintf(uid_groups[4], sizeof uid_groups[4], "%.12s", digits + 4);
}

void GenerateUid(char* buffer)
{
    // Both parts must run before the groups are joined. Two ids made in the same second differ
    // only in the random groups.
    GenerateUidRandomPart();
    GenerateUidTimePart();
    char text[5 * sizeof uid_groups[0] + 5];
    snprintf(text, sizeof text, "%s-%s-%s-%s-%s", uid_groups[0], uid_groups[1], uid_groups[2], uid_groups[3],
             uid_groups[4]);
    // Full groups and four hyphens make exactly 36 characters; the precision keeps that length and
    // the size leaves room for the terminator.
    snprintf(buffer, BRISEL_UID_SIZE, "%.36s", text);
}

// ---- Shared by the hatch test tables -----------------------------------------------------------

int brisel_scan_ids(const char* path, const char* who, const char* sql, int verbose, int32_t* ids, int capacity)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    int n = 0;
    db_each_row(c.db, who, sql, verbose, [&](sqlite3_stmt* s) {
        // Checked before the store, so nothing is written past the array and a capacity of 0
        // stores nothing. A full result may therefore mean that more rows exist.
        if (n >= capacity)
            return false;
        // Read as 64 bits, because sqlite3_column_int would keep only the low half and turn
        // 4294967301 into id 5.
        const int64_t id = sqlite3_column_int64(s, 0);
        if (id < INT32_MIN || id > INT32_MAX) {
            printf("%s: id %lld is no 32-bit number, its row is left out.\n", who, static_cast<long long>(id));
            // Goes on without using up an entry: ids 5, 5000000000 and 7 are stored as 5 and 7,
            // and the result is 2.
            return true;
        }
        ids[n++] = static_cast<int32_t>(id);
        return true;
    });
    return n;
}

int brisel_count(const char* path, const char* who, const char* sql, int verbose)
{
    DbConnection c(path);
    // The connection is passed on unchecked, so the result without one is left to db_count_value.
    return db_count_value(c.db, who, sql, verbose);
}

// line is used as the printf format, so it must be a fixed text with exactly one %s. The constant
// result lets a caller report and return in one statement.
int brisel_write_failed(const char* line, const char* sql)
{
    printf(line, sql);
    db_log_error(sql);
    return -2;
}

// Empties the groups. GenerateUid refills all five, so no reset is needed between two ids.
void BriselSurvey_ResetUid() { memset(uid_groups, 0, sizeof uid_groups); }
