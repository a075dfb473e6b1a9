// infoscreen.h: the message box.
//
// Six lines of text (at most 99 characters each) on structure 30.  With
// stay 0 the box closes by itself after 350 ms on timer slot 10; otherwise
// it stays until a key closes it.  The box goes back to the recorded return
// screen (set_return_menu before the call, where the caller needs one).
#pragma once

#include "gui/screen.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t INFOSCREEN_AUTOCLOSE_MS = 350;
constexpr int INFOSCREEN_LINES = 6;
constexpr size_t INFOSCREEN_LINE_SIZE = 100;  // a line's bytes with the terminator

// The box's six lines, top to bottom (GuiVar_InfoScreenLine1 to 6).
extern char* const InfoScreenLines[INFOSCREEN_LINES];

// Debug level of the message box: 1 the leave line, 2 the six lines.
extern int infoscreen_debug_level;
// Presses of Right since the last close by Right.
extern uint32_t infoscreen_right_count;

void InfoScreen_CreateMessageMenu(const char* line1, const char* line2, const char* line3, const char* line4,
                                  const char* line5, const char* line6, int stay);
void InfoScreen_CreateMenu();
// A pair that nothing calls: leaves the screen on show (the temperature,
// speed, ultrasound, humidity and mass-flow screens; the raw battery
// screen once it is part of the program) by its leave routine and
// remembers it; later re-creates it by its way back (those screens, the
// main menu, the route tree, the survey, the invalid board notice and the
// hatch survey, the ones part of the program).  Any other screen: the
// unhandled line.
void InfoScreen_ExitPreviousMenu();
void InfoScreen_BackToOldMenu();

// No Right presses counted, no screen remembered.
void InfoScreen_Reset();
void InfoScreen_AutoClose();
void InfoScreen_Close();
void InfoScreen_HandleBtnRight();
void InfoScreen_ExitMenu();

// Copies text into a message box line, cut to 99 characters.
void InfoScreen_SetLine(int line, const char* text);

extern const ScreenRecord infoscreen_screen;
