// navigation.h: the navigation state of the user interface.
//
// Every screen is identified by its menu number (MenuId) and, for
// measurement screens and menus shown over another screen, a submenu
// number (SMenuId); screens set them when they show themselves.  Transient
// screens record the screen to come back to with set_return_menu;
// BackToOldMenu re-creates it by the way back of that screen's record
// (gui/screen.h).  ExitCurrentMenu runs the leave routine of the record of
// the screen on show before another screen takes over; NavigateMenu and the
// tracer's names read the same records.
#pragma once

#include <cstdint>

using MenuId = uint32_t;
using SMenuId = int32_t;

struct NavigationState {
    MenuId menu;  // the screen on show
    SMenuId smenu;  // its submenu
    MenuId preview_menu;  // the screen under an icon or text menu
    SMenuId preview_smenu;
    int32_t old_menu;  // the screen to return to
    int32_t old_smenu;
    int32_t fcalling_menu;  // the screen that called the measurement store; -1 at start
    int32_t gui_debug_level;  // 1000: menu tracer; 2..999: dispatcher entry and exit lines
    int16_t covered_cursor_field;  // the screen's active cursor field when a picture covered it (-1 none)
    int32_t covered_old_menu;  // the covered screen's own return screen, which the picture's
    int32_t covered_old_smenu;  // set_return_menu replaces while it is up
};

extern NavigationState nav;

// nav back to its power-on state (fcalling_menu -1, the rest 0).
void Navigation_Reset();

// Menu numbers of the screens (the numbers the tracer names).
enum MenuNumber : MenuId {
    MainMenu = 0,
    SettingsMenu = 1,
    LanguageMenu = 2,
    TimeDateMenu = 3,
    NetworkMenu = 4,
    LcdMenu = 5,
    PowerDownMenu = 6,
    TempMenu = 7,
    RpmMenu = 8,
    FactoryMenu = 9,
    SystemInfo1Screen = 11,
    SystemInfo2Screen = 12,
    SystemInfo3Screen = 13,
    SystemInfoScreen = 14,
    ConnectionStatusMenu = 15,
    IntTempOptionsMenu = 17,
    RawBatteryMenu = 20,
    LowBatteryMenu = 21,
    NodeTreeMenu = 22,
    NodeExceptionMenu = 23,
    JumpTreeMenu = 24,
    InfoMenu = 27,
    SurveyMenu = 28,
    SurveyListMenu = 29,
    UserListMenu = 30,
    SensorUSMenu = 31,
    AlarmListMenu = 32,
    InvalidPCB = 33,
    SystemInfo4Screen = 34,
    ProductionInfoScreen = 35,
    NarrativeListMenu = 36,
    AcceleroListMenu = 37,
    HumidityMenu = 38,
    ExtTempMenu = 39,
    AcceleroFilterMenu = 40,
    TallowinMenu = 41,
    BriselMainMenu = 42,
    BriselUserEntryMenu = 43,
    BriselSurveyMenu = 44,
    BriselOperatorSelectionMenu = 45,
    BriselMeasTypeMenu = 46,
    BriselHatchNavigationMenu = 47,
    BriselViewSurveyMenu = 48,
    BriselHatchVisualisationMenu = 49,
    BriselHatchNavigationCUSTMenu = 50,
    SonarMenu = 51,
    NoSensorMenu = 55,
    SensorPeakCresMenu = 56,
    SensorAccelMenu = 58,
    TriggerMenu = 59,
    MassFlowMenu = 60,
    NodeTreeMenuList = 61,
    BriselHatchNavigationOctavonMenu = 62,
    QuestionMenu = 63,
    RecordingTestMenu = 64,
    BatteryLearningMenu = 67,
    SystemInfo3BisScreen = 68,
    StaticIntervalReportMenu = 70,
    InvalidDatabaseMenu = 71,
    BriselPictureMenu = 99,  // no screen: a hatch test picture is on show
};

// Submenu numbers.
enum SubMenuNumber : SMenuId {
    DynamiqueSMenu = 1,
    StatiqueSMenu = 2,
    FFTSMenu = 3,
    VarMixerSMenu = 4,
    IconSMenu = 5,
    SensorSettingsSMenu = 8,
    IconModeSMenu = 9,
    BriselSurveySMenu = 14,
    QvkStatiqueSMenu = 18,
    QvkDynamiqueSMenu = 19,
    QvkPseudoDynamiqueSMenu = 20,
};

// Trace level of this module: 0, raised by nobody; above 0 adds the
// IN and OUT lines.
extern int navigation_trace_level;

// Enter on the list-style screens, by menu and active scroll line.
void NavigateMenu();
// NavigateMenu's routine of the screens that go to the main menu with the
// cursor on the settings entry.
void NavigateMenu_MainMenu();
// The entry and exit lines of the dispatchers and of NavigateMenu are on.
bool navigate_trace();

void set_return_menu(int32_t return_menu, int32_t return_smenu);
void BackToOldMenu();
// The way back to a measurement screen under a menu: submenu 5 the main
// menu over it, 9 its signal-mode menu (type 3 ultrasound, 4 accelerometer).
void BackToMeasurementScreenMenu(int signal_menu_type);
void ExitCurrentMenu();
void print_return_menu();

// The name the tracer prints for a menu or submenu number; null for a
// number that names nothing.
const char* menu_name(int32_t menu);
const char* smenu_name(int32_t smenu);

// The menu tracer: at GUI debug level 1000 one line with the caller, the
// menu on show, its submenu and the active scroll line.
void menu_tracer(const char* file, const char* function, int line, int32_t menu, int32_t smenu);
#define GUI_MENU_TRACE() menu_tracer("gui/gui", __func__, __LINE__, static_cast<int32_t>(nav.menu), nav.smenu)
