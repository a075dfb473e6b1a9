// gui_dispatch.cpp: the key dispatchers, each switching on the screen on
// show.  A screen's cases arrive with the screen; a menu without a case
// prints the dispatcher's unhandled line.
#include "gui/gui.h"
#include "display/structure.h"
#include "core/localtime.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/notices.h"
#include "gui/popup.h"
#include "gui/timedate.h"
#include "measure/sensorus.h"
#include "route/narrative.h"
#include "route/userlist.h"
#include "route/measlist.h"
#include "route/nodetree.h"

#include <cstdio>

uint32_t questionYes = 0;
uint32_t questionNo = 0;

namespace {

int menu_number() { return static_cast<int>(nav.menu); }

// An icon or text menu is shown over the screen.
bool icon_shown() { return nav.smenu == IconSMenu || nav.smenu == IconModeSMenu; }

// The measurement screens and the simple screens that carry a menu.
bool carries_menu(MenuId m)
{
    switch (m) {
    case TempMenu: case RpmMenu: case SensorUSMenu: case HumidityMenu: case NoSensorMenu:
    case SensorAccelMenu: case MassFlowMenu:
        return true;
    default:
        return false;
    }
}
bool is_meas(MenuId m) { return m == SensorUSMenu || m == SensorAccelMenu; }

// The ultrasound screen's reading modes: free-running, timed and the tank
// test's three; the variable mixer apart.
bool us_reading_mode(SMenuId s)
{
    switch (s) {
    case DynamiqueSMenu: case StatiqueSMenu: case QvkStatiqueSMenu: case QvkDynamiqueSMenu:
    case QvkPseudoDynamiqueSMenu:
        return true;
    default:
        return false;
    }
}
bool us_arrow_mode(SMenuId s) { return us_reading_mode(s) || s == VarMixerSMenu; }

// The screens whose F2 and F3 act on the function-key bar ("as menu 7").
bool fkey_screen(MenuId m)
{
    return m == TempMenu || m == RpmMenu || m == HumidityMenu || is_meas(m);
}

// The menu over a screen takes the key: true when it did.
bool menu_key(void (*handler)(), bool meas_icon_only)
{
    if (!carries_menu(nav.menu))
        return false;
    bool shown = meas_icon_only && is_meas(nav.menu) ? nav.smenu == IconSMenu : icon_shown();
    if (!shown)
        return false;
    handler();
    return true;
}

// The keys but Enter, Save and ON first close an armed shutdown request.
void close_shutdown_request()
{
    if (exit_confirm >= 1)
        Popup_Close();
}

}  // namespace

