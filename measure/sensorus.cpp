// sensorus.cpp: opening the ultrasound measurement screen for a channel,
// its modes and its state.
#include "measure/sensorus.h"

#include "core/event.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "core/sensortypes.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dds.h"
#include "drivers/rms.h"
#include "gui/FunctionMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/statusbar.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "measure/accelero_list.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "measure/sensoraccel.h"
#include "measure/internaltemp_screen.h"
#include "measure/sensorus_timed.h"
#include "measure/tanktest.h"
#include "state/surveystate.h"

#include <cstdio>

// Every route to a read-out in this file starts with the hold released: CreateMenu, the free
// set-up and the functional test clear it, and SensorUS_ResetHold does it alone.
int32_t sensorus_hold = 0;
// Selects which recording times apply: 1 takes the tank test's static time, 2 its dynamic time,
// other values the ordinary ones. It is not the mode argument of CreateMenu, which only decides
// how the opening ends.
int32_t MeasurementMode = 0;
// 1 makes the next hatch header show the sensor's name, any other value the step. Each drawing
// flips it, so an extra drawing shifts the alternation.
int32_t sensorus_info_toggle = 0;
int32_t sensorus_channel_bar = 0;

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 200;
constexpr uint32_t CLIP_LEVEL = 20000;
constexpr uint32_t CLIP_LEVEL_ACCEL = 50000;
constexpr int SAMPLE_RATE = 8000;
constexpr int SAMPLE_RATE_ACCEL_10K = 32000;
constexpr uint32_t FREE_SUBSAMPLES = 65535;
constexpr uint32_t LUBE_SUBSAMPLES = 32767;

constexpr int TYPE_CONTACT_PROBE = 22;
constexpr int TYPE_PREVNA7 = 65;

// What has to outlast a single CreateMenu call. Both members are read by a later or a nested
// opening, so they cannot be locals there.
struct OpeningState {
    // The sensor of the last opening was one of the plus-30 group: its
    // amplifier setting already carries the 30 dB taken off.
    bool previous_plus30 = false;
    // The lubrication instrument's redirect of socket 2 is opening a screen.
    bool lube_redirect_under_way = false;
};
OpeningState opening;

// The converter channel, and with it the screen's channel.
void select_channel(int32_t channel) { (void)acadc_select_channel(static_cast<uint32_t>(channel)); }

void stop_readout() { (void)stop_event(EVENT_READOUT); }

// A sensor that may not be measured on the socket: its picture, no
// read-out; the detection opens the right screen when the sensor changes.
void show_not_allowed(uint16_t structure)
{
    // The read-out event of the screen before may still be running; it is stopped first so that it
    // does not go on measuring behind the picture.
    stop_readout();
    GuiLib_PresentStructure(structure, -1, 1);
    ExternalDetection_Start();
    GuiLib_RefreshScreen();
}

// The static mode of a tank test probe on its socket.
void tank_probe_mode(const SensorType& type, bool* plus30)
{
    // Set before the probe set-up and any reading of the recording time, because
    // SensorUS_GetStaticMeasureTime returns the tank test's time only in mode 1.
    MeasurementMode = 1;
    nav.menu = SensorUSMenu;
    nav.smenu = QvkStatiqueSMenu;
    set_return_menu(SensorUSMenu, QvkStatiqueSMenu);
    sensorus_maximum_amp = type.maximum_amp;
    *plus30 = type.plus30;
    (void)analogcontrol_bypass_caps_off();
    (void)dds_set_clip_level(CLIP_LEVEL);
    SensorUS_SetupQVKProbe();
}

// Sets the mixer and filter for sensors without a family branch of their own, and for instruments
// lacking a sensor group. Only the filter depends on the type: 218 when the sensor table marks it
// so, otherwise 219.
void digital_mixer_and_filter(int32_t type)
{
    SensorUS_SetMixer(0);
    SensorUS_SetMixerFrequency(SENSORUS_MIXER_HZ);
    (void)SensorUS_SetFilter(SensorUS_IsFilter218Type(type) ? 218 : 219);
}

