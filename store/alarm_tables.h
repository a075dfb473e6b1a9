// alarm_tables.h: the alarm definitions of the measurement points, read
// from the route database.
//
// The PC application defines the alarms; the instrument only reads them.
// A node is linked to alarm headers; each header watches one quantity and
// owns definitions of one of three kinds, each in a table of its own: a
// safe zone (lower and upper limit), absolute thresholds (one per level)
// and relative limits (a warning and a danger step from a reference
// value, see alarm_relative.h).  The alarm evaluation (alarm_check.h) and
// the alarm list walk a node's headers and read the definitions of each.
//
// Tables (columns in the order the statements return them; the loaders
// read by position and must match the PC application's layout; storage
// classes are SQLite's):
//   tbl_mast_alarminnode, 3 columns: ID INTEGER, ah_id INTEGER (the
//     header), node_id INTEGER (the route node).  Any number per node.
//   tbl_mast_alarmlevels, 5 columns: al_id INTEGER, name TEXT, colour
//     INTEGER, two columns not read.
//   tbl_mast_alarmheader, 7 columns: ah_id INTEGER, name TEXT, triggerOn
//     INTEGER (an AlarmQuantityCode), sensor type code TEXT "0x%04X",
//     three columns not read.
//   tbl_mast_absolutealarm, 5 columns: det_id INTEGER, ah_id INTEGER,
//     al_id INTEGER (an AlarmLevelId), threshold FLOAT or INTEGER,
//     valid_on INTEGER.
//   tbl_mast_safealarm, 6 columns: ID INTEGER, ah_id INTEGER, lowerLimit
//     and upperLimit FLOAT, INTEGER or NULL (NULL: no such limit),
//     has_lowerLimit and has_upperLimit INTEGER (0: the limit is not set).
//   tbl_mast_relativealarm (tbl_ra) joined with tbl_mast_relativelevels
//     (tbl_rl) on det_id, 7 columns selected by name: tbl_ra.det_id,
//     tbl_ra.ah_id, tbl_rl.rl_type INTEGER, tbl_rl.warning_value and
//     tbl_rl.danger_value FLOAT or INTEGER, tbl_ra.is_refvalue INTEGER,
//     tbl_ra.refval_id INTEGER or NULL (read as 0).
// A FLOAT is narrowed to a 32-bit float, an INTEGER converted.  Names are
// kept to their first 19 characters.
//
// Statements hold numbers only.  The link, level, header, absolute and
// safe operations take their connection from OpenDb and give it back on
// every path; the relative operations read as a connection of their own
// on the path would, whatever the access mode: the shared connection where
// it reads the same, else one of their own, closed at the end of the call
// (DbReadConnection).  Every operation takes the database path last.
#pragma once

#include "db/database.h"

#include <cstdint>

// The quantity a header watches (column triggerOn).
enum AlarmQuantityCode : int32_t {
    AlarmQuantityRms = 0,
    AlarmQuantityMaxRms = 1,
    AlarmQuantityCrest = 2,
    AlarmQuantityValue = 3,
    AlarmQuantityPeak = 4,
    AlarmQuantityDry = 5,
    AlarmQuantityRelativeHumidity = 6,
    AlarmQuantityRmsAcceleration = 7,
    AlarmQuantityPeakAcceleration = 8,
    AlarmQuantityCrestAcceleration = 9,
    AlarmQuantitySpeedAcceleration = 10,
    AlarmQuantityTemperature = 11,
    AlarmQuantityRpm = 12,
    AlarmQuantityMfl = 13,
};

// The level of an absolute threshold (column al_id).  Only 3, 4 and 5
// raise an alarm; note that "Alert" (3) gives the result level 4 and
// "Warning" (4) the result level 3 (alarm_check.h).
enum AlarmLevelId : int32_t {
    AlarmLevelIdNone = 1,
    AlarmLevelIdNormal = 2,
    AlarmLevelIdAlert = 3,
    AlarmLevelIdWarning = 4,
    AlarmLevelIdDanger = 5,
};

// Column rl_type: the direction a relative alarm watches.
enum RelativeAlarmType : int32_t {
    RelativeIncreasing = 0,  // a rise above the reference
    RelativeDecreasing = 1,  // a fall below it
};

// Column is_refvalue: how the reference of a relative alarm is found.
enum RelativeReferenceType : int32_t {
    PreviousValue = 0,  // the point's measurement before this one
    ReferenceValue = 1,  // the value the PC application keeps
    FirstValue = 2,  // the point's first measurement
};

