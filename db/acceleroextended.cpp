// acceleroextended.cpp: the timed accelerometer measurement table.
#include "db/acceleroextended.h"

#include "db/signal_tables.h"
#include "db/ultrabasic.h"

namespace {

// Stores and reads timed accelerometer measurements, each inserted together with a wave file
// record. As in the basic table, LOAD, INSERT and TABLE describe the columns and the SQL, and the
// public functions pass them to shared routines. The timed variants of insert and remove take more
// than the basic ones: the wave record for the first, the point's id for the second.
int acceleroextended_verbose = 0;
using A = AcceleroExtendedMeasurement;

// The 6th column, the real peak, is written from mes_peak and read into
// mes_realpeak.
constexpr auto LOAD = signal_join<SignalColumn<A>>(
    {signal_strict(4, &A::mes_rms, "5th"), signal_strict(5, &A::mes_realpeak, "6th")}, TIMED_SETTINGS_LOAD<A>,
    {signal_int(16, &A::mes_recordtime, "17th"), signal_strict(17, &A::mes_speed, "18th")});
// Record time comes before speed, here and in LOAD (indexes 16 and 17), whereas the basic table
// has speed first, at 15. Entries copied from one module to the other would put values into the
// wrong columns.
constexpr auto INSERT = signal_join<SignalInsert<A>>(
    INSERT_HEAD<A, SignalValue::Level3>, TIMED_INSERT_DATES<A>,
    {{SignalValue::Int, ", ", &A::mes_recordtime}, {SignalValue::Level3, ", ", nullptr, &A::mes_speed}});
// single_key is mes_id, so the single read looks for one particular row, while the basic table
// looks by point. last_kind is set for the last-id read; the basic table offers no such read and
// leaves it null.
constexpr SignalTable<A> TABLE{
    .meas = {"tbl_tran_measur_acceleroextended", false, &acceleroextended_verbose},
    .column_count = 18,
    .at_least = true,
    .trace_load = false,
    .softid_kind = "SQLITE_TEXT",
    .load = LOAD,
    .single_key = "mes_id",
    .last_kind = "ultrasound extended",
    .times = SignalTimes::Timed,
    .dish_correction = false,
    .insert_sql = ACCELEROEXTENDED_INSERT,
    .logged_columns = ACCELEROEXTENDED_COLUMNS,
    .logged_open = " values ( ",
    .insert = INSERT,
    .logged_size = 500,
    .not_a_number = "value",
    .create_sql =
        "CREATE TABLE tbl_tran_measur_acceleroextended ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag integer, "
        "mes_softid integer, mes_rms float,mes_realpeak float,mes_sensivity float,mes_filter int,mes_resonant "
        "int,mes_mixer int,mes_datetime datetime, mes_senserial integer, mes_instserial integer, mes_senlcdate "
        "datetime, mes_inslcdate datetime, mes_avgrpm int, mes_recordtime int);",
};

}  // namespace

// The n-th read, the list, the single read and the last-id read are all given this function, so a
// change to LOAD reaches all four.
int MeasAcceleroExtended_LoadMeasFromRow(sqlite3_stmt* s, AcceleroExtendedMeasurement* m)
{
    return signal_load(TABLE, __func__, s, m);
}

int MeasAcceleroExtended_ScanTree(int64_t node_id, const char* path)
{
    return meas_scan(TABLE.meas, __func__, node_id, path);
}

bool MeasAcceleroExtended_ScanTreeText(char* out, size_t size) { return meas_scan_text(TABLE.meas, out, size); }

int MeasAcceleroExtended_ScanTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(TABLE.meas, __func__, node_id, t, path);
}

int MeasAcceleroExtended_GetChildFromParent(int64_t node_id, int order, const char* path,
                                            AcceleroExtendedMeasurement* m)
{
    return signal_get_nth(TABLE, __func__, node_id, order, path, m, MeasAcceleroExtended_LoadMeasFromRow);
}

// As in the basic table, take ends the pass by returning false, so a caller that looks for one row
// need not go through the rest.
int MeasAcceleroExtended_GetListOfNode(int64_t node_id, const char* path,
                                       const std::function<bool(const AcceleroExtendedMeasurement&)>& take)
{
    return signal_list(TABLE, __func__, node_id, path, MeasAcceleroExtended_LoadMeasFromRow, take);
}

int MeasAcceleroExtended_getItem(int64_t mes_id, const char* path, AcceleroExtendedMeasurement* m)
{
    return signal_single(TABLE, __func__, mes_id, path, m, MeasAcceleroExtended_LoadMeasFromRow);
}

int MeasAcceleroExtended_GetTotal(const char* path) { return meas_total(TABLE.meas, __func__, path); }

// Row ids in SQLite are 64 bits wide; keep the result in an int64_t on its way to the single read
// or the removal.
int64_t MeasAcceleroExtended_getLastUltraExtendedID(const char* path)
{
    return signal_last_id(TABLE, __func__, path, MeasAcceleroExtended_LoadMeasFromRow);
}

// Needs the point's node_id beside the mes_id. Both are int64_t, so swapped arguments still
// compile.
int MeasAcceleroExtended_RemoveFromTree(int64_t mes_id, int64_t node_id, const char* path)
{
    return signal_remove_timed(TABLE, __func__, mes_id, node_id, path);
}

int MeasAcceleroExtended_PrintMeasurement(AcceleroExtendedMeasurement)
{
    return meas_print_quiet(TABLE.meas, __func__);
}

// Both records are passed by value, so the caller's own fields are not updated by the insert and a
// new row id does not appear in them.
int MeasAcceleroExtended_createMeasurement(AcceleroExtendedMeasurement m, WaveFileRecord w, const char* path)
{
    return signal_insert_timed(TABLE, __func__, m, w, path);
}

int MeasAcceleroExtended_DumpTree(const char* path) { return meas_dump(TABLE.meas, __func__, path); }

// The first argument is ignored. The shared routine is handed the normal create function, so that
// test rows take the same way into the table as measured ones, and a lambda that sets mes_speed.
int MeasAcceleroExtended_CreateFakeTree(int, const char* path)
{
    return MeasWave_fakeTimedRows<AcceleroExtendedMeasurement>(
        __func__, path, MeasAcceleroExtended_createMeasurement, "ultraextented", acceleroextended_verbose,
        [](AcceleroExtendedMeasurement* m) { m->mes_speed = random_decimal(1000.0f); });
}

int MeasAcceleroExtended_CreateTable(const char* path)
{
    return meas_create_table(TABLE.meas.table, path, TABLE.create_sql);
}

// Takes the name from TABLE, as the creation does, so both act on the same table.
int MeasAcceleroExtended_DropTable(const char* path) { return meas_drop_table(TABLE.meas.table, path); }
