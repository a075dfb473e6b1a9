// basic_tables.h: the basic measurement tables (speed, mass flow,
// temperature, humidity) as descriptions of their columns.
//
// These tables hold one plain row per reading: an id, the point, a flag,
// the sensor type code, one or two values, the time and the serial numbers
// and calibration dates.  Each module describes its table once (a
// BasicTable: which columns its loader reads and how, which columns its
// insert writes, what its print shows, its CREATE text) and its named
// operations hand that description and a view of their record to the
// calls here, which run them over the shared reader of table_rows.h.  The
// lines printed are those of the modules: the loader's refusal lines name
// the loader and the column, the insert's lines name the module's create
// call.
//
// A view points into the module's record; fields the table does not have
// are null and never touched.  A loader that refuses a row leaves the
// fields read before the refused column with their new values.
#pragma once

#include "db/database.h"
#include "db/table_rows.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <span>

// The record of the single-value tables (speed, mass flow; temperature adds
// its emissivity).  mes_rms holds the reading; the fields marked "no
// column" are carried for the measurement store and never stored.
struct BasicMeasurement {
    int64_t mes_id;
    int64_t node_id;
    uint8_t mes_flag;
    uint32_t mes_softid;
    float mes_rms;  // the reading
    float mes_peak;  // no column
    float mes_sensivity;  // no column
    int32_t mes_filter;  // no column
    int32_t mes_resonant;  // no column
    int32_t mes_mixer;  // no column
    time_t mes_datetime;
    int32_t mes_senserial;
    int32_t mes_instserial;
    time_t mes_senlcdate;
    time_t mes_inslcdate;
};

// The fields of a basic measurement record.
enum class BasicField : uint8_t {
    Id,
    Node,
    Flag,
    Softid,
    Rms,
    Peak,
    Sensivity,
    Emissivity,
    Datetime,
    Senserial,
    Instserial,
    Senlcdate,
    Inslcdate,
};

// Pointers into one record; null for a field the record lacks.
struct BasicRecordView {
    int64_t* mes_id = nullptr;
    int64_t* node_id = nullptr;
    uint8_t* mes_flag = nullptr;
    uint32_t* mes_softid = nullptr;
    float* mes_rms = nullptr;
    float* mes_peak = nullptr;
    float* mes_sensivity = nullptr;
    float* mes_emissivity = nullptr;
    time_t* mes_datetime = nullptr;
    int32_t* mes_senserial = nullptr;
    int32_t* mes_instserial = nullptr;
    time_t* mes_senlcdate = nullptr;
    time_t* mes_inslcdate = nullptr;
};

template <typename R>
BasicRecordView basic_view(R& m)
{
    BasicRecordView v{&m.mes_id,         &m.node_id,       &m.mes_flag,     &m.mes_softid,   &m.mes_rms,
                      &m.mes_peak,       &m.mes_sensivity, nullptr,         &m.mes_datetime, &m.mes_senserial,
                      &m.mes_instserial, &m.mes_senlcdate, &m.mes_inslcdate};
    if constexpr (requires { m.mes_emissivity; })
        v.mes_emissivity = &m.mes_emissivity;
    return v;
}

// How the loader reads a column.
enum class ColumnRead : uint8_t {
    Int,  // INTEGER only
    Flag,  // INTEGER only, the low 8 bits kept
    Softid,  // the "0x%04X" text
    Real,  // FLOAT, INTEGER converted, NULL read as 0 (text: what)
    Serial,  // a serial number (text: what)
    Time,  // a timestamp text (text: the parse line, or null for the default)
    TimeNullable,  // the same, NULL keeps the field
};
struct BasicColumn {
    int col;
    ColumnRead read;
    BasicField field;
    const char* ordinal;  // "1st", "5th", ...
    const char* text;
};

// What the insert writes into a column.
enum class InsertValue : uint8_t {
    Int,  // "%d" of the field
    Softid,  // '0x%04X'
    Real,  // "%f", or null for a value that is not a finite number
    Time,  // the field's timestamp text; one without a text form refuses the insert
    Null,  // null
    Calibration,  // the instrument's calibration date
};
struct InsertColumn {
    const char* name;
    InsertValue value;
    BasicField field;
};

// What the print shows: "<label> %d ", "<label> %f " or "<label> %s ".
struct PrintLine {
    const char* label;
    BasicField field;
};

