// basic_tables.cpp: loader, insert and print of a described basic table.
#include "db/basic_tables.h"

#include "core/softid.h"
#include "db/db_seam.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

// Loads, inserts, prints and creates basic measurement tables from a BasicTable description, so no
// table needs code of its own here. Four lookups turn a BasicField into a pointer into the record
// view, one lookup per C type, and return null for a field of another type; callers use that null
// to pick the type. The loader follows the described columns in order, while the insert builds a
// statement text and a value array that must number their parameters alike. A description may name
// only fields its record has, since most pointers are dereferenced unchecked.
int64_t* id_field(const BasicRecordView& v, BasicField f)
{
    switch (f) {
    case BasicField::Id: return v.mes_id;
    case BasicField::Node: return v.node_id;
    default: return nullptr;
    }
}

// Flag is not found here although it is written as an integer: its field is a uint8_t, so callers
// handle it apart.
int32_t* int_field(const BasicRecordView& v, BasicField f)
{
    switch (f) {
    case BasicField::Senserial: return v.mes_senserial;
    case BasicField::Instserial: return v.mes_instserial;
    default: return nullptr;
    }
}

// Null has two meanings here: the field is not a float, or it is Emissivity and the record has
// none.
float* real_field(const BasicRecordView& v, BasicField f)
{
    switch (f) {
    case BasicField::Rms: return v.mes_rms;
    case BasicField::Peak: return v.mes_peak;
    case BasicField::Sensivity: return v.mes_sensivity;
    case BasicField::Emissivity: return v.mes_emissivity;
    default: return nullptr;
    }
}

time_t* time_field(const BasicRecordView& v, BasicField f)
{
    switch (f) {
    case BasicField::Datetime: return v.mes_datetime;
    case BasicField::Senlcdate: return v.mes_senlcdate;
    case BasicField::Inslcdate: return v.mes_inslcdate;
    default: return nullptr;
    }
}

bool load_column(const BasicColumn& c, const char* who, sqlite3_stmt* s, const BasicRecordView& v)
{
    switch (c.read) {
    case ColumnRead::Int:
        // Int serves both the 64-bit ids and the 32-bit serial numbers. The id lookup is tried
        // first, and the pointer type then selects the db_col_int call.
        if (int64_t* id = id_field(v, c.field))
            return db_col_int(s, c.col, id, who, c.ordinal);
        return db_col_int(s, c.col, int_field(v, c.field), who, c.ordinal);
    case ColumnRead::Flag: {
        // The column is read into a wider local because the field is one byte; the cast keeps the
        // low 8 bits, so 257 is stored as 1. On a refusal the record's flag is left alone.
        int32_t flag = 0;
        if (!db_col_int(s, c.col, &flag, who, c.ordinal))
            return false;
        *v.mes_flag = static_cast<uint8_t>(flag);
        return true;
    }
    case ColumnRead::Softid: return db_col_softid(s, c.col, v.mes_softid, who, "TEXT");
    case ColumnRead::Real: return db_col_float_lenient(s, c.col, real_field(v, c.field), who, c.ordinal, c.text);
    case ColumnRead::Serial: return db_col_serial(s, c.col, int_field(v, c.field), who, c.ordinal, c.text);
    case ColumnRead::Time:
    case ColumnRead::TimeNullable:
        return db_col_time(s, c.col, time_field(v, c.field), who, c.ordinal, c.read == ColumnRead::TimeNullable,
                           c.text);
    }
    // Reached only when read holds a value outside the enum; the row is then refused.
    return false;
}

// A statement text built piece by piece in a fixed buffer; fits stays true
// while every piece fitted.
struct StatementText {
    char* buffer;
    size_t size;
    size_t used = 0;
    bool fits = true;
    // The format index is 2 because the implicit object argument of a member function counts as 1.
    [[gnu::format(printf, 2, 3)]] void add(const char* format, ...)
    {
        if (!fits)
            return;
        va_list args;
        va_start(args, format);
        int n = vsnprintf(buffer + used, size - used, format, args);
        va_end(args);
        // vsnprintf returns the length it wanted, without the terminator, so a length equal to the
        // room left is already cut: with 10 bytes left, 9 characters fit and 10 do not. Once fits
        // is false, later pieces are dropped, so nothing is appended after a gap.
        if (n < 0 || static_cast<size_t>(n) >= size - used) {
            fits = false;
            return;
        }
        used += static_cast<size_t>(n);
    }
};

}  // namespace

