// ultraextended.cpp: the timed ultrasound measurement table.
#include "db/ultraextended.h"

#include "core/softid.h"
#include "db/db_seam.h"
#include "db/node.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

int ultraextended_verbose = 0;
bool ultraextended_print_detail = false;  // the field lines of the print

int load_or_refuse(sqlite3_stmt* s, UltraExtendedMeasurement* m, const char* who)
{
    int rc = MeasUltraExtended_LoadMeasFromRow(s, m);
    if (rc != 0)
        printf("%s: Could not load measurement from this row (rc=%d).\n", who, rc);
    return rc;
}

}  // namespace

int MeasUltraExtended_LoadMeasFromRow(sqlite3_stmt* s, UltraExtendedMeasurement* m)
{
    const char* who = __func__;
    int cols = sqlite3_column_count(s);
    if (cols < 18) {
        printf("%s: Number of columns in node record should be >= 18 and not %d! Cannot parse correctly.\n", who, cols);
        return -1;
    }
    int32_t flag = 0;
    if (!db_col_int(s, 0, &m->mes_id, who, "1st") || !db_col_int(s, 1, &m->node_id, who, "2nd") ||
        !db_col_int(s, 2, &flag, who, "3rd"))
        return -1;
    m->mes_flag = static_cast<uint8_t>(flag);
    if (!db_col_softid(s, 3, &m->mes_softid, who, "SQLITE_TEXT"))
        return -1;
    if (!db_col_float_strict(s, 4, &m->mes_rms, who, "5th") || !db_col_float_strict(s, 5, &m->mes_peak, who, "6th") ||
        !db_col_float_strict(s, 6, &m->mes_sensivity, who, "7th"))
        return -1;
    if (!db_col_int(s, 7, &m->mes_filter, who, "8th") || !db_col_int(s, 8, &m->mes_resonant, who, "9th") ||
        !db_col_int(s, 9, &m->mes_mixer, who, "10th"))
        return -1;
    if (!db_col_time(s, 10, &m->mes_datetime, who, "11rd", false))
        return -1;
    if (!db_col_int(s, 11, &m->mes_senserial, who, "12th") || !db_col_int(s, 12, &m->mes_instserial, who, "13th"))
        return -1;
    if (!db_col_time(s, 13, &m->mes_senlcdate, who, "14th", true) ||
        !db_col_time(s, 14, &m->mes_inslcdate, who, "15th", false))
        return -1;
    if (!db_col_int(s, 15, &m->mes_avgrpm, who, "16th") || !db_col_float_strict(s, 16, &m->mes_realpeak, who, "17th") ||
        !db_col_int(s, 17, &m->mes_recordtime, who, "18th"))
        return -1;
    return 0;
}

int MeasUltraExtended_ScanTree(int64_t node_id, const char* path)
{
    const DbValue values[] = {db_int(node_id)};
    return db_count_bound_rows(path, __func__, "select * from tbl_tran_measur_ultraextended where node_id=?1;", values,
                               ultraextended_verbose);
}

int MeasUltraExtended_ScanTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(t, when);
    char sql[300];
    snprintf(sql, sizeof sql,
             "select * from tbl_tran_measur_ultraextended where node_id='%" PRId64 "' and mes_datetime>'%s';", node_id,
             when);
    return db_count_rows(path, __func__, sql, ultraextended_verbose);
}

int MeasUltraExtended_GetChildFromParent(int64_t node_id, int order, const char* path, UltraExtendedMeasurement* m)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_ultraextended where node_id='%" PRId64 "';", node_id);
    int result = 1, count = 0;
    db_each_row(c.db, __func__, sql, ultraextended_verbose, [&](sqlite3_stmt* s) {
        if (++count != order)
            return true;
        result = load_or_refuse(s, m, "MeasUltraExtended_GetChildFromParent") == 0 ? 0 : -1;
        return false;
    });
    return result;
}

int MeasUltraExtended_GetListOfNode(int64_t node_id, const char* path,
                                    const std::function<bool(const UltraExtendedMeasurement&)>& take)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_ultraextended where node_id='%" PRId64 "';", node_id);
    return db_each_loaded(c.db, __func__, sql, ultraextended_verbose, MeasUltraExtended_LoadMeasFromRow, take);
}

