// FunctionMenu.cpp: the function-key bar.
#include "gui/FunctionMenu.h"
#include "gui/battery.h"

#include "core/process.h"
#include "core/userparams.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/dds.h"
#include "drivers/recording.h"
#include "drivers/rpm.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"

#include <cstdio>

namespace {

// Turns a screen's key context into three glyphs, draws them, and acts on a key press by the glyph
// at that key's place. IconFunctionDisplay links the two halves: choose fills it, put_glyphs draws
// it and the three button handlers switch on it, so a key does what was last chosen for it,
// whichever screen is up. The work itself mostly goes through function_key_work, while the record
// of the screen in nav.menu supplies flags, its own back routine, the signal-mode menus and the
// context to show after a supply switch.
constexpr uint8_t POWER_ON_GLYPHS[3] = {FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_BLANK};
// The stop reason of the spectrum's signal-mode key.
constexpr int32_t SPECTRUM_STOP_SIGNAL_MODE = 0;

}  // namespace

// Holds the meaning of each key, which can differ from the drawing: F1 may hold
// FKEY_BACK_TO_SURVEY while the screen shows FKEY_BACK.
uint8_t IconFunctionDisplay[3] = {POWER_ON_GLYPHS[0], POWER_ON_GLYPHS[1], POWER_ON_GLYPHS[2]};
// Becomes 1 when F1 is pressed on the escape glyph; FunctionMenu_SetEscapeOnly and
// FunctionMenu_Reset clear it.
int escape_request = 0;
// Decides both the logger glyph and whether F2 starts or stops the logging, so the two agree once
// the bar is chosen again.
int battery_logger_running = 0;

namespace {

// A survey runs; the lubrication assistant runs from a survey point; a
// hatch-test measurement step is under way; socket 2 holds a usable sensor.
bool survey() { return function_key_work.survey(); }
bool hatch_step() { return function_key_work.hatch_step(); }
bool lube_run() { return function_key_work.lube_run(); }
bool socket2_sensor() { return function_key_work.socket2_sensor(); }

bool lubrication() { return hasDeviceVariant(DeviceVariant::LubricationInstrument); }
// The glyph names what a press will do, not the present state: with the supply off the key offers
// to switch it on.
uint8_t supply() { return rpm_sensor_off ? FKEY_SUPPLY_ON : FKEY_SUPPLY_OFF; }
uint8_t logger() { return battery_logger_running ? FKEY_LOGGER_STOP : FKEY_LOGGER_START; }

// Changes the meaning of the keys only; the screen follows at the next put_glyphs.
void set(uint8_t f1, uint8_t f2, uint8_t f3)
{
    IconFunctionDisplay[0] = f1;
    IconFunctionDisplay[1] = f2;
    IconFunctionDisplay[2] = f3;
}

// The glyphs of a context that depends on the state of the work.
void readout_glyphs()
{
    // The survey is tested first, so a hatch step inside a survey takes this branch. Either a
    // hatch step or a lubrication run then blanks the alarms key.
    if (survey())
        set(FKEY_BACK_TO_SURVEY, hatch_step() || lube_run() ? FKEY_BLANK : FKEY_ALARMS, FKEY_BLANK);
    else if (hatch_step())
        set(FKEY_BACK_TO_SURVEY, FKEY_BLANK, FKEY_BLANK);
    else
        set(FKEY_SWITCH_SENSOR, FKEY_SIGNAL_MODE, FKEY_SETTINGS);
}
void readout_no_mode_glyphs()
{
    // Hatch steps make no difference here, unlike in readout_glyphs.
    if (survey())
        set(FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_BLANK);
    else
        set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_SETTINGS);
}
void recording_glyphs()
{
    // The variant outranks the survey: on a lubrication instrument all three keys are blank while
    // recording, even within a survey.
    if (lubrication())
        set(FKEY_BLANK, FKEY_BLANK, FKEY_BLANK);
    else if (survey())
        set(FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_BLANK);
    else
        set(FKEY_SWITCH_SENSOR, FKEY_SIGNAL_MODE, FKEY_SETTINGS);
}
void speed_glyphs()
{
    // The supply key holds F2 in both cases, so the alarms move to F3 during a survey.
    if (survey())
        set(FKEY_BACK_TO_SURVEY, supply(), FKEY_ALARMS);
    else
        set(FKEY_SWITCH_SENSOR, supply(), FKEY_BLANK);
}
void survey_glyphs() { set(FKEY_BACK, lube_run() ? FKEY_BLANK : FKEY_ALARMS, FKEY_NARRATIVES); }
void humidity_glyphs()
{
    // The settings stay on F3 during a survey, because F2 is free for the alarms.
    if (survey())
        set(FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_SETTINGS);
    else
        set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_SETTINGS);
}
void internal_temp_glyphs()
{
    // F2 is taken by the supply here, so during a survey the alarms replace the settings on F3.
    if (survey())
        set(FKEY_BACK_TO_SURVEY, supply(), FKEY_ALARMS);
    else
        set(FKEY_SWITCH_SENSOR, supply(), FKEY_SETTINGS);
}
void socket2_supply_glyphs() { set(FKEY_SWITCH_SENSOR, supply(), FKEY_BLANK); }
void battery_learning_glyphs() { set(FKEY_BACK, logger(), FKEY_BLANK); }
void mass_flow_glyphs() { set(survey() ? FKEY_BACK_TO_SURVEY : FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_BLANK); }

