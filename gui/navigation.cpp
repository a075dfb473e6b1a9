// navigation.cpp: the navigation state, the recording of return screens,
// the leave routines and the way back to a recorded screen.
#include "gui/navigation.h"

#include "core/userparams.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/screen_table.h"

#include <cstdio>

namespace {

// Keeps which screen and submenu are on show and which pair to return to, and moves between
// screens through the routines in the screen table. ExitCurrentMenu records the screen it leaves,
// set_return_menu records the pair its caller names, and BackToOldMenu re-creates the recorded
// screen. A picture drawn over a screen uses Screen_Cover instead, which saves the cursor field
// and the return pair, and Screen_ShowAgain puts that pair back after a redraw. They all share
// nav, so the order in which its fields are written matters.
constexpr NavigationState NAVIGATION_POWER_ON = {
    /* menu = */ 0,
    /* smenu = */ 0,
    /* preview_menu = */ 0,
    /* preview_smenu = */ 0,
    /* old_menu = */ 0,
    /* old_smenu = */ 0,
    /* fcalling_menu = */ -1,
    /* gui_debug_level = */ 0,
    /* covered_cursor_field = */ -1,
    /* covered_old_menu = */ 0,
    /* covered_old_smenu = */ 0,
};

}  // namespace

NavigationState nav = NAVIGATION_POWER_ON;

void Navigation_Reset() { nav = NAVIGATION_POWER_ON; }

int navigation_trace_level = 0;

namespace {

constexpr int32_t MENU_TRACER_LEVEL = 1000;

struct Name {
    int32_t id;
    const char* name;
};

constexpr Name smenu_names[] = {
    {1, "DynamiqueSMenu"},     {2, "StatiqueSMenu"},
    {3, "FFTSMenu"},           {4, "VarMixerSMenu"},
    {5, "IconSMenu"},          {8, "SensorSettingsSMenu"},
    {9, "IconModeSMenu"},      {18, "QvkStatiqueSMenu"},
    {19, "QvkDynamiqueSMenu"}, {20, "QvkPseudoDynamiqueSMenu"},
};

template <size_t N>
const char* lookup(const Name (&table)[N], int32_t id)
{
    for (const Name& n : table)
        if (n.id == id)
            return n.name;
    return nullptr;
}

}  // namespace

// False means that the screen has no record or no open routine; nothing has been called then, and
// the screen on show stays.
bool Screen_Open(MenuId menu, int64_t arg)
{
    const ScreenRecord* s = screen_of(menu);
    if (s == nullptr || s->open == nullptr)
        return false;
    s->open(arg);
    return true;
}

// Call this before set_return_menu puts the covered screen into the return pair, as
// LowBattery_CreateMenu does; afterwards the screen's own return would be lost.
void Screen_Cover()
{
    nav.covered_cursor_field = GuiLib_CursorFieldsEnabled ? GuiLib_ActiveCursorFieldNo : -1;
    nav.covered_old_menu = nav.old_menu;
    nav.covered_old_smenu = nav.old_smenu;
}

int16_t Screen_CoveredCursorField() { return nav.covered_cursor_field; }

void Screen_ShowAgain()
{
    // nav.menu and nav.smenu must name the covered screen again before the call, since they choose
    // what is drawn.
    const ScreenRecord* s = screen_of(nav.menu);
    if (nav.smenu == IconSMenu || nav.smenu == IconModeSMenu) {
        IconMenu_Redraw();
    } else if (s != nullptr && s->redraw != nullptr) {
        s->redraw();
    } else {
        // Re-created by its way back, the screen records its return anew.
        BackToOldMenu();
        return;
    }
    // Shown again, the screen has its own return screen again.  A redraw
    // may take the screen's way back (BackToOldMenu over the picture's
    // return, the screen itself), so it is put back after it.
    nav.old_menu = nav.covered_old_menu;
    nav.old_smenu = nav.covered_old_smenu;
}

const char* menu_name(int32_t menu)
{
    const ScreenRecord* s = menu < 0 ? nullptr : screen_of(static_cast<MenuId>(menu));
    return s != nullptr ? s->name : nullptr;
}
const char* smenu_name(int32_t smenu) { return lookup(smenu_names, smenu); }

