// tallowin_free.h: the lubrication assistant's free mode.
//
// Chosen with F3 on the alarm steps, the free mode lets the operator count
// the shots himself: Up and Down add and take back shots of the current
// step, Enter runs one more greasing step (the row of the shots added is
// stored at once, then the churning wait and a new level), and Save ends
// the process with the verdict of the total fall of the level.  The levels
// show as a bar graph beside the initial, previous and last level.  A
// history that is full refuses another step.
#pragma once

#include "route/tallowin_course.h"

#include <cstdint>

// The free course's move from the action in force (route/tallowin_course.h).
const TallowinMove& NextActionFreeMode();
void TallowinMenu_HandleBtnEnter_FreeMode();
// Kind 90 the last value (verdict and total shots), any other the status of
// an intermediate row (step shots); store inserts the row at once.
void SetFreeModeCurrentValue(int32_t kind, int store);
// LubeFreeSuccess, LubeFreeOverLubrication or LubeFreeFailure.
int32_t GetFreeModeResult();
void ShowFreeModeValues();
void ShowFreeModeResult();
void DrawFreeModeBarGraph();
void TallowinMenu_HandleHandleBtnUp();
void TallowinMenu_HandleHandleBtnDown();
void TallowinMenu_HandleBtnMemSave();

// The bar graph's geometry, for one level: the top row, clamped to 0..44
// (none when the highest level is -12 or less).
int tallowin_bar_top(float level, float highest);