int MeasUltraExtended_getItem(int64_t mes_id, const char* path, UltraExtendedMeasurement* m)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_ultraextended where mes_id='%" PRId64 "';", mes_id);
    int rows = 0;
    bool refused = false;
    db_each_row(c.db, __func__, sql, ultraextended_verbose, [&](sqlite3_stmt* s) {
        if (++rows > 1) {
            printf("%s: ERROR more then one row found with ID %" PRId64 ", not unique!\n.", "MeasUltraExtended_getItem",
                   mes_id);
            return false;
        }
        refused = MeasUltraExtended_LoadMeasFromRow(s, m) != 0;
        return !refused;
    });
    return rows == 1 && !refused ? 0 : -1;
}

int MeasUltraExtended_GetTotal(const char* path)
{
    DbConnection c(path);
    return db_count_value(c.db, __func__, "select COUNT(*) from tbl_tran_measur_ultraextended;", ultraextended_verbose);
}

int64_t MeasUltraExtended_getLastUltraExtendedID(const char* path)
{
    return meas_last_id<UltraExtendedMeasurement>(__func__,
                                                  "select * from tbl_tran_measur_ultraextended ORDER BY mes_id DESC;",
                                                  "ultrasound extended", path, MeasUltraExtended_LoadMeasFromRow);
}

void CorrectOrvask5ParametersExt(UltraExtendedMeasurement* m)
{
    if (m->mes_softid == 0x020B || m->mes_softid == 0x030B) {
        m->mes_mixer = 2;
        m->mes_resonant = 38460;
    }
}

int MeasUltraExtended_createMeasurement(UltraExtendedMeasurement m, WaveFileRecord w, const char* path)
{
    const char* who = __func__;
    TimedRowTimes t;
    if (MeasWave_timedRowTimes(who, m.mes_datetime, m.mes_senlcdate, m.mes_inslcdate, &t) != 0)
        return -1;
    CorrectOrvask5ParametersExt(&m);

    char sql[1024];
    bool fits = db_format(
        sql, sizeof sql,
        "insert into tbl_tran_measur_ultraextended (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
        "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
        "mes_instserial, mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_realpeak, mes_recordtime) "
        "values ( %" PRId64 ", %d, '%s', %.3f, %.3f, %.3f, %d, %d, %d, '%s', %d, %d, null, '%s', %d, %f, %d);",
        m.node_id, m.mes_flag, convertSoftIdToString(m.mes_softid), static_cast<double>(m.mes_rms),
        static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity), m.mes_filter, m.mes_resonant,
        m.mes_mixer, t.when, m.mes_senserial, m.mes_instserial, t.inslc, m.mes_avgrpm,
        static_cast<double>(m.mes_realpeak), m.mes_recordtime);
    const bool finite = std::isfinite(m.mes_rms) && std::isfinite(m.mes_peak) && std::isfinite(m.mes_sensivity) &&
        std::isfinite(m.mes_realpeak);
    return MeasWave_storeTimedRow(who, "level", finite, path, sql, fits, w, ultraextended_verbose);
}

int MeasUltraExtended_RemoveFromTree(int64_t mes_id, int64_t node_id, const char* path)
{
    char sql[100];
    snprintf(sql, sizeof sql, "delete from tbl_tran_measur_ultraextended where mes_id='%" PRId64 "';", mes_id);
    printf("%s: entering (qry=%s).\n", __func__, sql);
    int result;
    {
        DbConnection c(path);
        if (!c.db)
            return -100;
        result = db_step_once(c.db, __func__, sql);
    }
    (void)MeasWave_RemoveFromTreeOnExtID(mes_id, node_id, path);
    return result;
}