// The first match wins, so the order is the priority: an instrument with both sensor groups absent
// gets FKEYS_READOUT_VARIANT, not FKEYS_SOCKET2_SUPPLY. The last test reads sensorus_current_type,
// so the channel's sensor must be selected before this is called.
FunctionKeyContext function_key_context()
{
    if (hasDeviceVariant(DeviceVariant::LubricationInstrument))
        return FKEYS_LUBRICATION;
    if (hasDeviceVariant(DeviceVariant::SensorGroup2Absent))
        return FKEYS_READOUT_VARIANT;
    if (hasDeviceVariant(DeviceVariant::SensorGroup1Absent))
        return FKEYS_SOCKET2_SUPPLY;
    if (sensorus_current_type == TYPE_CONTACT_PROBE || sensorus_current_type == TYPE_PREVNA7)
        return FKEYS_READOUT_SETTINGS;
    return FKEYS_READOUT;
}

// The hold text in the background colour.
void erase_hold_text()
{
    GuiLib_PutText({.x = 64, .y = 46, .font = 17, .alignment = GuiLib_ALIGN_CENTER, .transparent = 1, .foreground = 0},
                   GuiLib_StructureText(GuiText_SensorUsHoldText));
}

}  // namespace

bool SensorUS_IsFilter218Type(int32_t type) { return sensor_type(type).filter218; }

// Asks the type found on socket 2 directly instead of sensorus_current_type, so the answer does
// not depend on a set-up having copied the type first.
bool SensorUS_IsLubricationSurveyPoint()
{
    return survey_active == 1 && sensorus_current_channel == 2 && resistor_sensor2.type == SENSOR_TYPE_UNCTOR5;
}

// Follows MeasurementMode at the moment of the call. Code that changes the mode has to fetch the
// time again, as SensorUS_SetupFreeRMS does.
int32_t SensorUS_GetStaticMeasureTime()
{
    return MeasurementMode == 1 ? sensor_settings.tank_static_time : sensor_settings.static_record_time;
}

// Only mode 2 gives the tank test's time; the static tank mode 1 falls to the ordinary dynamic
// time here.
int32_t SensorUS_GetTimedMeasureTime()
{
    return MeasurementMode == 2 ? sensor_settings.tank_dynamic_time : sensor_settings.dynamic_record_time;
}

void SensorUS_CreateMenu(int32_t channel, int32_t mode) { CreateMenu(channel, mode, -1); }

// For the greasing round the measurement is started again after the opening with 32767 subsamples.
// It has to come last, since the opening sets up the measurement hardware itself.
void SensorUS_CreateMenuWithCaller(int32_t channel, int32_t mode, int32_t calling_menu)
{
    CreateMenu(channel, mode, calling_menu);
    if (calling_menu == static_cast<int32_t>(TallowinMenu))
        (void)rms_start_measurement_hardware(LUBE_SUBSAMPLES);
}

namespace {

// Whether the opening ends by setting the free-running read-out up (on the
// channel it keeps): mode 0, or mode 1 in a survey but for the greasing
// round's screen, which ends on the timed read-out.
bool tail_sets_up_free_readout(int32_t mode, int32_t calling_menu)
{
    // Examples: mode 0 is always true; mode 1 in a survey is true, but false when called from
    // TallowinMenu; mode 1 outside a survey and mode 2 are false. CreateMenu asks this twice,
    // before drawing the internal sensor's screen and at its end, and both answers must agree or
    // the screen is drawn twice or not at all.
    return mode == 0 || (mode == 1 && calling_menu != static_cast<int32_t>(TallowinMenu) && survey_active);
}

// True while a set-up of the free read-out runs whose screen the opening's
// tail, or the caller of the opening, presents anew (a new screen, its
// picture the one sent): that set-up does all its work but the drawing,
// which nothing would ever show.
bool free_rms_drawn_by_tail = false;

}  // namespace

