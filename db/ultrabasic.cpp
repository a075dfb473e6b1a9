// ultrabasic.cpp: the basic ultrasound measurement table.
#include "db/ultrabasic.h"

#include "core/checkedcast.h"
#include "core/softid.h"
#include "db/db_seam.h"
#include "db/node.h"
#include "db/table_rows.h"
#include "db/timestamp.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int ultrabasic_verbose = 0;
constexpr const char* TABLE = ULTRABASIC_TABLE;
// Rows of flag 3 are left out of the reads by point, which read the 18
// columns of the loader.
constexpr int COLUMNS_READ = 18;
const MeasTable ULTRABASIC{TABLE, false, &ultrabasic_verbose, " and mes_flag<>3", COLUMNS_READ};

}  // namespace

// ---- Load row ---------------------------------------------------------------------------

int loadUltraBasicMeasFromRow(sqlite3_stmt* s, UltraBasicMeasurement* m)
{
    const char* who = __func__;
    if (ultrabasic_verbose >= 2)
        printf("%s: entering.\n", who);
    if (!db_col_count(s, who, COLUMNS_READ, true) || !meas_col_keys(s, m, who) ||
        !db_col_softid(s, 3, &m->mes_softid, who, "TEXT"))
        return -1;
    if (!db_col_float_lenient(s, 4, &m->mes_rms, who, "5th", "rms") ||
        !db_col_float_lenient(s, 5, &m->mes_peak, who, "6th", "peak") ||
        !db_col_float_lenient(s, 6, &m->mes_sensivity, who, "7th", "sensivity"))
        return -1;
    if (!db_col_int_not_negative(s, 7, &m->mes_filter, who, "8th") ||
        !db_col_int_not_negative(s, 8, &m->mes_resonant, who, "9th") ||
        !db_col_int_not_negative(s, 9, &m->mes_mixer, who, "10th"))
        return -1;

    if (!db_col_time(s, 10, &m->mes_datetime, who, "11rd", false, "%s: 11th colunm could not parse date string %s\n"))
        return -1;
    if (!db_col_serial(s, 11, &m->mes_senserial, who, "12th", "sensor serial") ||
        !db_col_serial(s, 12, &m->mes_instserial, who, "13th", "instrument serial"))
        return -1;
    if (!db_col_time(s, 13, &m->mes_senlcdate, who, "14th", true) ||
        !db_col_time(s, 14, &m->mes_inslcdate, who, "15th", false))
        return -1;
    if (!db_col_float_lenient(s, 15, &m->mes_realpeak, who, "16th", "real peak"))
        return -1;
    if (!db_col_int(s, 16, &m->mes_recordtime, who, "17th") || !db_col_int(s, 17, &m->mes_samplerate, who, "18th"))
        return -1;
    if (ultrabasic_verbose >= 2)
        printf("%s: exiting.\n", who);
    return 0;
}

// ---- Reads --------------------------------------------------------------------------------

int scanUltraBasicMeasTree(int64_t node_id, const char* path) { return meas_scan(ULTRABASIC, __func__, node_id, path); }

bool scanUltraBasicMeasTreeText(char* out, size_t size) { return meas_scan_text(ULTRABASIC, out, size); }

int scanUltraBasicMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(ULTRABASIC, __func__, node_id, t, path);
}

int getUltraBasicMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m)
{
    return meas_get_nth(ULTRABASIC, __func__, node_id, n, path, m, loadUltraBasicMeasFromRow);
}

int getUltraBasicMeasListOfNode(int64_t node_id, const char* path,
                                const std::function<bool(const UltraBasicMeasurement&)>& take)
{
    return meas_each_of_node(ULTRABASIC, __func__, node_id, path, loadUltraBasicMeasFromRow, take);
}

int getUltraBasicMeasurement(int64_t mes_id, const char* path, UltraBasicMeasurement* m)
{
    return meas_get_single(ULTRABASIC, __func__, "mes_id", mes_id, path, m, loadUltraBasicMeasFromRow);
}

