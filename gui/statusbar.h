// statusbar.h: the status line of the measurement screens.
//
// The top line of the display (the 7-pixel header, baseline 6) shows the
// date, then the battery gauge, then the time, changing every three
// seconds: StatusBar_UpdateEvent on timer slot 0 every 3000 ms, armed at
// start-up.  The measurement screens call it once when they open, so that
// the line is filled at once.  The same tick runs the battery guard on
// every screen; the battery screens take the slot for ticks of their own
// and give it back when they are left.
#pragma once

#include <cstdint>

constexpr uint32_t STATUSBAR_PERIOD_MS = 3000;

// 0 the date is drawn next, 1 the battery gauge, 2 the time; any other
// value starts again at 0.
extern int statusbar_phase;
// The battery level in percent drawn last by the gauge; kept for the ticks
// on which the battery cannot be read.
extern int statusbar_battery_level;

void StatusBar_UpdateEvent();
// The field drawn last drawn again (the date or time as they are now, the
// gauge at its last level), for a screen drawn again after a picture
// covered it: no tick, so no battery reading, and the phase stays.
void StatusBar_Redraw();

// Slot 0 back to the status line when it has been stopped (started
// repeating, then stopped with stop_event; a slot never started is left
// alone).  A screen whose leave routine stops the slot (the mass flow,
// sonar and external temperature screens) leaves it so for whatever
// screen comes next; the main loop calls this after every pass, so that
// the next screen runs the line and its battery guard again.  A slot that
// a picture has stopped with the timers saved is the picture's to bring
// back, and is left alone.
void StatusBar_KeepTicking();

// The hatch test's half of the line (its left part during a measurement
// step), drawn after the phase; the screen table names it.
extern void (*const statusbar_hatch_half)();

// The status line's phase and battery level as at power-on.
void StatusBar_Reset();
