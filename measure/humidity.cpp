// humidity.cpp: the humidity screen.
#include "measure/humidity.h"

#include "core/deviceblock.h"
#include "core/event.h"
#include "core/process.h"
#include "core/userparams.h"
#include "db/deviceinfo.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "display/language.h"
#include "drivers/analogcontrol.h"
#include "drivers/i2c_sensors.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/statusbar.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "store/internaltemp.h"
#include "state/measurement.h"
#include "store/store.h"
#include "measure/sensor_screen.h"
#include "measure/sensorsettings.h"
#include "measure/sensorus.h"
#include "state/surveystate.h"

#include <cmath>
#include <cstdio>

// Socket the screen reads, 2 or 3 in the helpers below. It survives leaving the screen, so a
// reopening with KEEP_CHANNEL returns to the same socket.
uint32_t humidity_current_channel = 2;
// Nonzero freezes the shown values: HumidityMenu_ReadOut returns at once while it is set, and
// Enter then stores instead of opening the icon menu.
uint32_t humidity_hold = 0;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 2000;
constexpr uint32_t HUMIDITY_SOFTID = 0x0B01;
constexpr int32_t OLDEST_VERSION_WITHOUT_HUMIDITY = 4;  // database versions up to this one have no humidity rows
// Passed in place of a channel to leave humidity_current_channel as it is; it lies outside the
// socket numbers 2 and 3, so it cannot be mistaken for one.
constexpr int KEEP_CHANNEL = 9;

// The SHT11 conversions wait between the reads (busy loops on the board).
constexpr int SETTLE_LOOPS_BEFORE = 10000;
constexpr int SETTLE_LOOPS_AFTER = 30000;

// Magnus constants over ice and over water.
struct Magnus {
    float m, tn;
};
constexpr Magnus ICE = {22.46f, 272.62f};
constexpr Magnus WATER = {17.62f, 243.12f};

// Lower limit above zero, because the dew point takes the logarithm of the humidity: 0.01 % gives
// ln(0.0001), about -9.2, where 0 % would give minus infinity.
constexpr double RH_MIN = 0.01;
constexpr double RH_MAX = 100.0;

constexpr const char* READ_MARKER = "!";

struct HumidityState {
    // 370.0 is only a starting value; has_reading keeps it from being stored before a good read
    // has replaced it.
    float last_temperature = 370.0f;  // °C, the save takes it
    bool has_reading = false;  // a good read since the screen opened
    int verbose = 0;
};
HumidityState hs;

// The volatile counter keeps the compiler from removing the loop. The wait is a count of
// iterations, not a time, so its length changes with processor speed and build settings.
void busy_loop(int n)
{
    volatile int sink = 0;
    for (int i = 0; i < n; ++i)
        sink = sink + 1;
}

// Channels other than 2 and 3 are left alone without a message. HumidityMenu_ReadOut switches the
// pulldown off before the reads and on again after them.
void sck_pulldown(uint32_t channel, bool on)
{
    if (channel == 2)
        (void)(on ? analogcontrol_sensor2_sck_pulldown_on() : analogcontrol_sensor2_sck_pulldown_off());
    else if (channel == 3)
        (void)(on ? analogcontrol_sensor3_sck_pulldown_on() : analogcontrol_sensor3_sck_pulldown_off());
}

void supply_on(uint32_t channel)
{
    if (channel == 2)
        (void)analogcontrol_sensor2_5v_on();
    else if (channel == 3)
        (void)analogcontrol_sensor3_5v_on();
}

// The values are part of the picture only once there is a reading to show.
void present_values()
{
    GuiLib_PresentStructure(GuiStruct_HumidityScreen, -1, 0);
    if (humidity_hold)
        SensorScreen_HoldText(true, 125, GuiLib_ALIGN_RIGHT);
}

