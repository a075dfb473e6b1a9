// accelero_list.h: the accelerometer's two pick lists, its sensitivity
// (menu 37) and the band of its filter (menu 40).
//
// Enter on the sensitivity list opens the filter list (the line chosen is
// printed, not kept); Enter on the filter list keeps the band chosen in
// accelero_filter_choice and opens the measurement screen of socket 3,
// which sets the accelerometer up by it.  Up and Down move the lists with
// the engine's scroll keys.  No menu line opens the lists.
#pragma once

#include "gui/screen.h"

#include <cstdint>

// 0 not chosen, 1 the band 10 Hz to 1 kHz, 2 the band 10 Hz to 10 kHz.
extern int32_t accelero_filter_choice;

void AcceleroList_CreateMenu();
// The text of a line: the fixed text "Unknown" outside the list.
const char* AcceleroList_LineText(int16_t line);
void AcceleroList_HandleBtnEnter();
void AcceleroFilter_CreateMenu();
const char* AcceleroFilter_LineText(int16_t line);
void AcceleroFilter_HandleBtnEnter();
// Arrow handlers that only trace (no key reaches them).
void AcceleroList_HandleBtnUp();
void AcceleroList_HandleBtnDown();
void AcceleroList_HandleBtnLeft();
void AcceleroList_HandleBtnRight();
void AcceleroFilter_HandleBtnUp();
void AcceleroFilter_HandleBtnDown();
void AcceleroFilter_HandleBtnLeft();
void AcceleroFilter_HandleBtnRight();

extern const ScreenRecord accelero_list_screen;
extern const ScreenRecord accelero_filter_screen;

// Back to power-on: no band chosen.
void AcceleroList_Reset();
