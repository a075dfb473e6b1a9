// accelerobasic.cpp: the accelerometer read-out table.
#include "db/accelerobasic.h"

#include "db/signal_tables.h"

namespace {

int accelerobasic_verbose = 0;
using A = AcceleroBasicMeasurement;

// The 6th column, the real peak, is written from mes_peak and read into
// mes_realpeak.
constexpr SignalColumn<A> LOAD[] = {
    signal_lenient(4, &A::mes_rms, "5th", "rms"),
    signal_lenient(5, &A::mes_realpeak, "6th", "real peak"),
    signal_lenient(6, &A::mes_sensivity, "7th", "sensivity"),
    signal_int_not_negative(7, &A::mes_filter, "8th"),
    signal_int_not_negative(8, &A::mes_resonant, "9th"),
    signal_int_not_negative(9, &A::mes_mixer, "10th"),
    signal_time(10, &A::mes_datetime, "11rd", "%s: 11th colunm could not parse date string %s\n"),
    signal_serial(11, &A::mes_senserial, "12th", "sensor serial"),
    signal_serial(12, &A::mes_instserial, "13th", "instrument serial"),
    signal_time_nullable(13, &A::mes_senlcdate, "14th"),
    signal_time(14, &A::mes_inslcdate, "15th"),
    signal_lenient(15, &A::mes_speed, "16th", "speed"),
    signal_int(16, &A::mes_recordtime, "17th"),
    signal_int(17, &A::mes_samplerate, "18th"),
};
constexpr SignalInsert<A> INSERT[] = {
    {SignalValue::Node, ""},
    {SignalValue::Flag, ", "},
    {SignalValue::Softid, ", "},
    {SignalValue::Level, ", ", nullptr, &A::mes_rms},
    {SignalValue::Level, ", ", nullptr, &A::mes_peak},
    {SignalValue::Level, ", ", nullptr, &A::mes_sensivity},
    {SignalValue::Int, ", ", &A::mes_filter},
    {SignalValue::Int, ", ", &A::mes_resonant},
    {SignalValue::Int, ", ", &A::mes_mixer},
    {SignalValue::When, ", "},
    {SignalValue::Int, ", ", &A::mes_senserial},
    {SignalValue::Int, ", ", &A::mes_instserial},
    {SignalValue::Null, ", "},
    {SignalValue::Calibration, ","},
    {SignalValue::Level, ",", nullptr, &A::mes_speed},
    {SignalValue::Int, ",", &A::mes_recordtime},
    {SignalValue::Int, ",", &A::mes_samplerate},
};
constexpr SignalTable<A> TABLE{
    {"tbl_tran_measur_accelerobasic", false, &accelerobasic_verbose},
    18,
    true,
    false,
    "TEXT",
    LOAD,
    "node_id",
    nullptr,
    SignalTimes::Basic,
    false,
    ACCELEROBASIC_INSERT,
    ACCELEROBASIC_COLUMNS,
    " values ( ",
    INSERT,
    500,
    nullptr,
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

int getAcceleroBasicMeasurement(int64_t node_id, const char* path, AcceleroBasicMeasurement* m)
{
    return signal_single(TABLE, __func__, node_id, path, m, loadAcceleroBasicMeasFromRow);
}

int MeasAcceleroBasic_GetTotal(const char* path) { return meas_total(TABLE.meas, __func__, path); }

int AcceleroBasicMeas_RemoveFromTree(int64_t mes_id, const char* path)
{
    return meas_remove(TABLE.meas, __func__, mes_id, path);
}

int printAcceleroBasicMeasurement(AcceleroBasicMeasurement) { return meas_print_quiet(TABLE.meas, __func__); }

int createAcceleroBasicMeasurement(AcceleroBasicMeasurement m, const char* path)
{
    return signal_insert(TABLE, __func__, m, path);
}

int createAcceleroBasicMeasTable(const char* path)
{
    return meas_create_table(TABLE.meas.table, path, TABLE.create_sql);
}
