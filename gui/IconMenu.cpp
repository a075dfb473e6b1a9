// IconMenu.cpp: the icon menus.
#include "gui/IconMenu.h"

#include "gui/timedate.h"

#include "core/event.h"
#include "core/process.h"
#include "core/userparams.h"
#include "display/font.h"
#include "display/guilib.h"
#include "route/narrative.h"
#include "display/lcd.h"
#include "display/language.h"
#include "display/structure.h"
#include "core/kbled.h"
#include "design_ids.h"
#include "gui_vars.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "route/nodetree.h"

#include <cstdio>
#include <cstring>

IconMenuLayout iconmenu_layout{};
int32_t iconmenu_type = 1;
int32_t iconmenu_selected = 0;
int iconmenu_debug_level = 0;
int32_t iconmenu_content = 0;

namespace {

constexpr uint16_t ICON_BACKGROUND_STRUCTURE = 29;
constexpr int SONAR_SLOT = 9;

uint8_t menu_style = 0;
bool highlight_drawn = false;
int16_t highlight_x = 0, highlight_y = 0;

bool sensor_group_absent()
{
    return hasDeviceVariant(DeviceVariant::SensorGroup1Absent) || hasDeviceVariant(DeviceVariant::SensorGroup2Absent);
}

void set_layout(std::initializer_list<int32_t> icons, std::initializer_list<int32_t> row0,
                std::initializer_list<int32_t> row1, int32_t y_offset)
{
    IconMenuLayout& l = iconmenu_layout;
    l = IconMenuLayout{};
    for (int32_t icon : icons)
        l.icons[l.count++] = icon;
    for (int32_t x : row0)
        l.row_x[0][l.row_count[0]++] = x;
    for (int32_t x : row1)
        l.row_x[1][l.row_count[1]++] = x;
    l.rows = (l.row_count[0] > 0 ? 1 : 0) + (l.row_count[1] > 0 ? 1 : 0);
    l.y_offset = y_offset;
}

int row_of(int index) { return index < iconmenu_layout.row_count[0] ? 0 : 1; }
int column_of(int index) { return row_of(index) == 0 ? index : index - iconmenu_layout.row_count[0]; }

int16_t icon_x(int index) { return static_cast<int16_t>(iconmenu_layout.row_x[row_of(index)][column_of(index)]); }
int16_t icon_y(int index)
{
    return static_cast<int16_t>(row_of(index) * ICONMENU_ICON_SIZE + iconmenu_layout.y_offset);
}

void invert_box(int16_t x, int16_t y)
{
    GuiLib_InvertArea(x, y, static_cast<int16_t>(x + ICONMENU_ICON_SIZE - 1),
                      static_cast<int16_t>(y + ICONMENU_ICON_SIZE - 1));
}

// The highlight on the selection: the box drawn last is restored first.
void IconMenu_DrawCursor()
{
    if (iconmenu_layout.count == 0)
        return;
    if (highlight_drawn)
        invert_box(highlight_x, highlight_y);
    highlight_x = icon_x(iconmenu_selected);
    highlight_y = icon_y(iconmenu_selected);
    invert_box(highlight_x, highlight_y);
    highlight_drawn = true;
}

void select(int index)
{
    if (index == iconmenu_selected)
        return;
    iconmenu_selected = index;
    IconMenu_DrawCursor();
    GuiLib_UpdateScreen();
    lcd_refresh();
}


// ---- Text style ---------------------------------------------------------------
// A text menu is the scroll list of its structure: each line is a text of
// the menu's text table, picked by the line's index into the table.
struct TextMenu {
    uint16_t structure;         // title, frame, bar and list
    uint16_t texts;             // text table of the lines
    int16_t count;
    int16_t text_of_line[8];
    const char* outside;        // the text of a line outside the list; nullptr the first line's
};

TextMenu text_menu{};

constexpr TextMenu main_text_menu{GuiStruct_MainTextMenu, GuiStruct_MainMenuTexts, 7, {0, 1, 2, 3, 4, 5, 6},
                                  "Unknown"};
constexpr TextMenu no_sensor_main_text_menu{GuiStruct_MainTextMenu, GuiStruct_MainMenuTexts, 3, {0, 1, 2},
                                            "Unknown"};
constexpr TextMenu lube_main_text_menu{GuiStruct_MainTextMenu, GuiStruct_MainMenuTexts, 5, {7, 8, 9, 10, 11},
                                       "Unknown"};
constexpr TextMenu settings_text_menu{GuiStruct_SettingsTextMenu, GuiStruct_SettingsMenuTexts, 7,
                                      {0, 1, 2, 3, 4, 5, 6}, "*******"};
constexpr TextMenu settings_no_network_text_menu{GuiStruct_SettingsTextMenu, GuiStruct_SettingsMenuTexts, 6,
                                                 {0, 1, 2, 3, 4, 6}, "*******"};
constexpr TextMenu signal_text_menu{GuiStruct_SignalTextMenu, GuiStruct_SignalMenuTexts, 3, {0, 1, 2}, nullptr};
constexpr TextMenu accel_signal_text_menu{GuiStruct_AccelSignalTextMenu, GuiStruct_SignalMenuTexts, 2, {0, 2},
                                          nullptr};
constexpr TextMenu leak_text_menu{GuiStruct_LeakTextMenu, GuiStruct_LeakMenuTexts, 8, {0, 1, 2, 3, 4, 5, 6, 7},
                                  nullptr};
constexpr TextMenu hatch_survey_text_menu{GuiStruct_HatchSurveyTextMenu, GuiStruct_HatchSurveyMenuTexts, 4,
                                          {0, 1, 2, 3}, nullptr};
constexpr TextMenu on_key_text_menu{GuiStruct_OnKeyTextMenu, GuiStruct_OnKeyMenuTexts, 3, {0, 1, 2}, nullptr};
constexpr TextMenu tank_mode_text_menu{GuiStruct_TankModeTextMenu, GuiStruct_TankModeMenuTexts, 3, {0, 1, 2},
                                       nullptr};

// IconMenuContent: the content of the text menu on show.
enum IconMenuContent : int32_t {
    settingsSMenu = 10, MainSMenu = 11, ModeSMenu = 12, ModeSMenu1 = 13, Brisel_survey_SMenu = 14,
    Brisel_Mode_SMenu = 15, Brisel_Leak_SMenu = 16, QvkModeSMenu = 17,
};

const char* content_name(int32_t content)
{
    switch (content) {
    case settingsSMenu: return "settingsSMenu";
    case MainSMenu: return "MainSMenu";
    case ModeSMenu: return "ModeSMenu";
    case ModeSMenu1: return "ModeSMenu1";
    case Brisel_survey_SMenu: return "Brisel_survey_SMenu";
    case Brisel_Mode_SMenu: return "Brisel_Mode_SMenu";
    case Brisel_Leak_SMenu: return "Brisel_Leak_SMenu";
    case QvkModeSMenu: return "QvkModeSMenu";
    default: return "";
    }
}

// The text of a line in the current language, in a buffer of its own.
const char* text_menu_line(int16_t line)
{
    static char text[sizeof GuiVar_MenuLine];
    const TextMenu& m = text_menu;
    if (m.count == 0)
        return "";
    if ((line < 0 || line >= m.count) && m.outside != nullptr)
        return m.outside;
    const int16_t index = m.text_of_line[line >= 0 && line < m.count ? line : 0];
    snprintf(text, sizeof text, "%s", GuiLib_StructureText(m.texts, static_cast<uint16_t>(index)));
    return text;
}

void text_menu_draw_line(int16_t line)
{
    snprintf(GuiVar_MenuLine, sizeof GuiVar_MenuLine, "%s", text_menu_line(line));
}

struct CursorLine {
    int32_t entry;
    int16_t line;
};

template <size_t N>
int16_t line_in(const CursorLine (&table)[N], int32_t entry)
{
    for (const CursorLine& c : table)
        if (c.entry == entry)
            return c.line;
    return 0;
}

// The line that holds the entry the menu opens on; line 0 for an entry the
// menu does not hold.
int16_t first_active_line(int Menu_type, int32_t cursor)
{
    static constexpr CursorLine main_lines[] = {{43, 1}, {59, 2}, {93, 3}, {90, 4}, {86, 5}, {36, 6}};
    static constexpr CursorLine settings_lines[] = {{95, 1}, {87, 2}, {89, 3}, {85, 4}, {48, 5}, {88, 6}};
    static constexpr CursorLine signal_lines[] = {{92, 1}, {53, 2}};
    static constexpr CursorLine accel_signal_lines[] = {{53, 1}};
    static constexpr CursorLine leak_lines[] = {{71, 1}, {72, 2}, {69, 3}, {70, 4}, {73, 5}, {96, 6}, {97, 7}};
    static constexpr CursorLine survey_lines[] = {{77, 1}, {82, 2}, {75, 3}};
    static constexpr CursorLine on_key_lines[] = {{60, 1}, {83, 2}};
    static constexpr CursorLine tank_lines[] = {{100, 1}, {103, 2}};
    switch (Menu_type) {
    case 1: return line_in(main_lines, cursor);
    case 2:
        if (cursor == Icon_Menu_Factory && sensor_group_absent())
            return 5;
        return line_in(settings_lines, cursor);
    case 3: return line_in(signal_lines, cursor);
    case 4: return line_in(accel_signal_lines, cursor);
    case 6: return line_in(leak_lines, cursor);
    case 7: return line_in(survey_lines, cursor);
    case 8: return line_in(on_key_lines, cursor);
    case 9: return line_in(tank_lines, cursor);
    default: return 0;
    }
}

bool icon_style() { return menu_style != 0; }

// A text menu that moved its active line shows it at once.
void scrolled(int moved)
{
    if (moved == 0)
        return;
    GuiLib_UpdateScreen();
    lcd_refresh();
}

struct EntryName {
    int32_t entry;
    const char* name;
};

constexpr EntryName entry_names[] = {
    {33, "Icon_Menu_Info"}, {34, "Icon_Menu_battery"}, {36, "Icon_Menu_message"},
    {41, "Icon_Menu_SensorOption"}, {43, "Icon_Menu_setting2"}, {46, "Icon_Menu_setting"},
    {47, "Icon_Menu_Return"}, {48, "Icon_Menu_Network"}, {50, "Icon_Menu_Return1"},
    {53, "Icon_Menu_Dynamic"}, {54, "Icon_Menu_FFT"}, {55, "Icon_Menu_Peak"}, {59, "Icon_Menu_QORDA"},
    {60, "Icon_Menu_Brisel"}, {61, "Icon_Menu_Brisel_survey"}, {62, "Icon_Menu_QVK"},
    {69, "Icon_Menu_Brisel_SpotLeak"}, {70, "Icon_Menu_Brisel_LinearLeak"},
    {71, "Icon_Menu_Brisel_OpenHatch_in"}, {72, "Icon_Menu_Brisel_OpenHatch_out"},
    {73, "Icon_Menu_Brisel_Drain"}, {74, "Icon_Menu_Brisel_Back"}, {75, "Icon_Menu_Brisel_SurveyEnd"},
    {77, "Icon_Menu_Brisel_HoldHatch"}, {78, "Icon_Menu_Survey_Back"},
    {80, "Icon_Menu_View_Brisel_survey"}, {81, "Icon_Menu_Start_Brisel_survey"},
    {82, "Icon_Menu_Brisel_ViewSurvey"}, {83, "Icon_Menu_Shutdown"}, {84, "Icon_Menu_MeasMode"},
    {85, "Icon_Menu_PowerDown"}, {86, "Icon_Menu_conditional_survey"}, {87, "Icon_Menu_Time"},
    {88, "Icon_Menu_Factory"}, {89, "Icon_Menu_Lcd"}, {90, "Icon_Menu_survey"}, {91, "Icon_Menu_Static"},
    {92, "Icon_Menu_Var_Mixer"}, {93, "Icon_Menu_nodetree"}, {95, "Icon_Menu_Language"},
    {96, "Icon_Menu_Brisel_Ventilo"}, {97, "Icon_Menu_Brisel_LoadingPort"},
    {100, "Icon_Menu_Qvk_Pseudo_Dynamic"}, {101, "Icon_Menu_Qvk_Static"}, {103, "Icon_Menu_Qvk_Dynamic"},
};

const char* entry_name(int32_t entry)
{
    for (const EntryName& e : entry_names)
        if (e.entry == entry)
            return e.name;
    return "";
}

constexpr int ICONMENU_TRACE_LEVEL = 1000;

// Back to the screen underneath the menu.
void back_to_screen_underneath()
{
    set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
    BackToOldMenu();
}

void IconMenu_HandleBtnEnter_Icon()
{
    // An icon menu has no scroll box: the active line is none.
    if (iconmenu_debug_level == ICONMENU_TRACE_LEVEL)
        printf("%s.%s.%d.%s: ScrollLine: %d\n", "gui/IconMenu", __func__, __LINE__,
               entry_name(IconMenu_SelectedEntry()), -1);
    switch (IconMenu_SelectedEntry()) {
    case Icon_Menu_setting2:
        CreateSettingsMenu(Icon_Menu_Return);
        break;
    case Icon_Menu_Return:
        CreateMainMenu(Icon_Menu_setting2);
        break;
    case Icon_Menu_Return1:
        set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
        SetDefaultVolume();
        printf(" smenu return %d \n", nav.smenu);
        BackToOldMenu();
        break;
    case Icon_Menu_Brisel_Back:
        back_to_screen_underneath();
        break;
    case Icon_Menu_Shutdown:
        exit_confirm = 1;
        Gui_HandleBtnPowerOnDown();
        break;
    case Icon_Menu_Time:
        TimeDate_CreateMenu();
        break;
    case Icon_Menu_message:
        (void)NarrativeList_CreateMenu(0);
        break;
    case Icon_Menu_nodetree:
        set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
        nav.smenu = IconSMenu;
        NodeTree_CreateMenu(1);
        break;
    default:
        // The screen of this entry is not part of the program yet.
        break;
    }
}


void trace_text_enter(const char* function, int line)
{
    if (iconmenu_debug_level == ICONMENU_TRACE_LEVEL)
        printf("%s.%s.%d.%s: ScrollLine: %d\n", "gui/IconMenu", function, line, content_name(iconmenu_content),
               GuiLib_ScrollActiveLine);
}

void unhandled_line(const char* function, int32_t content, int16_t line)
{
    if (content == MainSMenu)
        printf("%s: unhandled scroll line %d for Main.\n", function, line);
    else
        printf("%s: unhandled scroll line %d for Navigating Settings.\n", function, line);
}

// The settings menu's lines; the network line is missing without sensor
// group 1 or 2, so the factory menu moves up to line 5.  Returns false for
// a line the menu does not hold.
bool settings_line(int16_t line)
{
    if (sensor_group_absent() && line == 5)
        line = 6;
    switch (line) {
    case 0:
        CreateMainMenu(Icon_Menu_setting2);
        return true;
    case 2:
        TimeDate_CreateMenu();
        return true;
    case 1: case 3: case 4: case 5: case 6:
        // Language, LCD, power-down, network and factory screens come with
        // the settings screens.
        return true;
    default:
        return false;
    }
}

void IconMenu_HandleBtnEnter_Text()
{
    trace_text_enter(__func__, __LINE__);
    const int16_t line = GuiLib_ScrollActiveLine;
    bool handled = true;
    switch (iconmenu_content) {
    case settingsSMenu:
        handled = settings_line(line);
        break;
    case MainSMenu:
        switch (line) {
        case 0:
            set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
            SetDefaultVolume();
            printf(" smenu return %d \n", nav.smenu);
            BackToOldMenu();
            break;
        case 1:
            CreateSettingsMenu(Icon_Menu_Return);
            break;
        case 3:
            NodeTree_CreateMenu(1);
            break;
        case 6:
            (void)NarrativeList_CreateMenu(0);
            break;
        case 2: case 4: case 5:
            // System information and the survey lists come
            // with their screens.
            break;
        default:
            handled = false;
            break;
        }
        break;
    case ModeSMenu:
        handled = line >= 0 && line <= 3;   // the measurement modes come with the measurement screens
        break;
    case ModeSMenu1: case QvkModeSMenu:
        handled = line >= 0 && line <= 2;
        break;
    case Brisel_Mode_SMenu:
        if (line == 2) {
            exit_confirm = 1;
            Gui_HandleBtnPowerOnDown();
        }
        break;
    case Brisel_Leak_SMenu:
        if (line == 0)
            back_to_screen_underneath();
        break;
    default:
        // The hatch test's survey menu comes with the hatch test mode.
        break;
    }
    if (!handled)
        unhandled_line(__func__, iconmenu_content, line);
}

void IconMenu_HandleBtnEnter_LUBE_Text()
{
    trace_text_enter(__func__, __LINE__);
    const int16_t line = GuiLib_ScrollActiveLine;
    bool handled = true;
    switch (iconmenu_content) {
    case settingsSMenu:
        handled = settings_line(line);
        break;
    case MainSMenu:
        switch (line) {
        case 3:
            CreateSettingsMenu(Icon_Menu_Return);
            break;
        case 0: case 1: case 2: case 4:
            // The work orders, the functional test and system information
            // come with their screens.
            break;
        default:
            handled = false;
            break;
        }
        break;
    default:
        handled = false;
        break;
    }
    if (!handled)
        unhandled_line(__func__, iconmenu_content, line);
}

}  // namespace

