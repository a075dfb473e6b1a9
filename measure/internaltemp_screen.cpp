// internaltemp_screen.cpp: the internal temperature screen.
#include "measure/internaltemp_screen.h"

#include "core/checkedcast.h"
#include "core/deviceblock.h"
#include "core/event.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/analogcontrol.h"
#include "drivers/i2c.h"
#include "drivers/i2c_sensors.h"
#include "drivers/rpm.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/statusbar.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "store/internaltemp.h"
#include "state/measurement.h"
#include "store/store.h"
#include "measure/sensor_screen.h"
#include "measure/sensorsettings.h"
#include "measure/rpm_screen.h"
#include "state/surveystate.h"

#include <cstdio>

// Runs the infrared thermometer's screen as a loop between a timer event and one kept temperature.
// Opening the screen draws that temperature and starts the event; each tick replaces it on a good
// read and redraws, and the exit stops the event. Saving goes through the same exit before it
// fills the shared temperature record and hands over to the store step. The hold flag ties the
// keys to the tick: it freezes the kept value and turns Enter from "leave" into "save".
int32_t internaltemp_hold = 0;
uint8_t inttemp_options_byte = 0;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 200;
constexpr uint32_t INTERNAL_TEMP_SOFTID = 0x0903;
constexpr int32_t POWER_ON_TEMPERATURE = 370;  // tenths of °C

struct IntTempState {
    int32_t last_temperature = POWER_ON_TEMPERATURE;
};
// Survives closing the screen: opening does not clear it, so the previous temperature stands on
// the screen until the first good read.
IntTempState its;

bool lubrication() { return hasDeviceVariant(DeviceVariant::LubricationInstrument); }

// A value beyond the variable (a small factor makes the reading large)
// shows at its end.
void show_temperature()
{
    GuiVar_IntTemp_Shown =
        clip_int<int16_t>(static_cast<double>(InternalTemp_ConvertCelciusToCorrectFormat(its.last_temperature)));
}

void leave_to_main_menu()
{
    ExitCurrentMenu();
    CreateMainMenu(Icon_Menu_Return1);
}

// The temperature screen's keys act on its own submenu; its sensor
// settings page takes F1 on the function-key bar.
void back()
{
    nav.menu = static_cast<MenuId>(nav.old_menu);
    nav.smenu = nav.old_smenu;
    InternalTemp_CreateMenu();
}
void open(int64_t) { InternalTemp_CreateMenu(); }

void options_open(int64_t) { CreateSensor_IntTemp_OptionsMenu(); }

}  // namespace

// Up, Down, Left and Right go to the sensor settings handlers; Enter, Save, Measure and F1 lead to
// the handlers below.
extern const ScreenRecord temp_screen = {
    .menu = TempMenu,
    .name = "TempMenu",
    .flags = ScreenCarriesMenu | ScreenFunctionKeyBar | ScreenUpListed | ScreenDownListed | ScreenSensorSettings |
        ScreenStatusLine | ScreenLubeSupplyKey,
    .menu_keys = SensorScreen_Keys(
        {ScreenKeyEnter, ScreenKeyUp, ScreenKeyDown, ScreenKeyLeft, ScreenKeyRight, ScreenKeyF1, ScreenKeyF2}),
    .mode_menu_keys =
        SensorScreen_Keys({ScreenKeyEnter, ScreenKeyUp, ScreenKeyDown, ScreenKeyLeft, ScreenKeyRight, ScreenKeyF1}),
    .keys =
        {
            .enter = SensorScreen_OnReadOut<InternalTemp_HandleBtnEnter>,
            .save = SensorScreen_OnReadOut<InternalTemp_HandleBtnMemSave>,
            .measure = SensorScreen_OnReadOut<InternalTemp_HandleBtnMeasureDown>,
            .measure_up = SensorScreen_OnReadOut<InternalTemp_HandleBtnMeasureUp>,
            .up = SensorScreen_OnSettings<SensorSettings_HandleBtnUp>,
            .down = SensorScreen_OnSettings<SensorSettings_HandleBtnDown>,
            .left = SensorScreen_OnSettings<SensorSettings_HandleBtnLeft>,
            .right = SensorScreen_OnSettings<SensorSettings_HandleBtnRight>,
            .f1 = [] { SensorScreen_F1(InternalTemp_HandleBtnFunction1Down); },
        },
    .bar_f2_submenus = SENSOR_SCREEN_BAR_F2_SUBMENUS,
    .supply_context = FKEYS_INTERNAL_TEMP,
    .leave = SensorScreen_OnReadOut<InternalTemp_ExitMenu>,
    .back = back,
    .navigate = NavigateMenu_MainMenu,
    .open = open,
};

