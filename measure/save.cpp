// save.cpp: SaveMeasurement, the save of the ultrasound and accelerometer
// measurement screen.  It turns the values on the screen, the signal
// chain's settings and the channel's sensor into current_meas (and
// current_ext_meas for a timed measurement), leaves the screen and hands
// the record to the route work: the survey's point while a survey runs,
// else the route tree, where the operator picks the point.
#include "measure/save.h"
#include "measure/sensorus.h"

#include "core/calibration.h"
#include "core/deviceblock.h"
#include "core/localtime.h"
#include "core/sensorparams.h"
#include "db/database.h"
#include "db/node.h"
#include "db/timestamp.h"
#include "drivers/acadc.h"
#include "drivers/iir.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "display/language.h"
#include "design_ids.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "state/measurement.h"
#include "state/sensor_models.h"
#include "measure/sensoraccel_timed.h"
#include "measure/sensorus_keys.h"
#include "db/measnode.h"
#include "store/kinds.h"
#include "store/point.h"
#include "store/store.h"
#include "state/surveystate.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace {

constexpr int32_t CHANNEL_INTERNAL = 1;
constexpr int32_t CHANNEL_SOCKET3 = 3;  // records the raw signal only
constexpr uint32_t SOFTID_ACCEL_1K = 0x0C01;
constexpr uint32_t SOFTID_ACCEL_10K = 0x0C02;
constexpr uint32_t SOFTID_INTERNAL_STATIC = 0x020A;
// A timed recording's code is its sensor's static code one class up, the
// raw signal's two classes up.
constexpr uint32_t TIMED_CLASS_STEP = 0x100;
constexpr uint32_t RAW_CLASS_STEP = 0x200;
constexpr const char* SENSOR_CALIBRATION_DATE = "2008-01-01 0:0:2";

// The sensors whose screen saves nothing: the save only leaves the screen.
constexpr SensorTypeId unsaved_sensors[] = {SensorTypeId::ContactProbe, SensorTypeId::Prevna7};

bool unsaved_sensor()
{
    for (SensorTypeId t : unsaved_sensors)
        if (sensorus_current_type == t)
            return true;
    return false;
}

bool accelerometer() { return SensorUS_IsAccelerometerType(sensorus_current_type); }

// The kind each submenu's save fills, by the sensor: the static saves and
// the timed ones (a timed kind's basic record is its kind's basic).
struct SavePath {
    SMenuId smenu;
    bool accelerometer;
    MeasurementType kind;
    bool timed;
};
constexpr SavePath save_paths[] = {
    {StatiqueSMenu, false, USBasic, false},         {QvkStatiqueSMenu, false, QvkBasic, false},
    {DynamiqueSMenu, false, USExtended, true},      {QvkDynamiqueSMenu, false, USExtended, true},
    {StatiqueSMenu, true, Accelero, false},         {QvkStatiqueSMenu, true, Accelero, false},
    {DynamiqueSMenu, true, AcceleroExtended, true}, {QvkDynamiqueSMenu, true, AcceleroExtended, true},
};

// The save of the submenu on show; null where the screen saves nothing.
const SavePath* save_path()
{
    for (const SavePath& p : save_paths)
        if (p.smenu == nav.smenu && p.accelerometer == accelerometer())
            return &p;
    return nullptr;
}

// The lubrication assistant has written the levels of this record itself.
bool lubrication_case() { return SensorUS_IsLubricationSurveyPoint(); }

time_t now()
{
    char text[32] = "";
    (void)GetTimeStampString(text, sizeof text);
    time_t t = 0;
    (void)convertStringToTimestamp(&t, text);
    return t;
}

time_t sensor_calibration_date()
{
    time_t t = 0;
    (void)convertStringToTimestamp(&t, SENSOR_CALIBRATION_DATE);
    return t;
}

float amplification_db()
{
    return static_cast<float>(SensorUS_GetAmplification()) + (SensorUS_IsPlus30Sensor() ? 30.0f : 0.0f);
}

// The socket-3 channel record of an accelerometer names the band of the
// filter in use.
void rewrite_accelerometer_record(int32_t filter_setting)
{
    resistor_sensor3.type = type_id(SensorTypeId::Kolvat5);
    resistor_sensor3.softid = iir_get_default_accelero_filter() == filter_setting ? SOFTID_ACCEL_1K : SOFTID_ACCEL_10K;
}

// Sensor type code and serial of the static record: the socket's sensor,
// or the internal sensor.  False (printed, the serial -1) on any other
// channel.
bool static_code(uint32_t* softid, int32_t* serial)
{
    if (const SocketChannel* socket = socket_channel(sensorus_current_channel)) {
        *softid = socket->sensor.softid;
        *serial = static_cast<int32_t>(socket->sensor.serial);
        return true;
    }
    if (sensorus_current_channel == CHANNEL_INTERNAL) {
        *softid = SOFTID_INTERNAL_STATIC;
        *serial = 0;
        return true;
    }
    printf("%s: Sensor US on unknown channel %d!\n", "SaveMeasurement", sensorus_current_channel);
    *serial = -1;
    return false;
}