// Magnus formula solved for the dew point: with l = ln(rh / 100) and d = m t / (tn + t), the
// result is tn (l + d) / (m - l - d). The humidity must be above zero, which humidity_compensated
// ensures.
float dew_point_with(const Magnus& c, float rh, float t)
{
    const float l = static_cast<float>(std::log(static_cast<double>(rh / 100.0f)));
    const float d = c.m * t / static_cast<float>(static_cast<double>(c.tn) + t);
    const float sum = static_cast<float>(static_cast<double>(l) + d);
    const float rest = static_cast<float>(static_cast<double>(c.m) - l - d);
    return c.tn * sum / rest;
}

// Serial number for the stored measurement, or -1 when there is no record for the channel; the
// save still goes ahead with -1.
int32_t socket_serial(uint32_t channel)
{
    if (const SocketChannel* socket = socket_channel(static_cast<int>(channel)))
        return static_cast<int32_t>(socket->sensor.serial);
    printf("%s: Humidity on unknown channel %d!\n", "HumidityMenu_HandleBtnMemSave", humidity_current_channel);
    return -1;
}

void back()
{
    nav.menu = static_cast<MenuId>(nav.old_menu);
    nav.smenu = nav.old_smenu;
    HumidityMenu_CreateMenu(KEEP_CHANNEL);
}

void open(int64_t channel) { HumidityMenu_CreateMenu(static_cast<int32_t>(channel)); }

}  // namespace

extern const ScreenRecord humidity_screen = {
    .menu = HumidityMenu,
    .name = "HumidityMenu",
    .flags = ScreenCarriesMenu | ScreenFunctionKeyBar | ScreenUpListed | ScreenDownListed | ScreenSensorSettings |
        ScreenStatusLine,
    .menu_keys = SensorScreen_Keys(
        {ScreenKeyEnter, ScreenKeyUp, ScreenKeyDown, ScreenKeyLeft, ScreenKeyRight, ScreenKeyF1, ScreenKeyF2}),
    .mode_menu_keys = SensorScreen_Keys({ScreenKeyEnter, ScreenKeyUp, ScreenKeyDown, ScreenKeyLeft, ScreenKeyRight}),
    .keys =
        {
            .enter = SensorScreen_OnReadOut<HumidityMenu_HandleBtnEnter>,
            .save = SensorScreen_OnReadOut<HumidityMenu_HandleBtnMemSave>,
            .measure = SensorScreen_OnReadOut<HumidityMenu_HandleBtnMeasureDown>,
            .up = SensorScreen_OnSettings<SensorSettings_HandleBtnUp>,
            .down = SensorScreen_OnSettings<SensorSettings_HandleBtnDown>,
            .f1 = [] { SensorScreen_F1(HumidityMenu_HandleBtnFunction1); },
        },
    .bar_f2_submenus = SENSOR_SCREEN_BAR_F2_SUBMENUS,
    .leave = SensorScreen_OnReadOut<HumidityMenu_ExitMenu>,
    .back = back,
    .navigate = NavigateMenu_MainMenu,
    .open = open,
};

// Corrects the linear humidity for temperatures away from 25 °C, in proportion to the raw count.
// With linear 50, raw 1500 and 35 °C the correction is 10 * (0.01 + 0.12) = 1.3, giving 51.3 %.
float humidity_compensated(float linear, uint32_t raw, float temperature)
{
    double rh = (static_cast<double>(temperature) - 25.0) * (0.01 + 0.00008 * static_cast<double>(raw)) +
        static_cast<double>(linear);
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up at
    // RH_MIN.
    if (!(rh >= RH_MIN))
        rh = RH_MIN;
    if (rh > RH_MAX)
        rh = RH_MAX;
    return static_cast<float>(rh);
}

// The ice constants decide first, and a result at or above zero is worked out again over water. At
// 50 % and 20 °C ice gives about 10.6, so the water value of about 9.3 °C is returned.
float humidity_dew_point(float rh, float temperature)
{
    float dew = dew_point_with(ICE, rh, temperature);
    if (dew >= 0.0f) {
        dew = dew_point_with(WATER, rh, temperature);
        // Near freezing the two sets disagree: at 47 % and 10 °C ice gives about 0.5 and water
        // about -0.8. Zero is returned then, so a case already judged not to be frost never comes
        // out negative.
        if (dew < 0.0f)
            dew = 0.0f;
    }
    return dew;
}

