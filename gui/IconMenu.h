// IconMenu.h: the menus of the instrument, opened over the screen on show.
//
// One builder for every menu type: 1 main, 2 settings, 3 and 4 the signal
// modes of the ultrasound and accelerometer screens, 6 the hatch test's
// leak menu, 7 its survey menu, 8 the ON-key menu, 9 the tank test's
// modes.  While a menu is on show, menu holds the screen underneath (taken
// from preview_menu), smenu holds 5 and preview_smenu the sub-screen
// underneath.
//
// Icon style: a grid of 32 x 32 glyphs of icon font 18 in up to two rows,
// the selected one inverted.  Text style: the menu's structure (title,
// frame, scroll bar) with a scroll list of the menu's texts in the current
// language, the active line inverted; Up and Down move the active line,
// Left and Right do nothing, Enter acts on the active line by the menu's
// content (IconMenuContent, 10 to 17).
//
// Enter acts on the selected entry; entries whose screens are not part of
// the program yet do nothing.
#pragma once

#include "gui/screen.h"

#include <cstdint>

// IconMenuEntry: the entries, also the glyph codes of their pictures.
enum IconMenuEntry : int32_t {
    Icon_Menu_Info = 33,
    Icon_Menu_battery = 34,
    Icon_Menu_message = 36,
    Icon_Menu_SensorOption = 41,
    Icon_Menu_setting2 = 43,
    Icon_Menu_setting = 46,
    Icon_Menu_Return = 47,
    Icon_Menu_Network = 48,
    Icon_Menu_Return1 = 50,
    Icon_Menu_Dynamic = 53,
    Icon_Menu_FFT = 54,
    Icon_Menu_Peak = 55,
    Icon_Menu_QORDA = 59,
    Icon_Menu_Brisel = 60,
    Icon_Menu_Brisel_survey = 61,
    Icon_Menu_QVK = 62,
    Icon_Menu_Brisel_SpotLeak = 69,
    Icon_Menu_Brisel_LinearLeak = 70,
    Icon_Menu_Brisel_OpenHatch_in = 71,
    Icon_Menu_Brisel_OpenHatch_out = 72,
    Icon_Menu_Brisel_Drain = 73,
    Icon_Menu_Brisel_Back = 74,
    Icon_Menu_Brisel_SurveyEnd = 75,
    Icon_Menu_Brisel_HoldHatch = 77,
    Icon_Menu_Survey_Back = 78,
    Icon_Menu_View_Brisel_survey = 80,
    Icon_Menu_Start_Brisel_survey = 81,
    Icon_Menu_Brisel_ViewSurvey = 82,
    Icon_Menu_Shutdown = 83,
    Icon_Menu_MeasMode = 84,
    Icon_Menu_PowerDown = 85,
    Icon_Menu_conditional_survey = 86,
    Icon_Menu_Time = 87,
    Icon_Menu_Factory = 88,
    Icon_Menu_Lcd = 89,
    Icon_Menu_survey = 90,
    Icon_Menu_Static = 91,
    Icon_Menu_Var_Mixer = 92,
    Icon_Menu_nodetree = 93,
    Icon_Menu_Language = 95,
    Icon_Menu_Brisel_Ventilo = 96,
    Icon_Menu_Brisel_LoadingPort = 97,
    Icon_Menu_Qvk_Pseudo_Dynamic = 100,
    Icon_Menu_Qvk_Static = 101,
    Icon_Menu_Qvk_Dynamic = 103,
};

// What the lubrication main menu's "FUNCTIONAL TEST" line, which has no
// icon, opens the ultrasound screen (menu 31) with: the factory functional
// test of socket 2.  Outside the entries' values.
constexpr int32_t MEASUREMENT_FUNCTIONAL_TEST = 256;

// IconMenuType: the menus IconMenu_CreateMenu builds.
enum IconMenuType : int {
    MENU_TYPE_MAIN = 1,
    MENU_TYPE_SETTINGS = 2,
    MENU_TYPE_SIGNAL = 3,
    MENU_TYPE_ACCEL_SIGNAL = 4,
    MENU_TYPE_HATCH_LEAK = 6,
    MENU_TYPE_HATCH_SURVEY = 7,
    MENU_TYPE_ON_KEY = 8,
    MENU_TYPE_TANK_MODE = 9,
};

constexpr int ICONMENU_MAX_ICONS = 20;
constexpr int ICONMENU_ICON_SIZE = 32;
constexpr uint16_t ICONMENU_FONT = 18;

// The layout of the icon menu on show.
struct IconMenuLayout {
    int32_t icons[ICONMENU_MAX_ICONS];  // in selection order
    int32_t count;
    int32_t rows;  // 0, 1 or 2
    int32_t row_count[2];
    int32_t row_x[2][ICONMENU_MAX_ICONS];
    int32_t y_offset;  // of row 0; row 1 lies 32 lower
};

extern IconMenuLayout iconmenu_layout;
extern int32_t iconmenu_type;  // the type on show; 1 at start
extern int32_t iconmenu_selected;  // index into the icon list
extern int iconmenu_debug_level;
extern int32_t iconmenu_content;  // the text menu's content, 10..17; 0 none

// What the menus do of the hatch test mode.  The screen table fills it: it
// is the one part of the frame that knows the hatch test.
struct HatchMenuWork {
    void (*main_menu_built)();  // the main menu is shown in the mode
    bool (*main_entry)(int32_t icon);  // 81 and 80 of the main menu
    bool (*survey_entry)(int32_t icon);  // 78, 77, 82 and 75 of the survey menu
    bool (*type_entry)(int32_t icon);  // 69 to 73, 96 and 97 of the leak menu
    void (*create_survey)();  // 61
    void (*leak_back)();  // the leak menu's back line: the read-out's hold cleared
};
extern const HatchMenuWork hatch_menu_work;

void IconMenu_CreateMenu(int Menu_type, int Menu_cursor, uint8_t Menu_style);
// The menu on show drawn again as it was: its entries or lines, the same
// selection or active line.
void IconMenu_Redraw();
// No menu built: type 1, nothing selected, no text menu.
void IconMenu_Reset();
void CreateMainMenu(int cursor);
void CreateSettingsMenu(int cursor);
void create_Icon_menu_content(int Menu_type);
void create_Text_menu_content(int Menu_type);

void IconMenu_HandleBtnEnter();
void Exit_icon_menu();
void IconMenuBtnFuction2Down();
void IconMenu_HandleBtnLeft();
void IconMenu_HandleBtnRight();
void IconMenu_HandleBtnUp();
void IconMenu_HandleBtnDown();
void SettingsMenu_HandleBtnFunction1();

// A 32 x 32 frame with its corners cut off at 45 degrees over 2 pixels.
void IconMenu_DrawFrame(int16_t x, int16_t y, uint8_t colour);

// The selected entry; 0 when the menu holds none.
int32_t IconMenu_SelectedEntry();

// The menus as screens of their own (menu numbers 0 and 1).
extern const ScreenRecord main_menu_screen;
extern const ScreenRecord settings_menu_screen;
