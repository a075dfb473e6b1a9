// ultraextended.cpp: the timed ultrasound measurement table.
#include "db/ultraextended.h"

#include "db/signal_tables.h"
#include "db/ultrabasic.h"

namespace {

// TABLE keeps a pointer to this, so it must outlive every use of the description and may change at
// run time.
int ultraextended_verbose = 0;
bool ultraextended_print_detail = false;  // the field lines of the print
using U = UltraExtendedMeasurement;

// Real peak and recording time sit one column later than in the basic table, at 16 and 17, because
// mes_avgrpm takes column 15. The strict entries refuse INTEGER and NULL, which the basic table's
// lenient ones accept.
constexpr auto LOAD = signal_join<SignalColumn<U>>(
    {signal_strict(4, &U::mes_rms, "5th"), signal_strict(5, &U::mes_peak, "6th")}, TIMED_SETTINGS_LOAD<U>,
    {signal_strict(16, &U::mes_realpeak, "17th"), signal_int(17, &U::mes_recordtime, "18th")});
// The order must match the parameters of ULTRAEXTENDED_INSERT: the dates part stands between the
// head and the real peak, which is ?15, and the recording time is ?16.
constexpr auto INSERT = signal_join<SignalInsert<U>>(
    INSERT_HEAD<U, SignalValue::Level3>, TIMED_INSERT_DATES<U>,
    {{SignalValue::LevelFixed, ", ", nullptr, &U::mes_realpeak}, {SignalValue::Int, ", ", &U::mes_recordtime}});
// Unlike the basic table, .meas has no extra condition, so rows of every flag count. The column
// list already closes its parenthesis, hence logged_open starts at "values". Although mes_softid
// is declared integer, SQLite keeps a text such as "0x0305" as TEXT there, because its type
// affinity does not convert hexadecimal text; the loader relies on that.
constexpr SignalTable<U> TABLE{
    .meas = {"tbl_tran_measur_ultraextended", false, &ultraextended_verbose},
    .column_count = 18,
    .at_least = true,
    .trace_load = false,
    .softid_kind = "SQLITE_TEXT",
    .load = LOAD,
    .single_key = "mes_id",
    .last_kind = "ultrasound extended",
    .times = SignalTimes::Timed,
    .dish_correction = true,
    .insert_sql = ULTRAEXTENDED_INSERT,
    .logged_columns = ULTRAEXTENDED_COLUMNS,
    .logged_open = "values ( ",
    .insert = INSERT,
    .logged_size = 1024,
    .not_a_number = "level",
    .create_sql = "CREATE TABLE tbl_tran_measur_ultraextended ( mes_id INTEGER PRIMARY KEY, node_id "
                  "int, mes_flag integer, mes_softid integer, mes_rms float,mes_peak float,mes_sensivity "
                  "float,mes_filter int,mes_resonant int,mes_mixer int,mes_datetime datetime, "
                  "mes_senserial integer, mes_instserial integer, mes_senlcdate datetime, mes_inslcdate "
                  "datetime, mes_avgrpm int, mes_realpeak float, mes_recordtime int);",
};

}  // namespace

// Row loader of the reads by position, by list, by id and of the newest row, so they all accept
// and refuse the same rows.
int MeasUltraExtended_LoadMeasFromRow(sqlite3_stmt* s, UltraExtendedMeasurement* m)
{
    return signal_load(TABLE, __func__, s, m);
}

int MeasUltraExtended_ScanTree(int64_t node_id, const char* path)
{
    return meas_scan(TABLE.meas, __func__, node_id, path);
}

bool MeasUltraExtended_ScanTreeText(char* out, size_t size) { return meas_scan_text(TABLE.meas, out, size); }

int MeasUltraExtended_ScanTreeYoungerThenDate(int64_t node_id, time_t t, const char* path)
{
    return meas_scan_younger(TABLE.meas, __func__, node_id, t, path);
}

