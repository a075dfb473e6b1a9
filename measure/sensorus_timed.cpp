// sensorus_timed.cpp: the timed measurement and the static record of the
// ultrasound screen, and its results screen.
#include "measure/sensorus_timed.h"
#include "measure/tanktest.h"

#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "measure/sensorus.h"

#include "core/deviceblock.h"
#include "core/process.h"
#include "core/event.h"
#include "core/localtime.h"
#include "core/sensorparams.h"
#include "db/database.h"
#include "db/wavefile.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/recording.h"
#include "drivers/rms.h"
#include "gui/FunctionMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "state/measurement.h"
#include "measure/sensoraccel.h"
#include "measure/sensoraccel_timed.h"
#include "state/surveystate.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>

// Seconds for a recording; in the interval test the number of windows, which comes to the same
// because a window lasts one second.
int32_t sensorus_max_record_time = 0;
// Largest reading, in volts, over the whole interval test: SensorUS_ReadOutInterval only raises
// it, while sensorus_window_max goes back to zero after each window.
double sensorus_interval_max = 0.0;
double sensorus_window_max = 0.0;

namespace {

// Five readings at this period make one interval window, 5 x 200 ms = 1 s. Changing it changes the
// length of the interval test too.
constexpr uint32_t READOUT_PERIOD_MS = 200;
constexpr uint32_t TIMED_SUBSAMPLES = 65535;
constexpr uint32_t STATIC_SUBSAMPLES = 32767;
constexpr int STATIC_SAMPLE_RATE = 8000;
// Replaces zero, negative and not-a-number voltages before a logarithm is taken, which would
// otherwise give minus infinity or no number.
constexpr float FLOOR_VOLTS = 7.6e-05f;  // every level's lowest voltage
constexpr float TOO_LOW_VOLTS = 0.001f;  // a total below it is no result
constexpr int32_t TYPE_ORVASK5 = 37;
constexpr int32_t TYPE_BLACK_PROBE = 145, TYPE_RED_PROBE = 146;
constexpr int32_t TYPE_TRIGGER_SENSOR = 64;
constexpr int32_t TYPE_CONTACT_PROBE = 22, TYPE_PREVNA7 = 65;
constexpr int32_t TIMED_MIXER_HZ = 38460;
constexpr int32_t LUBE_MENU = static_cast<int32_t>(TallowinMenu);
constexpr size_t HINT_CHARS = 40;
constexpr int WINDOW = 5;  // readings of an interval
// The bands of the interval test's level indicator, in volts before the gain is divided out, so
// they judge the input range and not the sound level.
constexpr double UNDER_RANGE_VOLTS = 0.003, INTERVAL_LOW_VOLTS = 0.006, INTERVAL_HIGH_VOLTS = 0.13;
constexpr int32_t TRIGGER_TEST_SAMPLES = 100;
constexpr int16_t MESSAGE_Y1 = 38, MESSAGE_Y2 = 48, MESSAGE_X = 63, MESSAGE_BASELINE = 46;
constexpr uint16_t MESSAGE_FONT = 3, MESSAGE_SMALL_FONT = 2, TITLE_FONT = 3;
constexpr uint16_t MESSAGE_WIDTH = 126;  // centred at x 63 within the panel

bool is_type(int32_t t, std::initializer_list<int32_t> list)
{
    for (int32_t v : list)
        if (v == t)
            return true;
    return false;
}

// Socket, type and class must all match: the black probe counts only on socket 2, the red one only
// on socket 3, and both only with class 'f'. A match limits the amplification to 60 dB.
bool smart_tank_probe()
{
    return (sensorus_current_channel == 2 && resistor_sensor2.type == TYPE_BLACK_PROBE &&
            resistor_sensor2.sensor_class == 'f') ||
        (sensorus_current_channel == 3 && resistor_sensor3.type == TYPE_RED_PROBE &&
         resistor_sensor3.sensor_class == 'f');
}

// A line centred on the panel; one wider than the panel in the font asked
// for is drawn in the small font, whole.
void put_centred(int16_t y, uint16_t font, const char* text)
{
    // The width is measured in the font asked for; the small font's own width is not checked
    // again.
    if (GuiLib_TextWidthPixels(text, GuiLib_FontRecord(font), GuiLib_PS_ON) > MESSAGE_WIDTH)
        font = MESSAGE_SMALL_FONT;
    GuiLib_PutText({.x = MESSAGE_X, .y = y, .font = font, .alignment = GuiLib_ALIGN_CENTER}, text);
}

void show_message(GuiTextRef text) { SensorUS_ShowMessage(text); }

// The gain of the amplification, plus-30 sensors 30 dB up.
double gain_factor()
{
    // Decibels become a voltage factor: 40 dB gives 100, and the same setting on a plus-30 sensor
    // is 70 dB, about 3162. Level calculations divide by it to get back to the sensor's voltage.
    int32_t g = SensorUS_GetAmplification() + (SensorUS_IsPlus30Sensor() ? 30 : 0);
    return std::pow(10.0, g / 20.0);
}

void reset_trigger_source() { SensorUS_ResetTriggerSource(); }

// The results screen on show: the structure for the screen it came from
// and the function keys, kept for its redraw.
struct ResultsScreen {
    uint16_t structure = GuiStruct_SensorUsTimedResults;
    int icons = FKEYS_RESULT;
};
// Written by SensorUS_ShowTimedResults and read by every redraw, so the same layout comes back
// although nav.menu no longer tells which screen the results came from.
ResultsScreen results;

void present_results()
{
    GuiLib_PresentStructure(results.structure, -1, 1);
    GuiLib_UpdateScreen();
    // From here nav.menu names the results screen. Whoever needs the previous menu, for the way
    // back or for the choice of structure, must read it before this call.
    nav.menu = SensorPeakCresMenu;
    FunctionMenu_ShowIcons(results.icons);
}

void clear_results()
{
    GuiVar_SensorUS_Level = 0;
    GuiVar_SensorUS_RealPeak = 0;
    GuiVar_SensorUS_Crest = 0;
}

// The longest recording at the rate: the free space of "/home" and the
// recording buffer.
int32_t longest_recording(int rate)
{
    // The smaller of the two limits counts: 120 s of disk and 60 s of buffer give 60. A negative
    // buffer answer is ignored and the disk limit stands alone.
    int32_t t = GetMaxRecordingTime(rate);
    const int buffer = acadc_get_max_record_time(rate);
    if (buffer >= 0 && buffer < t)
        t = buffer;
    return t;
}

void fill_current_wave(const char* name, uint32_t samples, int rate)
{
    // Cleared as a whole first, so that fields not set below don't carry over from the previous
    // recording.
    current_wave = WaveFileRecord{};
    snprintf(current_wave.wave_name, sizeof current_wave.wave_name, "%s", name);
    current_wave.mes_id = 0;
    current_wave.sample_rate = rate;
    current_wave.noof_samples = static_cast<int32_t>(samples);
    // Bytes of the file: two for each sample and 44 more, so 8000 samples give 16044.
    current_wave.wave_length = static_cast<int32_t>((samples + 22u) * 2u);
    current_wave.bits_persample = 16;
}

int trigger_source() { return GuiVar_SensorUSOptionsUnitSel; }

// The recording loop reads the keys, shows its bars and ends the
// measurement through this screen.
void install_hooks()
{
    // All hooks are cleared first so that none from an earlier recording stays. nav.menu is
    // captured here and must already name the measuring screen.
    recording_hooks = RecordingHooks{};
    recording_hooks.trigger_source = trigger_source;
    recording_hooks.show_bar = FunctionMenu_ShowIcons;
    recording_hooks.finished = SensorUS_TimedRMSFinished;
    recording_hooks.poll_keys = key_press_check;
    recording_hooks.accelerometer = false;
    recording_hooks.menu = static_cast<uint32_t>(nav.menu);
    acadc_progress_callback = SensorUS_TimedRMSProgress;
    // Runs last because it replaces some of the hooks just set with those of the accelerometer.
    if (nav.menu == SensorAccelMenu)
        SensorAccel_InstallRecordingHooks();
}

// The timed screen again, after a failed start.
void present_timed_screen()
{
    GuiLib_PresentStructure(
        nav.menu == SensorAccelMenu ? GuiStruct_SensorAccelTimedScreen : GuiStruct_SensorUsTimedScreen, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_RECORDING);
    GuiLib_RefreshScreen();
}

// A timed recording that did not end in a whole file: its box says so
// (why, where the disk was full) and stays until a key, then the timed
// screen is set up again, ready for the next Measure.  No file of it is
// left.
void recording_failed()
{
    (void)stop_event(EVENT_READOUT);
    // The cancel flag separates a user's cancel from a failure; a full disk adds its own line to
    // either text.
    const GuiTextRef what = acadc_cancel_flag ? GuiText_MessageRecordingCancelled : GuiText_MessageRecordingFailed;
    const bool full = acadc_wave_errno == ENOSPC;
    // Handed over before the box opens, while nav still names the timed screen to which the key
    // must lead back.
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(what),
                                 full ? GuiLib_StructureText(GuiText_MemoryFull) : "", "", "", 1);
}