// Works in three stages: reset the shared state, prepare amplifier, mixer and filter for the
// channel's sensor, then set the amplification and start the read-out that mode and caller ask
// for. Cases that return inside the switch have put up another screen or a refusal picture and
// skip the last stage.
void CreateMenu(int32_t channel, int32_t mode, int32_t calling_menu)
{
    nav.fcalling_menu = calling_menu;
    sensorus_hold = 0;
    sensorus_level_measured = 0;
    sensorus_info_toggle = 0;
    sensorus_minimum_amp = 0;
    // Cleared before the switch, because a tank test probe sets it to 1 there.
    MeasurementMode = 0;
    sensorus_current_channel = channel;
    GuiLib_ClearLcd();
    // Must stand before select_channel, which casts the number to unsigned: -1 would become a huge
    // channel. The call with channel 1 passes this check, so the recursion is one level deep.
    if (channel < 0 || channel > 3) {
        printf("ERROR: %s: trying to select unknown sensor %d, going for internal sensor.\n", __func__, channel);
        CreateMenu(1, mode, calling_menu);
        return;
    }
    select_channel(channel);
    SensorUS_SetMux(1);
    snprintf(GuiVar_SensorUS_Unit, sizeof GuiVar_SensorUS_Unit, "%s", "dBuV");
    // The default upper limit; socket cases whose sensor has a limit of its own replace it from
    // the sensor table before the amplification is set.
    sensorus_maximum_amp = 90;
    int32_t offset = 0;
    bool plus30 = false;  // this opening's sensor is of the plus-30 group

    switch (channel) {
    case 1:
        (void)analogcontrol_select_sensor1_amplifier();
        select_channel(1);
        sensorus_current_type = 0;
        (void)analogcontrol_bypass_caps_off();
        (void)dds_set_clip_level(CLIP_LEVEL);
        acadc_set_samplerate(SAMPLE_RATE);
        if (tail_sets_up_free_readout(mode, calling_menu)) {
            // The tail sets the read-out up again, and the picture it
            // sends is the panel's; this one goes with it.
            const bool held = GuiLib_HoldHandToLcd(true);
            // Saved rather than simply cleared afterwards: when SensorUS_OpenBeforeFreeRMS wraps
            // this opening the flag is already true and has to stay true for the rest of it.
            const bool drawn_after = free_rms_drawn_by_tail;
            free_rms_drawn_by_tail = true;
            SensorUS_SetupFreeRMS(1);
            free_rms_drawn_by_tail = drawn_after;
            (void)GuiLib_HoldHandToLcd(held);
        } else {
            // No free set-up follows in the tail, so this one draws the screen itself, unless a
            // surrounding SensorUS_OpenBeforeFreeRMS has turned the drawing off.
            SensorUS_SetupFreeRMS(1);
        }
        break;
    case 2: {
        (void)acadc_set_termination(2, 1);
        (void)analogcontrol_select_sensor2_amplifier();
        select_channel(2);
        sensorus_current_type = resistor_sensor2.type;
        (void)analogcontrol_bypass_caps_off();
        const SensorType& type = sensor_type(sensorus_current_type);
        // The sensor table decides how socket 2 is prepared. A case that ends in break goes on to
        // the amplification and the tail; a case that returns leaves the screen it has put up.
        switch (type.socket2) {
        case Socket2Setup::MixerFilter218:
            SensorUS_SetMixer(0);
            SensorUS_SetMixerFrequency(SENSORUS_MIXER_HZ);
            (void)SensorUS_SetFilter(218);
            acadc_set_samplerate(SAMPLE_RATE);
            (void)dds_set_clip_level(CLIP_LEVEL);
            break;
        case Socket2Setup::RefusedShown: show_not_allowed(GuiStruct_SensorNotOnSocket2); break;
        case Socket2Setup::ClipAndRate:
            (void)dds_set_clip_level(CLIP_LEVEL);
            acadc_set_samplerate(SAMPLE_RATE);
            break;
        case Socket2Setup::FreeRmsMode4:
            sensorus_maximum_amp = type.maximum_amp;
            SensorUS_SetupFreeRMS(4);
            break;
        case Socket2Setup::Plus30:
            sensorus_maximum_amp = type.maximum_amp;
            // Only noted here. The 30 dB come off after the switch, where the sensor of the
            // previous opening is also considered.
            plus30 = type.plus30;
            (void)dds_set_clip_level(CLIP_LEVEL);
            acadc_set_samplerate(SAMPLE_RATE);
            break;
        case Socket2Setup::RefusedAccelerometer:
            SensorUS_SetMux(2);
            show_not_allowed(GuiStruct_SensorNotOnSocket2);
            return;
        case Socket2Setup::Refused: show_not_allowed(GuiStruct_SensorNotOnSocket2); return;
        case Socket2Setup::TankProbe: tank_probe_mode(type, &plus30); break;
        case Socket2Setup::Standard:
            if (hasDeviceVariant(DeviceVariant::LubricationInstrument)) {
                printf("%s: no unctra5 connected! \n", __func__);
                // The redirect may open this same screen for the sensor
                // again (an ultrasound sensor other than the lubrication
                // sensor): the second time the socket shows its picture.
                if (opening.lube_redirect_under_way) {
                    show_not_allowed(GuiStruct_SensorNotOnSocket2);
                    return;
                }
                // The redirect can re-enter CreateMenu before it returns, and the nested call sees
                // this flag through the shared state. Clearing it afterwards lets the next opening
                // redirect again.
                opening.lube_redirect_under_way = true;
                ExternalDetection_RedirectMenuChannel(channel);
                opening.lube_redirect_under_way = false;
                // The redirect has already opened a screen; running on would set the ultrasound
                // read-out up over it.
                return;
            }
            (void)analogcontrol_bypass_caps_off();
            SensorUS_SetMixer(0);
            SensorUS_SetMixerFrequency(SENSORUS_MIXER_HZ);
            (void)SensorUS_SetFilter(219);
            acadc_set_samplerate(SAMPLE_RATE);
            (void)dds_set_clip_level(CLIP_LEVEL);
            break;
        }
        break;
    }
    case 3: {
        (void)acadc_set_termination(3, 1);
        (void)analogcontrol_select_sensor3_amplifier();
        select_channel(3);
        sensorus_current_type = resistor_sensor3.type;
        const SensorType& type = sensor_type(sensorus_current_type);
        switch (type.socket3) {
        case Socket3Setup::Refused: show_not_allowed(GuiStruct_SensorNotOnSocket3); return;
        // Channel code 3 selects the channel, amplifier and type again and then chooses the mixer
        // and filter by the probe's measurement kind.
        case Socket3Setup::ContactProbe: SensorUS_SetupFreeRMS(3); break;
        case Socket3Setup::Accelerometer:
            // The accelerometer screen (menu 58) is where this opening
            // ends: the ultrasound tail would turn it into the ultrasound
            // read-out.
            (void)dds_set_clip_level(CLIP_LEVEL_ACCEL);
            SensorUS_SetMixer(2);
            (void)analogcontrol_bypass_caps_on();
            guivar_set_text(GuiVar_SensorAcc_AccelUnit, GuiLib_StructureText(GuiText_AccelUnitG));
            guivar_set_text(GuiVar_SensorAcc_VelocityUnit, GuiLib_StructureText(GuiText_AccelUnitMms));
            // The page's unit selector is filled from the stored setting before
            // SensorAccel_SetupFreeRMS opens the screen.
            GuiVar_SensorAcc_VelocityUnitSel = static_cast<uint8_t>(AcceleroVelocityUnit);
            // The choice fixes the sample rate: 0 gives 8 kHz, 1 and 2 only print a line and leave
            // the rate as it was, and other values give 32 kHz.
            switch (accelero_filter_choice) {
            case 0:
                GuiLib_PresentStructure(GuiStruct_SensorUsStaticRecording, -1, 1);
                acadc_set_samplerate(SAMPLE_RATE);
                break;
            case 1:
            case 2: printf("%s: accelerometer filter choice %d.\n", __func__, accelero_filter_choice); break;
            default: acadc_set_samplerate(SAMPLE_RATE_ACCEL_10K); break;
            }
            (void)analogcontrol_accelerometer_hv_supply_off();
            (void)analogcontrol_accelerometer3_supply_on();
            sensorus_maximum_amp = type.maximum_amp;
            SensorAccel_SetupFreeRMS();
            return;
        case Socket3Setup::TankProbe: tank_probe_mode(type, &plus30); break;
        case Socket3Setup::Standard:
            SensorUS_SetMixer(1);
            SensorUS_SetMixerFrequency(SENSORUS_MIXER_HZ);
            (void)SensorUS_SetFilter(218);
            (void)analogcontrol_bypass_caps_off();
            (void)dds_set_clip_level(CLIP_LEVEL);
            break;
        }
        break;
    }
    // Only 0 arrives here, since other numbers were turned away above. The replacement screen
    // opens in mode 0 without a caller, whatever was asked for, and does its own tail, hence the
    // return.
    default:  // 0: no channel
        (void)analogcontrol_bypass_caps_off();
        if (!hasDeviceVariant(DeviceVariant::NoInternalSensor))
            SensorUS_CreateMenu(1, 0);
        else
            InternalTemp_CreateMenu();
        return;
    }

    // The 30 dB come off once, when the sensor before was outside the group;
    // opening the same kind of sensor again keeps the amplification shown.
    if (plus30 && !opening.previous_plus30)
        offset = -30;
    // Example: a plus-30 sensor gives an offset of -30, the same sensor opened again 0, and after
    // an ordinary sensor in between -30 once more. Openings that returned earlier do not reach
    // this line and leave the memory as it was.
    opening.previous_plus30 = plus30;
    // Done before the tail, because the free set-up puts the limits back to their defaults; here
    // the limits chosen for the socket's sensor still apply.
    SensorUS_SetAmplification(sensorus_standard_amp + offset);
    // Code 9 keeps the channel chosen above. When neither branch applies, for example mode 1
    // outside a survey, the tail starts nothing and the caller sets up its own measurement.
    if (tail_sets_up_free_readout(mode, calling_menu))
        SensorUS_SetupFreeRMS(9);
    else if (mode == 1 && calling_menu == static_cast<int32_t>(TallowinMenu))
        SensorUS_SetupTimedRMS(2);
}