constexpr int ALARM_NAME_SIZE = 20;  // 19 characters and the terminator

struct AlarmLinkNodeItem {
    int32_t ID;
    int32_t ah_id;
    int64_t node_id;
};

struct AlarmLevelItem {
    int32_t al_id;
    char name[ALARM_NAME_SIZE];
    int32_t color;
};

// The alarm checks take it by value.
struct AlarmHeaderItem {
    int32_t ah_id;
    char name[ALARM_NAME_SIZE];
    int32_t triggerOn;  // an AlarmQuantityCode
    uint32_t softid;  // the 16-bit sensor type code
};

struct AlarmAbsoluteItem {
    int32_t det_id;
    int32_t ah_id;
    int32_t al_id;  // an AlarmLevelId
    float threshold;
    int32_t valid_on;
};

// A limit that is NULL in its row loads as 0 with its has-flag 0.
struct AlarmSafeItem {
    int32_t ID;
    int32_t ah_id;
    float lowerLimit;
    float upperLimit;
    int32_t has_lowerLimit;  // 0: no lower limit
    int32_t has_upperLimit;  // 0: no upper limit
};

// Field order differs from the column order: is_refvalue and refval_id
// (columns 6 and 7) come before the two steps (columns 4 and 5).
struct AlarmRelativeItem {
    int32_t det_id;
    int32_t ah_id;
    int32_t rl_type;  // a RelativeAlarmType
    int32_t is_refvalue;  // a RelativeReferenceType
    int32_t refval_id;
    float warning_value;
    float danger_value;
};

// ---- Statement texts --------------------------------------------------------------
// The fixed texts the operations run, their key bound to ?1 and kept on the
// shared connection: the one place of each text, for the operations and for
// whatever prepares them before they are first needed.
// The header ids of a node's links in one definition table, each once, in
// the order SQLite returns them: the order of the link table where the
// definition table has no index on ah_id, the index's where it has one.
#define ALARM_LINKS_IN_TABLE(table)                                                                                    \
    "SELECT DISTINCT t.ah_id FROM  " table " as t JOIN tbl_mast_alarminnode AS ai ON ai.ah_id = t.ah_id WHERE "        \
    "ai.node_id=?1"
#define ALARM_RELATIVE_SELECT                                                                                          \
    "select tbl_ra.det_id, tbl_ra.ah_id, tbl_rl.rl_type, tbl_rl.warning_value, tbl_rl.danger_value, "                  \
    "tbl_ra.is_refvalue, tbl_ra.refval_id from tbl_mast_relativealarm AS tbl_ra INNER JOIN tbl_mast_relativelevels "   \
    "AS tbl_rl on tbl_ra.det_id = tbl_rl.det_id where "
inline constexpr const char* ALARM_SQL_LINK_COUNT = "select COUNT(*) from tbl_mast_alarminnode where node_id=?1;";
inline constexpr const char* ALARM_SQL_SAFE_IDS = ALARM_LINKS_IN_TABLE("tbl_mast_safealarm");
inline constexpr const char* ALARM_SQL_ABSOLUTE_IDS = ALARM_LINKS_IN_TABLE("tbl_mast_absolutealarm");
inline constexpr const char* ALARM_SQL_RELATIVE_IDS = ALARM_LINKS_IN_TABLE("tbl_mast_relativealarm");
// The plans SQLite makes of the three: where each one's outer loop is a
// plain scan of the link table, its ids come in the link table's order
// (the first link of each header), as the one scan below gives them.
#define ALARM_LINKS_PLAN(table) "EXPLAIN QUERY PLAN " ALARM_LINKS_IN_TABLE(table)
inline constexpr const char* ALARM_SQL_SAFE_IDS_PLAN = ALARM_LINKS_PLAN("tbl_mast_safealarm");
inline constexpr const char* ALARM_SQL_ABSOLUTE_IDS_PLAN = ALARM_LINKS_PLAN("tbl_mast_absolutealarm");
inline constexpr const char* ALARM_SQL_RELATIVE_IDS_PLAN = ALARM_LINKS_PLAN("tbl_mast_relativealarm");
// The node's links in the link table's order, each with the header ids of
// the three definition tables side by side (safe, absolute, relative; NULL
// where the table has no row of the link's header): one scan of the link
// table, without the index and the distinct set the three joins build.
#define ALARM_HEADER_OF_LINK(table) "(SELECT t.ah_id FROM " table " AS t WHERE t.ah_id = ai.ah_id LIMIT 1)"
inline constexpr const char* ALARM_SQL_LINK_IDS =
    "SELECT " ALARM_HEADER_OF_LINK("tbl_mast_safealarm") ", " ALARM_HEADER_OF_LINK(
        "tbl_mast_absolutealarm") ", " ALARM_HEADER_OF_LINK("tbl_mast_relativealarm") " FROM tbl_mast_alarminnode AS "
                                                                                      "ai WHERE ai.node_id=?1 ORDER BY "
                                                                                      "ai.rowid";
