// readout.cpp: the free-running read-out of the ultrasound screen (timer
// slot 1 every 200 ms), the emitter test read-out and the signal indicator.
//
// Levels: v = (current / A) / 1e-6 in single precision, L = 20 log10(v) + K
// in single precision, then the tenths t = trunc(L x 100), + 10 when the
// remainder mod 10 is above 4, / 10 truncated.  Comparisons with the
// indicator thresholds are made in double precision on the float value.
#include "measure/readout.h"
#include "measure/sensorus.h"

#include "core/boardvariant.h"
#include "core/kbled.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "design_ids.h"
#include "drivers/rms.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "state/sensor_models.h"
#include "measure/sensorus_timed.h"
#include "state/surveystate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

double sensorus_level_history[8] = {};
double sensorus_level_history2[16] = {};
int32_t sensorus_history_index = 0;
int32_t sensorus_recent_toggle = 0;
int32_t sensorus_underrange = 0;
float sensorus_level_db = 0.0f;
float sensorus_max_db = 0.0f;
int32_t sensorus_level_measured = 0;

namespace {

constexpr float FLOOR_VOLTS = 7.6e-5f;
constexpr double UNDER_RANGE_V = 0.003;
constexpr double LOW_V = 0.006;
constexpr double HIGH_V = 0.13;
constexpr int32_t TYPE_SOUND_LEVEL = type_id(SensorTypeId::SoundLevel);

constexpr int16_t INDICATOR_X = 115;
constexpr uint16_t INDICATOR_FONT = 22;
constexpr uint16_t RANGE_WARNING_FONT = 4;
constexpr uint8_t RANGE_WARNING_GLYPH = 0x23;

bool readout_runs()
{
    if (nav.menu == TallowinMenu)
        return true;
    if (nav.smenu == VarMixerSMenu)
        return true;
    if (nav.menu != SensorUSMenu || sensorus_hold != 0)
        return false;
    switch (nav.smenu) {
    case DynamiqueSMenu:
    case StatiqueSMenu:
    case QvkStatiqueSMenu:
    case QvkDynamiqueSMenu:
    case QvkPseudoDynamiqueSMenu: return true;
    default: return false;
    }
}

bool compensated_read()
{
    return board_variant.siblingBoard || (sensorus_current_channel == 3 && sensorus_current_type == 146) ||
        (sensorus_current_channel == 2 && sensorus_current_type == 145);
}

// 0 when the core gave its values.
int read_core(float* peak, float* current)
{
    if (compensated_read()) {
        float dc = 0;
        return rms_read_measurement_hardware_compensated(peak, current, &dc);
    }
    return rms_read_measurement_hardware(peak, current);
}

// The level of the values structure, right-aligned in its back box.
constexpr int16_t LEVEL_RIGHT = 108;
constexpr int16_t LEVEL_BASELINE = 38;
constexpr uint16_t LEVEL_FONT = 13;
constexpr uint16_t LEVEL_BOX_WIDTH = 56;
// The level's box, as its structures give it: from 16 rows above its
// baseline to 1 below, clear of the unit under it.
constexpr int16_t LEVEL_BOX_ABOVE = 16;
constexpr int16_t LEVEL_BOX_BELOW = 1;

// A tick whose read failed: no level on the screen and none to save.
void show_no_level()
{
    sensorus_level_measured = 0;
    GuiVar_SensorUS_Level = 0;
    GuiLib_UpdateScreen();
    // Transparent: only the box is cleared, not the font's whole cell.
    GuiLib_PutText({.x = LEVEL_RIGHT,
                    .y = LEVEL_BASELINE,
                    .font = LEVEL_FONT,
                    .alignment = GuiLib_ALIGN_RIGHT,
                    .transparent = 1,
                    .box_width = LEVEL_BOX_WIDTH,
                    .box_above = LEVEL_BOX_ABOVE,
                    .box_below = LEVEL_BOX_BELOW},
                   " ");
    GuiLib_MarkAreaDirty(LEVEL_RIGHT - LEVEL_BOX_WIDTH, 0, LEVEL_RIGHT, LEVEL_BASELINE);
    GuiLib_HandToLcd();
}

// The level in dBuV of a voltage with the amplification factor.
float level_of(float volts, double factor, float compensation)
{
    const float v = static_cast<float>((volts / factor) / 1e-6);
    return static_cast<float>(20.0f * std::log10(v) + compensation);
}

void put_centred(int16_t x, int16_t y, const char* text)
{
    GuiLib_PutText({.x = x, .y = y, .font = 3, .alignment = GuiLib_ALIGN_CENTER}, text);
}

// The key LED of a hatch-test step: off during the open-hatch measurement;
// during the leak measurement green while the open hatch value is above the
// level, else red, with the open hatch value on the screen.
void hatch_key_led()
{
    if (briselsurvey == 1) {
        kbled_off();
        return;
    }
    if (briselsurvey < 2)
        return;
    char text[41];
    // The display's texts are single-byte (0xB5 the micro sign).
    snprintf(text, sizeof text,
             "OHV : %1.1f dB\xB5"
             "V",
             static_cast<double>(brisel_ohv_value));
    put_centred(75, 16, text);
    if (brisel_ohv_value > GuiVar_SensorUS_Level / 10.0f)
        kbled_set_green(100);
    else
        kbled_set_red(100);
}

// The emitter test's pass and fail glyphs of a channel (1..8).
constexpr uint16_t EMITTER_FONT = 3;
constexpr uint8_t EMITTER_PASS = 0x56;  // 'V'
constexpr uint8_t EMITTER_FAIL = 0x58;  // 'X'
constexpr int16_t EMITTER_PASS_MIN = 950;
constexpr int16_t EMITTER_PASS_MAX = 1250;

// The other mark is erased first, so a channel never shows both.
void emitter_mark(int channel, bool pass)
{
    const int16_t x = channel <= 4 ? 59 : 120;
    const int16_t y = static_cast<int16_t>(12 + 9 * ((channel - 1) % 4));
    GuiLib_PutGlyph(x, y, EMITTER_FONT, pass ? EMITTER_FAIL : EMITTER_PASS, 0);
    GuiLib_PutGlyph(x, y, EMITTER_FONT, pass ? EMITTER_PASS : EMITTER_FAIL, 1);
}

}  // namespace