namespace {

// The information line of a hatch-test step is the status line's: its
// hatch half is SensorUS_DrawHatchHeader.
void draw_hatch_info_line() { StatusBar_UpdateEvent(); }

}  // namespace

// The top-left band of the status line during a hatch-test step alternates
// between the sensor's name and the step (the open hatch value, or the hold
// and hatch of the position under test).
void SensorUS_DrawHatchHeader()
{
    // Does nothing unless a hatch survey is running and Brisel_mode_var is 1, so the band keeps
    // its content on other screens.
    if (briselsurvey <= 0 || Brisel_mode_var != 1)
        return;
    // The two texts differ in length; without clearing the band, the end of the longer one would
    // remain beside the shorter.
    GuiLib_FillArea(0, 0, 75, 7, 0);
    char text[61];
    if (sensorus_info_toggle == 1) {
        sensorus_info_toggle = 0;
        const char* name = GuiLib_StructureText(GuiText_SensorUsInternalSensorName);
        // A channel without a socket gives a null pointer, and the internal sensor's name chosen
        // above stands.
        if (const SocketChannel* socket = socket_channel(sensorus_current_channel))
            name = socket->sensor.name;
        snprintf(text, sizeof text, "%.60s", name);
    } else {
        sensorus_info_toggle = 1;
        // Step 1 is the open hatch value; later steps name the position, so hold 2 and hatch 3
        // read as the hold word, 2, the hatch word, 3.
        if (briselsurvey == 1)
            snprintf(text, sizeof text, "%s", GuiLib_StructureText(GuiText_MeasureOpenHatchValue));
        else
            snprintf(text, sizeof text, "%s %d %s %d", GuiLib_StructureText(GuiText_SensorUsHoldWord), brisel_hold_nr,
                     GuiLib_StructureText(GuiText_SensorUsHatchWord), brisel_hatch_nr);
    }
    GuiLib_PutText({.x = 0, .y = 6, .font = 3}, text);
}

