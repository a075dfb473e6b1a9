// events.cpp: the event insert and the narratives.
#include "db/events.h"

#include "db/db_seam.h"
#include "db/numtext.h"
#include "db/table_rows.h"
#include "db/timestamp.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Stores events and reads the narratives an event can refer to. createEventLog turns the time into
// text, cuts the description to size and binds the values to a fixed insert; when that fails the
// statement goes to the error log. The narrative readers hand a callback to db_each_bound_row, and
// its result says whether to go on to the next row. getNarrativeFromTable passes its row to
// loadNarrativeFromRow, which fills the record field by field.
int events_verbose = 0;

}  // namespace

int createEventLog(EventLogRecord event, const char* path, int status)
{
    char when[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(event.event_date, when);
    if (rc != 0) {
        printf("%s: could insert event_log due time string %s parse error (rc=%d)\n", __func__, when, rc);
        return -1;
    }
    char text[EVENT_TEXT_SIZE];
    (void)numtext_copy(text, sizeof text, event.event_desc, EVENT_TEXT_SIZE - 1);
    // The order is that of ?1 to ?5 in EVENT_INSERT, so the two must be changed together. The
    // record's mes_id and ep_node_id are not stored.
    const DbValue values[] = {db_int(event.node_id), db_text(text), db_text(when), db_int(status),
                              db_int(event.nar_id)};
    rc = run_kept_query_database(path, EVENT_INSERT, values);
    if (rc != 0) {
        printf("insert query failed.\n");
        // The logged statement still has its placeholders, so the log does not tell the event's
        // values.
        db_log_error(EVENT_INSERT);
    } else {
        NumLine line;
        numline_text(&line, __func__);
        numline_text(&line, ": event stored for NodeID ");
        numline_int(&line, event.node_id);
        numline_text(&line, " with time ");
        numline_text(&line, when);
        numline_text(&line, ".\n");
        numline_print(&line);
    }
    return rc;
}

int printEventLog(EventLogRecord event)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(event.event_date, when);
    printf("ID %" PRId64 " ", event.mes_id);
    printf("nodeID %" PRId64 " ", event.node_id);
    // The precision of 51 ends the read inside the 52-byte field even if the text has no
    // terminating zero.
    printf("message %.*s ", EVENT_TEXT_SIZE - 1, event.event_desc);
    printf("datetime %s ", when);
    printf("\n");
    return 0;
}

int scanForNarratives(const char* path, int32_t* ids, int capacity)
{
    DbReadConnection c(path, __func__);
    if (!c.db)
        return -100;
    int n = 0;
    db_each_bound_row(c.db, __func__, EVENT_SQL_NARRATIVE_IDS, {}, events_verbose, [&](sqlite3_stmt* s) {
        // Rows beyond the capacity are stepped over without being stored or counted. With room for
        // 10 and 12 rows in the table the result is 10, so a full array may mean that there are
        // more.
        if (n < capacity)
            ids[n++] = sqlite3_column_int(s, 0);
        return true;
    });
    return n;
}

// Checks the columns in the order 0, 2, 1. A row refused for its text has therefore already
// changed nar_id and nar_order.
int loadNarrativeFromRow(sqlite3_stmt* s, NarrativeRecord* nar)
{
    int cols = sqlite3_column_count(s);
    if (cols != 3) {
        printf("Number of columns in node record should be 3 and not %d! Cannot parse correctly.\n", cols);
        return -1;
    }
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) {
        printf("First column type isn't INTEGER! Cannot parse correctly.\n");
        return -1;
    }
    nar->nar_id = sqlite3_column_int(s, 0);
    if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
        printf("Third column type isn't INTEGER! Cannot parse correctly.\n");
        return -1;
    }
    nar->nar_order = sqlite3_column_int(s, 2);
    if (sqlite3_column_type(s, 1) != SQLITE_TEXT) {
        printf("Second column type isn't TEXT! Cannot parse correctly.\n");
        return -1;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    // The text cut to the record as "%s" into its size cuts it, copied
    // without a format.
    const size_t chars = strnlen(text, sizeof nar->text_utf8 - 1);
    memcpy(nar->text_utf8, text, chars);
    nar->text_utf8[chars] = '\0';
    // Converts from the whole column text and not from the copy cut to 49 bytes, so the two fields
    // are cut independently of each other.
    db_utf8_to_cp1252(text, NARRATIVE_DISPLAY_SIZE - 1, nar->text, sizeof nar->text);
    return 0;
}

int getNarrativeFromTable(int32_t nar_id, const char* path, NarrativeRecord* nar)
{
    DbReadConnection c(path, __func__);
    if (!c.db)
        return -100;
    // The id is compared as the text it always was, bound to ?1.
    char id[16];
    // The longest id, -2147483648, takes 11 characters and the terminating zero, which fits the 16
    // bytes.
    snprintf(id, sizeof id, "%d", nar_id);
    const DbValue values[] = {db_text(id)};
    int found = 0;
    db_each_bound_row(c.db, __func__, EVENT_SQL_NARRATIVE, values, events_verbose, [&](sqlite3_stmt* s) {
        (void)loadNarrativeFromRow(s, nar);
        // Counts the row even if the loader refused it, so 1 does not promise a completely filled
        // record. With no row the record is left as it was.
        ++found;
        return false;
    });
    return found;
}

int printNarrative(NarrativeRecord nar)
{
    printf("ID %d ", nar.nar_id);
    printf("message %s ", nar.text);
    printf("\n");
    return 0;
}