extern const ScreenRecord int_temp_options_screen = {
    .menu = IntTempOptionsMenu,
    .name = "IntTempOptionsMenu",
    .flags = ScreenUpListed,
    .keys = {.up = HandleUp_IntTemp_OptionsMenu},
    .open = options_open,
};

// The unit flag, emissivity and unit text are set before the first drawing, which uses the kept
// temperature and so does not wait for the thermometer. The menu must be TempMenu before the event
// starts, as the read-out does nothing under another menu.
void InternalTemp_CreateMenu()
{
    GuiLib_ClearLcd();
    internaltemp_hold = 0;
    InternalTemp_SetUnitFlag(sensor_settings.temperature_unit);
    InternalTemp_SetEmmisivityMaterial();
    internaltemp_set_material_index(internaltemp_material_index());
    snprintf(GuiVar_TemperatureUnitText, sizeof GuiVar_TemperatureUnitText, "%s", InternalTemp_UnitText());
    show_temperature();
    GuiLib_PresentStructure(GuiStruct_InternalTempScreen, 0, 1);
    GuiLib_UpdateScreen();
    nav.menu = nav.preview_menu = TempMenu;
    nav.smenu = StatiqueSMenu;
    FunctionMenu_ShowIcons(lubrication() ? FKEYS_LUBRICATION : FKEYS_INTERNAL_TEMP);
    GuiLib_PutText({.x = 0, .y = 6, .font = 3}, GuiLib_StructureText(GuiText_SensorNameInternalTemp));
    StatusBar_UpdateEvent();
    (void)mux_selection(I2C_CHANNEL_INFRARED);
    (void)ExternalDetection_DrawChannelBar(-1, 1);
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_TEMPERATURE, READOUT_PERIOD_MS, 0, InternalTemp_ReadOut);
    ExternalDetection_Start();
    (void)analogcontrol_first_stage_amplifiers_off();
    SetVolumeoff();
}

// Counterpart of the opening: it stops the read-out event and gives the volume back. It also
// switches the rpm supply off, so a supply turned on with the F3 handler does not stay on after
// the screen.
void InternalTemp_ExitMenu()
{
    (void)rpm_switch_off();
    (void)stop_event(EVENT_TEMPERATURE);
    SetDefaultVolume();
}

void InternalTemp_ReadOut()
{
    // A tick that comes while another menu is current must neither read the sensor nor draw over
    // that screen.
    if (nav.menu != TempMenu)
        return;
    float celsius = 0.0f;
    // The hold is tested first, so a held screen does not read the thermometer at all. The cast
    // truncates toward zero: 36.58 °C is kept as 365, and -0.05 °C as 0. A nonzero return leaves
    // the old value in place.
    if (internaltemp_hold == 0 && read_temperature_MLX90614(&celsius) == 0)
        its.last_temperature = static_cast<int32_t>(celsius * 10.0f);
    // Runs on held and failed ticks too, computing the shown value again from the kept tenths of
    // °C.
    show_temperature();
    GuiLib_RefreshScreen();
}

void InternalTemp_HandleBtnMeasureDown()
{
    internaltemp_hold = internaltemp_hold ? 0 : 1;
    SensorScreen_HoldText(internaltemp_hold != 0, 64, GuiLib_ALIGN_CENTER);
    GuiLib_RefreshScreen();
}

