// sensoraccel_timed.cpp: the timed accelerometer measurement, the end of an
// accelerometer recording, its post-calculation and its results.
#include "measure/sensoraccel_timed.h"

#include "core/event.h"
#include "core/sensorparams.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/accel.h"
#include "drivers/analogcontrol.h"
#include "drivers/iir.h"
#include "drivers/recording.h"
#include "drivers/rms.h"
#include "gui/FunctionMenu.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "measure/extdetect.h"
#include "state/measurement.h"
#include "measure/sensoraccel.h"
#include "measure/sensorus.h"
#include "measure/sensorus_timed.h"

#include <cmath>
#include <cstdio>

// Prepares a timed vibration recording and turns its outcome into the level, real peak, crest
// factor and velocity on the screen. The set-up ends the free-running measurement, configures the
// chain and starts the shared read-out handler again for the wait before the recording. Results
// then arrive through two hooks in order: the first writes a provisional level from the RMS
// voltage, the second overwrites it with the filtered figures. Both steps divide by the same gain
// factor and by 0.1 V per g and write thousandths of g into the same variables, so their scaling
// must stay in step.
float sensoracc_timed_velocity = 0;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 600;
constexpr int32_t SOCKET = 3;
constexpr iir_filter_id FILTER_10K = 215;
constexpr int RATE_1K = 8000, RATE_10K = 32000;
constexpr int32_t TYPE_1K = 49, TYPE_10K = 50;
constexpr double VOLTS_PER_G = 0.1;  // the accelerometer's 100 mV per g
constexpr float TOO_LOW_VOLTS = 0.0001f;  // an RMS below it is no result
constexpr float FLOOR_VOLTS = 7.6e-05f;
constexpr float TOO_LOW_LEVEL = 2.0f;  // thousandths of g: no signal at or below it

struct AccelTimed {
    int debug_level = 0;
};
AccelTimed timed;

// The gain of the amplification with the stage compensation.
double gain_factor()
{
    // The sum is in decibels of voltage: 20 gives a factor of 10, and 40 gives 100. Callers divide
    // by it to get back to the voltage at the sensor.
    return std::pow(10.0, (SensorUS_GetAmplification() + static_cast<double>(sensorus_amp_compensation)) / 20.0);
}

// A level in thousandths of g within the signed 16-bit value the screens
// and the save read.
LevelReadout thousandths(double value)
{
    // Written as a negated comparison so that NaN also gives 0, as zero and negative values do.
    // Otherwise the value is cut, not rounded: 1234.9 gives 1234, and 40000 is held at 32767.
    if (!(value > 0))
        return 0;
    return value >= 32767.0 ? LevelReadout{32767} : static_cast<LevelReadout>(std::trunc(value));
}

// The velocity is not among these; the post-calculation zeroes it separately when a result is too
// low.
void clear_results()
{
    GuiVar_SensorUS_Level = 0;
    GuiVar_SensorUS_RealPeak = 0;
    GuiVar_SensorUS_Crest = 0;
}

}  // namespace

void SensorUS_SetupTimedAccelRMS(int32_t channel_code)
{
    sensorus_minimum_amp = 0;
    // These only receive the values the call hands out when the free-running measurement ends;
    // nothing here uses them.
    float max = 0, current = 0;
    (void)rms_end_free_measurement_hardware(&max, &current);
    EnableVolume();
    // Code 9 keeps the channel already selected. The settings pages open this screen with it.
    if (channel_code != 9)
        (void)acadc_select_channel(static_cast<uint32_t>(channel_code));

    GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(sensor_settings.accel_dynamic_record_time);
    (void)iir_load_filter(sensor_settings.accel_dynamic_filter);
    SensorUS_SetMixer(2);
    SensorUS_SetMux(2);
    if (iir_get_accelero_filter() == FILTER_10K) {
        acadc_set_samplerate(RATE_10K);
        sensor_settings.accel_dynamic_sample_rate = RATE_10K;
        sensorus_current_type = TYPE_10K;
    } else {
        acadc_set_samplerate(RATE_1K);
        sensor_settings.accel_dynamic_sample_rate = RATE_1K;
        sensorus_current_type = TYPE_1K;
    }

    // Stays 0 until SensorAccel_TimedRMSFinished sets it to 1 at the end of the recording.
    timed_measurement_done = 0;
    (void)acadc_set_termination(SOCKET, 1);
    (void)analogcontrol_select_sensor3_amplifier();
    (void)analogcontrol_bypass_caps_on();
    (void)analogcontrol_accelerometer_hv_supply_off();
    (void)analogcontrol_accelerometer3_supply_on();
    sensorus_maximum_amp = 0;
    sensorus_standard_amp = 0;
    SensorUS_SetAmplification(0);

    SensorUS_ResetTriggerSource();
    GuiLib_PresentStructure(GuiStruct_SensorAccelTimedScreen, -1, 1);
    nav.menu = nav.preview_menu = SensorAccelMenu;
    nav.smenu = DynamiqueSMenu;
    SensorUS_TimedRMSProgress(0);
    FunctionMenu_ShowIcons(FKEYS_RECORDING);
    sensorus_channel_bar = ExternalDetection_DrawChannelBar(sensorus_current_channel, -1);
    sensorus_peak_reset_count = 5;
    // Removes the figures of an earlier recording, which share these variables.
    clear_results();

    if (SensorUS_TimedLimits())
        SensorUS_ShowTimedHint(false);

    (void)start_event(EVENT_READOUT, READOUT_PERIOD_MS, 0, SensorUS_ReadOutAcceleration);
    ExternalDetection_Start();
    GuiLib_RefreshScreen();
}

