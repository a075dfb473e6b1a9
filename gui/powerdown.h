// powerdown.h: the automatic power-down.
//
// Timer slot 4 carries both stages: the long period of the power-down
// setting (AutoPowerDown minutes; 0 never), then a five-second warning on
// structure 79.  The main loop re-arms the long period after every key.
//
// The warning records the screen on show as the return screen and saves
// the running slots before it stops them.  A key that arrives during the
// warning cancels it: the slots come back (the status line with its
// battery guard, the USB check, the uptime count) and so does the screen
// as it was, with its state (a menu over a screen with its selection; a
// screen by the redraw of its record, else by its way back), before the
// key is handled.
#pragma once

#include <cstdint>

constexpr uint32_t POWERDOWN_WARNING_MS = 5000;

extern int powerdown_debug_level;

void trigger_auto_power_down();
void WarningAutoPowerDownEvent();
void AutoPowerDownEvent();

// The warning is on show.
bool AutoPowerDown_WarningShown();
// Cancels a warning on show (the slots and the screen come back); nothing
// otherwise.
void AutoPowerDown_CancelWarning();
// No warning on show (the slots are the timer service's).
void AutoPowerDown_Reset();
