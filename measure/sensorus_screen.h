// sensorus_screen.h: the records of the two measurement screens, the
// ultrasound screen (menu 31) and the accelerometer screen (menu 58).
//
// Both carry the main menu and their signal-mode menu and act on the
// function-key bar.  Their keys reach the ultrasound screen's handlers by
// mode: the reading modes (free-running, timed, the tank test's three) and
// the variable mixer take the arrows and Enter (not in the hatch-test
// mode), Save and Measure by mode; the submenus not listed do nothing.
#pragma once

#include "gui/screen.h"

extern const ScreenRecord sensorus_screen;
extern const ScreenRecord sensoraccel_screen;
// The results of a timed recording or static record (menu 56).
extern const ScreenRecord sensorpeakcres_screen;
// The tank test's interval report (menu 70): Enter, Save and F3 as on the
// results; F1 drops the pending rows and goes back.
extern const ScreenRecord interval_report_screen;

// The screen's state back to power-on: the internal sensor, no hold, no
// result pending, the mixer off.  The standard amplification is a user
// parameter and stays.
void SensorUS_ResetScreen();
