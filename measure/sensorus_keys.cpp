// sensorus_keys.cpp: the key handlers of the ultrasound measurement screen
// and the channel key of its function-key bar.
//
// Measure freezes and releases the free-running read-out when the static
// time in force is 0, and starts a static record otherwise; on the timed
// screen it starts the recording.  Save and Enter store what is frozen or
// recorded.
#include "measure/sensorus_keys.h"

#include "measure/internaltemp_screen.h"
#include "measure/sensoraccel.h"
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
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "gui/screen_table.h"
#include "measure/sensorus_timed.h"
#include "measure/tanktest.h"
#include "state/surveystate.h"

#include <cstdio>

// Turns the keys of the measurement screen into actions chosen by the mode in nav.smenu, the
// static time in force, the hatch test mode and a running survey. Measure freezes a reading or
// starts a record, and Save and Enter then store it through one shared save call. The handlers
// share state: sensorus_hold marks a frozen read-out, and sensorus_measure_ready tells Enter
// whether to save or to start or leave. The volume keys suspend the read-out and restart it by a
// timer, and the channel key steps through the sockets, the internal sensor and the other
// measuring screens.
int32_t sensorus_measure_ready = 0;
// At 1 the Save key refuses to store; the next accepted press of Measure clears it.
int32_t sensorus_result_too_low = 0;
// Level captured by Measure in the hatch test mode, held here until Save copies it into the level
// the record is made from.
double sensorus_hatch_level = 0.0;

namespace {

bool accelerometer() { return SensorUS_IsAccelerometerType(sensorus_current_type); }

// The static time in force for the Measure and Save keys.
int32_t static_time(bool measure_key)
{
    // Tested first, so the accelerometer time applies to both keys.
    if (accelerometer())
        return sensor_settings.accel_record_time;
    // Only Measure uses the tank time for these two types; Save goes by static_record_time.
    if (measure_key && (sensorus_current_type == 145 || sensorus_current_type == 146))
        return sensor_settings.tank_static_time;
    return sensor_settings.static_record_time;
}

void leave_to_main_menu()
{
    ExitCurrentMenu();
    CreateMainMenu(Icon_Menu_Return1);
}

void save() { (void)SensorUS_SaveMeasurementFromKey(); }

// The hold text drawn over a cleared band, or erased in the background
// colour.
void hold_text(bool draw)
{
    // Writes to the display buffer only; the caller must refresh the screen afterwards.
    GuiLib_PutText(64, 46, 17, -1, GuiLib_StructureText(GuiText_SensorUsHoldText), GuiLib_ALIGN_CENTER, GuiLib_PS_ON,
                   draw ? 0 : 1, 0, draw ? 124 : 0, 8, 1, 0, draw ? 1 : 0, 0);
}

// The lubrication sensor is for surveys only; true when it refused.
bool unctor_refused()
{
    // All three conditions must hold, so the same sensor on another channel, or during a survey,
    // is let through.
    if (resistor_sensor2.type == SENSOR_TYPE_UNCTOR5 && sensorus_current_channel == 2 && !survey_active) {
        InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(GuiText_MessageUnctorSurveyOnly1),
                                     GuiLib_StructureText(GuiText_MessageUnctorSurveyOnly2), "", "", 1);
        return true;
    }
    return false;
}

// The lubrication assistant called the screen: back to it.
bool back_to_lube()
{
    if (nav.fcalling_menu != static_cast<int32_t>(TallowinMenu))
        return false;
    // Cleared before the resume, so the stale caller cannot send a later key press back again.
    nav.fcalling_menu = -1;
    screen_of(TallowinMenu)->resume();
    return true;
}

