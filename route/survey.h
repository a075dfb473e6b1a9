// survey.h: survey mode (menu 28), the walk through the points of one
// survey list.
//
// The chooser (route/surveylist) sets survey_state.survey_list_id and
// starts the survey, planned (every line of the list) or conditional (only
// the lines whose point has no measurement within its interval).  The
// survey screen shows the point on hand: its description (the path of the
// point in the plant, the point last), its position in the list and "#"
// marks for stored measurements.  Right and Left step through the points;
// past the last stands the end-of-survey screen.  Enter opens the
// measurement screen that fits the point, set up with the point's own
// settings, written into the sensor settings in memory (not the EEPROM);
// the store then raises survey_item_increment_request and the survey steps
// on by itself when its screen comes back (Survey_ReturnToMenu).  F2 shows
// the point's alarms, F3 its narratives; F1, or Enter on the end screen,
// ends the survey (the sensor settings reloaded from the EEPROM) and goes
// back to the chooser of the same kind.
//
// A survey without points shows "No survey points" with a bar of '.'
// only: F1 goes back to the chooser; the other keys do nothing.  The same
// planned list started again resumes where it was left (the index a
// conditional survey of it reached included), unless the list has become
// shorter than that index: it then starts at its first point.
#pragma once

#include "gui/screen.h"

#include <cstdint>

// Trace level of the module: 0, raised by nobody.
extern int survey_verbose_level;

// Starts the survey of survey_state.survey_list_id (conditional 0 planned,
// 1 only the due points).
void Survey_CreateMenu(int32_t conditional);
void Survey_DisplaySurveyItem();
void Survey_DisplayEndOfSurvey();
void Survey_DisplayNoSurveyItems();
void Survey_HandleBtnRight();
void Survey_HandleBtnLeft();
void Survey_HandleBtnUp();
void Survey_HandleBtnDown();
void Survey_HandleBtnEnter();
void Survey_HandleBtnFunction1();
void Survey_HandleBtnFunction2();
void Survey_HandleBtnFunction3();
// The narrative list of the point on hand.
void SurveyNarrativeList();
// Back to the survey screen from a screen opened from it: the next point
// after a stored measurement, else the same one.
void Survey_ReturnToMenu();
// Back from a measurement: the survey screen, or the hatch test's survey
// menu during a hatch-test step.
void backToSurvey();
// Ends survey mode: no survey, the sensor settings from the EEPROM.
void Survey_Stop();
// Stored measurements of a point: -1 when its settings row is not found
// exactly once; 1 for a kind without a measurement table.
int32_t Survey_GetNrMeasForSurveyItem(int64_t node_id, const char* path);
// Line callback of the description list.
void ScrollSurveyItemLineStrings(int16_t line);

// The point's settings into the sensor settings in memory.
void Survey_SetStaticParameters(int32_t record_time, int32_t mixer, int32_t filter);
void Survey_SetAccelStaticParameters(int32_t record_time, int32_t filter, int32_t mixer);
void Survey_SetAccelDynamicParameters(int32_t record_time, int32_t filter, int32_t mixer, int32_t sample_rate);
void Survey_SetDynamicParameters(int32_t record_time, int32_t mixer, int32_t filter, int32_t sample_rate);
// menu becomes the screen on show; a channel of 0 or more sets the
// ultrasound screen up there (free-running when free is nonzero, else
// timed); then the amplification (dB) and the headphone volume.
void Survey_SetParameters(int32_t menu, int32_t sensitivity, int32_t volume, int32_t channel, int32_t free);

// The survey record back to power-on: no survey, nothing walked.
void Survey_Reset();

extern const ScreenRecord survey_screen;
