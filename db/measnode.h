// measnode.h: measurement-point settings, table tbl_mast_categorydetail,
// with the greasing catalogues tbl_mast_grease and tbl_mast_greasegun.
//
// Every measurement point (a node with node_key 2) has one settings row:
// the sensor type it is measured with, how often it is due, the settings
// of a timed measurement, the emissivity of a temperature point, the
// amplification and headphone volume last used there, and the greasing
// data of a lubrication point.  The PC application writes the rows; the
// instrument reads them before a measurement, writes the row of each point
// it creates itself, writes amplification and volume back after a survey
// measurement, and copies the greasing data of a survey point to the points
// made from it.  The catalogues are read only.
//
// Columns read by position (a row has at least these ten; must match the
// PC application's layout):
//   0 mn_id          INTEGER                  row id
//   1 node_id        INTEGER                  the measurement point
//   2 cat_intervel   INTEGER or NULL          interval length (0 or NULL: none)
//   3 intervel_type  INTEGER or NULL          1 day, 2 week, 3 month (30 days), else hour
//   4 soft_id        TEXT "0x%04X"            sensor type code
//   5 emissivity     FLOAT, INTEGER or NULL   infrared temperature point
//   6 filter         INTEGER or NULL          settings of the timed measurement
//   7 mixer          INTEGER or NULL
//   8 recordtime     INTEGER or NULL
//   9 samplerate     INTEGER or NULL
// Columns of newer files, always found by name: sensivity REAL (read back
// as an integer), volume INTEGER, and the greasing columns grease_id,
// greasegun_id, bearing_id, max_grease_qty, max_grease_shot,
// bearing_rotating_speed, replenishment, nb_shot_step1, nb_shot_step2,
// nb_shot_other_step, churning_time (INTEGER).
// tbl_mast_grease: grease_id INTEGER, grease_type TEXT.
// tbl_mast_greasegun: greasegun_id INTEGER, greasegun_name TEXT,
//   amount_of_grease_half_stroke REAL (grease per shot of the gun).
//
// A new point is created whole or not at all: its node row and its settings
// row are written in one transaction.  Every operation takes the database
// path last; results as database.h.
#pragma once

#include "db/database.h"

#include <cmath>
#include <cstdint>

constexpr const char* MEASNODE_TABLE = "tbl_mast_categorydetail";
// The fixed texts kept on the shared connection.  The settings row of a
// point (bound to ?1), for the settings and for the interval view: one
// text, so that the statement the settings read kept serves the alarm
// check's interval view too.  The amplification (?1, as the real its "%f"
// text gives) and volume (?2) of a point (?3), written into every row but
// one that holds them already as the write would store them: the same
// values in the storage classes the columns' affinities give them (?4 for
// the amplification, ?5 for the volume; NULL where that cannot be told,
// and then the row is written).  So a store with the point's settings
// unchanged writes no page for them, and an INTEGER 50 in a column of no
// declared type becomes the REAL the write stores.
inline constexpr const char* MEASNODE_SQL_ROW_OF_NODE = "select * from tbl_mast_categorydetail where node_id = ?1;";
inline constexpr const char* MEASNODE_SQL_SET_VOLUME_SENSIVITY =
    "update tbl_mast_categorydetail set sensivity=CAST(?1 AS REAL), volume=?2 where node_id=?3 "
    "and not (sensivity IS CAST(?1 AS REAL) AND typeof(sensivity) IS ?4 AND volume IS ?2 AND typeof(volume) IS ?5);";

struct MeasureNode {
    int64_t mn_id;
    int64_t node_id;
    int32_t intervel_type;  // -1 for NULL
    int32_t cat_intervel;  // -1 for NULL
    uint32_t soft_id;
    float emissivity;  // 0 for NULL
    int32_t filter, mixer, recordtime, samplerate;  // 0 for NULL
    int32_t sensivity;  // 50 when absent or NULL
    int32_t volume;  // 30 when absent or NULL
    int32_t ready;  // survey mode's; the loader leaves it
};

struct CategoryDetail {
    int64_t mn_id;
    int32_t intervel_type;  // -1 for NULL
    int32_t cat_intervel;  // 0 for NULL
    int64_t node_id;
    uint32_t soft_id;
};

struct LubMeasureNode {
    int64_t node_id;
    int32_t grease_id;
    int32_t greasegun_id;
    // Whole where they fit, else their start and "..".
    char greasegun_name[13];
    char grease_type[15];
    float amount_of_grease_half_stroke;
    int32_t bearing_id;
    int32_t max_grease_qty;
    int32_t max_grease_shot;
    int32_t nb_shot_step1;
    int32_t nb_shot_step2;
    int32_t nb_shot_other_step;
    int32_t churning_time;
    int32_t sensivity;
    int32_t volume;
};

