// acousticextended.cpp: the acoustic measurement table.
#include "db/acousticextended.h"

#include "core/softid.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

int acousticextended_verbose = 0;
constexpr const char* TABLE = "tbl_tran_measur_acousticextended";
const MeasTable ACOUSTIC{TABLE, false, &acousticextended_verbose};

}  // namespace

int MeasAcousticExtended_LoadMeasFromRow(sqlite3_stmt* s, AcousticExtendedMeasurement* m)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 16) || !meas_col_keys(s, m, who))
        return -1;
    if (!db_col_softid(s, 3, &m->mes_softid, who, "SQLITE_TEXT") ||
        !db_col_float_strict(s, 4, &m->mes_rms, who, "5th") || !db_col_float_strict(s, 5, &m->mes_peak, who, "6th") ||
        !db_col_float_strict(s, 6, &m->mes_sensivity, who, "7th") || !db_col_int(s, 7, &m->mes_filter, who, "8th") ||
        !db_col_int(s, 8, &m->mes_resonant, who, "9th") || !db_col_int(s, 9, &m->mes_mixer, who, "10th") ||
        !db_col_time(s, 10, &m->mes_datetime, who, "11rd", false) ||
        !db_col_int(s, 11, &m->mes_senserial, who, "12th") || !db_col_int(s, 12, &m->mes_instserial, who, "13th") ||
        !db_col_time(s, 13, &m->mes_senlcdate, who, "14th", true) ||
        !db_col_time(s, 14, &m->mes_inslcdate, who, "15th", false) || !db_col_int(s, 15, &m->mes_avgrpm, who, "16th"))
        return -1;
    return 0;
}

int MeasAcousticExtended_ScanTree(int64_t node_id, const char* path)
{
    return meas_scan(ACOUSTIC, __func__, node_id, path);
}

bool MeasAcousticExtended_ScanTreeText(char* out, size_t size) { return meas_scan_text(ACOUSTIC, out, size); }

int MeasAcousticExtended_GetChildFromParent(int64_t node_id, int order, const char* path,
                                            AcousticExtendedMeasurement* m)
{
    return meas_get_nth(ACOUSTIC, __func__, node_id, order, path, m, MeasAcousticExtended_LoadMeasFromRow);
}

int MeasAcousticExtended_getItem(int64_t mes_id, const char* path, AcousticExtendedMeasurement* m)
{
    return meas_get_single(ACOUSTIC, __func__, "mes_id", mes_id, path, m, MeasAcousticExtended_LoadMeasFromRow);
}

int64_t MeasAcousticExtended_getLastAcousticExtendedID(const char* path)
{
    return meas_last_id<AcousticExtendedMeasurement>(
        __func__, "select * from tbl_tran_measur_acousticextended ORDER BY mes_id DESC;", "acoustic extended", path,
        MeasAcousticExtended_LoadMeasFromRow);
}

int MeasAcousticExtended_createMeasurement(AcousticExtendedMeasurement m, WaveFileRecord w, const char* path)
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
        ACOUSTICEXTENDED_COLUMNS " values ( %" PRId64 ", %d, '%s', %f, %f, %f, %d, %d, %d, '%s', %d, %d, null, '%s', "
                                 "%d);",
        m.node_id, m.mes_flag, softid, static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak),
        static_cast<double>(m.mes_sensivity), m.mes_filter, m.mes_resonant, m.mes_mixer, t.when, m.mes_senserial,
        m.mes_instserial, t.inslc, m.mes_avgrpm);
    // The statement run: one text, kept, the values as their texts of the
    // written-in statement cast to reals.
    char rms[64], peak[64], amp[64];
    const DbValue values[] = {db_int(m.node_id),
                              db_int(m.mes_flag),
                              db_text(softid),
                              db_level(rms, sizeof rms, m.mes_rms),
                              db_level(peak, sizeof peak, m.mes_peak),
                              db_level(amp, sizeof amp, m.mes_sensivity),
                              db_int(m.mes_filter),
                              db_int(m.mes_resonant),
                              db_int(m.mes_mixer),
                              db_text(t.when),
                              db_int(m.mes_senserial),
                              db_int(m.mes_instserial),
                              db_text(t.inslc),
                              db_int(m.mes_avgrpm)};
    const bool finite = std::isfinite(m.mes_rms) && std::isfinite(m.mes_peak) && std::isfinite(m.mes_sensivity);
    return MeasWave_storeTimedRow(who, "value", finite, path, ACOUSTICEXTENDED_INSERT, values, logged, fits, w,
                                  acousticextended_verbose);
}

int MeasAcousticExtended_PrintMeasurement(AcousticExtendedMeasurement) { return meas_print_quiet(ACOUSTIC, __func__); }

int MeasAcousticExtended_DumpTree(const char* path) { return meas_dump(ACOUSTIC, __func__, path); }

int MeasAcousticExtended_CreateFakeTree(const char* path)
{
    return MeasWave_fakeTimedRows<AcousticExtendedMeasurement>(__func__, path, MeasAcousticExtended_createMeasurement,
                                                               "acoustic extented", acousticextended_verbose);
}

int MeasAcousticExtended_CreateTable(const char* path)
{
    return meas_create_table(
        TABLE, path,
        "CREATE TABLE tbl_tran_measur_acousticextended ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag integer, "
        "mes_softid integer, mes_rms float,mes_peak float,mes_sensivity float,mes_filter int,mes_resonant "
        "int,mes_mixer int,mes_datetime datetime, mes_senserial integer, mes_instserial integer, mes_senlcdate "
        "datetime, mes_inslcdate datetime, mes_avgrpm int);");
}

int MeasAcousticExtended_DropTable(const char* path) { return meas_drop_table(TABLE, path); }
