// brisel_survey.h: the surveys and the tested positions of the hatch test
// database, tables tbl_survey and tbl_panelinfo, and the unique id of a new
// survey.
//
// The PC application creates the hatch test database ("/home/brisel.db");
// the instrument adds surveys and positions.  Every operation takes the
// database path last, its connection from OpenDb and gives it back on every
// path.  Texts typed by the operator (IMO number, vessel and port names) are
// bound; numbers and the program's own texts (timestamps, uid) are
// formatted in.
//
// tbl_survey, 20 or 21 columns read by position (the PC application's
// layout): 0 id INTEGER, 1 immo TEXT (19 kept), 2 operatorId INTEGER,
// 3 functionalTestBegin, 4 functionalTestEnd INTEGER (low 8 bits; end 1 =
// ended), 5 spare1, 6 spare2 INTEGER or NULL (0), 7 datetime timestamp
// text, 8 active INTEGER, 9 vesselName TEXT (29 kept), 10 portname TEXT (29
// kept); then sensor1Octavon..sensor8Octavon, datetimeEnd and uid, which are
// written and not read.
// tbl_panelinfo, exactly 10 columns: 0 id, 1 surveyId (32-bit numbers, else
// the row is refused), 2 nrOfHatch, 3 nrOfSubHatch, 4 nrOfHold, 5
// nrOfPanels INTEGER (0 to BRISEL_PANELS_MAX), 6 spare1 (bow side 0-3),
// 7 spare2 (open-hatch volume 0-63) INTEGER or NULL (0), 8 datetime
// timestamp text, 9 active INTEGER; every INTEGER held within 32 bits (the
// panel count within its range), with a line.
//
// Results: 0 success; -1 refused row, failed count or no row; -2 failed
// write (after "insert query %s failed.\n" or "update query %s failed.\n"
// and the statement handed to the error log); -100 no connection.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <ctime>

constexpr int BRISEL_IMMO_SIZE = 21;
constexpr int BRISEL_NAME_SIZE = 30;
constexpr int BRISEL_EMITTER_LEVELS = 8;
constexpr int BRISEL_UID_SIZE = 37;  // 36 characters and the terminator
// The most panels a hatch cover's drawing divides into (the form's limit);
// a stored count beyond 0 to this is taken at the nearer end when read.
constexpr int32_t BRISEL_PANELS_MAX = 99;

struct BriselSurveyItem {
    int32_t id;
    int32_t operatorId;
    char immo[BRISEL_IMMO_SIZE];
    char vesselName[BRISEL_NAME_SIZE];
    char port[BRISEL_NAME_SIZE];
    uint8_t functionalTestBegin;
    uint8_t functionalTestEnd;  // 1 the survey has ended
    int32_t spare1;
    int32_t spare2;
    time_t datetime;
    int32_t active;
};

struct BriselPanelInfoItem {
    int32_t id;
    int32_t surveyId;
    int32_t nrOfSubHatch;
    int32_t nrOfHatch;
    int32_t nrOfHold;
    int32_t nrOfPanels;
    int32_t spare1;  // bow side 0-3
    int32_t spare2;  // open-hatch volume 0-63
    time_t datetime;
    int32_t active;
};

// The eight emitter-channel levels of the functional test (tenths of
// dBuV, channel 1 first) that a new survey row carries; the form's test
// owns them.
extern const int16_t* (*brisel_emitter_levels)();

// ---- tbl_survey ------------------------------------------------------------------------
// The id of the newest row; 1 none; -1 refused; -100.
[[nodiscard]] int BriselSurvey_getLastID(const char* path);
// The n-th row (from 1) in table order: 0; -1 none or refused; -100.
[[nodiscard]] int BriselSurvey_getItem(int n, const char* path, BriselSurveyItem* item);
// The rows; -1.
[[nodiscard]] int BriselSurvey_GetTotal(const char* path);
// functionalTestEnd of the survey; -1.
[[nodiscard]] int BriselSurvey_SurveyEndTest(int32_t survey_id, const char* path);
// Sets functionalTestEnd and datetimeEnd (now): 0; -2 the update failed;
// -1 no connection.
[[nodiscard]] int BriselSurvey_UpdateFunctionalEndTest(int32_t survey_id, int flag, const char* path);
[[nodiscard]] int BriselSurvey_LoadSurveyFromRow(sqlite3_stmt* s, BriselSurveyItem* item);
[[nodiscard]] int BriselSurvey_PrintSurvey(BriselSurveyItem item);
// Inserts the survey with a new uid: 0; -1 its datetime has no text; -2.
[[nodiscard]] int BriselSurvey_createSurvey(BriselSurveyItem item, const char* path);

// ---- tbl_panelinfo --------------------------------------------------------------------------
// The row of that id (the first argument is not used): 0; 1 none; -1; -100.
[[nodiscard]] int BriselPanelInfo_getFromTree(int32_t unused, int32_t id, const char* path, BriselPanelInfoItem* item);
// The ids of the survey's rows, oldest first, at most capacity: the number
// stored; -1 no connection.
[[nodiscard]] int BriselPanelInfo_ScanTree(int32_t survey_id, const char* path, int32_t* ids, int capacity);
// nrOfPanels of the last matching row; 0 none; -1.
[[nodiscard]] int BriselPanelInfo_ScanTreeForHoldHatch(int32_t survey_id, int32_t hold, int32_t hatch, int32_t subhatch,
                                                       const char* path);
// The rows of that position; -1.
[[nodiscard]] int CheckPanelExist(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id, const char* path);
// Inserts the position with the time now: 0; -2.
[[nodiscard]] int BriselPanelInfo_createPanelInfo(BriselPanelInfoItem item, const char* path);
// Rewrites nrOfPanels, nrOfHatch and nrOfHold of the record's row: 0; -1;
// -2.
[[nodiscard]] int BriselPanelInfo_updatePanelInfo(BriselPanelInfoItem item, const char* path);
[[nodiscard]] int BriselPanelInfo_getItem(int32_t id, const char* path, BriselPanelInfoItem* item);
[[nodiscard]] int BriselPanelInfo_getLastUltraExtendedID(const char* path);
[[nodiscard]] int BriselPanelInfo_GetTotal(const char* path);
[[nodiscard]] int BriselPanelInfo_LoadPanelInfoFromRow(sqlite3_stmt* s, BriselPanelInfoItem* item);
[[nodiscard]] int BriselPanelInfo_PrintPanelInfo(BriselPanelInfoItem item);

// ---- Unique id ----------------------------------------------------------------------------------
// Writes the 36-character id ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper
// case hex) into buffer (BRISEL_UID_SIZE bytes at least): the first three
// groups from five rand() results, the last two from the clock's seconds.
void GenerateUid(char* buffer);
// No groups of a uid made yet, as at power-on.
void BriselSurvey_ResetUid();
void GenerateUidRandomPart();
void GenerateUidTimePart();
