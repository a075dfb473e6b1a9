// tanktest.cpp: the tank test measurements.
#include "measure/tanktest.h"

#include "core/checkedcast.h"
#include "design_ids.h"
#include "gui_vars.h"

#include "core/calibration.h"
#include "core/deviceblock.h"
#include "core/event.h"
#include "core/sensorparams.h"
#include "db/database.h"
#include "db/tanktest.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/rms.h"
#include "gui/FunctionMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "state/measurement.h"
#include "state/sensor_models.h"
#include "measure/sensorus.h"
#include "measure/sensorus_timed.h"
#include "store/store.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Measures with the tank probes, either as a single static recording or as an interval test read
// by a 200 ms timer. The probe set-ups choose the input and mixer, and SensorUS_SaveQVKMeasurement
// turns the displayed levels into a row under QVK_PENDING_NODE. The same reading is also noted in
// tank.readings, because the row may fail to store. SensorUS_ShowIntervalReport then summarises
// the pending rows, or the noted readings if a write or the earlier clean-up failed. The start of
// an interval test must therefore clear both the rows and the notes before its first reading.
int tanktest_debug_level = 0;

namespace {

constexpr int32_t BLACK_MIXER_HZ = 8000;
constexpr int32_t RED_MIXER_OFF_HZ = 38460;
constexpr int32_t TIMED_MIXER = 1, NO_MIXER = 2;
constexpr int32_t RAW_INPUT = 2;
constexpr int32_t PEAK_RESET_TICKS = 2;
constexpr uint32_t INTERVAL_PERIOD_MS = 200;
constexpr int32_t INTERVAL_SAMPLE_RATE = 32000;
constexpr int32_t INTERVAL_RECORD_TIME = 1;
constexpr uint32_t SOFTID_INTERNAL_STATIC = 0x020A;
constexpr uint32_t PSEUDO_DYNAMIC_CODE_OFFSET = 0x300;
constexpr int32_t PSEUDO_DYNAMIC_MODE = 3;
constexpr const char* SENSOR_CALIBRATION_DATE = "2008-01-01 0:0:2";
constexpr int16_t RECORDING_X = 63, RECORDING_Y = 46;
constexpr uint16_t RECORDING_FONT = 3;
constexpr int32_t TYPE_BLACK_PROBE = 145, TYPE_RED_PROBE = 146;

void trace(const char* function, const char* line)
{
    if (tanktest_debug_level >= 1)
        printf(line, function);
}

// The amplification stored with a measurement: a setting of 40 dB is stored as 70 with a plus-30
// sensor.
float amplification_db()
{
    return static_cast<float>(SensorUS_GetAmplification()) + (SensorUS_IsPlus30Sensor() ? 30.0f : 0.0f);
}

time_t sensor_calibration_date()
{
    // Starts at 0 because the result of the conversion is ignored; a conversion that writes
    // nothing then gives the epoch, not an undefined value.
    time_t t = 0;
    (void)convertStringToTimestamp(&t, SENSOR_CALIBRATION_DATE);
    return t;
}

// The readings of the interval test on hand as they were measured, kept
// beside their pending rows: the report shows these when a row could not
// be stored, so that the operator sees the test and that it is not stored.
struct IntervalReadings {
    int32_t count = 0;
    int16_t peak_tenths = 0;  // the largest mes_peak, tenths of dBuV
    time_t first = 0, last = 0;  // mes_datetime of the first and the last
    int32_t not_stored = 0;  // rows whose insert failed
    bool earlier_kept = false;  // the pending rows of an earlier test could not be deleted
    bool memory_full = false;  // one of those writes found the memory full
};

// The function keys and the note of the interval report on show, for its
// redraw; the readings of the test on hand.
struct TankTestState {
    int report_icons = FKEYS_RESULT;
    bool report_note = false;
    // The report's own return screen while a box over it has the report
    // as its return.
    int32_t report_old_menu = -1, report_old_smenu = 0;
    GuiTextRef note{};
    IntervalReadings readings;
};
TankTestState tank;

// Draws from tank.report_icons, tank.report_note and tank.note, so these must be set first.
// Opening, redrawing and closing a box over the report all come through here and therefore look
// the same.
void present_report()
{
    GuiLib_PresentStructure(GuiStruct_SensorUsIntervalReport, -1, 1);
    if (tank.report_note)
        SensorUS_DrawMessage(tank.note);
    GuiLib_UpdateScreen();
    nav.menu = StaticIntervalReportMenu;
    FunctionMenu_ShowIcons(tank.report_icons);
}

// Must run straight after the attempt to store the row, since Store_LastWriteFull tells about the
// latest write. The peak is taken from the display variable, which is still in whole tenths, not
// from the float in the row.
void note_reading(const UltraBasicMeasurement& m, bool stored)
{
    IntervalReadings& r = tank.readings;
    // The first reading always sets the peak. Compared with the initial 0, a test whose readings
    // were all negative, say -35 and -20, would wrongly report 0 instead of -20.
    if (r.count == 0 || GuiVar_SensorUS_RealPeak > r.peak_tenths)
        r.peak_tenths = GuiVar_SensorUS_RealPeak;
    if (r.count == 0)
        r.first = m.mes_datetime;
    r.last = m.mes_datetime;
    ++r.count;
    if (!stored) {
        ++r.not_stored;
        // Once set it stays set, so a later failure for another reason does not hide that the
        // memory was full.
        r.memory_full = r.memory_full || Store_LastWriteFull();
    }
}

}  // namespace