constexpr int SHOPPING_TEXT_SIZE = 40;
struct ShoppingListLine {
    int32_t kind;  // 0 heading, 1 grease gun, 2 grease type
    char text[SHOPPING_TEXT_SIZE];
    int32_t quantity;  // kind 2: total max_grease_qty of the list's points
};

// ---- Settings of a point ------------------------------------------------------------
// 0 loaded; -1 no row, the row was refused or the read failed; -100.
[[nodiscard]] int MeasNode_GetMeasureNode(int64_t node_id, MeasureNode* node, const char* path);

// A point's settings as one read found them, for a reader after it in the
// same key that would read them again (the alarm check): usable only where
// the point has exactly one settings row and it loaded, when detail is what
// CategoryDetail_GetDetailOnNodeID gives for the point on that file.
struct PointSettingsRead {
    const char* path = nullptr;
    int64_t node_id = 0;
    bool usable = false;
    CategoryDetail detail{};
};
// MeasNode_GetMeasureNode, the same result and record, and what the read
// found for *settings.
[[nodiscard]] int MeasNode_GetMeasureNodeAndSettings(int64_t node_id, MeasureNode* node, PointSettingsRead* settings,
                                                     const char* path);
// 0, or -1 row refused (the fields before the failing column are set).
[[nodiscard]] int MeasNode_LoadMeasureNodeFromRow(sqlite3_stmt* stmt, MeasureNode* node);
// Writes amplification and volume back: 0 written; -1 neither column
// exists; -2 the statement failed (logged).
[[nodiscard]] int MeasNode_UpdateVolumeSensivity(int64_t node_id, int volume, float sensivity, const char* path);
// Greasing data: 0 loaded; -1 no row or the read failed; -2 the greasing
// columns are missing (defaults filled); -100.
[[nodiscard]] int MeasNode_GetLubMeasureNode(int64_t node_id, LubMeasureNode* node, const char* path);
// Shopping list of a survey list: grease guns and grease quantities, at
// most capacity lines; the number of lines written; -100.
[[nodiscard]] int GetOverallLubeInfo(int32_t lst_id, ShoppingListLine* lines, int capacity, const char* gun_heading,
                                     const char* grease_heading, const char* path);

// ---- Interval view ---------------------------------------------------------------------
// Number of rows found for the node (callers accept exactly 1; the record
// holds the last); -100.
[[nodiscard]] int CategoryDetail_GetDetailOnNodeID(int64_t node_id, CategoryDetail* detail, const char* path);
[[nodiscard]] int CategoryDetail_LoadFromRow(sqlite3_stmt* stmt, CategoryDetail* detail);

// ---- New points ------------------------------------------------------------------------
// Settings row of a new point: node and sensor type only.  0; -2 failed.
[[nodiscard]] int createCategoryDetail(int64_t node_id, uint8_t interval, uint8_t interval_type, uint32_t softid,
                                       const char* path);
// A measurement point for a sensor under a position, named by the sensor
// type, with its settings row.  0 done; -1 an insert failed (nothing
// written); 1 the node table is empty; -2 the softid has no name (the
// fallback name is then in getSensorTypeShortName's buffer).
[[nodiscard]] int createEPNodeForSensor(int64_t parent_id, const char* fallback_name, uint32_t softid, int unused,
                                        const char* path);
// The same for a survey point: the settings row takes the template's
// timed settings and, from database version 17, its greasing settings.
[[nodiscard]] int createEPNode_survey(int64_t parent_id, const char* fallback_name, uint32_t softid,
                                      int measurement_type, MeasureNode templ, const char* path);
// Settings row of a survey point: 0 done; -2 insert failed; -1 or -100
// the PC information could not be read (nothing written).
[[nodiscard]] int createCategoryDetail_survey(int64_t node_id, uint32_t softid, MeasureNode templ, const char* path);
// Copies interval and greasing columns of the template's row to the new
// point's row (-1 stored values as NULL): the last SQLite result code
// (101 when the update ran); -100.
[[nodiscard]] int updateCategoryDetail_survey(int64_t node_id, MeasureNode templ, const char* path);

// ---- Maintenance and prints (no caller from the screens) ----------------------------------
[[nodiscard]] int createCategoryDetailTable(const char* path);
// A settings row of the older layout of createCategoryDetailTable.
struct CategoryDetailLegacy {
    int64_t node_id = 0;
    int st_id = 0;
    int node_interval = 0;
    uint32_t softid = 0;
    float emissivity = NAN;  // not a number: NULL
    int filter = 0;
    int mixer = 0;
    int recordtime = 0;
    int samplerate = 0;
};
// Its insert: 0 or -1.
[[nodiscard]] int createCategoryDetailLegacy(const CategoryDetailLegacy& row, const char* path);
[[nodiscard]] int createFakeNodeTree(int n, const char* path);
[[nodiscard]] int MeasNode_DumpWaveTree(const char* path);
[[nodiscard]] int MeasNode_printMeasureNode(MeasureNode node);
[[nodiscard]] int CategoryDetail_PrintItem(CategoryDetail detail);