// The real peak and crest factor, from the largest mean-removed sample of
// the recording.
void peak_and_crest()
{
    // The peak sample times the scale gives volts. GuiVar_SensorUS_Level must already be final, as
    // the crest factor is taken against it; SensorUS_TimedRMSFinished sets it through the finished
    // hook during the recording.
    const double p = static_cast<double>(acadc_sample_peak) * static_cast<double>(rms_get_scale());
    float peak_db = 0;
    GuiVar_SensorUS_RealPeak = SensorUS_RealPeakTenths(p, gain_factor(), &peak_db);
    sensorus_max_db = peak_db;
    GuiVar_SensorUS_Crest = SensorUS_CrestFactor(GuiVar_SensorUS_RealPeak, GuiVar_SensorUS_Level);
}

// The interval rings of the current readings and the peaks, volts.
double interval_current[WINDOW];
double interval_peak[WINDOW];

// Tenths of dBuV of a reading, rounded at the hundredths' digit.
LevelReadout interval_tenths(double volts, double gain)
{
    // Works in hundredths of a decibel: 42.37 becomes 4237, its last digit 7 adds 10, and 4247 /
    // 10 gives 424, shown as 42.4. With 42.34 nothing is added and 423 results. Negative values
    // are only truncated, because their remainder is not above 4.
    const double d = 20.0 * std::log10(volts / gain / 1e-6) + sensorus_amp_compensation;
    auto n = static_cast<int64_t>(std::trunc(d * 100.0));
    if (n % 10 > 4)
        n += 10;
    return static_cast<int16_t>(n / 10);
}

