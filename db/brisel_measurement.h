// brisel_measurement.h: the readings of a hatch test survey (tbl_measurement),
// the emitter positions (tbl_emmitter_coord) and the open-hatch volume of a
// position (spare2 of tbl_panelinfo).
//
// Each reading is typed (BriselMeasurementType) and placed on the drawing of
// the hatch cover; rows are only inserted.  The comment is bound, and so are
// the two levels (a level that is not a number is stored as NULL, which the
// loader reads as 0).
//
// tbl_measurement, exactly 23 columns read by position: 0 id, 1 surveyId
// (a 32-bit number, else the row is refused), 2 x_coordinate, 3
// y_coordinate (held within the drawing), 4 hold, 5 hatch, 6 subhatch
// INTEGER (every INTEGER held within 32 bits, with a line);
// 7 maxrms, 8 rms FLOAT, INTEGER or NULL (0); 9 amplification, 10 filter,
// 11 mixer, 12 sensorNr, 13 spare1, 14 spare2, 15 type INTEGER; 16 comment
// TEXT (20 kept) or NULL (empty); 17 datetime timestamp text; 18 active
// INTEGER; 19 x2_coordinate, 20 y2_coordinate INTEGER or NULL (0);
// 21 equipCalDate, 22 sensorCalDate timestamp texts (written, not read).
// tbl_emmitter_coord: surveyId, x_coordinate, y_coordinate, hold, hatch,
// subhatch, all INTEGER, only written.
//
// The operations that take a position take sub-hatch, hatch, hold and the
// survey id in that order.  Results as the survey table's.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <ctime>

constexpr int BRISEL_COMMENT_SIZE = 21;  // 20 characters and the terminator
// What the drawing of the hatch cover can show of a reading's coordinates:
// the panel's pixels from the outline's origin, and -1 (not placed).  A
// stored coordinate beyond them is taken at the nearer end when read.
constexpr int32_t BRISEL_COORD_FIRST = -1;
constexpr int32_t BRISEL_X_LAST = 127, BRISEL_Y_LAST = 63;

enum BriselMeasurementType : int32_t {
    BRISEL_OPEN_HATCH_IN = 1,
    BRISEL_SPOT_LEAK = 2,
    BRISEL_LINEAR_LEAK = 3,
    BRISEL_DRAIN = 4,
    BRISEL_OPEN_HATCH_OUT = 5,
    BRISEL_VENTILATION = 6,
    BRISEL_LOADING_PORT = 7,
};

struct BriselMeasurementItem {
    int32_t id;
    int32_t surveyId;
    int32_t x;  // relative to the outline's origin; -1 not placed
    int32_t y;
    int32_t x2;  // the second end of a linear leak; -1 otherwise
    int32_t y2;
    int32_t hold;
    int32_t hatch;
    int32_t subhatch;
    float rms;  // dBuV
    float maxrms;  // dBuV
    int32_t amplification;
    int32_t filter;
    int32_t mixer;
    int32_t sensorNr;
    time_t equipCalDate;
    time_t sensorCalDate;
    int32_t spare1;
    int32_t spare2;
    int32_t type;  // BriselMeasurementType
    char comment[BRISEL_COMMENT_SIZE];
    time_t datetime;
    int32_t active;
};

struct BriselEmitterCoord {
    int32_t surveyId;
    int32_t x_coordinate;
    int32_t y_coordinate;
    int32_t hold;
    int32_t hatch;
    int32_t subhatch;
};

// The row of that id (the first argument is not used): 0; 1 none; -1; -100.
[[nodiscard]] int BriselMeasurement_getFromTree(int32_t unused, int32_t id, const char* path,
                                                BriselMeasurementItem* item);
// The survey's ids by hold, hatch and sub-hatch descending from entry 0, at
// most capacity: the number stored; -1 no connection.
[[nodiscard]] int BriselMeasurement_ScanTree(int32_t survey_id, const char* path, int32_t* ids, int capacity);
// The survey's measurements (0 empty); -1.
[[nodiscard]] int BriselMeasurement_CheckSurveyEmpty(int32_t survey_id, const char* path);
// The measurements of that type at exactly that position; -1.
[[nodiscard]] int BriselMeasurement_CheckMeasurementExist(int32_t subhatch, int32_t hatch, int32_t hold,
                                                          int32_t survey_id, int32_t type, const char* path);
// maxrms of the newest such row cut toward zero; 1.0 none; -1.0 refused;
// -100.0 no connection.
float BriselMeasurement_value(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id, int32_t type,
                              const char* path);
// maxrms of the newest such row as stored: 0 read; 1 none; -1 refused or
// not prepared; -100.
[[nodiscard]] int BriselMeasurement_maxrms(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id,
                                           int32_t type, const char* path, float* maxrms);
// 0; -1 a date has no text; -2 the insert failed.
[[nodiscard]] int BriselMeasurement_createMeasurement(BriselMeasurementItem item, const char* path);
// The emitter position of the record: 0; -2.
[[nodiscard]] int BriselMeasurement_OctavonCoord(BriselMeasurementItem item, const char* path);
// The volume into every panel info row of the record's position: 0; -2.
[[nodiscard]] int Brisel_setOHVvolume(BriselMeasurementItem item, int volume, const char* path);
// spare2 of the position's newest panel info; 1 none; -1; -100.
[[nodiscard]] int Brisel_getOHVvolume(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id,
                                      const char* path);
[[nodiscard]] int BriselMeasurement_LoadMeasurementFromRow(sqlite3_stmt* s, BriselMeasurementItem* item);
void BriselMeasurement_PrintMeasurement(BriselMeasurementItem item);
[[nodiscard]] int BriselMeasurement_GetTotal(const char* path);
[[nodiscard]] int BriselMeasurement_getItem(int32_t id, const char* path, BriselMeasurementItem* item);
[[nodiscard]] int BriselMeasurement_getLastUltraExtendedID(const char* path);
