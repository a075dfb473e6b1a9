// gui_dispatch.cpp: the key dispatchers.  Each looks the screen on show up
// in the screen table and calls its handler for the key; the frame keeps
// the icon or text menu over a screen, the function-key bar of the
// measurement screens and the shutdown request.  A screen without a
// handler for the key gets the dispatcher's default.
#include "gui/gui.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/navigation.h"
#include "gui/popup.h"
#include "gui/screen_table.h"

#include <cstdio>

uint32_t questionYes = 0;
uint32_t questionNo = 0;

namespace {

int menu_number() { return static_cast<int>(nav.menu); }

const ScreenRecord* shown() { return screen_of(nav.menu); }

bool flag(ScreenFlag f)
{
    const ScreenRecord* s = shown();
    return s != nullptr && (s->flags & f) != 0;
}

// An icon or text menu is shown over the screen.
bool icon_shown() { return nav.smenu == IconSMenu || nav.smenu == IconModeSMenu; }

// The menu over the screen takes the key: true when it did.
bool menu_key(ScreenKey key, ScreenHandler handler)
{
    const ScreenRecord* s = shown();
    if (s == nullptr)
        return false;
    uint32_t keys = nav.smenu == IconSMenu ? s->menu_keys : nav.smenu == IconModeSMenu ? s->mode_menu_keys : 0;
    if ((keys & screen_key_bit(key)) == 0)
        return false;
    handler();
    return true;
}

// The screen's own handler, else the frame's default.
void screen_key(ScreenKey key)
{
    const ScreenRecord* s = shown();
    ScreenHandler handler = nullptr;
    if (s != nullptr) {
        const ScreenKeys& k = s->keys;
        const ScreenHandler by_key[SCREEN_KEY_COUNT] = {
            k.enter, k.save,  k.save_up, k.measure, k.measure_up, k.up,    k.down,
            k.left,  k.right, k.f1,      k.f2,      k.f3,         k.f3_up, k.on,
        };
        handler = by_key[key];
    }
    if (handler != nullptr)
        handler();
    else
        Screen_Unhandled(key);
}

// The keys but Enter, Save and ON first close an armed shutdown request.
void close_shutdown_request()
{
    if (exit_confirm >= 1)
        Popup_Close();
}

// F2 acts on the function-key bar in the submenus the screen lists.
bool bar_f2_submenu(SMenuId smenu)
{
    const ScreenRecord* s = shown();
    return s != nullptr && smenu_listed(s->bar_f2_submenus, smenu);
}

// The frame's default per key: the dispatcher's name and unhandled line
// (null: nothing printed).
struct Default {
    const char* dispatcher;
    const char* line;
};

constexpr Default defaults[SCREEN_KEY_COUNT] = {
    {"Gui_HandleBtnEnterDown", "ERROR: %s: Unknown menu %d\n"},
    {"Gui_HandleBtnSaveDown", "%s: unhandled menu Save D case %d for KBDOWN_MEMSAVE\n"},
    {"Gui_HandleBtnSaveUp", "%s: unhandled menu Save case %d for KBUP_MEMSAVE\n"},
    {"Gui_HandleBtnMeasureDown", "%s: unhandled menu Hold case %d for KBDOWN_MEMPLUS"},
    {"Gui_HandleBtnMeasureUp", "%s: unhandled menu case %d for KBUP_MEMPLUS\n"},
    {"Gui_HandleBtnArrowUpDown", nullptr},
    {"Gui_HandleBtnArrowDownDown", nullptr},
    {"Gui_HandleBtnArrowLeftDown", "%s: unhandled menu LF case %d for KBDOWN_LEFT\n"},
    {"Gui_HandleBtnArrowRightDown", "%s: unhandled menu AR case %d for KBDOWN_RIGHT\n"},
    {"Gui_HandleBtnFuction1Down", "%s: unhandled menu F1 case %d for KBDOWN_FUNCTION1\n"},
    {"Gui_HandleBtnFuction2Down", "%s: unhandled menu F2 case %d for KBDOWN_FUNCTION2\n"},
    {"Gui_HandleBtnFuction3Down", "%s: unhandled menu F3 case %d for KBDOWN_FUNCTION3\n"},
    {"Gui_HandleBtnFuction3Up", nullptr},
    {"Gui_HandleBtnPowerOnDown", "%s: unhandled menu case %d for KBDOWN_ON => user wants to exit.\n"},
};

}  // namespace

