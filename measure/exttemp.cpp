// exttemp.cpp: the external temperature screen.
#include "measure/exttemp.h"

#include "core/checkedcast.h"
#include "core/deviceblock.h"
#include "core/event.h"
#include "core/sensorparams.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/lcd_bar.h"
#include "display/structure.h"
#include "drivers/analogcontrol.h"
#include "drivers/i2c_sensors.h"
#include "gui/gui.h"
#include "gui/statusbar.h"
#include "gui_vars.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "store/internaltemp.h"
#include "state/measurement.h"
#include "store/store.h"
#include "measure/sensor_screen.h"
#include "measure/sensorus.h"
#include "state/surveystate.h"

#include <cstdio>

// Turns a thermocouple's voltage into a temperature that can be shown and stored, once a second
// while its screen is open. ExternalTemp_CreateMenu draws the picture, reads the thermocouple
// settings into es and starts two timers; ExternalTemp_ReadOut then takes each voltage through the
// fits to exttemp_temperature, which stays in tenths of °C whatever unit is on show. show()
// converts it into GuiVar_ExtTemp_Shown, which the bar graph reads, so it has to run before the
// bar is drawn. ExternalTemp_ExitMenu stops both timers.
uint32_t exttemp_imperial = 0;
int32_t exttemp_temperature = 370;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 1000;
constexpr uint32_t EXTTEMP_SOFTID = 0x0901;
// 72000 still counts as in range. From 72001 up the last segment, having no upper bound, still
// gives a temperature, but ExternalTemp_ReadOut holds back its display.
constexpr int32_t OUT_OF_RANGE_UV = 72001;
constexpr uint32_t OUT_OF_RANGE_EVERY = 2;  // the out-of-range value shows on every third tick
// Kept in °C and converted at each use, so the bar's ends follow the unit and the emissivity
// exactly as the value does.
constexpr int32_t BAR_MIN_TENTHS = -2000, BAR_MAX_TENTHS = 12000;
constexpr int32_t BAR_Y = 49, BAR_PAGE = 5;
constexpr int SETTLE_LOOPS = 10000;

// One quadratic piece of a fit: with e in mV the temperature difference is a * e * e + b * e + c.
// The pieces must stand in rising order of voltage, because the second search in
// ExternalTemp_ThermocoupleToCelsius walks down from the top.
struct Segment {
    double from, to;  // mV, inclusive; to unbounded on the last
    double a, b, c;
};
constexpr double UNBOUNDED = 1e300;

// Example: 5000 microvolts are 5 mV, which the third piece covers: -0.1543 * 25 + 19.827 * 5 -
// 0.1606 gives about 95.12 °C.
constexpr Segment type_j[] = {
    {-8.095, -5.982, -4.539, -29.042, -146.62}, {-5.983, -2.008, -0.8329, 16.864, -4.1135},
    {-2.007, 6.36, -0.1543, 19.827, -0.1606},   {6.361, 23.228, 0.0036, 17.956, 5.9339},
    {23.229, 45.494, -0.0751, 22.024, -46.851}, {45.495, UNBOUNDED, 0.0509, 10.83, 201.55},
};
constexpr Segment type_k[] = {
    {-5.891, -4.936, -11.143, -69.845, -224.45}, {-4.935, -1.564, -1.9813, 19.309, -6.4974},
    {-1.563, 3.682, -0.2756, 25.415, -0.1478},   {3.683, 8.138, 0.135, 23.112, 3.0427},
    {8.139, 13.04, -0.1136, 26.88, -11.225},     {13.041, 17.667, -0.0441, 25.121, -0.0665},
    {17.668, 22.776, -0.0128, 23.995, 10.9},     {22.777, 27.869, 0.0284, 22.123, 31.422},
    {27.87, 32.865, 0.0595, 20.403, 55.215},     {32.866, 37.326, 0.0753, 19.368, 72.127},
    {37.327, 41.665, 0.0831, 18.784, 83.069},    {41.666, 46.623, 0.106, 16.857, 123.67},
    {46.624, UNBOUNDED, 0.1705, 10.747, 268.33},
};

