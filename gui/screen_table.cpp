// screen_table.cpp: every screen's record, by menu number.  The screens not
// built yet have their name and what the frame does on them today; their
// modules replace those lines with records of their own.
#include "gui/screen_table.h"

#include "core/process.h"
#include "gui/FunctionMenu.h"
#include "gui/battery.h"
#include "gui/connection.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/brisel_switch.h"
#include "gui/factorymenu.h"
#include "gui/infoscreen.h"
#include "gui/lowbattery.h"
#include "gui/notices.h"
#include "gui/popup.h"
#include "gui/powerdown.h"
#include "gui/recordingtest.h"
#include "gui/settings.h"
#include "gui/statusbar.h"
#include "gui/systeminfo.h"
#include "gui/timedate.h"
#include "gui/volume.h"
#include "hatch/briselmain.h"
#include "hatch/briselnav.h"
#include "hatch/briselselection.h"
#include "state/briselstate.h"
#include "state/measurement.h"
#include "hatch/briseluserentry.h"
#include "hatch/briselsurvey.h"
#include "hatch/briselview.h"
#include "hatch/briselvis.h"
#include "measure/accelero_list.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "measure/extsensor_id.h"
#include "measure/fft_screen.h"
#include "measure/exttemp.h"
#include "measure/humidity.h"
#include "measure/internaltemp_screen.h"
#include "measure/massflow.h"
#include "measure/sonar.h"
#include "measure/rpm_screen.h"
#include "measure/sensoraccel.h"
#include "measure/sensoraccel_timed.h"
#include "measure/sensorus.h"
#include "measure/sensorus_keys.h"
#include "measure/sensorus_mixer.h"
#include "measure/sensorus_screen.h"
#include "measure/sensorus_timed.h"
#include "measure/sensorsettings.h"
#include "route/alarmlist.h"
#include "route/jumptree.h"
#include "measure/trigger.h"
#include "route/measlist.h"
#include "route/tallowin.h"
#include "route/narrative.h"
#include "route/nodetree.h"
#include "route/survey.h"
#include "route/surveylist.h"
#include "state/surveystate.h"
#include "route/userlist.h"

namespace {

constexpr ScreenRecord named(MenuId menu, const char* name, uint32_t flags = 0)
{
    ScreenRecord r{};
    r.menu = menu;
    r.name = name;
    r.flags = flags;
    return r;
}

[[maybe_unused]] constexpr uint32_t keys(std::initializer_list<ScreenKey> list)
{
    uint32_t bits = 0;
    for (ScreenKey k : list)
        bits |= screen_key_bit(k);
    return bits;
}

constexpr ScreenRecord question_screen = named(QuestionMenu, "QuestionMenu");

// By menu number.
const ScreenRecord* const screens[] = {
    &main_menu_screen,
    &settings_menu_screen,
    &language_menu_screen,
    &timedate_screen,
    &network_menu_screen,
    &lcd_menu_screen,
    &powerdown_menu_screen,
    &temp_screen,
    &rpm_screen,
    &factory_screen,
    &system_info_calibration_screen,
    &system_info_battery_screen,
    &system_info_hardware_screen,
    &system_info_sensor_screen,
    &connection_status_screen,
    &int_temp_options_screen,
    &raw_battery_screen,
    &low_battery_screen,
    &nodetree_screen,
    &nodeexception_screen,
    &jump_tree_screen,
    &infoscreen_screen,
    &survey_screen,
    &survey_list_screen,
    &userlist_screen,
    &sensorus_screen,
    &alarm_list_screen,
    &invalid_pcb_screen,
    &system_info_database_screen,
    &system_info_production_screen,
    &narrative_screen,
    &accelero_list_screen,
    &humidity_screen,
    &ext_temp_screen,
    &accelero_filter_screen,
    &tallowin_menu_screen,
    &brisel_main_screen,
    &brisel_user_entry_screen,
    &brisel_survey_screen,
    &brisel_operator_screen,
    &brisel_meas_type_screen,
    &brisel_navigation_screen,
    &brisel_view_survey_screen,
    &brisel_visualisation_screen,
    &brisel_navigation_cust_screen,
    &sonar_screen,
    &nosensor_screen,
    &sensorpeakcres_screen,
    &sensoraccel_screen,
    &trigger_screen,
    &massflow_screen,
    &measlist_screen,
    &brisel_navigation_octavon_screen,
    &question_screen,
    &recording_test_screen,
    &battery_learning_screen,
    &system_info_software_screen,
    &interval_report_screen,
    &invalid_database_screen,
};

}  // namespace

const ScreenRecord* screen_of(MenuId menu)
{
    for (const ScreenRecord* s : screens)
        if (s->menu == menu)
            return s;
    return nullptr;
}

void Screen_ShowStartScreen() { SensorUS_CreateMenu(1, 0); }

void Screens_KeepWork()
{
    for (const ScreenRecord* s : screens)
        if (s->keep)
            s->keep();
}

