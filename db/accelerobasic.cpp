// accelerobasic.cpp: the accelerometer read-out table.
#include "db/accelerobasic.h"

#include "db/signal_tables.h"

namespace {

// Describes the accelerometer read-out table once and passes that description to the shared
// measurement routines. LOAD says which column fills which field, INSERT in what order the fields
// are written, and TABLE joins both with the SQL texts. The public functions add only their own
// name and arguments and return the routine's result. Reads of a single row and of a list share
// loadAcceleroBasicMeasFromRow.
int accelerobasic_verbose = 0;
using A = AcceleroBasicMeasurement;

// The 6th column, the real peak, is written from mes_peak and read into
// mes_realpeak.
constexpr auto LOAD = signal_join<SignalColumn<A>>(
    {signal_lenient(4, &A::mes_rms, "5th", "rms"), signal_lenient(5, &A::mes_realpeak, "6th", "real peak")},
    BASIC_SETTINGS_LOAD<A>,
    {signal_lenient(15, &A::mes_speed, "16th", "speed"), signal_int(16, &A::mes_recordtime, "17th"),
     signal_int(17, &A::mes_samplerate, "18th")});
// The order must follow the parameters of ACCELEROBASIC_INSERT, which end with the calibration
// date, speed, record time and sample rate as ?13 to ?16. mes_senlcdate takes no parameter, as the
// statement writes null for it.
constexpr auto INSERT = signal_join<SignalInsert<A>>(INSERT_HEAD<A, SignalValue::Level>,
                                                     {{SignalValue::Calibration, ","},
                                                      {SignalValue::Level, ",", nullptr, &A::mes_speed},
                                                      {SignalValue::Int, ",", &A::mes_recordtime},
                                                      {SignalValue::Int, ",", &A::mes_samplerate}});
// Only the address of accelerobasic_verbose is constant, so the table can be constexpr while the
// level itself may change at run time. column_count matches the 18 columns of create_sql; LOAD
// counts them from 0, so index 17 is the "18th".
constexpr SignalTable<A> TABLE{
    .meas = {"tbl_tran_measur_accelerobasic", false, &accelerobasic_verbose},
    .column_count = 18,
    .at_least = true,
    .trace_load = false,
    .softid_kind = "TEXT",
    .load = LOAD,
    .single_key = "node_id",
    .last_kind = nullptr,
    .times = SignalTimes::Basic,
    .dish_correction = false,
    .insert_sql = ACCELEROBASIC_INSERT,
    .logged_columns = ACCELEROBASIC_COLUMNS,
    .logged_open = " values ( ",
    .insert = INSERT,
    .logged_size = 500,
    .not_a_number = nullptr,
    .create_sql =
        "CREATE TABLE tbl_tran_measur_accelerobasic ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag integer, "
        "mes_softid varchar(20), mes_rms float,mes_realpeak float,mes_sensivity float,mes_filter int,mes_resonant "
        "int,mes_mixer int,mes_datetime datetime,mes_senserial FLOAT,mes_instserial FLOAT,mes_senlcdate "
        "datetime,mes_inslcdate datetime, mes_speed float, mes_recordtime int, mes_samplerate int);",
};

}  // namespace

int loadAcceleroBasicMeasFromRow(sqlite3_stmt* s, AcceleroBasicMeasurement* m)
{
    return signal_load(TABLE, __func__, s, m);
}

int scanAcceleroBasicMeasTree(int64_t node_id, const char* path)
{
    return meas_scan(TABLE.meas, __func__, node_id, path);
}

bool scanAcceleroBasicMeasTreeText(char* out, size_t size) { return meas_scan_text(TABLE.meas, out, size); }

int scanAcceleroBasicMeasTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(TABLE.meas, __func__, node_id, t, path);
}

int getAcceleroBasicMeasFromTree(int64_t node_id, int order, const char* path, AcceleroBasicMeasurement* m)
{
    return signal_get_nth(TABLE, __func__, node_id, order, path, m, loadAcceleroBasicMeasFromRow);
}

int getAcceleroBasicMeasListOfNode(int64_t node_id, const char* path,
                                   const std::function<bool(const AcceleroBasicMeasurement&)>& take)
{
    return signal_list(TABLE, __func__, node_id, path, loadAcceleroBasicMeasFromRow, take);
}

// Searches by node_id, the single_key of TABLE, and not by the row's own id. For a point with
// several rows, use the n-th read or the list to reach each one.
int getAcceleroBasicMeasurement(int64_t node_id, const char* path, AcceleroBasicMeasurement* m)
{
    return signal_single(TABLE, __func__, node_id, path, m, loadAcceleroBasicMeasFromRow);
}

int MeasAcceleroBasic_GetTotal(const char* path) { return meas_total(TABLE.meas, __func__, path); }

// Takes the row's mes_id where the reads above take the point's node_id; both are int64_t, so the
// compiler does not notice a mix-up.
int AcceleroBasicMeas_RemoveFromTree(int64_t mes_id, const char* path)
{
    return meas_remove(TABLE.meas, __func__, mes_id, path);
}

int printAcceleroBasicMeasurement(AcceleroBasicMeasurement) { return meas_print_quiet(TABLE.meas, __func__); }

// The peak column is filled from mes_peak, so the caller has to set that field; a value in
// mes_realpeak is not stored.
int createAcceleroBasicMeasurement(AcceleroBasicMeasurement m, const char* path)
{
    return signal_insert(TABLE, __func__, m, path);
}

int createAcceleroBasicMeasTable(const char* path)
{
    return meas_create_table(TABLE.meas.table, path, TABLE.create_sql);
}
