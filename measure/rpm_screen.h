// rpm_screen.h: the internal speed screen (menu 8) of the optical speed
// sensor on the tachometer core.
//
// Every 200 ms (slot EVENT_SENSOR_READOUT) it reads the tachometer: each
// new period goes into a ring of twelve (kept from one opening to the
// next; entries not yet written count as 0) and the speed is 60 / (mean ×
// 100 ns) revolutions per minute, a 32-bit value, so the twelve-times speed
// right after the first opening shows as it is; a mean of 0 gives 0.  On
// the 22nd tick in a row without a new period (4.4 s) the speed becomes 0.
// Measure holds it; Save stores it under the survey's point or a point the
// operator picks on the route tree.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern const ScreenRecord rpm_screen;

void RpmMenu_CreateMenu();
void RpmMenu_ExitMenu();
void RpmMenu_ReadOut();
void RpmMenu_HandleBtnMeasureDown();
void RpmMenu_HandleBtnEnter();
void RpmMenu_HandleBtnMemSave();
void RpmMenu_HandleBtnFunction1();
void RpmMenu_HandleBtnFunction3();

// Revolutions per minute of a mean period (100 ns units); 0 for 0.
uint32_t rpm_speed_of_mean(uint32_t mean);
extern int32_t rpm_hold;

void RpmMenu_Reset();
