// FunctionMenu.h: the function-key bar.
//
// The bottom line of the display shows a glyph of icon font 32 above each
// of F1, F2 and F3.  A screen names its situation as a context 1 to 31;
// FunctionMenu_ShowIcons chooses the glyphs for it and the current state,
// remembers them in IconFunctionDisplay and draws them.  The key handlers
// act on the glyph remembered for their key, not on the screen.
//
// Glyphs whose action belongs to a screen that is not part of the program
// yet do nothing until that screen arrives.
#pragma once

#include <cstdint>

// Glyph codes (the code is the key's function).
enum FunctionGlyph : uint8_t {
    FKEY_SWITCH_SENSOR = 33,   // '!'
    FKEY_SETTINGS = 37,        // '%'
    FKEY_MIXER_UP = 40,        // '('
    FKEY_MIXER_DOWN = 41,      // ')'
    FKEY_BLANK = 42,           // '*'
    FKEY_TIME_UP = 43,         // '+'
    FKEY_SUPPLY_ON = 45,       // '-'
    FKEY_BACK = 46,            // '.'
    FKEY_TIME_DOWN = 47,       // '/'
    FKEY_SIGNAL_MODE = 48,     // '0'
    FKEY_NONE = 50,            // '2'
    FKEY_BACK_TO_SURVEY = 51,  // '3', drawn with the picture of '.'
    FKEY_LOGGER_STOP = 52,     // '4'
    FKEY_LOGGER_START = 53,    // '5'
    FKEY_SUPPLY_OFF = 54,      // '6'
    FKEY_ENTER = 55,           // '7'
    FKEY_NARRATIVES = 57,      // '9'
    FKEY_ALARMS = 58,          // ':'
    FKEY_RECORD = 61,          // '='
    FKEY_CANCEL = 91,          // '['
    FKEY_INDICATOR_0 = 32, FKEY_INDICATOR_1 = 139, FKEY_INDICATOR_2 = 145, FKEY_INDICATOR_3 = 146,
    FKEY_RELOAD = 147,
    FKEY_CURSOR_MODE = 155,
    FKEY_ESCAPE = 247,
};

constexpr uint16_t FUNCTION_KEY_FONT = 32;
constexpr int16_t FUNCTION_KEY_Y = 49;
constexpr int16_t FUNCTION_KEY_X[3] = {8, 47, 86};

// What the bar reads of the work in progress, and the measurement actions
// of its glyphs.  The screen table fills it: it is the one part of the
// frame that knows the route work, the hatch test and the measurement
// screens.
struct FunctionKeyWork {
    bool (*survey)();           // a survey runs
    bool (*hatch_step)();       // a hatch-test measurement step is under way
    bool (*lube_run)();         // the lubrication assistant runs from a survey point
    bool (*socket2_sensor)();   // socket 2 holds a usable sensor
    void (*switch_sensor)();    // the next measuring channel
    void (*mixer_down)();       // the variable mixer's frequency
    void (*mixer_up)();
};
extern const FunctionKeyWork function_key_work;

extern uint8_t IconFunctionDisplay[3];
extern int escape_request;
extern int battery_logger_running;

void FunctionMenu_ShowIcons(int context);
void FunctionMenu_HandleBtnFunction1();
void FunctionMenu_HandleBtnFunction2();
void FunctionMenu_HandleBtnFunction3();
void FunctionMenu_SetEscapeOnly();
