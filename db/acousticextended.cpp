// acousticextended.cpp: the acoustic measurement table.
#include "db/acousticextended.h"

#include "db/signal_tables.h"
#include "db/ultrabasic.h"

namespace {

// Describes the acoustic measurement table once, in the constant TABLE, and runs each operation on
// it by handing that description to a shared routine. The readers of single rows and of the last
// id also pass this module's own row loader, so it decides how columns become a record. An insert
// hands on the measurement and its recording's record together, and the fake rows go through that
// same insert. The verbosity is the one variable kept here; TABLE holds its address, not a copy of
// its value.
int acousticextended_verbose = 0;
using A = AcousticExtendedMeasurement;

constexpr auto LOAD = signal_join<SignalColumn<A>>(
    {signal_strict(4, &A::mes_rms, "5th"), signal_strict(5, &A::mes_peak, "6th")}, TIMED_SETTINGS_LOAD<A>);
// ACOUSTICEXTENDED_INSERT names fifteen columns but takes fourteen parameters, because
// mes_senlcdate is a literal null. After it the numbers lag the columns by one: mes_inslcdate is
// ?13 and mes_avgrpm ?14. A change to either list has to keep the two in step.
constexpr auto INSERT = signal_join<SignalInsert<A>>(INSERT_HEAD<A, SignalValue::LevelFixed>, TIMED_INSERT_DATES<A>);
// Exactly 16 columns.
constexpr SignalTable<A> TABLE{
    .meas = {"tbl_tran_measur_acousticextended", false, &acousticextended_verbose},
    .column_count = 16,
    .at_least = false,
    .trace_load = false,
    .softid_kind = "SQLITE_TEXT",
    .load = LOAD,
    .single_key = "mes_id",
    .last_kind = "acoustic extended",
    .times = SignalTimes::Timed,
    .dish_correction = false,
    .insert_sql = ACOUSTICEXTENDED_INSERT,
    .logged_columns = ACOUSTICEXTENDED_COLUMNS,
    .logged_open = " values ( ",
    .insert = INSERT,
    .logged_size = 500,
    .not_a_number = "value",
    .create_sql =
        "CREATE TABLE tbl_tran_measur_acousticextended ( mes_id INTEGER PRIMARY KEY, node_id int, mes_flag integer, "
        "mes_softid integer, mes_rms float,mes_peak float,mes_sensivity float,mes_filter int,mes_resonant "
        "int,mes_mixer int,mes_datetime datetime, mes_senserial integer, mes_instserial integer, mes_senlcdate "
        "datetime, mes_inslcdate datetime, mes_avgrpm int);",
};

}  // namespace

int MeasAcousticExtended_LoadMeasFromRow(sqlite3_stmt* s, AcousticExtendedMeasurement* m)
{
    return signal_load(TABLE, __func__, s, m);
}

int MeasAcousticExtended_ScanTree(int64_t node_id, const char* path)
{
    return meas_scan(TABLE.meas, __func__, node_id, path);
}

bool MeasAcousticExtended_ScanTreeText(char* out, size_t size) { return meas_scan_text(TABLE.meas, out, size); }

int MeasAcousticExtended_GetChildFromParent(int64_t node_id, int order, const char* path,
                                            AcousticExtendedMeasurement* m)
{
    return signal_get_nth(TABLE, __func__, node_id, order, path, m, MeasAcousticExtended_LoadMeasFromRow);
}

int MeasAcousticExtended_getItem(int64_t mes_id, const char* path, AcousticExtendedMeasurement* m)
{
    return signal_single(TABLE, __func__, mes_id, path, m, MeasAcousticExtended_LoadMeasFromRow);
}

int64_t MeasAcousticExtended_getLastAcousticExtendedID(const char* path)
{
    return signal_last_id(TABLE, __func__, path, MeasAcousticExtended_LoadMeasFromRow);
}

// Both records come by value, so the caller's copies stay as they were whatever the shared insert
// does with them.
int MeasAcousticExtended_createMeasurement(AcousticExtendedMeasurement m, WaveFileRecord w, const char* path)
{
    return signal_insert_timed(TABLE, __func__, m, w, path);
}

// The record is unnamed and not looked at; only the table's description and this function's name
// are passed on.
int MeasAcousticExtended_PrintMeasurement(AcousticExtendedMeasurement)
{
    return meas_print_quiet(TABLE.meas, __func__);
}

int MeasAcousticExtended_DumpTree(const char* path) { return meas_dump(TABLE.meas, __func__, path); }

int MeasAcousticExtended_CreateFakeTree(const char* path)
{
    return MeasWave_fakeTimedRows<AcousticExtendedMeasurement>(__func__, path, MeasAcousticExtended_createMeasurement,
                                                               "acoustic extented", acousticextended_verbose);
}

// The CREATE text declares mes_softid as integer, yet the loader wants TEXT. Both hold, because
// SQLite's integer affinity leaves a hex text such as 0x0205 stored as text.
int MeasAcousticExtended_CreateTable(const char* path)
{
    return meas_create_table(TABLE.meas.table, path, TABLE.create_sql);
}

int MeasAcousticExtended_DropTable(const char* path) { return meas_drop_table(TABLE.meas.table, path); }
