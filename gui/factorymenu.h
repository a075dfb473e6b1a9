// factorymenu.h: the factory settings screen (menu 9), from the settings
// list and the settings icon menu.
//
// Structure 24 asks "Restore original settings?" with NO (cursor field 0)
// active; Left and Right move between NO and YES.  Enter on YES loads the
// factory user settings, writes the sensor and the user block into the
// parameter memory and applies the user settings to the GUI variables;
// Enter on either, and F1 without saving, go back to the settings menu on
// its factory icon.  In the hatch test mode the sensor block written is
// the mode's (free-running 0, 0, 211).
#pragma once

#include <cstdint>

void FactoryMenu_CreateMenu();
void FactoryMenu_HandleBtnEnter();

struct ScreenRecord;
extern const ScreenRecord factory_screen;
