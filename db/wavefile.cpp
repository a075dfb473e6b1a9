// wavefile.cpp: the recording index of the timed measurements.
#include "db/wavefile.h"

#include "db/db_seam.h"
#include "db/table_rows.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Reads and writes the rows of tbl_trans_wavefiles, which tie a WAV recording to its measurement.
// Reads that fill a record pass through MeasWave_LoadMeasFromRow, so a row of unexpected layout is
// refused in one place, and the single-row lookups share read_one. A timed measurement goes from
// MeasWave_storeTimedRow to MeasWave_storeWithMeasurement, which writes the measurement, hands its
// new id to the recording row and commits both together.
int wave_verbose = 0;

// One record read by a select that should find one row.
int read_one(const char* path, const char* who, const char* sql, int64_t id, WaveFileRecord* w)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int rows = 0;
    bool refused = false;
    db_each_row(c.db, who, sql, wave_verbose, [&](sqlite3_stmt* s) {
        if (++rows > 1) {
            printf("%s: ERROR more then one row found with ID %" PRId64 ", not unique!\n.", who, id);
            return false;
        }
        refused = MeasWave_LoadMeasFromRow(s, w) != 0;
        return !refused;
    });
    // Success needs exactly one row that the loader took. No match gives -1, and so does a second
    // row, although w then holds the first row's fields, so w counts only when 0 comes back.
    return rows == 1 && !refused ? 0 : -1;
}

}  // namespace

// Columns are read by position, so a select must deliver them in table order. Fields go straight
// into w as they pass, so a refusal at the 5th column leaves the ids and the name already
// overwritten.
int MeasWave_LoadMeasFromRow(sqlite3_stmt* s, WaveFileRecord* w)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 7))
        return -1;
    if (!db_col_int(s, 0, &w->wave_id, who, "1st") || !db_col_int(s, 1, &w->mes_id, who, "2nd") ||
        !db_col_int(s, 2, &w->node_id, who, "3th"))
        return -1;
    // The type is asked before sqlite3_column_text, which may convert the value and make a later
    // type answer undefined. A NULL name has type SQLITE_NULL and is refused here, so no null
    // pointer reaches the %s below.
    int type = sqlite3_column_type(s, 3);
    if (type != SQLITE_TEXT) {
        printf("%s: 4th column type isn't STRING but type %d! Cannot parse correctly.\n", who, type);
        return -1;
    }
    snprintf(w->wave_name, 50, "%s", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    if (!db_col_int(s, 4, &w->sample_rate, who, "5th") || !db_col_int(s, 5, &w->noof_samples, who, "6th") ||
        !db_col_int(s, 6, &w->bits_persample, who, "7th"))
        return -1;
    return 0;
}

int64_t MeasWave_getNextID(const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    DbStatement st;
    // Descending order puts the highest id in the first row, so one step is enough: ids 3, 7 and 9
    // give 10. The number follows the rows present, so once row 9 is deleted the answer is 8.
    int rc = st.prepare(c.db, "select * from tbl_trans_wavefiles ORDER BY wave_id DESC;");
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return -1;
    }
    rc = sqlite3_step(st.stmt);
    // Tested before the general failure below, which takes anything but SQLITE_ROW as an error; an
    // empty table is a normal start.
    if (rc == SQLITE_DONE) {
        printf("No wavefile records found.\n");
        return 1;
    }
    WaveFileRecord w{};
    if (rc != SQLITE_ROW || MeasWave_LoadMeasFromRow(st.stmt, &w) != 0)
        return -1;
    // The highest id of all has no next one: no recording can be numbered.
    if (w.wave_id == INT64_MAX) {
        printf("%s: wave id %" PRId64 " has no next id.\n", __func__, w.wave_id);
        return -1;
    }
    return w.wave_id + 1;
}

int MeasWave_getItemOnMeasID(int64_t mes_id, int64_t node_id, const char* path, WaveFileRecord* w)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_trans_wavefiles where mes_id='%" PRId64 "' and node_id='%" PRId64 "';",
             mes_id, node_id);
    return read_one(path, __func__, sql, mes_id, w);
}

