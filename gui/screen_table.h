// screen_table.h: the list of every screen's record.
//
// The table is the one place of the frame that knows the screen modules:
// it lists their records, names the first and the start screen, and gives
// the function-key bar what it reads of the work in progress.  A screen is
// added by its own module and one line here.
#pragma once

#include "gui/screen.h"

// The record of a menu number; null for a number that names no screen.
const ScreenRecord* screen_of(MenuId menu);

// The screen a return screen without a way back of its own falls back
// to: the ultrasound screen of the internal sensor.
void Screen_ShowStartScreen();

// Every screen's state back to power-on, the frame's with them.
void Screens_Reset();

// What the frame does to the external sensor detection, which it does not
// know: the table fills it.
struct DetectionWork {
    void (*stop)();  // the detection stops (an icon menu, a settings screen)
    void (*sockets_empty)();  // both sockets' records read "no sensor" (the main loop's start)
    void (*start)();  // the detection runs again (a survey begins on the sockets)
};
extern const DetectionWork detection_work;
