// tanktest.cpp: reference measurements, interval tests and their statistics.
#include "db/tanktest.h"

#include "core/softid.h"
#include "db/db_seam.h"
#include "db/table_rows.h"
#include "db/timestamp.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Stores reference measurements and interval-test readings, reads them back by node, and computes
// figures over a node's readings. The reads build a select for one node and hand it to a shared
// helper that counts, picks the n-th row or lists. Readings wait under node_id -1000 until a
// summary row is aggregated from them; an update then moves them to the real node and records the
// summary's id. createQvkTestMeasurement does both steps in one session, while the separate
// summary, last-id and attach functions must be called in that order.
int tanktest_verbose = 0;

int count_of(const char* path, const char* who, const char* sql)
{
    return db_count_rows(path, who, sql, tanktest_verbose);
}

// Walks the rows and counts up to n, which starts at 1: with n = 3 the first two rows are passed
// over and the third is loaded into m. Returns 0 when loaded, -1 when the loader refuses that row,
// -100 without a connection. The starting value 1 survives when no row has that number, as with n
// = 0 or n past the end.
int nth_of(const char* path, const char* who, const char* sql, int n, UltraBasicMeasurement* m)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int result = 1, count = 0;
    db_each_row(c.db, who, sql, tanktest_verbose, [&](sqlite3_stmt* s) {
        if (++count != n)
            return true;
        int rc = loadUltraBasicMeasFromRow(s, m);
        if (rc != 0)
            printf("%s: Could not load measurement from this row (rc=%d).\n", who, rc);
        result = rc == 0 ? 0 : -1;
        return false;
    });
    return result;
}

// Loads the rows in one pass, so listing a node avoids the repeated walk from the first row that
// calling nth_of for each n would cost. take runs while the query is still open.
int list_of(const char* path, const char* who, const char* sql,
            const std::function<bool(const UltraBasicMeasurement&)>& take)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    return db_each_loaded(c.db, who, sql, tanktest_verbose, loadUltraBasicMeasFromRow, take);
}