int MeasWave_getItem(int64_t wave_id, const char* path, WaveFileRecord* w)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_trans_wavefiles where wave_id='%" PRId64 "';", wave_id);
    return read_one(path, __func__, sql, wave_id, w);
}

int MeasWave_ScanTree(int64_t node_id, const char* path)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_trans_wavefiles where node_id='%" PRId64 "';", node_id);
    int n = db_count_rows(path, __func__, sql, wave_verbose);
    return n < 0 ? -100 : n;
}

int MeasWave_GetListOfNode(int64_t node_id, const char* path,
                           const std::function<bool(const WaveFileRecord&, bool loaded)>& take)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(node_id)};
    int rows = 0;
    bool ran = db_each_bound_row(c.db, __func__, WAVEFILE_SQL_ROWS_OF_NODE, values, wave_verbose, [&](sqlite3_stmt* s) {
        // Cleared for each row, so a refused row shows zeros, not the previous row's values, in
        // the fields the loader did not reach.
        WaveFileRecord w{};
        bool loaded = MeasWave_LoadMeasFromRow(s, &w) == 0;
        // Counted before take is asked, so the row at which take stops is included: a stop at the
        // third row counts 3.
        ++rows;
        return take(w, loaded);
    });
    return ran ? rows : -1;
}

int MeasWave_DumpTree(const char* path)
{
    DbConnection c(path);
    return db_dump_rows(c.db, __func__, "select * from tbl_trans_wavefiles;", wave_verbose);
}

int MeasWave_createMeasurement(WaveFileRecord w, const char* path)
{
    // The order must follow ?1 to ?6 of WAVEFILE_INSERT, where the name comes before the node id,
    // unlike the order of the loader. wave_id is left for SQLite to assign and wave_length is not
    // stored.
    const DbValue values[] = {db_int(w.mes_id),      db_text(w.wave_name),   db_int(w.node_id),
                              db_int(w.sample_rate), db_int(w.noof_samples), db_int(w.bits_persample)};
    if (run_bound_query_database(path, WAVEFILE_INSERT, values) != 0) {
        printf("insert query %s failed.\n", WAVEFILE_INSERT);
        return -2;
    }
    if (wave_verbose > 0)
        printf("inserted measurement with qry %s\n", WAVEFILE_INSERT);
    return 0;
}

int MeasWave_insertInSession(DbSession* s, const WaveFileRecord& w)
{
    const DbValue values[] = {db_int(w.mes_id),      db_text(w.wave_name),   db_int(w.node_id),
                              db_int(w.sample_rate), db_int(w.noof_samples), db_int(w.bits_persample)};
    if (db_session_run_kept(s, WAVEFILE_INSERT, values) != 0) {
        printf("insert query %s failed.\n", WAVEFILE_INSERT);
        return 1;
    }
    if (wave_verbose > 0)
        printf("inserted measurement with qry %s\n", WAVEFILE_INSERT);
    return 0;
}

int MeasWave_RemoveFromTreeOnExtID(int64_t mes_id, int64_t node_id, const char* path)
{
    char sql[100];
    snprintf(sql, sizeof sql, "delete from tbl_trans_wavefiles where mes_id='%" PRId64 "' and node_id='%" PRId64 "';",
             mes_id, node_id);
    printf("%s: entering (qry=%s).\n", __func__, sql);
    DbConnection c(path);
    if (!c.db)
        return -100;
    // Success is SQLITE_DONE (101), not 0, and a delete that matched no row also ends with it.
    return db_step_once(c.db, __func__, sql);
}

int MeasWave_PrintMeasurement(WaveFileRecord w)
{
    printf("ID %" PRId64 " ", w.wave_id);
    printf("measID %" PRId64 " ", w.mes_id);
    printf("nodeID %" PRId64 " ", w.node_id);
    printf("wave_name %s ", w.wave_name);
    printf("wave_length %d ", w.wave_length);
    printf("samplerate %d ", w.sample_rate);
    printf("nrsamples %d ", w.noof_samples);
    printf("bitpersample %d ", w.bits_persample);
    printf("wave_length %d ", w.wave_length);
    printf("\n");
    return 0;
}