int basic_load(const BasicTable& t, const char* who, sqlite3_stmt* s, const BasicRecordView& v)
{
    // The count is checked first, before any column is read by its fixed index.
    if (!db_col_count(s, who, t.column_count))
        return -1;
    for (auto columns : {t.load, t.load_more})
        for (const BasicColumn& c : columns)
            if (!load_column(c, who, s, v))
                return -1;
    return 0;
}

// The text holds no row values, so it is the same for every row of a table. For the single-value
// tables it has nine columns and eight parameters: the reading is CAST(?4 AS REAL), mes_senlcdate
// is null, and mes_inslcdate after it is ?8.
bool basic_insert_text(const BasicTable& t, char* out, size_t size)
{
    const size_t first = t.insert.size();
    auto column = [&](size_t i) -> const InsertColumn& { return i < first ? t.insert[i] : t.insert_more[i - first]; };
    const size_t count = first + t.insert_more.size();
    StatementText text{out, size};
    text.add("insert into %s (", t.meas.table);
    for (size_t i = 0; i < count; ++i)
        text.add("%s%s", i ? ", " : "", column(i).name);
    text.add(") values%s", t.values_open);
    int n = 0;
    for (size_t i = 0; i < count && n < static_cast<int>(BASIC_INSERT_VALUES_MAX); ++i) {
        const InsertColumn& c = column(i);
        const char* sep = i ? ", " : "";
        if (c.value == InsertValue::Null) {
            text.add("%snull", sep);
            continue;
        }
        // Only columns that are not null take a number, and n is raised before use, so numbering
        // starts at ?1.
        ++n;
        if (c.value == InsertValue::Real)
            text.add("%sCAST(?%d AS REAL)", sep, n);
        else
            text.add("%s?%d", sep, n);
    }
    text.add(");");
    // The limit counts null columns too: 17 columns with one null are refused, though they need
    // only 16 parameters. This also covers the loop above stopping early at the limit.
    return text.fits && count <= BASIC_INSERT_VALUES_MAX;
}

