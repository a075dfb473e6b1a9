// userlist.h: the operator logon, the first screen of the main loop, and
// the operator list (menu 30).
//
// The logon records in the route database's logbook who works with the
// instrument and then opens the start screen of the device variant.  One
// operator in the database is logged on without a question; with two or
// more the list lets the operator choose (Enter logs the chosen one on and
// opens the same start screen); with none the instrument starts at once.
// A logbook row is written only when the operator differs from the one of
// the latest row.
//
// The list holds at most USERLIST_MAX_ROWS operators, the first ones in
// the table's stored order.  Up and Down move its active line through the
// key dispatcher's default; F1 does nothing here.
#pragma once

#include "gui/screen.h"

#include <cstdint>

constexpr int USERLIST_MAX_ROWS = 20;
// The logbook time written on the single-operator path when the clock
// cannot be read.
constexpr int32_t USERLIST_NO_CLOCK_TIME = 123456789;

// Trace level of the module: 0, raised by nobody; above 1 the selected line
// and each operator loaded, above 2 the entry and exit lines.
extern int userlist_verbose;

void UserList_Logon();
// Fills the operator list from the database: 0.
[[nodiscard]] int CreateListBoxFromUserLists(const char* path);
void UserList_CreateMenu();
// No operators read.
void UserList_Reset();
// Line callback of the list: the operator's name, up to 40 characters.
void ScrollUserListTreeLineStrings(int16_t line);
void UserList_HandleBtnEnter();
// Entry and exit lines only; the key dispatcher does not call them.
void UserList_HandleBtnUp();
void UserList_HandleBtnDown();
void UserList_HandleBtnRight();
void UserList_HandleBtnLeft();

extern const ScreenRecord userlist_screen;