// Counts positions in the point's rows, so removing a row moves the later ones down by one.
int MeasUltraExtended_GetChildFromParent(int64_t node_id, int order, const char* path, UltraExtendedMeasurement* m)
{
    return signal_get_nth(TABLE, __func__, node_id, order, path, m, MeasUltraExtended_LoadMeasFromRow);
}

int MeasUltraExtended_GetListOfNode(int64_t node_id, const char* path,
                                    const std::function<bool(const UltraExtendedMeasurement&)>& take)
{
    return signal_list(TABLE, __func__, node_id, path, MeasUltraExtended_LoadMeasFromRow, take);
}

int MeasUltraExtended_getItem(int64_t mes_id, const char* path, UltraExtendedMeasurement* m)
{
    return signal_single(TABLE, __func__, mes_id, path, m, MeasUltraExtended_LoadMeasFromRow);
}

int MeasUltraExtended_GetTotal(const char* path) { return meas_total(TABLE.meas, __func__, path); }

// The newest row goes through the full loader, not just its id, so a column of the wrong class
// makes this fail too.
int64_t MeasUltraExtended_getLastUltraExtendedID(const char* path)
{
    return signal_last_id(TABLE, __func__, path, MeasUltraExtended_LoadMeasFromRow);
}

void CorrectOrvask5ParametersExt(UltraExtendedMeasurement* m) { signal_correct_dish(m); }

// Both records are copies, so the row id given by the database does not come back through them; a
// caller has to read it from the table.
int MeasUltraExtended_createMeasurement(UltraExtendedMeasurement m, WaveFileRecord w, const char* path)
{
    return signal_insert_timed(TABLE, __func__, m, w, path);
}

// Two rows go, but the result describes the measurement's delete alone and does not tell whether a
// recording row was there.
int MeasUltraExtended_RemoveFromTree(int64_t mes_id, int64_t node_id, const char* path)
{
    return signal_remove_timed(TABLE, __func__, mes_id, node_id, path);
}

int MeasUltraExtended_PrintMeasurement(UltraExtendedMeasurement m)
{
    // Leaves before the three dates are converted, so a disabled print costs next to nothing.
    if (!ultraextended_print_detail)
        return 0;
    // Each date needs its own buffer, since one printf uses all three. A date without a calendar
    // form leaves its buffer empty, so the ignored results still give printable text.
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

int MeasUltraExtended_DumpTree(const char* path) { return meas_dump(TABLE.meas, __func__, path); }

int MeasUltraExtended_CreateFakeTree(const char* path)
{
    // Called with the end point that the new row belongs to; a result other than 0 reports a
    // failed insert.
    return meas_fake_rows(__func__, path, [&](int64_t node_id) {
        UltraExtendedMeasurement m{};
        m.node_id = node_id;
        m.mes_flag = 1;
        m.mes_softid = 0x0305;
        // A limit of 1000 gives values from 0.00 to 99.99, as random_decimal stays below a tenth
        // of its limit.
        m.mes_rms = random_decimal(1000.0f);
        m.mes_peak = random_decimal(1000.0f);
        m.mes_sensivity = random_decimal(1000.0f);
        m.mes_filter = 2000;
        m.mes_resonant = 40000;
        m.mes_mixer = 38400;
        m.mes_datetime = meas_fake_time();
        (void)convertStringToTimestamp(&m.mes_senlcdate, "2008-01-01 0:0:2");
        (void)convertStringToTimestamp(&m.mes_inslcdate, "2008-01-01 0:0:3");
        // The recording is made for the same end point as the measurement, so the pair stays
        // together.
        if (MeasUltraExtended_createMeasurement(m, MeasWave_demoRecording(m.node_id), path) != 0) {
            printf("insert ultraextented query failed.\n");
            return -2;
        }
        return 0;
    });
}

// Creates the measurement table alone; the recordings table that createMeasurement also writes to
// is not part of this definition.
int MeasUltraExtended_CreateTable(const char* path)
{
    return meas_create_table(TABLE.meas.table, path, TABLE.create_sql);
}

int MeasUltraExtended_DropTable(const char* path) { return meas_drop_table(TABLE.meas.table, path); }
