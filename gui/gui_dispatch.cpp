// gui_dispatch.cpp: the key dispatchers, each switching on the screen on
// show.  A screen's cases arrive with the screen.
#include "gui/gui.h"
#include "gui/navigation.h"

#include <cstdio>

void Gui_HandleBtnPowerOnDown()
{
    switch (nav.menu) {
    default:
        Gui_PowerOnDownRequest(1);
        printf("%s: unhandled menu case %d for KBDOWN_ON => user wants to exit.\n", __func__,
               static_cast<int>(nav.menu));
        break;
    }
}
