// dbopening.cpp: the statements the shared connection of the route database
// prepares as it opens.
#include "app/dbopening.h"

#include "db/accelerobasic.h"
#include "db/acceleroextended.h"
#include "db/acousticextended.h"
#include "db/events.h"
#include "db/measnode.h"
#include "db/node.h"
#include "db/operators.h"
#include "db/survey.h"
#include "db/tempbasic.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db/wavefile.h"
#include "store/alarm_relative.h"
#include "store/alarm_tables.h"

#include <cstring>

namespace {

// The indexes the instrument adds to the route database: the rows of a
// point in each measurement table and its recordings, a point's settings
// row, and a tree level's nodes with their keys (its rows and their own
// children counted from the index alone).  The point look-ups that join
// the settings rows keep their order by an explicit order by; none on the
// alarm tables, whose joins are read in the order of their rows.
//
// The basic ultrasound table, the one a round fills, has an index of
// every column its reads by point take (ULTRABASIC_POINT_ROWS_COLUMNS):
// a point's rows lie about one to a page of the table among those of the
// other points, and in the index side by side.  It serves as the table's
// index of the point too; the plain one is made only where the covering
// one cannot be (a table without one of its columns).
#define QORDA_POINT_INDEX(table)                                                                                       \
    {                                                                                                                  \
        "qorda_" table "_node_id", table, "node_id", "node_id"                                                         \
    }
constexpr DbOpeningIndex route_indexes[] = {
    {"qorda_tbl_mast_nodes_node_parentid", "tbl_mast_nodes", "node_parentid, node_key", "node_parentid"},
    {"qorda_tbl_tran_measur_ultrabasic_point_rows", ULTRABASIC_TABLE, ULTRABASIC_POINT_ROWS_COLUMNS,
     ULTRABASIC_POINT_ROWS_COLUMNS, "qorda_tbl_tran_measur_ultrabasic_node_id"},
    QORDA_POINT_INDEX("tbl_tran_measur_ultrabasic"),
    QORDA_POINT_INDEX("tbl_tran_measur_ultraextended"),
    QORDA_POINT_INDEX("tbl_trans_wavefiles"),
    QORDA_POINT_INDEX("tbl_tran_measur_accelerobasic"),
    QORDA_POINT_INDEX("tbl_tran_measur_acceleroextended"),
    QORDA_POINT_INDEX("tbl_tran_measur_acousticextended"),
    QORDA_POINT_INDEX("tbl_tran_measur_tempbasic"),
    QORDA_POINT_INDEX("tbl_tran_measur_rpmbasic"),
    QORDA_POINT_INDEX("tbl_tran_measur_massflowbasic"),
    QORDA_POINT_INDEX("tbl_tran_measur_humiditybasic"),
    {"qorda_tbl_mast_categorydetail_node_id_soft_id", "tbl_mast_categorydetail", "node_id, soft_id", "node_id, soft_id",
     "qorda_tbl_mast_categorydetail_node_id"},
};
#undef QORDA_POINT_INDEX
constexpr size_t ROUTE_INDEXES = sizeof route_indexes / sizeof route_indexes[0];

constexpr DbOpeningItem opening_items[] = {
    // Made before anything compiles: a statement compiled before a change
    // of the schema compiles again at its first step.
    db_opening_index(&route_indexes[0]),
    db_opening_index(&route_indexes[1]),
    db_opening_index(&route_indexes[2]),
    db_opening_index(&route_indexes[3]),
    db_opening_index(&route_indexes[4]),
    db_opening_index(&route_indexes[5]),
    db_opening_index(&route_indexes[6]),
    db_opening_index(&route_indexes[7]),
    db_opening_index(&route_indexes[8]),
    db_opening_index(&route_indexes[9]),
    db_opening_index(&route_indexes[10]),
    db_opening_index(&route_indexes[11]),
    db_opening_index(&route_indexes[12]),
    // The runners' own: read scopes, sessions and the schema look-ups.
    db_opening_text(DB_BEGIN_READ_SQL),
    db_opening_text(DB_BEGIN_WRITE_SQL),
    db_opening_text(DB_COMMIT_SQL),
    db_opening_text(DB_ROLLBACK_SQL),
    db_opening_text(DB_TABLE_EXISTS_SQL),
    db_opening_text(DB_SCHEMA_VERSION_SQL),
    // The route tree and the survey lists.
    db_opening_text(NODE_SQL_BY_ID),
    db_opening_text(NODE_SQL_CHILDREN),
    db_opening_text(NODE_SQL_CHILD_COUNTS),
    db_opening_text(NODE_SQL_CHILD_COUNTS_SEARCHED),
    db_opening_text(NODE_SQL_CHILD_COUNTS_SEARCHED_PLAN),
    db_opening_text(NODE_SQL_ROOTS),
    db_opening_text(NODE_SQL_POINT_OF_PARENT),
    db_opening_text(NODE_SQL_POINT_OF_PARENT_BY_KEY),
    db_opening_text(SURVEY_SQL_LIST_COUNT),
    db_opening_text(SURVEY_SQL_LISTS),
    db_opening_text(SURVEY_SQL_LINES_OF_LIST),
    db_opening_text(SURVEY_SQL_LINE_OF_LIST),
    db_opening_text(SURVEY_SQL_LINE),
    // The logon's logbook.
    db_opening_text(OPERATORS_SQL_LATEST_SESSION),
    db_opening_text(OPERATORS_SQL_LOGBOOK_INSERT),
    // A point's settings.
    db_opening_text(MEASNODE_SQL_ROW_OF_NODE),
    db_opening_text(MEASNODE_SQL_SET_VOLUME_SENSIVITY),
    db_opening_columns(MEASNODE_TABLE),
    // The measurement tables: the counts of a point's rows and the inserts.
    db_opening_columns(ULTRABASIC_TABLE),
    db_opening_built(scanUltraBasicMeasTreeText),
    db_opening_text(ULTRABASIC_INSERT),
    db_opening_text(ULTRABASIC_INSERT_LUBE),
    db_opening_built(scanAcceleroBasicMeasTreeText),
    db_opening_text(ACCELEROBASIC_INSERT),
    db_opening_built(MeasUltraExtended_ScanTreeText),
    db_opening_text(ULTRAEXTENDED_INSERT),
    db_opening_built(MeasAcceleroExtended_ScanTreeText),
    db_opening_text(ACCELEROEXTENDED_INSERT),
    db_opening_built(MeasAcousticExtended_ScanTreeText),
    db_opening_text(ACOUSTICEXTENDED_INSERT),
    db_opening_text(WAVEFILE_INSERT),
    db_opening_built(scanTempMeasTreeText),
    db_opening_built(createTempMeasurementText),
    // The events of a store.
    db_opening_text(EVENT_INSERT),
    db_opening_text(EVENT_SQL_NARRATIVE),
    db_opening_text(EVENT_SQL_NARRATIVE_IDS),
    // The alarm check of a store.
    db_opening_text(ALARM_SQL_LINK_COUNT),
    db_opening_text(ALARM_SQL_LINK_IDS),
    db_opening_text(ALARM_SQL_SAFE_IDS_PLAN),
    db_opening_text(ALARM_SQL_ABSOLUTE_IDS_PLAN),
    db_opening_text(ALARM_SQL_RELATIVE_IDS_PLAN),
    db_opening_text(ALARM_SQL_SAFE_IDS),
    db_opening_text(ALARM_SQL_ABSOLUTE_IDS),
    db_opening_text(ALARM_SQL_RELATIVE_IDS),
    db_opening_text(ALARM_SQL_HEADER),
    db_opening_text(ALARM_SQL_LEVEL),
    db_opening_text(ALARM_SQL_ABSOLUTE_COUNT),
    db_opening_text(ALARM_SQL_ABSOLUTE_ITEMS),
    db_opening_text(ALARM_SQL_ABSOLUTE_ITEM),
    db_opening_text(ALARM_SQL_SAFE_COUNT),
    db_opening_text(ALARM_SQL_SAFE_ITEM),
    db_opening_text(ALARM_SQL_RELATIVE_COUNT),
    db_opening_text(ALARM_SQL_RELATIVE_ITEMS),
    db_opening_text(ALARM_SQL_RELATIVE_ITEM),
    db_opening_text(RELATIVE_SQL_LATEST),
    db_opening_text(RELATIVE_SQL_STORE_LATEST),
};

}  // namespace

static_assert(ROUTE_INDEXES == 13, "every index has its item at the list's head");

std::span<const DbOpeningIndex> dbopening_route_indexes() { return route_indexes; }

std::span<const DbOpeningItem> dbopening_list() { return opening_items; }

void dbopening_set(const char* path)
{
    // The indexes go into the route database only (not the tank test's).
    const std::span<const DbOpeningItem> items(opening_items);
    const bool route = strcmp(path, ROUTE_DB_PATH) == 0;
    db_set_opening_list(path, route ? items : items.subspan(ROUTE_INDEXES));
}
