// briselstate.h: the hatch test's state, held for the whole mode: the mode,
// the measurement step, the survey in progress with its operator, position
// and measurement on hand, the position numbers, the open hatch value and
// its channel, and the emitter test's per-channel results.  The measurement
// screens read it; the hatch test's screens write it.
#pragma once

#include "db/brisel_measurement.h"
#include "db/brisel_operator.h"
#include "db/brisel_survey.h"

#include <cstdint>

// 1 while the instrument works in the hatch-test mode, 0 in route mode.
extern int& Brisel_mode_var;
// The hatch-test measurement step: 0 none, 1 open-hatch measurement,
// 2 leak measurement.
extern int& briselsurvey;
// The position under test as the survey header form entered it, and its
// number of panels.
extern int& brisel_hold_nr;
extern int& brisel_hatch_nr;
extern int& brisel_subhatch_nr;
extern int& brisel_panel_nr;
// The open hatch value of the position: the maxrms of its open-hatch
// measurement, dBuV; and the channel it was measured on.
extern float& brisel_ohv_value;
extern int& brisel_survey_channel;

// The hatch test database, "/home/brisel.db", in a buffer of its own.
extern char (&brisel_db_path)[DB_PATH_SIZE];

// The survey in progress (zero after start-up).
extern BriselOperatorItem& current_brisel_operator;
extern BriselSurveyItem& current_brisel_survey;
extern BriselPanelInfoItem& current_brisel_panelinfo;
extern BriselMeasurementItem& current_brisel_measurement;

// The origin of the hatch outline on the display: stored coordinates are
// relative to it.
constexpr int32_t BRISEL_OUTLINE_X0 = 8;
constexpr int32_t BRISEL_OUTLINE_Y0 = 4;

// What a placement screen opens with: the number of panels, the bow side
// and the start position (0, 0 the corner; 999, 999 the position
// remembered; 8, 5 the open-hatch place).  Set before the screen opens.
struct BriselPlacement {
    int32_t panels;
    int32_t side;
    int32_t x;
    int32_t y;
};
extern BriselPlacement& brisel_placement;

// The survey header form's modes (the Screen_Open argument of menu 43).
enum BriselUserEntryMode : int32_t {
    BRISEL_ENTRY_OPERATOR = 0,
    BRISEL_ENTRY_CERTIFICATE_NR = 1,
    BRISEL_ENTRY_CERTIFICATE_DATE = 2,
    BRISEL_ENTRY_IMMO = 3,
    BRISEL_ENTRY_HOLD_NR = 4,
    BRISEL_ENTRY_HATCH_NR = 5,
    BRISEL_ENTRY_PANEL_NR = 6,
    BRISEL_ENTRY_PORT = 7,
    BRISEL_ENTRY_FUNCTIONAL_TEST_BEGIN = 8,
    BRISEL_ENTRY_FUNCTIONAL_TEST_END = 9,
    BRISEL_ENTRY_COMMENT = 10,
    BRISEL_ENTRY_VESSEL_NAME = 11,
    BRISEL_ENTRY_CERTIFICATE_VIEW = 12,
    BRISEL_ENTRY_CERTIFICATE_DATE_EDIT = 13,
    BRISEL_ENTRY_CERTIFICATE_NUMBER_EDIT = 14,
    BRISEL_ENTRY_TIME_DATE_VIEW = 15,
    BRISEL_ENTRY_TIME_DATE_EDIT = 16,
    BRISEL_ENTRY_MODES = 17,
};

// The texts typed on the survey header form, from which a survey is
// created and a measurement commented.
constexpr int BRISEL_ENTRY_TEXT_SIZE = 40;
extern char (&briseluserentry_immo)[BRISEL_ENTRY_TEXT_SIZE];
extern char (&briseluserentry_portname)[BRISEL_ENTRY_TEXT_SIZE];
extern char (&briseluserentry_vesselname)[BRISEL_ENTRY_TEXT_SIZE];
extern char (&briseluserentry_comment)[BRISEL_ENTRY_TEXT_SIZE];

// The functional test's emitter channels: the one whose level the read-out
// writes (1..8), and per channel (index channel - 1) 1 confirmed by the
// surveyor (the read-out leaves it alone) and 1 its last level lay in the
// pass band.
constexpr int BRISEL_EMITTER_CHANNELS = 8;
extern int& briseluserentry_testsensor;
extern uint8_t (&briseluserentry_sensortested)[BRISEL_EMITTER_CHANNELS];
extern uint8_t (&briseluserentry_sensorpassed)[BRISEL_EMITTER_CHANNELS];

// How the survey menu (menu 44) opens, its Screen_Open argument: as the
// menu, or with the reading of the measurement on hand (current_meas) for
// the step in progress.
enum BriselSurveyOpen : int32_t {
    BRISEL_SURVEY_MENU = 0,
    BRISEL_SURVEY_READING = 1,
};

// The hatch test's state as one record; the names above are references to
// its fields.
struct BriselState {
    int Brisel_mode_var = 0;
    int briselsurvey = 0;
    int brisel_hold_nr = 0;
    int brisel_hatch_nr = 0;
    int brisel_subhatch_nr = 0;
    int brisel_panel_nr = 0;
    float brisel_ohv_value = 0.0f;
    int brisel_survey_channel = 0;
    char brisel_db_path[DB_PATH_SIZE] = "/home/brisel.db";
    BriselOperatorItem current_brisel_operator{};
    BriselSurveyItem current_brisel_survey{};
    BriselPanelInfoItem current_brisel_panelinfo{};
    BriselMeasurementItem current_brisel_measurement{};
    BriselPlacement brisel_placement{};
    char briseluserentry_immo[BRISEL_ENTRY_TEXT_SIZE] = {};
    char briseluserentry_portname[BRISEL_ENTRY_TEXT_SIZE] = {};
    char briseluserentry_vesselname[BRISEL_ENTRY_TEXT_SIZE] = {};
    char briseluserentry_comment[BRISEL_ENTRY_TEXT_SIZE] = {};
    int briseluserentry_testsensor = 1;
    uint8_t briseluserentry_sensortested[BRISEL_EMITTER_CHANNELS] = {};
    uint8_t briseluserentry_sensorpassed[BRISEL_EMITTER_CHANNELS] = {};
};
extern BriselState brisel_state;

// Everything above back to its start-up value.
void BriselState_Reset();

// The hatch test mode is on (the instrument has it and it is chosen).
bool SensorUS_IsHatchTestMode();