// The read-out event is stopped first, so that no further reading can start another window while
// the report is on show. Events and keys come back only after the report is drawn.
void end_interval_test()
{
    (void)stop_event(EVENT_READOUT);
    SensorUS_ShowIntervalReport(1);
    restore_events();
    Gui_EnableAllKeys();
}

}  // namespace

void SensorUS_ShowMessage(GuiTextRef text)
{
    SensorUS_DrawMessage(text);
    GuiLib_RefreshScreen();
}

// Clears the whole message band first, so a shorter text leaves nothing of a longer one. It does
// not refresh the screen; the caller does that, or uses SensorUS_ShowMessage.
void SensorUS_DrawMessage(GuiTextRef text)
{
    GuiLib_FillArea(0, MESSAGE_Y1, 127, MESSAGE_Y2, 0);
    put_centred(MESSAGE_BASELINE, MESSAGE_FONT, GuiLib_StructureText(text));
}

void SensorUS_ResetTriggerSource()
{
    // The level trigger is given up only if both sockets are in use and neither holds a type 64
    // sensor. With a free socket the choice stays as the user made it.
    if (GuiVar_SensorUSOptionsUnitSel == TRIGGER_LEVEL && sensor2_active && sensor3_active &&
        resistor_sensor2.type != TYPE_TRIGGER_SENSOR && resistor_sensor3.type != TYPE_TRIGGER_SENSOR)
        GuiVar_SensorUSOptionsUnitSel = TRIGGER_FREE_RUN;
}

// Must run after the sample rate is set, since all limits follow from it. With a trigger source
// chosen, the whole triggered recording runs inside this call, and false tells the caller that its
// closing message is already on the screen.
bool SensorUS_TimedLimits()
{
    const int rate = acadc_get_samplerate();
    sensorus_max_record_time = longest_recording(rate);
    GuiVar_SensorUS_MaxRecordTime = static_cast<uint16_t>(sensorus_max_record_time);
    // Cuts a stored time that no longer fits: 90 s with a limit of 60 becomes 60, and with a limit
    // of 0 it becomes 0, which SensorUS_TimedHint then reports.
    if (GuiVar_SensorUS_RecordTime > sensorus_max_record_time)
        GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(sensorus_max_record_time);
    GuiVar_SensorUS_SampleRateKhz = static_cast<uint16_t>(rate / 1000);
    if (GuiVar_SensorUSOptionsUnitSel != TRIGGER_FREE_RUN) {
        SensorUS_StartTriggeredRecording();
        return false;
    }
    return true;
}

// The checks stand in order of priority: a recording time of zero outranks a weak signal, because
// Measure could not record anything until it is solved.
GuiTextRef SensorUS_TimedHint(bool under_range)
{
    // The interval test starts whatever the time; a recording needs one.
    if (nav.smenu != QvkPseudoDynamiqueSMenu && GuiVar_SensorUS_RecordTime == 0)
        return GuiVar_SensorUS_MaxRecordTime != 0 ? GuiText_MeasureIncreaseLength : GuiText_MeasureSpaceFull;
    // The accelerometer's amplification is fixed.
    if (under_range && nav.menu != SensorAccelMenu)
        return GuiText_SensorUsIncreaseAmplification;
    return GuiText_SensorUsPressToRecord;
}

void SensorUS_ShowTimedHint(bool under_range)
{
    char hint[HINT_CHARS + 1];
    // The hint is cut to 40 characters by the buffer. Like SensorUS_DrawMessage this only draws;
    // the caller refreshes.
    snprintf(hint, sizeof hint, "%s", GuiLib_StructureText(SensorUS_TimedHint(under_range)));
    GuiLib_FillArea(0, MESSAGE_Y1, 127, MESSAGE_Y2, 0);
    put_centred(MESSAGE_BASELINE, MESSAGE_FONT, hint);
}

// Turns volts into tenths of dBuV. A total of 0.1 V at gain 100 is 1000 uV at the sensor, 60 dB;
// the added 0.05 makes it 60.05, times ten 600.5, truncated to 600. That 0.05 is half a tenth and
// turns the truncation into rounding for positive levels.
TimedLevels SensorUS_TimedLevels(float total, float max, double gain, float compensation)
{
    TimedLevels r{};
    // Decided before the floor is applied. The negated comparison is also true for a value that is
    // not a number, which a plain less-than would let through.
    r.too_low = !(total >= TOO_LOW_VOLTS);
    if (!(total >= FLOOR_VOLTS))
        total = FLOOR_VOLTS;
    if (!(max >= FLOOR_VOLTS))
        max = FLOOR_VOLTS;
    const double v = total / gain / 1e-6;
    const double level = 20.0 * std::log10(v) + (compensation + 0.05);
    r.level_db = static_cast<float>(level);
    // Only the shown level is blanked to 0 when the total is too low; level_db and max_level keep
    // their calculated values.
    r.level = r.too_low ? int16_t{0} : static_cast<int16_t>(std::trunc(level * 10.0));
    const double m = 20.0 * std::log10(max / gain / 1e-6) + compensation + 0.05;
    r.max_level = static_cast<int16_t>(std::trunc(m * 10.0));
    if (max / gain / 1e-6 == 0)
        printf("EXCEPTION: current_value is zero!\n");
    return r;
}