struct Fit {
    const Segment* segments;
    int count;
};
// Takes the table by reference so that its length is deduced; a segment added to a table is
// counted without further change.
template <int N>
constexpr Fit fit(const Segment (&s)[N])
{
    return Fit{s, N};
}
// The type byte of the settings is the index here, so the order is fixed: 0 is J, 1 is K.
constexpr Fit fits[] = {fit(type_j), fit(type_k)};  // by thermocouple type

enum F1Mode : uint32_t { F1SwitchSensor = 0, F1BackToSurvey = 1, F1None = 2 };
enum F2Mode : uint32_t { F2ToImperial = 0, F2ToMetric = 1, F2None = 2 };

// Unit families of the settings.
constexpr int32_t FAMILY_CELSIUS_FAHRENHEIT = 0, FAMILY_KELVIN_RANKINE = 1;

struct ExtTempState {
    int32_t hold = 0;
    int32_t channel = 2;
    // Counts out-of-range ticks in a row, 0 to OUT_OF_RANGE_EVERY; a good reading sets it back to
    // 0.
    uint32_t out_of_range = 0;
    uint8_t offset = 0, calibrated = 0, type = 0;
    // What the next press of the key will do, not what is on show: f2 is F2ToMetric while the
    // display is imperial.
    uint32_t f1 = F1SwitchSensor, f2 = F2ToImperial, f3 = 0;
    bool range_text = false;  // the out-of-range text is on show
    int verbose = 0;
};
ExtTempState es;

void text(GuiTextRef t, int16_t x, int16_t y, uint8_t align, bool draw)
{
    GuiLib_PutText({.x = x, .y = y, .font = 3, .alignment = align, .foreground = static_cast<uint8_t>(draw ? 1 : 0)},
                   GuiLib_StructureText(t));
}

const char* unit_text()
{
    const int32_t f = sensor_settings.temperature_family;
    // The degree sign and the letter are separate literals because C and F are hex digits: written
    // together they would be read as part of the \x escape.
    if (f == FAMILY_CELSIUS_FAHRENHEIT)
        return exttemp_imperial ? "\xB0"
                                  "F"
                                : "\xB0"
                                  "C";
    if (f == FAMILY_KELVIN_RANKINE)
        return exttemp_imperial ? "\xB0"
                                  "R"
                                : "\xB0"
                                  "K";
    return "";
}

void show()
{
    GuiVar_ExtTemp_Shown =
        clip_int<int16_t>(static_cast<double>(ExternalTemp_ConvertCelciusToCorrectFormat(exttemp_temperature)));
    snprintf(GuiVar_TemperatureUnitText, sizeof GuiVar_TemperatureUnitText, "%s", unit_text());
}

// Sets the bar up afresh with both ends and the value. It is needed whenever the unit changes,
// since the ends change too: 1200 °C becomes 21920 tenths of °F before the emissivity.
void bar_graph()
{
    lcd_page_bar_init(ExternalTemp_ConvertCelciusToCorrectFormat(BAR_MIN_TENTHS), GuiVar_ExtTemp_Shown,
                      ExternalTemp_ConvertCelciusToCorrectFormat(BAR_MAX_TENTHS), BAR_Y, BAR_PAGE);
}

void sck_pulldown(bool on)
{
    if (es.channel == 2)
        (void)(on ? analogcontrol_sensor2_sck_pulldown_on() : analogcontrol_sensor2_sck_pulldown_off());
    else if (es.channel == 3)
        (void)(on ? analogcontrol_sensor3_sck_pulldown_on() : analogcontrol_sensor3_sck_pulldown_off());
}

// The volatile counter keeps the compiler from removing a loop that has no other effect.
void busy_loop(int n)
{
    volatile int sink = 0;
    for (int i = 0; i < n; ++i)
        sink = sink + 1;
}

// The screen's picture with the value, the bar graph and the keys' texts by
// their modes, the status line by a tick of its own (on opening) or as it
// was shown.
void draw_screen(void (*status_line)())
{
    GuiLib_ClearLcd();
    show();
    GuiLib_PresentStructure(GuiStruct_ExternalTempScreen, -1, 1);
    GuiLib_UpdateScreen();
    bar_graph();
    text(es.f1 == F1BackToSurvey ? GuiText_ExtTempBackToSurvey : GuiText_ExtTempSwitchSensor, 20, 62,
         GuiLib_ALIGN_CENTER, true);
    text(exttemp_imperial ? GuiText_ExtTempMetric : GuiText_ExtTempImperial, 63, 62, GuiLib_ALIGN_CENTER, true);
    text(GuiText_SensorNameThermocouple, 0, 6, GuiLib_ALIGN_LEFT, true);
    status_line();
    (void)ExternalDetection_DrawChannelBar(es.channel, -1);
}