// The record of the screen on show, and its flags.
const ScreenRecord* shown() { return screen_of(nav.menu); }

bool shown_flag(ScreenFlag f)
{
    // A menu without a screen record counts as having no flags, which spares the callers a null
    // check.
    const ScreenRecord* s = shown();
    return s != nullptr && (s->flags & f) != 0;
}

void lubrication_glyphs()
{
    // F1 changes sensor only when socket 2 holds a usable one and no survey runs; in all other
    // cases it goes back.
    uint8_t f1 = socket2_sensor() && !survey() ? FKEY_SWITCH_SENSOR : FKEY_BACK;
    if (shown_flag(ScreenLubeSupplyKey))
        set(f1, supply(), FKEY_SETTINGS);
    else if (survey())
        set(f1, FKEY_BLANK, FKEY_BLANK);
    else
        set(f1, FKEY_BACK, FKEY_BLANK);
}

// The contexts: their fixed glyphs, or the routine that chooses them.
struct ContextGlyphs {
    // Searched for by value, so the order of the entries does not matter as long as each context
    // occurs once.
    FunctionKeyContext context;
    // Read only when choose is null; otherwise the routine sets all three glyphs itself.
    uint8_t f1, f2, f3;
    void (*choose)();
};

// Fills the glyph columns of entries that have a routine. Nothing reads it there, so its value
// need not differ from the real glyph codes.
constexpr uint8_t BY_STATE = 0;