// The same for the timed record: the static code's timed or raw class.
void timed_code(uint32_t* softid, int32_t* serial)
{
    uint32_t code = 0;
    if (!static_code(&code, serial))
        return;
    const bool raw = SensorUS_GetMux() == 2 || sensorus_current_channel == CHANNEL_SOCKET3;
    *softid = code + (raw ? RAW_CLASS_STEP : TIMED_CLASS_STEP);
}

// A save that is not the lubrication assistant's carries no greasing: the
// fields of an earlier lubrication save must not reach a plain row.
void clear_lubrication_fields()
{
    current_meas.mes_grease_id = 0;
    current_meas.mes_greasegun_id = 0;
    current_meas.mes_nb_grease_shot = 0;
    current_meas.mes_lube_alarm_status = 0;
}

// A static level that no read-out produced: the RMS core was never read
// (no timer, no device) or its last read failed.  The lubrication
// assistant writes its levels itself.
bool no_level_to_store()
{
    const bool static_level = nav.smenu == StatiqueSMenu || nav.smenu == QvkStatiqueSMenu;
    return static_level && !accelerometer() && !lubrication_case() && sensorus_level_measured == 0;
}

// The refusal stays until a key, then the screen comes back.
void refuse_no_level()
{
    printf("%s: no level measured, nothing stored.\n", "SaveMeasurement");
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(GuiText_MessageNoLevel1),
                                 GuiLib_StructureText(GuiText_MessageNoLevel2), "", "", 1);
}

// A recording's result too low to mean anything (its level reads 0): the
// results screen does not store it.  The lubrication assistant judges
// its own levels.
bool result_too_low()
{
    return sensorus_result_too_low == 1 && nav.menu == SensorPeakCresMenu &&
        nav.fcalling_menu != static_cast<int32_t>(TallowinMenu) && !lubrication_case();
}

// The refusal stays until a key, then the measurement screen the results
// came from is set up again (the return menu of the results screen).
void refuse_too_low()
{
    printf("%s: result too low, nothing stored.\n", "SaveMeasurement");
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(GuiText_MessageSignalTooLow),
                                 GuiLib_StructureText(GuiText_MessageNoLevel2), "", "", 1);
}

void leave_screen()
{
    if (nav.fcalling_menu != static_cast<int32_t>(TallowinMenu))
        ExitCurrentMenu();
}

void static_save(const SavePath& path)
{
    UltraBasicMeasurement& m = current_meas;
    CurrentMeasurementType = path.kind;
    if (path.accelerometer) {
        m.mes_rms = static_cast<float>(GuiVar_SensorUS_Level) / 1000.0f;
        m.mes_peak = static_cast<float>(GuiVar_SensorUS_RealPeak) / 1000.0f;
        m.mes_sensivity = 0.0f;
        m.mes_filter = iir_get_accelero_filter();
        m.mes_mixer = 2;
        m.mes_resonant = 0;
        m.mes_samplerate = acadc_get_samplerate();
        m.mes_recordtime = sensor_settings.accel_record_time;
        m.mes_speed = sensoracc_timed_velocity;
        rewrite_accelerometer_record(sensor_settings.accel_filter);
    } else {
        if (!lubrication_case()) {
            m.mes_rms = static_cast<float>(GuiVar_SensorUS_Level) / 10.0f;
            m.mes_peak = static_cast<float>(GuiVar_SensorUS_MaxLevel) / 10.0f;
            m.mes_realpeak = static_cast<float>(GuiVar_SensorUS_RealPeak) / 10.0f;
            m.mes_grease_id = 0;
        }
        m.mes_sensivity = amplification_db();
        m.mes_filter = iir_get_current_filter();
        m.mes_mixer = SensorUS_GetMixer();
        m.mes_resonant = SensorUS_GetMixer() == 1 ? SensorUS_GetMixerFrequency() : 0;
        m.mes_samplerate = acadc_get_samplerate();
        m.mes_recordtime = SensorUS_GetStaticMeasureTime();
    }
    if (!lubrication_case())
        clear_lubrication_fields();
    m.mes_flag = 0;

    leave_screen();
    static_code(&m.mes_softid, &m.mes_senserial);
    m.mes_instserial = EqNr;
    m.mes_datetime = now();
    m.mes_inslcdate = static_cast<time_t>(calibration_time);
    m.mes_senlcdate = sensor_calibration_date();

    // During a hatch-test step the reading goes to the hatch survey.
    if (briselsurvey >= 1) {
        (void)Screen_Open(BriselSurveyMenu, BRISEL_SURVEY_READING);
        SensorUS_ExitMenu();
    } else if (survey_active == 1) {
        (void)NodeTree_StoreMeasurementToNode(current_measure_node);
        (void)MeasNode_UpdateVolumeSensivity(current_measure_node.node_id, GetVolume(), current_meas.mes_sensivity,
                                             activeDbPath);
    } else {
        (void)Screen_Open(NodeTreeMenu, 0);
    }
}