void Gui_HandleBtnEnterDown()
{
    GUI_MENU_TRACE();
    questionNo = 1;
    if (menu_key(IconMenu_HandleBtnEnter, false))
        return;
    if (carries_menu(nav.menu) && nav.menu != NoSensorMenu && nav.smenu == SensorSettingsSMenu) {
        FunctionMenu_HandleBtnFunction3();
        return;
    }
    switch (nav.menu) {
    case NodeTreeMenu:
        NodeTree_HandleBtnEnter();
        break;
    case NodeExceptionMenu:
        NodeException_BackToMainMenu();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnEnter();
        break;
    case SensorUSMenu:
        if ((us_reading_mode(nav.smenu) && !SensorUS_IsHatchTestMode()) || nav.smenu == VarMixerSMenu)
            SensorUS_HandleBtnEnter();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    case InvalidPCB:
        InvalidPcb_HandleBtnEnter();
        break;
    case InvalidDatabaseMenu:
        InvalidDatabase_HandleBtnEnter();
        break;
    case UserListMenu:
        UserList_HandleBtnEnter();
        break;
    case NarrativeListMenu:
        NarrativeList_HandleBtnEnter();
        break;
    default:
        printf("ERROR: %s: Unknown menu %d\n", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnSaveDown()
{
    GUI_MENU_TRACE();
    switch (nav.menu) {
    case SensorUSMenu:
        if (nav.smenu == DynamiqueSMenu || nav.smenu == StatiqueSMenu)
            SensorUS_HandleBtnMemSave();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        printf("%s: unhandled menu Save D case %d for KBDOWN_MEMSAVE\n", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnSaveUp()
{
    GUI_MENU_TRACE();
    printf("%s: unhandled menu Save case %d for KBUP_MEMSAVE\n", __func__, menu_number());
}

void Gui_HandleBtnMeasureDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    switch (nav.menu) {
    case SensorUSMenu:
        // The tank test's Measure handlers (submenus 18 and 20) come with
        // the tank test.
        if (nav.smenu == DynamiqueSMenu || nav.smenu == QvkDynamiqueSMenu)
            DynamicUS_HandleBtnMeasureDown();
        else if (nav.smenu == StatiqueSMenu)
            SensorUS_HandleBtnMeasureDown();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        printf("%s: unhandled menu Hold case %d for KBDOWN_MEMPLUS", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnMeasureUp()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (nav.menu == SensorUSMenu) {
        if (nav.smenu == StatiqueSMenu || nav.smenu == QvkStatiqueSMenu)
            SensorUS_HandleBtnMeasureUp();
        return;
    }
    printf("%s: unhandled menu case %d for KBUP_MEMPLUS\n", __func__, menu_number());
}

// Up and Down on a menu without a case of their own scroll the scroll box
// one line.  The listed menus whose screens are not part of the program yet
// do nothing.
namespace {

bool up_listed(MenuId m)
{
    switch (m) {
    case NetworkMenu: case LcdMenu: case PowerDownMenu: case TempMenu: case RpmMenu:
    case SystemInfo1Screen: case SystemInfo2Screen: case SystemInfo3Screen: case SystemInfoScreen:
    case SystemInfo3BisScreen: case IntTempOptionsMenu: case NodeTreeMenu: case NodeExceptionMenu:
    case SurveyMenu: case SensorUSMenu: case SensorAccelMenu: case SystemInfo4Screen:
    case ProductionInfoScreen: case HumidityMenu: case TallowinMenu: case BriselUserEntryMenu:
    case BriselHatchNavigationMenu: case BriselHatchVisualisationMenu: case BriselHatchNavigationCUSTMenu:
    case BriselHatchNavigationOctavonMenu: case TriggerMenu: case MassFlowMenu: case NodeTreeMenuList:
        return true;
    default:
        return false;
    }
}

// Down scrolls on the two screens whose Up has a handler of its own.
bool down_listed(MenuId m) { return up_listed(m) && m != IntTempOptionsMenu && m != ProductionInfoScreen; }

}  // namespace

void Gui_HandleBtnArrowUpDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (nav.menu != RpmMenu && nav.menu != NoSensorMenu && menu_key(IconMenu_HandleBtnUp, true))
        return;
    switch (nav.menu) {
    case SensorUSMenu:
        if (us_arrow_mode(nav.smenu))
            SensorUS_HandleBtnUp();
        break;
    case TimeDateMenu:
        IncrementTimeDate();
        break;
    case NodeTreeMenu:
        NodeTree_HandleBtnUp();
        break;
    case NodeExceptionMenu:
        NodeException_BackToMainMenu();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnUp();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        if (!up_listed(nav.menu))
            (void)GuiLib_ScrollLineUp();
        break;
    }
}

void Gui_HandleBtnArrowDownDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (nav.menu != RpmMenu && nav.menu != NoSensorMenu && menu_key(IconMenu_HandleBtnDown, true))
        return;
    switch (nav.menu) {
    case SensorUSMenu:
        if (us_arrow_mode(nav.smenu))
            SensorUS_HandleBtnDown();
        break;
    case TimeDateMenu:
        DecrementTimeDate();
        break;
    case NodeTreeMenu:
        NodeTree_HandleBtnDown();
        break;
    case NodeExceptionMenu:
        NodeException_BackToMainMenu();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnDown();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        if (!down_listed(nav.menu))
            (void)GuiLib_ScrollLineDown();
        break;
    }
}

void Gui_HandleBtnArrowLeftDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (nav.menu != NoSensorMenu && menu_key(IconMenu_HandleBtnLeft, true))
        return;
    switch (nav.menu) {
    case SensorUSMenu:
        if (us_arrow_mode(nav.smenu))
            SensorUS_HandleBtnLeft();
        break;
    case TimeDateMenu:
        (void)GuiLib_CursorPreviousField();
        break;
    case NodeTreeMenu:
        NodeTree_HandleBtnLeft();
        break;
    case NodeExceptionMenu:
        NodeException_BackToMainMenu();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnLeft();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        printf("%s: unhandled menu LF case %d for KBDOWN_LEFT\n", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnArrowRightDown()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (nav.menu != NoSensorMenu && menu_key(IconMenu_HandleBtnRight, true))
        return;
    switch (nav.menu) {
    case SensorUSMenu:
        if (us_arrow_mode(nav.smenu))
            SensorUS_HandleBtnRight();
        break;
    case TimeDateMenu:
        (void)GuiLib_CursorNextField();
        break;
    case NodeTreeMenu:
        NodeTree_HandleBtnRight();
        break;
    case NodeExceptionMenu:
        NodeException_BackToMainMenu();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnRight();
        break;
    case InfoMenu:
        InfoScreen_HandleBtnRight();
        break;
    default:
        printf("%s: unhandled menu AR case %d for KBDOWN_RIGHT\n", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnFuction1Down()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if (nav.menu != NoSensorMenu && nav.menu != MassFlowMenu && carries_menu(nav.menu)) {
        if (is_meas(nav.menu))
            printf("%s: ExternalTriggerMenu, submenu=%d\n", __func__, nav.smenu);
        if (nav.smenu == IconSMenu) {
            Exit_icon_menu();
            return;
        }
        if (nav.smenu == IconModeSMenu && (nav.menu == TempMenu || is_meas(nav.menu))) {
            if (nav.menu == TempMenu)
                Exit_icon_menu();
            return;
        }
        if (nav.smenu == SensorSettingsSMenu && nav.menu != RpmMenu) {
            FunctionMenu_HandleBtnFunction1();
            return;
        }
        if (is_meas(nav.menu)) {
            switch (nav.smenu) {
            case FFTSMenu:
                printf("FFT F1 ");
                [[fallthrough]];
            case DynamiqueSMenu: case StatiqueSMenu: case VarMixerSMenu:
            case QvkStatiqueSMenu: case QvkDynamiqueSMenu: case QvkPseudoDynamiqueSMenu:
                FunctionMenu_HandleBtnFunction1();
                return;
            default:
                break;
            }
        }
    }
    switch (nav.menu) {
    case TimeDateMenu:
        CreateSettingsMenu(87);
        break;
    case SettingsMenu:
        SettingsMenu_HandleBtnFunction1();
        break;
    case SurveyMenu: case BatteryLearningMenu:
        FunctionMenu_HandleBtnFunction1();
        break;
    case MainMenu:
        BackToOldMenu();
        printf("%s: unhandled menu F1 case %d for KBDOWN_FUNCTION1\n", __func__, menu_number());
        break;
    case LowBatteryMenu:
        BackToOldMenu();
        break;
    case NarrativeListMenu:
        NarrativeList_HandleBtnFunction1();
        break;
    case NodeTreeMenu:
        NodeTree_HandleBtnFunction1Down();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnFunction1Down();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        printf("%s: unhandled menu F1 case %d for KBDOWN_FUNCTION1\n", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnFuction2Down()
{
    GUI_MENU_TRACE();
    questionYes = 1;
    close_shutdown_request();
    if ((nav.menu == TempMenu || nav.menu == RpmMenu || nav.menu == HumidityMenu || is_meas(nav.menu)) &&
        nav.smenu == IconSMenu) {
        IconMenuBtnFuction2Down();
        return;
    }
    if (fkey_screen(nav.menu)) {
        switch (nav.smenu) {
        case DynamiqueSMenu: case StatiqueSMenu: case FFTSMenu: case VarMixerSMenu: case SensorSettingsSMenu:
        case QvkStatiqueSMenu: case QvkDynamiqueSMenu: case QvkPseudoDynamiqueSMenu:
            FunctionMenu_HandleBtnFunction2();
            return;
        default:
            break;
        }
    }
    switch (nav.menu) {
    case SurveyMenu: case BatteryLearningMenu:
        FunctionMenu_HandleBtnFunction2();
        break;
    case MainMenu: case LowBatteryMenu:
        BackToOldMenu();
        break;
    case NarrativeListMenu:
        NarrativeList_HandleBtnFunction2();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnFunction2Down();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        printf("%s: unhandled menu F2 case %d for KBDOWN_FUNCTION2\n", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnFuction3Down()
{
    GUI_MENU_TRACE();
    close_shutdown_request();
    if ((fkey_screen(nav.menu) && !icon_shown()) || nav.menu == TriggerMenu) {
        FunctionMenu_HandleBtnFunction3();
        return;
    }
    switch (nav.menu) {
    case MainMenu:
        BackToOldMenu();
        printf("%s: unhandled menu F3 case %d for KBDOWN_FUNCTION3\n", __func__, menu_number());
        break;
    case LowBatteryMenu:
        BackToOldMenu();
        break;
    case NarrativeListMenu:
        NarrativeList_HandleBtnFunction3();
        break;
    case NodeTreeMenuList:
        NodeTreeMenuList_HandleBtnFunction3Down();
        break;
    case InfoMenu:
        InfoScreen_Close();
        break;
    default:
        printf("%s: unhandled menu F3 case %d for KBDOWN_FUNCTION3\n", __func__, menu_number());
        break;
    }
}

void Gui_HandleBtnFuction3Up()
{
    GUI_MENU_TRACE();
}

void Gui_HandleBtnPowerOnDown()
{
    GUI_MENU_TRACE();
    switch (nav.menu) {
    case InfoMenu:
        if (exit_confirm < 1)
            InfoScreen_Close();
        break;
    case SensorUSMenu: case SensorAccelMenu:
        switch (nav.smenu) {
        case DynamiqueSMenu: case StatiqueSMenu: case VarMixerSMenu: case IconSMenu: case IconModeSMenu:
        case QvkStatiqueSMenu: case QvkDynamiqueSMenu: case QvkPseudoDynamiqueSMenu:
            Gui_PowerOnDownRequest(1);
            break;
        default:
            // The live spectrum's stop comes with the spectrum screen.
            break;
        }
        break;
    case InvalidDatabaseMenu:
        Gui_PowerOnDownRequest(1);
        break;
    default:
        Gui_PowerOnDownRequest(1);
        printf("%s: unhandled menu case %d for KBDOWN_ON => user wants to exit.\n", __func__, menu_number());
        break;
    }
}
