// briselselection.h: the two choosing screens of the hatch test mode: the
// operator list (menu 45), where a survey starts with its surveyor or a
// new one, and the measurement type menu (menu 46), where each saved leak
// reading gets its type and goes on to be placed.
//
// The operator list is rebuilt each time it opens: line 0 "New operator?",
// then at most 49 operators in name order (an operator that does not load
// is left out).  The type menu is an icon menu over the ultrasound screen;
// its icons act through IconMenu's hatch entries.
// BriselMeasTypeSelection_HandleBtnEnter serves a menu 46 that is the
// current screen as a list, which the icon menu never leaves in menu; only
// tests call it.
#pragma once

#include "db/brisel_operator.h"
#include "gui/screen.h"

#include <cstdint>

constexpr int BRISEL_OPERATOR_LIST_ROWS = 50;

struct BriselOperatorList {
    BriselOperatorItem rows[BRISEL_OPERATOR_LIST_ROWS];
    int count;
};
extern BriselOperatorList brisel_operator_list;
extern int briselselection_verbose;

void BriselOperatorSelection_CreateMenu();
[[nodiscard]] int CreateListBoxFromBriselOperatorSelections(const char* path);
void ScrollBriselOperatorSelectionTreeLineStrings(int16_t line);
void BriselOperatorSelection_HandleBtnEnter();
// Back to the hatch test's main menu.
void BriselOperatorSelection_HandleBtnFunction1();
void BriselOperatorSelection_HandleBtnUp();
void BriselOperatorSelection_HandleBtnDown();
void BriselOperatorSelection_HandleBtnRight();
void BriselOperatorSelection_HandleBtnLeft();

void BriselMeasTypeSelection_CreateMenu();
// The type of an icon (69 to 73, 96, 97) and its placement screen; any
// other code does nothing.  True when the code is a type's.
bool BriselMeasTypeSelectionICON_HandleBtnEnter(int32_t icon);
void BriselMeasTypeSelection_HandleBtnEnter();
void BriselMeasTypeSelection_GetLineText(int value);
void BriselMeasTypeSelection_HandleBtnUp();
void BriselMeasTypeSelection_HandleBtnDown();
void BriselMeasTypeSelection_HandleBtnRight();
void BriselMeasTypeSelection_HandleBtnLeft();

// No operators listed.
void BriselSelection_Reset();

extern const ScreenRecord brisel_operator_screen;
extern const ScreenRecord brisel_meas_type_screen;
