// operators.h: the operators and the logon logbook, tables tbl_mast_operators
// and tbl_mast_logbook.
//
// tbl_mast_operators (written by the PC application; a row has exactly 2 columns):
//   0 op_id    INTEGER
//   1 op_name  TEXT     (29 characters are kept)
// tbl_mast_logbook (written by the instrument at each change of operator;
// exactly 2 columns; never deleted from):
//   0 session  TEXT     logon time, "%Y-%m-%d %H:%M:%S"
//   1 op_id    INTEGER
//
// The operator logon counts and reads the operators for its list, asks who
// logged on last, and adds a logbook row when another operator logs on.  A
// row of another column count or with a column of another class is refused
// with a line naming the column, and the read gives -1.
//
// check_database_table_integrity creates the route tables that are missing
// with the modules' own fall-back definitions.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <ctime>

constexpr int OPERATOR_NAME_SIZE = 30;

// The fixed texts kept on the shared connection: the logbook's rows newest
// first, and a logbook row (the session text ?1, the operator ?2).
inline constexpr const char* OPERATORS_SQL_LATEST_SESSION = "select * from tbl_mast_logbook order by session desc;";
inline constexpr const char* OPERATORS_SQL_LOGBOOK_INSERT =
    "insert into tbl_mast_logbook (session, op_id) values ( ?1, ?2)";

struct OperatorRecord {
    int32_t op_id;
    char op_name[OPERATOR_NAME_SIZE];
};

struct LogBookItem {
    int32_t op_id;  // session is checked, not kept
};

// The number of operators; -1 no connection or the count is not INTEGER.
[[nodiscard]] int UserList_GetCount(const char* path);
// The n-th operator (from 1, in stored order): 0; -1 none or refused; -100.
[[nodiscard]] int UserList_getItem(int n, const char* path, OperatorRecord* op);
[[nodiscard]] int UserList_LoadOperatorFromRow(sqlite3_stmt* stmt, OperatorRecord* op);
// The operator of the latest logon: 0 (*op_id written); -1 empty logbook or
// refused row; -100 no connection.
[[nodiscard]] int UserList_getLatestLogBookOperatorID(int32_t* op_id, const char* path);
[[nodiscard]] int UserList_LoadLogBookItemFromRow(sqlite3_stmt* stmt, LogBookItem* item);
// 0 inserted; -1 the time has no text form; -2 the insert failed.
[[nodiscard]] int UserList_CreateLogBookItem(int32_t op_id, time_t when, const char* path);
int UserList_PrintOperator(OperatorRecord op);
// Every row printed: the number of rows; -1 no connection.
[[nodiscard]] int UserList_DumpTree(const char* path);
[[nodiscard]] int UserList_DumpLogBook(const char* path);
[[nodiscard]] int createOperatorsTable(const char* path);
[[nodiscard]] int createLogBookTable(const char* path);
// Creates every missing route table with its module's fall-back definition:
// 0; -1 the first creation that failed.
[[nodiscard]] int check_database_table_integrity(const char* path);
