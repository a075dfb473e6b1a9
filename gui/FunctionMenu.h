// FunctionMenu.h: the function-key bar.
//
// The bottom line of the display shows a glyph of icon font 32 above each
// of F1, F2 and F3.  A screen names its situation as a context
// (FunctionKeyContext);
// FunctionMenu_ShowIcons chooses the glyphs for it and the current state,
// remembers them in IconFunctionDisplay and draws them (FunctionMenu_PutIcons
// puts them into the picture for the screen's own refresh).  The key handlers
// act on the glyph remembered for their key, not on the screen.
//
// Glyphs whose action belongs to a screen that is not part of the program
// yet do nothing until that screen arrives.
#pragma once

#include <cstdint>

// Glyph codes (the code is the key's function).
enum FunctionGlyph : uint8_t {
    FKEY_SWITCH_SENSOR = 33,  // '!'
    FKEY_SETTINGS = 37,  // '%'
    FKEY_MIXER_UP = 40,  // '('
    FKEY_MIXER_DOWN = 41,  // ')'
    FKEY_BLANK = 42,  // '*'
    FKEY_TIME_UP = 43,  // '+'
    FKEY_SUPPLY_ON = 45,  // '-'
    FKEY_BACK = 46,  // '.'
    FKEY_TIME_DOWN = 47,  // '/'
    FKEY_SIGNAL_MODE = 48,  // '0'
    FKEY_NONE = 50,  // '2'
    FKEY_BACK_TO_SURVEY = 51,  // '3', drawn with the picture of '.'
    FKEY_LOGGER_STOP = 52,  // '4'
    FKEY_LOGGER_START = 53,  // '5'
    FKEY_SUPPLY_OFF = 54,  // '6'
    FKEY_ENTER = 55,  // '7'
    FKEY_NARRATIVES = 57,  // '9'
    FKEY_ALARMS = 58,  // ':'
    FKEY_RECORD = 61,  // '='
    FKEY_CANCEL = 91,  // '['
    FKEY_INDICATOR_0 = 32,
    FKEY_INDICATOR_1 = 139,
    FKEY_INDICATOR_2 = 145,
    FKEY_INDICATOR_3 = 146,
    FKEY_RELOAD = 147,
    FKEY_CURSOR_MODE = 155,
    FKEY_ESCAPE = 247,
};

// The situations a screen names for its bar; the comment says what it
// shows (glyph characters; "state": chosen by the survey, the hatch-test
// step, the lubrication run, the speed sensor supply or the logger).
enum FunctionKeyContext : int {
    FKEYS_READOUT = 1,  // state: '3' ':' '*' in a survey, else '!' '0' '%'
    FKEYS_VAR_MIXER = 2,  // ')' '0' '('
    FKEYS_READOUT_NO_MODE = 3,  // state: '3' ':' '*', else '!' '*' '%'
    FKEYS_CHANNEL_ONLY = 4,  // '!' '*' '*'
    FKEYS_RECORDING = 5,  // state: while recording
    FKEYS_SPECTRUM = 6,  // cursor mode, '0' '%'
    FKEYS_SPEED = 7,  // state: the speed screen, its supply key
    FKEYS_SENSOR_SETTINGS = 8,  // '7', reload, '.'
    FKEYS_VAR_MIXER_SETUP = 9,  // ')' '0' '('
    FKEYS_RESULT = 10,  // '.' '*' '7'
    FKEYS_SURVEY = 11,  // state: '.' ':' '9'
    FKEYS_SURVEY_POINT = 12,  // '3' ':' '*'
    FKEYS_TRIGGER_READY = 13,  // '!' '*' '='
    FKEYS_TRIGGER_WAITING = 14,  // '!' '*' '['
    FKEYS_RECORDING_CANCEL = 15,  // '*' '*' '['
    FKEYS_HATCH_FORM = 16,  // '.', indicator 1, '*'
    FKEYS_DETAIL = 17,  // '.' '*' '*'
    FKEYS_HATCH_FORM_2 = 18,  // '.', indicator 2, '*'
    FKEYS_HATCH_FORM_3 = 19,  // '.', indicator 3, '*'
    FKEYS_HATCH_SURVEY_LIST = 20,  // '.', indicator 3, indicator 0
    FKEYS_HATCH_FORM_4 = 21,  // '.', indicator 3, '2'
    FKEYS_HUMIDITY = 22,  // state: the humidity screen
    FKEYS_READOUT_VARIANT = 23,  // '!' '0' '%'
    FKEYS_INTERNAL_TEMP = 24,  // state: the internal temperature screen, its supply key
    FKEYS_SOCKET2_SUPPLY = 25,  // state: '!', supply, '*'
    FKEYS_QUESTION = 26,  // '*' '9' '*'
    FKEYS_BATTERY_LEARNING = 27,  // state: '.', logger, '*'
    FKEYS_MASS_FLOW = 28,  // state: '3' or '!', '*' '*'
    FKEYS_RESULT_DETAIL = 29,  // '.' '*' '*'
    FKEYS_READOUT_SETTINGS = 30,  // '!' '*' '%'
    FKEYS_LUBRICATION = 31,  // state: the lubrication instrument's screens
};

