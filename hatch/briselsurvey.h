// briselsurvey.h: the hub of a hatch test survey: the survey menu (menu
// 44), the creation and the end of a survey, the two measurement steps of
// a position on the ultrasound screen (the open hatch value, then the
// leaks), the hand-over of a saved reading and the storing of measurements
// and emitter positions with each type's confirmation picture.
//
// A position runs: emitter placed -> briselsurvey 1 -> the first Save is
// the open-hatch (type 1) measurement -> stored: briselsurvey 2, the open
// hatch value and volume kept -> each Save gets a type, a place and a
// comment and is stored -> an open-hatch-out (type 5) measurement returns
// to the survey menu.
//
// A measurement, survey or end that the database refuses is never shown as
// done: a message box says so and the step stays where it was (the
// measurement kept, the survey not created, the survey left open).
//
// The survey menu is an icon menu over the screen underneath; its entries
// act through IconMenu's hatch entries (BriselSurvey_MenuEntry).
// BriselSurvey_HandleBtnEnter serves a menu 44 that is the current screen
// as a list, which the icon menu never leaves in menu; only tests call it.
#pragma once

#include "db/brisel_measurement.h"
#include "gui/screen.h"

extern int briselsurvey_verbose;

void BriselSurvey_CreateMenu();
void BriselSurvey_HandleBtnEnter();
// Creates the survey row from the form's texts and goes on to the hold
// number; a refused row shows a message box and goes back to the port
// name.
void BriselSurvey_CreateSurvey();
void BriselSurvey_EndSurvey();
void BriselSurvey_StartOhvMeasurement();
void BriselSurvey_StartLeakMeasurement();
void BriselSurvey_PrepareMeasurement(BriselMeasurementItem item);
void BriselSurvey_StoreMeasurement(const char* comment);
void BriselSurvey_StoreEmitterCoord();
void BriselSurvey_EnterComment();
void BriselSurvey_ReturnToMenu();
// 1 when the channel on hand is not the one the open hatch value was
// measured on, else 0.
int BriselSurvey_ChannelChanged();
// Entry and exit lines only; the key dispatcher does not call them.
void BriselSurvey_HandleBtnUp();
void BriselSurvey_HandleBtnDown();
void BriselSurvey_HandleBtnRight();
void BriselSurvey_HandleBtnLeft();
void BriselSurvey_GetLineText(int value);

// The survey menu's entries by icon (78 continue, 77 new hold or hatch,
// 82 show, 75 end): true when the entry acted.
bool BriselSurvey_MenuEntry(int32_t icon);

extern const ScreenRecord brisel_survey_screen;