void SensorUS_ResetTankTest() { tank = TankTestState{}; }

// Takes converter channel 2 and mixes at 8000 Hz. The detection is started last, once the input
// path is set.
void SensorUS_SetupQVKBlackSensor()
{
    trace(__func__, "%s: Setup Black Sensor.\n");
    (void)acadc_select_channel(2);
    SensorUS_SetMixer(TIMED_MIXER);
    SensorUS_SetMixerFrequency(BLACK_MIXER_HZ);
    (void)analogcontrol_bypass_caps_off();
    SensorUS_SetMux(RAW_INPUT);
    SensorUS_SetLevelIndicator(1);
    sensorus_peak_reset_count = PEAK_RESET_TICKS;
    ExternalDetection_Start();
    trace(__func__, "%s: Exiting.\n");
}

// Unlike the black probe's set-up, this switches the mixer off and sets neither a mixer frequency
// nor the mux, which keep their earlier values.
void SensorUS_SetupQVKRedSensor()
{
    trace(__func__, "%s: Setup Red Sensor.\n");
    (void)acadc_select_channel(3);
    SensorUS_SetMixer(NO_MIXER);
    (void)analogcontrol_bypass_caps_off();
    SensorUS_SetLevelIndicator(1);
    sensorus_peak_reset_count = PEAK_RESET_TICKS;
    ExternalDetection_Start();
    trace(__func__, "%s: Exiting.\n");
}

namespace {

// The tank probe each socket takes (socket 2 first) and its set-up.
struct SocketProbe {
    int32_t type;
    void (*setup)();
};
constexpr SocketProbe socket_probes[SOCKET_COUNT] = {
    {TYPE_BLACK_PROBE, SensorUS_SetupQVKBlackSensor},
    {TYPE_RED_PROBE, SensorUS_SetupQVKRedSensor},
};

// The probe on the measured socket; null when it holds none.
const SocketProbe* measured_probe()
{
    // Channels that are not sockets, such as the internal channel 1, give null here; the check has
    // to come before socket_index is used on the table.
    const SocketChannel* socket = socket_channel(sensorus_current_channel);
    if (!socket)
        return nullptr;
    const SocketProbe& probe = socket_probes[socket_index(sensorus_current_channel)];
    // The type must fit this very socket: a sensor of type 145 on socket 3 counts as no probe,
    // because that entry expects 146.
    return socket->sensor.type == probe.type ? &probe : nullptr;
}

}  // namespace