int32_t IconMenu_SelectedEntry()
{
    return iconmenu_layout.count > 0 ? iconmenu_layout.icons[iconmenu_selected] : 0;
}

void create_Icon_menu_content(int Menu_type)
{
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("IN: %s(Menu_type: %d)\n", __func__, Menu_type);
    switch (Menu_type) {
    case 1:
        if (nav.menu == NoSensorMenu || nav.preview_menu == NoSensorMenu)
            set_layout({50, 43, 59}, {8, 48, 88}, {}, 16);
        else
            set_layout({50, 43, 59, 93, 90, 86, 36}, {8, 48, 88}, {0, 32, 64, 96}, 0);
        break;
    case 2:
        if (sensor_group_absent())
            set_layout({47, 95, 87, 89, 85, 88}, {8, 48, 88}, {8, 48, 88}, 0);
        else
            set_layout({47, 95, 87, 89, 85, 48, 88}, {8, 48, 88}, {0, 32, 64, 96}, 0);
        break;
    case 3:
        set_layout({91, 53, 92}, {48}, {28, 68}, 0);
        break;
    case 4:
        set_layout({91, 53}, {28, 68}, {}, 16);
        break;
    case 6:
        set_layout({74, 71, 69, 70, 73, 72, 96, 97}, {0, 32, 64, 96}, {0, 32, 64, 96}, 0);
        break;
    case 7:
        kbled_off();
        set_layout({78, 77, 82, 75}, {28, 68}, {28, 68}, 0);
        break;
    case 8:
        set_layout({84, 60, 83}, {28, 68}, {48}, 0);
        break;
    case 9:
        if (hasDeviceVariant(DeviceVariant::TankTest))
            set_layout({101, 100, 103}, {28, 68}, {48}, 0);
        else
            set_layout({}, {}, {}, 0);
        break;
    default:
        set_layout({}, {}, {}, 0);
        break;
    }
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("OUT: %s: %d icons\n", __func__, iconmenu_layout.count);
}

