// ultrabasic.cpp: the basic ultrasound measurement table.
#include "db/ultrabasic.h"

#include "core/checkedcast.h"
#include "db/node.h"
#include "db/signal_tables.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The table description below holds the address of this variable, not its value, so a change at
// run time is seen through TABLE. It also switches the line printed for each fake row.
int ultrabasic_verbose = 0;
using U = UltraBasicMeasurement;

// The numbers are positions in the result row, counted from 0, while the texts count from 1: index
// 15 is the "16th". The three lists are joined in column order. Reordering them would change which
// fields a refused row has already overwritten.
constexpr auto LOAD = signal_join<SignalColumn<U>>(
    {signal_lenient(4, &U::mes_rms, "5th", "rms"), signal_lenient(5, &U::mes_peak, "6th", "peak")},
    BASIC_SETTINGS_LOAD<U>,
    {signal_lenient(15, &U::mes_realpeak, "16th", "real peak"), signal_int(16, &U::mes_recordtime, "17th"),
     signal_int(17, &U::mes_samplerate, "18th")});
// These four entries follow the last columns of the insert that take a parameter: calibration date
// ?13, real peak ?14, recording time ?15 and sample rate ?16. The head has to cover ?1 to ?12.
// Change the column list, the value list and this list together, or values land in the wrong
// columns.
constexpr auto INSERT = signal_join<SignalInsert<U>>(INSERT_HEAD<U, SignalValue::Level>,
                                                     {{SignalValue::Calibration, ", "},
                                                      {SignalValue::Level, ", ", nullptr, &U::mes_realpeak},
                                                      {SignalValue::Int, ", ", &U::mes_recordtime},
                                                      {SignalValue::Int, ", ", &U::mes_samplerate}});
// Keep the order of ULTRABASIC_LUBE_COLUMNS: the four values are ?17 to ?20 of the longer insert.
// ULTRABASIC_COLUMNS leaves its parenthesis open so that these names can follow it. The table that
// create_sql makes has none of these columns, so SQLite cannot prepare the longer insert against
// it.
constexpr SignalInsert<U> LUBE_INSERT[] = {
    {SignalValue::Int, ", ", &U::mes_grease_id},
    {SignalValue::Int, ", ", &U::mes_greasegun_id},
    {SignalValue::Int, ", ", &U::mes_nb_grease_shot},
    {SignalValue::Int, ", ", &U::mes_lube_alarm_status},
};
// Rows of flag 3 are left out of the reads by point, which read the 18
// columns of the loader.
constexpr SignalTable<U> TABLE{
    .meas = {ULTRABASIC_TABLE, false, &ultrabasic_verbose, " and mes_flag<>3", 18},
    .column_count = 18,
    .at_least = true,
    .trace_load = true,
    .softid_kind = "TEXT",
    .load = LOAD,
    .single_key = "mes_id",
    .last_kind = nullptr,
    .times = SignalTimes::BasicCalibrationChecked,
    .dish_correction = true,
    .insert_sql = ULTRABASIC_INSERT,
    .logged_columns = ULTRABASIC_COLUMNS,
    .logged_open = ") values ( ",
    .insert = INSERT,
    .logged_size = 1024,
    .not_a_number = nullptr,
    .create_sql = "CREATE TABLE tbl_tran_measur_ultrabasic ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag "
                  "integer, mes_softid varchar(20), mes_rms float,mes_peak float,mes_sensivity float,mes_filter "
                  "int,mes_resonant int,mes_mixer int,mes_datetime datetime,mes_senserial FLOAT,mes_instserial "
                  "FLOAT,mes_senlcdate datetime,mes_inslcdate datetime, mes_realpeak float, mes_recordtime "
                  "int, mes_samplerate int);",
    .more_sql = ULTRABASIC_INSERT_LUBE,
    .more_logged_columns = ULTRABASIC_LUBE_COLUMNS,
    .more_column = "mes_grease_id",
    .more_when = &U::mes_grease_id,
    .more_insert = LUBE_INSERT,
};

}  // namespace

// The reads by position, by list and by id all pass this function on as their row loader, so a
// change to LOAD reaches all three.
int loadUltraBasicMeasFromRow(sqlite3_stmt* s, UltraBasicMeasurement* m) { return signal_load(TABLE, __func__, s, m); }

// The count is the upper bound for n in getUltraBasicMeasFromTree, since both leave out flag 3. A
// point with five rows, two of them with flag 3, gives 3, and n runs from 1 to 3.
int scanUltraBasicMeasTree(int64_t node_id, const char* path) { return meas_scan(TABLE.meas, __func__, node_id, path); }

bool scanUltraBasicMeasTreeText(char* out, size_t size) { return meas_scan_text(TABLE.meas, out, size); }

// The count can exceed the scan's, because flag 3 is included here. Two rows later than t with
// flags 1 and 3 give 2, while the scan of the same point gives 1.
int scanUltraBasicMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(TABLE.meas, __func__, node_id, t, path);
}

// The position n is not a lasting key: once row 2 of a point is removed, the former row 3 answers
// to 2. Keep the mes_id to find the same row again.
int getUltraBasicMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m)
{
    return signal_get_nth(TABLE, __func__, node_id, n, path, m, loadUltraBasicMeasFromRow);
}

