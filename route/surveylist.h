// surveylist.h: the survey-list chooser (menu 29), the survey lists of the
// route database, from which the operator starts a survey.
//
// The chooser comes in two kinds, which differ only in the survey Enter
// starts: 0 a planned survey (every point of the list), 1 a conditional
// survey (only the points that are due).  The main menu opens it, and
// leaving a survey comes back to it in that survey's kind.  Right shows
// the shopping list of the list on the active line: the grease guns and
// the quantity of each grease its lubrication points need, in the grease
// unit of the database ("g" without a unit table); Left goes back to the
// lists.  F1 leaves for the main menu on the entry the operator came from
// (kept across a survey).  Up and Down move the active line through the
// key dispatcher's default.  Every list and every shopping line is held.
//
// Without a node table (or without the database) the "No route" pop-up
// shows over the screen on show; without lists the picture of no lists.
#pragma once

#include "gui/navigation.h"
#include "gui/screen.h"

#include <cstddef>
#include <cstdint>

// Trace level of the module (0 while the table is loaded): above 1 each
// list loaded and each line drawn, above 2 entry and exit lines.
extern int surveylist_verbose;

void SurveyList_CreateMenu(int32_t kind);
// 0 loaded; -1 no lists (their picture on show); -2 no node table or no
// database (the pop-up on show).
[[nodiscard]] int CreateListBoxFromSurveyLists(const char* path);
void SurveyList_HandleBtnEnter();
void SurveyList_HandleBtnRight();
void SurveyList_HandleBtnLeft();
void SurveyList_HandleBtnFunction1();
void ShowShoppingList();
void ScrollSurveyListTreeLineStrings(int16_t line);
void ScrollShoppingListTreeLineStrings(int16_t line);
// The lists and shopping lines held, for the screen's tests.
int SurveyList_Count();
int SurveyList_ShoppingCount();
const char* SurveyList_ShoppingLine(int line);
// Nothing loaded, planned kind, no calling menu.
void SurveyList_Reset();

extern const ScreenRecord survey_list_screen;