int basic_insert(const BasicTable& t, const char* who, const BasicRecordView& v, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE], calibration[TIMESTAMP_TEXT_SIZE];
    // The time is converted before any statement is built, so a time without a text form ends the
    // insert with nothing sent to the database.
    int rc = convertTimestampToString(*v.mes_datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", who, when, rc);
        return -1;
    }
    (void)convertTimestampToString(db_calibration_date(), calibration);
    const size_t first = t.insert.size();
    auto column = [&](size_t i) -> const InsertColumn& { return i < first ? t.insert[i] : t.insert_more[i - first]; };
    const size_t count = first + t.insert_more.size();
    char softid[SOFTID_TEXT_SIZE];
    snprintf(softid, sizeof softid, "%s", convertSoftIdToString(*v.mes_softid));

    // The statement with the row's values written in, as the error log and
    // the print get it.
    char logged[500];
    // Built only on demand, for the print or for a failure, since a normal insert does not need
    // it. It returns a pointer to the local buffer, which is valid only until basic_insert
    // returns.
    auto logged_text = [&]() -> const char* {
        StatementText text{logged, sizeof logged};
        text.add("insert into %s (", t.meas.table);
        for (size_t i = 0; i < count; ++i)
            text.add("%s%s", i ? ", " : "", column(i).name);
        text.add(") values%s", t.values_open);
        for (size_t i = 0; i < count; ++i) {
            const InsertColumn& c = column(i);
            const char* sep = i ? ", " : "";
            char real[64];
            switch (c.value) {
            case InsertValue::Int:
                // The same order of choice as in the binding loop below: ids first, then the
                // one-byte flag, then the 32-bit fields. Keep both alike, or the log will differ
                // from what was stored.
                if (const int64_t* id = id_field(v, c.field))
                    text.add("%s%" PRId64, sep, *id);
                else
                    text.add("%s%d", sep, c.field == BasicField::Flag ? *v.mes_flag : *int_field(v, c.field));
                break;
            case InsertValue::Softid: text.add("%s'%s'", sep, softid); break;
            case InsertValue::Real:
                text.add("%s%s", sep, db_real_text(real, sizeof real, *real_field(v, c.field)));
                break;
            case InsertValue::Time: text.add("%s'%s'", sep, when); break;
            case InsertValue::Null: text.add("%snull", sep); break;
            case InsertValue::Calibration: text.add("%s'%s'", sep, calibration); break;
            }
        }
        text.add(");");
        return logged;
    };

    // The statement run: one text for the table, kept, the row's values
    // bound to it in the order of its parameters; a reading as its "%f"
    // text cast to a real (db_level), the real the written-in text gave.
    char sql[BASIC_INSERT_TEXT_SIZE];
    const bool fits = basic_insert_text(t, sql, sizeof sql);
    DbValue values[BASIC_INSERT_VALUES_MAX];
    // One buffer for each value, so the text of one reading is not overwritten by the next before
    // the insert runs.
    char reals[BASIC_INSERT_VALUES_MAX][64];
    int n = 0;
    for (size_t i = 0; i < count && n < static_cast<int>(BASIC_INSERT_VALUES_MAX); ++i) {
        const InsertColumn& c = column(i);
        // A null column has no parameter, so skipping it without raising n keeps values[n] paired
        // with ?n+1. For the single-value tables the calibration date lands in values[7], which is
        // ?8.
        if (c.value == InsertValue::Null)
            continue;
        switch (c.value) {
        case InsertValue::Int:
            if (const int64_t* id = id_field(v, c.field))
                values[n] = db_int(*id);
            else
                values[n] = db_int(c.field == BasicField::Flag ? *v.mes_flag : *int_field(v, c.field));
            break;
        case InsertValue::Softid: values[n] = db_text(softid); break;
        case InsertValue::Real: values[n] = db_level(reals[n], sizeof reals[n], *real_field(v, c.field)); break;
        case InsertValue::Time: values[n] = db_text(when); break;
        // This date comes from db_calibration_date(); the record's own mes_inslcdate is not what
        // gets written.
        case InsertValue::Calibration: values[n] = db_text(calibration); break;
        case InsertValue::Null: break;
        }
        ++n;
    }
    if (t.print_insert)
        printf("%s", logged_text());
    // Tested only after the optional print, so a table that prints its inserts shows the statement
    // even when the text to run did not fit.
    if (!fits) {
        printf("insert query failed.\n");
        db_log_error(logged_text());
        return -2;
    }
    // The span covers just the n values filled in, not the whole array. Any failure code becomes
    // -2 here.
    if (meas_run_kept_insert(path, sql, std::span<const DbValue>(values, static_cast<size_t>(n)), logged_text) != 0)
        return -2;
    // All three level pointers are read, even for a table without peak or sensivity columns, so
    // the view must have them set; basic_view does that.
    if (*t.meas.verbose > 0)
        printf("inserted measurement with nodeID %" PRId64 " time '%s' rms %f peak %f amp %f.\n", *v.node_id, when,
               static_cast<double>(*v.mes_rms), static_cast<double>(*v.mes_peak),
               static_cast<double>(*v.mes_sensivity));
    return 0;
}

// Each line is printed by the first lookup that knows its field, and a field belongs to at most
// one of them. Flag and Softid belong to none, so a print line naming either shows nothing.
int basic_print(const BasicTable& t, const BasicRecordView& v)
{
    for (const PrintLine& p : t.print) {
        if (const int64_t* id = id_field(v, p.field)) {
            printf("%s %" PRId64 " ", p.label, *id);
        } else if (const int32_t* i = int_field(v, p.field)) {
            printf("%s %d ", p.label, *i);
        } else if (const float* r = real_field(v, p.field)) {
            printf("%s %f ", p.label, static_cast<double>(*r));
        } else if (const time_t* w = time_field(v, p.field)) {
            char text[TIMESTAMP_TEXT_SIZE];
            (void)convertTimestampToString(*w, text);
            printf("%s %s ", p.label, text);
        }
    }
    printf("\n");
    return 0;
}

// The table name and the CREATE text are separate entries of the description, so both have to name
// the same table.
int basic_create_table(const BasicTable& t, const char* path)
{
    return meas_create_table(t.meas.table, path, t.create_sql);
}

float basic_fake_value() { return random_decimal(100.0f); }
