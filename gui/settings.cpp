// settings.cpp: the LCD, network, power-down and language screens.
#include "gui/settings.h"

#include "core/process.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/lcd_bar.h"
#include "display/lcd_properties.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "gui_vars.h"

#include <cstdio>

int settings_debug_level = 0;

namespace {

constexpr int CONTRAST_MAX = 100, CONTRAST_MIN = 0;
constexpr int BACKLIGHT_MAX = 100, BACKLIGHT_MIN = 10;
constexpr int POWERDOWN_MAX = 100, POWERDOWN_MIN = 0;
constexpr int FIELD_CONTRAST = 0, FIELD_BACKLIGHT = 1, FIELD_STYLE = 2;
constexpr int FIELD_LAN_ENABLED = 8;
constexpr uint8_t STYLE_TEXT = 0, STYLE_ICON = 1;
constexpr uint16_t LABEL_FONT = 4;
constexpr uint8_t LABEL_SPACING = 2;
constexpr int LABEL_GAP = 3;
constexpr int16_t LANGUAGE_LINES = 6, LUBE_LANGUAGE_LINES = 7;

bool debug() { return settings_debug_level > 1; }

void show_style()
{
    guivar_set_text(
        GuiVar_MenuStyleText,
        GuiLib_StructureText(GuiVar_GraphicModeSelect != 0 ? GuiText_MenuStyleIconMenus : GuiText_MenuStyleTextMenus));
}

void show_lan_enabled()
{
    guivar_set_text(GuiVar_LanEnabledText,
                    GuiLib_StructureText(GuiVar_StringOnOff != 0 ? GuiText_LanOn : GuiText_LanOff));
}

void show_powerdown_text(bool off)
{
    guivar_set_text(GuiVar_PowerDownText, off ? GuiLib_StructureText(GuiText_NoAutoPowerDown) : "");
}

// The settings the program uses while it runs follow their screen at once.
void take_style()
{
    user_menu_style = GuiVar_GraphicModeSelect;
    show_style();
}

void take_powerdown() { AutoPowerDown = GuiVar_AutoPowerDown; }

void set_style(int direction)
{
    if (hasDeviceVariant(DeviceVariant::SensorGroup1Absent))
        GuiVar_GraphicModeSelect = STYLE_TEXT;
    else if (hasDeviceVariant(DeviceVariant::SensorGroup2Absent))
        GuiVar_GraphicModeSelect = STYLE_ICON;
    else
        GuiVar_GraphicModeSelect = direction > 0 ? STYLE_ICON : STYLE_TEXT;
    take_style();
}

void lcd_step(int direction)
{
    switch (GuiLib_ActiveCursorFieldNo) {
    case FIELD_CONTRAST: {
        int c = GuiVar_Contrast + direction;
        c = c > CONTRAST_MAX ? CONTRAST_MAX : c < CONTRAST_MIN ? CONTRAST_MIN : c;
        GuiVar_Contrast = static_cast<uint8_t>(c);
        (void)lcd_set_contrast(GuiVar_Contrast);
        break;
    }
    case FIELD_BACKLIGHT: {
        int b = GuiVar_BacklightTime + direction;
        b = b > BACKLIGHT_MAX ? BACKLIGHT_MAX : b < BACKLIGHT_MIN ? BACKLIGHT_MIN : b;
        GuiVar_BacklightTime = static_cast<int8_t>(b);
        break;
    }
    case FIELD_STYLE: set_style(direction); break;
    default: break;
    }
    GuiLib_RefreshScreen();
}

uint8_t* network_byte(int field)
{
    uint8_t* const bytes[8] = {&GuiVar_LanIp1,      &GuiVar_LanIp2,      &GuiVar_LanIp3,      &GuiVar_LanIp4,
                               &GuiVar_LanGateway1, &GuiVar_LanGateway2, &GuiVar_LanGateway3, &GuiVar_LanGateway4};
    return field >= 0 && field < 8 ? bytes[field] : nullptr;
}

void network_step(int direction)
{
    const int field = GuiLib_ActiveCursorFieldNo;
    if (uint8_t* b = network_byte(field)) {
        *b = static_cast<uint8_t>(*b + direction);  // modulo 256
    } else if (field == FIELD_LAN_ENABLED) {
        GuiVar_StringOnOff = GuiVar_StringOnOff != 0 ? 0 : 1;
        show_lan_enabled();
        if (debug())
            printf("GuiVar_StringOnOff = %d\n", GuiVar_StringOnOff);
    }
    GuiLib_RefreshScreen();
}

// A step that changes the minutes clears the "No auto power down" text
// (shown again by Left or the next opening); Down at 0 changes nothing and
// keeps it.
void powerdown_step(int direction)
{
    int m = GuiVar_AutoPowerDown + direction;
    m = m > POWERDOWN_MAX ? POWERDOWN_MAX : m < POWERDOWN_MIN ? POWERDOWN_MIN : m;
    const bool changed = m != GuiVar_AutoPowerDown;
    GuiVar_AutoPowerDown = static_cast<uint8_t>(m);
    take_powerdown();
    if (changed)
        show_powerdown_text(false);
    GuiLib_UpdateScreen();
    lcd_page7_bar_update(GuiVar_AutoPowerDown);
    GuiLib_HandToLcd();
}

void show(uint16_t structure, MenuId menu, int16_t cursor_field)
{
    GuiLib_PresentStructure(structure, cursor_field, 1);
    nav.menu = menu;
    GuiLib_RefreshScreen();
}

void present(uint16_t structure, MenuId menu)
{
    key_lock = 1;
    show(structure, menu, 0);
}

// A covered editor again as it was: its values as they are, the field that
// was active (the first when none was).
int16_t covered_field() { return Screen_CoveredCursorField() >= 0 ? Screen_CoveredCursorField() : 0; }

void language_line(int16_t line) { guivar_set_text(GuiVar_MenuLine, LanguageMenu_LineText(line)); }

int16_t language_lines()
{
    return hasDeviceVariant(DeviceVariant::LubricationInstrument) ? LUBE_LANGUAGE_LINES : LANGUAGE_LINES;
}

}  // namespace