constexpr uint16_t FUNCTION_KEY_FONT = 32;
constexpr int16_t FUNCTION_KEY_Y = 49;
constexpr int16_t FUNCTION_KEY_X[3] = {8, 47, 86};
constexpr int16_t FUNCTION_KEY_W = 32, FUNCTION_KEY_H = 15;  // a key's cell in its font

// What the bar reads of the work in progress, and the measurement actions
// of its glyphs.  The screen table fills it: it is the one part of the
// frame that knows the route work, the hatch test and the measurement
// screens.
struct FunctionKeyWork {
    bool (*survey)();  // a survey runs
    bool (*hatch_step)();  // a hatch-test measurement step is under way
    bool (*lube_run)();  // the lubrication assistant runs from a survey point
    bool (*socket2_sensor)();  // socket 2 holds a usable sensor
    void (*switch_sensor)();  // the next measuring channel
    void (*mixer_down)();  // the variable mixer's frequency
    void (*mixer_up)();
    void (*time_up)();  // the recording time of the timed screen, one second
    void (*time_down)();
    void (*enter)();  // the measurement screen's Enter
    void (*free_readout)();  // back to the free-running read-out of the channel
    void (*hatch_survey_menu)();  // back to the hatch test's survey menu
    void (*lube_back)();  // the lubrication assistant's F1, from its measurement screen
    // The sensor settings page on show: F1 '7' saves it, F2 147 reloads
    // it, F3 '.' applies it and opens the mode's screen.
    void (*settings_save)();
    void (*settings_reload)();
    void (*settings_apply)();
    // F3 '%': opens the settings page of the screen (menu, submenu); false
    // when it has none.
    bool (*settings_page)(uint32_t menu, int32_t smenu);
    void (*back_to_survey)();  // from a measurement back to the survey (or the hatch survey menu)
    void (*survey_alarms)();  // the alarm list of the survey point
    void (*survey_narratives)();  // the narrative list of the survey point
    void (*spectrum_cursor)();  // the spectrum's next cursor mode
    void (*spectrum_stop)(int32_t reason);  // ends the live spectrum
    void (*trigger_start)();  // the trigger screen's trigger test
    bool (*socket2_measuring)();  // socket 2 is the measuring channel
};
extern const FunctionKeyWork function_key_work;

extern uint8_t IconFunctionDisplay[3];
extern int escape_request;
extern int battery_logger_running;

void FunctionMenu_ShowIcons(int context);
// As FunctionMenu_ShowIcons, the glyphs put into the picture but not refreshed.
void FunctionMenu_PutIcons(int context);
void FunctionMenu_HandleBtnFunction1();
void FunctionMenu_HandleBtnFunction2();
void FunctionMenu_HandleBtnFunction3();
void FunctionMenu_SetEscapeOnly();
// The power-on glyphs remembered, no escape asked, the logger stopped.
void FunctionMenu_Reset();