void InternalTemp_HandleBtnMeasureUp() { printf("%s() entering\n", __func__); }

void InternalTemp_HandleBtnEnter()
{
    // A held value counts as chosen by the operator, so Enter saves it even outside a survey.
    // Without hold or survey, Enter stores nothing and returns to the main menu.
    if (survey_active == 1 || internaltemp_hold != 0)
        InternalTemp_HandleBtnMemSave();
    else
        leave_to_main_menu();
}

void InternalTemp_HandleBtnMemSave()
{
    // Stops the ticks before the kept temperature is copied into the record.
    InternalTemp_ExitMenu();
    TempMeasurement& m = current_temp_meas;
    m.mes_softid = INTERNAL_TEMP_SOFTID;
    printf("%s: current int temp softid 0x%04x\n", __func__, m.mes_softid);
    const int32_t factor = InternalTemp_EmissivityDivisor();
    // The factor is the emissivity in per cent, hence the times 100. With 370 kept and a factor of
    // 95: 370 / 10 × 100 / 95 gives about 38.95 °C. The calculation is in double, so the tenths
    // are not lost to integer division.
    m.mes_rms = static_cast<float>(static_cast<double>(its.last_temperature) / 10.0 * 100.0 / factor);
    m.mes_emissivity = static_cast<float>(factor);
    printf("emissivity 1 %f\n", static_cast<double>(m.mes_emissivity));
    // Turns per cent into the stored fraction: 95 becomes 0.95.
    m.mes_emissivity = m.mes_emissivity / 100.0f;
    printf("emissivity 2 %f\n", static_cast<double>(m.mes_emissivity));
    m.mes_datetime = Measurement_Now();
    m.mes_instserial = EqNr;
    // The store step takes no arguments, so the record and its type must both be complete before
    // the call.
    CurrentMeasurementType = InternalTemp;
    Measurement_StoreOrPickPoint();
}

// On the lubrication instrument a running survey comes first, then an active sensor on socket 2,
// then the main menu. Other instruments go on to the rpm screen. The read-out is ended before the
// next screen opens.
void InternalTemp_HandleBtnFunction1Down()
{
    if (lubrication()) {
        printf("%s survey_active: %d\n", __func__, survey_active);
        if (survey_active == 1) {
            SensorScreen_BackToSurvey(InternalTemp_ExitMenu);
        } else if (sensor2_active == 1) {
            InternalTemp_ExitMenu();
            key_lock = 1;
            ExternalDetection_RedirectMenuChannel(2);
        } else {
            leave_to_main_menu();
        }
        return;
    }
    InternalTemp_ExitMenu();
    key_lock = 1;
    RpmMenu_CreateMenu();
}

void InternalTemp_HandleBtnFunction3Down()
{
    if (rpm_sensor_off)
        (void)rpm_switch_on();
    else
        (void)rpm_switch_off();
    // Drawn after the switch, so the function-key bar is built from the new supply state.
    FunctionMenu_ShowIcons(FKEYS_LUBRICATION);
    GuiLib_RefreshScreen();
}

void CreateSensor_IntTemp_OptionsMenu() { nav.menu = IntTempOptionsMenu; }
// With only two values, up and down are the same step; a nonzero byte goes to 0.
void HandleUp_IntTemp_OptionsMenu() { inttemp_options_byte = inttemp_options_byte ? 0 : 1; }
void HandleDown_IntTemp_OptionsMenu() { inttemp_options_byte = inttemp_options_byte ? 0 : 1; }
void HandleEnter_IntTemp_OptionsMenu() { IconMenu_CreateMenu(2, Icon_Menu_setting, user_menu_style); }

int32_t internaltemp_last_temperature() { return its.last_temperature; }

void InternalTemp_Reset()
{
    // Assigning a fresh state brings back the 37.0 °C default, and a field added to the struct
    // with a default is reset here as well.
    its = IntTempState{};
    internaltemp_hold = 0;
    inttemp_options_byte = 0;
    InternalTemp_ResetUnits();
}