// The reference (reading false) or reading insert, built and run: 0
// stored; -1 the time has no text form; -2 the insert failed.
int store_reading(const char* who, UltraBasicMeasurement m, bool reading, const char* path)
{
    char sql[500];
    const size_t size = sizeof sql;
    bool fits = false;
    char when[TIMESTAMP_TEXT_SIZE], calibration[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(m.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", who, when, rc);
        return -1;
    }
    (void)convertTimestampToString(db_calibration_date(), calibration);
    // m is this function's own copy, so the correction never reaches the caller's measurement. It
    // has to come before the softid and number texts below, or the row would hold the uncorrected
    // values.
    CorrectOrvask5ParametersBasic(&m);
    char rms[64], peak[64], amp[64], realpeak[64];
    const char* softid = convertSoftIdToString(m.mes_softid);
    // The reals go into the statement as ready text through %s, because printf would write a NaN
    // or infinity as a word that is not an SQL number.
    db_real_text(rms, sizeof rms, m.mes_rms);
    db_real_text(peak, sizeof peak, m.mes_peak);
    db_real_text(amp, sizeof amp, m.mes_sensivity);
    db_real_text(realpeak, sizeof realpeak, m.mes_realpeak);
    // The two inserts differ in the table and in the last column: a reading also stores m.mes_id
    // as sum_mes_id. For a pending reading that value is provisional, since attach_statement
    // overwrites it. SQLite ignores case in table names, so qvkRefbasic here is the table the
    // reads call qvkrefbasic.
    if (!reading)
        fits = db_format(sql, size,
                         "insert into tbl_tran_measur_qvkRefbasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
                         "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
                         "mes_instserial, mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, "
                         "mes_samplerate) values ( %" PRId64
                         ", %d, '%s', %s, %s, %s, %d, %d, %d, '%s', %d, %d, null, '%s', "
                         "%s, %d, %d);",
                         m.node_id, m.mes_flag, softid, rms, peak, amp, m.mes_filter, m.mes_resonant, m.mes_mixer, when,
                         m.mes_senserial, m.mes_instserial, calibration, realpeak, m.mes_recordtime, m.mes_samplerate);
    else
        fits = db_format(
            sql, size,
            "insert into tbl_tran_measur_qvktestbasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
            "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
            "mes_instserial, mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, "
            "mes_samplerate,sum_mes_id) values ( %" PRId64 ", %d, '%s', %s, %s, %s, %d, %d, %d, '%s', %d, %d, "
            "null, '%s', %s, %d, %d, %" PRId64 ");",
            m.node_id, m.mes_flag, softid, rms, peak, amp, m.mes_filter, m.mes_resonant, m.mes_mixer, when,
            m.mes_senserial, m.mes_instserial, calibration, realpeak, m.mes_recordtime, m.mes_samplerate, m.mes_id);
    if (tanktest_verbose >= 2)
        printf("%s: qry = '%s'\n", who, sql);
    return meas_run_insert(path, sql, fits);
}

// The summary of the pending readings; its sensitivity is bound (?1), so a
// value that is not a number is stored as NULL.
bool summary_insert(const UltraBasicMeasurement& m, char* sql, size_t size)
{
    // Peak values take the maximum, the record times are added up and the earliest time becomes
    // the test's time: readings with rms 2, 9, 3 and record times 5, 7, 4 give rms 9 and record
    // time 16. The other columns come from m or are constants. An aggregate select without GROUP
    // BY yields one row even when nothing matches, so a caller that must not store an empty
    // summary has to count the pending readings first.
    return db_format(sql, size,
                     "insert into tbl_tran_measur_qvktestsummary (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
                     "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
                     "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) select %" PRId64
                     ",%d, '%s', "
                     "max(mes_rms), max(mes_peak),?1,%d,%d,%d, min(mes_datetime), %d, %d, '%s', min(mes_inslcdate), "
                     "max(mes_realpeak), sum(mes_recordtime), %d from tbl_tran_measur_qvktestbasic where node_id = "
                     "-1000;",
                     m.node_id, 0, convertSoftIdToString(m.mes_softid), m.mes_filter, m.mes_resonant, m.mes_mixer,
                     m.mes_senserial, m.mes_instserial, "2008-01-01 00:00:00", m.mes_samplerate);
}

void attach_statement(int64_t node_id, int64_t summary_id, char (&sql)[500])
{
    // Changing node_id is what ends the pending state: afterwards no row carries -1000 and the
    // next test starts empty. The parameter is a reference to an array, so sizeof gives the full
    // 500 bytes and not the size of a pointer.
    snprintf(sql, sizeof sql,
             "update tbl_tran_measur_qvktestbasic set node_id = %" PRId64 ", sum_mes_id = %" PRId64
             " where node_id = -1000",
             node_id, summary_id);
}

double statistic(const char* path, const char* sql)
{
    // Failure is reported as -2.0 in place of the figure, so callers must test for it before using
    // the result.
    double value = 0;
    if (run_scalar_query_database_double(path, sql, &value) != 0) {
        printf("select query failed.\n");
        db_log_error(sql);
        return -2.0;
    }
    return value;
}

}  // namespace

// ---- Reads --------------------------------------------------------------------------

int scanQvkRefBasicMeasTree(int64_t node_id, const char* path)
{
    char sql[100];
    // The longest id, the 20 characters of the smallest int64, makes a text of 95 characters plus
    // the terminator, which fits the 100 bytes. A longer condition needs a larger buffer. Rows
    // with mes_flag 3 are left out here and in the n-th and list reads, which must keep the same
    // condition so that a count matches the positions.
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_qvkrefbasic where node_id='%" PRId64 "' and mes_flag<>3;",
             node_id);
    return count_of(path, __func__, sql);
}

int getQvkRefBasicMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_qvkrefbasic where node_id='%" PRId64 "' and mes_flag<>3;",
             node_id);
    return nth_of(path, __func__, sql, n, m);
}

int getQvkRefBasicMeasListOfNode(int64_t node_id, const char* path,
                                 const std::function<bool(const UltraBasicMeasurement&)>& take)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_qvkrefbasic where node_id='%" PRId64 "' and mes_flag<>3;",
             node_id);
    return list_of(path, __func__, sql, take);
}

int scanQvkTestSummaryMeasTree(int64_t node_id, const char* path)
{
    char sql[200];
    // Each underscore in LIKE stands for exactly one character, so '0x0612' matches while '0x0576'
    // and a longer text do not. The n-th read and the list below repeat this filter and must
    // change with it.
    snprintf(sql, sizeof sql,
             "select * from tbl_tran_measur_qvktestsummary where node_id='%" PRId64
             "' and mes_flag<>3 and mes_softid like "
             "'0x06__';",
             node_id);
    return count_of(path, __func__, sql);
}

int getQvkTestSummaryMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m)
{
    char sql[200];
    snprintf(sql, sizeof sql,
             "select * from tbl_tran_measur_qvktestsummary where node_id='%" PRId64
             "' and mes_flag<>3 and mes_softid like "
             "'0x06__';",
             node_id);
    return nth_of(path, __func__, sql, n, m);
}

int getQvkTestSummaryMeasListOfNode(int64_t node_id, const char* path,
                                    const std::function<bool(const UltraBasicMeasurement&)>& take)
{
    char sql[200];
    snprintf(sql, sizeof sql,
             "select * from tbl_tran_measur_qvktestsummary where node_id='%" PRId64
             "' and mes_flag<>3 and mes_softid like "
             "'0x06__';",
             node_id);
    return list_of(path, __func__, sql, take);
}

int getQvkIntervalSummaryMeasListOfNode(int64_t node_id, const char* path,
                                        const std::function<bool(const UltraBasicMeasurement&)>& take)
{
    char sql[200];
    snprintf(sql, sizeof sql,
             "select * from tbl_tran_measur_qvktestsummary where node_id='%" PRId64
             "' and mes_flag<>3 and mes_softid like '0x05__';",
             node_id);
    return list_of(path, __func__, sql, take);
}

// ---- Writes --------------------------------------------------------------------------

int createQvkBasicMeasurement(UltraBasicMeasurement m, const char* path)
{
    return store_reading(__func__, m, false, path);
}

int createQvkIntervalDetailMeasurements(UltraBasicMeasurement m, const char* path)
{
    return store_reading(__func__, m, true, path);
}

int createQvkIntervalSummaryMeasurement(UltraBasicMeasurement m, const char* path)
{
    char sql[800];
    // The array supplies the value for ?1 in the text built by summary_insert. The pending
    // readings stay as they are; attaching them is a separate call.
    const DbValue sensitivity[] = {db_real(m.mes_sensivity)};
    if (meas_run_insert(path, sql, summary_insert(m, sql, sizeof sql), sensitivity) != 0)
        return -2;
    if (tanktest_verbose >= 1)
        printf("%s: inserted summary measurement with nodeid '%" PRId64 "'\n", __func__, m.node_id);
    return 0;
}

int64_t getLastQvkIntervalSummaryId(const char* path)
{
    // SQLite keeps in sqlite_sequence the largest id an AUTOINCREMENT table has given out. The
    // answer covers the whole table, not one node, so it names the caller's summary only if no
    // other summary was inserted in between. It is read as a double, which is exact for ids up to
    // 2^53.
    const char* sql = "SELECT seq FROM sqlite_sequence where name='tbl_tran_measur_qvktestsummary';";
    double value = 0;
    if (run_scalar_query_database_double(path, sql, &value) != 0) {
        printf("select query failed.\n");
        db_log_error(sql);
        return -2;
    }
    int64_t id = db_to_int64(value);
    if (tanktest_verbose >= 1)
        printf("%s: select last tbl_tran_measur_qvktestsummary ID = '%" PRId64 "'\n", __func__, id);
    return id;
}

int saveQvkIntervalDetailMeasurements(UltraBasicMeasurement m, const char* path)
{
    char sql[500];
    // m.mes_id must already hold the summary's id, for instance from getLastQvkIntervalSummaryId.
    // An update that matches no pending reading is not an error in SQLite.
    attach_statement(m.node_id, m.mes_id, sql);
    if (run_query_database(path, sql) != 0) {
        printf("update query failed.\n");
        db_log_error(sql);
        return -2;
    }
    return 0;
}