void open(int64_t channel) { ExternalTemp_CreateMenu(static_cast<int32_t>(channel)); }

// Its two timers come back with the others; the hold, the unit family and
// the out-of-range text stay as they were.
void redraw()
{
    nav.menu = ExtTempMenu;
    draw_screen(StatusBar_Redraw);
    // Both texts use the same place, so at most one is drawn and the hold goes first.
    if (es.hold != 0)
        text(GuiText_ExtTempHold, 64, 48, GuiLib_ALIGN_CENTER, true);
    else if (es.range_text)
        text(GuiText_SensorUsHoldWord, 64, 48, GuiLib_ALIGN_CENTER, true);
    GuiLib_UpdateScreen();
    lcd_page6_bar_update(GuiVar_ExtTemp_Shown);
    GuiLib_HandToLcd();
}

}  // namespace

extern const ScreenRecord ext_temp_screen = {
    .menu = ExtTempMenu,
    .name = "ExtTempMenu",
    .flags = ScreenStatusLine,
    .keys =
        {
            .enter = ExternalTemp_HandleBtnEnter,
            .save = ExternalTemp_HandleBtnMemSave,
            .measure = ExternalTemp_HandleBtnMeasureDown,
            .measure_up = ExternalTemp_HandleBtnMeasureUp,
            .f1 = ExternalTemp_HandleBtnFunction1Down,
            .f2 = ExternalTemp_HandleBtnFunction2Down,
        },
    .leave = ExternalTemp_ExitMenu,
    .open = open,
    .redraw = redraw,
};

// Searches twice: first for a segment whose inclusive bounds hold the voltage, where the lower one
// wins if two overlap, then for the gap between two segments.
int ExternalTemp_ThermocoupleToCelsius(int32_t microvolts, uint8_t type, float* temperature)
{
    // Only types with an entry in fits can be converted. ExternalTemp_ReadOut treats the -1 like a
    // voltage out of range.
    if (type >= sizeof fits / sizeof fits[0])
        return -1;
    const Fit& f = fits[type];
    // The float division can push a voltage just past a bound. 6360 microvolts of type J become
    // about 6.3600001, above 6.36 and below 6.361, so the first search finds nothing and the
    // second takes the segment that starts at -2.007.
    const double e = static_cast<double>(static_cast<float>(microvolts) / 1000.0f);
    const Segment* chosen = nullptr;
    for (int i = 0; i < f.count && chosen == nullptr; ++i)
        if (e >= f.segments[i].from && e <= f.segments[i].to)
            chosen = &f.segments[i];
    // Between two segments' bounds: the segment below.
    for (int i = f.count - 1; i >= 0 && chosen == nullptr; --i)
        if (e >= f.segments[i].from && i + 1 < f.count)
            chosen = &f.segments[i];
    // Reached for a voltage below the first segment; above the last one there is no limit.
    if (chosen == nullptr)
        return -1;
    *temperature = static_cast<float>(chosen->a * e * e + chosen->b * e + chosen->c);
    return 1;
}

// Works in tenths throughout, hence 320 for 32 °F: 370 gives 666 + 320 = 986. The integer division
// drops the fraction toward zero.
int32_t ExternalTemp_ConvertCelciusToFahrenheit(int32_t tenths) { return tenths * 9 / 5 + 320; }
int32_t ExternalTemp_ConvertCelciusToKelvin(int32_t tenths) { return tenths + 2730; }
// 370 gives 666 + 4916 = 5582, that is 558.2 °R.
int32_t ExternalTemp_ConvertCelciusToRankine(int32_t tenths) { return tenths * 9 / 5 + 4916; }

// Scales by 100 over the divisor and cuts off the fraction: with a divisor of 95, 370 becomes 389.
int32_t ExternalTemp_ApplyEmissivity(int32_t value)
{
    const int32_t result = static_cast<int32_t>(value * 100.0 / InternalTemp_EmissivityDivisor());
    if (es.verbose)
        printf("%s: converted %d to %d\n", __func__, value, result);
    return result;
}