int getUltraBasicMeasListOfNode(int64_t node_id, const char* path,
                                const std::function<bool(const UltraBasicMeasurement&)>& take)
{
    return signal_list(TABLE, __func__, node_id, path, loadUltraBasicMeasFromRow, take);
}

int getUltraBasicMeasurement(int64_t mes_id, const char* path, UltraBasicMeasurement* m)
{
    return signal_single(TABLE, __func__, mes_id, path, m, loadUltraBasicMeasFromRow);
}

int MeasUltraBasic_GetTotal(const char* path) { return meas_total(TABLE.meas, __func__, path); }

int dumpUltraBasicMeasTree(const char* path) { return meas_dump(TABLE.meas, __func__, path); }

// The parameter has no name because nothing of the record is used; only the table description is
// passed on.
int printUltraBasicMeasurement(UltraBasicMeasurement) { return meas_print_quiet(TABLE.meas, __func__); }

int PrintEPNodeTree(int64_t node_id, const char* path)
{
    // A result of 0 means that the table exists. The test is for the node table, not for the
    // measurement table.
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0) {
        printf("table did not exist.\n");
        return -1;
    }
    // Without a connection the scan gives -1, so the loop does not run and the function still
    // returns 0.
    int n = scanUltraBasicMeasTree(node_id, path);
    // The depth is shared with the other tree prints, so it must be lowered again below. A return
    // added between the two lines would leave later output indented too far.
    ++node_print_depth;
    for (int i = 1; i <= n; ++i) {
        // A fresh record for each row keeps fields of an earlier row from showing up in a later
        // one.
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

// Walks the route tree depth first. A tree node is followed into its own children, an end point
// prints its measurements, and a child of another kind gets just its own line. Results of the
// nested calls are dropped, so the return value speaks for the walk of parent_id alone.
int PrintNodeMeasTree(int64_t parent_id, const char* path)
{
    // Taken outside the lambda, because __func__ inside it would name the lambda's call operator.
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

void CorrectOrvask5ParametersBasic(UltraBasicMeasurement* m) { signal_correct_dish(m); }

// The record is passed by value, so nothing adjusted for storage, such as the dish settings, comes
// back to the caller.
int createUltraBasicMeasurement(UltraBasicMeasurement m, const char* path)
{
    return signal_insert(TABLE, __func__, m, path);
}

int UltraBasicMeas_RemoveFromTree(int64_t mes_id, const char* path)
{
    return meas_remove(TABLE.meas, __func__, mes_id, path);
}

int createUltraBasicMeasTable(const char* path) { return meas_create_table(TABLE.meas.table, path, TABLE.create_sql); }

// The remainder lies in 0 to n-1 and is moved up by one: for n = 12 a rand() of 25 gives 1, then
// 2. An n of 0 or less gives 1, which avoids a division by zero.
int random_int_1_to_n(int n) { return n > 0 ? rand() % n + 1 : 1; }

// Works in hundredths: a limit of 100 gives a range of 1000, a remainder of 0 to 999 and a result
// of 0.00 to 9.99. A limit below 0.1 gives range 0, which must not reach the remainder, and the
// result is 0.
float random_decimal(float limit)
{
    int range = clip_int<int>(limit * 10);
    return range > 0 ? static_cast<float>(rand() % range) / 100.0f : 0.0f;
}

// Without a seed rand() repeats the same sequence in each run. createFakeUltraBasicMeasTree does
// not call this itself.
void seed_random() { srand(static_cast<unsigned>(time(nullptr))); }

int createFakeUltraBasicMeasTree(int, const char* path)
{
    if (meas_fake_table(TABLE.meas.table, path, createUltraBasicMeasTable) != 0)
        return -1;
    constexpr int MAX_NODES = 50;
    int64_t ids[MAX_NODES];
    int total = 0;
    int fetched = getAllEPNodes(&total, MAX_NODES, ids, path);
    if (fetched < 0)
        printf("%s: error getting all EP nodes (rc = %d)!\n", __func__, fetched);
    else if (total > fetched)
        printf("%s: found %d EP nodeIDs but retrieved %d: ", __func__, total, fetched);
    // Covers both an error and an empty list. It must come before the loop, since
    // random_int_1_to_n(0) gives 1 and would pick an entry of ids that was never filled.
    if (fetched <= 0) {
        printf("Cannot generate measurements because there are no endpoint nodes.\n");
        return -1;
    }
    for (int i = 0; i < 19; ++i) {
        UltraBasicMeasurement m{};
        // Subtracting 1 turns 1 to fetched into a valid index of ids.
        m.node_id = ids[random_int_1_to_n(fetched) - 1];
        m.mes_flag = 1;
        m.mes_softid = 0x0205;
        m.mes_rms = random_decimal(100.0f);
        m.mes_peak = random_decimal(100.0f);
        m.mes_sensivity = random_decimal(80.0f);
        char when[40];
        // Gives 6 or 7, which follows the literal "200" in the format: 2006 or 2007.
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