void HumidityMenu_CreateMenu(int32_t channel)
{
    GuiLib_ClearLcd();
    GuiLib_ClearDisplay();
    GuiVar_Humidity_Spare = 0;
    // Must be set before the first HumidityMenu_ReadOut below, which does nothing when another
    // menu is current.
    nav.menu = nav.preview_menu = HumidityMenu;
    nav.smenu = StatiqueSMenu;
    if (channel != KEEP_CHANNEL)
        humidity_current_channel = static_cast<uint32_t>(channel);
    // Forgets the previous visit's reading, so nothing can be saved and no values are drawn until
    // this socket has been read successfully. Clearing the hold as well lets the first read run.
    hs.has_reading = false;
    humidity_hold = 0;
    GuiVar_Humidity_ReadMarker[0] = '\0';
    snprintf(GuiVar_TemperatureUnitText, sizeof GuiVar_TemperatureUnitText, "%s", InternalTemp_UnitText());
    GuiLib_PutText({.x = 0, .y = 6, .font = 3}, GuiLib_StructureText(GuiText_SensorNameHumidity));
    StatusBar_UpdateEvent();
    // Every way in names and boxes the socket the screen reads, also the
    // return logic's, which keeps the channel.
    (void)ExternalDetection_DrawChannelBar(static_cast<int>(humidity_current_channel), -1);
    FunctionMenu_ShowIcons(FKEYS_HUMIDITY);
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_SENSOR_READOUT, READOUT_PERIOD_MS, 0, HumidityMenu_ReadOut);
    ExternalDetection_Start();
    (void)analogcontrol_first_stage_amplifiers_off();
    SetVolumeoff();
    // The values are shown from the first reading on: read at once rather
    // than leave them out for a whole period.
    HumidityMenu_ReadOut();
}

void HumidityMenu_ExitMenu()
{
    (void)stop_event(EVENT_SENSOR_READOUT);
    SetDefaultVolume();
}

// Runs from the periodic event and once directly from HumidityMenu_CreateMenu. It blocks for 70000
// loop iterations plus the two conversions, and past the first check every path reaches the end,
// where the pulldown is switched back on.
void HumidityMenu_ReadOut()
{
    if (humidity_hold != 0 || nav.menu != HumidityMenu)
        return;
    const uint32_t channel = humidity_current_channel;
    sck_pulldown(channel, false);
    supply_on(channel);
    busy_loop(SETTLE_LOOPS_BEFORE);
    float linear = 0.0f;
    uint32_t raw = 0;
    const int rh_result = read_humidity_SHT11(static_cast<int>(channel), &linear, &raw);
    busy_loop(SETTLE_LOOPS_AFTER);
    float t = 0.0f;
    const int t_result = read_temperature_SHT11(static_cast<int>(channel), &t);
    busy_loop(SETTLE_LOOPS_AFTER);

    // Both reads must succeed, since the compensation and the dew point need the pair. After a
    // failure the previous values stay in place and only the marker changes.
    if (rh_result == 0 && t_result == 0) {
        hs.last_temperature = t;
        const float rh = humidity_compensated(linear, raw, t);
        const float dew = humidity_dew_point(rh, t);
        // The cast drops the fraction, so 51.3 becomes 51; this whole number is also what the save
        // stores.
        GuiVar_Humidity_RH = static_cast<uint8_t>(rh);
        // The conversion is given tenths of a degree Celsius, cut towards zero: 21.57 becomes 215.
        GuiVar_Humidity_Temperature =
            static_cast<int16_t>(InternalTemp_ConvertCelciusToCorrectScreenFormat(static_cast<int32_t>(t * 10.0f)));
        GuiVar_Humidity_DewPoint =
            static_cast<int16_t>(InternalTemp_ConvertCelciusToCorrectScreenFormat(static_cast<int32_t>(dew * 10.0f)));
        GuiVar_Humidity_ReadMarker[0] = '\0';
        if (!hs.has_reading) {
            hs.has_reading = true;
            present_values();
        }
        if (hs.verbose == 2) {
            printf("humidity_current_channel = %d, humidity %f\n", channel, static_cast<double>(rh));
            printf("humidity_current_channel = %d, temperature %f\n", channel, static_cast<double>(t));
            printf("humidity_current_channel = %d, dewpoint %f\n", channel, static_cast<double>(dew));
        }
    } else {
        printf("%s: reading the sensor on channel %d failed (%d, %d)\n", __func__, channel, rh_result, t_result);
        snprintf(GuiVar_Humidity_ReadMarker, sizeof GuiVar_Humidity_ReadMarker, "%s", READ_MARKER);
        // Until the first good reading the screen structure has not been presented, so the marker
        // is drawn directly.
        if (!hs.has_reading)
            GuiLib_PutText({.x = 122, .y = 22, .font = 3}, READ_MARKER);
    }
    GuiLib_RefreshScreen();
    sck_pulldown(channel, true);
}

