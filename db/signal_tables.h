// signal_tables.h: the measurement tables of the signal sensors (ultrasound,
// accelerometer, acoustic; basic and timed) as descriptions of their columns.
//
// These tables share one shape: the keys (mes_id, node_id, mes_flag), the
// sensor type code, then levels, settings, times, serial numbers and
// calibration dates in an order and with storage classes of each table's
// own.  Each module describes its table once (a SignalTable over its
// record: the columns its loader reads and how, the values its insert binds
// and how its error log writes them, its CREATE text) and its named
// operations hand that description to the routines here, which run them
// over the shared reader of table_rows.h.  The lines printed are those of
// the modules: a refusal line names the module's loader and the column, an
// insert's lines name the module's create call.
//
// A basic table's row is written on the kept statement of the shared
// connection; a timed table's row is written in one transaction with its
// recording's row of tbl_trans_wavefiles (wavefile.h).
#pragma once

#include "core/softid.h"
#include "db/database.h"
#include "db/db_seam.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/wavefile.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <span>

// How the loader reads a column after the keys and the code.
enum class SignalRead : uint8_t {
    Int,  // INTEGER only
    IntNotNegative,  // INTEGER only, a negative value read as 0
    RealLenient,  // FLOAT, INTEGER converted, NULL read as 0 (text: what)
    RealStrict,  // FLOAT only
    Serial,  // a serial number (text: what)
    Time,  // a timestamp text (text: the parse line, or null for the default)
    TimeNullable,  // the same, NULL keeps the field
};

template <typename R>
struct SignalColumn {
    int col;
    SignalRead read;
    int32_t R::*int_field;
    float R::*real_field;
    time_t R::*time_field;
    const char* ordinal;  // "5th", ... as the refusal line names it
    const char* text;
};

// The column constructors; R is the record the member belongs to.
template <typename R>
constexpr SignalColumn<R> signal_int(int col, int32_t R::*f, const char* ordinal)
{
    return {col, SignalRead::Int, f, nullptr, nullptr, ordinal, nullptr};
}
template <typename R>
constexpr SignalColumn<R> signal_int_not_negative(int col, int32_t R::*f, const char* ordinal)
{
    return {col, SignalRead::IntNotNegative, f, nullptr, nullptr, ordinal, nullptr};
}
template <typename R>
constexpr SignalColumn<R> signal_serial(int col, int32_t R::*f, const char* ordinal, const char* what)
{
    return {col, SignalRead::Serial, f, nullptr, nullptr, ordinal, what};
}
template <typename R>
constexpr SignalColumn<R> signal_lenient(int col, float R::*f, const char* ordinal, const char* what)
{
    return {col, SignalRead::RealLenient, nullptr, f, nullptr, ordinal, what};
}
template <typename R>
constexpr SignalColumn<R> signal_strict(int col, float R::*f, const char* ordinal)
{
    return {col, SignalRead::RealStrict, nullptr, f, nullptr, ordinal, nullptr};
}
template <typename R>
constexpr SignalColumn<R> signal_time(int col, time_t R::*f, const char* ordinal, const char* parse_line = nullptr)
{
    return {col, SignalRead::Time, nullptr, nullptr, f, ordinal, parse_line};
}
template <typename R>
constexpr SignalColumn<R> signal_time_nullable(int col, time_t R::*f, const char* ordinal)
{
    return {col, SignalRead::TimeNullable, nullptr, nullptr, f, ordinal, nullptr};
}

// A value of the insert, in the order of the statement's columns: bound to
// the next ?n unless Null, and written into the logged statement after sep.
enum class SignalValue : uint8_t {
    Node,  // node_id
    Flag,  // mes_flag
    Softid,  // '0x%04X'
    Int,  // "%d" of the field
    Level,  // "%f" cast to a real (db_level); logged "%f", or null when not a finite number
    LevelFixed,  // the same, logged "%f" of the value as it is
    Level3,  // "%.3f" cast to a real (db_level_decimals); logged "%.3f"
    When,  // mes_datetime's text
    Calibration,  // the instrument's calibration date
    Inslcdate,  // mes_inslcdate's text (timed tables)
    Null,  // null, not bound
};
template <typename R>
struct SignalInsert {
    SignalValue value;
    const char* sep;  // what stands before it in the logged statement
    int32_t R::*int_field = nullptr;
    float R::*real_field = nullptr;
};