void create_Text_menu_content(int Menu_type)
{
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("IN: %s(Menu_type: %d)\n", __func__, Menu_type);
    switch (Menu_type) {
    case 1:
        iconmenu_content = MainSMenu;
        if (hasDeviceVariant(DeviceVariant::LubricationInstrument))
            text_menu = lube_main_text_menu;
        else if (nav.menu == NoSensorMenu || nav.preview_menu == NoSensorMenu)
            text_menu = no_sensor_main_text_menu;
        else
            text_menu = main_text_menu;
        break;
    case 2:
        iconmenu_content = settingsSMenu;
        text_menu = sensor_group_absent() ? settings_no_network_text_menu : settings_text_menu;
        break;
    case 3:
        iconmenu_content = ModeSMenu;
        text_menu = signal_text_menu;
        break;
    case 4:
        iconmenu_content = ModeSMenu1;
        text_menu = accel_signal_text_menu;
        break;
    case 6:
        iconmenu_content = Brisel_Leak_SMenu;
        text_menu = leak_text_menu;
        break;
    case 7:
        kbled_off();
        iconmenu_content = Brisel_survey_SMenu;
        text_menu = hatch_survey_text_menu;
        break;
    case 8:
        iconmenu_content = Brisel_Mode_SMenu;
        text_menu = on_key_text_menu;
        break;
    case 9:
        iconmenu_content = QvkModeSMenu;
        text_menu = tank_mode_text_menu;
        break;
    default:
        iconmenu_content = 0;
        text_menu = TextMenu{};
        break;
    }
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("OUT: %s: content %d, %d lines\n", __func__, iconmenu_content, text_menu.count);
}