int MeasUltraExtended_PrintMeasurement(UltraExtendedMeasurement m)
{
    if (!ultraextended_print_detail)
        return 0;
    char t1[TIMESTAMP_TEXT_SIZE], t2[TIMESTAMP_TEXT_SIZE], t3[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(m.mes_datetime, t1);
    (void)convertTimestampToString(m.mes_senlcdate, t2);
    (void)convertTimestampToString(m.mes_inslcdate, t3);
    printf("ID %" PRId64 " nodeID %" PRId64
           " flag %c softID 0x%04x rms %f peak %f sensitivity %f filter %d resonant %d mixer %d"
           "datetime %s senscal %dinstcal %dsensorcal %s instcal %s avgrpm %d\n",
           m.mes_id, m.node_id, m.mes_flag, m.mes_softid, static_cast<double>(m.mes_rms),
           static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity), m.mes_filter, m.mes_resonant,
           m.mes_mixer, t1, m.mes_senserial, m.mes_instserial, t2, t3, m.mes_avgrpm);
    return 0;
}

int MeasUltraExtended_DumpTree(const char* path)
{
    DbConnection c(path);
    return db_dump_rows(c.db, __func__, "select * from tbl_tran_measur_ultraextended;", ultraextended_verbose);
}

int MeasUltraExtended_CreateFakeTree(const char* path)
{
    constexpr int MAX_NODES = 50;
    int64_t ids[MAX_NODES];
    int total = 0;
    int fetched = getAllEPNodes(&total, MAX_NODES, ids, path);
    if (fetched < 0) {
        printf("%s: error getting all EP nodes (rc = %d)!\n", __func__, fetched);
        return -1;
    }
    if (total > fetched)
        printf("%s: found %d EP nodeIDs but retrieved %d: ", __func__, total, fetched);
    if (fetched == 0) {
        printf("Cannot generate measurements because there are no endpoint nodes.\n");
        return -1;
    }
    for (int i = 0; i < 19; ++i) {
        UltraExtendedMeasurement m{};
        m.node_id = ids[random_int_1_to_n(fetched) - 1];
        m.mes_flag = 1;
        m.mes_softid = 0x0305;
        m.mes_rms = random_decimal(1000.0f);
        m.mes_peak = random_decimal(1000.0f);
        m.mes_sensivity = random_decimal(1000.0f);
        m.mes_filter = 2000;
        m.mes_resonant = 40000;
        m.mes_mixer = 38400;
        char when[40];
        int year = 5 + random_int_1_to_n(2);
        int month = random_int_1_to_n(12), day = random_int_1_to_n(30), hour = random_int_1_to_n(23);
        int minute = random_int_1_to_n(59), second = random_int_1_to_n(59);
        snprintf(when, sizeof when, "200%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        (void)convertStringToTimestamp(&m.mes_datetime, when);
        (void)convertStringToTimestamp(&m.mes_senlcdate, "2008-01-01 0:0:2");
        (void)convertStringToTimestamp(&m.mes_inslcdate, "2008-01-01 0:0:3");
        if (MeasUltraExtended_createMeasurement(m, MeasWave_demoRecording(m.node_id), path) != 0) {
            printf("insert ultraextented query failed.\n");
            return -2;
        }
    }
    return 0;
}

int MeasUltraExtended_CreateTable(const char* path)
{
    if (run_query_database(path,
                           "CREATE TABLE tbl_tran_measur_ultraextended ( mes_id INTEGER PRIMARY KEY, node_id "
                           "int, mes_flag integer, mes_softid integer, mes_rms float,mes_peak float,mes_sensivity "
                           "float,mes_filter int,mes_resonant int,mes_mixer int,mes_datetime datetime, "
                           "mes_senserial integer, mes_instserial integer, mes_senlcdate datetime, mes_inslcdate "
                           "datetime, mes_avgrpm int, mes_realpeak float, mes_recordtime int);") != 0) {
        printf("table tbl_tran_measur_ultraextended not created.\n");
        return -1;
    }
    printf("table tbl_tran_measur_ultraextended created.\n");
    return 0;
}

int MeasUltraExtended_DropTable(const char* path)
{
    if (run_query_database(path, "DROP TABLE tbl_tran_measur_ultraextended;") != 0) {
        printf("table tbl_tran_measur_ultraextended not deleted.\n");
        return -1;
    }
    printf("table tbl_tran_measur_ultraextended deleted.\n");
    return 0;
}