// Sets up the continuous read-out: reset limits and hold, select the sensor, set mixer and filter
// by sensor family, settle mode and menu, then start the measurement and its 200 ms event. The
// channel code is one that SensorUS_SelectChannelSensor understands. With free_rms_drawn_by_tail
// set, everything but the drawing is done.
void SensorUS_SetupFreeRMS(int32_t channel_code)
{
    sensorus_level_measured = 0;
    EnableVolume();
    sensorus_minimum_amp = 0;
    sensorus_maximum_amp = 90;
    sensorus_hold = 0;
    // Has to come before the sensor is selected: code 9 copies the type from the socket, and an
    // inactive socket would otherwise pass on the type of a sensor no longer there.
    for (SocketChannel& socket : socket_channels.socket)
        if (socket.active == 0)
            socket.sensor.type = 0;

    SensorUS_SelectChannelSensor(channel_code);

    const SocketChannel* measured = socket_channel(sensorus_current_channel);
    // A channel without a socket is not counted as empty, so it never causes the redirect below.
    const bool socket_empty = measured && measured->active == 0;
    // With no internal sensor to fall back on, an empty socket is handed to the redirect. The
    // return comes before this set-up starts the measurement or presents its screen.
    if (socket_empty && hasDeviceVariant(DeviceVariant::NoInternalSensor)) {
        printf("%s: no unctra5 connected! \n", __func__);
        ExternalDetection_RedirectMenuChannel(sensorus_current_channel);
        return;
    }

    GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(SensorUS_GetStaticMeasureTime());
    (void)dds_set_clip_level(CLIP_LEVEL);
    (void)analogcontrol_bypass_caps_off();
    // Brings the upper limit from 90 to 60, matching the 30 dB that CreateMenu takes off for this
    // group.
    if (SensorUS_IsPlus30Sensor()) {
        sensorus_maximum_amp = 60;
        sensorus_minimum_amp = 0;
    }

    const int32_t t = sensorus_current_type;
    const SensorType& type = sensor_type(t);
    // The order of the branches matters. Parabolic sensors and tank probes keep their own set-up
    // on every instrument, while contact probes and accelerometers reach theirs only when no
    // sensor group is absent.
    if (type.family == SensorFamily::Parabolic) {
        SensorUS_SetMixer(2);
        (void)analogcontrol_first_stage_amplifiers_off();
        (void)SensorUS_SetFilter(222);
        sensorus_minimum_amp = type.minimum_amp;
    } else if (type.family == SensorFamily::TankProbe) {
        SensorUS_SetupQVKProbe();
    } else if (hasDeviceVariant(DeviceVariant::SensorGroup1Absent) ||
               hasDeviceVariant(DeviceVariant::SensorGroup2Absent)) {
        digital_mixer_and_filter(t);
    } else if (type.family == SensorFamily::ContactProbe) {
        // The contact probe is measured on channel 3, so the converter is put there even if
        // another code was passed.
        select_channel(3);
        // The measurement kind chosen on the contact probe's settings page: 0 uses mixer 2 with
        // filter 222, any other value uses mixer 0 at the standard frequency with filter 219.
        if (GuiVar_SensorUS_ContactProbe == 0) {
            SensorUS_SetMixer(2);
            (void)SensorUS_SetFilter(222);
        } else {
            (void)SensorUS_SetFilter(219);
            SensorUS_SetMixer(0);
            SensorUS_SetMixerFrequency(SENSORUS_MIXER_HZ);
        }
    } else if (type.family == SensorFamily::Accelerometer) {
        SensorUS_SetMixer(2);
    } else {
        digital_mixer_and_filter(t);
    }

    // Both conditions are needed: a tank probe on an instrument without the tank test gets the
    // ordinary static screen and mode 0. This also replaces any mode set earlier in the opening.
    if (hasDeviceVariant(DeviceVariant::TankTest) && type.family == SensorFamily::TankProbe) {
        MeasurementMode = 1;
        nav.menu = nav.preview_menu = SensorUSMenu;
        nav.smenu = QvkStatiqueSMenu;
    } else {
        MeasurementMode = 0;
        nav.menu = nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
    }
    // Fetched again because the mode may just have changed: coming from mode 1 to mode 0, the
    // value read further up was the tank test's time. It has to be in place before the screens are
    // presented.
    GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(SensorUS_GetStaticMeasureTime());

    const bool hatch = SensorUS_IsHatchTestMode();
    const bool drawn = !free_rms_drawn_by_tail;
    if (drawn) {
        GuiLib_PresentStructure(hatch ? GuiStruct_SensorUsHatchScreen : GuiStruct_SensorUsScreen, -1, 1);
        // The glyphs go into the picture that the refresh at the end sends.
        FunctionMenu_PutIcons(function_key_context());
        sensorus_channel_bar = ExternalDetection_DrawChannelBar(sensorus_current_channel, -1);
        if (MeasurementMode == 1)
            GuiLib_PutText({.x = 63, .y = 6, .font = 3, .alignment = GuiLib_ALIGN_CENTER}, "Ref");
    }

    SensorUS_SetLevelIndicator(1);
    (void)rms_setup_free_measurement_hardware(FREE_SUBSAMPLES);
    (void)start_event(EVENT_READOUT, READOUT_PERIOD_MS, 0, SensorUS_ReadOut);
    // Started again at the end of the set-up so that plugging or unplugging a sensor is noticed
    // while the read-out runs.
    ExternalDetection_Start();

    if (drawn) {
        erase_hold_text();
        GuiLib_PresentStructure(hatch ? GuiStruct_SensorUsHatchValues : GuiStruct_SensorUsValues, -1, 0);
    }
    if (briselsurvey > 0) {
        // A hatch-test step replaces the configured static time with 1.
        GuiVar_SensorUS_RecordTime = 1;
        // Drawn either way: each drawing turns the line to its other text.
        draw_hatch_info_line();
    }
    if (drawn)
        GuiLib_RefreshScreen();
}