void timed_save(const SavePath& path, int32_t keep)
{
    if (timed_measurement_done == 0) {
        printf("No wave file recorded yet.\n");
        return;
    }
    UltraBasicMeasurement& m = current_meas;
    UltraExtendedMeasurement& e = current_ext_meas;
    CurrentMeasurementType = path.kind;
    const MeasurementKind* kind = measurement_kind(path.kind);
    const MeasurementType basic = kind ? kind->basic : Event;
    if (path.accelerometer) {
        m.mes_rms = e.mes_rms = static_cast<float>(GuiVar_SensorUS_Level) / 1000.0f;
        m.mes_peak = e.mes_peak = static_cast<float>(GuiVar_SensorUS_RealPeak) / 1000.0f;
        m.mes_realpeak = static_cast<float>(GuiVar_SensorUS_RealPeak) / 1000.0f;
        m.mes_sensivity = e.mes_sensivity = static_cast<float>(SensorUS_GetAmplification());
        m.mes_filter = e.mes_filter = iir_get_accelero_filter();
        m.mes_mixer = e.mes_mixer = 2;
        m.mes_resonant = e.mes_resonant = 0;
        m.mes_samplerate = e.mes_samplerate = sensor_settings.accel_dynamic_sample_rate;
        m.mes_recordtime = e.mes_recordtime = sensor_settings.accel_dynamic_record_time;
        m.mes_speed = e.mes_speed = sensoracc_timed_velocity;
        rewrite_accelerometer_record(sensor_settings.accel_dynamic_filter);
    } else {
        if (!lubrication_case()) {
            m.mes_rms = e.mes_rms = static_cast<float>(GuiVar_SensorUS_Level) / 10.0f;
            m.mes_peak = e.mes_peak = static_cast<float>(GuiVar_SensorUS_MaxLevel) / 10.0f;
            m.mes_realpeak = e.mes_realpeak = static_cast<float>(GuiVar_SensorUS_RealPeak) / 10.0f;
            m.mes_grease_id = 0;
        }
        m.mes_sensivity = e.mes_sensivity = amplification_db();
        m.mes_filter = e.mes_filter = iir_get_current_filter();
        m.mes_mixer = e.mes_mixer = SensorUS_GetMixer();
        m.mes_resonant = e.mes_resonant = SensorUS_GetMixer() == 1 ? SensorUS_GetMixerFrequency() : 0;
        m.mes_samplerate = e.mes_samplerate = sensor_settings.dynamic_sample_rate * 1000;
        m.mes_recordtime = e.mes_recordtime = SensorUS_GetTimedMeasureTime();
    }
    if (!lubrication_case())
        clear_lubrication_fields();
    m.mes_flag = 0;
    m.mes_instserial = EqNr;
    m.mes_inslcdate = static_cast<time_t>(calibration_time);
    m.mes_datetime = now();

    leave_screen();
    e.mes_flag = 1;
    timed_code(&e.mes_softid, &e.mes_senserial);
    static_code(&m.mes_softid, &m.mes_senserial);
    e.mes_datetime = now();
    e.mes_instserial = EqNr;
    e.mes_senlcdate = sensor_calibration_date();
    e.mes_inslcdate = static_cast<time_t>(calibration_time);
    e.mes_avgrpm = 0;

    if (survey_active == 1) {
        const int64_t node = current_measure_node.node_id;
        if (keep == 0)
            printf("Survey node %" PRId64 ": DONT SAVE DYNAMIC BECAUSE PROCESS ABORTED !!!!!!!!\n", node);
        else
            (void)NodeTree_StoreMeasurementToNode(current_measure_node);
        (void)MeasNode_UpdateVolumeSensivity(node, GetVolume(), current_ext_meas.mes_sensivity, activeDbPath);
        CurrentMeasurementType = basic;
        const int64_t parent = GetParentIDFromNodeID(node, activeDbPath);
        if (parent <= 0) {
            // A parent that was not found is no node to store under.
            printf("%s: survey node %" PRId64 " has no parent node (%" PRId64 "): basic measurement not stored.\n",
                   "SaveMeasurement", node, parent);
            return;
        }
        (void)InsertEP2nodetree(basic, parent, current_measure_node);
    } else {
        (void)Screen_Open(NodeTreeMenu, 0);
    }
}

}  // namespace

int SaveMeasurement(int32_t calling_menu, int32_t keep)
{
    nav.fcalling_menu = calling_menu;
    if (unsaved_sensor()) {
        ExitCurrentMenu();
        return 0;
    }
    if (no_level_to_store()) {
        refuse_no_level();
        return 0;
    }
    if (result_too_low()) {
        refuse_too_low();
        return 0;
    }
    ++statistics_measurements;
    if (const SavePath* path = save_path()) {
        if (path->timed)
            timed_save(*path, keep);
        else
            static_save(*path);
    }
    return 0;
}

int SensorUS_SaveMeasurementFromKey() { return SaveMeasurement(-1, 1); }

int SensorUS_SaveMeasurementForMenu(int32_t calling_menu, int32_t keep) { return SaveMeasurement(calling_menu, keep); }
