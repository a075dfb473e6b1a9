// events.h: events and narratives, tables tbl_mast_events and
// tbl_mast_event_narratives.
//
// tbl_mast_events (written only; the row id is given by the database):
//   node_id INTEGER, event_desc TEXT (the event text), event_date TEXT
//   (timestamp), status INTEGER, nar_id INTEGER
// The measurement store writes an event when the operator picks a narrative
// or when a message is stored; the values are bound, never formatted in.
//
// tbl_mast_event_narratives (written by the PC application; a row has
// exactly 3 columns):
//   0 nar_id     INTEGER
//   1 text       TEXT, UTF-8   (49 bytes kept; 29 converted for the display)
//   2 nar_order  INTEGER       position in the narrative list
// The narrative readers read as a connection of their own would on every
// call, whatever the access mode: the shared connection where it reads
// the same, else one of their own (DbReadConnection).  A row of another shape is refused with a line
// naming the column; the record keeps the fields read before it.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <ctime>

// The insert of an event, its values bound to ?1 to ?5, and the read of a
// narrative by its id (?1), kept on the shared connection.
inline constexpr const char* EVENT_INSERT =
    "insert into tbl_mast_events (node_id, event_desc, event_date, status, nar_id) values (?1, ?2, ?3, ?4, ?5);";
inline constexpr const char* EVENT_SQL_NARRATIVE = "select * from tbl_mast_event_narratives where nar_id=?1 LIMIT 1;";
inline constexpr const char* EVENT_SQL_NARRATIVE_IDS =
    "select nar_id from tbl_mast_event_narratives order by nar_order;";

constexpr int EVENT_TEXT_SIZE = 52;
constexpr int NARRATIVE_DISPLAY_SIZE = 30;
constexpr int NARRATIVE_TEXT_SIZE = 50;

struct EventLogRecord {
    int64_t mes_id;  // message id
    int64_t node_id;  // the node the event is for
    int64_t ep_node_id;  // the measurement point
    char event_desc[EVENT_TEXT_SIZE];
    time_t event_date;
    int32_t nar_id;
};

struct NarrativeRecord {
    int32_t nar_id;
    char text[NARRATIVE_DISPLAY_SIZE];  // Windows-1252, for the display
    char text_utf8[NARRATIVE_TEXT_SIZE];  // as stored
    int32_t nar_order;
};

// 0 inserted; -1 the time has no text form; 1 the insert failed (reported
// and handed to the error log); -100 the database does not open.
[[nodiscard]] int createEventLog(EventLogRecord event, const char* path, int status);
int printEventLog(EventLogRecord event);
// The narrative ids in list order, at most capacity: their number; -100.
[[nodiscard]] int scanForNarratives(const char* path, int32_t* ids, int capacity);
// The rows found (0 or 1, a refused one counted); -100.
[[nodiscard]] int getNarrativeFromTable(int32_t nar_id, const char* path, NarrativeRecord* narrative);
[[nodiscard]] int loadNarrativeFromRow(sqlite3_stmt* stmt, NarrativeRecord* narrative);
[[nodiscard]] int printNarrative(NarrativeRecord narrative);