// Runs an opening whose picture will be replaced at once. The caller must set up and present the
// next screen itself, since a free set-up inside open draws nothing. The flag and the display hold
// are put back to their earlier values, so calls may be nested.
void SensorUS_OpenBeforeFreeRMS(void (*open)())
{
    const bool held = GuiLib_HoldHandToLcd(true);
    const bool drawn_after = free_rms_drawn_by_tail;
    free_rms_drawn_by_tail = true;
    open();
    free_rms_drawn_by_tail = drawn_after;
    (void)GuiLib_HoldHandToLcd(held);
}

// Maps a channel code to converter channel, amplifier and sensor type. Codes 1 to 3 switch all
// three; the other codes leave the amplifier alone, so it must already be right.
void SensorUS_SelectChannelSensor(int32_t channel_code)
{
    switch (channel_code) {
    case 1:
        select_channel(1);
        (void)analogcontrol_select_sensor1_amplifier();
        sensorus_current_type = 0;
        break;
    case 2:
        select_channel(2);
        sensorus_current_type = resistor_sensor2.type;
        (void)analogcontrol_select_sensor2_amplifier();
        break;
    case 3:
        select_channel(3);
        sensorus_current_type = resistor_sensor3.type;
        (void)analogcontrol_select_sensor3_amplifier();
        break;
    // Converter channel 4 is measured with the sensor on socket 2, so the type comes from there.
    case 4:
        select_channel(4);
        sensorus_current_type = resistor_sensor2.type;
        break;
    // Keeps the converter channel and only refreshes the type. If the current channel has no
    // socket, the type already set stays.
    case 9:
        if (const SocketChannel* socket = socket_channel(sensorus_current_channel))
            sensorus_current_type = socket->sensor.type;
        break;
    default: select_channel(channel_code); break;
    }
}