void IconMenu_CreateMenu(int Menu_type, int Menu_cursor, uint8_t Menu_style)
{
    printf("IN: %s(Menu_type: %d, Menu_cursor: %d, Menu_style: %d)  menu:%d  smenu:%d preview_menu:%d\n", __func__,
           Menu_type, Menu_cursor, Menu_style, static_cast<int>(nav.menu), nav.smenu,
           static_cast<int>(nav.preview_menu));
    // The external sensor detection is stopped here once it is part of
    // the program.
    DisableVolume();
    lcd_clear_screen();
    stop_event(SONAR_SLOT);
    iconmenu_type = Menu_type;
    menu_style = Menu_style;
    if (nav.smenu != IconSMenu)
        nav.preview_smenu = nav.smenu;

    if (icon_style()) {
        create_Icon_menu_content(Menu_type);
        GuiLib_PresentStructure(ICON_BACKGROUND_STRUCTURE, 0, 1);
        iconmenu_selected = 0;
        for (int i = 0; i < iconmenu_layout.count; ++i) {
            GuiLib_PutGlyph(icon_x(i), icon_y(i), ICONMENU_FONT, static_cast<uint8_t>(iconmenu_layout.icons[i]), 1);
            if (iconmenu_layout.icons[i] == Menu_cursor && iconmenu_selected == 0)
                iconmenu_selected = i;
        }
        highlight_drawn = false;
        IconMenu_DrawCursor();
    } else {
        create_Text_menu_content(Menu_type);
        if (text_menu.count > 0) {
            GuiLib_ScrollSetup(text_menu_draw_line, text_menu.count, first_active_line(Menu_type, Menu_cursor));
            GuiLib_PresentStructure(text_menu.structure, -1, Menu_type == 1 ? 1 : 0);
        }
    }

    nav.menu = nav.preview_menu;
    nav.smenu = IconSMenu;
    GuiLib_UpdateScreen();
    lcd_refresh();
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("OUT: %s: [menu: %d, smenu: %d, preview_menu: %d, Menu_cursor: %d]\n", __func__,
               static_cast<int>(nav.menu), nav.smenu, static_cast<int>(nav.preview_menu), Menu_cursor);
}