void LcdMenu_CreateMenu()
{
    show_style();
    present(GuiStruct_LcdMenu, LcdMenu);
}

void LcdMenu_HandleBtnUp() { lcd_step(+1); }
void LcdMenu_HandleBtnDown() { lcd_step(-1); }

void LcdMenu_HandleBtnEnter()
{
    if (debug()) {
        printf("contrast = %d\n", GuiVar_Contrast);
        printf("backlight timeout = %d\n", GuiVar_BacklightTime);
    }
    lcd_restore_backlight();
    CreateSettingsMenu(Icon_Menu_Lcd);
}

void NetworkMenu_CreateMenu()
{
    GuiVar_NetworkLabelOffset =
        static_cast<uint8_t>(GuiLib_TextWidthPixels(GuiLib_StructureText(GuiText_LanEnabledLabel),
                                                    GuiLib_FontRecord(LABEL_FONT), LABEL_SPACING) +
                             LABEL_GAP);
    show_lan_enabled();
    present(GuiStruct_NetworkMenu, NetworkMenu);
}

void NetworkMenu_HandleBtnUp() { network_step(+1); }
void NetworkMenu_HandleBtnDown() { network_step(-1); }

void PowerDownMenu_CreateMenu()
{
    show_powerdown_text(GuiVar_AutoPowerDown == 0);
    present(GuiStruct_PowerDownMenu, PowerDownMenu);
    lcd_page7_bar_init(POWERDOWN_MIN, GuiVar_AutoPowerDown, POWERDOWN_MAX);
}

void PowerDownMenu_HandleBtnUp() { powerdown_step(+1); }
void PowerDownMenu_HandleBtnDown() { powerdown_step(-1); }

void PowerDownMenu_HandleBtnLeft()
{
    GuiVar_AutoPowerDown = 0;
    take_powerdown();
    show_powerdown_text(true);
    GuiLib_UpdateScreen();
    lcd_page7_bar_update(0);
    GuiLib_HandToLcd();
}

const char* LanguageMenu_LineText(int16_t line)
{
    if (line < 0 || line >= language_lines())
        return "";
    return GuiLib_StructureText(GuiStruct_LanguageNames, static_cast<uint16_t>(line));
}

namespace {

void show_language_list(int16_t line)
{
    GuiLib_ScrollSetup(language_line, language_lines(), line);
    GuiLib_PresentStructure(GuiStruct_LanguageMenu, -1, 1);
    nav.menu = LanguageMenu;
    GuiLib_RefreshScreen();
}

}  // namespace

void LanguageMenu_CreateMenu()
{
    key_lock = 1;
    show_language_list(0);
}

namespace {

constexpr const char* NAVIGATE = "NavigateMenu";

// Lines 0 to 5 are languages 0 to 5; 6 and 8 language 6; 7, 9, 10, 11 language 7.
constexpr int16_t language_of_line[12] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 7, 7};