// Unlike the level, the real peak gets neither the amplification compensation nor rounding: 0.15 V
// at gain 100 is 1500 uV, 63.52 dB, and truncates to 635. peak_db may be null when the unrounded
// value is not wanted.
LevelReadout SensorUS_RealPeakTenths(double peak_volts, double gain, float* peak_db)
{
    if (!(peak_volts >= FLOOR_VOLTS))
        peak_volts = FLOOR_VOLTS;
    const double p = 20.0 * std::log10(peak_volts / gain / 1e-6);
    if (peak_db)
        *peak_db = static_cast<float>(p);
    return static_cast<int16_t>(std::trunc(p * 10.0));
}

LevelReadout SensorUS_CrestFactor(LevelReadout real_peak, LevelReadout level)
{
    // Both arguments are tenths of a decibel, so dividing by 200 gives the exponent of a voltage
    // ratio. A peak of 700 over a level of 600 is 10 dB, ratio 3.162; times ten and a hundred that
    // is 3162, and the result is 31, shown as 3.1. A level blanked to 0 counts as 0 dB, so the
    // divisor is 1 and not zero.
    const double x = 10.0 * std::pow(10.0, real_peak / 200.0) / std::pow(10.0, level / 200.0);
    auto n = static_cast<int64_t>(std::trunc(x * 100.0));
    if (n % 10 > 4)
        n += 10;
    return static_cast<int16_t>(n / 100);
}

void SensorUS_TimedRMSProgress(int percent)
{
    // A negative percentage would wrap to a huge number in the unsigned variable, so it becomes 0.
    // There is no upper limit here.
    GuiVar_SensorUS_Progress = static_cast<uint16_t>(percent < 0 ? 0 : percent);
    GuiLib_RefreshScreen();
}

// Prepares the hardware first, then the navigation state, then the screen, and starts the read-out
// event last. The free measurement is ended at the start and its two results are dropped.
void SensorUS_SetupTimedRMS(int32_t channel_code)
{
    float max = 0, current = 0;
    (void)rms_end_free_measurement_hardware(&max, &current);
    EnableVolume();
    sensorus_minimum_amp = 0;
    sensorus_maximum_amp = 90;
    sensorus_hold = 0;

    SensorUS_SelectChannelSensor(channel_code);
    const SocketChannel* measured = socket_channel(sensorus_current_channel);
    // measured is null for a channel without a socket, which therefore doesn't count as empty.
    const bool socket_empty = measured && measured->active == 0;
    if (socket_empty && hasDeviceVariant(DeviceVariant::NoInternalSensor)) {
        printf("%s: no unctra5 connected! \n", __func__);
        ExternalDetection_RedirectMenuChannel(sensorus_current_channel);
        // Leaves before the navigation state or the screen is changed; the redirect takes over
        // from here.
        return;
    }

    sensorus_maximum_amp = smart_tank_probe() ? 60 : 90;
    (void)analogcontrol_bypass_caps_off();
    GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(SensorUS_GetTimedMeasureTime());

    SensorUS_SetMux(1);
    // The setting is in kHz, so 16 becomes 16000 Hz. SensorUS_TimedLimits reads the rate back from
    // the converter later, so it has to be set before that.
    acadc_set_samplerate(sensor_settings.dynamic_sample_rate * 1000);
    const int32_t t = sensorus_current_type;
    // Listed types share the lower 60 dB ceiling with the tank probes. The limit is in place
    // before SensorUS_SetMixer, which ends by adjusting the amplification.
    if (is_type(t, {38, 39, 58, 59, 60, 61, 62, 63}) || smart_tank_probe())
        sensorus_maximum_amp = 60;
    GuiVar_SensorUS_SampleRateKhz = static_cast<uint16_t>(sensor_settings.dynamic_sample_rate);

    if (t == TYPE_ORVASK5) {
        (void)SensorUS_SetFilter(222);
        SensorUS_SetMixer(2);
        (void)analogcontrol_first_stage_amplifiers_off();
        sensorus_minimum_amp = 30;
    } else if (SensorUS_IsFilter218Type(t)) {
        (void)SensorUS_SetFilter(218);
        SensorUS_SetMixer(sensor_settings.dynamic_mixer);
        // Comes after SensorUS_SetMixer, because the frequency is sent according to the mode in
        // force; in the other order it would go by the previous sensor's mode.
        SensorUS_SetMixerFrequency(TIMED_MIXER_HZ);
    } else if (t == TYPE_BLACK_PROBE || t == TYPE_RED_PROBE) {
        SensorUS_SetupQVKProbe();
    } else {
        // Filter 219 is written back into the settings as well as loaded, so a different stored
        // filter is lost for these sensor types.
        sensor_settings.dynamic_filter = 219;
        (void)SensorUS_SetFilter(219);
        SensorUS_SetMixer(0);
        SensorUS_SetMixerFrequency(TIMED_MIXER_HZ);
    }

    timed_measurement_done = 0;
    nav.menu = nav.preview_menu = SensorUSMenu;
    if (hasDeviceVariant(DeviceVariant::TankTest) && (t == TYPE_BLACK_PROBE || t == TYPE_RED_PROBE)) {
        MeasurementMode = 2;
        nav.smenu = QvkDynamiqueSMenu;
    } else {
        MeasurementMode = 0;
        nav.smenu = DynamiqueSMenu;
    }
    // Must come before SensorUS_TimedLimits, which acts on the trigger source and could otherwise
    // start waiting for a level trigger that doesn't apply.
    reset_trigger_source();
    SensorUS_TimedRMSProgress(0);

    const bool lube_point = t == SENSOR_TYPE_UNCTOR5 && SensorUS_IsLubricationSurveyPoint();
    GuiLib_PresentStructure(lube_point ? GuiStruct_SensorUsScreen : GuiStruct_SensorUsTimedScreen, -1, 1);
    FunctionMenu_ShowIcons(lube_point ? FKEYS_READOUT : FKEYS_RECORDING);
    sensorus_channel_bar = ExternalDetection_DrawChannelBar(sensorus_current_channel, -1);
    sensorus_peak_reset_count = 5;
    clear_results();

    // Called after the structure is drawn, because a triggered recording shows its messages on it
    // and redraws the timed screen at its end.
    const bool triggered = !SensorUS_TimedLimits();
    if (MeasurementMode == 2)
        put_centred(6, TITLE_FONT, "Wave");
    // After a triggered recording its result message stands in the same band, and the hint would
    // wipe it out. A lubrication point uses the read-out layout and gets no hint.
    if (!triggered && !lube_point)
        SensorUS_ShowTimedHint(false);
    (void)start_event(EVENT_READOUT, READOUT_PERIOD_MS, 0, SensorUS_ReadOut);
    ExternalDetection_Start();
    GuiLib_RefreshScreen();
}

