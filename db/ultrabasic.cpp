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
constexpr const char* TABLE = "tbl_tran_measur_ultrabasic";

}  // namespace

// ---- Load row ---------------------------------------------------------------------------

int loadUltraBasicMeasFromRow(sqlite3_stmt* s, UltraBasicMeasurement* m)
{
    const char* who = __func__;
    if (ultrabasic_verbose >= 2)
        printf("%s: entering.\n", who);
    int cols = sqlite3_column_count(s);
    if (cols < 18) {
        printf("%s: Number of columns in node record should be >= 18 and not %d! Cannot parse correctly.\n", who, cols);
        return -1;
    }
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) {
        printf("%s: 1st column type isn't INTEGER! Cannot parse correctly.\n", who);
        return -1;
    }
    m->mes_id = sqlite3_column_int64(s, 0);
    if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) {
        printf("%s: 2nd column type isn't INTEGER! Cannot parse correctly.\n", who);
        return -1;
    }
    m->node_id = sqlite3_column_int64(s, 1);
    if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
        printf("%s: 3rd column type isn't INTEGER! Cannot parse correctly.\n", who);
        return -1;
    }
    m->mes_flag = static_cast<uint8_t>(sqlite3_column_int(s, 2));
    if (sqlite3_column_type(s, 3) != SQLITE_TEXT) {
        printf("%s: 4th column type isn't TEXT! Cannot parse correctly.\n", who);
        return -1;
    }
    m->mes_softid = convertStringToSoftId(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    if (!db_col_float_lenient(s, 4, &m->mes_rms, who, "5th", "rms") ||
        !db_col_float_lenient(s, 5, &m->mes_peak, who, "6th", "peak") ||
        !db_col_float_lenient(s, 6, &m->mes_sensivity, who, "7th", "sensivity"))
        return -1;
    if (!db_col_int_not_negative(s, 7, &m->mes_filter, who, "8th") ||
        !db_col_int_not_negative(s, 8, &m->mes_resonant, who, "9th") ||
        !db_col_int_not_negative(s, 9, &m->mes_mixer, who, "10th"))
        return -1;

    int type = sqlite3_column_type(s, 10);
    if (type != SQLITE_TEXT) {
        printf("%s: 11rd column type isn't STRING but type %d! Cannot parse correctly.\n", who, type);
        return -1;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 10));
    if (convertStringToTimestamp(&m->mes_datetime, text) != 0) {
        printf("%s: 11th colunm could not parse date string %s\n", who, text);
        return -1;
    }
    if (!db_col_serial(s, 11, &m->mes_senserial, who, "12th", "sensor serial") ||
        !db_col_serial(s, 12, &m->mes_instserial, who, "13th", "instrument serial"))
        return -1;

    type = sqlite3_column_type(s, 13);
    if (type == SQLITE_TEXT) {
        text = reinterpret_cast<const char*>(sqlite3_column_text(s, 13));
        if (convertStringToTimestamp(&m->mes_senlcdate, text) != 0) {
            printf("%s: could not parse date string %s\n", who, text);
            return -1;
        }
    } else if (type != SQLITE_NULL) {
        printf("%s: 14th column type isn't STRING but type %d! Cannot parse correctly.\n", who, type);
        return -1;
    }
    type = sqlite3_column_type(s, 14);
    if (type != SQLITE_TEXT) {
        printf("%s: 15th column type isn't STRING but type %d! Cannot parse correctly.\n", who, type);
        return -1;
    }
    text = reinterpret_cast<const char*>(sqlite3_column_text(s, 14));
    if (convertStringToTimestamp(&m->mes_inslcdate, text) != 0) {
        printf("%s: could not parse date string %s\n", who, text);
        return -1;
    }
    if (!db_col_float_lenient(s, 15, &m->mes_realpeak, who, "16th", "real peak"))
        return -1;
    if (!db_col_int(s, 16, &m->mes_recordtime, who, "17th") || !db_col_int(s, 17, &m->mes_samplerate, who, "18th"))
        return -1;
    if (ultrabasic_verbose >= 2)
        printf("%s: exiting.\n", who);
    return 0;
}

