// alarm_fixture.h: small route databases with alarm definitions, written
// as the PC application writes them (tools/sql/route_tables.sql).
#pragma once

#include "db/db_fixture.h"

#include <cstdio>
#include <string>

namespace alarmtest {

using dbtest::exec_sql;

// A measurement point with its settings row.
inline void add_point(const char* db, int node_id, const char* softid)
{
    // The point stands at the top of the tree: its parent is NULL and its key is 2, and each point
    // gets order 1, so the order column does not rank several points.
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values (" +
                 std::to_string(node_id) + ", 'point', NULL, 2, 1);");
    exec_sql(db,
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (" + std::to_string(node_id) + ", '" +
                 softid + "');");
}

// A header linked to the node.
inline void add_header(const char* db, int ah_id, const char* name, int trigger_on, const char* softid, int node_id)
{
    // The name and the soft id go between single quotes as they stand, so neither may hold a
    // quote.
    exec_sql(db,
             "insert into tbl_mast_alarmheader (ah_id, ah_name, triggerOn, soft_id, ah_description, ah_spare1, "
             "ah_spare2) values (" +
                 std::to_string(ah_id) + ", '" + name + "', " + std::to_string(trigger_on) + ", '" + softid +
                 "', '', 0, 0);");
    exec_sql(db,
             "insert into tbl_mast_alarminnode (ah_id, node_id) values (" + std::to_string(ah_id) + ", " +
                 std::to_string(node_id) + ");");
}

// The alarm list test shows level 3 as Alert, 4 as Warning and 5 as Danger. The threshold is SQL
// text, such as "40.0", and goes in without quotes.
inline void add_absolute(const char* db, int ah_id, int al_id, const std::string& threshold)
{
    exec_sql(db,
             "insert into tbl_mast_absolutealarm (ah_id, al_id, threshold, valid_on) values (" + std::to_string(ah_id) +
                 ", " + std::to_string(al_id) + ", " + threshold + ", 1);");
}

// Limits as SQL texts ("NULL" for none).
inline void add_safe(const char* db, int ah_id, const std::string& lower, const std::string& upper, int has_lower,
                     int has_upper)
{
    // The two flags are stored as given, not worked out from the limits, so the caller keeps them
    // in step: a lower limit of "NULL" goes with has_lower 0.
    exec_sql(db,
             "insert into tbl_mast_safealarm (ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
             "values (" +
                 std::to_string(ah_id) + ", " + lower + ", " + upper + ", " + std::to_string(has_lower) + ", " +
                 std::to_string(has_upper) + ");");
}

// A relative limit of the header; its det_id is returned.
inline int add_relative(const char* db, int ah_id, int rl_type, const std::string& warning, const std::string& danger,
                        int is_refvalue)
{
    // One counter serves the whole test program and is not reset for a new database. The first
    // call gives 1 and the next 2, whichever test makes them, so a test uses the returned id.
    static int next_det = 1;
    int det = next_det++;
    exec_sql(db,
             "insert into tbl_mast_relativealarm (det_id, ah_id, is_refvalue, refval_id) values (" +
                 std::to_string(det) + ", " + std::to_string(ah_id) + ", " + std::to_string(is_refvalue) + ", NULL);");
    // The det_id ties the levels to the row above. Each call adds one type; a header with two
    // types takes two calls and gets two ids.
    exec_sql(db,
             "insert into tbl_mast_relativelevels (det_id, rl_type, warning_value, danger_value) values (" +
                 std::to_string(det) + ", " + std::to_string(rl_type) + ", " + warning + ", " + danger + ");");
    return det;
}

// A plain insert, not an update: it gives the starting value of a node and header pair and does
// not replace one already there.
inline void set_latest(const char* db, int node_id, int ah_id, const std::string& value)
{
    exec_sql(db,
             "insert into tbl_mast_relative_values (node_id, ah_id, latest_value) values (" + std::to_string(node_id) +
                 ", " + std::to_string(ah_id) + ", " + value + ");");
}

// The value comes back as text, so a test compares it with a text and not with a number.
inline std::string latest(const char* db, int node_id, int ah_id)
{
    return dbtest::query_text(db,
                              "select latest_value from tbl_mast_relative_values where node_id=" +
                                  std::to_string(node_id) + " and ah_id=" + std::to_string(ah_id) + ";");
}

// An ultrasound basic row of the point at a local time text.
inline void add_ultrabasic(const char* db, int node_id, double rms, double peak, double realpeak, const char* when)
{
    char sql[600];
    // The arguments follow the placeholders, so the time stands between peak and realpeak. %f
    // writes six decimals: 6.5 goes in as 6.500000.
    snprintf(sql, sizeof sql,
             "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
             "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
             "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (%d, 0, '0x020A', %f, %f, 40.0, 3, "
             "38400, 1, '%s', 0, 0, null, '2025-06-01 00:00:00', %f, 0, 0);",
             node_id, rms, peak, when, realpeak);
    exec_sql(db, sql);
}

}  // namespace alarmtest