void Screen_Unhandled(ScreenKey key)
{
    switch (key) {
    case ScreenKeyUp:
        if (!flag(ScreenUpListed))
            (void)GuiLib_ScrollLineUp();
        return;
    case ScreenKeyDown:
        if (!flag(ScreenDownListed))
            (void)GuiLib_ScrollLineDown();
        return;
    case ScreenKeyOn: Gui_PowerOnDownRequest(1); break;
    default: break;
    }
    if (key < SCREEN_KEY_COUNT && defaults[key].line != nullptr)
        printf(defaults[key].line, defaults[key].dispatcher, menu_number());
}

void Gui_HandleBtnEnterDown()
{
    GUI_MENU_TRACE();
    questionNo = 1;
    if (menu_key(ScreenKeyEnter, IconMenu_HandleBtnEnter))
        return;
    if (flag(ScreenSensorSettings) && nav.smenu == SensorSettingsSMenu) {
        FunctionMenu_HandleBtnFunction3();
        return;
    }
    screen_key(ScreenKeyEnter);
}

void Gui_HandleBtnSaveDown()
{
    GUI_MENU_TRACE();
    screen_key(ScreenKeySave);
}

void Gui_HandleBtnSaveUp()
{
    GUI_MENU_TRACE();
    screen_key(ScreenKeySaveUp);
}

void Gui_HandleBtnMeasureDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    screen_key(ScreenKeyMeasure);
}

void Gui_HandleBtnMeasureUp()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    screen_key(ScreenKeyMeasureUp);
}

void Gui_HandleBtnArrowUpDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (!menu_key(ScreenKeyUp, IconMenu_HandleBtnUp))
        screen_key(ScreenKeyUp);
}

void Gui_HandleBtnArrowDownDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (!menu_key(ScreenKeyDown, IconMenu_HandleBtnDown))
        screen_key(ScreenKeyDown);
}

void Gui_HandleBtnArrowLeftDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (!menu_key(ScreenKeyLeft, IconMenu_HandleBtnLeft))
        screen_key(ScreenKeyLeft);
}

void Gui_HandleBtnArrowRightDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (!menu_key(ScreenKeyRight, IconMenu_HandleBtnRight))
        screen_key(ScreenKeyRight);
}

void Gui_HandleBtnFuction1Down()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (!menu_key(ScreenKeyF1, Exit_icon_menu))
        screen_key(ScreenKeyF1);
}

void Gui_HandleBtnFuction2Down()
{
    GUI_MENU_TRACE();
    questionYes = 1;
    close_shutdown_request();
    if (menu_key(ScreenKeyF2, IconMenuBtnFuction2Down))
        return;
    if (flag(ScreenFunctionKeyBar) && bar_f2_submenu(nav.smenu)) {
        FunctionMenu_HandleBtnFunction2();
        return;
    }
    screen_key(ScreenKeyF2);
}

void Gui_HandleBtnFuction3Down()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (flag(ScreenFunctionKeyBar) && !icon_shown()) {
        FunctionMenu_HandleBtnFunction3();
        return;
    }
    screen_key(ScreenKeyF3);
}

void Gui_HandleBtnFuction3Up()
{
    GUI_MENU_TRACE();
    screen_key(ScreenKeyF3Up);
}

void Gui_HandleBtnPowerOnDown()
{
    GUI_MENU_TRACE();
    screen_key(ScreenKeyOn);
}