constexpr ContextGlyphs contexts[] = {
    {FKEYS_READOUT, BY_STATE, BY_STATE, BY_STATE, readout_glyphs},
    {FKEYS_VAR_MIXER, FKEY_MIXER_DOWN, FKEY_SIGNAL_MODE, FKEY_MIXER_UP, nullptr},
    {FKEYS_READOUT_NO_MODE, BY_STATE, BY_STATE, BY_STATE, readout_no_mode_glyphs},
    {FKEYS_CHANNEL_ONLY, FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_BLANK, nullptr},
    {FKEYS_RECORDING, BY_STATE, BY_STATE, BY_STATE, recording_glyphs},
    {FKEYS_SPECTRUM, FKEY_CURSOR_MODE, FKEY_SIGNAL_MODE, FKEY_SETTINGS, nullptr},
    {FKEYS_SPEED, BY_STATE, BY_STATE, BY_STATE, speed_glyphs},
    {FKEYS_SENSOR_SETTINGS, FKEY_ENTER, FKEY_RELOAD, FKEY_BACK, nullptr},
    {FKEYS_VAR_MIXER_SETUP, FKEY_MIXER_DOWN, FKEY_SIGNAL_MODE, FKEY_MIXER_UP, nullptr},
    {FKEYS_RESULT, FKEY_BACK, FKEY_BLANK, FKEY_ENTER, nullptr},
    {FKEYS_SURVEY, BY_STATE, BY_STATE, BY_STATE, survey_glyphs},
    {FKEYS_SURVEY_POINT, FKEY_BACK_TO_SURVEY, FKEY_ALARMS, FKEY_BLANK, nullptr},
    {FKEYS_TRIGGER_READY, FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_RECORD, nullptr},
    {FKEYS_TRIGGER_WAITING, FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_CANCEL, nullptr},
    {FKEYS_RECORDING_CANCEL, FKEY_BLANK, FKEY_BLANK, FKEY_CANCEL, nullptr},
    {FKEYS_HATCH_FORM, FKEY_BACK, FKEY_INDICATOR_1, FKEY_BLANK, nullptr},
    {FKEYS_DETAIL, FKEY_BACK, FKEY_BLANK, FKEY_BLANK, nullptr},
    {FKEYS_HATCH_FORM_2, FKEY_BACK, FKEY_INDICATOR_2, FKEY_BLANK, nullptr},
    {FKEYS_HATCH_FORM_3, FKEY_BACK, FKEY_INDICATOR_3, FKEY_BLANK, nullptr},
    {FKEYS_HATCH_SURVEY_LIST, FKEY_BACK, FKEY_INDICATOR_3, FKEY_INDICATOR_0, nullptr},
    {FKEYS_HATCH_FORM_4, FKEY_BACK, FKEY_INDICATOR_3, FKEY_NONE, nullptr},
    {FKEYS_HUMIDITY, BY_STATE, BY_STATE, BY_STATE, humidity_glyphs},
    {FKEYS_READOUT_VARIANT, FKEY_SWITCH_SENSOR, FKEY_SIGNAL_MODE, FKEY_SETTINGS, nullptr},
    {FKEYS_INTERNAL_TEMP, BY_STATE, BY_STATE, BY_STATE, internal_temp_glyphs},
    {FKEYS_SOCKET2_SUPPLY, BY_STATE, BY_STATE, BY_STATE, socket2_supply_glyphs},
    {FKEYS_QUESTION, FKEY_BLANK, FKEY_NARRATIVES, FKEY_BLANK, nullptr},
    {FKEYS_BATTERY_LEARNING, BY_STATE, BY_STATE, BY_STATE, battery_learning_glyphs},
    {FKEYS_MASS_FLOW, BY_STATE, BY_STATE, BY_STATE, mass_flow_glyphs},
    {FKEYS_RESULT_DETAIL, FKEY_BACK, FKEY_BLANK, FKEY_BLANK, nullptr},
    {FKEYS_READOUT_SETTINGS, FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_SETTINGS, nullptr},
    {FKEYS_LUBRICATION, BY_STATE, BY_STATE, BY_STATE, lubrication_glyphs},
};

// A context outside the table shows the channel key alone.
void choose(int context)
{
    // The context comes in as a plain int, so a number without an entry is possible and falls
    // through to the default after the loop.
    for (const ContextGlyphs& c : contexts) {
        if (c.context != context)
            continue;
        if (c.choose != nullptr)
            c.choose();
        else
            set(c.f1, c.f2, c.f3);
        return;
    }
    set(FKEY_SWITCH_SENSOR, FKEY_BLANK, FKEY_BLANK);
}

void put_glyphs()
{
    // The cleared area's far corner belongs to it, hence the minus 1: a key at x 10 with a width
    // of 20 covers 10 to 29.
    for (int i = 0; i < 3; ++i) {
        uint8_t code = IconFunctionDisplay[i];
        // Only the local copy changes. The array keeps FKEY_BACK_TO_SURVEY, by which the F1
        // handler tells a return to the survey from an ordinary back.
        if (i == 0 && code == FKEY_BACK_TO_SURVEY)
            code = FKEY_BACK;
        // The key's cell cleared first: a key drawn over another (a blank
        // one over "DEL") left the other standing.
        GuiLib_FillArea(FUNCTION_KEY_X[i], FUNCTION_KEY_Y, static_cast<int16_t>(FUNCTION_KEY_X[i] + FUNCTION_KEY_W - 1),
                        static_cast<int16_t>(FUNCTION_KEY_Y + FUNCTION_KEY_H - 1), 0);
        GuiLib_PutGlyph(FUNCTION_KEY_X[i], FUNCTION_KEY_Y, FUNCTION_KEY_FONT, code, 1);
    }
}

void draw()
{
    // The refresh comes once, after all three keys are drawn; FunctionMenu_PutIcons leaves it out.
    put_glyphs();
    GuiLib_RefreshScreen();
}

