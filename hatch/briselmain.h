// briselmain.h: the hatch test mode's own entry and leave and its main menu
// (menu 42).
//
// The mode switch of the ON-key menu (Switch_Mode_Brisel, gui/brisel_switch)
// swaps the database (the hatch test database "/home/brisel.db" into
// activeDbPath, its device row brought up to date), sets the mode and opens
// the main menu; leaving, it clears the mode and the step, restores the
// route database and opens the measurement screen of channel 2.
// BriselMode_Enter and BriselMode_Leave set and clear the mode alone, for a
// caller whose database is already the hatch test's.
//
// The main menu is the main icon menu while the mode is on: settings,
// system information, the operator list (a new survey) and the survey
// overview; building it abandons a measurement step under way.  Its
// entries act through IconMenu's hatch entries (BriselMain_MenuEntry).
// BriselMain_HandleBtnEnter serves a menu 42 that is the current screen as
// a list, which the icon menu never leaves in menu; only tests call it.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern int briselmain_verbose;

// The mode is on (Brisel_mode_var 1), no step under way, the main menu on
// show with the cursor on the operator list.
void BriselMode_Enter();
// The mode is off and no step under way.
void BriselMode_Leave();

void BriselMain_CreateMenu();
void BriselMain_HandleBtnEnter();
void BriselMain_HandleBtnUp();
void BriselMain_HandleBtnDown();
void BriselMain_HandleBtnRight();
void BriselMain_HandleBtnLeft();
void BriselMain_GetLineText(int value);

// The hatch entries of the main menu (81 the operator list, 80 the survey
// overview): true when the entry acted.
bool BriselMain_MenuEntry(int32_t icon);

extern const ScreenRecord brisel_main_screen;