// The free read-out with an adjustable mixer frequency. Unlike SensorUS_SetupFreeRMS it leaves
// sensor type, amplifier limits and MeasurementMode as they are, so the channel's sensor has to be
// set up beforehand.
void SensorUS_SetupVarMixer(int32_t channel_code)
{
    if (channel_code != 9)
        select_channel(channel_code);
    (void)SensorUS_SetFilter(218);
    SensorUS_SetMixer(0);
    SensorUS_SetMixerFrequency(sensorus_mixKhz_freq);
    SensorUS_SetMux(1);
    // The frequency is held in Hz and shown in kHz: 38400 becomes 38.4. It is filled in before the
    // structure that displays it is presented.
    GuiVar_SensorUS_MixerKhz = sensorus_mixKhz_freq / 1000.0;
    GuiLib_PresentStructure(GuiStruct_SensorUsVarMixer, -1, 1);
    GuiLib_RefreshScreen();
    nav.menu = nav.preview_menu = SensorUSMenu;
    nav.smenu = VarMixerSMenu;
    FunctionMenu_ShowIcons(FKEYS_VAR_MIXER_SETUP);
    sensorus_channel_bar = ExternalDetection_DrawChannelBar(sensorus_current_channel, -1);
    SensorUS_SetLevelIndicator(1);
    sensorus_peak_reset_count = 2;
    (void)rms_setup_free_measurement_hardware(FREE_SUBSAMPLES);
    (void)start_event(EVENT_READOUT, READOUT_PERIOD_MS, 0, SensorUS_ReadOut);
    ExternalDetection_Start();
    // A second refresh, because the channel bar and the level indicator were drawn after the first
    // one.
    GuiLib_RefreshScreen();
}