int MeasUltraBasic_GetTotal(const char* path) { return meas_total(ULTRABASIC, __func__, path); }

int dumpUltraBasicMeasTree(const char* path) { return meas_dump(ULTRABASIC, __func__, path); }

int printUltraBasicMeasurement(UltraBasicMeasurement) { return meas_print_quiet(ULTRABASIC, __func__); }

int PrintEPNodeTree(int64_t node_id, const char* path)
{
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0) {
        printf("table did not exist.\n");
        return -1;
    }
    int n = scanUltraBasicMeasTree(node_id, path);
    ++node_print_depth;
    for (int i = 1; i <= n; ++i) {
        UltraBasicMeasurement m{};
        for (int t = 0; t < node_print_depth; ++t)
            printf("\t");
        if (getUltraBasicMeasFromTree(node_id, i, path, &m) == 0) {
            printf("%s: found in nodeID %" PRId64 " measurement : ", __func__, node_id);
            (void)printUltraBasicMeasurement(m);
            printf("\n");
        } else {
            printf("Could not get measurement from tree.\n");
        }
    }
    --node_print_depth;
    return 0;
}

int PrintNodeMeasTree(int64_t parent_id, const char* path)
{
    const char* who = __func__;
    return node_walk_children(
        parent_id, path, [](int) { return true; },
        [&](const NodeRecord& child) {
            printf("%s: found in parent %" PRId64 ": ", who, parent_id);
            (void)printNode(child);
            printf("\n");
            if (child.node_key == TreeNode)
                (void)PrintNodeMeasTree(child.node_id, path);
            else if (child.node_key == EndPointNode)
                (void)PrintEPNodeTree(child.node_id, path);
        });
}

// ---- Writes ---------------------------------------------------------------------------------

void CorrectOrvask5ParametersBasic(UltraBasicMeasurement* m)
{
    if (m->mes_softid == 0x020B || m->mes_softid == 0x030B) {
        m->mes_mixer = 2;
        m->mes_resonant = 38460;
    }
}

int createUltraBasicMeasurement(UltraBasicMeasurement m, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(m.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", __func__, when, rc);
        return -1;
    }
    char calibration[TIMESTAMP_TEXT_SIZE];
    if (convertTimestampToString(db_calibration_date(), calibration) != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", __func__, calibration, -1);
        return -1;
    }
    CorrectOrvask5ParametersBasic(&m);

    bool lubrication =
        get_column_pos(path, TABLE, "mes_grease_id") >= 0 && m.mes_grease_id > 0 && db_survey_active() != 0;
    char softid[SOFTID_TEXT_SIZE];
    snprintf(softid, sizeof softid, "%s", convertSoftIdToString(m.mes_softid));
    char rms[64], peak[64], amp[64], realpeak[64];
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
                              db_level(realpeak, sizeof realpeak, m.mes_realpeak),
                              db_int(m.mes_recordtime),
                              db_int(m.mes_samplerate),
                              db_int(m.mes_grease_id),
                              db_int(m.mes_greasegun_id),
                              db_int(m.mes_nb_grease_shot),
                              db_int(m.mes_lube_alarm_status)};
    // The error log gets the statement with the row's values written in.
    char logged[1024];
    auto logged_text = [&]() -> const char* {
        char lube_values[64] = "";
        if (lubrication)
            snprintf(lube_values, sizeof lube_values, ", %d, %d, %d, %d", m.mes_grease_id, m.mes_greasegun_id,
                     m.mes_nb_grease_shot, m.mes_lube_alarm_status);
        char text[4][64];
        (void)db_format(
            logged, sizeof logged,
            ULTRABASIC_COLUMNS "%s) values ( %" PRId64
                               ", %d, '%s', %s, %s, %s, %d, %d, %d, '%s', %d, %d, null, '%s', %s, %d, %d%s);",
            lubrication ? ULTRABASIC_LUBE_COLUMNS : "", m.node_id, m.mes_flag, softid,
            db_real_text(text[0], sizeof text[0], m.mes_rms), db_real_text(text[1], sizeof text[1], m.mes_peak),
            db_real_text(text[2], sizeof text[2], m.mes_sensivity), m.mes_filter, m.mes_resonant, m.mes_mixer, when,
            m.mes_senserial, m.mes_instserial, calibration, db_real_text(text[3], sizeof text[3], m.mes_realpeak),
            m.mes_recordtime, m.mes_samplerate, lube_values);
        return logged;
    };
    // Each form is one text, kept and run with the row's values bound; in a
    // lubrication survey the row carries the grease columns too.
    if (lubrication ? meas_run_kept_insert(path, ULTRABASIC_INSERT_LUBE, values, logged_text) != 0
                    : meas_run_kept_insert(path, ULTRABASIC_INSERT, std::span(values, 16), logged_text) != 0)
        return -2;
    if (ultrabasic_verbose >= 1)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", m.node_id, when,
               static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity));
    return 0;
}