int32_t ExternalTemp_ConvertCelciusToCorrectFormat(int32_t tenths)
{
    // Stays 0 for a unit family that is neither of the two known ones; unit_text() is empty then.
    int32_t v = 0;
    if (sensor_settings.temperature_family == FAMILY_CELSIUS_FAHRENHEIT)
        v = exttemp_imperial ? ExternalTemp_ConvertCelciusToFahrenheit(tenths) : tenths;
    else if (sensor_settings.temperature_family == FAMILY_KELVIN_RANKINE)
        v = exttemp_imperial ? ExternalTemp_ConvertCelciusToRankine(tenths)
                             : ExternalTemp_ConvertCelciusToKelvin(tenths);
    // The emissivity scales the number after the unit conversion, so the offset of °F, K or °R is
    // scaled with it.
    return ExternalTemp_ApplyEmissivity(v);
}

// Draws before the first reading, so the screen opens with the temperature left from earlier, or
// 37.0 after a reset.
void ExternalTemp_CreateMenu(int32_t channel)
{
    es.hold = 0;
    es.channel = channel;
    es.f1 = F1SwitchSensor;
    es.out_of_range = 0;
    es.range_text = false;
    // Within a survey F1 returns to the survey instead of switching to the next sensor.
    if (survey_active == 1) {
        es.f1 = F1BackToSurvey;
        es.f3 = F1None;
    }
    es.f2 = exttemp_imperial ? F2ToMetric : F2ToImperial;
    nav.menu = ExtTempMenu;
    draw_screen(StatusBar_UpdateEvent);
    // This screen reads only sockets 2 and 3. For another channel the ultrasound screen opens
    // instead, before any setting is read or timer started.
    if (channel != 2 && channel != 3) {
        ExternalTemp_ExitMenu();
        SensorUS_CreateMenu(1, 0);
        return;
    }
    (void)read_thermocouple_settings(&es.offset, &es.calibrated, &es.type);
    printf("%s: exttmp_offset = %d.\n", __func__, es.offset);
    printf("%s: exttmp_calibrated = %d.\n", __func__, es.calibrated);
    printf("%s: exttmp_type = %d.\n", __func__, es.type);
    if (es.calibrated)
        text(GuiText_SensorUsHoldWord, 64, 48, GuiLib_ALIGN_CENTER, false);
    if (es.type >= 2 && es.type <= 4)
        es.offset = 0;
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_TEMPERATURE, READOUT_PERIOD_MS, 0, ExternalTemp_ReadOut);
    (void)start_event(EVENT_STATUS_LINE, STATUSBAR_PERIOD_MS, 0, StatusBar_UpdateEvent);
}

void ExternalTemp_ExitMenu()
{
    (void)stop_event(EVENT_TEMPERATURE);
    (void)stop_event(EVENT_STATUS_LINE);
}

void ExternalTemp_ReadOut()
{
    // A tick that arrives while another menu is current must not draw over it.
    if (nav.menu != ExtTempMenu)
        return;
    int32_t microvolts = 0;
    bool in_segment = true;
    // While held, the reading is skipped and the old value is drawn again, so Save stores the held
    // temperature.
    if (es.hold == 0) {
        // The socket's clock pull-down is off only for the read and goes on again below, followed
        // by a short wait.
        sck_pulldown(false);
        int32_t board = 0;
        (void)read_thermocouple_data(es.channel, &board, &microvolts);
        float t = 0.0f;
        in_segment = ExternalTemp_ThermocoupleToCelsius(microvolts, es.type, &t) == 1;
        if (in_segment) {
            if (es.verbose)
                printf("%s: calculated temp %f.\n", __func__, static_cast<double>(t));
            // The fit gives only the difference to the board, so both are added before scaling:
            // board 25 and 1000 microvolts of type K (24.99) give 499. Without a segment the last
            // temperature stays.
            exttemp_temperature = static_cast<int32_t>((static_cast<float>(board) + t) * 10.0f);
        }
        if (microvolts < OUT_OF_RANGE_UV && in_segment) {
            show();
            es.out_of_range = 0;
            es.range_text = false;
            text(GuiText_SensorUsHoldWord, 64, 48, GuiLib_ALIGN_CENTER, false);
        } else if (es.out_of_range == OUT_OF_RANGE_EVERY) {
            // The first two bad ticks only count, so a brief disturbance leaves the display alone;
            // the third brings up the text, which then stays until a good reading or a hold.
            es.out_of_range = 0;
            show();
            es.range_text = true;
        } else {
            es.out_of_range++;
        }
        sck_pulldown(true);
        busy_loop(SETTLE_LOOPS);
    }
    GuiLib_UpdateScreen();
    // After the value: its back box reaches into the text's top rows.
    if (es.range_text)
        text(GuiText_SensorUsHoldWord, 64, 48, GuiLib_ALIGN_CENTER, true);
    lcd_page6_bar_update(GuiVar_ExtTemp_Shown);
    GuiLib_HandToLcd();
}

