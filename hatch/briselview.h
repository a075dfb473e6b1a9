// briselview.h: the survey overview (menu 48): the stored surveys, the
// newest first, each marked "*" while open and "$" once ended; F2 resumes
// an open survey at the step where it stopped, F3 shows a survey on the
// hatch drawing.  Also the loaders that bring a survey's positions and
// measurements into memory for the hatch visualisation.
//
// The lists are rebuilt on each use; a row that does not load is left out
// and not counted.  A resume takes the newest position of the survey:
// without a position it asks for the hold number; without its open-hatch
// measurement it starts that step; with it but without the open-hatch-out
// it goes on measuring leaks at the stored volume (0 to 63; another value
// gives BRISEL_RESUME_DEFAULT_VOLUME) against the stored open hatch value;
// with both it goes on to the next hold.
#pragma once

#include "db/brisel_measurement.h"
#include "db/brisel_survey.h"
#include "gui/screen.h"

#include <cstdint>

constexpr int BRISEL_SURVEY_LIST_ROWS = 21;
constexpr int BRISEL_LOADED_ROWS = 1000;  // 999 of them used
constexpr int32_t BRISEL_RESUME_DEFAULT_VOLUME = 30;

struct BriselSurveyList {
    BriselSurveyItem rows[BRISEL_SURVEY_LIST_ROWS];
    int count;
};
struct BriselPanelInfoList {
    BriselPanelInfoItem rows[BRISEL_LOADED_ROWS];
    int count;
};
struct BriselMeasurementList {
    BriselMeasurementItem rows[BRISEL_LOADED_ROWS];
    int count;
};
extern BriselSurveyList brisel_survey_list;
extern BriselPanelInfoList brisel_panelinfo_list;
extern BriselMeasurementList brisel_measurement_list;
extern int briselview_verbose;

void BriselViewSurvey_CreateMenu(int down);
[[nodiscard]] int CreateListBoxFromBriselSurveysSelections(const char* path);
void ScrollBriselViewSurveyTreeLineStrings(int16_t line);
void BriselViewSurvey_HandleBtnEnter();
void BriselViewSurvey_HandleBtnFucntion1();
void BriselViewSurvey_HandleBtnFucntion3();
void BriselViewSurvey_SpecificSurvey(int32_t survey_id);
[[nodiscard]] int BriselViewSurvey_LoadMeasurements(int32_t survey_id, const char* path);
[[nodiscard]] int BriselViewSurvey_LoadPanelInfos(int32_t survey_id, const char* path);
// The last position's index: the count less one, never below 0.
int BriselViewSurvey_LastPanelIndex();
void BriselViewSurvey_Resume();
void BriselViewSurvey_HandleBtnUp();
void BriselViewSurvey_HandleBtnDown();
void BriselViewSurvey_HandleBtnRight();
void BriselViewSurvey_HandleBtnLeft();

// The lists empty.
void BriselView_Reset();

extern const ScreenRecord brisel_view_survey_screen;