void SensorUS_SetupTimedPseudoRMS(int32_t channel_code)
{
    (void)rms_start_measurement_hardware(TIMED_SUBSAMPLES);
    // Code 9 keeps the channel already selected.
    if (channel_code != 9)
        (void)acadc_select_channel(static_cast<uint32_t>(channel_code));
    if (sensorus_current_channel == 2 && resistor_sensor2.type == TYPE_BLACK_PROBE) {
        sensorus_current_type = TYPE_BLACK_PROBE;
        (void)analogcontrol_select_sensor2_amplifier();
    } else if (sensorus_current_channel == 3 && resistor_sensor3.type == TYPE_RED_PROBE) {
        sensorus_current_type = TYPE_RED_PROBE;
        (void)analogcontrol_select_sensor3_amplifier();
    } else {
        return;  // only the tank probes measure in intervals
    }
    SensorUS_SetupQVKProbe();
    // In this mode the time counts finished windows from zero, and SensorUS_ReadOutInterval raises
    // it; it is not a time set by the user.
    GuiVar_SensorUS_RecordTime = 0;
    acadc_set_samplerate(sensor_settings.dynamic_sample_rate * 1000);
    GuiVar_SensorUS_SampleRateKhz = static_cast<uint16_t>(sensor_settings.dynamic_sample_rate);
    // A setting of 2 gives 120 windows of one second, so the setting is in minutes.
    // SensorUS_TimedLimits is not used, since no wave file or recording buffer limits this test.
    sensorus_max_record_time = sensor_settings.tank_pseudo_dynamic_time * 60;
    timed_measurement_done = 0;
    MeasurementMode = 3;
    nav.menu = nav.preview_menu = SensorUSMenu;
    nav.smenu = QvkPseudoDynamiqueSMenu;

    reset_trigger_source();
    EnableVolume();
    GuiLib_PresentStructure(GuiStruct_SensorUsPseudoScreen, -1, 1);
    SensorUS_TimedRMSProgress(0);
    FunctionMenu_ShowIcons(FKEYS_RECORDING);
    sensorus_channel_bar = ExternalDetection_DrawChannelBar(sensorus_current_channel, -1);
    sensorus_peak_reset_count = 5;
    clear_results();

    GuiVar_SensorUS_MaxRecordTime = static_cast<uint16_t>(sensorus_max_record_time);
    GuiVar_SensorUS_SampleRateKhz = static_cast<uint16_t>(acadc_get_samplerate() / 1000);
    put_centred(6, TITLE_FONT, "Test");
    SensorUS_ShowTimedHint(false);
    ExternalDetection_Start();
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_READOUT, READOUT_PERIOD_MS, 0, SensorUS_ReadOut);
}

// The disk is checked before the buffer, and the two limits act differently. With 30 s of disk and
// 60 s of buffer the time stays at 30; with 500 s of disk it goes from 60 round to 1.
void SensorUS_IncreaseMeasureTime()
{
    const int rate = acadc_get_samplerate();
    const uint16_t previous = GuiVar_SensorUS_RecordTime;
    const int32_t t = previous + 1;
    if (t > GetMaxRecordingTime(rate))
        GuiVar_SensorUS_RecordTime = previous;
    else if (t > acadc_get_max_record_time(rate))
        GuiVar_SensorUS_RecordTime = 1;
    else
        GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(t);
    GuiLib_UpdateScreen();
}