// Opens socket 2 for the functional test without going through CreateMenu: the sensor table's
// refusals and redirects for the socket are not consulted, and the memory of the previous plus-30
// sensor is not updated.
void SensorUS_CreateFunctionalTestMenu()
{
    sensorus_hold = 0;
    sensorus_info_toggle = 0;
    sensorus_current_channel = 2;
    sensorus_minimum_amp = 0;
    MeasurementMode = 0;
    (void)acadc_set_termination(2, 1);
    (void)analogcontrol_select_sensor2_amplifier();
    select_channel(2);
    sensorus_current_type = resistor_sensor2.type;
    (void)analogcontrol_bypass_caps_off();
    sensorus_maximum_amp = 60;
    (void)dds_set_clip_level(CLIP_LEVEL);
    acadc_set_samplerate(SAMPLE_RATE);
    SensorUS_SetAmplification(sensorus_standard_amp - 30);
    SensorUS_SetupFreeRMS(2);
}

// Releases the hold flag only and erases nothing from the screen. The result is 1 whether or not a
// hold was set.
int32_t SensorUS_ResetHold()
{
    sensorus_hold = 0;
    return 1;
}

// Call it while sensorus_current_type still names the sensor being left, because the DC amplifier
// is switched off only for type 20.
void SensorUS_ExitMenu()
{
    if (sensorus_current_type == 20)
        (void)analogcontrol_dc_amplifier_off();
    // The call that ends the measurement hands back two levels; they are received here and
    // dropped.
    float max = 0, current = 0;
    (void)rms_end_free_measurement_hardware(&max, &current);
    stop_readout();
}

// After this the next plus-30 sensor counts as the first one again and has the 30 dB taken off.
void SensorUS_ResetOpening() { opening = OpeningState{}; }