// ---- Reads --------------------------------------------------------------------------------

int scanUltraBasicMeasTree(int64_t node_id, const char* path)
{
    const DbValue values[] = {db_int(node_id)};
    return db_count_bound_rows(path, __func__,
                               "select * from tbl_tran_measur_ultrabasic where node_id=?1 and mes_flag<>3;", values,
                               ultrabasic_verbose);
}

int scanUltraBasicMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(t, when);
    char sql[300];
    snprintf(sql, sizeof sql,
             "select * from tbl_tran_measur_ultrabasic where node_id='%" PRId64 "' and mes_datetime>'%s';", node_id,
             when);
    return db_count_rows(path, __func__, sql, ultrabasic_verbose);
}

int getUltraBasicMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_ultrabasic where node_id='%" PRId64 "' and mes_flag<>3;",
             node_id);
    int result = 1, count = 0;
    db_each_row(c.db, __func__, sql, ultrabasic_verbose, [&](sqlite3_stmt* s) {
        if (++count != n)
            return true;
        int rc = loadUltraBasicMeasFromRow(s, m);
        if (rc != 0) {
            printf("%s: Could not load measurement from this row (rc=%d).\n", "getUltraBasicMeasFromTree", rc);
            result = -1;
        } else {
            result = 0;
        }
        return false;
    });
    return result;
}

int getUltraBasicMeasListOfNode(int64_t node_id, const char* path,
                                const std::function<bool(const UltraBasicMeasurement&)>& take)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_ultrabasic where node_id='%" PRId64 "' and mes_flag<>3;",
             node_id);
    return db_each_loaded(c.db, __func__, sql, ultrabasic_verbose, loadUltraBasicMeasFromRow, take);
}

int getUltraBasicMeasurement(int64_t mes_id, const char* path, UltraBasicMeasurement* m)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[100];
    snprintf(sql, sizeof sql, "select * from tbl_tran_measur_ultrabasic where mes_id='%" PRId64 "';", mes_id);
    int rows = 0;
    bool refused = false;
    db_each_row(c.db, __func__, sql, ultrabasic_verbose, [&](sqlite3_stmt* s) {
        if (++rows > 1) {
            printf("%s: ERROR more then one row found with ID %" PRId64 ", not unique!\n.", "getUltraBasicMeasurement",
                   mes_id);
            return false;
        }
        if (loadUltraBasicMeasFromRow(s, m) != 0) {
            refused = true;
            return false;
        }
        return true;
    });
    return rows == 1 && !refused ? 0 : -1;
}

int MeasUltraBasic_GetTotal(const char* path)
{
    DbConnection c(path);
    return db_count_value(c.db, __func__, "select COUNT(*) from tbl_tran_measur_ultrabasic;", ultrabasic_verbose);
}

int dumpUltraBasicMeasTree(const char* path)
{
    DbConnection c(path);
    return db_dump_rows(c.db, __func__, "select * from tbl_tran_measur_ultrabasic;", ultrabasic_verbose);
}