// F1 on the back glyph: the screen's own back, else the bar's.
void back(const char* caller)
{
    printf("%s: SensorBackFunction !!!!!!!! Menu=%d \n", caller, static_cast<int>(nav.menu));
    const ScreenRecord* s = shown();
    // A screen's own routine may decline by returning false, and the bar's default below then runs
    // as if the screen had none.
    if (s != nullptr && s->bar_back != nullptr && s->bar_back(caller))
        return;
    printf("%s: menu = default (%d)\n", caller, static_cast<int>(nav.menu));
    // A lubrication instrument returns to the survey only from a screen with the supply key while
    // a survey runs, and otherwise opens the main menu. Other instruments release the readout.
    if (lubrication()) {
        if (survey() && shown_flag(ScreenLubeSupplyKey))
            function_key_work.back_to_survey();
        else
            IconMenu_CreateMenu(MENU_TYPE_MAIN, static_cast<int>(nav.menu), user_menu_style);
        return;
    }
    function_key_work.free_readout();
}

// F2 on the signal-mode glyph: the signal-mode menu of the screen on show.
void signal_mode_menu(const char* caller)
{
    printf("On quitte le variable mixer");
    // Runs before the menu is looked up, so it happens even when no menu is found.
    dds_reg31c_clear();
    // Type 0 stands for no menu found, so a mode_menus entry with menu type 0 would be treated
    // like a missing one.
    int type = 0, cursor = 0;
    const ScreenRecord* s = shown();
    if (s != nullptr)
        for (const ScreenModeMenu& m : s->mode_menus)
            if (m.smenu == nav.smenu) {
                type = m.menu_type;
                cursor = m.cursor;
                break;
            }
    // The spectrum's live view stops; its own end opens the menu.
    if (type == 0) {
        // Only the spectrum's own sub-menu takes this way: the stop reason is passed on and no
        // menu is opened here. Any other sub-menu without an entry just prints a message.
        if (shown_flag(ScreenSpectrumMode) && nav.smenu == FFTSMenu)
            function_key_work.spectrum_stop(SPECTRUM_STOP_SIGNAL_MODE);
        else
            printf("%s: error menu redirect menu/smenu : %d, %d/n", caller, static_cast<int>(nav.menu), nav.smenu);
        return;
    }
    IconMenu_CreateMenu(type, cursor, user_menu_style);
}

void switch_supply(bool on)
{
    // The supply is switched before the bar is chosen again, because supply() reads rpm_sensor_off
    // at that moment.
    if (on)
        (void)rpm_switch_on();
    else
        (void)rpm_switch_off();
    // Draws the old glyph with 0, where put_glyphs uses 1. It has to come before
    // FunctionMenu_ShowIcons, which overwrites the code in IconFunctionDisplay[1].
    GuiLib_PutGlyph(FUNCTION_KEY_X[1], FUNCTION_KEY_Y, FUNCTION_KEY_FONT, IconFunctionDisplay[1], 0);
    // The first case that fits wins: the lubrication variant, then a measurement on socket 2 with
    // sensor group 1 absent, then the screen's own supply_context. This value remains when the
    // screen has no record.
    FunctionKeyContext context = FKEYS_READOUT_VARIANT;
    if (lubrication())
        context = FKEYS_LUBRICATION;
    else if (hasDeviceVariant(DeviceVariant::SensorGroup1Absent) && function_key_work.socket2_measuring())
        context = FKEYS_SOCKET2_SUPPLY;
    else if (shown() != nullptr)
        context = shown()->supply_context;
    FunctionMenu_ShowIcons(context);
}

}  // namespace

void FunctionMenu_ShowIcons(int context)
{
    // The glyphs must be chosen before they are drawn, since draw takes them from
    // IconFunctionDisplay.
    choose(context);
    draw();
}

// Draws the keys without refreshing the screen, so a caller can add more drawing and refresh once.
void FunctionMenu_PutIcons(int context)
{
    choose(context);
    put_glyphs();
}

