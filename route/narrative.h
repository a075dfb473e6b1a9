// narrative.h: the narrative list (menu 36), the predefined event texts of
// the route database, from which the operator attaches one as an event to
// a measurement point.
//
// The list is read from the route database each time it opens, in list
// order, at most NARRATIVE_MAX_ROWS of them; a narrative that does not load
// is left out.  Enter stores the narrative on the active line as an event:
// in a survey for the survey's point, after the alarm question for the
// alarmed point, and otherwise for the point the operator then picks on the
// route tree.  F1, F2 and F3 leave without storing.  Up and Down move the
// active line through the key dispatcher's default.
#pragma once

#include "gui/navigation.h"
#include "gui/screen.h"

#include <cstddef>
#include <cstdint>

constexpr int NARRATIVE_MAX_ROWS = 100;
constexpr size_t NARRATIVE_LINE_CHARS = 27;

// Trace level of the module: 0, raised by nobody; 2 the lines, 3 the
// entry and exit lines and the event on hand.
extern int narrative_verbose;

// Shows the list for a node (0 none): 0 shown; -1 no narrative, -2 no
// narrative table or no database (the message box is then on show).
[[nodiscard]] int32_t NarrativeList_CreateMenu(int64_t node_id);
// 0 filled; -1 no narratives; -2 no narrative table.
[[nodiscard]] int CreateListBoxFromNarrativeLists(const char* path);
// Line callback of the list: the display text, up to 27 characters.
void ScrollNarrativeListTreeLineStrings(int16_t line);
void NarrativeList_HandleBtnEnter();
// No narratives read, no node.
void NarrativeList_Reset();
void NarrativeList_HandleBtnFunction1();
void NarrativeList_HandleBtnFunction2();
void NarrativeList_HandleBtnFunction3();
// The menu on show when the list was opened.
MenuId return_preview_menu();
// Entry and exit lines only; the key dispatcher does not call them.
void NarrativeList_HandleBtnUp();
void NarrativeList_HandleBtnDown();
void NarrativeList_HandleBtnRight();
void NarrativeList_HandleBtnLeft();
void Survey_DisplayNoNarrativeListItems();

extern const ScreenRecord narrative_screen;