// Without a matching probe nothing is changed, so the input and mixer stay as they were;
// SensorUS_StartStaticQvk checks first and applies the static settings in that case.
void SensorUS_SetupQVKProbe()
{
    if (const SocketProbe* probe = measured_probe())
        probe->setup();
}

void SensorUS_SetupQVKRedSensorMixerOff()
{
    (void)acadc_select_channel(3);
    SensorUS_SetMixerFrequency(RED_MIXER_OFF_HZ);
    SensorUS_SetMixer(NO_MIXER);
}

void SensorUS_StaticQvk_HandleBtnMeasureDown()
{
    // Cleared before the recording starts, so a too-low mark from the previous result does not
    // carry over.
    sensorus_result_too_low = 0;
    SensorUS_StartStaticRecord();
}

// Starts the interval test: empties the level history, halts the timers, draws the recording
// screen, clears the results of the previous test and only then starts the read-out timer.
// Anything the read-out adds to has to be reset before that last step.
void SensorUS_PseudoDynamicQvk_HandleBtnMeasureDown()
{
    printf("%s: Entering. \n", __func__);
    for (double& h : sensorus_level_history)
        h = 0.0;
    // The running timers are saved before they are stopped; the other way round there would be
    // none left to save.
    save_events();
    (void)stop_all_events();

    // Blanks two value fields and the message line, so old digits and an old hint do not show
    // through the new drawing.
    GuiLib_FillArea(52, 11, 76, 17, 0);
    GuiLib_FillArea(52, 20, 76, 26, 0);
    GuiLib_FillArea(0, 40, 127, 48, 0);
    GuiLib_PresentStructure(GuiStruct_SensorUsIntervalScreen, -1, 0);
    GuiLib_PutText(RECORDING_X, RECORDING_Y, RECORDING_FONT, -1, GuiLib_StructureText(GuiText_MeasureRecording),
                   GuiLib_ALIGN_CENTER, GuiLib_PS_ON, 0, 0, 0, 0, 0, 0, 1, 0);
    GuiLib_RefreshScreen();
    sensorus_channel_bar = ExternalDetection_DrawChannelBar(sensorus_current_channel, -1);

    sensorus_history_index = 0;
    GuiVar_SensorUS_Level = 0;
    GuiVar_SensorUS_MaxLevel = 0;
    GuiVar_SensorUS_RealPeak = 0;
    FunctionMenu_SetEscapeOnly();
    // Emptied before the clean-up below, which may set earlier_kept and memory_full; a later reset
    // would lose them.
    tank.readings = IntervalReadings{};
    db_failure_reset();
    // Rows left from an earlier test would be counted in this test's peak, span and number of
    // readings. If they cannot be deleted, earlier_kept makes the report use the noted readings
    // instead.
    if (NodeTree_CleanQvkIntervalMeasurements() != 0) {
        tank.readings.earlier_kept = true;
        tank.readings.memory_full = Store_LastWriteFull();
    }
    sensorus_interval_max = 0.0;
    sensorus_window_max = 0.0;
    (void)start_event(EVENT_READOUT, INTERVAL_PERIOD_MS, 0, SensorUS_ReadOutInterval);
}