void SensorAccel_TimedRMSFinished()
{
    float peak = 0, max = 0, current = 0, total = 0;
    (void)rms_stop_measurement_hardware(&peak, &max, &current, &total);
    if (timed.debug_level > 1)
        printf("stopping timed RMS measurement.\n");
    // The negated test also marks a NaN total as too low, which a plain less-than would let
    // through.
    sensorus_result_too_low = !(total >= TOO_LOW_VOLTS) ? 1 : 0;
    if (!(current >= FLOOR_VOLTS))
        current = FLOOR_VOLTS;
    // Volts are divided by the gain and by 0.1 V per g. The added 0.0005 g is half a display step,
    // so the later cut to whole thousandths rounds: at a gain factor of 1, 0.05678 V is 0.5678 g,
    // becomes 0.5683 and shows 568.
    const double a = (std::isfinite(total) ? total : 0.0f) / gain_factor() / VOLTS_PER_G + 0.0005;
    GuiVar_SensorUS_Level = sensorus_result_too_low == 1 ? LevelReadout{0} : thousandths(a * 1000.0);
    // The recording's peak is known only once its samples are filtered:
    // the post-calculation gives the real peak and the crest factor.
    GuiVar_SensorUS_RealPeak = 0;
    GuiVar_SensorUS_Crest = 0;
    GuiVar_SensorUS_MaxLevel = 0;
    sensorus_max_db = 0;
    if (a == 0)
        printf("EXCEPTION: current_value is zero!\n");
    SensorUS_ShowMessage(GuiText_MeasureRetrieving);
    printf("record finished \n");
    timed_measurement_done = 1;
    GuiLib_MarkAreaDirty(80, 20, 127, 60);
    GuiLib_RefreshScreen();
}

void SensorAccel_TimedRMSPostCalcFinished(float level, float velocity)
{
    // Stored before the level is judged, so it keeps the computed velocity even when the screen
    // shows 0 for a result that is too low.
    sensoracc_timed_velocity = velocity;
    sensorus_result_too_low = !(level > TOO_LOW_LEVEL) ? 1 : 0;
    // The largest filtered sample of the recording, in g at the sensor.
    const auto p = static_cast<float>(static_cast<double>(acadc_properties.accel_peak) *
                                      static_cast<double>(rms_get_scale()) / gain_factor() / VOLTS_PER_G);
    if (sensorus_result_too_low == 0) {
        const double rms = std::trunc(static_cast<double>(level));
        const double peak = (static_cast<double>(p) + 0.0005) * 1000.0;
        GuiVar_SensorUS_Level = thousandths(rms);
        GuiVar_SensorUS_RealPeak = thousandths(peak);
        GuiVar_SensorAcc_Velocity = SensorAccel_ConvertToCorrectFormat(velocity);
        // Both figures are in thousandths of g, so the ratio has no unit, and the factor 10 gives
        // tenths. A level of 500.7 is cut to 500; with a peak of 1.5 g, 1500.5 / 500 * 10 is
        // 30.01, stored as 30 for a crest factor of 3.0.
        GuiVar_SensorUS_Crest = rms > 0 ? thousandths(peak / rms * 10.0) : LevelReadout{0};
    } else {
        clear_results();
        GuiVar_SensorAcc_Velocity = 0;
    }
    SensorUS_ShowMessage(GuiText_MeasureRetrieving);
    GuiLib_MarkAreaDirty(80, 20, 127, 60);
    GuiLib_RefreshScreen();
}

// Computes nothing: the structure shows what the post-calculation left in the shared variables, so
// this belongs after it.
void SensorUS_ShowAccelResults()
{
    GuiLib_PresentStructure(GuiStruct_SensorAccelResults, -1, 1);
    GuiLib_RefreshScreen();
    nav.menu = SensorPeakCresMenu;
    FunctionMenu_ShowIcons(FKEYS_RESULT);
}

void SensorAccel_InstallRecordingHooks()
{
    recording_hooks.finished = SensorAccel_TimedRMSFinished;
    recording_hooks.accelerometer = true;
    recording_hooks.accel_readout = SensorUS_ReadOutAcceleration;
    accel_post_calc_hook = SensorAccel_TimedRMSPostCalcFinished;
}

// The recording hooks and the figures on the screen are left as they are.
void SensorAccel_ResetTimed()
{
    timed = AccelTimed{};
    sensoracc_timed_velocity = 0;
}
