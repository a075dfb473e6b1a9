// navigation.cpp: the navigation state, the recording of return screens,
// the leave routines and the way back to a recorded screen.
#include "gui/navigation.h"

#include "core/userparams.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/notices.h"
#include "gui/timedate.h"
#include "route/nodetree.h"
#include "display/language.h"
#include "measure/sensorus.h"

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

namespace {

constexpr int32_t MENU_TRACER_LEVEL = 1000;

struct Name {
    int32_t id;
    const char* name;
};

constexpr Name menu_names[] = {
    {0, "Main"}, {1, "Settings"}, {2, "LanguageMenu"}, {3, "TimeDate"}, {4, "Network"},
    {5, "LcdMenu"}, {6, "PowerDownMenu"}, {7, "TempMenu"}, {8, "RpmMenu"}, {9, "FactoryMenu"},
    {11, "SystemInfo1Screen"}, {12, "SystemInfo2Screen"}, {13, "SystemInfo3Screen"},
    {14, "SystemInfoScreen"}, {15, "ConnectionStatusMenu"}, {17, "IntTempOptionsMenu"},
    {20, "RawBatteryMenu"}, {21, "LowBatteryMenu"}, {22, "NodeTreeMenu"},
    {23, "NodeExceptionMenu"}, {24, "JumpTreeMenu"}, {27, "InfoMenu"}, {28, "SurveyMenu"},
    {29, "SurveyListMenu"}, {30, "UserListMenu"}, {31, "SensorUSMenu"}, {32, "AlarmListMenu"},
    {33, "InvalidPCB"}, {34, "SystemInfo4Screen"}, {35, "ProductionInfoScreen"},
    {36, "NarrativeListMenu"}, {37, "AcceleroListMenu"}, {38, "HumidityMenu"},
    {39, "ExtTempMenu"}, {40, "AcceleroFilterMenu"}, {41, "TallowinMenu"},
    {42, "BriselMainMenu"}, {43, "BriselUserEntryMenu"}, {44, "BriselSurveyMenu"},
    {45, "BriselOperatorSelectionMenu"}, {46, "BriselMeasTypeMenu"},
    {47, "BriselHatchNavigationMenu"}, {48, "BriselViewSurveyMenu"},
    {49, "BriselHatchVisualisationMenu"}, {50, "BriselHatchNavigationCUSTMenu"},
    {51, "SonarMenu"}, {55, "NoSensorMenu"}, {56, "SensorPeakCresMenu"},
    {58, "SensorAccelMenu"}, {59, "TriggerMenu"}, {60, "MassFlowMenu"},
    {61, "NodeTreeMenuList"}, {62, "BriselHatchNavigationOctavonMenu"}, {63, "QuestionMenu"},
    {64, "RecordingTestMenu"}, {67, "BatteryLearningMenu"}, {68, "SystemInfo3BisScreen"},
    {70, "StaticIntervalReportMenu"}, {71, "InvalidDatabaseMenu"},
};

constexpr Name smenu_names[] = {
    {1, "DynamiqueSMenu"}, {2, "StatiqueSMenu"}, {3, "FFTSMenu"}, {4, "VarMixerSMenu"},
    {5, "IconSMenu"}, {8, "SensorSettingsSMenu"}, {9, "IconModeSMenu"},
    {18, "QvkStatiqueSMenu"}, {19, "QvkDynamiqueSMenu"}, {20, "QvkPseudoDynamiqueSMenu"},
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

const char* menu_name(int32_t menu) { return lookup(menu_names, menu); }
const char* smenu_name(int32_t smenu) { return lookup(smenu_names, smenu); }

void menu_tracer(const char* file, const char* function, int line, int32_t menu, int32_t smenu)
{
    if (nav.gui_debug_level != MENU_TRACER_LEVEL)
        return;
    printf("%s.%s.%d.", file, function, line);
    if (const char* name = menu_name(menu))
        printf("%s", name);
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
    if (nav.menu == LowBatteryMenu) {
        printf("%s: can't set return menu to low battery menu itself.", __func__);
        return;
    }
    nav.old_menu = static_cast<int32_t>(nav.menu);
    switch (nav.menu) {
    case SystemInfo1Screen: case SystemInfo2Screen: case SystemInfo3Screen: case SystemInfoScreen:
    case InfoMenu: case SurveyMenu: case SurveyListMenu: case SystemInfo4Screen:
    case NarrativeListMenu: case ExtTempMenu: case SystemInfo3BisScreen:
        break;
    case InvalidPCB:
        InvalidPcb_ExitMenu();
        break;
    case SensorUSMenu:
        // The spectrum (submenu 3) stops its live view here once it is
        // part of the program.
        switch (nav.smenu) {
        case DynamiqueSMenu: case StatiqueSMenu: case VarMixerSMenu:
        case QvkStatiqueSMenu: case QvkDynamiqueSMenu: case QvkPseudoDynamiqueSMenu:
            SensorUS_ExitMenu();
            break;
        default:
            break;
        }
        break;
    default:
        printf("%s: unhandled menu case %d\n", __func__, static_cast<int>(nav.menu));
        break;
    }
    printf("%s: exiting\n", __func__);
}

namespace {

// The menus over a measurement screen.  The signal-mode menu is that of
// the screen: type 3 for ultrasound, 4 for the accelerometer.  The timed
// modes, the spectrum and the accelerometer screen's own modes come with
// those screens.
void back_to_measurement_screen(int signal_menu_type)
{
    switch (nav.smenu) {
    case IconSMenu:
        CreateMainMenu(nav.menu == NodeTreeMenu ? Icon_Menu_nodetree : Icon_Menu_setting2);
        nav.menu = static_cast<MenuId>(nav.old_menu);
        break;
    case IconModeSMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        IconMenu_CreateMenu(signal_menu_type, Icon_Menu_Static, user_menu_style);
        break;
    default:
        break;
    }
}

}  // namespace

void BackToOldMenu()
{
    printf("Back to menu/smenu : %d,%d. fcalling_menu: %d\n", nav.old_menu, nav.old_smenu, nav.fcalling_menu);
    switch (nav.old_menu) {
    case SensorUSMenu:
        printf("%s: back to sensor US menu on channel %d, smenu %d\n", __func__, sensorus_current_channel,
               nav.smenu);
        nav.smenu = nav.old_smenu;
        switch (nav.smenu) {
        case StatiqueSMenu: case QvkStatiqueSMenu:
            nav.menu = static_cast<MenuId>(nav.old_menu);
            SensorUS_SetupFreeRMS(9);
            break;
        case VarMixerSMenu:
            nav.menu = static_cast<MenuId>(nav.old_menu);
            SensorUS_SetupVarMixer(9);
            break;
        default:
            back_to_measurement_screen(3);
            break;
        }
        break;
    case SensorAccelMenu:
        nav.menu = static_cast<MenuId>(nav.old_menu);
        nav.smenu = nav.old_smenu;
        back_to_measurement_screen(4);
        break;
    case InvalidPCB:
        printf("%s: back to invalid PCB menu.\n", __func__);
        InvalidPcb_CreateMenu();
        break;
    default:
        printf("%s: unknown return menu, going back to internal sensor US menu\n", __func__);
        SensorUS_CreateMenu(1, 0);
        break;
    }
}

// Enter on the list-style screens, by the screen on show and its active
// scroll line.  Lines and screens whose screen is not part of the program
// yet do nothing.
void NavigateMenu()
{
    GUI_MENU_TRACE();
    const int16_t line = GuiLib_ScrollActiveLine;
    const bool trace = nav.gui_debug_level >= 2 && nav.gui_debug_level <= 999;
    switch (nav.menu) {
    case MainMenu:
        if (trace)
            printf("Navigating Main\n");
        switch (line) {
        case 0: CreateSettingsMenu(2); break;
        case 2: NodeTree_CreateMenu(1); break;
        case 6: IconMenu_CreateMenu(1, 46, 0); break;
        case 1: case 3: case 4: case 5: break;
        default: printf("%s: unhandled scroll line %d for Main.\n", __func__, line); break;
        }
        break;
    case SettingsMenu:
        if (trace)
            printf("Navigating Settings\n");
        switch (line) {
        case 2: TimeDate_CreateMenu(); break;
        case 0: case 1: case 3: case 4: case 5: case 6: break;
        default: printf("%s: unhandled scroll line %d for Navigating Settings.\n", __func__, line); break;
        }
        break;
    case LanguageMenu: {
        if (trace)
            printf("Navigating LanguageMenu\n");
        // Lines 0 to 5 are languages 0 to 5; 6 and 8 language 6; 7, 9, 10, 11 language 7.
        static constexpr int16_t language_of_line[12] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 7, 7};
        if (line >= 0 && line < 12)
            GuiLib_SelectLanguage(language_of_line[line]);
        else
            printf("%s: unhandled scroll line %d for LanguageMenu.\n", __func__, line);
        CreateSettingsMenu(95);
        break;
    }
    case NetworkMenu:
        CreateSettingsMenu(48);
        break;
    case PowerDownMenu:
        CreateSettingsMenu(85);
        break;
    case 7: case 8: case 11: case 12: case 13: case 14: case 29: case 31: case 33: case 34: case 38: case 55: case 68:
        CreateMainMenu(46);
        break;
    case NodeTreeMenu:
        NodeTree_HandleBtnEnter();
        break;
    case NodeExceptionMenu:
        NodeException_BackToMainMenu();
        break;
    default:
        printf("%s: unhandled menu case %d\n", __func__, static_cast<int>(nav.menu));
        break;
    }
}