// Builds the row in the shared current_meas from the display variables, so the levels must be in
// GuiVar_SensorUS_Level and GuiVar_SensorUS_RealPeak before the call. A failed store is not
// returned to the caller; it is recorded in tank.readings and shows up in the report. The
// statistics count goes up either way.
void SensorUS_SaveQVKMeasurement(int channel)
{
    ++statistics_measurements;
    CurrentMeasurementType = QvkBasic;
    UltraBasicMeasurement& m = current_meas;
    // The display variables hold tenths: 423 is stored as 42.3.
    m.mes_rms = static_cast<float>(GuiVar_SensorUS_Level) / 10.0f;
    m.mes_peak = static_cast<float>(GuiVar_SensorUS_RealPeak) / 10.0f;
    m.mes_realpeak = 0.0f;
    m.mes_filter = sensor_settings.static_filter;
    m.mes_samplerate = INTERVAL_SAMPLE_RATE;
    m.mes_recordtime = INTERVAL_RECORD_TIME;
    m.mes_mixer = SensorUS_GetMixer();
    // A frequency is stored only while the mixer is in mode 1, for instance 8000 after the black
    // probe's set-up; otherwise it is 0.
    m.mes_resonant = SensorUS_GetMixer() == 1 ? SensorUS_GetMixerFrequency() : 0;
    m.mes_sensivity = amplification_db();
    if (const SocketChannel* socket = socket_channel(channel)) {
        m.mes_softid = socket->sensor.softid;
        m.mes_senserial = static_cast<int32_t>(socket->sensor.serial);
    } else if (channel == 1) {
        m.mes_softid = SOFTID_INTERNAL_STATIC;
        m.mes_senserial = 0;
    } else {
        printf("%s: Sensor US on unknown channel %d!\n", __func__, channel);
        m.mes_senserial = -1;
    }
    // Marks pseudo-dynamic readings by their code: the internal sensor's 0x020A becomes 0x050A.
    // The branches for a socket and for channel 1 assign the code afresh, so the offset does not
    // add up over several readings.
    if (MeasurementMode == PSEUDO_DYNAMIC_MODE)
        m.mes_softid += PSEUDO_DYNAMIC_CODE_OFFSET;
    else
        printf("%s: Don't modify softid.\n", __func__);
    m.mes_instserial = EqNr;
    m.mes_datetime = Measurement_Now();
    m.mes_inslcdate = static_cast<time_t>(calibration_time);
    m.mes_senlcdate = sensor_calibration_date();
    MeasureNode pending{};
    pending.node_id = QVK_PENDING_NODE;
    note_reading(m, NodeTree_StoreQVKMeasurementToNode(pending) == 0);
}

// True means that the save was refused and a message box opened, so the caller must not go on
// saving. With 2 of 5 readings lost it returns false and the other 3 can be saved; with 5 of 5
// lost it refuses. It also refuses whenever rows of an earlier test remain, since the pending rows
// then mix two tests.
bool SensorUS_IntervalReportRefusesSave()
{
    const IntervalReadings& r = tank.readings;
    if (!tank.report_note || (r.not_stored < r.count && !r.earlier_kept))
        return false;
    printf("%s: none of the test's readings is stored, nothing to save.\n", __func__);
    // The box closes back to the report, which keeps its own way back.
    tank.report_old_menu = nav.old_menu;
    // The report's own return screen is kept here because the next call makes the report itself
    // the return of the box; SensorUS_BackToIntervalReport puts it back.
    tank.report_old_smenu = nav.old_smenu;
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(tank.note),
                                 GuiLib_StructureText(GuiText_MeasurementStoreFailed), "", "", 1);
    return true;
}

