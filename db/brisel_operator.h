// brisel_operator.h: the surveyors of the hatch test database, table
// tbl_operator.
//
// Each surveyor has a name and a certificate number with its expiry date.
// The survey header form creates, updates and deletes them (deletion only
// for one without a survey); the operator list reads them in name order.
// Name and certificate number are bound.
//
// tbl_operator, exactly 8 columns: 0 id INTEGER, 1 name TEXT, 2
// certificateNr TEXT (19 characters kept of each), 3 expireDate timestamp
// text, 4 spare1, 5 spare2 INTEGER, 6 datetime timestamp text, 7 active
// INTEGER.
//
// Results as the survey table's (db/brisel_survey.h).
#pragma once

#include "db/database.h"

#include <cstdint>
#include <ctime>

constexpr int BRISEL_OPERATOR_TEXT_SIZE = 21;

struct BriselOperatorItem {
    int32_t id;
    char name[BRISEL_OPERATOR_TEXT_SIZE];
    char certificateNr[BRISEL_OPERATOR_TEXT_SIZE];
    int32_t spare1;
    int32_t spare2;
    time_t expireDate;
    time_t datetime;
    int32_t active;
};

// The operators with that certificate number; -1.
[[nodiscard]] int CheckcertificateExist(const char* certificate, const char* path);
// The newest row's id; 1 none; -1 refused; -100.
[[nodiscard]] int BriselOperator_getLastID(const char* path);
// The operator of that id: 0; -1 none or refused; -100.
[[nodiscard]] int BriselOperator_getItem(int32_t id, const char* path, BriselOperatorItem* item);
// The operators' ids in name order at entries 1 to n of ids (entry 0 is the
// caller's), at most capacity - 1: n; -1 no connection or a non-INTEGER id.
[[nodiscard]] int BriselOperator_GetTotal(const char* path, int32_t* ids, int capacity);
void Brisel_delete_operator(int32_t id, const char* path);
// The surveys of that operator; -1.
[[nodiscard]] int BriselOperator_CheckSurveyExist(int32_t id, const char* path);
// 0; -1 the expiry date has no text; -2 the insert failed.
[[nodiscard]] int BriselOperator_createOperator(BriselOperatorItem item, const char* path);
// Sets the expiry date and the certificate number of the record's row.
[[nodiscard]] int BriselOperator_updateOperator(BriselOperatorItem item, const char* path);
[[nodiscard]] int BriselOperator_LoadOperatorFromRow(sqlite3_stmt* s, BriselOperatorItem* item);
void BriselOperator_PrintOperator(BriselOperatorItem item);
