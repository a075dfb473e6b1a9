// FunctionMenu.cpp: the function-key bar.
#include "gui/FunctionMenu.h"

#include "core/process.h"
#include "core/userparams.h"
#include "display/font.h"
#include "display/lcd.h"
#include "display/structure.h"
#include "drivers/dds.h"
#include "drivers/recording.h"
#include "drivers/rpm.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "hatch/briselstate.h"
#include "measure/channels.h"
#include "measure/sensorus.h"
#include "route/surveystate.h"

#include <cstdio>

uint8_t IconFunctionDisplay[3] = {FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_BLANK};
int escape_request = 0;
int battery_logger_running = 0;

namespace {

// A survey runs; the lubrication assistant runs from a survey point; a
// hatch-test measurement step is under way; socket 2 holds a usable sensor.
bool survey() { return survey_active == 1; }
bool hatch_step() { return briselsurvey > 0; }
bool lube_run() { return tallowin_survey_active == 1; }
bool socket2_sensor() { return sensor2_active != 0; }

bool lubrication() { return hasDeviceVariant(DeviceVariant::LubricationInstrument); }
uint8_t supply() { return rpm_sensor_off ? FKEY_SUPPLY_ON : FKEY_SUPPLY_OFF; }
uint8_t logger() { return battery_logger_running ? FKEY_LOGGER_STOP : FKEY_LOGGER_START; }

void set(uint8_t f1, uint8_t f2, uint8_t f3)
{
    IconFunctionDisplay[0] = f1;
    IconFunctionDisplay[1] = f2;
    IconFunctionDisplay[2] = f3;
}

void choose(int context)
{
    switch (context) {
    case 1:
        if (survey())
            set(FKEY_BACK_TO_SURVEY, hatch_step() || lube_run() ? FKEY_BLANK : FKEY_ALARMS, FKEY_BLANK);
        else if (hatch_step())
            set(FKEY_BACK_TO_SURVEY, FKEY_BLANK, FKEY_BLANK);
        else
            set(FKEY_SWITCH_SENSOR, FKEY_SIGNAL_MODE, FKEY_SETTINGS);
        break;
    case 2: case 9:
        set(FKEY_MIXER_DOWN, FKEY_SIGNAL_MODE, FKEY_MIXER_UP);
        break;
    case 3:
        if (survey())
            set(FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_BLANK);
        else
            set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_SETTINGS);
        break;
    case 5:
        if (lubrication())
            set(FKEY_BLANK, FKEY_BLANK, FKEY_BLANK);
        else if (survey())
            set(FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_BLANK);
        else
            set(FKEY_SWITCH_SENSOR, FKEY_SIGNAL_MODE, FKEY_SETTINGS);
        break;
    case 6: set(FKEY_CURSOR_MODE, FKEY_SIGNAL_MODE, FKEY_SETTINGS); break;
    case 7:
        if (survey())
            set(FKEY_BACK_TO_SURVEY, supply(), FKEY_ALARMS);
        else
            set(FKEY_SWITCH_SENSOR, supply(), FKEY_BLANK);
        break;
    case 8: set(FKEY_ENTER, FKEY_RELOAD, FKEY_BACK); break;
    case 10: set(FKEY_BACK, FKEY_BLANK, FKEY_ENTER); break;
    case 11: set(FKEY_BACK, lube_run() ? FKEY_BLANK : FKEY_ALARMS, FKEY_NARRATIVES); break;
    case 12: set(FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_BLANK); break;
    case 13: set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_RECORD); break;
    case 14: set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_CANCEL); break;
    case 15: set(FKEY_BLANK, FKEY_BLANK, FKEY_CANCEL); break;
    case 16: set(FKEY_BACK, FKEY_INDICATOR_1, FKEY_BLANK); break;
    case 17: case 29: set(FKEY_BACK, FKEY_BLANK, FKEY_BLANK); break;
    case 18: set(FKEY_BACK, FKEY_INDICATOR_2, FKEY_BLANK); break;
    case 19: set(FKEY_BACK, FKEY_INDICATOR_3, FKEY_BLANK); break;
    case 20: set(FKEY_BACK, FKEY_INDICATOR_3, FKEY_INDICATOR_0); break;
    case 21: set(FKEY_BACK, FKEY_INDICATOR_3, FKEY_NONE); break;
    case 22:
        if (survey())
            set(FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_SETTINGS);
        else
            set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_SETTINGS);
        break;
    case 23: set(FKEY_SWITCH_SENSOR, FKEY_SIGNAL_MODE, FKEY_SETTINGS); break;
    case 24:
        if (survey())
            set(FKEY_BACK_TO_SURVEY, supply(), FKEY_ALARMS);
        else
            set(FKEY_SWITCH_SENSOR, supply(), FKEY_SETTINGS);
        break;
    case 25: set(FKEY_SWITCH_SENSOR, supply(), FKEY_BLANK); break;
    case 26: set(FKEY_BLANK, FKEY_NARRATIVES, FKEY_BLANK); break;
    case 27: set(FKEY_BACK, logger(), FKEY_BLANK); break;
    case 28: set(survey() ? FKEY_BACK_TO_SURVEY : FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_BLANK); break;
    case 30: set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_SETTINGS); break;
    case 31: {
        uint8_t f1 = socket2_sensor() && !survey() ? FKEY_SWITCH_SENSOR : FKEY_BACK;
        if (nav.menu == TempMenu)
            set(f1, supply(), FKEY_SETTINGS);
        else if (survey())
            set(f1, FKEY_BLANK, FKEY_BLANK);
        else
            set(f1, FKEY_BACK, FKEY_BLANK);
        break;
    }
    case 4:
    default:
        set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_BLANK);
        break;
    }
}