void SensorUS_ShowIntervalReport(int icons)
{
    CurrentMeasurementType = QvkTest;
    // Has to come before present_report, which changes nav.menu to the report; afterwards the
    // report would be its own return screen.
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    const IntervalReadings& r = tank.readings;
    tank.report_note = r.not_stored > 0 || r.earlier_kept;
    if (tank.report_note) {
        // The pending rows are not the test: the readings as measured, and
        // the line that says they are not stored.
        GuiVar_SensorUS_MaxLevel = r.peak_tenths;
        // Both end seconds count: a first reading at second 100 and a last at 104 give 5. Without
        // readings the span is 0, not 1.
        GuiVar_SensorUS_IntervalSpan = r.count > 0 ? clip_int<int32_t>(static_cast<double>(r.last - r.first) + 1.0) : 0;
        GuiVar_SensorUS_IntervalCount = r.count;
        tank.note = r.memory_full ? GuiText_MeasureMemoryFullNotStored : GuiText_MeasureReadingsNotStored;
    } else {
        const double peak = NodeTree_GetQvkIntervalMaxRMS(QVK_PENDING_NODE);
        const double span = NodeTree_GetQvkIntervalTimespan(QVK_PENDING_NODE);
        const double count = NodeTree_GetQvkIntervalRecords(QVK_PENDING_NODE);
        // The reads give -2 when they fail and the peak and span -2 when no
        // reading was stored: the report then shows no readings, not the
        // failure's marks.
        const bool readings = count > 0;
        // The stored peak is in whole units and the display takes tenths, so 42.3 becomes 423.
        GuiVar_SensorUS_MaxLevel = readings ? clip_int<int16_t>(peak * 10.0) : 0;
        GuiVar_SensorUS_IntervalSpan = readings && span > 0 ? clip_int<int32_t>(span) : 0;
        GuiVar_SensorUS_IntervalCount = readings ? clip_int<int32_t>(count) : 0;
    }
    GuiVar_SensorUS_RealPeak = 0;
    // Kept in tank rather than passed on, so that a redraw shows the same function keys.
    tank.report_icons = icons != 0 ? FKEYS_RESULT : FKEYS_RESULT_DETAIL;
    present_report();
}

void SensorUS_RedrawIntervalReport()
{
    present_report();
    GuiLib_RefreshScreen();
}

void SensorUS_BackToIntervalReport()
{
    SensorUS_RedrawIntervalReport();
    // -1 means that no box had saved a return screen, and the present one is then left alone. The
    // mark is set again below, so a saved screen is used once.
    if (tank.report_old_menu >= 0)
        set_return_menu(tank.report_old_menu, tank.report_old_smenu);
    tank.report_old_menu = -1;
}

// End of the static recording: stops the measurement, converts its voltages to levels, shows them
// and stores the row. The save comes last because it reads the display variables filled here.
void SensorUS_TimedQVKFinished()
{
    float peak = 0, max = 0, current = 0, total = 0, dc = 0;
    (void)rms_stop_measurement_hardware_compensated(&peak, &max, &current, &total, &dc);
    // Turns decibels into a voltage ratio, as SensorUS_TimedLevels expects: 40 dB gives 100.
    const double gain = std::pow(10.0, SensorUS_GetAmplification() / 20.0);
    const float compensation = sensorus_amp_compensation;
    const TimedLevels levels = SensorUS_TimedLevels(total, max, gain, compensation);
    GuiVar_SensorUS_Level = levels.level;
    GuiVar_SensorUS_MaxLevel = levels.max_level;
    GuiVar_SensorUS_RealPeak = SensorUS_RealPeakTenths(peak, gain, nullptr);
    GuiLib_PresentStructure(GuiStruct_SensorUsValues, -1, 0);
    GuiLib_PresentStructure(GuiStruct_SensorUsStaticRecording, -1, 0);
    GuiLib_RefreshScreen();
    SensorUS_SaveQVKMeasurement(sensorus_current_channel);
}

// Opens the static tank test screen. A matching probe brings its own input and mixer set-up; any
// other sensor is measured with the mixer and filter of the static settings. The read-out timer
// starts after the mode, the menu and the screen are in place.
void SensorUS_StartStaticQvk()
{
    if (measured_probe() != nullptr) {
        SensorUS_SetupQVKProbe();
    } else {
        SensorUS_SetMixer(sensor_settings.static_mixer);
        (void)SensorUS_SetFilter(sensor_settings.static_filter);
    }
    // With this mode SensorUS_SaveQVKMeasurement leaves the sensor code unshifted; the offset
    // belongs to mode 3.
    MeasurementMode = 1;
    nav.menu = nav.preview_menu = SensorUSMenu;
    nav.smenu = QvkStatiqueSMenu;
    GuiLib_PresentStructure(SensorUS_IsHatchTestMode() ? GuiStruct_SensorUsHatchScreen : GuiStruct_SensorUsScreen, -1,
                            1);
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_READOUT, INTERVAL_PERIOD_MS, 0, SensorUS_ReadOutInterval);
}
