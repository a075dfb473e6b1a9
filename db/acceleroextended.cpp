// acceleroextended.cpp: the timed accelerometer measurement table.
#include "db/acceleroextended.h"

#include "core/softid.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

int acceleroextended_verbose = 0;
constexpr const char* TABLE = "tbl_tran_measur_acceleroextended";
const MeasTable ACCELERO{TABLE, false, &acceleroextended_verbose};

}  // namespace

int MeasAcceleroExtended_LoadMeasFromRow(sqlite3_stmt* s, AcceleroExtendedMeasurement* m)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 18, true) || !meas_col_keys(s, m, who))
        return -1;
    if (!db_col_softid(s, 3, &m->mes_softid, who, "SQLITE_TEXT") ||
        !db_col_float_strict(s, 4, &m->mes_rms, who, "5th") ||
        !db_col_float_strict(s, 5, &m->mes_realpeak, who, "6th") ||
        !db_col_float_strict(s, 6, &m->mes_sensivity, who, "7th") || !db_col_int(s, 7, &m->mes_filter, who, "8th") ||
        !db_col_int(s, 8, &m->mes_resonant, who, "9th") || !db_col_int(s, 9, &m->mes_mixer, who, "10th") ||
        !db_col_time(s, 10, &m->mes_datetime, who, "11rd", false) ||
        !db_col_int(s, 11, &m->mes_senserial, who, "12th") || !db_col_int(s, 12, &m->mes_instserial, who, "13th") ||
        !db_col_time(s, 13, &m->mes_senlcdate, who, "14th", true) ||
        !db_col_time(s, 14, &m->mes_inslcdate, who, "15th", false) || !db_col_int(s, 15, &m->mes_avgrpm, who, "16th") ||
        !db_col_int(s, 16, &m->mes_recordtime, who, "17th") || !db_col_float_strict(s, 17, &m->mes_speed, who, "18th"))
        return -1;
    return 0;
}

int MeasAcceleroExtended_ScanTree(int64_t node_id, const char* path)
{
    return meas_scan(ACCELERO, __func__, node_id, path);
}

bool MeasAcceleroExtended_ScanTreeText(char* out, size_t size) { return meas_scan_text(ACCELERO, out, size); }

int MeasAcceleroExtended_ScanTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(ACCELERO, __func__, node_id, t, path);
}

int MeasAcceleroExtended_GetChildFromParent(int64_t node_id, int order, const char* path,
                                            AcceleroExtendedMeasurement* m)
{
    return meas_get_nth(ACCELERO, __func__, node_id, order, path, m, MeasAcceleroExtended_LoadMeasFromRow);
}

int MeasAcceleroExtended_GetListOfNode(int64_t node_id, const char* path,
                                       const std::function<bool(const AcceleroExtendedMeasurement&)>& take)
{
    return meas_each_of_node(ACCELERO, __func__, node_id, path, MeasAcceleroExtended_LoadMeasFromRow, take);
}

int MeasAcceleroExtended_getItem(int64_t mes_id, const char* path, AcceleroExtendedMeasurement* m)
{
    return meas_get_single(ACCELERO, __func__, "mes_id", mes_id, path, m, MeasAcceleroExtended_LoadMeasFromRow);
}

int MeasAcceleroExtended_GetTotal(const char* path) { return meas_total(ACCELERO, __func__, path); }

int64_t MeasAcceleroExtended_getLastUltraExtendedID(const char* path)
{
    return meas_last_id<AcceleroExtendedMeasurement>(
        __func__, "select * from tbl_tran_measur_acceleroextended ORDER BY mes_id DESC;", "ultrasound extended", path,
        MeasAcceleroExtended_LoadMeasFromRow);
}

int MeasAcceleroExtended_RemoveFromTree(int64_t mes_id, int64_t node_id, const char* path)
{
    int result = meas_remove(ACCELERO, __func__, mes_id, path);
    if (result == -100)
        return -100;
    (void)MeasWave_RemoveFromTreeOnExtID(mes_id, node_id, path);
    return result;
}