// The internal sensor after a socket (the default volume unless in the
// hatch test mode).
void to_internal_sensor()
{
    if (Brisel_mode_var != 1)
        SetDefaultVolume();
    // Without an internal sensor the temperature screen takes its place, and the read-out has to
    // be ended before that screen opens.
    if (hasDeviceVariant(DeviceVariant::NoInternalSensor)) {
        SensorUS_ExitMenu();
        (void)Screen_Open(TempMenu, 1);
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
    // In a survey Enter never leaves for the main menu: one press starts the measurement, and once
    // the result is ready the next one stores it.
    if (survey_active || briselsurvey > 0) {
        if (nav.smenu == DynamiqueSMenu) {
            if (sensorus_measure_ready == 0) {
                // A zero recording time or an underrange signal makes the press do nothing.
                if (GuiVar_SensorUS_RecordTime != 0 && sensorus_underrange == 0)
                    SensorUS_StartTimedRecording();
            } else {
                // Cleared before saving, so a further Enter starts a new recording instead of
                // storing this one twice.
                sensorus_measure_ready = 0;
                key_lock = 1;
                save();
            }
        } else if (nav.smenu == StatiqueSMenu) {
            if (sensorus_measure_ready == 0) {
                SensorUS_StartStaticRecord();
            } else {
                sensorus_measure_ready = 0;
                save();
            }
        }
        return;
    }
    if (nav.menu == StaticIntervalReportMenu) {
        if (!SensorUS_IntervalReportRefusesSave())
            (void)Screen_Open(NodeTreeMenu, 0);
        return;
    }
    switch (nav.smenu) {
    case DynamiqueSMenu:
    case QvkDynamiqueSMenu:
        if (sensorus_measure_ready == 0) {
            leave_to_main_menu();
        } else {
            sensorus_measure_ready = 0;
            key_lock = 1;
            save();
        }
        break;
    case StatiqueSMenu:
    case QvkStatiqueSMenu:
        // A frozen read-out counts as a result too: with ready 0 and hold 1 Enter saves, and only
        // with both at 0 does it leave.
        if (sensorus_measure_ready == 0 && sensorus_hold == 0) {
            leave_to_main_menu();
        } else {
            sensorus_measure_ready = 0;
            save();
        }
        break;
    default: leave_to_main_menu(); break;
    }
}

void SensorUS_HandleBtnMemSave()
{
    if (nav.fcalling_menu == static_cast<int32_t>(TallowinMenu))
        return;
    const bool hatch = SensorUS_IsHatchTestMode();
    // A static time other than 0 means results come from records, which Enter stores, so Save is
    // ignored outside the hatch test mode.
    if (!hatch && static_time(false) != 0)
        return;
    if (hatch) {
        // The cast drops any fraction, so 253.7 becomes 253, which is 25.3 dBuV. Both values are
        // replaced even if the save is then refused below.
        GuiVar_SensorUS_Level = static_cast<int16_t>(sensorus_hatch_level);
        GuiVar_SensorUS_MaxLevel = GuiVar_SensorUS_HatchMax;
    }
    if (sensorus_result_too_low == 1)
        return;
    // The hatch test mode needs no frozen read-out, because Measure has already captured its
    // values.
    if (sensorus_hold == 1 || hatch)
        save();
}

void DynamicUS_HandleBtnMeasureDown()
{
    if (unctor_refused())
        return;
    if (back_to_lube())
        return;
    if (GuiVar_SensorUS_RecordTime != 0)
        (void)USStartRecording(-1, 0, 1);
}

void SensorUS_HandleBtnMeasureDown()
{
    if (unctor_refused())
        return;
    if (back_to_lube())
        return;
    sensorus_result_too_low = 0;
    const bool hatch = SensorUS_IsHatchTestMode();
    // With a static time set, Measure never touches the hold: it starts a record or, if the
    // amplification does not allow one, does nothing.
    if (!hatch && static_time(true) != 0) {
        // The coded amplification records only for the accelerometers.
        if (sensorus_standard_amp_mode == 1 || accelerometer())
            StatiqueStartRecord(-1, 1);
        return;
    }
    // Three cases follow: freeze the running read-out, capture the hatch values, or release a
    // frozen read-out. The hatch capture leaves the hold at 0, so each further press captures
    // afresh.
    if (sensorus_hold == 0 && !hatch) {
        sensorus_hold = 1;
        hold_text(true);
    } else if (sensorus_hold == 0) {
        // The maximum has to be taken before the history is filled anew at the end of this branch.
        GuiVar_SensorUS_HatchMax = static_cast<int16_t>(SensorUS_HistoryMax(sensorus_level_history, 8));
        sensorus_hatch_level = GuiVar_SensorUS_RecentMax;
        GuiLib_PresentStructure(GuiStruct_SensorUsHatchValues, -1, 0);
        sensorus_peak_reset_count = 1;
        SensorUS_FillHistory(8);
    } else {
        sensorus_hold = 0;
        hold_text(false);
        // Erasing the hold text clears its band, so the values are presented again. The
        // accelerometer layout wins even over the hatch one.
        uint16_t values = hatch ? GuiStruct_SensorUsHatchValues : GuiStruct_SensorUsValues;
        if (accelerometer())
            values = GuiStruct_SensorAccelValues;
        GuiLib_PresentStructure(values, -1, 0);
    }
    GuiLib_RefreshScreen();
}

void SensorUS_HandleBtnMeasureUp() { (void)back_to_lube(); }

namespace {

// Stops the read-out while the volume display is up and notes the present screen and mode. After
// 1000 ms SensorUS_RestartReadOut brings both back.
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

// Ends the popup timer, restarts the read-out and returns to the screen noted by volume_key. The
// accelerometers are read every 600 ms, the other sensors every 200 ms, each with its own read-out
// function.
void SensorUS_RestartReadOut()
{
    (void)stop_event(EVENT_POPUP);
    if (accelerometer())
        (void)start_event(EVENT_READOUT, 600, 0, SensorUS_ReadOutAcceleration);
    else
        (void)start_event(EVENT_READOUT, 200, 0, SensorUS_ReadOut);
    BackToOldMenu();
}

void SensorUS_HandleBtnUp() { SensorUS_IncrementAmplification(); }
void SensorUS_HandleBtnDown() { SensorUS_DecrementAmplification(); }

namespace {

// Tells whether a menu can be opened at all, so a caller can check before giving up the present
// screen.
bool screen_built(MenuId menu)
{
    const ScreenRecord* s = screen_of(menu);
    return s != nullptr && s->open != nullptr;
}

void leave_screen()
{
    const ScreenRecord* s = screen_of(nav.menu);
    if (s != nullptr && s->leave != nullptr)
        s->leave();
}

// Does not exit the current menu, unlike leave_to_main_menu.
void main_menu() { IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_Return1, user_menu_style); }

// The channel rows: true when one of them matched.
bool switch_from_channel()
{
    switch (sensorus_current_channel) {
    case 2:
        key_lock = 1;
        if (sensor3_active) {
            // The read-out is ended before the redirect opens the other channel.
            SensorUS_ExitMenu();
            ExternalDetection_RedirectMenuChannel(3);
        } else {
            to_internal_sensor();
        }
        return true;
    case 3:
        key_lock = 1;
        to_internal_sensor();
        return true;
    case 1:
        key_lock = 1;
        SensorUS_ExitMenu();
        (void)Screen_Open(TempMenu, 1);
        return true;
    default: return false;
    }
}

}  // namespace

void SwitchSensor_FromChannel() { (void)switch_from_channel(); }

void SwitchSensor()
{
    // This variant only alternates between socket 2 and the temperature screen, with the main menu
    // as the way out when socket 2 is inactive.
    if (hasDeviceVariant(DeviceVariant::LubricationInstrument)) {
        if (nav.menu == TempMenu) {
            leave_screen();
            if (sensor2_active)
                ExternalDetection_RedirectMenuChannel(2);
            else
                main_menu();
        } else if (nav.menu == SensorUSMenu) {
            SensorUS_ExitMenu();
            (void)Screen_Open(TempMenu, 1);
        } else {
            main_menu();
        }
        return;
    }
    ExternalDetection_Stop();
    // The channel decides before the menu does, so the rows below are reached only when the
    // current channel is none of 1, 2 and 3.
    if (switch_from_channel())
        return;
    if (nav.menu == RpmMenu) {
        key_lock = 1;
        leave_screen();
        // Socket 2 comes before socket 3. With only socket 3 active the key goes there, and with
        // neither active to the internal sensor.
        if (sensor2_active)
            ExternalDetection_RedirectMenuChannel(2);
        else if (sensor3_active)
            ExternalDetection_RedirectMenuChannel(3);
        else
            to_internal_sensor();
    } else if (nav.menu == TempMenu) {
        key_lock = 1;
        leave_screen();
        (void)Screen_Open(RpmMenu, 0);
    }
}

void SensorUS_HandleBtnFunction1()
{
    // The action follows the icon shown in the first position of the key bar, so a different icon
    // there changes what the key does.
    switch (IconFunctionDisplay[0]) {
    case FKEY_SWITCH_SENSOR: SwitchSensor(); break;
    case FKEY_BACK_TO_SURVEY: {
        const MenuId survey = briselsurvey > 0 ? BriselSurveyMenu : SurveyMenu;
        // Checked before leaving, so the measurement goes on undisturbed if the survey screen
        // cannot be opened.
        if (screen_built(survey)) {
            SensorUS_ExitMenu();
            (void)Screen_Open(survey, 0);
        }
        break;
    }
    default: break;
    }
}
