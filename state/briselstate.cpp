// briselstate.cpp: the hatch test's state (see briselstate.h).
#include "state/briselstate.h"

#include "gui_vars.h"

#include <cstdio>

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

void BriselState_Reset()
{
    Brisel_mode_var = 0;
    briselsurvey = 0;
    brisel_hold_nr = brisel_hatch_nr = brisel_subhatch_nr = brisel_panel_nr = 0;
    brisel_ohv_value = 0.0f;
    brisel_survey_channel = 0;
    snprintf(brisel_db_path, sizeof brisel_db_path, "%s", BRISEL_DB_PATH);
    current_brisel_operator = {};
    current_brisel_survey = {};
    current_brisel_panelinfo = {};
    current_brisel_measurement = {};
    brisel_placement = {};
    briseluserentry_immo[0] = briseluserentry_portname[0] = briseluserentry_vesselname[0] = '\0';
    briseluserentry_comment[0] = '\0';
    briseluserentry_testsensor = 1;
    for (int i = 0; i < BRISEL_EMITTER_CHANNELS; ++i)
        briseluserentry_sensortested[i] = briseluserentry_sensorpassed[i] = 0;
}