int MeasAcceleroExtended_PrintMeasurement(AcceleroExtendedMeasurement) { return meas_print_quiet(ACCELERO, __func__); }

int MeasAcceleroExtended_createMeasurement(AcceleroExtendedMeasurement m, WaveFileRecord w, const char* path)
{
    const char* who = __func__;
    TimedRowTimes t;
    if (MeasWave_timedRowTimes(who, m.mes_datetime, m.mes_senlcdate, m.mes_inslcdate, &t) != 0)
        return -1;
    char softid[SOFTID_TEXT_SIZE];
    snprintf(softid, sizeof softid, "%s", convertSoftIdToString(m.mes_softid));
    char logged[500];
    bool fits = db_format(
        logged, sizeof logged,
        ACCELEROEXTENDED_COLUMNS " values ( %" PRId64 ", %d, '%s', %.3f, %.3f, %.3f, %d, %d, %d, '%s', %d, %d, null, "
                                 "'%s', %d, %d, %.3f);",
        m.node_id, m.mes_flag, softid, static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak),
        static_cast<double>(m.mes_sensivity), m.mes_filter, m.mes_resonant, m.mes_mixer, t.when, m.mes_senserial,
        m.mes_instserial, t.inslc, m.mes_avgrpm, m.mes_recordtime, static_cast<double>(m.mes_speed));
    // The statement run: one text, kept, the values as their texts of the
    // written-in statement cast to reals.
    char rms[64], peak[64], amp[64], speed[64];
    const DbValue values[] = {db_int(m.node_id),
                              db_int(m.mes_flag),
                              db_text(softid),
                              db_level_decimals(rms, sizeof rms, m.mes_rms, 3),
                              db_level_decimals(peak, sizeof peak, m.mes_peak, 3),
                              db_level_decimals(amp, sizeof amp, m.mes_sensivity, 3),
                              db_int(m.mes_filter),
                              db_int(m.mes_resonant),
                              db_int(m.mes_mixer),
                              db_text(t.when),
                              db_int(m.mes_senserial),
                              db_int(m.mes_instserial),
                              db_text(t.inslc),
                              db_int(m.mes_avgrpm),
                              db_int(m.mes_recordtime),
                              db_level_decimals(speed, sizeof speed, m.mes_speed, 3)};
    const bool finite = std::isfinite(m.mes_rms) && std::isfinite(m.mes_peak) && std::isfinite(m.mes_sensivity) &&
        std::isfinite(m.mes_speed);
    return MeasWave_storeTimedRow(who, "value", finite, path, ACCELEROEXTENDED_INSERT, values, logged, fits, w,
                                  acceleroextended_verbose);
}

int MeasAcceleroExtended_DumpTree(const char* path) { return meas_dump(ACCELERO, __func__, path); }

int MeasAcceleroExtended_CreateFakeTree(int, const char* path)
{
    return MeasWave_fakeTimedRows<AcceleroExtendedMeasurement>(
        __func__, path, MeasAcceleroExtended_createMeasurement, "ultraextented", acceleroextended_verbose,
        [](AcceleroExtendedMeasurement* m) { m->mes_speed = random_decimal(1000.0f); });
}

int MeasAcceleroExtended_CreateTable(const char* path)
{
    return meas_create_table(
        TABLE, path,
        "CREATE TABLE tbl_tran_measur_acceleroextended ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag integer, "
        "mes_softid integer, mes_rms float,mes_realpeak float,mes_sensivity float,mes_filter int,mes_resonant "
        "int,mes_mixer int,mes_datetime datetime, mes_senserial integer, mes_instserial integer, mes_senlcdate "
        "datetime, mes_inslcdate datetime, mes_avgrpm int, mes_recordtime int);");
}

int MeasAcceleroExtended_DropTable(const char* path) { return meas_drop_table(TABLE, path); }