struct BasicTable {
    MeasTable meas;  // the table, its connection and verbosity
    int column_count;  // the loader's required count
    std::span<const BasicColumn> load;  // in the loader's order
    std::span<const BasicColumn> load_more;  // read after them
    std::span<const InsertColumn> insert;
    std::span<const InsertColumn> insert_more;  // written after them
    const char* values_open;  // what stands between "values" and the first value
    bool print_insert;  // the insert prints its statement first
    std::span<const PrintLine> print;
    const char* create_sql;
};

// The columns the single-value tables share: the loader's id, point, flag,
// code, reading (5th, "rms") and time (6th, with the "6th column" parse
// line), and the insert's point, flag, code, reading, time, serial numbers,
// no sensor calibration date and the instrument's.
inline constexpr BasicColumn SINGLE_VALUE_LOAD[] = {
    {0, ColumnRead::Int, BasicField::Id, "1st", nullptr},
    {1, ColumnRead::Int, BasicField::Node, "2nd", nullptr},
    {2, ColumnRead::Flag, BasicField::Flag, "3rd", nullptr},
    {3, ColumnRead::Softid, BasicField::Softid, "4th", nullptr},
    {4, ColumnRead::Real, BasicField::Rms, "5th", "rms"},
    {5, ColumnRead::Time, BasicField::Datetime, "6th", "%s: 6th column could not parse date string %s\n"},
};
inline constexpr InsertColumn SINGLE_VALUE_INSERT[] = {
    {"node_id", InsertValue::Int, BasicField::Node},
    {"mes_flag", InsertValue::Int, BasicField::Flag},
    {"mes_softid", InsertValue::Softid, BasicField::Softid},
    {"mes_rms", InsertValue::Real, BasicField::Rms},
    {"mes_datetime", InsertValue::Time, BasicField::Datetime},
    {"mes_senserial", InsertValue::Int, BasicField::Senserial},
    {"mes_instserial", InsertValue::Int, BasicField::Instserial},
    {"mes_senlcdate", InsertValue::Null, BasicField::Senlcdate},
    {"mes_inslcdate", InsertValue::Calibration, BasicField::Inslcdate},
};

inline constexpr PrintLine SINGLE_VALUE_PRINT[] = {
    {"ID", BasicField::Id},
    {"nodeID", BasicField::Node},
    {"rms", BasicField::Rms},
    {"datetime", BasicField::Datetime},
};

// A single-value table (speed, mass flow): its name, the module's verbosity
// and CREATE text; its operations open connections of their own and the
// insert prints its statement.
constexpr BasicTable single_value_table(const char* table, const int* verbose, const char* create_sql)
{
    return BasicTable{{table, true, verbose}, 10,        SINGLE_VALUE_LOAD, {}, SINGLE_VALUE_INSERT, {}, " ( ", true,
                      SINGLE_VALUE_PRINT,     create_sql};
}

// The loader: 0 loaded; -1 refused (after the refusal line).
[[nodiscard]] int basic_load(const BasicTable& t, const char* who, sqlite3_stmt* s, const BasicRecordView& v);
// The insert: 0 stored; -1 the time has no text form; -2 the insert failed
// (logged).
[[nodiscard]] int basic_insert(const BasicTable& t, const char* who, const BasicRecordView& v, const char* path);
// The text the insert runs, its values bound to ?1, ?2, ... in the order
// of the columns that are not written NULL: true when it fits (and the
// table has at most BASIC_INSERT_VALUES_MAX columns).
constexpr size_t BASIC_INSERT_TEXT_SIZE = 500;
constexpr size_t BASIC_INSERT_VALUES_MAX = 16;
[[nodiscard]] bool basic_insert_text(const BasicTable& t, char* out, size_t size);
// The record's print lines and a line end.  0.
[[nodiscard]] int basic_print(const BasicTable& t, const BasicRecordView& v);
// The module's CREATE text: 0 created; -1 not.
[[nodiscard]] int basic_create_table(const BasicTable& t, const char* path);

// A random value below 100.
float basic_fake_value();

// Nineteen random demo rows of R on the database's end points, written by
// the module's insert (the table created first when missing, by create):
// 0; -1 no table or end points; -2 an insert failed.
template <typename R>
[[nodiscard]] int basic_fake_rows(const BasicTable& t, const char* who, const char* path, int (*create)(const char*),
                                  int (*insert)(R, const char*))
{
    if (meas_fake_table(t.meas.table, path, create) != 0)
        return -1;
    return meas_fake_rows(who, path, [&](int64_t node_id) {
        R m{};
        m.node_id = node_id;
        m.mes_flag = 1;
        m.mes_softid = 0x0205;
        m.mes_rms = basic_fake_value();
        m.mes_datetime = meas_fake_time();
        if (insert(m, path) != 0) {
            printf("insert query failed.\n");
            return -2;
        }
        if (*t.meas.verbose > 0)
            printf("%s: insert measurement connected to NodeID %" PRId64 " ok.\n", who, m.node_id);
        return 0;
    });
}