int16_t SensorUS_LevelTenths(float level_db)
{
    int32_t t = static_cast<int32_t>(level_db * 100.0f);
    if (t % 10 > 4)
        t += 10;
    return static_cast<int16_t>(t / 10);
}

void SensorUS_ReadOut()
{
    sensorus_underrange = 0;
    if (!readout_runs())
        return;
    float peak = 0.0f, current = 0.0f;
    if (read_core(&peak, &current) != 0) {
        show_no_level();
        return;
    }
    sensorus_level_measured = 1;
    if (std::isnan(current) || current == 0.0f)
        current = FLOOR_VOLTS;
    if (nav.menu != TallowinMenu) {
        const double c = current;
        if (c < UNDER_RANGE_V) {
            SensorUS_SetLevelIndicator(0);
            sensorus_underrange = 1;
        } else if (c < LOW_V) {
            SensorUS_SetLevelIndicator(0);
        } else if (c < HIGH_V) {
            SensorUS_SetLevelIndicator(2);
        } else {
            SensorUS_SetLevelIndicator(1);
        }
    }
    if (!(peak >= FLOOR_VOLTS))
        peak = FLOOR_VOLTS;

    const int32_t gain_db = sensorus_standard_amp + (SensorUS_IsPlus30Sensor() ? 30 : 0);
    const double factor = std::pow(10.0, gain_db / 20.0);
    const float v = static_cast<float>((current / factor) / 1e-6);
    float level;
    if (sensorus_current_type == TYPE_SOUND_LEVEL) {
        level = level_of(current, factor, 0.0f);
        printf("%.2f dBA\tamp=%d\n", static_cast<double>(level), sensorus_standard_amp);
    } else {
        level = level_of(current, factor, sensorus_amp_compensation);
    }
    sensorus_level_db = level;
    GuiVar_SensorUS_Level = sensorus_underrange ? 0 : SensorUS_LevelTenths(level);

    hatch_key_led();

    if (sensorus_peak_reset_count > 0) {
        --sensorus_peak_reset_count;
        GuiVar_SensorUS_MaxLevel = GuiVar_SensorUS_Level;
        SensorUS_FillHistory(8);
    } else if (GuiVar_SensorUS_Level > GuiVar_SensorUS_MaxLevel) {
        GuiVar_SensorUS_MaxLevel = GuiVar_SensorUS_Level;
    }

    const int32_t i = sensorus_history_index;
    sensorus_level_history[i] = GuiVar_SensorUS_Level;
    sensorus_level_history2[i] = GuiVar_SensorUS_Level;
    sensorus_level_history2[i + 8] = GuiVar_SensorUS_Level;
    sensorus_history_index = i + 1 > 7 ? 0 : i + 1;

    if (sensorus_recent_toggle == 0)
        GuiVar_SensorUS_RecentMax = static_cast<int16_t>(SensorUS_RecentMax(sensorus_level_history2));
    sensorus_recent_toggle = sensorus_recent_toggle == 0 ? 1 : 0;

    sensorus_max_db = sensorus_underrange ? 0.0f : static_cast<float>(GuiVar_SensorUS_MaxLevel / 10.0);

    const float peak_level = level_of(peak, factor, sensorus_amp_compensation);
    GuiVar_SensorUS_RealPeak = sensorus_underrange ? 0 : SensorUS_LevelTenths(peak_level);

    if (v != 0.0f) {
        // A level of -20.0 dBuV would divide by zero: the ratio reads 0.
        const double divisor = GuiVar_SensorUS_Level + 200.0;
        GuiVar_SensorUS_Crest =
            divisor == 0.0 ? 0 : static_cast<int16_t>(std::fabs((GuiVar_SensorUS_MaxLevel + 200.0) / divisor * 10.0));
    } else {
        printf("EXCEPTION: current_value is zero!");
    }

    if ((nav.smenu == DynamiqueSMenu || nav.smenu == QvkPseudoDynamiqueSMenu) && !SensorUS_IsLubricationSurveyPoint())
        SensorUS_ShowTimedHint(sensorus_underrange != 0);

    GuiLib_MarkAreaDirty(80, 20, 127, 60);
    GuiLib_RefreshScreen();
}