void Screens_Reset()
{
    Gui_ResetState();
    Volume_Reset();
    Navigation_Reset();
    InfoScreen_Reset();
    Popup_Reset();
    IconMenu_Reset();
    FunctionMenu_Reset();
    AutoPowerDown_Reset();
    LowBattery_Reset();
    BatteryScreens_Reset();
    RecordingTest_Reset();
    HatchSwitch_Reset();
    SensorUS_ResetScreen();
    AcceleroList_Reset();
    UserList_Reset();
    NarrativeList_Reset();
    TallowinMenu_Reset();
    NodeTree_Reset();
    NodeTreeMenuList_Reset();
    BriselState_Reset();
    Measurement_Reset();
    BriselSelection_Reset();
    BriselView_Reset();
    BriselNav_Reset();
    BriselVis_Reset();
    BriselUserEntry_Reset();
    HumidityMenu_Reset();
    InternalTemp_Reset();
    RpmMenu_Reset();
    ExternalMassFlow_Reset();
    Sonar_Reset();
    ExternalTemp_Reset();
    SensorSettings_Reset();
    Survey_Reset();
    SurveyList_Reset();
    AlarmList_Reset();
    JumpTree_Reset();
    Fft_ResetScreen();
    Trigger_Reset();
}

void (*gui_first_screen)() = UserList_Logon;

void Screens_ResetFirstScreen() { gui_first_screen = UserList_Logon; }

// Back to measuring: the ultrasound screen of socket 2 with its sensor
// there (of the internal sensor without), in its free-running read-out.
// The redirect by the kind of the socket's sensor comes with the external
// sensors' screens; the set-up after it draws the screen the panel keeps.
extern const HatchSwitchWork hatch_switch_work = {
    .mode = &Brisel_mode_var,
    .step = &briselsurvey,
    .measure_socket2 =
        [] {
            SensorUS_OpenBeforeFreeRMS([] { ExternalDetection_RedirectMenuChannel(2); });
            SensorUS_SetupFreeRMS(9);
        },
    .stop_detection = ExternalDetection_Stop,
    .start_detection = ExternalDetection_Start,
};

extern const FunctionKeyWork function_key_work = {
    .survey = [] { return survey_active == 1; },
    .hatch_step = [] { return briselsurvey > 0; },
    .lube_run = [] { return tallowin_survey_active == 1; },
    .socket2_sensor = [] { return sensor2_active != 0; },
    .switch_sensor = SwitchSensor,
    .mixer_down = MixerFreqDown,
    .mixer_up = MixerFreqUp,
    .time_up = SensorUS_IncreaseMeasureTime,
    .time_down = SensorUS_DecreaseMeasureTime,
    .enter = SensorUS_HandleBtnEnter,
    .free_readout = [] { SensorUS_SetupFreeRMS(9); },
    .hatch_survey_menu = BriselSurvey_CreateMenu,
    .lube_back = TallowinMenu_HandleBtnFunction1,
    .settings_save = SensorSettings_Save,
    .settings_reload = SensorSettings_Reload,
    .settings_apply = [] { SensorSettings_ApplyPage(1); },
    .settings_page = SensorSettings_OpenForScreen,
    .back_to_survey = backToSurvey,
    .survey_alarms = Survey_HandleBtnFunction2,
    .survey_narratives = SurveyNarrativeList,
    .spectrum_cursor = Fft_CycleCursorMode,
    .spectrum_stop = Fft_StopLive,
    .trigger_start = Trigger_Start,
    .socket2_measuring = [] { return sensorus_current_channel == 2; },
};

extern const SystemInfoWork system_info_work = {
    .start_detection = ExternalDetection_Start,
    .socket_sensor =
        [](int socket, const char** name, uint32_t* serial) {
            const SocketChannel* channel = socket_channel(socket);
            if (channel == nullptr || channel->active == 0)
                return false;
            *name = channel->sensor.name;
            *serial = channel->sensor.serial;
            return true;
        },
};

extern const DetectionWork detection_work = {
    .stop = ExternalDetection_Stop,
    .sockets_empty =
        [] {
            for (SocketChannel& socket : socket_channels.socket)
                socket.sensor.sensor_class = SENSOR_CLASS_NONE;
        },
    .start = ExternalDetection_Start,
    .measure_channels = ExternalDetection_MeasureChannels,
    .not_allowed_picture = ExternalDetection_showPop_up,
    .wait_until_allowed = ExternalDetection_WaitUntilAllowed,
    .redirect = ExternalDetection_RedirectMenuChannel,
};

extern const MeasureWork measure_work = {
    .free_readout = SensorUS_SetupFreeRMS,
    .timed_readout = SensorUS_SetupTimedRMS,
    .accel_free_readout = SensorAccel_SetupFreeRMS,
    .accel_timed_readout = SensorUS_SetupTimedAccelRMS,
    .ultrasound_screen = SensorUS_CreateMenuWithCaller,
    .release_hold = SensorUS_ResetHold,
    .timed_record = SensorUS_StartRecordingForMenu,
    .static_record = SensorUS_StartStaticRecordForMenu,
    .save = SensorUS_SaveMeasurementForMenu,
    .emitter_test_readout = SensorUS_ReadOutEmitterTest,
};

extern const HatchMenuWork hatch_menu_work = {
    .main_menu_built = [] { briselsurvey = 0; },
    .main_entry = BriselMain_MenuEntry,
    .survey_entry = BriselSurvey_MenuEntry,
    .type_entry = BriselMeasTypeSelectionICON_HandleBtnEnter,
    .create_survey = BriselSurvey_CreateSurvey,
    .leak_back = [] { (void)SensorUS_ResetHold(); },
};

void (*const statusbar_hatch_half)() = SensorUS_DrawHatchHeader;

bool (*const volume_hatch_leak_step)() = [] {
    return hasDeviceVariant(DeviceVariant::HatchTestMode) && Brisel_mode_var == 1 && briselsurvey == 2;
};
