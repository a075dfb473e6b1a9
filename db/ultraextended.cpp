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
constexpr const char* TABLE = "tbl_tran_measur_ultraextended";
const MeasTable ULTRAEXTENDED{TABLE, false, &ultraextended_verbose};

}  // namespace

int MeasUltraExtended_LoadMeasFromRow(sqlite3_stmt* s, UltraExtendedMeasurement* m)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 18, true) || !meas_col_keys(s, m, who))
        return -1;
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
    return meas_scan(ULTRAEXTENDED, __func__, node_id, path);
}

bool MeasUltraExtended_ScanTreeText(char* out, size_t size) { return meas_scan_text(ULTRAEXTENDED, out, size); }

int MeasUltraExtended_ScanTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(ULTRAEXTENDED, __func__, node_id, t, path);
}

int MeasUltraExtended_GetChildFromParent(int64_t node_id, int order, const char* path, UltraExtendedMeasurement* m)
{
    return meas_get_nth(ULTRAEXTENDED, __func__, node_id, order, path, m, MeasUltraExtended_LoadMeasFromRow);
}

int MeasUltraExtended_GetListOfNode(int64_t node_id, const char* path,
                                    const std::function<bool(const UltraExtendedMeasurement&)>& take)
{
    return meas_each_of_node(ULTRAEXTENDED, __func__, node_id, path, MeasUltraExtended_LoadMeasFromRow, take);
}

int MeasUltraExtended_getItem(int64_t mes_id, const char* path, UltraExtendedMeasurement* m)
{
    return meas_get_single(ULTRAEXTENDED, __func__, "mes_id", mes_id, path, m, MeasUltraExtended_LoadMeasFromRow);
}

int MeasUltraExtended_GetTotal(const char* path) { return meas_total(ULTRAEXTENDED, __func__, path); }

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

    char softid[SOFTID_TEXT_SIZE];
    snprintf(softid, sizeof softid, "%s", convertSoftIdToString(m.mes_softid));
    char logged[1024];
    bool fits = db_format(
        logged, sizeof logged,
        ULTRAEXTENDED_COLUMNS "values ( %" PRId64 ", %d, '%s', %.3f, %.3f, %.3f, %d, %d, %d, '%s', %d, %d, null, "
                              "'%s', %d, %f, %d);",
        m.node_id, m.mes_flag, softid, static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak),
        static_cast<double>(m.mes_sensivity), m.mes_filter, m.mes_resonant, m.mes_mixer, t.when, m.mes_senserial,
        m.mes_instserial, t.inslc, m.mes_avgrpm, static_cast<double>(m.mes_realpeak), m.mes_recordtime);
    // The statement run: one text, kept, the levels as their texts of the
    // written-in statement cast to reals.
    char rms[64], peak[64], amp[64], realpeak[64];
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
                              db_level(realpeak, sizeof realpeak, m.mes_realpeak),
                              db_int(m.mes_recordtime)};
    const bool finite = std::isfinite(m.mes_rms) && std::isfinite(m.mes_peak) && std::isfinite(m.mes_sensivity) &&
        std::isfinite(m.mes_realpeak);
    return MeasWave_storeTimedRow(who, "level", finite, path, ULTRAEXTENDED_INSERT, values, logged, fits, w,
                                  ultraextended_verbose);
}

int MeasUltraExtended_RemoveFromTree(int64_t mes_id, int64_t node_id, const char* path)
{
    int result = meas_remove(ULTRAEXTENDED, __func__, mes_id, path);
    if (result == -100)
        return -100;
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

int MeasUltraExtended_DumpTree(const char* path) { return meas_dump(ULTRAEXTENDED, __func__, path); }

int MeasUltraExtended_CreateFakeTree(const char* path)
{
    return meas_fake_rows(__func__, path, [&](int64_t node_id) {
        UltraExtendedMeasurement m{};
        m.node_id = node_id;
        m.mes_flag = 1;
        m.mes_softid = 0x0305;
        m.mes_rms = random_decimal(1000.0f);
        m.mes_peak = random_decimal(1000.0f);
        m.mes_sensivity = random_decimal(1000.0f);
        m.mes_filter = 2000;
        m.mes_resonant = 40000;
        m.mes_mixer = 38400;
        m.mes_datetime = meas_fake_time();
        (void)convertStringToTimestamp(&m.mes_senlcdate, "2008-01-01 0:0:2");
        (void)convertStringToTimestamp(&m.mes_inslcdate, "2008-01-01 0:0:3");
        if (MeasUltraExtended_createMeasurement(m, MeasWave_demoRecording(m.node_id), path) != 0) {
            printf("insert ultraextented query failed.\n");
            return -2;
        }
        return 0;
    });
}

int MeasUltraExtended_CreateTable(const char* path)
{
    return meas_create_table(TABLE, path,
                             "CREATE TABLE tbl_tran_measur_ultraextended ( mes_id INTEGER PRIMARY KEY, node_id "
                             "int, mes_flag integer, mes_softid integer, mes_rms float,mes_peak float,mes_sensivity "
                             "float,mes_filter int,mes_resonant int,mes_mixer int,mes_datetime datetime, "
                             "mes_senserial integer, mes_instserial integer, mes_senlcdate datetime, mes_inslcdate "
                             "datetime, mes_avgrpm int, mes_realpeak float, mes_recordtime int);");
}

int MeasUltraExtended_DropTable(const char* path) { return meas_drop_table(TABLE, path); }