void CreateMainMenu(int cursor)
{
    key_lock = 1;
    IconMenu_CreateMenu(1, cursor, user_menu_style);
}

void CreateSettingsMenu(int cursor)
{
    key_lock = 1;
    IconMenu_CreateMenu(2, cursor, user_menu_style);
}

void IconMenu_HandleBtnEnter()
{
    const uint16_t menu_structure = GuiLib_CurrentStructure;
    nav.smenu = nav.preview_smenu;
    if (icon_style())
        IconMenu_HandleBtnEnter_Icon();
    else if (hasDeviceVariant(DeviceVariant::LubricationInstrument))
        IconMenu_HandleBtnEnter_LUBE_Text();
    else
        IconMenu_HandleBtnEnter_Text();
    // A line that opened nothing leaves the menu on the panel: it stays the
    // submenu on show, so that neither the status line nor the read-out of
    // the screen underneath draws over it.
    if (GuiLib_CurrentStructure == menu_structure)
        nav.smenu = IconSMenu;
}

void Exit_icon_menu()
{
    if (hasDeviceVariant(DeviceVariant::LubricationInstrument)) {
        CreateMainMenu(Icon_Menu_survey);
        return;
    }
    nav.smenu = nav.preview_smenu;
    back_to_screen_underneath();
}

