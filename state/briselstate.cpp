// briselstate.cpp: the hatch test's state (see briselstate.h).
#include "state/briselstate.h"

#include "core/process.h"
#include "gui_vars.h"

#include <cstdio>

// Holds the hatch test's state in one record and exposes its fields through global references, so
// a write through either name changes the same storage. The record is defined before the
// references that bind to it, and a reset assigns into it in place, which keeps them valid.
BriselState brisel_state;
int& Brisel_mode_var = brisel_state.Brisel_mode_var;
int& briselsurvey = brisel_state.briselsurvey;
int& brisel_hold_nr = brisel_state.brisel_hold_nr;
int& brisel_hatch_nr = brisel_state.brisel_hatch_nr;
int& brisel_subhatch_nr = brisel_state.brisel_subhatch_nr;
int& brisel_panel_nr = brisel_state.brisel_panel_nr;
float& brisel_ohv_value = brisel_state.brisel_ohv_value;
int& brisel_survey_channel = brisel_state.brisel_survey_channel;
// A reference to the array, not a pointer, so sizeof still gives DB_PATH_SIZE where the path is
// written.
char (&brisel_db_path)[DB_PATH_SIZE] = brisel_state.brisel_db_path;
BriselOperatorItem& current_brisel_operator = brisel_state.current_brisel_operator;
BriselSurveyItem& current_brisel_survey = brisel_state.current_brisel_survey;
BriselPanelInfoItem& current_brisel_panelinfo = brisel_state.current_brisel_panelinfo;
BriselMeasurementItem& current_brisel_measurement = brisel_state.current_brisel_measurement;
BriselPlacement& brisel_placement = brisel_state.brisel_placement;
char (&briseluserentry_immo)[BRISEL_ENTRY_TEXT_SIZE] = brisel_state.briseluserentry_immo;
char (&briseluserentry_portname)[BRISEL_ENTRY_TEXT_SIZE] = brisel_state.briseluserentry_portname;
char (&briseluserentry_vesselname)[BRISEL_ENTRY_TEXT_SIZE] = brisel_state.briseluserentry_vesselname;
char (&briseluserentry_comment)[BRISEL_ENTRY_TEXT_SIZE] = brisel_state.briseluserentry_comment;
int& briseluserentry_testsensor = brisel_state.briseluserentry_testsensor;
uint8_t (&briseluserentry_sensortested)[BRISEL_EMITTER_CHANNELS] = brisel_state.briseluserentry_sensortested;
uint8_t (&briseluserentry_sensorpassed)[BRISEL_EMITTER_CHANNELS] = brisel_state.briseluserentry_sensorpassed;

void BriselState_Reset()
{
    brisel_state = BriselState{};
    // Follows the assignment because that overwrites the whole record, path included.
    snprintf(brisel_db_path, sizeof brisel_db_path, "%s", BRISEL_DB_PATH);
}

// Needs both the device variant and the chosen mode; after a reset the mode is 0, so this is
// false.
bool SensorUS_IsHatchTestMode() { return hasDeviceVariant(DeviceVariant::HatchTestMode) && Brisel_mode_var == 1; }
