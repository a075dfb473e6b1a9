// humiditybasic.cpp: the humidity measurement table.
#include "db/humiditybasic.h"

#include "db/db_seam.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "measure/softid.h"

#include <cinttypes>
#include <cstdio>

namespace {

int humiditybasic_verbose = 0;
constexpr const char* TABLE = "tbl_tran_measur_humiditybasic";
const MeasTable HUMIDITY{TABLE, true, &humiditybasic_verbose};

}  // namespace

int loadHumidityMeasFromRow(sqlite3_stmt* s, HumidityMeasurement* m)
{
    const char* who = __func__;
    int cols = sqlite3_column_count(s);
    if (cols != 11) {
        printf("%s: Number of columns in node record should be 11 and not %d! Cannot parse correctly.\n", who, cols);
        return -1;
    }
    int32_t flag = 0;
    if (!db_col_int(s, 0, &m->mes_id, who, "1st") || !db_col_int(s, 1, &m->node_id, who, "2nd") ||
        !db_col_int(s, 2, &flag, who, "3rd"))
        return -1;
    m->mes_flag = static_cast<uint8_t>(flag);
    if (!db_col_softid(s, 3, &m->mes_softid, who, "TEXT") ||
        !db_col_float_lenient(s, 4, &m->mes_rms, who, "5th", "rms") ||
        !db_col_float_lenient(s, 5, &m->mes_peak, who, "6th", "relative humidity") ||
        !db_col_time(s, 6, &m->mes_datetime, who, "7th", false, "%s: 7th column could not parse date string %s\n") ||
        !db_col_serial(s, 7, &m->mes_senserial, who, "8th", "sensor serial") ||
        !db_col_serial(s, 8, &m->mes_instserial, who, "9th", "instrument serial") ||
        !db_col_time(s, 9, &m->mes_senlcdate, who, "10th", true) ||
        !db_col_time(s, 10, &m->mes_inslcdate, who, "11th", false))
        return -1;
    return 0;
}

int scanHumidityMeasTree(int64_t node_id, const char* path) { return meas_scan(HUMIDITY, __func__, node_id, path); }

int scanHumidityMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(HUMIDITY, __func__, node_id, t, path);
}

int getHumidityMeasFromTree(int64_t node_id, int order, const char* path, HumidityMeasurement* m)
{
    return meas_get_nth(HUMIDITY, __func__, node_id, order, path, m, loadHumidityMeasFromRow);
}

int getHumidityMeasListOfNode(int64_t node_id, const char* path, const std::function<bool(const HumidityMeasurement&)>& take)
{
    return meas_each_of_node(HUMIDITY, __func__, node_id, path, loadHumidityMeasFromRow, take);
}

int getHumidityMeasurement(int64_t node_id, const char* path, HumidityMeasurement* m)
{
    return meas_get_single(HUMIDITY, __func__, "node_id", node_id, path, m, loadHumidityMeasFromRow);
}

int MeasHumidity_GetTotal(const char* path) { return meas_total(HUMIDITY, __func__, path); }

int MeasHumidity_RemoveFromTree(int64_t mes_id, const char* path)
{
    return meas_remove(HUMIDITY, __func__, mes_id, path);
}

int printHumidityMeasurement(HumidityMeasurement m)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(m.mes_datetime, when);
    printf("ID %" PRId64 " ", m.mes_id);
    printf("nodeID %" PRId64 " ", m.node_id);
    printf("rms %f ", static_cast<double>(m.mes_rms));
    printf("peak %f ", static_cast<double>(m.mes_peak));
    printf("datetime %s ", when);
    printf("\n");
    return 0;
}

int createHumidityMeasurement(HumidityMeasurement m, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE], calibration[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(m.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", __func__, when, rc);
        return -1;
    }
    (void)convertTimestampToString(db_calibration_date(), calibration);
    char dry[64], relative[64];
    char sql[500];
    bool fits = db_format(sql, sizeof sql,
                          "insert into tbl_tran_measur_humiditybasic (node_id, mes_flag, mes_softid, mes_dry, "
                          "mes_relativehumidity, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
                          "mes_inslcdate) values \t( %" PRId64 ", %d, '%s', %s, %s, '%s', %d, %d, null, '%s');",
                          m.node_id, m.mes_flag, convertSoftIdToString(m.mes_softid),
                          db_real_text(dry, sizeof dry, m.mes_rms), db_real_text(relative, sizeof relative, m.mes_peak),
                          when, m.mes_senserial, m.mes_instserial, calibration);
    if (meas_run_insert(path, sql, fits) != 0)
        return -2;
    if (humiditybasic_verbose > 0)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", m.node_id, when,
               static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity));
    return 0;
}

int createHumidityMeasTable(const char* path)
{
    return meas_create_table(TABLE, path,
                             "CREATE TABLE tbl_tran_measur_humiditybasic ( mes_id INTEGER PRIMARY KEY, node_id int, "
                             "mes_flag integer, mes_softid varchar(20), mes_dry float,mes_relativehumidity "
                             "float,mes_sensivity float,mes_filter int,mes_resonant int,mes_mixer int,mes_datetime "
                             "datetime,mes_senserial FLOAT,mes_instserial FLOAT,mes_senlcdate datetime,mes_inslcdate "
                             "datetime);");
}