void HumidityMenu_HandleBtnMeasureDown()
{
    humidity_hold = humidity_hold ? 0 : 1;
    SensorScreen_HoldText(humidity_hold != 0, 125, GuiLib_ALIGN_RIGHT);
    GuiLib_RefreshScreen();
}

// Enter stores when a survey is active or the values are held; otherwise it leaves for the icon
// menu.
void HumidityMenu_HandleBtnEnter()
{
    if (survey_active != 1 && humidity_hold == 0) {
        ExitCurrentMenu();
        IconMenu_CreateMenu(1, Icon_Menu_Return1, user_menu_style);
        return;
    }
    HumidityMenu_HandleBtnMemSave();
}

// Refuses without leaving the screen's readout when the database is too old or no good reading
// exists. Otherwise it fills current_meas and hands over to Measurement_StoreOrPickPoint.
void HumidityMenu_HandleBtnMemSave()
{
    if (pcInformation.sqlite <= OLDEST_VERSION_WITHOUT_HUMIDITY) {
        set_return_menu(HumidityMenu, nav.smenu);
        return;
    }
    if (!hs.has_reading) {
        printf("%s: no reading to store yet\n", __func__);
        return;
    }
    // Stops the periodic readout first, so the values being copied stay those of one reading.
    HumidityMenu_ExitMenu();
    UltraBasicMeasurement& m = current_meas;
    m.mes_softid = HUMIDITY_SOFTID;
    printf("%s: current int humitidy softid 0x%04x\n", __func__, m.mes_softid);
    // The general measurement fields are reused: mes_rms carries the temperature, in Celsius
    // whatever unit is displayed, and mes_peak the relative humidity in percent.
    m.mes_rms = hs.last_temperature;
    m.mes_peak = static_cast<float>(GuiVar_Humidity_RH);
    m.mes_datetime = Measurement_Now();
    m.mes_instserial = EqNr;
    m.mes_senserial = socket_serial(humidity_current_channel);
    CurrentMeasurementType = ExtHumidity;
    Measurement_StoreOrPickPoint();
}

void HumidityMenu_HandleBtnFunction1()
{
    // The readout event is stopped before moving on, so it does not keep running for a screen that
    // has been left.
    HumidityMenu_ExitMenu();
    key_lock = 1;
    SensorScreen_NextSensor(static_cast<int32_t>(humidity_current_channel));
}

void HumidityMenu_HandleBtnFunction3()
{
    printf("%s() entering\n", __func__);
    printf("%s: unknown function %d\n", __func__, 3);
}

void HumidityMenu_ResetReadings()
{
    GuiVar_Humidity_Temperature = 0;
    GuiVar_Humidity_DewPoint = 0;
}

// Puts the module's state back to its starting values only; it neither stops the readout event nor
// redraws the screen.
void HumidityMenu_Reset()
{
    hs = HumidityState{};
    humidity_current_channel = 2;
    humidity_hold = 0;
}
