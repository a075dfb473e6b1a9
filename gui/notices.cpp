// notices.cpp: the start-up notices.
#include "gui/notices.h"
#include "design_ids.h"

#include "display/guilib.h"
#include "display/structure.h"
#include "core/userparams.h"
#include "drivers/dds.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/screen.h"

#include <cstdio>

namespace {

constexpr uint32_t INVALID_DATABASE_CLIP_LEVEL = 65000;

}  // namespace

// Records itself as the return screen, so a later BackToOldMenu ends in back_to_invalid_pcb and
// builds the notice again. nav.menu is set last, so InvalidPCB stands whatever the message box
// left there.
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
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_Return1, user_menu_style);
}

void InvalidPcb_ExitMenu() { printf("Exiting InvalidPCB."); }

void InvalidDatabase_CreateMenu()
{
    (void)dds_set_clip_level(INVALID_DATABASE_CLIP_LEVEL);
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_InvalidDatabase, -1, 1);
    nav.menu = InvalidDatabaseMenu;
    nav.smenu = StatiqueSMenu;
    // The notice names itself as the screen underneath, so no earlier screen stays recorded there.
    nav.preview_menu = InvalidDatabaseMenu;
    exit_confirm = 1;
    GuiLib_RefreshScreen();
}

void InvalidDatabase_HandleBtnEnter()
{
    // Same reason and flag as AutoPowerDownEvent. The reason is written first, so code that sees
    // exit_flag set finds it in place.
    exit_reason = EXIT_AUTO_POWERDOWN;
    exit_flag = 1;
    ExitCurrentMenu();
}

namespace {

void back_to_invalid_pcb()
{
    printf("%s: back to invalid PCB menu.\n", "BackToOldMenu");
    InvalidPcb_CreateMenu();
}

// Passes 1, where the pop-up closes pass 0 to disarm the shutdown request.
void invalid_database_on() { Gui_PowerOnDownRequest(1); }

}  // namespace

// Without a redraw entry, this screen comes back through .back, for instance after a cancelled
// power-down warning; invalid_database_screen has .redraw for that.
extern const ScreenRecord invalid_pcb_screen = {
    .menu = InvalidPCB,
    .name = "InvalidPCB",
    .keys = {.enter = InvalidPcb_HandleBtnEnter},
    .leave = InvalidPcb_ExitMenu,
    .back = back_to_invalid_pcb,
    .navigate = NavigateMenu_MainMenu,
};

extern const ScreenRecord invalid_database_screen = {
    .menu = InvalidDatabaseMenu,
    .name = "InvalidDatabaseMenu",
    .keys = {.enter = InvalidDatabase_HandleBtnEnter, .on = invalid_database_on},
    .redraw = InvalidDatabase_CreateMenu,
};