int printUltraBasicMeasurement(UltraBasicMeasurement)
{
    if (ultrabasic_verbose >= 2) {
        printf("%s: entering.\n", __func__);
        printf("%s: exiting.\n", __func__);
    }
    return 0;
}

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
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0) {
        printf("table did not exist.\n");
        return -1;
    }
    constexpr int ROOM = 100;
    int64_t ids[ROOM];
    int n = scanChildNodeTree(parent_id, path, ids, ROOM);
    if (n > 0)
        ++node_print_depth;
    for (int i = 1; i <= n && i < ROOM; ++i) {
        NodeRecord child{};
        if (getChildNodeTree(parent_id, ids[i], path, &child) != 1)
            continue;
        for (int t = 0; t < node_print_depth; ++t)
            printf("\t");
        printf("%s: found in parent %" PRId64 ": ", __func__, parent_id);
        (void)printNode(child);
        printf("\n");
        if (child.node_key == TreeNode)
            (void)PrintNodeMeasTree(child.node_id, path);
        else if (child.node_key == EndPointNode)
            (void)PrintEPNodeTree(child.node_id, path);
    }
    if (n > 0)
        --node_print_depth;
    return 0;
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
    char sql[1024];
    int n;
    if (!lubrication) {
        n = snprintf(sql, sizeof sql,
                     "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
                     "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
                     "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values ( %" PRId64
                     ", %d, "
                     "'%s', %s, %s, %s, %d, %d, %d, '%s', %d, %d, null, '%s', %s, %d, %d);",
                     m.node_id, m.mes_flag, softid, db_real_text(rms, sizeof rms, m.mes_rms),
                     db_real_text(peak, sizeof peak, m.mes_peak), db_real_text(amp, sizeof amp, m.mes_sensivity),
                     m.mes_filter, m.mes_resonant, m.mes_mixer, when, m.mes_senserial, m.mes_instserial, calibration,
                     db_real_text(realpeak, sizeof realpeak, m.mes_realpeak), m.mes_recordtime, m.mes_samplerate);
    } else {
        n = snprintf(sql, sizeof sql,
                     "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
                     "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
                     "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate, mes_grease_id, "
                     "mes_greasegun_id, mes_nb_grease_shot, mes_lube_alarm_status) values ( %" PRId64
                     ", %d, '%s', %s, %s, %s, "
                     "%d, %d, %d, '%s', %d, %d, null, '%s', %s, %d, %d, %d, %d, %d, %d);",
                     m.node_id, m.mes_flag, softid, db_real_text(rms, sizeof rms, m.mes_rms),
                     db_real_text(peak, sizeof peak, m.mes_peak), db_real_text(amp, sizeof amp, m.mes_sensivity),
                     m.mes_filter, m.mes_resonant, m.mes_mixer, when, m.mes_senserial, m.mes_instserial, calibration,
                     db_real_text(realpeak, sizeof realpeak, m.mes_realpeak), m.mes_recordtime, m.mes_samplerate,
                     m.mes_grease_id, m.mes_greasegun_id, m.mes_nb_grease_shot, m.mes_lube_alarm_status);
    }
    if (n < 0 || n >= static_cast<int>(sizeof sql) || run_query_database(path, sql) != 0) {
        printf("insert query failed.\n");
        db_log_error(sql);
        return -2;
    }
    if (ultrabasic_verbose >= 1)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", m.node_id, when,
               static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity));
    return 0;
}

int UltraBasicMeas_RemoveFromTree(int64_t mes_id, const char* path)
{
    char sql[100];
    snprintf(sql, sizeof sql, "delete from tbl_tran_measur_ultrabasic where mes_id='%" PRId64 "';", mes_id);
    printf("%s: entering (qry=%s).\n", __func__, sql);
    DbConnection c(path);
    if (!c.db)
        return -100;
    DbStatement st;
    int rc = st.prepare(c.db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return 1;
    }
    return sqlite3_step(st.stmt);
}

int createUltraBasicMeasTable(const char* path)
{
    if (run_query_database(
            path,
            "CREATE TABLE tbl_tran_measur_ultrabasic ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag "
            "integer, mes_softid varchar(20), mes_rms float,mes_peak float,mes_sensivity float,mes_filter "
            "int,mes_resonant int,mes_mixer int,mes_datetime datetime,mes_senserial FLOAT,mes_instserial "
            "FLOAT,mes_senlcdate datetime,mes_inslcdate datetime, mes_realpeak float, mes_recordtime "
            "int, mes_samplerate int);") != 0) {
        printf("table tbl_tran_measur_ultrabasic not created.\n");
        return -1;
    }
    printf("table tbl_tran_measur_ultrabasic created.\n");
    return 0;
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
    if (check_if_table_exists(path, TABLE) != 0) {
        printf("table did not exist.\n");
        if (createUltraBasicMeasTable(path) != 0)
            return -1;
    } else {
        printf("table tbl_tran_measur_ultrabasic exists.\n");
    }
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
