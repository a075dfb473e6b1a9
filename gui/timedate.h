// timedate.h: the date and time editor screens.
//
// The settings editor (structure 241, menu TimeDate 3) and its two
// hatch-test variants (structure 201) show the editor's fields of
// core/localtime (time_editor) through their GUI variables; Up and Down
// (IncrementTimeDate, DecrementTimeDate) step the field of the active
// cursor field, and a change of the format lays the screen out again with
// its date parts in the new order.
#pragma once

#include "gui/screen.h"

#include <cstdint>

void TimeDate_CreateMenu();
void BriselTimeDateView_CreateMenu();
void BriselTimeDateEdit_CreateMenu();
// GUI variable of the format := format, the hour shown by it, and the
// editor laid out again with the format field active.
void TimeDate_SetHourFormat(int32_t format);
// The editor's fields into the screen's GUI variables.
void timedate_show();
// Up and Down on an editor screen: the field of the active cursor field
// steps by one, and the screen shows the result.
void IncrementTimeDate();
void DecrementTimeDate();
// Enter on the settings editor: the edited local date and time to the
// clock, the leave hook, then the settings menu on its time entry.
void TimeDate_HandleBtnEnter();
// The hatch-test form's date and time fields: with and without writing
// the clock in the same way, then the leave hook.
void TimeDate_SaveAndLeave();
void TimeDate_LeaveWithoutSaving();
// Run when an editor is left; it has nothing to do.
void TimeDate_LeaveHook();

extern const ScreenRecord timedate_screen;
