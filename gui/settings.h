// settings.h: the settings screens opened from the settings menu.
//
// Four small editors of the user settings in memory: the LCD screen (menu
// 5: contrast 0..100 sent to the LCD at once, back-light time-out 10..100
// applied on Enter, menu style), the network screen (menu 4: LAN address
// and gateway byte by byte, wrapping at 0 and 255, LAN on or off), the
// automatic power-down screen (menu 6: minutes 0..100 with the page-7 bar)
// and the language screen (menu 2: a list of the languages on offer).
// The settings reach the EEPROM with the other user parameters when the
// program ends (save_gui_parameters); Enter goes back to the settings menu
// with the cursor on the screen's own entry.  The menu style and the
// power-down time take effect at once (the next menu, the next key).
//
// The menu style follows the device variant: without sensor group 1 only
// text menus, without sensor group 2 only icon menus.
#pragma once

#include "gui/screen.h"

#include <cstdint>

// Prints of the LCD, network and power-down screens above level 1.
extern int settings_debug_level;

void LcdMenu_CreateMenu();
void LcdMenu_HandleBtnUp();
void LcdMenu_HandleBtnDown();
void LcdMenu_HandleBtnEnter();

void NetworkMenu_CreateMenu();
void NetworkMenu_HandleBtnUp();
void NetworkMenu_HandleBtnDown();

void PowerDownMenu_CreateMenu();
void PowerDownMenu_HandleBtnUp();
void PowerDownMenu_HandleBtnDown();
void PowerDownMenu_HandleBtnLeft();

void LanguageMenu_CreateMenu();
// The text of line n of the language list (text n of structure 41).
const char* LanguageMenu_LineText(int16_t line);

extern const ScreenRecord language_menu_screen;
extern const ScreenRecord network_menu_screen;
extern const ScreenRecord lcd_menu_screen;
extern const ScreenRecord powerdown_menu_screen;