void SensorUS_DecreaseMeasureTime()
{
    const int rate = acadc_get_samplerate();
    if (GuiVar_SensorUS_RecordTime >= 2) {
        --GuiVar_SensorUS_RecordTime;
    } else if (acadc_get_max_record_time(rate) >= GuiVar_SensorUS_MaxRecordTime) {
        GuiVar_SensorUS_RecordTime = GuiVar_SensorUS_MaxRecordTime;
    } else {
        const int free_time = GetMaxRecordingTime(rate);
        if (free_time < GuiVar_SensorUS_RecordTime)
            GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(free_time < 0 ? 0 : free_time);
    }
    GuiLib_UpdateScreen();
}

// Called through the finished hook within the recording loop, so the level is ready before the
// starter calculates peak and crest. The hardware is stopped here, which is why the starters don't
// stop it themselves.
void SensorUS_TimedRMSFinished()
{
    float peak = 0, max = 0, current = 0, total = 0, dc = 0;
    if (sensorus_current_channel == 3 && resistor_sensor3.type == TYPE_RED_PROBE) {
        (void)rms_stop_measurement_hardware_compensated(&peak, &max, &current, &total, &dc);
        // The red probe's compensated current value stands for both total and maximum, so level
        // and maximum level come out equal on this path.
        max = total = current;
    } else {
        (void)rms_stop_measurement_hardware(&peak, &max, &current, &total);
    }
    const TimedLevels r = SensorUS_TimedLevels(total, max, gain_factor(), sensorus_amp_compensation);
    sensorus_result_too_low = r.too_low ? 1 : 0;
    sensorus_level_db = r.level_db;
    GuiVar_SensorUS_Level = r.level;
    GuiVar_SensorUS_MaxLevel = r.max_level;
    show_message(GuiText_MeasureRetrieving);
    timed_measurement_done = 1;
    GuiLib_MarkAreaDirty(80, 20, 127, 60);
    GuiLib_RefreshScreen();
}

// Runs the whole recording before it returns. The result is 0 only when no file number could be
// read; a failed or cancelled recording also returns 1 and is told apart by
// sensorus_measure_ready, which is then still 0. callingMenu is -1 when no other screen asked for
// the recording.
int USStartRecording(int callingMenu, int fixedName, int showPrompt)
{
    nav.fcalling_menu = callingMenu;
    if (nav.menu != SensorAccelMenu && callingMenu != LUBE_MENU)
        (void)stop_event(EVENT_READOUT);
    printf("%s: start record \n", __func__);
    if (GuiVar_SensorUS_Level == 0)
        show_message(GuiText_SensorUsIncreaseAmplification);
    GuiLib_PresentStructure(GuiStruct_SensorUsRecordingProgress, -1, 0);
    show_message(GuiText_MeasureRecording);
    sensorus_measure_ready = 0;

    // A fixed name needs no database query, and each such recording reuses the same file. A
    // negative number means that the query failed.
    const int64_t number = fixedName ? 1 : MeasWave_getNextID(activeDbPath);
    if (number < 0) {
        printf("Error fetching wavefile name information!\n");
        present_timed_screen();
        show_message(GuiText_MeasureNoDatabase);
        sensorus_measure_ready = 1;
        return 0;
    }
    char name[WAVE_NAME_SIZE];
    if (fixedName)
        snprintf(name, sizeof name, "%s", "/home/recording.wav");
    else
        snprintf(name, sizeof name, "/home/recording%" PRId64 ".wav", number);
    printf("recording wavefile name %s\n", name);
    const int rate = acadc_get_samplerate();
    // Seconds times rate: 10 s at 16000 Hz are 160000 samples.
    const uint32_t samples = static_cast<uint32_t>(GuiVar_SensorUS_RecordTime) * static_cast<uint32_t>(rate);
    fill_current_wave(name, samples, rate);

    // Must precede acadc_record_log, which works through these hooks for keys, progress and the
    // final levels.
    install_hooks();
    sensorus_result_too_low = 0;
    (void)rms_start_measurement_hardware(TIMED_SUBSAMPLES);
    const int rc = acadc_record_log(samples, name, RECORD_WAVE);
    if (rc != 0) {
        printf("record RC =1 /n");
        // The lubrication assistant goes on with its own screen.
        if (nav.fcalling_menu != LUBE_MENU)
            recording_failed();
        return 1;
    }
    // On the accelerometer screen the post-calculation gave the real peak.
    if (nav.menu != SensorAccelMenu)
        peak_and_crest();
    if (nav.fcalling_menu != LUBE_MENU)
        (void)stop_event(EVENT_READOUT);
    // Set before the results are shown, so that their keys already find a result pending.
    sensorus_measure_ready = 1;
    if (showPrompt)
        SensorUS_ShowTimedResults(1);
    return 1;
}

void SensorUS_StartTimedRecording() { (void)USStartRecording(-1, 0, 1); }

void SensorUS_StartRecordingForMenu(int callingMenu, int fixedName, int showPrompt)
{
    (void)USStartRecording(callingMenu, fixedName, showPrompt);
}

