// sensorus_keys.cpp: the key handlers of the ultrasound measurement screen
// and the channel key of its function-key bar.
//
// Measure freezes and releases the free-running read-out when the static
// time in force is 0 (a static time asks for a static recording, which is
// not part of this program); Save and Enter store what is frozen.
#include "measure/sensorus_keys.h"

#include "measure/internaltemp_screen.h"
#include "measure/sensorus.h"

#include "core/event.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/language.h"
#include "display/lcd.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "hatch/briselstate.h"
#include "measure/channels.h"
#include "route/nodetree.h"
#include "route/surveystate.h"

#include <cstdio>

int32_t sensorus_measure_ready = 0;
int32_t sensorus_result_too_low = 0;
double sensorus_hatch_level = 0.0;

namespace {

constexpr int MAIN_MENU_CURSOR = 50;

bool accelerometer() { return SensorUS_IsAccelerometerType(sensorus_current_type); }

// The static time in force for the Measure and Save keys.
int32_t static_time(bool measure_key)
{
    if (accelerometer())
        return sensor_settings.accel_record_time;
    if (measure_key && (sensorus_current_type == 145 || sensorus_current_type == 146))
        return sensor_settings.tank_static_time;
    return sensor_settings.static_record_time;
}

void leave_to_main_menu()
{
    ExitCurrentMenu();
    CreateMainMenu(MAIN_MENU_CURSOR);
}

void save() { (void)SensorUS_SaveMeasurementFromKey(); }

// The hold text drawn over a cleared band, or erased in the background
// colour.
void hold_text(bool draw)
{
    GuiLib_PutText(64, 46, 17, -1, GuiLib_StructureText(GuiText_SensorUsHoldText), GuiLib_ALIGN_CENTER,
                   GuiLib_PS_ON, draw ? 0 : 1, 0, draw ? 124 : 0, 8, 1, 0, draw ? 1 : 0, 0);
}

// The lubrication sensor is for surveys only; true when it refused.
bool unctor_refused()
{
    if (resistor_sensor2.type == SENSOR_TYPE_UNCTOR5 && sensorus_current_channel == 2 && !survey_active) {
        InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(GuiText_MessageUnctorSurveyOnly1),
                                     GuiLib_StructureText(GuiText_MessageUnctorSurveyOnly2), "", "", 1);
        return true;
    }
    return false;
}

// The lubrication assistant called the screen: back to it (the assistant
// is not part of this program, so only the calling menu is cleared).
bool back_to_lube()
{
    if (nav.fcalling_menu != static_cast<int32_t>(TallowinMenu))
        return false;
    nav.fcalling_menu = -1;
    return true;
}

// The internal sensor after a socket (the default volume unless in the
// hatch test mode).
void to_internal_sensor()
{
    if (Brisel_mode_var != 1)
        SetDefaultVolume();
    if (hasDeviceVariant(DeviceVariant::NoInternalSensor)) {
        SensorUS_ExitMenu();
        InternalTemp_CreateMenu();
        return;
    }
    SensorUS_CreateMenu(1, 0);
}

}  // namespace

void SensorUS_HandleBtnEnter()
{
    if (back_to_lube())
        return;
    if (hasDeviceVariant(DeviceVariant::LubricationInstrument))
        return;
    if (survey_active || briselsurvey > 0) {
        // The recordings a survey or a hatch-test step starts here are not
        // part of this program; a result ready is saved.
        if ((nav.smenu == DynamiqueSMenu || nav.smenu == StatiqueSMenu) && sensorus_measure_ready == 1) {
            sensorus_measure_ready = 0;
            key_lock = 1;
            save();
        }
        return;
    }
    if (nav.menu == StaticIntervalReportMenu) {
        (void)NodeTree_CreateMenu(0);
        return;
    }
    switch (nav.smenu) {
    case DynamiqueSMenu: case QvkDynamiqueSMenu:
        if (sensorus_measure_ready == 0) {
            leave_to_main_menu();
        } else {
            sensorus_measure_ready = 0;
            key_lock = 1;
            save();
        }
        break;
    case StatiqueSMenu: case QvkStatiqueSMenu:
        if (sensorus_measure_ready == 0 && sensorus_hold == 0) {
            leave_to_main_menu();
        } else {
            sensorus_measure_ready = 0;
            save();
        }
        break;
    default:
        leave_to_main_menu();
        break;
    }
}

