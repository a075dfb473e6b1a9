// accelerobasic.cpp: the accelerometer read-out table.
#include "db/accelerobasic.h"

#include "core/softid.h"
#include "db/db_seam.h"
#include "db/table_rows.h"
#include "db/timestamp.h"

#include <cinttypes>
#include <cstdio>

namespace {

int accelerobasic_verbose = 0;
constexpr const char* TABLE = "tbl_tran_measur_accelerobasic";
const MeasTable ACCELERO{TABLE, false, &accelerobasic_verbose};

}  // namespace

int loadAcceleroBasicMeasFromRow(sqlite3_stmt* s, AcceleroBasicMeasurement* m)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 18, true) || !meas_col_keys(s, m, who))
        return -1;
    if (!db_col_softid(s, 3, &m->mes_softid, who, "TEXT") ||
        !db_col_float_lenient(s, 4, &m->mes_rms, who, "5th", "rms") ||
        !db_col_float_lenient(s, 5, &m->mes_realpeak, who, "6th", "real peak") ||
        !db_col_float_lenient(s, 6, &m->mes_sensivity, who, "7th", "sensivity") ||
        !db_col_int_not_negative(s, 7, &m->mes_filter, who, "8th") ||
        !db_col_int_not_negative(s, 8, &m->mes_resonant, who, "9th") ||
        !db_col_int_not_negative(s, 9, &m->mes_mixer, who, "10th") ||
        !db_col_time(s, 10, &m->mes_datetime, who, "11rd", false, "%s: 11th colunm could not parse date string %s\n") ||
        !db_col_serial(s, 11, &m->mes_senserial, who, "12th", "sensor serial") ||
        !db_col_serial(s, 12, &m->mes_instserial, who, "13th", "instrument serial") ||
        !db_col_time(s, 13, &m->mes_senlcdate, who, "14th", true) ||
        !db_col_time(s, 14, &m->mes_inslcdate, who, "15th", false) ||
        !db_col_float_lenient(s, 15, &m->mes_speed, who, "16th", "speed") ||
        !db_col_int(s, 16, &m->mes_recordtime, who, "17th") || !db_col_int(s, 17, &m->mes_samplerate, who, "18th"))
        return -1;
    return 0;
}

int scanAcceleroBasicMeasTree(int64_t node_id, const char* path)
{
    return meas_scan(ACCELERO, __func__, node_id, path);
}

bool scanAcceleroBasicMeasTreeText(char* out, size_t size) { return meas_scan_text(ACCELERO, out, size); }

int scanAcceleroBasicMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(ACCELERO, __func__, node_id, t, path);
}

int getAcceleroBasicMeasFromTree(int64_t node_id, int order, const char* path, AcceleroBasicMeasurement* m)
{
    return meas_get_nth(ACCELERO, __func__, node_id, order, path, m, loadAcceleroBasicMeasFromRow);
}

int getAcceleroBasicMeasListOfNode(int64_t node_id, const char* path,
                                   const std::function<bool(const AcceleroBasicMeasurement&)>& take)
{
    return meas_each_of_node(ACCELERO, __func__, node_id, path, loadAcceleroBasicMeasFromRow, take);
}

int getAcceleroBasicMeasurement(int64_t node_id, const char* path, AcceleroBasicMeasurement* m)
{
    return meas_get_single(ACCELERO, __func__, "node_id", node_id, path, m, loadAcceleroBasicMeasFromRow);
}

int MeasAcceleroBasic_GetTotal(const char* path) { return meas_total(ACCELERO, __func__, path); }

int AcceleroBasicMeas_RemoveFromTree(int64_t mes_id, const char* path)
{
    return meas_remove(ACCELERO, __func__, mes_id, path);
}

int printAcceleroBasicMeasurement(AcceleroBasicMeasurement) { return meas_print_quiet(ACCELERO, __func__); }

int createAcceleroBasicMeasurement(AcceleroBasicMeasurement m, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE], calibration[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(m.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", __func__, when, rc);
        return -1;
    }
    (void)convertTimestampToString(db_calibration_date(), calibration);
    char softid[SOFTID_TEXT_SIZE];
    snprintf(softid, sizeof softid, "%s", convertSoftIdToString(m.mes_softid));
    // One text, kept, the row's values bound; the readings as their "%f"
    // texts cast to reals (db_level), the reals the written-in texts gave.
    char rms[64], peak[64], amp[64], speed[64];
    const DbValue values[] = {db_int(m.node_id),
                              db_int(m.mes_flag),
                              db_text(softid),
                              db_level(rms, sizeof rms, m.mes_rms),
                              db_level(peak, sizeof peak, m.mes_peak),
                              db_level(amp, sizeof amp, m.mes_sensivity),
                              db_int(m.mes_filter),
                              db_int(m.mes_resonant),
                              db_int(m.mes_mixer),
                              db_text(when),
                              db_int(m.mes_senserial),
                              db_int(m.mes_instserial),
                              db_text(calibration),
                              db_level(speed, sizeof speed, m.mes_speed),
                              db_int(m.mes_recordtime),
                              db_int(m.mes_samplerate)};
    // The error log gets the statement with the row's values written in.
    char logged[500];
    auto logged_text = [&]() -> const char* {
        char text[4][64];
        (void)db_format(logged, sizeof logged,
                        ACCELEROBASIC_COLUMNS " values ( %" PRId64
                                              ", %d, '%s', %s, %s, %s, %d, %d, %d, '%s', %d, %d, null,'%s',%s,%d,%d);",
                        m.node_id, m.mes_flag, softid, db_real_text(text[0], sizeof text[0], m.mes_rms),
                        db_real_text(text[1], sizeof text[1], m.mes_peak),
                        db_real_text(text[2], sizeof text[2], m.mes_sensivity), m.mes_filter, m.mes_resonant,
                        m.mes_mixer, when, m.mes_senserial, m.mes_instserial, calibration,
                        db_real_text(text[3], sizeof text[3], m.mes_speed), m.mes_recordtime, m.mes_samplerate);
        return logged;
    };
    if (meas_run_kept_insert(path, ACCELEROBASIC_INSERT, values, logged_text) != 0)
        return -2;
    if (accelerobasic_verbose > 0)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", m.node_id, when,
               static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity));
    return 0;
}

int createAcceleroBasicMeasTable(const char* path)
{
    return meas_create_table(
        TABLE, path,
        "CREATE TABLE tbl_tran_measur_accelerobasic ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag integer, "
        "mes_softid varchar(20), mes_rms float,mes_realpeak float,mes_sensivity float,mes_filter int,mes_resonant "
        "int,mes_mixer int,mes_datetime datetime,mes_senserial FLOAT,mes_instserial FLOAT,mes_senlcdate "
        "datetime,mes_inslcdate datetime, mes_speed float, mes_recordtime int, mes_samplerate int);");
}