// Success, cancel and a missing file number all run to the common end, which restores the timed
// screen and sets the ready flag. Only the message differs.
void SensorUS_StartTriggeredRecording()
{
    show_message(GuiVar_SensorUSOptionsUnitSel == TRIGGER_HARDWARE ? GuiText_MeasureWaitTacho : GuiText_MeasureWaitDc);
    GuiTextRef message = GuiText_SensorUsTriggeredRecorded;
    const int64_t number = MeasWave_getNextID(activeDbPath);
    if (number < 0) {
        printf("Error fetching wavefile name information!\n");
        message = GuiText_MeasureNoDatabase;
    } else {
        char name[WAVE_NAME_SIZE];
        snprintf(name, sizeof name, "/home/recording%" PRId64 ".wav", number);
        // One second is what the triggered recording takes.
        const int rate = acadc_get_samplerate();
        fill_current_wave(name, static_cast<uint32_t>(rate), rate);
        install_hooks();
        sensorus_result_too_low = 0;
        (void)rms_start_measurement_hardware(TIMED_SUBSAMPLES);
        FunctionMenu_ShowIcons(FKEYS_RECORDING_CANCEL);
        if (acadc_record_triggered(static_cast<uint32_t>(rate), name) != 0)
            message = GuiText_SensorUsRecordingCancelled;
    }
    // The screen is drawn before the message, since presenting the structure afterwards would
    // cover it.
    present_timed_screen();
    show_message(message);
    sensorus_measure_ready = 1;
    GuiLib_RefreshScreen();
}

// Records for the levels alone: no file name is passed, so current_wave is not filled either. As
// in the timed recording, the hooks deliver the level and peak_and_crest follows after success.
void StatiqueStartRecord(int callingMenu, int showResults)
{
    nav.fcalling_menu = callingMenu;
    GuiVar_SensorUS_Progress = 0;
    GuiLib_PresentStructure(GuiStruct_SensorUsStaticRecording, -1, 1);
    GuiLib_RefreshScreen();
    const int32_t t = SensorUS_GetStaticMeasureTime();
    printf("%s:time_statique: %d\n", __func__, t);
    uint32_t n = 0;
    // A sensor on socket 3 that is not a tank probe keeps the present sample rate and takes its
    // time from the accelerometer setting; a setting of 0 records one second.
    if (sensorus_current_channel == 3 && sensorus_current_type != TYPE_BLACK_PROBE &&
        sensorus_current_type != TYPE_RED_PROBE) {
        const int rate = acadc_get_samplerate();
        n = static_cast<uint32_t>(rate) * static_cast<uint32_t>(sensor_settings.accel_record_time);
        if (n == 0)
            n = static_cast<uint32_t>(rate);
    } else {
        acadc_set_samplerate(STATIC_SAMPLE_RATE);
        // At the fixed 8000 Hz a time of 5 s gives 40000 samples; zero or a negative time falls
        // back to one second.
        n = t > 0 ? static_cast<uint32_t>(t) * STATIC_SAMPLE_RATE : STATIC_SAMPLE_RATE;
    }
    install_hooks();
    (void)rms_start_measurement_hardware(STATIC_SUBSAMPLES);
    // The recording loop suspends the timer slots and restores them once.
    const int rc = acadc_record_log(n, nullptr, RECORD_ACCEL_ONLY);
    const bool accelerometer_screen = nav.menu == SensorAccelMenu;
    if (accelerometer_screen)
        (void)stop_event(EVENT_READOUT);
    // A failed or cancelled record has no message box here: the free-running read-out of the same
    // screen is set up again.
    if (rc != 0) {
        sensorus_measure_ready = 0;
        printf("record RC =1 /n");
        if (accelerometer_screen)
            SensorAccel_SetupFreeRMS();
        else
            SensorUS_SetupFreeRMS(9);
        return;
    }
    if (!accelerometer_screen)
        peak_and_crest();
    sensorus_measure_ready = 1;
    // Types 22 and 65 get the function keys with the detail glyph, every other type the normal
    // result keys.
    if (showResults)
        SensorUS_ShowTimedResults(
            sensorus_current_type == TYPE_CONTACT_PROBE || sensorus_current_type == TYPE_PREVNA7 ? 0 : 1);
}

void SensorUS_StartStaticRecord() { StatiqueStartRecord(-1, 1); }

void SensorUS_StartStaticRecordForMenu(int callingMenu, int showResults)
{
    StatiqueStartRecord(callingMenu, showResults);
}