// The emitter functional test of the hatch test form (menu 43): the level
// of the emitter channel under test into its GUI variable and its pass or
// fail mark, unless that channel's result is frozen.
void SensorUS_ReadOutEmitterTest()
{
    if (nav.menu != BriselUserEntryMenu)
        return;
    sensorus_underrange = 0;
    float peak = 0.0f, current = 0.0f;
    if (board_variant.siblingBoard || (sensorus_current_channel == 3 && sensorus_current_type == 146)) {
        float dc = 0;
        (void)rms_read_measurement_hardware_compensated(&peak, &current, &dc);
    } else {
        (void)rms_read_measurement_hardware(&peak, &current);
    }
    if (std::isnan(current) || current == 0.0f)
        current = FLOOR_VOLTS;
    if (static_cast<double>(current) < UNDER_RANGE_V)
        sensorus_underrange = 1;
    const double factor = std::pow(10.0, sensorus_standard_amp / 20.0);
    sensorus_level_db = level_of(current, factor, sensorus_amp_compensation);
    const int16_t tenths = SensorUS_LevelTenths(sensorus_level_db);

    const int k = briseluserentry_testsensor;
    if (k >= 1 && k <= BRISEL_EMITTER_CHANNELS && briseluserentry_sensortested[k - 1] == 0) {
        int16_t& level = GuiVar_Brisel_EmitterLevel[k - 1];
        if (sensorus_underrange == 0) {
            level = tenths;
            const bool pass = tenths >= EMITTER_PASS_MIN && tenths <= EMITTER_PASS_MAX;
            emitter_mark(k, pass);
            briseluserentry_sensorpassed[k - 1] = pass ? 1 : 0;
        } else {
            level = 0;
            emitter_mark(k, false);
            briseluserentry_sensorpassed[k - 1] = 0;
            GuiVar_SensorUS_Level = 0;
        }
    }
    GuiLib_RefreshScreen();
}