void IconMenuBtnFuction2Down() { printf("%s Entering\n", __func__); }

void IconMenu_HandleBtnLeft()
{
    if (icon_style() && iconmenu_selected > 0)
        select(iconmenu_selected - 1);
}

void IconMenu_HandleBtnRight()
{
    if (icon_style() && iconmenu_selected < iconmenu_layout.count - 1)
        select(iconmenu_selected + 1);
}

void IconMenu_HandleBtnDown()
{
    const IconMenuLayout& l = iconmenu_layout;
    if (!icon_style()) {
        scrolled(GuiLib_ScrollLineDown());
        return;
    }
    if (l.count == 0)
        return;
    if (row_of(iconmenu_selected) == 0 && l.row_count[1] > 0) {
        int column = column_of(iconmenu_selected);
        select(l.row_count[0] + (column < l.row_count[1] ? column : 0));
    } else {
        select(l.count - 1);
    }
}

void IconMenu_HandleBtnUp()
{
    const IconMenuLayout& l = iconmenu_layout;
    if (!icon_style()) {
        scrolled(GuiLib_ScrollLineUp());
        return;
    }
    if (l.count == 0)
        return;
    if (row_of(iconmenu_selected) == 1) {
        int column = column_of(iconmenu_selected);
        select(column < l.row_count[0] ? column : l.row_count[0] - 1);
    } else {
        select(0);
    }
}

void SettingsMenu_HandleBtnFunction1()
{
    key_lock = 1;
    CreateMainMenu(Icon_Menu_setting);
}

void IconMenu_DrawFrame(int16_t x, int16_t y, uint8_t colour)
{
    auto X = [x](int d) { return static_cast<int16_t>(x + d); };
    auto Y = [y](int d) { return static_cast<int16_t>(y + d); };
    GuiLib_DrawLine(X(0), Y(2), X(2), Y(0), colour);
    GuiLib_DrawLine(X(29), Y(0), X(31), Y(2), colour);
    GuiLib_DrawLine(X(0), Y(29), X(2), Y(31), colour);
    GuiLib_DrawLine(X(29), Y(31), X(31), Y(29), colour);
    GuiLib_DrawHorizontalLine(X(2), X(29), Y(0), colour);
    GuiLib_DrawHorizontalLine(X(2), X(29), Y(31), colour);
    GuiLib_DrawVerticalLine(X(0), Y(2), Y(29), colour);
    GuiLib_DrawVerticalLine(X(31), Y(2), Y(29), colour);
}