void menu_tracer(const char* file, const char* function, int line, int32_t menu, int32_t smenu)
{
    // Only a level of exactly 1000 prints here; navigate_trace covers 2 to 999, so no level turns
    // on both.
    if (nav.gui_debug_level != MENU_TRACER_LEVEL)
        return;
    printf("%s.%s.%d.", file, function, line);
    if (const char* name = menu_name(menu))
        printf("%s", name);
    // An id in this range without an entry in smenu_names, such as 6, prints nothing.
    if (smenu >= 1 && smenu <= 20)
        if (const char* name = smenu_name(smenu))
            printf(" -> %s", name);
    printf(": ScrollLine: %d\n", GuiLib_ScrollActiveLine);
}

void set_return_menu(int32_t return_menu, int32_t return_smenu)
{
    if (navigation_trace_level > 0)
        printf("IN: %s(return_menu: %d, return_smenu: %d\n", __func__, return_menu, return_smenu);
    nav.old_menu = return_menu;
    nav.old_smenu = return_smenu;
    if (navigation_trace_level > 0)
        printf("OUT: %s return void [old_menu: %d, old_smenu: %d]\n", __func__, nav.old_menu, nav.old_smenu);
}

void print_return_menu()
{
    printf("%s: old_menu  : %d\n", __func__, nav.old_menu);
    printf("%s: old_smenu : %d\n", __func__, nav.old_smenu);
}

void ExitCurrentMenu()
{
    const ScreenRecord* s = screen_of(nav.menu);
    const uint32_t flags = s != nullptr ? s->flags : 0;
    // Such a screen must not become its own return target: the call changes nothing, so the pair
    // recorded by LowBattery_CreateMenu still leads to the screen underneath.
    if (flags & ScreenKeepsReturn) {
        printf("%s: can't set return menu to low battery menu itself.", __func__);
        return;
    }
    // Recorded before the leave routine runs, so a set_return_menu call in there has the last
    // word; old_smenu is not touched here.
    nav.old_menu = static_cast<int32_t>(nav.menu);
    if (s != nullptr && s->leave != nullptr)
        s->leave();
    else if ((flags & ScreenQuietLeave) == 0)
        printf("%s: unhandled menu case %d\n", __func__, static_cast<int>(nav.menu));
    printf("%s: exiting\n", __func__);
}

void BackToMeasurementScreenMenu(int signal_menu_type)
{
    switch (nav.smenu) {
    case IconSMenu:
        // The choice of icons depends on the screen still in nav.menu, so the return screen is
        // written there only after this call.
        CreateMainMenu(nav.menu == NodeTreeMenu ? Icon_Menu_nodetree : Icon_Menu_setting2);
        nav.menu = static_cast<MenuId>(nav.old_menu);
        break;
    case IconModeSMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        IconMenu_CreateMenu(signal_menu_type, Icon_Menu_Static, user_menu_style);
        break;
    default: break;
    }
}

void BackToOldMenu()
{
    printf("Back to menu/smenu : %d,%d. fcalling_menu: %d\n", nav.old_menu, nav.old_smenu, nav.fcalling_menu);
    // A negative id, an unknown screen or one without a back routine ends at the start screen. The
    // pair is not cleared here, so it stays valid until something records another.
    const ScreenRecord* s = nav.old_menu < 0 ? nullptr : screen_of(static_cast<MenuId>(nav.old_menu));
    if (s != nullptr && s->back != nullptr) {
        s->back();
        return;
    }
    printf("%s: unknown return menu, going back to internal sensor US menu\n", __func__);
    Screen_ShowStartScreen();
}

void NavigateMenu_MainMenu() { CreateMainMenu(Icon_Menu_setting); }

bool navigate_trace() { return nav.gui_debug_level >= 2 && nav.gui_debug_level <= 999; }

// Enter on the list-style screens: the screen's own routine, by its active
// scroll line.
void NavigateMenu()
{
    GUI_MENU_TRACE();
    const ScreenRecord* s = screen_of(nav.menu);
    if (s != nullptr && s->navigate != nullptr)
        s->navigate();
    else
        printf("%s: unhandled menu case %d\n", __func__, static_cast<int>(nav.menu));
}