void SensorUS_SetLevelIndicator(int32_t state)
{
    sensorus_indicator_state = state;
    // The amplification range warning stands only on the lubrication
    // assistant's read-out at a survey point.  Elsewhere its place holds
    // the screen's own items (the timed screens' "kHz"), so it is erased
    // only where it can be on show.
    const bool warning_place = tallowin_survey_active && nav.fcalling_menu == static_cast<int32_t>(TallowinMenu);
    if (warning_place)
        GuiLib_PutGlyph(110, 15, RANGE_WARNING_FONT, RANGE_WARNING_GLYPH, 0);
    const bool upper = nav.smenu == DynamiqueSMenu || nav.menu == SensorAccelMenu;
    const uint8_t low = upper ? 0x3C : 0x55;
    const uint8_t high = upper ? 0x35 : 0x44;
    const int16_t y = upper ? 10 : 20;
    switch (state) {
    case 1:
        GuiLib_PutGlyph(INDICATOR_X, y, INDICATOR_FONT, low, 0);
        GuiLib_PutGlyph(INDICATOR_X, y, INDICATOR_FONT, high, 1);
        break;
    case 0:
        GuiLib_PutGlyph(INDICATOR_X, y, INDICATOR_FONT, high, 0);
        GuiLib_PutGlyph(INDICATOR_X, y, INDICATOR_FONT, low, 1);
        // The lubrication assistant at a survey point: the last step left
        // the amplification range.
        if (warning_place && UseLubeAmplificationRangeStatus == 0)
            GuiLib_PutGlyph(110, 15, RANGE_WARNING_FONT, RANGE_WARNING_GLYPH, 1);
        break;
    default:  // 2 and any other state: both erased
        GuiLib_PutGlyph(INDICATOR_X, y, INDICATOR_FONT, low, 0);
        GuiLib_PutGlyph(INDICATOR_X, y, INDICATOR_FONT, high, 0);
        break;
    }
}

void SensorUS_FillHistory(int32_t n)
{
    for (int32_t i = 0; i < n && i < 8; ++i)
        sensorus_level_history[i] = GuiVar_SensorUS_Level;
}

double SensorUS_HistoryMax(const double* array, int32_t n)
{
    double m = -100.0;
    for (int32_t i = 0; i < n; ++i)
        if (array[i] > m)
            m = array[i];
    return m;
}

double SensorUS_RecentMax(const double* array)
{
    double m = -100.0;
    for (int32_t k = 5; k <= 7; ++k)
        if (array[sensorus_history_index + k] > m)
            m = array[sensorus_history_index + k];
    return m;
}

double SensorUS_HistoryMean(const double* array, int32_t n)
{
    if (n <= 0)
        return 0.0;
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i)
        s += array[i];
    return s / n;
}

void SensorUS_ClearHistory2(int32_t n)
{
    for (int32_t i = 0; i < n && i < 16; ++i)
        sensorus_level_history2[i] = 0.0;
}

void ReadOut_Reset()
{
    std::fill(std::begin(sensorus_level_history), std::end(sensorus_level_history), 0.0);
    std::fill(std::begin(sensorus_level_history2), std::end(sensorus_level_history2), 0.0);
    sensorus_history_index = 0;
    sensorus_recent_toggle = 0;
    sensorus_underrange = 0;
    sensorus_level_db = 0.0f;
    sensorus_max_db = 0.0f;
    sensorus_level_measured = 0;
}