int MeasWave_CreateTable(const char* path)
{
    if (run_query_database(path,
                           "CREATE TABLE tbl_trans_wavefiles (wave_id INTEGER PRIMARY KEY AUTOINCREMENT,mes_id "
                           "int,wave_length int,wave_name varchar(50),node_id int,sample_rate int,noof_samples "
                           "int,bits_persample int);") != 0) {
        printf("table tbl_trans_wavefiles not created.\n");
        return -1;
    }
    printf("table tbl_trans_wavefiles created.\n");
    return 0;
}

int MeasWave_DropTable(const char* path)
{
    if (run_query_database(path, "DROP TABLE tbl_trans_wavefiles;") != 0) {
        printf("table tbl_trans_wavefiles not deleted.\n");
        return -1;
    }
    printf("table tbl_trans_wavefiles deleted.\n");
    return 0;
}

int MeasWave_storeWithMeasurement(const char* path, const char* sql, std::span<const DbValue> values,
                                  const char* logged, bool fits, WaveFileRecord w)
{
    DbSession session;
    int64_t new_id = 0;
    // The tests run left to right: a text that did not fit stops before a session is begun, and
    // new_id is used only after the insert succeeded.
    if (!fits || db_session_begin(&session, path) != 0 || db_session_run_kept(&session, sql, values, &new_id) != 0) {
        printf("insert query %s failed.\n", logged);
        db_log_error(logged);
        return -2;
    }
    // w is a copy, so the caller's record keeps its own mes_id. The new id exists only once the
    // measurement row is inserted, hence the order of the two inserts.
    w.mes_id = new_id;
    if (MeasWave_insertInSession(&session, w) != 0 || db_session_commit(&session) != 0) {
        // Ending the session without a commit rolls the measurement row back.
        printf("insert query %s failed.\n", logged);
        db_log_error(logged);
        return -2;
    }
    return 0;
}

int MeasWave_timedRowTimes(const char* who, time_t datetime, time_t senlcdate, time_t inslcdate, TimedRowTimes* t)
{
    struct Field {
        const char* name;
        time_t value;
        char* text;
    } const fields[] = {
        {"str_datetime", datetime, t->when},
        {"str_senlcdate", senlcdate, t->senlc},
        {"str_inslcdate", inslcdate, t->inslc},
    };
    // Stops at the first time without a text form. If the second fails, t->when already holds its
    // text and the line names str_senlcdate, so t is complete only on 0.
    for (const Field& f : fields) {
        int rc = convertTimestampToString(f.value, f.text);
        if (rc != 0) {
            printf("%s: could insert measurement due %s time string %s parse error (rc=%d)\n", who, f.name, f.text, rc);
            return -1;
        }
    }
    return 0;
}

int MeasWave_storeTimedRow(const TimedRowWrite& row)
{
    // The loaders accept only real numbers in these columns: "nan" or "inf"
    // would come back as something else, or not parse at all.
    bool fits = row.fits;
    if (!row.finite) {
        printf("%s: a %s is not a number, measurement not stored.\n", row.who, row.what);
        // Folded into fits rather than returned at once, so the refusal still passes through the
        // failed-insert path and its statement reaches the error log.
        fits = false;
    }
    if (MeasWave_storeWithMeasurement(row.path, row.sql, row.values, row.logged, fits, row.wave) != 0)
        return -2;
    if (row.verbose > 0)
        printf("inserted measurement with qry %s\n", row.logged);
    return 0;
}

WaveFileRecord MeasWave_demoRecording(int64_t node_id)
{
    // wave_id and mes_id stay 0 here; MeasWave_storeWithMeasurement sets mes_id when the demo row
    // is written through it.
    WaveFileRecord w{};
    w.wave_length = 100;
    snprintf(w.wave_name, sizeof w.wave_name, "%s", "/home/testwave.wav");
    w.node_id = node_id;
    w.sample_rate = 256000;
    w.noof_samples = 50;
    w.bits_persample = 16;
    return w;
}