int UltraBasicMeas_RemoveFromTree(int64_t mes_id, const char* path)
{
    return meas_remove(ULTRABASIC, __func__, mes_id, path);
}

int createUltraBasicMeasTable(const char* path)
{
    return meas_create_table(
        TABLE, path,
        "CREATE TABLE tbl_tran_measur_ultrabasic ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag "
        "integer, mes_softid varchar(20), mes_rms float,mes_peak float,mes_sensivity float,mes_filter "
        "int,mes_resonant int,mes_mixer int,mes_datetime datetime,mes_senserial FLOAT,mes_instserial "
        "FLOAT,mes_senlcdate datetime,mes_inslcdate datetime, mes_realpeak float, mes_recordtime "
        "int, mes_samplerate int);");
}

int random_int_1_to_n(int n) { return n > 0 ? rand() % n + 1 : 1; }

float random_decimal(float limit)
{
    int range = clip_int<int>(limit * 10);
    return range > 0 ? static_cast<float>(rand() % range) / 100.0f : 0.0f;
}

void seed_random() { srand(static_cast<unsigned>(time(nullptr))); }

int createFakeUltraBasicMeasTree(int, const char* path)
{
    if (meas_fake_table(TABLE, path, createUltraBasicMeasTable) != 0)
        return -1;
    constexpr int MAX_NODES = 50;
    int64_t ids[MAX_NODES];
    int total = 0;
    int fetched = getAllEPNodes(&total, MAX_NODES, ids, path);
    if (fetched < 0)
        printf("%s: error getting all EP nodes (rc = %d)!\n", __func__, fetched);
    else if (total > fetched)
        printf("%s: found %d EP nodeIDs but retrieved %d: ", __func__, total, fetched);
    if (fetched <= 0) {
        printf("Cannot generate measurements because there are no endpoint nodes.\n");
        return -1;
    }
    for (int i = 0; i < 19; ++i) {
        UltraBasicMeasurement m{};
        m.node_id = ids[random_int_1_to_n(fetched) - 1];
        m.mes_flag = 1;
        m.mes_softid = 0x0205;
        m.mes_rms = random_decimal(100.0f);
        m.mes_peak = random_decimal(100.0f);
        m.mes_sensivity = random_decimal(80.0f);
        char when[40];
        int year = 5 + random_int_1_to_n(2);
        int month = random_int_1_to_n(12), day = random_int_1_to_n(30), hour = random_int_1_to_n(23);
        int minute = random_int_1_to_n(59), second = random_int_1_to_n(59);
        snprintf(when, sizeof when, "200%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        (void)convertStringToTimestamp(&m.mes_datetime, when);
        if (createUltraBasicMeasurement(m, path) != 0) {
            printf("insert query failed.\n");
            return -2;
        }
        if (ultrabasic_verbose >= 1)
            printf("%s: insert measurement connected to NodeID %" PRId64 " ok.\n", __func__, m.node_id);
    }
    return 0;
}
