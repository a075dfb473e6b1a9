// IconMenu.cpp: the icon menus.
#include "gui/IconMenu.h"

#include "gui/brisel_switch.h"

#include "gui/timedate.h"

#include "core/event.h"
#include "core/process.h"
#include "core/userparams.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "core/kbled.h"
#include "design_ids.h"
#include "gui_vars.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "gui/screen_table.h"
#include "gui/volume.h"

#include <cstdio>
#include <cstring>
#include <span>

IconMenuLayout iconmenu_layout{};
int32_t iconmenu_type = 1;
int32_t iconmenu_selected = 0;
// Levels 1 to 999 print the IN and OUT lines of the menu builders; exactly 1000 prints the Enter
// trace instead, so the two kinds of output do not appear together.
int iconmenu_debug_level = 0;
// Set when a text menu is built and left alone by icon menus. Enter on a text line finds its
// record through this value; 0 matches no record.
int32_t iconmenu_content = 0;

namespace {

// What the menu on show was drawn with.
struct MenuDrawn {
    // Taken from the style given to IconMenu_CreateMenu, so a later change of user_menu_style does
    // not alter how the keys treat the menu already on show.
    uint8_t menu_style = 0;  // 0 text, else icons
    // Tells whether the box at highlight_x, highlight_y is inverted in the picture now. It must be
    // cleared whenever the icons are drawn afresh.
    bool highlight_drawn = false;
    int16_t highlight_x = 0, highlight_y = 0;
};
MenuDrawn drawn;

bool sensor_group_absent()
{
    return hasDeviceVariant(DeviceVariant::SensorGroup1Absent) || hasDeviceVariant(DeviceVariant::SensorGroup2Absent);
}

// The icons of a menu in selection order, the x of each icon in its row
// (row 0 first) and the y of row 0.
struct IconGrid {
    // The lengths of row0 and row1 must add up to the number of icons, since each icon takes its x
    // from the entry at its own column. The settings grid has 7 icons in rows of 3 and 4.
    std::span<const int32_t> icons;
    std::span<const int32_t> row0;
    std::span<const int32_t> row1;
    int32_t y_offset = 0;
};

void set_layout(const IconGrid& grid)
{
    IconMenuLayout& l = iconmenu_layout;
    // The loops below use the counts as write positions, so they have to start from zero;
    // otherwise the new icons would be appended to those of the previous menu.
    l = IconMenuLayout{};
    for (int32_t icon : grid.icons)
        l.icons[l.count++] = icon;
    for (int32_t x : grid.row0)
        l.row_x[0][l.row_count[0]++] = x;
    for (int32_t x : grid.row1)
        l.row_x[1][l.row_count[1]++] = x;
    // Counts the rows that hold icons: the ON-key grid with 2 and 1 gives 2, the accelerometer
    // grid with 2 and none gives 1, the empty grid 0.
    l.rows = (l.row_count[0] > 0 ? 1 : 0) + (l.row_count[1] > 0 ? 1 : 0);
    l.y_offset = grid.y_offset;
}

// Row 0 holds the first row_count[0] indices and row 1 the rest. With rows of 3 and 4, index 2 is
// row 0, column 2, and index 3 is row 1, column 0. The index must lie within the layout, as
// nothing here checks it.
int row_of(int index) { return index < iconmenu_layout.row_count[0] ? 0 : 1; }
int column_of(int index) { return row_of(index) == 0 ? index : index - iconmenu_layout.row_count[0]; }

int16_t icon_x(int index) { return static_cast<int16_t>(iconmenu_layout.row_x[row_of(index)][column_of(index)]); }
int16_t icon_y(int index)
{
    // Row 1 starts one icon height below row 0. A menu with a single row uses only y_offset, so
    // its icons lie at y 16.
    return static_cast<int16_t>(row_of(index) * ICONMENU_ICON_SIZE + iconmenu_layout.y_offset);
}

void invert_box(int16_t x, int16_t y)
{
    // Both corners belong to the area, hence the - 1: without it the box would reach one pixel
    // into the neighbouring icon.
    GuiLib_InvertArea(x, y, static_cast<int16_t>(x + ICONMENU_ICON_SIZE - 1),
                      static_cast<int16_t>(y + ICONMENU_ICON_SIZE - 1));
}

// The highlight on the selection: the box drawn last is restored first.
void IconMenu_DrawCursor()
{
    if (iconmenu_layout.count == 0)
        return;
    // Inverting the same box twice gives the original picture back, so the old highlight is
    // removed without redrawing its icon. This holds only while the picture still contains that
    // highlight, which is what highlight_drawn records.
    if (drawn.highlight_drawn)
        invert_box(drawn.highlight_x, drawn.highlight_y);
    // The position is stored rather than worked out again later, because by the next call
    // iconmenu_selected already names the new icon.
    drawn.highlight_x = icon_x(iconmenu_selected);
    drawn.highlight_y = icon_y(iconmenu_selected);
    invert_box(drawn.highlight_x, drawn.highlight_y);
    drawn.highlight_drawn = true;
}

void select(int index)
{
    // Without this return a key press at the end of a menu would still invert the box twice and
    // refresh the display for no change.
    if (index == iconmenu_selected)
        return;
    iconmenu_selected = index;
    IconMenu_DrawCursor();
    GuiLib_RefreshScreen();
}

// ---- Text style ---------------------------------------------------------------
// A text menu is the scroll list of its structure: each line is a text of
// the menu's text table, picked by the line's index into the table.
struct TextMenu {
    uint16_t structure;  // title, frame, bar and list
    uint16_t texts;  // text table of the lines
    // At most 8, the size of text_of_line; the leak menu uses all of them.
    int16_t count;
    // Index into the text table, not the action of the line. The actions follow the line number,
    // so a change here needs the matching change in the menu's line routine and its cursor lines.
    int16_t text_of_line[8];
    const char* outside;  // the text of a line outside the list; nullptr the first line's
};

// A copy of the chosen menu, taken as it is built. The list keeps its lines even if the state that
// chose them changes while it is on show.
TextMenu text_menu{};

constexpr TextMenu main_text_menu{GuiStruct_MainTextMenu, GuiStruct_MainMenuTexts, 7, {0, 1, 2, 3, 4, 5, 6}, "Unknown"};
// The first three lines of the full main menu, with the same numbers, so main_line serves both.
constexpr TextMenu no_sensor_main_text_menu{GuiStruct_MainTextMenu, GuiStruct_MainMenuTexts, 3, {0, 1, 2}, "Unknown"};
// Shares the text table with the other main menu, whose lines use texts 0 to 6, and takes the five
// after them.
constexpr TextMenu lube_main_text_menu{
    GuiStruct_MainTextMenu, GuiStruct_MainMenuTexts, 5, {7, 8, 9, 10, 11}, "Unknown"};
constexpr TextMenu hatch_main_text_menu{
    GuiStruct_HatchMainTextMenu, GuiStruct_HatchMainMenuTexts, 4, {0, 1, 2, 3}, nullptr};
constexpr TextMenu settings_text_menu{
    GuiStruct_SettingsTextMenu, GuiStruct_SettingsMenuTexts, 7, {0, 1, 2, 3, 4, 5, 6}, "*******"};
constexpr TextMenu settings_no_network_text_menu{
    GuiStruct_SettingsTextMenu, GuiStruct_SettingsMenuTexts, 6, {0, 1, 2, 3, 4, 6}, "*******"};
constexpr TextMenu signal_text_menu{GuiStruct_SignalTextMenu, GuiStruct_SignalMenuTexts, 3, {0, 1, 2}, nullptr};
constexpr TextMenu accel_signal_text_menu{GuiStruct_AccelSignalTextMenu, GuiStruct_SignalMenuTexts, 2, {0, 2}, nullptr};
constexpr TextMenu leak_text_menu{
    GuiStruct_LeakTextMenu, GuiStruct_LeakMenuTexts, 8, {0, 1, 2, 3, 4, 5, 6, 7}, nullptr};
constexpr TextMenu hatch_survey_text_menu{
    GuiStruct_HatchSurveyTextMenu, GuiStruct_HatchSurveyMenuTexts, 4, {0, 1, 2, 3}, nullptr};
constexpr TextMenu on_key_text_menu{GuiStruct_OnKeyTextMenu, GuiStruct_OnKeyMenuTexts, 3, {0, 1, 2}, nullptr};
constexpr TextMenu tank_mode_text_menu{GuiStruct_TankModeTextMenu, GuiStruct_TankModeMenuTexts, 3, {0, 1, 2}, nullptr};

// IconMenuContent: the content of the text menu on show.
enum IconMenuContent : int32_t {
    // These values must stay different from 0, which stands for no known text menu in
    // iconmenu_content.
    settingsSMenu = 10,
    MainSMenu = 11,
    ModeSMenu = 12,
    ModeSMenu1 = 13,
    Brisel_survey_SMenu = 14,
    Brisel_Mode_SMenu = 15,
    Brisel_Leak_SMenu = 16,
    QvkModeSMenu = 17,
};

// The text of a line in the current language, in a buffer of its own.
const char* text_menu_line(int16_t line)
{
    // Shared by all calls: the returned text holds only until the next call, so a caller that
    // keeps it has to copy it, as text_menu_draw_line does. It is as large as GuiVar_MenuLine, so
    // that copy is not cut short.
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

// Called by the scroll list for the lines it shows: the line is handed over through
// GuiVar_MenuLine, not as a return value.
void text_menu_draw_line(int16_t line)
{
    snprintf(GuiVar_MenuLine, sizeof GuiVar_MenuLine, "%s", text_menu_line(line));
}

bool icon_style() { return drawn.menu_style != 0; }

// A text menu that moved its active line shows it at once.
void scrolled(int moved)
{
    // Zero means the active line did not move, and the picture needs no refresh.
    if (moved == 0)
        return;
    GuiLib_RefreshScreen();
}

struct EntryName {
    int32_t entry;
    const char* name;
};

// Names for the Enter trace only. An entry missing here still works as a menu entry and is traced
// with an empty name.
constexpr EntryName entry_names[] = {
    {Icon_Menu_Info, "Icon_Menu_Info"},
    {Icon_Menu_battery, "Icon_Menu_battery"},
    {Icon_Menu_message, "Icon_Menu_message"},
    {Icon_Menu_SensorOption, "Icon_Menu_SensorOption"},
    {Icon_Menu_setting2, "Icon_Menu_setting2"},
    {Icon_Menu_setting, "Icon_Menu_setting"},
    {Icon_Menu_Return, "Icon_Menu_Return"},
    {Icon_Menu_Network, "Icon_Menu_Network"},
    {Icon_Menu_Return1, "Icon_Menu_Return1"},
    {Icon_Menu_Dynamic, "Icon_Menu_Dynamic"},
    {Icon_Menu_FFT, "Icon_Menu_FFT"},
    {Icon_Menu_Peak, "Icon_Menu_Peak"},
    {Icon_Menu_QORDA, "Icon_Menu_QORDA"},
    {Icon_Menu_Brisel, "Icon_Menu_Brisel"},
    {Icon_Menu_Brisel_survey, "Icon_Menu_Brisel_survey"},
    {Icon_Menu_QVK, "Icon_Menu_QVK"},
    {Icon_Menu_Brisel_SpotLeak, "Icon_Menu_Brisel_SpotLeak"},
    {Icon_Menu_Brisel_LinearLeak, "Icon_Menu_Brisel_LinearLeak"},
    {Icon_Menu_Brisel_OpenHatch_in, "Icon_Menu_Brisel_OpenHatch_in"},
    {Icon_Menu_Brisel_OpenHatch_out, "Icon_Menu_Brisel_OpenHatch_out"},
    {Icon_Menu_Brisel_Drain, "Icon_Menu_Brisel_Drain"},
    {Icon_Menu_Brisel_Back, "Icon_Menu_Brisel_Back"},
    {Icon_Menu_Brisel_SurveyEnd, "Icon_Menu_Brisel_SurveyEnd"},
    {Icon_Menu_Brisel_HoldHatch, "Icon_Menu_Brisel_HoldHatch"},
    {Icon_Menu_Survey_Back, "Icon_Menu_Survey_Back"},
    {Icon_Menu_View_Brisel_survey, "Icon_Menu_View_Brisel_survey"},
    {Icon_Menu_Start_Brisel_survey, "Icon_Menu_Start_Brisel_survey"},
    {Icon_Menu_Brisel_ViewSurvey, "Icon_Menu_Brisel_ViewSurvey"},
    {Icon_Menu_Shutdown, "Icon_Menu_Shutdown"},
    {Icon_Menu_MeasMode, "Icon_Menu_MeasMode"},
    {Icon_Menu_PowerDown, "Icon_Menu_PowerDown"},
    {Icon_Menu_conditional_survey, "Icon_Menu_conditional_survey"},
    {Icon_Menu_Time, "Icon_Menu_Time"},
    {Icon_Menu_Factory, "Icon_Menu_Factory"},
    {Icon_Menu_Lcd, "Icon_Menu_Lcd"},
    {Icon_Menu_survey, "Icon_Menu_survey"},
    {Icon_Menu_Static, "Icon_Menu_Static"},
    {Icon_Menu_Var_Mixer, "Icon_Menu_Var_Mixer"},
    {Icon_Menu_nodetree, "Icon_Menu_nodetree"},
    {Icon_Menu_Language, "Icon_Menu_Language"},
    {Icon_Menu_Brisel_Ventilo, "Icon_Menu_Brisel_Ventilo"},
    {Icon_Menu_Brisel_LoadingPort, "Icon_Menu_Brisel_LoadingPort"},
    {Icon_Menu_Qvk_Pseudo_Dynamic, "Icon_Menu_Qvk_Pseudo_Dynamic"},
    {Icon_Menu_Qvk_Static, "Icon_Menu_Qvk_Static"},
    {Icon_Menu_Qvk_Dynamic, "Icon_Menu_Qvk_Dynamic"},
};

const char* entry_name(int32_t entry)
{
    for (const EntryName& e : entry_names)
        if (e.entry == entry)
            return e.name;
    return "";
}

constexpr int ICONMENU_TRACE_LEVEL = 1000;

// The ON-key menu's way into the hatch test mode and back to measuring.
void enter_hatch_mode()
{
    Switch_Mode_Brisel(1);
    hatch_switch_work.stop_detection();
}

void leave_hatch_mode()
{
    Switch_Mode_Brisel(0);
    hatch_switch_work.start_detection();
}

// Back to the screen underneath the menu.
void back_to_screen_underneath()
{
    // Takes the sub-screen to return to from nav.smenu, so nav.smenu must already hold the one
    // underneath and not IconSMenu. IconMenu_HandleBtnEnter sees to that for Enter; other callers
    // have to do it first.
    set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
    BackToOldMenu();
}

// F1 on a menu of the hatch test mode: the sub-screen underneath again,
// then back to it.
void back_to_the_screen_underneath()
{
    // F1 arrives with nav.smenu still naming the menu. Without this line the menu itself would be
    // recorded as the sub-screen to return to.
    nav.smenu = nav.preview_smenu;
    back_to_screen_underneath();
}

// Each Enter routine returns false for an entry or line that has no screen
// of its own yet, or none at all: the menu then stays on show and the keys
// stay with it.
bool IconMenu_HandleBtnEnter_Icon()
{
    // An icon menu has no scroll box: the active line is none.
    if (iconmenu_debug_level == ICONMENU_TRACE_LEVEL)
        printf("%s.%s.%d.%s: ScrollLine: %d\n", "gui/IconMenu", __func__, __LINE__,
               entry_name(IconMenu_SelectedEntry()), -1);
    // By now nav.smenu holds the sub-screen underneath. Cases that break count as acted and the
    // menu is given up; cases that return the result of Screen_Open or of a hook leave the menu on
    // show when that result is false.
    switch (IconMenu_SelectedEntry()) {
    case Icon_Menu_setting2: CreateSettingsMenu(Icon_Menu_Return); break;
    case Icon_Menu_Return: CreateMainMenu(Icon_Menu_setting2); break;
    case Icon_Menu_Return1:
        set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
        SetDefaultVolume();
        printf(" smenu return %d \n", nav.smenu);
        BackToOldMenu();
        break;
    case Icon_Menu_Brisel_Back: back_to_screen_underneath(); break;
    case Icon_Menu_Brisel: enter_hatch_mode(); break;
    case Icon_Menu_MeasMode: leave_hatch_mode(); break;
    case Icon_Menu_Shutdown:
        exit_confirm = 1;
        Gui_HandleBtnPowerOnDown();
        break;
    case Icon_Menu_Time: TimeDate_CreateMenu(); break;
    case Icon_Menu_Language: return Screen_Open(LanguageMenu, 0);
    case Icon_Menu_Lcd: return Screen_Open(LcdMenu, 0);
    case Icon_Menu_PowerDown: return Screen_Open(PowerDownMenu, 0);
    case Icon_Menu_Network: return Screen_Open(NetworkMenu, 0);
    case Icon_Menu_QORDA: return Screen_Open(SystemInfo1Screen, 0);
    case Icon_Menu_battery: return Screen_Open(RawBatteryMenu, 0);
    case Icon_Menu_Factory: return Screen_Open(FactoryMenu, 0);
    case Icon_Menu_message: return Screen_Open(NarrativeListMenu, 0);
    case Icon_Menu_survey: return Screen_Open(SurveyListMenu, 0);
    case Icon_Menu_conditional_survey: return Screen_Open(SurveyListMenu, 1);
    case Icon_Menu_nodetree:
        // The return target is recorded while nav.smenu still names the sub-screen underneath;
        // only then is nav.smenu set back to IconSMenu for the route tree. Swapping the two lines
        // would record the menu as the place to return to.
        set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
        nav.smenu = IconSMenu;
        return Screen_Open(NodeTreeMenu, 1);
    case Icon_Menu_Static:
    case Icon_Menu_Dynamic:
    case Icon_Menu_Var_Mixer:
    case Icon_Menu_Qvk_Static:
    case Icon_Menu_Qvk_Pseudo_Dynamic:
    case Icon_Menu_Qvk_Dynamic:
    // IconMenu_CreateMenu set nav.menu to the screen underneath, so this reopens that screen with
    // the chosen entry as its mode.
    case Icon_Menu_FFT:
        // A mode of the measurement screen underneath.
        return Screen_Open(nav.menu, IconMenu_SelectedEntry());
    case Icon_Menu_Start_Brisel_survey:
    case Icon_Menu_View_Brisel_survey:
        // The hook is tested before the call: if it is not set, the result is false and the menu
        // stays on show. The survey and leak type entries below follow the same rule.
        return hatch_menu_work.main_entry && hatch_menu_work.main_entry(IconMenu_SelectedEntry());
    case Icon_Menu_Survey_Back:
    case Icon_Menu_Brisel_HoldHatch:
    case Icon_Menu_Brisel_ViewSurvey:
    case Icon_Menu_Brisel_SurveyEnd:
        return hatch_menu_work.survey_entry && hatch_menu_work.survey_entry(IconMenu_SelectedEntry());
    case Icon_Menu_Brisel_SpotLeak:
    case Icon_Menu_Brisel_LinearLeak:
    case Icon_Menu_Brisel_OpenHatch_in:
    case Icon_Menu_Brisel_OpenHatch_out:
    case Icon_Menu_Brisel_Drain:
    case Icon_Menu_Brisel_Ventilo:
    case Icon_Menu_Brisel_LoadingPort:
        return hatch_menu_work.type_entry && hatch_menu_work.type_entry(IconMenu_SelectedEntry());
    case Icon_Menu_Brisel_survey:
        if (!hatch_menu_work.create_survey)
            return false;
        hatch_menu_work.create_survey();
        break;
    default:
        // The screen of this entry is not part of the program yet.
        return false;
    }
    return true;
}

void unhandled_line(const char* function, int32_t content, int16_t line)
{
    // Only the main menu gets its own wording; the other contents share the settings text.
    if (content == MainSMenu)
        printf("%s: unhandled scroll line %d for Main.\n", function, line);
    else
        printf("%s: unhandled scroll line %d for Navigating Settings.\n", function, line);
}

// What Enter on a text menu's line did.
enum class Line { Acted, NotBuilt, Outside };

// Turns the result of Screen_Open or of a hook into a Line: a refusal becomes NotBuilt, so the
// menu stays without a message.
Line acted_if(bool acted) { return acted ? Line::Acted : Line::NotBuilt; }

// A line within the first count lines whose screen is not built yet.
Line within(int16_t line, int16_t count) { return line >= 0 && line < count ? Line::NotBuilt : Line::Outside; }

// The settings menu's lines; the network line is missing without sensor
// group 1 or 2, so the factory menu moves up to line 5.
Line settings_line(int16_t line)
{
    if (sensor_group_absent() && line == 5)
        line = 6;
    switch (line) {
    case 0: CreateMainMenu(Icon_Menu_setting2); return Line::Acted;
    case 1: return acted_if(Screen_Open(LanguageMenu, 0));
    case 2: TimeDate_CreateMenu(); return Line::Acted;
    case 3: return acted_if(Screen_Open(LcdMenu, 0));
    case 4: return acted_if(Screen_Open(PowerDownMenu, 0));
    case 5: return acted_if(Screen_Open(NetworkMenu, 0));
    case 6: return acted_if(Screen_Open(FactoryMenu, 0));
    default: return within(line, 7);
    }
}

// The hatch test mode's main menu: settings, system information (with
// its screens), the operator list and the survey overview.
Line hatch_main_line(int16_t line)
{
    static constexpr int32_t entries[] = {Icon_Menu_Start_Brisel_survey, Icon_Menu_View_Brisel_survey};
    switch (line) {
    case 0: CreateSettingsMenu(Icon_Menu_Return); return Line::Acted;
    case 1: return acted_if(Screen_Open(SystemInfo1Screen, 0));
    case 2:
    case 3: return acted_if(hatch_menu_work.main_entry && hatch_menu_work.main_entry(entries[line - 2]));
    default: return within(line, 4);
    }
}

// The main menu's lines open their screens.
Line main_line(int16_t line)
{
    if (hatch_mode_on())
        return hatch_main_line(line);
    switch (line) {
    case 0:
        // Same steps as the return icon of the icon menu; nav.smenu already holds the sub-screen
        // underneath, put there by IconMenu_HandleBtnEnter.
        set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
        SetDefaultVolume();
        printf(" smenu return %d \n", nav.smenu);
        BackToOldMenu();
        return Line::Acted;
    case 1: CreateSettingsMenu(Icon_Menu_Return); return Line::Acted;
    case 2: return acted_if(Screen_Open(SystemInfo1Screen, 0));
    case 3: return acted_if(Screen_Open(NodeTreeMenu, 1));
    case 4: return acted_if(Screen_Open(SurveyListMenu, 0));
    case 5: return acted_if(Screen_Open(SurveyListMenu, 1));
    case 6: return acted_if(Screen_Open(NarrativeListMenu, 0));
    default: return within(line, 7);
    }
}

// The ultrasound and accelerometer signal menus and the tank test's mode
// menu open the modes of the screen underneath; the ON-key menu switches
// the hatch test mode; the hatch test's leak and survey menus act with the
// hatch test mode.

// The lines are the icons Static, Variable Mixer and Dynamic, and the
// spectrum.
Line signal_line(int16_t line)
{
    static constexpr int32_t mode_entries[] = {Icon_Menu_Static, Icon_Menu_Var_Mixer, Icon_Menu_Dynamic, Icon_Menu_FFT};
    if (line >= 0 && line < 4)
        return acted_if(Screen_Open(nav.menu, mode_entries[line]));
    return within(line, 4);
}

// Static and Dynamic, line 2 the spectrum.
Line accel_signal_line(int16_t line)
{
    static constexpr int32_t accel_entries[] = {Icon_Menu_Static, Icon_Menu_Dynamic};
    if (line >= 0 && line < 2)
        return acted_if(Screen_Open(nav.menu, accel_entries[line]));
    if (line == 2)
        return acted_if(Screen_Open(nav.menu, Icon_Menu_FFT));
    return within(line, 3);
}

// The lines are the tank test's modes: reference, test and wave.
Line tank_mode_line(int16_t line)
{
    static constexpr int32_t tank_entries[] = {Icon_Menu_Qvk_Static, Icon_Menu_Qvk_Pseudo_Dynamic,
                                               Icon_Menu_Qvk_Dynamic};
    if (line >= 0 && line < 3)
        return acted_if(Screen_Open(nav.menu, tank_entries[line]));
    return within(line, 3);
}

Line on_key_line(int16_t line)
{
    if (line == 0) {
        leave_hatch_mode();
        return Line::Acted;
    }
    if (line == 1) {
        enter_hatch_mode();
        return Line::Acted;
    }
    // Any other line keeps the menu without a message, unlike the menus that answer Outside.
    if (line != 2)
        return Line::NotBuilt;
    exit_confirm = 1;
    Gui_HandleBtnPowerOnDown();
    return Line::Acted;
}

Line hatch_leak_line(int16_t line)
{
    static constexpr int32_t types[] = {0,
                                        Icon_Menu_Brisel_OpenHatch_in,
                                        Icon_Menu_Brisel_OpenHatch_out,
                                        Icon_Menu_Brisel_SpotLeak,
                                        Icon_Menu_Brisel_LinearLeak,
                                        Icon_Menu_Brisel_Drain,
                                        Icon_Menu_Brisel_Ventilo,
                                        Icon_Menu_Brisel_LoadingPort};
    if (line == 0) {
        // The return target is set before the optional leak_back hook runs, and the change of
        // screen comes last.
        set_return_menu(static_cast<int32_t>(nav.preview_menu), nav.smenu);
        if (hatch_menu_work.leak_back)
            hatch_menu_work.leak_back();
        BackToOldMenu();
        return Line::Acted;
    }
    if (line < 0 || line >= 8)
        return Line::NotBuilt;
    return acted_if(hatch_menu_work.type_entry && hatch_menu_work.type_entry(types[line]));
}

Line hatch_survey_line(int16_t line)
{
    static constexpr int32_t entries[] = {Icon_Menu_Survey_Back, Icon_Menu_Brisel_HoldHatch,
                                          Icon_Menu_Brisel_ViewSurvey, Icon_Menu_Brisel_SurveyEnd};
    // A line outside the four sends the list back to its first line and keeps the menu, without a
    // message.
    if (line < 0 || line >= 4) {
        (void)GuiLib_ScrollToLine(0);
        return Line::NotBuilt;
    }
    return acted_if(hatch_menu_work.survey_entry && hatch_menu_work.survey_entry(entries[line]));
}

// The work orders are the survey lists; the functional test is the
// ultrasound screen's read-out of socket 2.
Line lube_main_line(int16_t line)
{
    switch (line) {
    case 0: return acted_if(Screen_Open(SurveyListMenu, 0));
    case 1: return acted_if(Screen_Open(SurveyListMenu, 1));
    case 2: return acted_if(Screen_Open(SensorUSMenu, MEASUREMENT_FUNCTIONAL_TEST));
    case 3: CreateSettingsMenu(Icon_Menu_Return); return Line::Acted;
    case 4: return acted_if(Screen_Open(SystemInfo1Screen, 0));
    default: return within(line, 5);
    }
}

bool text_enter_done(const char* function, int16_t line, Line result)
{
    // Outside comes only from paths that opened nothing, so iconmenu_content still names the menu
    // the key was pressed on.
    if (result == Line::Outside)
        unhandled_line(function, iconmenu_content, line);
    return result == Line::Acted;
}

// Back to the hatch test's main menu, from its settings.
void hatch_main_menu() { CreateMainMenu(Icon_Menu_setting2); }

// The main menu on show: the step of the hatch test goes back to none in
// the mode.
void reset_hatch_step()
{
    // The step is written through a pointer, which must be valid whenever the mode is on. Outside
    // the mode it is left untouched.
    if (hatch_mode_on())
        *hatch_switch_work.step = 0;
}

// ---- The menu types -----------------------------------------------------------
// One record per menu type: its icons, its text menu and the line each
// entry opens it on, by the instrument's state where those vary, and what
// Enter on a text line and F1 in the hatch test mode do.

struct CursorLine {
    int32_t entry;
    int16_t line;
};

struct IconMenuKind {
    IconMenuType type;
    IconMenuContent content;
    const char* content_name;
    // A function rather than a fixed grid, so that the choice is made each time the menu is built
    // and follows the instrument's state at that moment.
    const IconGrid& (*icons)();
    const TextMenu& (*text)();
    // The line of the text menu each entry opens it on; line 0 for an
    // entry it does not hold.
    std::span<const CursorLine> (*cursor_lines)();
    bool leds_off;  // the key LEDs go off as it is built
    bool clears;  // the text menu's structure clears the display
    Line (*line)(int16_t line);  // Enter on a text line
    Line (*lube_line)(int16_t line);  // on the lubrication instrument; null: outside the menu
    void (*hatch_exit)();  // F1 in the hatch test mode; null: the menu stays
};

// Gives a constant grid or text menu the form of a function, so that menus without variants fit
// the same table columns as those that choose. V must be an object with static storage, as the
// reference outlives the call.
template <const auto& V>
constexpr const auto& fixed()
{
    return V;
}
// The same for the cursor lines. The arrays differ in length, and the span gives them one common
// type.
template <const auto& T>
constexpr std::span<const CursorLine> lines()
{
    return T;
}

// Main: back, settings, system information, route tree, the two survey
// lists and the messages; without a sensor the first three; in the hatch
// test mode its own.  The lubrication instrument's text lines are its own:
// work orders, unfinished orders, the functional test (no entry of its
// own), settings, system info.
constexpr int32_t main_icons[] = {Icon_Menu_Return1, Icon_Menu_setting2,           Icon_Menu_QORDA,  Icon_Menu_nodetree,
                                  Icon_Menu_survey,  Icon_Menu_conditional_survey, Icon_Menu_message};
constexpr int32_t main_no_sensor_icons[] = {Icon_Menu_Return1, Icon_Menu_setting2, Icon_Menu_QORDA};
constexpr int32_t hatch_main_icons[] = {Icon_Menu_setting2, Icon_Menu_QORDA, Icon_Menu_Start_Brisel_survey,
                                        Icon_Menu_View_Brisel_survey};
constexpr int32_t settings_icons[] = {Icon_Menu_Return,    Icon_Menu_Language, Icon_Menu_Time,   Icon_Menu_Lcd,
                                      Icon_Menu_PowerDown, Icon_Menu_Network,  Icon_Menu_Factory};
constexpr int32_t settings_no_network_icons[] = {Icon_Menu_Return, Icon_Menu_Language,  Icon_Menu_Time,
                                                 Icon_Menu_Lcd,    Icon_Menu_PowerDown, Icon_Menu_Factory};
constexpr int32_t signal_icons[] = {Icon_Menu_Static, Icon_Menu_Dynamic, Icon_Menu_Var_Mixer};
constexpr int32_t accel_signal_icons[] = {Icon_Menu_Static, Icon_Menu_Dynamic};
constexpr int32_t leak_icons[] = {
    Icon_Menu_Brisel_Back,  Icon_Menu_Brisel_OpenHatch_in,  Icon_Menu_Brisel_SpotLeak, Icon_Menu_Brisel_LinearLeak,
    Icon_Menu_Brisel_Drain, Icon_Menu_Brisel_OpenHatch_out, Icon_Menu_Brisel_Ventilo,  Icon_Menu_Brisel_LoadingPort};
constexpr int32_t hatch_survey_icons[] = {Icon_Menu_Survey_Back, Icon_Menu_Brisel_HoldHatch,
                                          Icon_Menu_Brisel_ViewSurvey, Icon_Menu_Brisel_SurveyEnd};
constexpr int32_t on_key_icons[] = {Icon_Menu_MeasMode, Icon_Menu_Brisel, Icon_Menu_Shutdown};
constexpr int32_t tank_mode_icons[] = {Icon_Menu_Qvk_Static, Icon_Menu_Qvk_Pseudo_Dynamic, Icon_Menu_Qvk_Dynamic};

// The x of the icons of a row.
constexpr int32_t ROW_OF_ONE[] = {48};
constexpr int32_t ROW_OF_TWO[] = {28, 68};
constexpr int32_t ROW_OF_THREE[] = {8, 48, 88};
constexpr int32_t ROW_OF_FOUR[] = {0, 32, 64, 96};
// A single row lies in the middle of the two.
constexpr int32_t SINGLE_ROW_Y = 16;

// Seven icons in rows of three and four: indices 0 to 2 stand at x 8, 48 and 88, indices 3 to 6 at
// x 0, 32, 64 and 96.
constexpr IconGrid main_grid{main_icons, ROW_OF_THREE, ROW_OF_FOUR};
constexpr IconGrid main_no_sensor_grid{main_no_sensor_icons, ROW_OF_THREE, {}, SINGLE_ROW_Y};
constexpr IconGrid hatch_main_grid{hatch_main_icons, ROW_OF_TWO, ROW_OF_TWO};
constexpr IconGrid settings_grid{settings_icons, ROW_OF_THREE, ROW_OF_FOUR};
constexpr IconGrid settings_no_network_grid{settings_no_network_icons, ROW_OF_THREE, ROW_OF_THREE};
constexpr IconGrid signal_grid{signal_icons, ROW_OF_ONE, ROW_OF_TWO};
constexpr IconGrid accel_signal_grid{accel_signal_icons, ROW_OF_TWO, {}, SINGLE_ROW_Y};
constexpr IconGrid leak_grid{leak_icons, ROW_OF_FOUR, ROW_OF_FOUR};
constexpr IconGrid hatch_survey_grid{hatch_survey_icons, ROW_OF_TWO, ROW_OF_TWO};
constexpr IconGrid on_key_grid{on_key_icons, ROW_OF_TWO, ROW_OF_ONE};
constexpr IconGrid tank_mode_grid{tank_mode_icons, ROW_OF_TWO, ROW_OF_ONE};
// The empty grid stands for an unknown menu type and for the tank modes on an instrument without
// the tank test. With no icons there is no highlight, and the arrow keys do nothing.
constexpr IconGrid no_grid{};
constexpr TextMenu no_text_menu{};

constexpr CursorLine main_lines[] = {{Icon_Menu_setting2, 1},           {Icon_Menu_QORDA, 2},
                                     {Icon_Menu_nodetree, 3},           {Icon_Menu_survey, 4},
                                     {Icon_Menu_conditional_survey, 5}, {Icon_Menu_message, 6}};
constexpr CursorLine hatch_main_lines[] = {
    {Icon_Menu_QORDA, 1}, {Icon_Menu_Start_Brisel_survey, 2}, {Icon_Menu_View_Brisel_survey, 3}};
constexpr CursorLine lube_main_lines[] = {
    {Icon_Menu_survey, 0}, {Icon_Menu_conditional_survey, 1}, {Icon_Menu_setting2, 3}, {Icon_Menu_QORDA, 4}};
constexpr CursorLine settings_lines[] = {{Icon_Menu_Language, 1},  {Icon_Menu_Time, 2},    {Icon_Menu_Lcd, 3},
                                         {Icon_Menu_PowerDown, 4}, {Icon_Menu_Network, 5}, {Icon_Menu_Factory, 6}};
// Without the network line the factory menu moves up to line 5.
constexpr CursorLine settings_no_network_lines[] = {{Icon_Menu_Language, 1}, {Icon_Menu_Time, 2},
                                                    {Icon_Menu_Lcd, 3},      {Icon_Menu_PowerDown, 4},
                                                    {Icon_Menu_Network, 5},  {Icon_Menu_Factory, 5}};
constexpr CursorLine signal_lines[] = {{Icon_Menu_Var_Mixer, 1}, {Icon_Menu_Dynamic, 2}};
constexpr CursorLine accel_signal_lines[] = {{Icon_Menu_Dynamic, 1}};
constexpr CursorLine leak_lines[] = {{Icon_Menu_Brisel_OpenHatch_in, 1}, {Icon_Menu_Brisel_OpenHatch_out, 2},
                                     {Icon_Menu_Brisel_SpotLeak, 3},     {Icon_Menu_Brisel_LinearLeak, 4},
                                     {Icon_Menu_Brisel_Drain, 5},        {Icon_Menu_Brisel_Ventilo, 6},
                                     {Icon_Menu_Brisel_LoadingPort, 7}};
constexpr CursorLine hatch_survey_lines[] = {
    {Icon_Menu_Brisel_HoldHatch, 1}, {Icon_Menu_Brisel_ViewSurvey, 2}, {Icon_Menu_Brisel_SurveyEnd, 3}};
constexpr CursorLine on_key_lines[] = {{Icon_Menu_Brisel, 1}, {Icon_Menu_Shutdown, 2}};
constexpr CursorLine tank_mode_lines[] = {{Icon_Menu_Qvk_Pseudo_Dynamic, 1}, {Icon_Menu_Qvk_Dynamic, 2}};

bool lubrication() { return hasDeviceVariant(DeviceVariant::LubricationInstrument); }
// Looks at both fields because the menu content is chosen before IconMenu_CreateMenu copies
// nav.preview_menu into nav.menu; until then nav.menu may still name the screen the user came
// from.
bool no_sensor_underneath() { return nav.menu == NoSensorMenu || nav.preview_menu == NoSensorMenu; }

// The lubrication instrument's icons are those of every instrument.
const IconGrid& main_menu_icons()
{
    // Choosing the icons also resets the hatch test's step, so this is not a pure query: calling
    // it at another time than while building the main menu would lose the step.
    reset_hatch_step();
    if (hatch_mode_on())
        return hatch_main_grid;
    return no_sensor_underneath() ? main_no_sensor_grid : main_grid;
}
const TextMenu& main_menu_text()
{
    // The lubrication instrument is tested first, so its lines win over the hatch test mode and
    // the missing sensor, and the step is not reset on this path.
    if (lubrication())
        return lube_main_text_menu;
    reset_hatch_step();
    if (hatch_mode_on())
        return hatch_main_text_menu;
    return no_sensor_underneath() ? no_sensor_main_text_menu : main_text_menu;
}
std::span<const CursorLine> main_menu_lines()
{
    if (lubrication())
        return lube_main_lines;
    // Arrays of different lengths have no common type for the conditional operator, so one side is
    // turned into a span explicitly.
    return hatch_mode_on() ? std::span<const CursorLine>(hatch_main_lines) : main_lines;
}
const IconGrid& settings_menu_icons() { return sensor_group_absent() ? settings_no_network_grid : settings_grid; }
const TextMenu& settings_menu_text()
{
    return sensor_group_absent() ? settings_no_network_text_menu : settings_text_menu;
}
std::span<const CursorLine> settings_menu_lines()
{
    return sensor_group_absent() ? std::span<const CursorLine>(settings_no_network_lines) : settings_lines;
}
const IconGrid& tank_mode_menu_icons() { return hasDeviceVariant(DeviceVariant::TankTest) ? tank_mode_grid : no_grid; }

// One row per type, in the field order of IconMenuKind. The last three pointers are Enter on a
// text line, Enter on the lubrication instrument, and F1 in the hatch test mode; of these the
// first is set in each row and the other two may be null. The signal menus, for example, have null
// for both.
constexpr IconMenuKind menu_kinds[] = {
    {MENU_TYPE_MAIN, MainSMenu, "MainSMenu", main_menu_icons, main_menu_text, main_menu_lines, false, true, main_line,
     lube_main_line, nullptr},
    {MENU_TYPE_SETTINGS, settingsSMenu, "settingsSMenu", settings_menu_icons, settings_menu_text, settings_menu_lines,
     false, false, settings_line, settings_line, hatch_main_menu},
    {MENU_TYPE_SIGNAL, ModeSMenu, "ModeSMenu", fixed<signal_grid>, fixed<signal_text_menu>, lines<signal_lines>, false,
     false, signal_line, nullptr, nullptr},
    {MENU_TYPE_ACCEL_SIGNAL, ModeSMenu1, "ModeSMenu1", fixed<accel_signal_grid>, fixed<accel_signal_text_menu>,
     lines<accel_signal_lines>, false, false, accel_signal_line, nullptr, nullptr},
    {MENU_TYPE_HATCH_LEAK, Brisel_Leak_SMenu, "Brisel_Leak_SMenu", fixed<leak_grid>, fixed<leak_text_menu>,
     lines<leak_lines>, false, false, hatch_leak_line, nullptr, back_to_the_screen_underneath},
    {MENU_TYPE_HATCH_SURVEY, Brisel_survey_SMenu, "Brisel_survey_SMenu", fixed<hatch_survey_grid>,
     fixed<hatch_survey_text_menu>, lines<hatch_survey_lines>, true, false, hatch_survey_line, nullptr,
     back_to_the_screen_underneath},
    {MENU_TYPE_ON_KEY, Brisel_Mode_SMenu, "Brisel_Mode_SMenu", fixed<on_key_grid>, fixed<on_key_text_menu>,
     lines<on_key_lines>, false, false, on_key_line, nullptr, nullptr},
    {MENU_TYPE_TANK_MODE, QvkModeSMenu, "QvkModeSMenu", tank_mode_menu_icons, fixed<tank_mode_text_menu>,
     lines<tank_mode_lines>, false, false, tank_mode_line, nullptr, nullptr},
};

const IconMenuKind* kind_of_type(int type)
{
    for (const IconMenuKind& k : menu_kinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

const IconMenuKind* kind_of_content(int32_t content)
{
    for (const IconMenuKind& k : menu_kinds)
        if (k.content == content)
            return &k;
    return nullptr;
}

const char* content_name(int32_t content)
{
    const IconMenuKind* k = kind_of_content(content);
    return k != nullptr ? k->content_name : "";
}

int16_t first_active_line(int Menu_type, int32_t cursor)
{
    const IconMenuKind* k = kind_of_type(Menu_type);
    if (k == nullptr)
        return 0;
    for (const CursorLine& c : k->cursor_lines())
        if (c.entry == cursor)
            return c.line;
    return 0;
}

void trace_text_enter(const char* function, int line)
{
    // The name and line number come from the caller, so the trace shows which Enter routine ran.
    if (iconmenu_debug_level == ICONMENU_TRACE_LEVEL)
        printf("%s.%s.%d.%s: ScrollLine: %d\n", "gui/IconMenu", function, line, content_name(iconmenu_content),
               GuiLib_ScrollActiveLine);
}

bool IconMenu_HandleBtnEnter_Text()
{
    trace_text_enter(__func__, __LINE__);
    // Read before the action, because the action may build another menu and move the active line.
    const int16_t line = GuiLib_ScrollActiveLine;
    const IconMenuKind* k = kind_of_content(iconmenu_content);
    return text_enter_done(__func__, line, k != nullptr ? k->line(line) : Line::NotBuilt);
}

bool IconMenu_HandleBtnEnter_LUBE_Text()
{
    trace_text_enter(__func__, __LINE__);
    const int16_t line = GuiLib_ScrollActiveLine;
    const IconMenuKind* k = kind_of_content(iconmenu_content);
    // Menus without lubrication lines of their own answer Outside: the message is printed and the
    // menu stays. Only the main and settings menus have such lines.
    return text_enter_done(__func__, line, k != nullptr && k->lube_line ? k->lube_line(line) : Line::Outside);
}

}  // namespace

// Gives 0 for an empty layout, which keeps iconmenu_selected from being used as an index into
// icons that do not exist.
int32_t IconMenu_SelectedEntry() { return iconmenu_layout.count > 0 ? iconmenu_layout.icons[iconmenu_selected] : 0; }

void create_Icon_menu_content(int Menu_type)
{
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("IN: %s(Menu_type: %d)\n", __func__, Menu_type);
    const IconMenuKind* k = kind_of_type(Menu_type);
    if (k != nullptr && k->leds_off)
        kbled_off();
    // An unknown type still replaces the layout, with an empty one, so the icons of the previous
    // menu cannot be selected any more.
    set_layout(k != nullptr ? k->icons() : no_grid);
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("OUT: %s: %d icons\n", __func__, iconmenu_layout.count);
}

void create_Text_menu_content(int Menu_type)
{
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("IN: %s(Menu_type: %d)\n", __func__, Menu_type);
    const IconMenuKind* k = kind_of_type(Menu_type);
    if (k != nullptr && k->leds_off)
        kbled_off();
    // For an unknown type the content is 0 and the list empty: nothing is drawn and Enter finds no
    // record, so the menu stays.
    iconmenu_content = k != nullptr ? k->content : 0;
    text_menu = k != nullptr ? k->text() : no_text_menu;
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("OUT: %s: content %d, %d lines\n", __func__, iconmenu_content, text_menu.count);
}

namespace {

// The icons on their background, the selection highlighted.
void draw_icon_menu()
{
    GuiLib_PresentStructure(GuiStruct_IconMenuBackground, 0, 1);
    // The entry number is also the glyph code in the icon font, so one value both draws the icon
    // and chooses its action.
    for (int i = 0; i < iconmenu_layout.count; ++i)
        GuiLib_PutGlyph(icon_x(i), icon_y(i), ICONMENU_FONT, static_cast<uint8_t>(iconmenu_layout.icons[i]), 1);
    // The icons were just drawn without a highlight. If the flag stayed set, the cursor routine
    // would first invert the old position and leave a second box highlighted.
    drawn.highlight_drawn = false;
    IconMenu_DrawCursor();
}

void draw_text_menu(int16_t active_line)
{
    if (text_menu.count == 0)
        return;
    // The list is set up before its structure is presented, since the structure contains the list
    // and needs the line callback, the count and the active line.
    GuiLib_ScrollSetup(text_menu_draw_line, text_menu.count, active_line);
    // Reads iconmenu_type, so that has to be set before a text menu is drawn.
    const IconMenuKind* k = kind_of_type(iconmenu_type);
    GuiLib_PresentStructure(text_menu.structure, -1, k != nullptr && k->clears ? 1 : 0);
}

}  // namespace

void IconMenu_Redraw()
{
    GuiLib_ClearLcd();
    // Draws from the stored layout or list without choosing the content again: the selection or
    // active line is kept, and nav and the hatch test's step stay as they are.
    if (icon_style())
        draw_icon_menu();
    else
        draw_text_menu(GuiLib_ScrollActiveLine);
    GuiLib_RefreshScreen();
}

void IconMenu_CreateMenu(int Menu_type, int Menu_cursor, uint8_t Menu_style)
{
    printf("IN: %s(Menu_type: %d, Menu_cursor: %d, Menu_style: %d)  menu:%d  smenu:%d preview_menu:%d\n", __func__,
           Menu_type, Menu_cursor, Menu_style, static_cast<int>(nav.menu), nav.smenu,
           static_cast<int>(nav.preview_menu));
    // Detection, volume and the sonar event are stopped before the menu is drawn, whichever menu
    // is asked for.
    detection_work.stop();
    DisableVolume();
    GuiLib_ClearLcd();
    (void)stop_event(EVENT_SONAR);
    iconmenu_type = Menu_type;
    drawn.menu_style = Menu_style;
    // The hook runs before the content is chosen, and only for the main menu in the hatch test
    // mode.
    if (Menu_type == MENU_TYPE_MAIN && hatch_mode_on() && hatch_menu_work.main_menu_built)
        hatch_menu_work.main_menu_built();
    // Keeps the sub-screen to return to. When one menu opens another, nav.smenu may be IconSMenu,
    // as on F1 from the hatch test's settings; storing that would lose the real screen underneath,
    // and leaving the menu would lead back to a menu.
    if (nav.smenu != IconSMenu)
        nav.preview_smenu = nav.smenu;

    if (icon_style()) {
        create_Icon_menu_content(Menu_type);
        // The default if the cursor names no icon of this menu. Once a match above index 0 is
        // found, the second condition keeps it. Icon_Menu_setting2 gives index 1 in the normal
        // main menu and 0 in the hatch test mode's.
        iconmenu_selected = 0;
        for (int i = 0; i < iconmenu_layout.count; ++i)
            if (iconmenu_layout.icons[i] == Menu_cursor && iconmenu_selected == 0)
                iconmenu_selected = i;
        draw_icon_menu();
    } else {
        create_Text_menu_content(Menu_type);
        draw_text_menu(first_active_line(Menu_type, Menu_cursor));
    }

    // Done after the content is built, because no_sensor_underneath still needs the old nav.menu.
    // From here nav.menu is the screen underneath, which the mode entries reopen, and nav.smenu
    // says that a menu lies over it.
    nav.menu = nav.preview_menu;
    nav.smenu = IconSMenu;
    GuiLib_RefreshScreen();
    if (iconmenu_debug_level >= 1 && iconmenu_debug_level <= 999)
        printf("OUT: %s: [menu: %d, smenu: %d, preview_menu: %d, Menu_cursor: %d]\n", __func__,
               static_cast<int>(nav.menu), nav.smenu, static_cast<int>(nav.preview_menu), Menu_cursor);
}

void CreateMainMenu(int cursor)
{
    key_lock = 1;
    // The user's setting decides between text and icons: 0 gives the text list, any other value
    // the icons.
    IconMenu_CreateMenu(MENU_TYPE_MAIN, cursor, user_menu_style);
}

void CreateSettingsMenu(int cursor)
{
    key_lock = 1;
    IconMenu_CreateMenu(MENU_TYPE_SETTINGS, cursor, user_menu_style);
}

void IconMenu_HandleBtnEnter()
{
    // Kept so that a key without effect leaves nav as it was.
    const SMenuId shown = nav.smenu;
    // The actions read nav.smenu as the sub-screen underneath, both for the return target and when
    // they open the next menu, so it is put back before they run and not after.
    nav.smenu = nav.preview_smenu;
    bool acted = false;
    // Icons come first: the lubrication instrument uses the common icon routine and has its own
    // only for text.
    if (icon_style()) {
        acted = IconMenu_HandleBtnEnter_Icon();
    } else if (hasDeviceVariant(DeviceVariant::LubricationInstrument)) {
        acted = IconMenu_HandleBtnEnter_LUBE_Text();
    } else {
        acted = IconMenu_HandleBtnEnter_Text();
    }
    // The menu stays on show: the keys stay with it.
    if (!acted)
        nav.smenu = shown;
}

void Exit_icon_menu()
{
    // In the hatch test mode the mode's main and ON-key menus stay; its
    // leak and survey menus go back to the screen underneath, the settings
    // to the mode's main menu.
    if (hatch_mode_on()) {
        // Uses the type of the menu on show. A null hatch_exit, as for the main and ON-key menus,
        // means that F1 does nothing in this mode.
        const IconMenuKind* k = kind_of_type(iconmenu_type);
        if (k != nullptr && k->hatch_exit != nullptr)
            k->hatch_exit();
        return;
    }
    if (hasDeviceVariant(DeviceVariant::LubricationInstrument)) {
        CreateMainMenu(Icon_Menu_survey);
        return;
    }
    // Needed before the call below, which takes the return target from nav.smenu; at this point it
    // still names the menu.
    nav.smenu = nav.preview_smenu;
    back_to_screen_underneath();
}

void IconMenuBtnFuction2Down() { printf("%s Entering\n", __func__); }

void IconMenu_HandleBtnLeft()
{
    // Left and right follow the selection order across the rows and stop at the ends. With rows of
    // 3 and 4, right from index 2 goes to index 3, the first icon of the lower row.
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
        // Keeps the column if the lower row has it, else takes that row's first icon. In the main
        // menu index 1 goes to 3 + 1 = 4; in the ON-key menu, with rows of 2 and 1, index 1 goes
        // to 2 + 0 = 2.
        select(l.row_count[0] + (column < l.row_count[1] ? column : 0));
    } else {
        // From the lower row, or with a single row, down jumps to the last icon.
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
        // Keeps the column, or takes the last icon of a shorter upper row: in the main menu index
        // 6 is column 3, which row 0 lacks, so the selection goes to index 2.
        select(column < l.row_count[0] ? column : l.row_count[0] - 1);
    } else {
        // Already in the upper row, up jumps to the first icon.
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
    // Adding to an int16_t gives an int; these helpers turn the sum back into the coordinate type
    // the drawing calls take.
    auto X = [x](int d) { return static_cast<int16_t>(x + d); };
    auto Y = [y](int d) { return static_cast<int16_t>(y + d); };
    // The frame covers 32 by 32 pixels, offsets 0 to 31. The four diagonals cut the corners by two
    // pixels, and the straight edges run from 2 to 29 to meet them. For x = 48 the right edge lies
    // at 79.
    GuiLib_DrawLine(X(0), Y(2), X(2), Y(0), colour);
    GuiLib_DrawLine(X(29), Y(0), X(31), Y(2), colour);
    GuiLib_DrawLine(X(0), Y(29), X(2), Y(31), colour);
    GuiLib_DrawLine(X(29), Y(31), X(31), Y(29), colour);
    GuiLib_DrawHorizontalLine(X(2), X(29), Y(0), colour);
    GuiLib_DrawHorizontalLine(X(2), X(29), Y(31), colour);
    GuiLib_DrawVerticalLine(X(0), Y(2), Y(29), colour);
    GuiLib_DrawVerticalLine(X(31), Y(2), Y(29), colour);
}

// ---- The menus as screens ------------------------------------------------------
namespace {

constexpr const char* NAVIGATE = "NavigateMenu";
// A cursor that names no entry: the settings menu opens on its first line.
constexpr int SETTINGS_FIRST_LINE = 2;

void main_navigate()
{
    if (navigate_trace())
        printf("Navigating Main\n");
    const int16_t line = GuiLib_ScrollActiveLine;
    switch (line) {
    case 0: CreateSettingsMenu(SETTINGS_FIRST_LINE); break;
    case 1: (void)Screen_Open(SystemInfo1Screen, 0); break;
    case 2: (void)Screen_Open(NodeTreeMenu, 1); break;
    case 3: (void)Screen_Open(SurveyListMenu, 0); break;
    case 4: (void)Screen_Open(SurveyListMenu, 1); break;
    // Builds the main menu again as a text list, whatever the user's menu style is.
    case 6: IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_setting, 0); break;
    case 5: break;
    default: printf("%s: unhandled scroll line %d for Main.\n", NAVIGATE, line); break;
    }
}

void main_f1()
{
    // The old menu is restored first and the key is then reported as unhandled, so that report is
    // made with the restored screen in place. F3 works the same way.
    BackToOldMenu();
    Screen_Unhandled(ScreenKeyF1);
}

void main_f3()
{
    BackToOldMenu();
    Screen_Unhandled(ScreenKeyF3);
}

void settings_navigate()
{
    if (navigate_trace())
        printf("Navigating Settings\n");
    const int16_t line = GuiLib_ScrollActiveLine;
    switch (line) {
    case 1: (void)Screen_Open(LanguageMenu, 0); break;
    case 2: TimeDate_CreateMenu(); break;
    case 3: (void)Screen_Open(LcdMenu, 0); break;
    case 4: (void)Screen_Open(PowerDownMenu, 0); break;
    case 5: (void)Screen_Open(NetworkMenu, 0); break;
    case 6: (void)Screen_Open(FactoryMenu, 0); break;
    case 0: break;
    default: printf("%s: unhandled scroll line %d for Navigating Settings.\n", NAVIGATE, line); break;
    }
}

}  // namespace

// A const object at namespace scope is local to its source file unless declared extern; without
// the word the record could not be named from outside.
extern const ScreenRecord main_menu_screen = {
    .menu = MainMenu,
    .name = "Main",
    .keys = {.f1 = main_f1, .f2 = BackToOldMenu, .f3 = main_f3},
    .navigate = main_navigate,
};

extern const ScreenRecord settings_menu_screen = {
    .menu = SettingsMenu,
    .name = "Settings",
    .keys = {.f1 = SettingsMenu_HandleBtnFunction1},
    .navigate = settings_navigate,
};

void IconMenu_Reset()
{
    // Puts the variables back to their starting values without drawing anything or touching nav.
    // The debug level is left as it was set.
    iconmenu_layout = IconMenuLayout{};
    iconmenu_type = 1;
    iconmenu_selected = 0;
    iconmenu_content = 0;
    // Also forgets the highlight, so the next cursor drawing does not invert a box of a picture
    // that is gone, and sets the style to text.
    drawn = MenuDrawn{};
    text_menu = TextMenu{};
}