void draw()
{
    for (int i = 0; i < 3; ++i) {
        uint8_t code = IconFunctionDisplay[i];
        if (i == 0 && code == FKEY_BACK_TO_SURVEY)
            code = FKEY_BACK;
        GuiLib_PutGlyph(FUNCTION_KEY_X[i], FUNCTION_KEY_Y, FUNCTION_KEY_FONT, code, 1);
    }
    GuiLib_UpdateScreen();
    lcd_refresh();
}

// F1 on the back glyph.  The other screens it returns to (the survey, the
// battery screen, the free-running read-out) add their cases as they
// arrive.
void back(const char* caller)
{
    printf("%s: SensorBackFunction !!!!!!!! Menu=%d \n", caller, static_cast<int>(nav.menu));
    printf("%s: menu = default (%d)\n", caller, static_cast<int>(nav.menu));
    if (lubrication())
        IconMenu_CreateMenu(1, static_cast<int>(nav.menu), user_menu_style);
}

// F2 on the signal-mode glyph: the signal-mode menu of the screen on show.
void signal_mode_menu(const char* caller)
{
    printf("On quitte le variable mixer");
    dds_reg31c_clear();
    int type = 0, cursor = 0;
    if (nav.menu == SensorUSMenu) {
        switch (nav.smenu) {
        case DynamiqueSMenu: type = 3; cursor = Icon_Menu_Dynamic; break;
        case StatiqueSMenu: type = 3; cursor = Icon_Menu_Static; break;
        case VarMixerSMenu: type = 3; cursor = Icon_Menu_Var_Mixer; break;
        case QvkStatiqueSMenu: type = 9; cursor = Icon_Menu_Qvk_Static; break;
        case QvkDynamiqueSMenu: type = 9; cursor = Icon_Menu_Qvk_Dynamic; break;
        case QvkPseudoDynamiqueSMenu: type = 9; cursor = Icon_Menu_Qvk_Pseudo_Dynamic; break;
        default: break;
        }
    } else if (nav.menu == SensorAccelMenu) {
        switch (nav.smenu) {
        case DynamiqueSMenu: type = 4; cursor = Icon_Menu_Dynamic; break;
        case StatiqueSMenu: type = 4; cursor = Icon_Menu_Static; break;
        default: break;
        }
    }
    // The spectrum (submenu 3) stops its live view here once it is part
    // of the program.
    if (type == 0) {
        if (!((nav.menu == SensorUSMenu || nav.menu == SensorAccelMenu) && nav.smenu == FFTSMenu))
            printf("%s: error menu redirect menu/smenu : %d, %d/n", caller, static_cast<int>(nav.menu), nav.smenu);
        return;
    }
    IconMenu_CreateMenu(type, cursor, user_menu_style);
}

void switch_supply(bool on)
{
    if (on)
        (void)rpm_switch_on();
    else
        (void)rpm_switch_off();
    GuiLib_PutGlyph(FUNCTION_KEY_X[1], FUNCTION_KEY_Y, FUNCTION_KEY_FONT, IconFunctionDisplay[1], 0);
    int context = 23;
    if (lubrication())
        context = 31;
    else if (nav.menu == RpmMenu)
        context = 7;
    else if (nav.menu == TempMenu)
        context = 24;
    // Context 25 (socket 2 measuring without sensor group 1) comes with
    // the measuring channel of the ultrasound screen.
    FunctionMenu_ShowIcons(context);
}

}  // namespace

void FunctionMenu_ShowIcons(int context)
{
    choose(context);
    draw();
}

void FunctionMenu_HandleBtnFunction1()
{
    switch (IconFunctionDisplay[0]) {
    case FKEY_SWITCH_SENSOR:
        SwitchSensor();
        break;
    case FKEY_MIXER_DOWN:
        MixerFreqDown();
        break;
    case FKEY_BACK:
        back(__func__);
        break;
    case FKEY_ESCAPE:
        escape_request = 1;
        Gui_EnableAllKeys();
        break;
    default:
        break;
    }
}

void FunctionMenu_HandleBtnFunction2()
{
    switch (IconFunctionDisplay[1]) {
    case FKEY_SWITCH_SENSOR:
        SwitchSensor();
        break;
    case FKEY_SIGNAL_MODE:
        signal_mode_menu(__func__);
        break;
    case FKEY_SUPPLY_ON:
        switch_supply(true);
        break;
    case FKEY_SUPPLY_OFF:
        switch_supply(false);
        break;
    case FKEY_BACK:
        if (lubrication())
            CreateMainMenu(Icon_Menu_survey);
        break;
    default:
        break;
    }
}

void FunctionMenu_HandleBtnFunction3()
{
    switch (IconFunctionDisplay[2]) {
    case FKEY_MIXER_UP:
        MixerFreqUp();
        break;
    case FKEY_CANCEL:
        acadc_cancel_recording();
        break;
    default:
        break;
    }
}

void FunctionMenu_SetEscapeOnly()
{
    escape_request = 0;
    Gui_SetEnabledKeys(KEYMASK_F1);
    IconFunctionDisplay[0] = FKEY_ESCAPE;
}
