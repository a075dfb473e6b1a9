// tempbasic.cpp: the temperature measurement table.
#include "db/tempbasic.h"

#include "db/db_seam.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"
#include "measure/softid.h"

#include <cinttypes>
#include <cstdio>

namespace {

int tempbasic_verbose = 0;
constexpr const char* TABLE = "tbl_tran_measur_tempbasic";
const MeasTable TEMP{TABLE, false, &tempbasic_verbose};

}  // namespace

int loadTempMeasFromRow(sqlite3_stmt* s, TempMeasurement* m)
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
        !db_col_time(s, 5, &m->mes_datetime, who, "6th", false, "%s: 6th column could not parse date string %s\n") ||
        !db_col_float_lenient(s, 10, &m->mes_emissivity, who, "11th", "emissivity"))
        return -1;
    return 0;
}

int scanTempMeasTree(int64_t node_id, const char* path) { return meas_scan(TEMP, __func__, node_id, path); }

int scanTempMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(TEMP, __func__, node_id, t, path);
}

int getTempMeasFromTree(int64_t node_id, int order, const char* path, TempMeasurement* m)
{
    return meas_get_nth(TEMP, __func__, node_id, order, path, m, loadTempMeasFromRow);
}

int getTempMeasListOfNode(int64_t node_id, const char* path, const std::function<bool(const TempMeasurement&)>& take)
{
    return meas_each_of_node(TEMP, __func__, node_id, path, loadTempMeasFromRow, take);
}

int getTempMeasurement(int64_t node_id, const char* path, TempMeasurement* m)
{
    return meas_get_single(TEMP, __func__, "node_id", node_id, path, m, loadTempMeasFromRow);
}

int MeasTempBasic_GetTotal(const char* path) { return meas_total(TEMP, __func__, path); }

int MeasTempBasic_RemoveFromTree(int64_t mes_id, const char* path) { return meas_remove(TEMP, __func__, mes_id, path); }

int printTempMeasurement(TempMeasurement m)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(m.mes_datetime, when);
    printf("ID %" PRId64 " ", m.mes_id);
    printf("nodeID %" PRId64 " ", m.node_id);
    printf("rms %f ", static_cast<double>(m.mes_rms));
    printf("emissivity %f ", static_cast<double>(m.mes_emissivity));
    printf("datetime %s ", when);
    printf("\n");
    return 0;
}

int createTempMeasurement(TempMeasurement m, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE], calibration[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(m.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", __func__, when, rc);
        return -1;
    }
    (void)convertTimestampToString(db_calibration_date(), calibration);
    char rms[64], emissivity[64];
    char sql[500];
    bool fits = db_format(sql, sizeof sql,
                          "insert into tbl_tran_measur_tempbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, "
                          "mes_senserial, mes_instserial, mes_senlcdate, mes_inslcdate, mes_emissivity) values ( %" PRId64 ", "
                          "%d, '%s', %s, '%s', %d, %d, null, '%s', %s);",
                          m.node_id, m.mes_flag, convertSoftIdToString(m.mes_softid),
                          db_real_text(rms, sizeof rms, m.mes_rms), when, m.mes_senserial, m.mes_instserial,
                          calibration, db_real_text(emissivity, sizeof emissivity, m.mes_emissivity));
    if (meas_run_insert(path, sql, fits) != 0)
        return -2;
    if (tempbasic_verbose > 0)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", m.node_id, when,
               static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity));
    return 0;
}

int dumpTempMeasTree(const char* path) { return meas_dump(TEMP, __func__, path); }

int createTempMeasTable(const char* path)
{
    return meas_create_table(TABLE, path,
                             "CREATE TABLE tbl_tran_measur_tempbasic ( mes_id INTEGER PRIMARY KEY, node_id int, "
                             "mes_flag integer, mes_softid varchar(20), mes_rms float, mes_datetime datetime, "
                             "mes_emissivity float);");
}

int createFakeTempMeasTree(int, const char* path)
{
    if (meas_fake_table(TABLE, path, createTempMeasTable) != 0)
        return -1;
    int64_t ids[50];
    int n = meas_fake_nodes(__func__, path, ids, 50);
    if (n < 0)
        return -1;
    for (int i = 0; i < 19; ++i) {
        TempMeasurement m{};
        m.node_id = ids[random_int_1_to_n(n) - 1];
        m.mes_flag = 1;
        m.mes_softid = 0x0205;
        m.mes_rms = random_decimal(100.0f);
        m.mes_datetime = meas_fake_time();
        if (createTempMeasurement(m, path) != 0) {
            printf("insert query failed.\n");
            return -2;
        }
        if (tempbasic_verbose > 0)
            printf("%s: insert measurement connected to NodeID %" PRId64 " ok.\n", __func__, m.node_id);
    }
    return 0;
}
