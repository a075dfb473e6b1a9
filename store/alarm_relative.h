// alarm_relative.h: the reference values of relative alarms.
//
// A relative alarm (alarm_tables.h) compares a new measurement with a
// reference of the same point and quantity: the measurement before it,
// the point's first measurement, or the value kept in
// tbl_mast_relative_values.  This module finds that reference for the
// relative check (alarm_check.h) and, after the check, stores the new
// value there as the latest value.
//
// Previous and first values come straight from the point's measurement
// table, chosen by the class of the header's sensor type code, with the
// quantity's column chosen by the header's quantity code.  The tables hold
// their times as local-time text (db/timestamp.h), so the measurement time
// is rendered in local time too before the texts are compared: the row the
// store has just inserted, stored with that very time, is never its own
// reference.
//
// tbl_mast_relative_values (made by the PC application): node_id INTEGER,
// ah_id INTEGER, latest_value FLOAT or INTEGER, one row per point and
// header; other columns are not touched.  Only latest_value is read and
// overwritten; rows are never inserted or deleted.
//
// The look-up reads as a connection of its own on the path would,
// whatever the access mode (DbReadConnection: the shared connection where
// it reads the same, else one of its own closed before it returns); the
// write-back runs through run_kept_query_database (the operation's
// connection).  Both run fixed texts with the node, the time and the
// header bound, kept on the shared connection, and the look-up reads the
// point's previous or first row once, taking it by the greatest or least
// earlier time, which needs no sort.  The statement builders give the same
// look-ups with the numbers written in; each writes into a buffer of its
// own (1024 bytes) that its next call overwrites.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <ctime>

// The request and answer of one look-up.
struct AlarmRelativeValueItem {
    int32_t ah_id;  // the alarm header
    int64_t node_id;  // the measurement point
    int32_t reftype;  // a RelativeReferenceType
    int32_t refval_id;  // carried, not used
    int32_t quantity;  // an AlarmQuantityCode
    int32_t softid;  // the header's sensor type code
    float value;  // the answer
};

// The fixed texts of the kept value, the node bound to ?1 and the header to
// ?2 (the store: the value to ?1, the node to ?2 and the header to ?3).
inline constexpr const char* RELATIVE_SQL_LATEST =
    "SELECT latest_value FROM tbl_mast_relative_values WHERE node_id=?1 AND ah_id=?2";
inline constexpr const char* RELATIVE_SQL_STORE_LATEST =
    "UPDATE tbl_mast_relative_values SET latest_value= ?1 WHERE node_id=?2 AND ah_id=?3";

// 1 a value was found (in item->value); -2 none; -100 the database cannot
// be opened.  time: the measurement's, seconds since 1970.
[[nodiscard]] int AlarmRelativeValue_getItemForNodeID(AlarmRelativeValueItem* item, time_t time, const char* path);
// Stores value (bound, with six decimals) as the latest value of the point
// and header: 0 stored, or no row to store into; -1 the statement failed, or
// the value is not a finite number (refused with its line; the kept value
// stays).
[[nodiscard]] int AlarmRelativeValue_SetItemForNodeID(int64_t node_id, int32_t ah_id, float value, const char* path);

// The measurement column (or expression) of a quantity code.
const char* AlarmRelativeValue_GetColumnName(int32_t quantity);
// The measurement table of a sensor type class; "" for a class without one.
const char* AlarmRelativeValue_GetTableName(uint32_t softid_class);
// Statement texts; the previous and first ones are "" when the class has
// no table.
const char* AlarmRelativeValue_BuildPreviousQuery(int64_t node_id, time_t time, uint32_t softid_class,
                                                  int32_t quantity);
const char* AlarmRelativeValue_BuildFirstQuery(int64_t node_id, time_t time, uint32_t softid_class, int32_t quantity);
const char* AlarmRelativeValue_BuildLatestQuery(int64_t node_id, int32_t ah_id);
// 1 when sql yields at least one row on db; 0 when it yields none, cannot
// be prepared or is empty.
[[nodiscard]] int AlarmRelativeValue_RowExists(const char* sql, sqlite3* db);
// The first column of the first row of sql: 1 a FLOAT or INTEGER read
// into *value; -2 otherwise (NULL, text, no row, not prepared).
[[nodiscard]] int GetMeasurementValue(const char* sql, float* value, sqlite3* db);
