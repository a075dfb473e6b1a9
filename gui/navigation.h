// navigation.h: the navigation state of the user interface.
//
// Every screen is identified by its menu number (MenuId) and, for
// measurement screens and menus shown over another screen, a submenu
// number (SMenuId); the key dispatchers switch on them and screens set
// them when they show themselves.  Transient screens record the screen to
// come back to with set_return_menu.
#pragma once

#include <cstdint>

using MenuId = uint32_t;
using SMenuId = int32_t;

struct NavigationState {
    MenuId menu;             // the screen on show
    SMenuId smenu;           // its submenu
    MenuId preview_menu;     // the screen under an icon or text menu
    SMenuId preview_smenu;
    int32_t old_menu;        // the screen to return to
    int32_t old_smenu;
    int32_t fcalling_menu;   // the screen that called the measurement store; -1 at start
    int32_t gui_debug_level; // 1000: menu tracer; 2..999: dispatcher entry and exit lines
};

extern NavigationState nav;

// Trace level of this module: 0, raised by nobody; above 0 adds the
// IN and OUT lines.
extern int navigation_trace_level;

void set_return_menu(int32_t return_menu, int32_t return_smenu);