void select_language(const char* unhandled, const char* function)
{
    const int16_t line = GuiLib_ScrollActiveLine;
    if (line >= 0 && line < 12)
        GuiLib_SelectLanguage(language_of_line[line]);
    else
        printf(unhandled, function, line);
    CreateSettingsMenu(Icon_Menu_Language);
}

void language_enter()
{
    select_language("ERROR: %s: unhandled scroll line %d for LanguageMenu.\n", "Gui_HandleBtnEnterDown");
}

void language_navigate()
{
    if (navigate_trace())
        printf("Navigating LanguageMenu\n");
    select_language("%s: unhandled scroll line %d for LanguageMenu.\n", NAVIGATE);
}

void back_to_language() { CreateSettingsMenu(Icon_Menu_Language); }
void back_to_network() { CreateSettingsMenu(Icon_Menu_Network); }
void back_to_powerdown() { CreateSettingsMenu(Icon_Menu_PowerDown); }

void network_navigate()
{
    if (navigate_trace()) {
        printf("LAN ip = %d.%d.%d.%d\n", GuiVar_LanIp1, GuiVar_LanIp2, GuiVar_LanIp3, GuiVar_LanIp4);
        printf("Lan %s\n", GuiVar_StringOnOff != 0 ? "enabled" : "disabled");
    }
    back_to_network();
}

void lcd_navigate()
{
    if (navigate_trace())
        printf("powerdown timeout = %d\n", GuiVar_AutoPowerDown);
    LcdMenu_HandleBtnEnter();
    CreateSettingsMenu(Icon_Menu_PowerDown);
}

void powerdown_navigate()
{
    if (navigate_trace())
        printf("powerdown timeout = %d\n", GuiVar_AutoPowerDown);
    back_to_powerdown();
}

void previous_field() { (void)GuiLib_CursorPreviousField(); }
void next_field() { (void)GuiLib_CursorNextField(); }

void open_language(int64_t) { LanguageMenu_CreateMenu(); }

void redraw_language()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    show_language_list(line >= 0 && line < language_lines() ? line : 0);
}
void redraw_network() { show(GuiStruct_NetworkMenu, NetworkMenu, covered_field()); }
void redraw_lcd()
{
    show_style();
    show(GuiStruct_LcdMenu, LcdMenu, covered_field());
}
// The "No auto power down" text stays as it was shown.
void redraw_powerdown()
{
    show(GuiStruct_PowerDownMenu, PowerDownMenu, covered_field());
    lcd_page7_bar_init(POWERDOWN_MIN, GuiVar_AutoPowerDown, POWERDOWN_MAX);
    GuiLib_HandToLcd();
}
void open_network(int64_t) { NetworkMenu_CreateMenu(); }
void open_lcd(int64_t) { LcdMenu_CreateMenu(); }
void open_powerdown(int64_t) { PowerDownMenu_CreateMenu(); }

}  // namespace

extern const ScreenRecord language_menu_screen = {
    .menu = LanguageMenu,
    .name = "LanguageMenu",
    .keys = {.enter = language_enter, .f1 = back_to_language},
    .navigate = language_navigate,
    .open = open_language,
    .redraw = redraw_language,
};

extern const ScreenRecord network_menu_screen = {
    .menu = NetworkMenu,
    .name = "Network",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys = {.enter = back_to_network,
             .up = NetworkMenu_HandleBtnUp,
             .down = NetworkMenu_HandleBtnDown,
             .left = previous_field,
             .right = next_field,
             .f1 = back_to_network},
    .navigate = network_navigate,
    .open = open_network,
    .redraw = redraw_network,
};

extern const ScreenRecord lcd_menu_screen = {
    .menu = LcdMenu,
    .name = "LcdMenu",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys = {.enter = LcdMenu_HandleBtnEnter,
             .up = LcdMenu_HandleBtnUp,
             .down = LcdMenu_HandleBtnDown,
             .left = previous_field,
             .right = next_field,
             .f1 = LcdMenu_HandleBtnEnter},
    .navigate = lcd_navigate,
    .open = open_lcd,
    .redraw = redraw_lcd,
};

extern const ScreenRecord powerdown_menu_screen = {
    .menu = PowerDownMenu,
    .name = "PowerDownMenu",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys = {.enter = back_to_powerdown,
             .up = PowerDownMenu_HandleBtnUp,
             .down = PowerDownMenu_HandleBtnDown,
             .left = PowerDownMenu_HandleBtnLeft,
             .f1 = back_to_powerdown},
    .navigate = powerdown_navigate,
    .open = open_powerdown,
    .redraw = redraw_powerdown,
};