void ExternalTemp_HandleBtnMeasureDown()
{
    es.hold = es.hold ? 0 : 1;
    es.range_text = false;  // the hold's text takes its place
    text(GuiText_ExtTempHold, 64, 48, GuiLib_ALIGN_CENTER, es.hold != 0);
    GuiLib_RefreshScreen();
}

void ExternalTemp_HandleBtnMeasureUp() { printf("%s() entering\n", __func__); }

void ExternalTemp_HandleBtnFunction2Down()
{
    if (es.f2 == F2None) {
        printf("%s: void function.\n", __func__);
        return;
    }
    // f2 and exttemp_imperial change together. The old key text is drawn in colour 0 first to
    // erase it, as the new one goes to the same place.
    const bool to_imperial = es.f2 == F2ToImperial;
    text(to_imperial ? GuiText_ExtTempImperial : GuiText_ExtTempMetric, 63, 62, GuiLib_ALIGN_CENTER, false);
    text(to_imperial ? GuiText_ExtTempMetric : GuiText_ExtTempImperial, 63, 62, GuiLib_ALIGN_CENTER, true);
    es.f2 = to_imperial ? F2ToMetric : F2ToImperial;
    exttemp_imperial = to_imperial ? 1 : 0;
    show();
    GuiLib_UpdateScreen();
    bar_graph();
    if (es.verbose)
        printf(to_imperial ? "seting up imperial zbar min %d, max %d\n" : "seting up metric zbar min %d, max %d\n",
               ExternalTemp_ConvertCelciusToCorrectFormat(BAR_MIN_TENTHS),
               ExternalTemp_ConvertCelciusToCorrectFormat(BAR_MAX_TENTHS));
    GuiLib_HandToLcd();
}

void ExternalTemp_HandleBtnFunction1Down()
{
    if (es.f1 == F1None) {
        printf("%s: void function.\n", __func__);
        return;
    }
    if (es.f1 == F1BackToSurvey) {
        printf("%s: returing back to survey with measurement.\n", __func__);
        // ExternalTemp_ExitMenu is handed over as a callback here, whereas the switch to the next
        // sensor calls it directly.
        SensorScreen_BackToSurvey(ExternalTemp_ExitMenu);
        return;
    }
    ExternalTemp_ExitMenu();
    SensorScreen_NextSensor(es.channel);
}

void ExternalTemp_HandleBtnFunction3Down() { printf("%s() entering\n", __func__); }

void ExternalTemp_HandleBtnEnter()
{
    // In a survey Enter is ignored; F1 is the key that leads back.
    if (survey_active == 1)
        return;
    ExitCurrentMenu();
    NavigateMenu();
}

void ExternalTemp_HandleBtnMemSave()
{
    // Stops the readout first, so that no further tick replaces the temperature being stored.
    ExternalTemp_ExitMenu();
    TempMeasurement& m = current_temp_meas;
    m.mes_softid = EXTTEMP_SOFTID;
    printf("%s: current int temp softid 0x%04x\n", __func__, m.mes_softid);
    // Tenths become whole degrees, 372 to 37.2, in °C even when the display is imperial.
    m.mes_rms = static_cast<float>(exttemp_temperature / 10.0);
    m.mes_datetime = Measurement_Now();
    m.mes_instserial = EqNr;
    CurrentMeasurementType = InternalTemp;
    Measurement_StoreOrPickPoint();
}

// The two globals lie outside es, so their values must match the initial ones at the top.
void ExternalTemp_Reset()
{
    es = ExtTempState{};
    exttemp_imperial = 0;
    exttemp_temperature = 370;
}
