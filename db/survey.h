// survey.h: survey lists and their lines, tables tbl_mast_lists and
// tbl_mast_listnodes.
//
// A survey list is a planned series of measurement points walked in a
// fixed order.  The PC application writes both tables; the instrument only
// reads them: the list chooser counts and reads the lists, survey mode reads
// the lines of a list in their order, picks out the due lines of a
// conditional survey and builds the indented path texts of a line's point.
//
// tbl_mast_listnodes (a row has exactly 4 columns):
//   0 ln_id INTEGER, 1 lst_id INTEGER, 2 node_id INTEGER (the point),
//   3 ln_order (only for ordering)
// tbl_mast_lists (exactly 4 columns before database version 4, exactly 6
// from version 4 on; the version is pcInformation.sqlite, read at start-up):
//   0 lst_id INTEGER, 1 lst_name TEXT (29 characters kept), 2 df_id INTEGER,
//   3 lst_order (only for ordering), 4-5 not read
//
// A row of another column count or with a column of another class is
// refused with a line naming the column; the read gives -1.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <span>

// The fixed texts of the reads kept on the shared connection: the lists
// (their count, all in lst_order) and the lines of a list (bound to ?1),
// of a list and a line (?1, ?2) and a line by its id (?1).
inline constexpr const char* SURVEY_SQL_LIST_COUNT = "select COUNT(*) from tbl_mast_lists;";
inline constexpr const char* SURVEY_SQL_LISTS = "select * from tbl_mast_lists order by lst_order;";
inline constexpr const char* SURVEY_SQL_LINES_OF_LIST =
    "select * from tbl_mast_listnodes WHERE lst_id = ?1 order by ln_order;";
inline constexpr const char* SURVEY_SQL_LINE_OF_LIST =
    "select * from tbl_mast_listnodes WHERE lst_id = ?1 and ln_id = ?2 order by ln_order;";
inline constexpr const char* SURVEY_SQL_LINE = "select * from tbl_mast_listnodes WHERE ln_id = ?1 order by ln_order;";

constexpr int SURVEY_LIST_NAME_SIZE = 30;
constexpr int SURVEY_PATH_TEXTS = 7;

struct SurveyItem {
    int32_t ln_id;
    int32_t lst_id;
    int64_t node_id;
};

struct SurveyList {
    int32_t lst_id;
    char lst_name[SURVEY_LIST_NAME_SIZE];
    int32_t df_id;
};

// The ln_ids of a list in ln_order, at most capacity: the number stored;
// *total the number of lines; -100 no connection.
[[nodiscard]] int MeasSurvey_ScanTree(int32_t lst_id, int* total, int capacity, int32_t* ids, const char* path);
// The due lines (no measurement within the point's interval), in list order.
[[nodiscard]] int MeasSurvey_ScanConditionalTree(int32_t lst_id, int* due, int capacity, int32_t* ids,
                                                 const char* path);
// The number of measurements of the line's point within its interval: 0 due;
// above 0 not due; -1 the line or its settings could not be read; 1 a point
// of a class without a table.
[[nodiscard]] int Survey_GetNrMeasForSurveyItemBasedOnInterval(int32_t ln_id, const char* path);
// Lines of a list; -1 no connection or the count is not INTEGER.
[[nodiscard]] int MeasSurvey_GetCountForList(int32_t lst_id, const char* path);
// The index-th line (from 0) in ln_order: 0; -1 none or refused; -100.
[[nodiscard]] int MeasSurvey_getSurveyItem(int32_t lst_id, int index, SurveyItem* item, const char* path);
[[nodiscard]] int MeasSurvey_getSurveyItembyline_id(int32_t lst_id, int32_t ln_id, SurveyItem* item, const char* path);
[[nodiscard]] int MeasSurvey_getSurveyItemOnID(int32_t ln_id, SurveyItem* item, const char* path);
// The path texts of a line's point, from the highest ancestor down to the
// point, text k indented by k blanks and cut to size: the number written
// (0 to 7); -1 the line was not read (texts unchanged).
[[nodiscard]] int MeasSurvey_GetPhysicalPointDescriptionStrings(int32_t lst_id, int index, char (*texts)[30],
                                                                const char* path);
[[nodiscard]] int MeasSurveyConditional_GetPhysicalPointDescriptionStrings(int32_t lst_id, int32_t ln_id,
                                                                           char (*texts)[30], const char* path);
// The path texts of a point whose line is already read (node_id its point),
// as above: the number written (0 to 7).
[[nodiscard]] int MeasSurvey_GetPointPathStrings(int64_t node_id, char (*texts)[30], const char* path);
[[nodiscard]] int MeasSurvey_LoadSurveyFromRow(sqlite3_stmt* stmt, SurveyItem* item);
// The number of lists; -1.
[[nodiscard]] int MeasSurveyList_GetCount(const char* path);
// The n-th list (from 1) in lst_order: 0; -1 none or refused; -100.
[[nodiscard]] int MeasSurveyList_getItem(int n, SurveyList* list, const char* path);
// Lists 1 to lists.size() in one pass of the same statement, each as
// MeasSurveyList_getItem loads it: results[i] is what getItem (i + 1)
// gives (0 loaded; -1 no such list or refused, its record unchanged).  The
// lists read; -100 no connection (every result -100).
[[nodiscard]] int MeasSurveyList_getItems(std::span<SurveyList> lists, std::span<int> results, const char* path);
[[nodiscard]] int MeasSurveyList_LoadSurveyFromRow(sqlite3_stmt* stmt, SurveyList* list);
[[nodiscard]] int MeasSurveyList_PrintList(SurveyList list);
[[nodiscard]] int MeasSurvey_PrintSurveyItem(SurveyItem item);
[[nodiscard]] int MeasSurvey_DumpTree(int32_t lst_id, const char* path);
[[nodiscard]] int MeasSurveyList_DumpTree(const char* path);
[[nodiscard]] int createListNodesTable(const char* path);
[[nodiscard]] int createListsTable(const char* path);