// A table's list of columns or values made of the pieces it shares with
// others and its own, in order.
template <typename T, size_t... N>
constexpr std::array<T, (N + ...)> signal_join(const T (&... parts)[N])
{
    std::array<T, (N + ...)> out{};
    size_t at = 0;
    ((std::copy(parts, parts + N, out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return out;
}

// The columns the basic tables share after the 6th: the amplification, the
// filter, mixer frequency and mode (a negative one read as 0), the time,
// the serial numbers and the calibration dates.
template <typename R>
inline constexpr SignalColumn<R> BASIC_SETTINGS_LOAD[] = {
    signal_lenient(6, &R::mes_sensivity, "7th", "sensivity"),
    signal_int_not_negative(7, &R::mes_filter, "8th"),
    signal_int_not_negative(8, &R::mes_resonant, "9th"),
    signal_int_not_negative(9, &R::mes_mixer, "10th"),
    signal_time(10, &R::mes_datetime, "11rd", "%s: 11th colunm could not parse date string %s\n"),
    signal_serial(11, &R::mes_senserial, "12th", "sensor serial"),
    signal_serial(12, &R::mes_instserial, "13th", "instrument serial"),
    signal_time_nullable(13, &R::mes_senlcdate, "14th"),
    signal_time(14, &R::mes_inslcdate, "15th"),
};
// The columns the timed tables share after the 6th, each of one class
// only: the amplification, the filter, mixer frequency and mode, the time,
// the serial numbers, the calibration dates and the average speed.
template <typename R>
inline constexpr SignalColumn<R> TIMED_SETTINGS_LOAD[] = {
    signal_strict(6, &R::mes_sensivity, "7th"), signal_int(7, &R::mes_filter, "8th"),
    signal_int(8, &R::mes_resonant, "9th"),     signal_int(9, &R::mes_mixer, "10th"),
    signal_time(10, &R::mes_datetime, "11rd"),  signal_int(11, &R::mes_senserial, "12th"),
    signal_int(12, &R::mes_instserial, "13th"), signal_time_nullable(13, &R::mes_senlcdate, "14th"),
    signal_time(14, &R::mes_inslcdate, "15th"), signal_int(15, &R::mes_avgrpm, "16th"),
};

// The values the inserts start with: the point, flag, code, the level,
// peak and amplification (as LEVEL), the filter, mixer frequency and mode,
// the time, the serial numbers and no sensor calibration date.
template <typename R, SignalValue LEVEL>
inline constexpr SignalInsert<R> INSERT_HEAD[] = {
    {SignalValue::Node, ""},
    {SignalValue::Flag, ", "},
    {SignalValue::Softid, ", "},
    {LEVEL, ", ", nullptr, &R::mes_rms},
    {LEVEL, ", ", nullptr, &R::mes_peak},
    {LEVEL, ", ", nullptr, &R::mes_sensivity},
    {SignalValue::Int, ", ", &R::mes_filter},
    {SignalValue::Int, ", ", &R::mes_resonant},
    {SignalValue::Int, ", ", &R::mes_mixer},
    {SignalValue::When, ", "},
    {SignalValue::Int, ", ", &R::mes_senserial},
    {SignalValue::Int, ", ", &R::mes_instserial},
    {SignalValue::Null, ", "},
};
// What the timed tables write after it: the record's instrument
// calibration date and the average speed.
template <typename R>
inline constexpr SignalInsert<R> TIMED_INSERT_DATES[] = {
    {SignalValue::Inslcdate, ", "},
    {SignalValue::Int, ", ", &R::mes_avgrpm},
};

// How the insert takes the times: a basic table's time text (the
// instrument's calibration date unchecked, or checked too), or a timed
// table's three texts (MeasWave_timedRowTimes).
enum class SignalTimes : uint8_t { Basic, BasicCalibrationChecked, Timed };

template <typename R>
struct SignalTable {
    MeasTable meas;  // the table, its connection and verbosity, the rows a read by point takes
    int column_count;  // the loader's required count
    bool at_least;  // columns after them are not read
    bool trace_load;  // the loader's "entering"/"exiting" lines at verbosity 2
    const char* softid_kind;  // the code's refusal: "TEXT" or "SQLITE_TEXT"
    std::span<const SignalColumn<R>> load;  // after the keys and the code, in the loader's order
    const char* single_key;  // the column the read of one row selects by
    const char* last_kind;  // the newest row's kind text (timed tables)
    SignalTimes times;
    bool dish_correction;  // the first parabolic dish's settings corrected before the write
    const char* insert_sql;
    const char* logged_columns;  // the statement's head as logged
    const char* logged_open;  // what follows the column list before the first value
    std::span<const SignalInsert<R>> insert;
    size_t logged_size;  // the logged statement's room
    const char* not_a_number;  // a timed table's word for a value that is not a finite number
    const char* create_sql;
    // The lubrication form of a basic table: in a survey, on a file whose
    // table has more_column, for a record whose more_when field is above 0,
    // the row carries these columns too.
    const char* more_sql = nullptr;
    const char* more_logged_columns = nullptr;
    const char* more_column = nullptr;
    int32_t R::*more_when = nullptr;
    std::span<const SignalInsert<R>> more_insert = {};
};

// A logged statement built piece by piece; its text cut to the room as
// snprintf would cut it.
struct SignalText {
    char text[2048] = "";
    size_t used = 0;
    bool whole = true;  // every piece fitted
    void add(const char* s);
    void add_int(int64_t v);
    void add_quoted(const char* s);
    void add_real(double v, int decimals);  // decimals below 0: db_real_text
    // The text into out (cut to size): true when it fitted whole.
    [[nodiscard]] bool finish(char* out, size_t size) const;
};

// The first parabolic dish sensor (0x020B, 0x030B) always runs mixer 2 at
// 38460 Hz; other codes are left as they are.
template <typename R>
void signal_correct_dish(R* m)
{
    if (m->mes_softid == 0x020B || m->mes_softid == 0x030B) {
        m->mes_mixer = 2;
        m->mes_resonant = 38460;
    }
}

// The loader: 0 loaded; -1 refused (after the refusal line).
template <typename R>
[[nodiscard]] int signal_load(const SignalTable<R>& t, const char* who, sqlite3_stmt* s, R* m)
{
    if (t.trace_load && *t.meas.verbose >= 2)
        printf("%s: entering.\n", who);
    if (!db_col_count(s, who, t.column_count, t.at_least) || !meas_col_keys(s, m, who) ||
        !db_col_softid(s, 3, &m->mes_softid, who, t.softid_kind))
        return -1;
    for (const SignalColumn<R>& c : t.load) {
        bool ok = false;
        switch (c.read) {
        case SignalRead::Int: ok = db_col_int(s, c.col, &(m->*c.int_field), who, c.ordinal); break;
        case SignalRead::IntNotNegative:
            ok = db_col_int_not_negative(s, c.col, &(m->*c.int_field), who, c.ordinal);
            break;
        case SignalRead::RealLenient:
            ok = db_col_float_lenient(s, c.col, &(m->*c.real_field), who, c.ordinal, c.text);
            break;
        case SignalRead::RealStrict: ok = db_col_float_strict(s, c.col, &(m->*c.real_field), who, c.ordinal); break;
        case SignalRead::Serial: ok = db_col_serial(s, c.col, &(m->*c.int_field), who, c.ordinal, c.text); break;
        case SignalRead::Time:
        case SignalRead::TimeNullable:
            ok = db_col_time(s, c.col, &(m->*c.time_field), who, c.ordinal, c.read == SignalRead::TimeNullable, c.text);
            break;
        }
        if (!ok)
            return -1;
    }
    if (t.trace_load && *t.meas.verbose >= 2)
        printf("%s: exiting.\n", who);
    return 0;
}

// The reads, over the module's loader (which names the module in its lines).
template <typename R>
[[nodiscard]] int signal_get_nth(const SignalTable<R>& t, const char* who, int64_t node_id, int order, const char* path,
                                 R* m, int (*load)(sqlite3_stmt*, R*))
{
    return meas_get_nth(t.meas, who, node_id, order, path, m, load);
}
template <typename R>
[[nodiscard]] int signal_list(const SignalTable<R>& t, const char* who, int64_t node_id, const char* path,
                              int (*load)(sqlite3_stmt*, R*), const std::function<bool(const R&)>& take)
{
    return meas_each_of_node(t.meas, who, node_id, path, load, take);
}
template <typename R>
[[nodiscard]] int signal_single(const SignalTable<R>& t, const char* who, int64_t id, const char* path, R* m,
                                int (*load)(sqlite3_stmt*, R*))
{
    return meas_get_single(t.meas, who, t.single_key, id, path, m, load);
}
// The mes_id of the newest row; 1 empty table; -1 refused or failed; -100.
template <typename R>
[[nodiscard]] int64_t signal_last_id(const SignalTable<R>& t, const char* who, const char* path,
                                     int (*load)(sqlite3_stmt*, R*))
{
    char sql[128];
    if (!db_format(sql, sizeof sql, "select * from %s ORDER BY mes_id DESC;", t.meas.table))
        return -1;
    return meas_last_id<R>(who, sql, t.last_kind, path, load);
}

// The row's values bound in the statement's order, and the statement as
// logged, with the values written in.
struct SignalRowValues {
    DbValue values[24];
    char reals[24][64];
    size_t count = 0;
    char softid[SOFTID_TEXT_SIZE];
    bool finite = true;  // every real value a finite number
};

// The values bound into out; the statement as logged into logged unless
// that is null (an insert writes it only for the error log).
template <typename R>
void signal_bind(std::span<const SignalInsert<R>> columns, const R& m, const char* when, const char* calibration,
                 SignalRowValues& out, SignalText* logged)
{
    for (const SignalInsert<R>& c : columns) {
        if (logged)
            logged->add(c.sep);
        const size_t n = out.count;
        switch (c.value) {
        case SignalValue::Node:
            out.values[n] = db_int(m.node_id);
            if (logged)
                logged->add_int(m.node_id);
            break;
        case SignalValue::Flag:
            out.values[n] = db_int(m.mes_flag);
            if (logged)
                logged->add_int(m.mes_flag);
            break;
        case SignalValue::Softid:
            out.values[n] = db_text(out.softid);
            if (logged)
                logged->add_quoted(out.softid);
            break;
        case SignalValue::Int:
            out.values[n] = db_int(m.*c.int_field);
            if (logged)
                logged->add_int(m.*c.int_field);
            break;
        case SignalValue::Level:
        case SignalValue::LevelFixed:
        case SignalValue::Level3: {
            const double v = static_cast<double>(m.*c.real_field);
            out.finite = out.finite && std::isfinite(v);
            if (c.value == SignalValue::Level3) {
                out.values[n] = db_level_decimals(out.reals[n], sizeof out.reals[n], v, 3);
                if (logged)
                    logged->add_real(v, 3);
            } else {
                out.values[n] = db_level(out.reals[n], sizeof out.reals[n], v);
                if (logged)
                    logged->add_real(v, c.value == SignalValue::Level ? -1 : 6);
            }
            break;
        }
        case SignalValue::When:
            out.values[n] = db_text(when);
            if (logged)
                logged->add_quoted(when);
            break;
        case SignalValue::Calibration:
        case SignalValue::Inslcdate:
            out.values[n] = db_text(calibration);
            if (logged)
                logged->add_quoted(calibration);
            break;
        case SignalValue::Null:
            if (logged)
                logged->add("null");
            continue;
        }
        ++out.count;
    }
}

// A basic table's insert: 0 stored; -1 a time has no text form; -2 the
// insert failed (the statement goes to the error log).
template <typename R>
[[nodiscard]] int signal_insert(const SignalTable<R>& t, const char* who, R m, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE], calibration[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(m.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", who, when, rc);
        return -1;
    }
    if (convertTimestampToString(db_calibration_date(), calibration) != 0 &&
        t.times == SignalTimes::BasicCalibrationChecked) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", who, calibration, -1);
        return -1;
    }
    if (t.dish_correction)
        signal_correct_dish(&m);
    const bool more = t.more_sql && get_column_pos(path, t.meas.table, t.more_column) >= 0 && m.*t.more_when > 0 &&
        db_survey_active() != 0;

    SignalRowValues row;
    snprintf(row.softid, sizeof row.softid, "%s", convertSoftIdToString(m.mes_softid));
    signal_bind(t.insert, m, when, calibration, row, nullptr);
    if (more)
        signal_bind(t.more_insert, m, when, calibration, row, nullptr);
    // The statement as logged, with the values written in, only for the
    // error log of a failed insert.
    char logged[2048];
    auto logged_text = [&]() -> const char* {
        SignalRowValues again;
        memcpy(again.softid, row.softid, sizeof again.softid);
        SignalText text;
        text.add(t.logged_columns);
        if (more)
            text.add(t.more_logged_columns);
        text.add(t.logged_open);
        signal_bind(t.insert, m, when, calibration, again, &text);
        if (more)
            signal_bind(t.more_insert, m, when, calibration, again, &text);
        text.add(");");
        (void)text.finish(logged, t.logged_size);
        return logged;
    };
    if (meas_run_kept_insert(path, more ? t.more_sql : t.insert_sql, std::span<const DbValue>(row.values, row.count),
                             logged_text) != 0)
        return -2;
    if (*t.meas.verbose > 0)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", m.node_id, when,
               static_cast<double>(m.mes_rms), static_cast<double>(m.mes_peak), static_cast<double>(m.mes_sensivity));
    return 0;
}

// A timed table's insert with its recording row: 0 stored; -1 a date has
// no text form; -2 neither stored (the statement goes to the error log).
template <typename R>
[[nodiscard]] int signal_insert_timed(const SignalTable<R>& t, const char* who, R m, const WaveFileRecord& w,
                                      const char* path)
{
    TimedRowTimes times;
    if (MeasWave_timedRowTimes(who, m.mes_datetime, m.mes_senlcdate, m.mes_inslcdate, &times) != 0)
        return -1;
    if (t.dish_correction)
        signal_correct_dish(&m);
    SignalRowValues row;
    snprintf(row.softid, sizeof row.softid, "%s", convertSoftIdToString(m.mes_softid));
    SignalText text;
    text.add(t.logged_columns);
    text.add(t.logged_open);
    signal_bind(t.insert, m, times.when, times.inslc, row, &text);
    text.add(");");
    char logged[2048];
    const bool fits = text.finish(logged, t.logged_size);
    return MeasWave_storeTimedRow({
        .who = who,
        .what = t.not_a_number,
        .finite = row.finite,
        .path = path,
        .sql = t.insert_sql,
        .values = std::span<const DbValue>(row.values, row.count),
        .logged = logged,
        .fits = fits,
        .wave = w,
        .verbose = *t.meas.verbose,
    });
}

// A timed table's remove, its recording row with it: the step result of the
// measurement delete (101 ran); 1 not prepared; -100.
template <typename R>
[[nodiscard]] int signal_remove_timed(const SignalTable<R>& t, const char* who, int64_t mes_id, int64_t node_id,
                                      const char* path)
{
    int result = meas_remove(t.meas, who, mes_id, path);
    if (result == -100)
        return -100;
    (void)MeasWave_RemoveFromTreeOnExtID(mes_id, node_id, path);
    return result;
}
