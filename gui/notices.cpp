// notices.cpp: the start-up notices.
#include "gui/notices.h"

#include "display/lcd.h"
#include "display/structure.h"
#include "core/userparams.h"
#include "drivers/dds.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"

#include <cstdio>

namespace {

constexpr uint16_t INVALID_DATABASE_STRUCTURE = 39;
constexpr uint32_t INVALID_DATABASE_CLIP_LEVEL = 65000;

}  // namespace

void InvalidPcb_CreateMenu()
{
    set_return_menu(InvalidPCB, nav.smenu);
    InfoScreen_CreateMessageMenu("Invalid pcb number", "Please contact ZELM Int.", "", "", "", "", 1);
    nav.menu = InvalidPCB;
}

// Enter leaves the notice for the main menu.
void InvalidPcb_HandleBtnEnter()
{
    printf("%s: Entering.\n", __func__);
    InvalidPcb_ExitMenu();
    IconMenu_CreateMenu(1, Icon_Menu_Return1, user_menu_style);
}

void InvalidPcb_ExitMenu() { printf("Exiting InvalidPCB."); }

void InvalidDatabase_CreateMenu()
{
    (void)dds_set_clip_level(INVALID_DATABASE_CLIP_LEVEL);
    lcd_clear_screen();
    GuiLib_PresentStructure(INVALID_DATABASE_STRUCTURE, -1, 1);
    nav.menu = InvalidDatabaseMenu;
    nav.smenu = StatiqueSMenu;
    nav.preview_menu = InvalidDatabaseMenu;
    exit_confirm = 1;
    GuiLib_UpdateScreen();
    lcd_refresh();
}

void InvalidDatabase_HandleBtnEnter()
{
    exit_reason = EXIT_AUTO_POWERDOWN;
    exit_flag = 1;
    ExitCurrentMenu();
}
