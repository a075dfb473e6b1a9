// massflowbasic.cpp: the mass flow measurement table.
#include "db/massflowbasic.h"

#include "db/db_seam.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"
#include "measure/softid.h"

#include <cinttypes>
#include <cstdio>

namespace {

int massflowbasic_verbose = 0;
constexpr const char* TABLE = "tbl_tran_measur_massflowbasic";
const MeasTable MT{TABLE, true, &massflowbasic_verbose};

}  // namespace

int loadmassflowMeasFromRow(sqlite3_stmt* s, MassflowMeasurement* m)
{
    const char* who = __func__;
    int cols = sqlite3_column_count(s);
    if (cols != 10) {
        printf("%s: Number of columns in node record should be 10 and not %d! Cannot parse correctly.\n", who, cols);
        return -1;
    }
    int32_t flag = 0;
    if (!db_col_int(s, 0, &m->mes_id, who, "1st") || !db_col_int(s, 1, &m->node_id, who, "2nd") ||
        !db_col_int(s, 2, &flag, who, "3rd"))
        return -1;
    m->mes_flag = static_cast<uint8_t>(flag);
    if (!db_col_softid(s, 3, &m->mes_softid, who, "TEXT") ||
        !db_col_float_lenient(s, 4, &m->mes_rms, who, "5th", "rms") ||
        !db_col_time(s, 5, &m->mes_datetime, who, "6th", false, "%s: 6th column could not parse date string %s\n"))
        return -1;
    return 0;
}

int scanmassflowMeasTree(int64_t node_id, const char* path) { return meas_scan(MT, __func__, node_id, path); }

int scanmassflowMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(MT, __func__, node_id, t, path);
}

int getmassflowMeasFromTree(int64_t node_id, int order, const char* path, MassflowMeasurement* m)
{
    return meas_get_nth(MT, __func__, node_id, order, path, m, loadmassflowMeasFromRow);
}

int getmassflowMeasListOfNode(int64_t node_id, const char* path, const std::function<bool(const MassflowMeasurement&)>& take)
{
    return meas_each_of_node(MT, __func__, node_id, path, loadmassflowMeasFromRow, take);
}

int getmassflowMeasurement(int64_t node_id, const char* path, MassflowMeasurement* m)
{
    return meas_get_single(MT, __func__, "node_id", node_id, path, m, loadmassflowMeasFromRow);
}

int MeasmassflowBasic_GetTotal(const char* path) { return meas_total(MT, __func__, path); }

int MeasmassflowBasic_RemoveFromTree(int64_t mes_id, const char* path) { return meas_remove(MT, __func__, mes_id, path); }

int printmassflowMeasurement(MassflowMeasurement m)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(m.mes_datetime, when);
    printf("ID %" PRId64 " ", m.mes_id);
    printf("nodeID %" PRId64 " ", m.node_id);
    printf("rms %f ", static_cast<double>(m.mes_rms));
    printf("datetime %s ", when);
    printf("\n");
    return 0;
}

int createmassflowMeasurement(MassflowMeasurement m, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE], calibration[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(m.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", __func__, when, rc);
        return -1;
    }
    (void)convertTimestampToString(db_calibration_date(), calibration);
    char rms[64];
    char sql[500];
    bool fits = db_format(sql, sizeof sql,
                          "insert into tbl_tran_measur_massflowbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, "
                          "mes_senserial, mes_instserial, mes_senlcdate, mes_inslcdate) values ( %" PRId64 ", %d, '%s', %s, "
                          "'%s', %d, %d, null, '%s');",
                          m.node_id, m.mes_flag, convertSoftIdToString(m.mes_softid),
                          db_real_text(rms, sizeof rms, m.mes_rms), when, m.mes_senserial, m.mes_instserial,
                          calibration);
    printf("%s", sql);
    if (meas_run_insert(path, sql, fits) != 0)
        return -2;
    if (massflowbasic_verbose > 0)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", m.node_id, when,
               static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity));
    return 0;
}

int dumpmassflowMeasTree(const char* path) { return meas_dump(MT, __func__, path); }

int createmassflowMeasTable(const char* path)
{
    return meas_create_table(TABLE, path,
                             "CREATE TABLE tbl_tran_measur_massflowbasic ( mes_id INTEGER PRIMARY KEY, node_id int, "
                             "mes_flag integer, mes_softid varchar(20), mes_rms float, mes_datetime datetime);");
}

int createFakemassflowMeasTree(int, const char* path)
{
    if (meas_fake_table(TABLE, path, createmassflowMeasTable) != 0)
        return -1;
    int64_t ids[50];
    int n = meas_fake_nodes(__func__, path, ids, 50);
    if (n < 0)
        return -1;
    for (int i = 0; i < 19; ++i) {
        MassflowMeasurement m{};
        m.node_id = ids[random_int_1_to_n(n) - 1];
        m.mes_flag = 1;
        m.mes_softid = 0x0205;
        m.mes_rms = random_decimal(100.0f);
        m.mes_datetime = meas_fake_time();
        if (createmassflowMeasurement(m, path) != 0) {
            printf("insert query failed.\n");
            return -2;
        }
        if (massflowbasic_verbose > 0)
            printf("%s: insert measurement connected to NodeID %" PRId64 " ok.\n", __func__, m.node_id);
    }
    return 0;
}