void SensorUS_HandleBtnMemSave()
{
    if (nav.fcalling_menu == static_cast<int32_t>(TallowinMenu))
        return;
    const bool hatch = SensorUS_IsHatchTestMode();
    if (!hatch && static_time(false) != 0)
        return;
    if (hatch) {
        GuiVar_SensorUS_Level = static_cast<int16_t>(sensorus_hatch_level);
        GuiVar_SensorUS_MaxLevel = GuiVar_SensorUS_HatchMax;
    }
    if (sensorus_result_too_low == 1)
        return;
    if (sensorus_hold == 1 || hatch)
        save();
}

void DynamicUS_HandleBtnMeasureDown()
{
    if (unctor_refused())
        return;
    if (back_to_lube())
        return;
    // The timed recording is not part of this program.
}

void SensorUS_HandleBtnMeasureDown()
{
    if (unctor_refused())
        return;
    if (back_to_lube())
        return;
    sensorus_result_too_low = 0;
    const bool hatch = SensorUS_IsHatchTestMode();
    if (!hatch && static_time(true) != 0) {
        // The static recording is not part of this program.
        return;
    }
    if (sensorus_hold == 0 && !hatch) {
        sensorus_hold = 1;
        hold_text(true);
    } else if (sensorus_hold == 0) {
        GuiVar_SensorUS_HatchMax = static_cast<int16_t>(SensorUS_HistoryMax(sensorus_level_history, 8));
        sensorus_hatch_level = GuiVar_SensorUS_RecentMax;
        GuiLib_PresentStructure(GuiStruct_SensorUsHatchValues, -1, 0);
        sensorus_peak_reset_count = 1;
        SensorUS_FillHistory(8);
    } else {
        sensorus_hold = 0;
        hold_text(false);
        GuiLib_PresentStructure(hatch ? GuiStruct_SensorUsHatchValues : GuiStruct_SensorUsValues, -1, 0);
    }
    GuiLib_UpdateScreen();
    lcd_refresh();
}

void SensorUS_HandleBtnMeasureUp() { (void)back_to_lube(); }

namespace {

void volume_key(int quieter)
{
    ChangeVolume(quieter);
    (void)stop_event(EVENT_READOUT);
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    (void)start_event(EVENT_POPUP, 1000, 0, SensorUS_RestartReadOut);
}

}  // namespace

void SensorUS_HandleBtnLeft() { volume_key(1); }
void SensorUS_HandleBtnRight() { volume_key(0); }

void SensorUS_RestartReadOut()
{
    (void)stop_event(EVENT_POPUP);
    // The accelerometer read-out (600 ms) comes with the accelerometer
    // screen; the ultrasound read-out goes on every 200 ms.
    if (!accelerometer())
        (void)start_event(EVENT_READOUT, 200, 0, SensorUS_ReadOut);
    BackToOldMenu();
}

void SensorUS_HandleBtnUp() { SensorUS_IncrementAmplification(); }
void SensorUS_HandleBtnDown() { SensorUS_DecrementAmplification(); }

void SwitchSensor()
{
    if (hasDeviceVariant(DeviceVariant::LubricationInstrument)) {
        // The internal temperature screen and the external detection's
        // redirect are not part of this program: the main menu.
        if (nav.menu == SensorUSMenu)
            SensorUS_ExitMenu();
        IconMenu_CreateMenu(1, MAIN_MENU_CURSOR, user_menu_style);
        return;
    }
    // The external detection would be stopped here.
    key_lock = 1;
    switch (sensorus_current_channel) {
    case 2:
        if (sensor3_active) {
            SensorUS_ExitMenu();
            // The screen that fits socket 3 is the external detection's
            // redirect; an ultrasound sensor there opens this screen.
            SensorUS_CreateMenu(3, 0);
        } else {
            to_internal_sensor();
        }
        break;
    case 3:
        to_internal_sensor();
        break;
    default:
        SensorUS_ExitMenu();
        InternalTemp_CreateMenu();
        break;
    }
}