inline constexpr const char* ALARM_SQL_HEADER = "select * from tbl_mast_alarmheader WHERE ah_id = ?1;";
inline constexpr const char* ALARM_SQL_LEVEL = "select * from tbl_mast_alarmlevels WHERE al_id = ?1;";
inline constexpr const char* ALARM_SQL_ABSOLUTE_COUNT = "select COUNT(*) from tbl_mast_absolutealarm where ah_id=?1;";
inline constexpr const char* ALARM_SQL_ABSOLUTE_ITEMS = "select * from tbl_mast_absolutealarm WHERE ah_id = ?1;";
inline constexpr const char* ALARM_SQL_ABSOLUTE_ITEM = "select * from tbl_mast_absolutealarm WHERE det_id = ?1;";
inline constexpr const char* ALARM_SQL_SAFE_COUNT = "select COUNT(*) from tbl_mast_safealarm where ah_id=?1;";
inline constexpr const char* ALARM_SQL_SAFE_ITEM = "select * from tbl_mast_safealarm WHERE ah_id = ?1;";
inline constexpr const char* ALARM_SQL_RELATIVE_COUNT =
    "SELECT COUNT(*) FROM tbl_mast_relativealarm AS tbl_ra \t\t\tINNER JOIN tbl_mast_relativelevels AS tbl_rl on "
    "tbl_ra.det_id = tbl_rl.det_id where \t\t\ttbl_ra.ah_id = ?1;";
inline constexpr const char* ALARM_SQL_RELATIVE_ITEMS = ALARM_RELATIVE_SELECT "tbl_ra.ah_id = ?1;";
inline constexpr const char* ALARM_SQL_RELATIVE_ITEM = ALARM_RELATIVE_SELECT "tbl_ra.det_id = ?1;";

// ---- Names of the codes --------------------------------------------------------------
// "None", "Normal", "Alert", "Warning", "Danger"; "Unknown" otherwise.
const char* alarm_level_name(int32_t al_id);
// "Increasing", "Decreasing"; "Unknown" otherwise.
const char* alarm_relative_type_name(int32_t rl_type);

// ---- Links of a node to its headers -------------------------------------------------
// The number of link rows of the node, also in *count (set to 0 first);
// -1 on failure.
[[nodiscard]] int AlarmLinkNode_GetCountForNodeID(int64_t node_id, int32_t* count, const char* path);
// The header ids of the node, grouped by kind: the headers of safe zones
// first, then of absolute, then of relative definitions, each group in
// the order SQLite returns its ids (ALARM_LINKS_IN_TABLE), each header
// once; a header in two definition tables is listed twice.  At most maximum ids are stored.  The number
// stored (also in *count); -100 when the database cannot be opened.
[[nodiscard]] int AlarmLinkNode_GetHeaderIDsForNodeID(int64_t node_id, int32_t* count, int32_t maximum, int32_t* ids,
                                                      const char* path);
// The number of link rows of the node (*links) and, when there is one, its
// header ids as AlarmLinkNode_GetHeaderIDsForNodeID gives them (*count),
// from one scan of the link table where SQLite's plans of the three joins
// walk the links in their order (as on the PC's tables), else from the
// count and the joins themselves; the same results, lines and ids as
// AlarmLinkNode_GetCountForNodeID followed by AlarmLinkNode_GetHeaderIDsForNodeID
// (which it runs instead where a statement cannot be compiled, as on a
// database that lacks a definition table).  The count's result: *links,
// or -1 on failure (*links 0, no ids).
constexpr int ALARM_LINK_IDS_MAX = 64;  // the most ids one read gives; more: the two look-ups
// kinds, when given, receives for each id the definition tables that hold
// rows of its header (ALARM_KIND_SAFE, _ABSOLUTE, _RELATIVE), as the same
// read found them; ALARM_KINDS_UNKNOWN for every id where it could not
// tell (a table refused or cut at the maximum, the two look-ups run instead).
constexpr uint8_t ALARM_KIND_SAFE = 1;
constexpr uint8_t ALARM_KIND_ABSOLUTE = 2;
constexpr uint8_t ALARM_KIND_RELATIVE = 4;
constexpr uint8_t ALARM_KINDS_UNKNOWN = ALARM_KIND_SAFE | ALARM_KIND_ABSOLUTE | ALARM_KIND_RELATIVE;
// Forgets what the plans of the header joins told (kept per connection and
// schema).
void AlarmTables_Reset();
[[nodiscard]] int AlarmLinkNode_GetLinksForNodeID(int64_t node_id, int32_t* links, int32_t* count, int32_t maximum,
                                                  int32_t* ids, const char* path, uint8_t* kinds = nullptr);
