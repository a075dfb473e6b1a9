// navigation.cpp: the navigation state and the recording of return screens.
#include "gui/navigation.h"

#include <cstdio>

NavigationState nav = {
    /* menu = */ 0,
    /* smenu = */ 0,
    /* preview_menu = */ 0,
    /* preview_smenu = */ 0,
    /* old_menu = */ 0,
    /* old_smenu = */ 0,
    /* fcalling_menu = */ -1,
    /* gui_debug_level = */ 0,
};

int navigation_trace_level = 0;

void set_return_menu(int32_t return_menu, int32_t return_smenu)
{
    if (navigation_trace_level > 0)
        printf("IN: %s(return_menu: %d, return_smenu: %d\n", __func__, return_menu, return_smenu);
    nav.old_menu = return_menu;
    nav.old_smenu = return_smenu;
    if (navigation_trace_level > 0)
        printf("OUT: %s return void [old_menu: %d, old_smenu: %d]\n", __func__, nav.old_menu, nav.old_smenu);
}