// The named operations every basic table module has, declared in its header
// over its record R:
//   load     the row loader: 0 loaded; -1 refused
//   scan     rows of the point: the count; 0 not prepared; -1 no connection
//   younger  rows of the point later than a time
//   nth      the order-th row of the point (from 1): 0 loaded; 1 no such
//            row; -1 refused; -100 no connection
//   list     every row nth counts, in one pass and in the same order, each
//            to take (false stops): the rows taken; -1 not prepared; -100
//   single   the one row of a point: 0; -1 none, several or refused; -100
//   total    rows of the table; -1
//   remove   the row of a mes_id: the step result; 1 not prepared; -100
//   print    the record's print lines; 0
//   insert   0 stored; -1 the time has no text form; -2 the insert failed
//            (logged)
//   create   the table: 0 created; -1 not
#define BASIC_TABLE_DECLARATIONS(R, load, scan, younger, nth, list, single, total, remove_row, print, insert, create)  \
    [[nodiscard]] int load(sqlite3_stmt* stmt, R* m);                                                                  \
    [[nodiscard]] int scan(int64_t node_id, const char* path);                                                         \
    [[nodiscard]] int younger(int64_t node_id, time_t t, const char* path);                                            \
    [[nodiscard]] int nth(int64_t node_id, int order, const char* path, R* m);                                         \
    [[nodiscard]] int list(int64_t node_id, const char* path, const std::function<bool(const R&)>& take);              \
    [[nodiscard]] int single(int64_t node_id, const char* path, R* m);                                                 \
    [[nodiscard]] int total(const char* path);                                                                         \
    [[nodiscard]] int remove_row(int64_t mes_id, const char* path);                                                    \
    [[nodiscard]] int print(R m);                                                                                      \
    [[nodiscard]] int insert(R m, const char* path);                                                                   \
    [[nodiscard]] int create(const char* path)

// Their definitions over the module's BasicTable T, in its source.
#define BASIC_TABLE_DEFINITIONS(T, R, load, scan, younger, nth, list, single, total, remove_row, print, insert,        \
                                create)                                                                                \
    int load(sqlite3_stmt* s, R* m) { return basic_load(T, __func__, s, basic_view(*m)); }                             \
    int scan(int64_t node_id, const char* path) { return meas_scan(T.meas, __func__, node_id, path); }                 \
    [[nodiscard]] int younger(int64_t node_id, time_t t, const char* path)                                             \
    {                                                                                                                  \
        return meas_scan_younger(T.meas, __func__, node_id, t, path);                                                  \
    }                                                                                                                  \
    [[nodiscard]] int nth(int64_t node_id, int order, const char* path, R* m)                                          \
    {                                                                                                                  \
        return meas_get_nth(T.meas, __func__, node_id, order, path, m, load);                                          \
    }                                                                                                                  \
    [[nodiscard]] int list(int64_t node_id, const char* path, const std::function<bool(const R&)>& take)               \
    {                                                                                                                  \
        return meas_each_of_node(T.meas, __func__, node_id, path, load, take);                                         \
    }                                                                                                                  \
    [[nodiscard]] int single(int64_t node_id, const char* path, R* m)                                                  \
    {                                                                                                                  \
        return meas_get_single(T.meas, __func__, "node_id", node_id, path, m, load);                                   \
    }                                                                                                                  \
    int total(const char* path) { return meas_total(T.meas, __func__, path); }                                         \
    int remove_row(int64_t mes_id, const char* path) { return meas_remove(T.meas, __func__, mes_id, path); }           \
    int print(R m) { return basic_print(T, basic_view(m)); }                                                           \
    int insert(R m, const char* path) { return basic_insert(T, __func__, basic_view(m), path); }                       \
    int create(const char* path) { return basic_create_table(T, path); }

// The demo operations of the modules that have them: every row printed
// (the rows plus one; -1), and basic_fake_rows through the module's own
// create and insert.
#define BASIC_TABLE_DEMO_DEFINITIONS(T, R, dump, fake, insert, create)                                                 \
    int dump(const char* path) { return meas_dump(T.meas, __func__, path); }                                           \
    int fake(int, const char* path) { return basic_fake_rows<R>(T, __func__, path, create, insert); }