// The ids of one definition table for the node, stored at ids[*index]
// while *index is below maximum (*index advances); further rows are
// dropped.  The number this table added.  A row whose id is not INTEGER
// ends the table's look-up and takes back what it had added; a statement
// that cannot be prepared adds nothing.  Works on the caller's connection.
[[nodiscard]] int AlarmLinkNode_GetHeaderIDForNodeID(int64_t node_id, const char* table, int32_t* ids, int32_t* index,
                                                     int32_t maximum, sqlite3* db);

// ---- Single items -------------------------------------------------------------------
// 0 loaded; -1 no such row or the row was refused; -100 no database.
// The header's statement may give several rows: the last one stays.
[[nodiscard]] int AlarmHeader_getItem(int32_t ah_id, AlarmHeaderItem* item, const char* path);
[[nodiscard]] int AlarmLevel_getItem(int32_t al_id, AlarmLevelItem* item, const char* path);
// The first row of the header's safe zone.
[[nodiscard]] int AlarmSafe_getItem(int32_t ah_id, AlarmSafeItem* item, const char* path);
[[nodiscard]] int AlarmAbsolute_getItem(int32_t det_id, AlarmAbsoluteItem* item, const char* path);
[[nodiscard]] int AlarmRelative_getItem(int32_t det_id, AlarmRelativeItem* item, const char* path);

// ---- Definitions of a header ------------------------------------------------------------
// The number of definition rows of the header; -1 on failure.
[[nodiscard]] int AlarmAbsolute_GetAlarmCountForHeaderID(int32_t ah_id, const char* path);
[[nodiscard]] int AlarmSafe_GetAlarmCountForHeaderID(int32_t ah_id, const char* path);
[[nodiscard]] int AlarmRelative_GetAlarmCountForHeaderID(int32_t ah_id, const char* path);
// Rows of the header into items[0..maximum-1] in the order SQLite returns
// them; *count is the number loaded.  0 the statement ran to its end or
// the maximum was reached; -1 it failed or a row was refused (the rows
// loaded before stay counted); -100 no database.
[[nodiscard]] int AlarmAbsolute_getItems(int32_t ah_id, int32_t maximum, int32_t* count, AlarmAbsoluteItem* items,
                                         const char* path);
[[nodiscard]] int AlarmRelative_getItems(int32_t ah_id, int32_t maximum, int32_t* count, AlarmRelativeItem* items,
                                         const char* path);

// ---- Row loaders: 0 filled; -1 refused after one line naming the loader ------------------
[[nodiscard]] int AlarmLinkNode_LoadFromRow(sqlite3_stmt* stmt, AlarmLinkNodeItem* item);
[[nodiscard]] int AlarmLevel_LoadFromRow(sqlite3_stmt* stmt, AlarmLevelItem* item);
[[nodiscard]] int AlarmHeader_LoadFromRow(sqlite3_stmt* stmt, AlarmHeaderItem* item);
[[nodiscard]] int AlarmAbsolute_LoadFromRow(sqlite3_stmt* stmt, AlarmAbsoluteItem* item);
[[nodiscard]] int AlarmSafe_LoadFromRow(sqlite3_stmt* stmt, AlarmSafeItem* item);
[[nodiscard]] int AlarmRelative_LoadFromRow(sqlite3_stmt* stmt, AlarmRelativeItem* item);

// ---- Prints (at the module's raised verbosity only); 0 --------------------------------
[[nodiscard]] int AlarmLinkNode_PrintItem(int32_t ID, int32_t ah_id, int64_t node_id);
[[nodiscard]] int AlarmLevel_PrintItem(AlarmLevelItem item);
[[nodiscard]] int AlarmHeader_PrintItem(AlarmHeaderItem item);
[[nodiscard]] int AlarmAbsolute_PrintItem(AlarmAbsoluteItem item);
[[nodiscard]] int AlarmSafe_PrintItem(AlarmSafeItem item);
[[nodiscard]] int AlarmRelative_PrintItem(AlarmRelativeItem item);