void SensorUS_ReadOutInterval()
{
    // The event may still fire after the screen or submenu has changed; such a reading is dropped
    // before it touches the rings or the database.
    if (nav.menu != SensorUSMenu || nav.smenu != QvkPseudoDynamiqueSMenu)
        return;
    acadc_progress_callback = SensorUS_TimedRMSProgress;
    // Cleared at each reading, so at the end of a window the flag tells about the fifth reading
    // alone, and that one decides whether the window's levels are blanked.
    sensorus_underrange = 0;
    float peak = 0, current = 0, dc = 0;
    (void)rms_read_measurement_hardware_compensated(&peak, &current, &dc);
    printf("%s: current      = %f\n", __func__, static_cast<double>(current));
    if (std::isnan(current) || current == 0.0f)
        current = FLOOR_VOLTS;
    // At 0.002 V the reading is under range; at 0.004 V the indicator is the same 0 but the
    // reading counts; 0.05 V gives 2, and 0.13 V or more gives 1.
    if (current < UNDER_RANGE_VOLTS) {
        SensorUS_SetLevelIndicator(0);
        sensorus_underrange = 1;
    } else if (current < INTERVAL_LOW_VOLTS) {
        SensorUS_SetLevelIndicator(0);
    } else if (current < INTERVAL_HIGH_VOLTS) {
        SensorUS_SetLevelIndicator(2);
    } else {
        SensorUS_SetLevelIndicator(1);
    }
    if (!(peak >= FLOOR_VOLTS))
        peak = FLOOR_VOLTS;

    // An index outside 0 to 4 starts again at slot 0 instead of writing past the rings.
    const int32_t i = sensorus_history_index >= 0 && sensorus_history_index < WINDOW ? sensorus_history_index : 0;
    interval_current[i] = current;
    interval_peak[i] = peak;
    if (current > sensorus_interval_max)
        sensorus_interval_max = current;
    if (current > sensorus_window_max)
        sensorus_window_max = current;
    sensorus_history_index = (i + 1) % WINDOW;

    // The index has gone round from 4 to 0, so five readings are in and the window is complete.
    if (sensorus_history_index == 0) {
        const double gain = gain_factor();
        char when[32] = "";
        (void)GetTimeStampString(when, sizeof when);
        double sum = 0;
        for (double c : interval_current)
            sum += c * c;
        // Root mean square of the five readings, so loud ones weigh more: four of 0.01 V and one
        // of 0.02 V give about 0.0126 V, against a plain mean of 0.012.
        const double r = std::sqrt(sum / WINDOW);
        const bool under = sensorus_underrange == 1;
        GuiVar_SensorUS_Level = under ? int16_t{0} : interval_tenths(r, gain);
        GuiVar_SensorUS_MaxLevel = under ? int16_t{0} : interval_tenths(sensorus_interval_max, gain);
        // Taken from the largest current reading of this window, while the line above uses the
        // largest of the whole test. Both must be read before sensorus_window_max is cleared.
        GuiVar_SensorUS_RealPeak = under ? int16_t{0} : interval_tenths(sensorus_window_max, gain);
        sensorus_window_max = 0;
        // Saves the values just put into the display variables, so it has to follow them.
        SensorUS_SaveQVKMeasurement(sensorus_current_channel);
        ++GuiVar_SensorUS_RecordTime;
        // A time of 0 gives no windows to wait for: the test is complete.
        const int32_t windows = sensorus_max_record_time;
        // 30 of 120 windows give 25 percent.
        const int percent = windows > 0 ? static_cast<int>(GuiVar_SensorUS_RecordTime * 100 / windows) : 100;
        acadc_report_progress(percent);
        // The cancel request is looked at only here, so a cancelled test still finishes and saves
        // its current window, at most about a second later.
        if (GuiVar_SensorUS_RecordTime >= windows || escape_request)
            end_interval_test();
        sensorus_peak_reset_count = 5;
    }
    GuiLib_MarkAreaDirty(80, 20, 127, 60);
    GuiLib_RefreshScreen();
}

namespace {

// While the trigger test waits the function keys act as the bar shows
// them (F3 on the cancel glyph ends the wait); every other key is read and
// dropped.
int trigger_test_keys()
{
    switch (key_press_read()) {
    case KEY_F1: Gui_HandleBtnFuction1Down(); return 1;
    case KEY_F2: Gui_HandleBtnFuction2Down(); return 1;
    case KEY_F3: Gui_HandleBtnFuction3Down(); return 1;
    default: return 0;
    }
}

}  // namespace

int SensorUS_StartTriggerTest()
{
    sensorus_result_too_low = 0;
    (void)rms_start_measurement_hardware(TIMED_SUBSAMPLES);
    // Only the key hook is exchanged for the wait, and the former one is put back whatever the
    // test returns; otherwise the next recording loop could run with the trigger test's keys.
    int (*const frame_keys)() = recording_hooks.poll_keys;
    recording_hooks.poll_keys = trigger_test_keys;
    const int rc = acadc_trigger_test(TRIGGER_TEST_SAMPLES);
    recording_hooks.poll_keys = frame_keys;
    return rc;
}

int SensorUS_CalibrateDcOffset() { return acadc_calibrate_dc_offset(); }

void SensorUS_ShowTimedResults(int icons)
{
    // The way back is stored first, because present_results sets nav.menu to the results screen.
    // For the same reason the structure is chosen below before anything is presented.
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    results.structure = GuiStruct_SensorUsTimedResults;
    if (nav.menu == SensorAccelMenu)
        results.structure = GuiStruct_SensorAccelResults;
    else if (nav.menu != SensorUSMenu && briselsurvey <= 0)
        results.structure = GuiStruct_SensorUsLubeResults;
    results.icons = icons != 0 ? FKEYS_RESULT : FKEYS_RESULT_DETAIL;
    present_results();
}

// Does not store the way back again: nav.menu may already be the results screen, which would then
// return to itself.
void SensorUS_RedrawTimedResults()
{
    present_results();
    GuiLib_RefreshScreen();
}

void SensorUS_ResetTimed()
{
    // Back to the defaults in the struct, so a redraw can't bring up the layout of an earlier
    // measurement.
    results = ResultsScreen{};
    std::fill(std::begin(interval_current), std::end(interval_current), 0.0);
    std::fill(std::begin(interval_peak), std::end(interval_peak), 0.0);
    sensorus_max_record_time = 0;
    sensorus_interval_max = sensorus_window_max = 0.0;
    GuiVar_SensorUS_Progress = 0;
}