int createQvkTestMeasurement(UltraBasicMeasurement m, const char* path)
{
    const char* who = __func__;
    char summary[800];
    // The text is built before the session opens, so one that does not fit ends the save before
    // the database is touched.
    bool fits = summary_insert(m, summary, sizeof summary);
    DbSession session;
    if (!fits || db_session_begin(&session, path) != 0) {
        printf("insert query failed.\n");
        db_log_error(summary);
        return -2;
    }
    // Counted inside the same session as the insert. Without this check an empty test would still
    // produce a summary row, with NULL in its aggregated columns.
    int64_t pending = 0;
    if (db_session_read_int(&session, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = -1000;", {},
                            &pending) != 0) {
        printf("select query failed.\n");
        db_log_error("select count(*) from tbl_tran_measur_qvktestbasic where node_id = -1000;");
        return -2;
    }
    if (pending == 0) {
        printf("%s: no pending readings, nothing saved.\n", who);
        return 0;
    }
    // The summary's id is the one SQLite gave this insert.
    int64_t summary_id = 0;
    const DbValue sensitivity[] = {db_real(m.mes_sensivity)};
    if (db_session_run(&session, summary, sensitivity, &summary_id) != 0) {
        printf("insert query failed.\n");
        db_log_error(summary);
        return -2;
    }
    // The readings are attached under this id, so it must be replaced before attach_statement; the
    // mes_id the caller passed is not used.
    m.mes_id = summary_id;
    if (tanktest_verbose >= 1) {
        printf("%s: inserted QVK master measurement with nodeid '%" PRId64 "'\n", who, m.node_id);
        printf("%s: m.ID=%" PRId64 "\n", who, m.mes_id);
    }
    char attach[500];
    attach_statement(m.node_id, m.mes_id, attach);
    // The commit is tried only when the update succeeded, as || stops at the first failure.
    if (db_session_run(&session, attach, {}) != 0 || db_session_commit(&session) != 0) {
        // Ending the session without a commit takes the summary row back.
        printf("update query failed.\n");
        db_log_error(attach);
        return -2;
    }
    if (tanktest_verbose >= 1)
        printf("%s: updated QVK detail measurements with nodeid '-1000' to nodeid '%" PRId64 "'\n", who, m.node_id);
    return 0;
}

// ---- Interval statistics ---------------------------------------------------------------

double MeasQvkInterval_MaxRMSMaximum(int64_t node_id, const char* path)
{
    char sql[500];
    // The figure comes from mes_peak; mes_rms is not consulted.
    snprintf(sql, sizeof sql, "select max(mes_peak) from tbl_tran_measur_qvktestbasic where node_id = %" PRId64 ";",
             node_id);
    double v = statistic(path, sql);
    if (tanktest_verbose >= 1)
        printf("%s: Maximum maxRMS '%f', node_id '%" PRId64 "'\n", __func__, v, node_id);
    return v;
}

double MeasQvkInterval_Timespan(int64_t node_id, const char* path)
{
    char sql[500];
    // Seconds from the first to the last reading, both included: times 10:00:00 and 10:00:09 give
    // 10, and a single reading gives 1. %%s is doubled because snprintf turns it into the %s that
    // SQLite's strftime expects for Unix seconds.
    snprintf(sql, sizeof sql,
             "select ((strftime('%%s',max(mes_datetime)) - strftime('%%s',min(mes_datetime)))+1) from "
             "tbl_tran_measur_qvktestbasic where node_id = %" PRId64 ";",
             node_id);
    double v = statistic(path, sql);
    if (tanktest_verbose >= 1)
        printf("%s: Timespan '%f', node_id '%" PRId64 "'\n", __func__, v, node_id);
    return v;
}

double MeasQvkInterval_Records(int64_t node_id, const char* path)
{
    char sql[500];
    // count(0) counts every row whatever its columns hold, so a node without readings gives 0 and
    // not a failure.
    snprintf(sql, sizeof sql, "select count(0) from tbl_tran_measur_qvktestbasic where node_id = %" PRId64 ";",
             node_id);
    double v = statistic(path, sql);
    if (tanktest_verbose >= 1)
        printf("%s: Counter '%f', node_id '%" PRId64 "'\n", __func__, v, node_id);
    return v;
}

int MeasQvkInterval_CleanMeasurements(int64_t node_id, const char* path)
{
    // The readings go first, then the summaries; a failed delete stops the loop, so a later table
    // is not tried. Reference measurements are not touched. Passing -1000 discards the pending
    // readings.
    const char* tables[] = {"tbl_tran_measur_qvktestbasic", "tbl_tran_measur_qvktestsummary"};
    for (const char* table : tables) {
        char sql[500];
        snprintf(sql, sizeof sql, "delete from %s where node_id = %" PRId64 ";", table, node_id);
        if (run_query_database(path, sql) != 0) {
            printf("delete query failed.\n");
            db_log_error(sql);
            return -2;
        }
        if (tanktest_verbose >= 1)
            printf("%s: all measurements with nodeid '%" PRId64 "' deleted.'\n", __func__, node_id);
    }
    return 0;
}