void FunctionMenu_HandleBtnFunction1()
{
    // Blank glyphs and codes without a case do nothing, which is how a blank key stays without
    // effect.
    switch (IconFunctionDisplay[0]) {
    case FKEY_SWITCH_SENSOR: function_key_work.switch_sensor(); break;
    case FKEY_MIXER_DOWN: function_key_work.mixer_down(); break;
    case FKEY_TIME_UP: function_key_work.time_up(); break;
    case FKEY_TIME_DOWN: function_key_work.time_down(); break;
    case FKEY_BACK: back(__func__); break;
    case FKEY_ENTER: function_key_work.settings_save(); break;
    case FKEY_CURSOR_MODE: function_key_work.spectrum_cursor(); break;
    // Leaves a request for the code that polls escape_request and lifts the limit to F1 that
    // FunctionMenu_SetEscapeOnly set.
    case FKEY_ESCAPE:
        escape_request = 1;
        Gui_EnableAllKeys();
        break;
    case FKEY_BACK_TO_SURVEY: function_key_work.back_to_survey(); break;
    default: break;
    }
}

void FunctionMenu_HandleBtnFunction2()
{
    switch (IconFunctionDisplay[1]) {
    case FKEY_SWITCH_SENSOR: function_key_work.switch_sensor(); break;
    case FKEY_SIGNAL_MODE: signal_mode_menu(__func__); break;
    case FKEY_SUPPLY_ON: switch_supply(true); break;
    case FKEY_SUPPLY_OFF: switch_supply(false); break;
    case FKEY_RELOAD: function_key_work.settings_reload(); break;
    // Has an effect on lubrication instruments alone, where lubrication_glyphs puts a second back
    // glyph on F2 outside a survey.
    case FKEY_BACK:
        if (lubrication())
            CreateMainMenu(Icon_Menu_survey);
        break;
    case FKEY_ALARMS: function_key_work.survey_alarms(); break;
    case FKEY_NARRATIVES: function_key_work.survey_narratives(); break;
    // Both glyphs share this branch and the flag decides, so a glyph that is out of date cannot
    // start a second run.
    case FKEY_LOGGER_START:
    case FKEY_LOGGER_STOP:
        if (battery_logger_running)
            BatteryLearning_Stop();
        else if (BatterieLearningCurve() == 0)
            battery_logger_running = 1;
        // Chosen again whatever the outcome: when BatterieLearningCurve returns non-zero, the flag
        // is unchanged and the start glyph is shown again.
        FunctionMenu_ShowIcons(FKEYS_BATTERY_LEARNING);
        break;
    default: break;
    }
}

void FunctionMenu_HandleBtnFunction3()
{
    switch (IconFunctionDisplay[2]) {
    case FKEY_MIXER_UP: function_key_work.mixer_up(); break;
    case FKEY_TIME_UP: function_key_work.time_up(); break;
    case FKEY_ENTER: function_key_work.enter(); break;
    case FKEY_RECORD: function_key_work.trigger_start(); break;
    case FKEY_CANCEL: acadc_cancel_recording(); break;
    // Back on F3 applies the sensor settings and does nothing in other sub-menus. In that context
    // F1 saves and F2 reloads.
    case FKEY_BACK:
        if (nav.smenu == SensorSettingsSMenu)
            function_key_work.settings_apply();
        break;
    case FKEY_SETTINGS:
        // settings_page reports whether it dealt with this menu and sub-menu; false only leaves a
        // line in the output, and the screen stays.
        if (!function_key_work.settings_page(nav.menu, nav.smenu))
            printf("%s: error menu redirect menu/smenu  %d/%d \n", __func__, static_cast<int>(nav.menu), nav.smenu);
        break;
    case FKEY_ALARMS: function_key_work.survey_alarms(); break;
    case FKEY_NARRATIVES: function_key_work.survey_narratives(); break;
    default: break;
    }
}

void FunctionMenu_SetEscapeOnly()
{
    // An old request is cleared before F1 is enabled; cleared afterwards, a quick press could be
    // lost. Only the meaning of F1 changes: F2 and F3 keep their glyph codes but are not enabled,
    // and nothing is drawn here.
    escape_request = 0;
    Gui_SetEnabledKeys(KEYMASK_F1);
    IconFunctionDisplay[0] = FKEY_ESCAPE;
}

void FunctionMenu_Reset()
{
    // Restores the glyph codes and flags to their start values only. It draws nothing, leaves the
    // enabled keys alone and does not stop a logging run, so a caller sees to those itself.
    for (int i = 0; i < 3; ++i)
        IconFunctionDisplay[i] = POWER_ON_GLYPHS[i];
    escape_request = 0;
    battery_logger_running = 0;
}
