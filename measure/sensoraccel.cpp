// sensoraccel.cpp: the accelerometer screen's free-running read-out and
// the velocity unit.
#include "measure/sensoraccel.h"

#include "core/event.h"
#include "core/sensorparams.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/accel.h"
#include "drivers/analogcontrol.h"
#include "drivers/dcadc.h"
#include "drivers/dds.h"
#include "drivers/iir.h"
#include "drivers/rms.h"
#include "gui/FunctionMenu.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/sensorus.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

// Runs the live vibration display on socket 3. The set-up prepares the amplifier chain, the filter
// and the sample rate, presents the screen and last starts a periodic event, whose handler reads
// one capture and hands both values to the display function. The handler returns early unless the
// navigation state names this screen, so the set-up writes that state before it starts the event.
// The measured values and their last good copies are globals, which lets a failed capture repeat
// the earlier figures. The timed screen starts the same handler for its own display.
float sensoracc_velocity = 0, sensoracc_acceleration = 0;
float sensoracc_last_velocity = 0, sensoracc_last_acceleration = 0;
int32_t sensoracc_tick_count = 0;
char sensorsettings_sensitivity_text[26] = "";

namespace {

constexpr uint32_t READOUT_PERIOD_MS = 600;
constexpr uint32_t CLIP_LEVEL = 50000;
constexpr uint32_t FREE_SUBSAMPLES = 65535;
constexpr int32_t SOCKET = 3;
constexpr iir_filter_id FILTER_1K = 214, FILTER_10K = 215;
constexpr int RATE_1K = 8000, RATE_10K = 32000;
constexpr int32_t TYPE_1K = 49, TYPE_10K = 50;
constexpr int FILTER_SWITCHES = 2;  // each switch loads 214, or 215 when 214 is loaded
constexpr int SUPPLY_EVERY_TICKS = 10;
constexpr int SUPPLY_INPUT = 6, SUPPLY_CONVERSIONS = 5;
// One count is 55 V / 32767, about 1.68 mV, so a raw reading of 10000 stands for about 16.8 V.
constexpr float SUPPLY_VOLTS_PER_LSB = 2.5f / 32767.0f * 2.0f * 11.0f;
// The indicator's bands in g.
constexpr float UNDER_RANGE_G = 0.001f, LOW_G = 0.0018f, HIGH_G = 0.13f;
constexpr float SHOWN_MAX_G = 99.0f, SHOWN_MAX_VELOCITY = 999.0f;

// The screen's own state.
struct AccelScreen {
    bool units_set = false;  // the first tick after power-on set the unit texts again
    float supply_volts = 0;
    int debug_level = 0;
};
AccelScreen screen;

constexpr GuiTextRef sensitivity_texts[] = {GuiText_AccelSensitivity10, GuiText_AccelSensitivity50,
                                            GuiText_AccelSensitivity100, GuiText_AccelSensitivity500};

void set_unit_texts()
{
    guivar_set_text(GuiVar_SensorAcc_AccelUnit, GuiLib_StructureText(GuiText_AccelUnitG));
    guivar_set_text(GuiVar_SensorAcc_VelocityUnit, GuiLib_StructureText(GuiText_AccelUnitMms));
}

// The accelerometer filter of the bank brought to the setting: at most two
// switches, a failed load ends the attempt.
void switch_to_setting(iir_filter_id setting)
{
    // The test comes before each switch, so a bank already on the setting is left alone. From
    // neither filter, 215 takes both passes: the first loads 214, the second 215.
    for (int i = 0; i < FILTER_SWITCHES && iir_get_accelero_filter() != setting; ++i)
        if (changeAcceleroFilter(0) != 0)
            break;
}

}  // namespace

// Differs from the Up key only for a selector above 1: a 3 steps down to 2 here, while Up returns
// it to 0.
void SensorAccel_VelocityUnitDown()
{
    GuiVar_SensorAcc_VelocityUnitSel =
        GuiVar_SensorAcc_VelocityUnitSel == 0 ? uint8_t{1} : static_cast<uint8_t>(GuiVar_SensorAcc_VelocityUnitSel - 1);
    SensorAccel_SetVelocityUnit(GuiVar_SensorAcc_VelocityUnitSel);
}

void SensorAccel_VelocityUnitUp()
{
    GuiVar_SensorAcc_VelocityUnitSel =
        GuiVar_SensorAcc_VelocityUnitSel == 0 ? static_cast<uint8_t>(GuiVar_SensorAcc_VelocityUnitSel + 1) : uint8_t{0};
    SensorAccel_SetVelocityUnit(GuiVar_SensorAcc_VelocityUnitSel);
}

void SensorSettings_SetSensitivityText(int32_t index)
{
    if (index >= 0 && index < static_cast<int32_t>(sizeof sensitivity_texts / sizeof sensitivity_texts[0])) {
        // snprintf cuts the text at 25 characters and adds the terminator, so a longer language
        // text cannot overrun the buffer.
        snprintf(sensorsettings_sensitivity_text, sizeof sensorsettings_sensitivity_text, "%s",
                 GuiLib_StructureText(sensitivity_texts[index]));
        guivar_set_text(GuiVar_SensorSettings_Sensitivity, sensorsettings_sensitivity_text);
    }
    sensorus_current_type = resistor_sensor3.type;
}

void SensorAccel_SetupFreeRMS()
{
    EnableVolume();
    rms_reset_wait_counter();
    GuiVar_SensorAcc_Acceleration = 0;
    GuiVar_SensorAcc_Velocity = 0;
    (void)dds_set_clip_level(CLIP_LEVEL);
    sensorus_minimum_amp = 0;

    printf("%s: Changing channel %d to %d\n", __func__, sensorus_current_channel, SOCKET);
    (void)acadc_select_channel(SOCKET);
    GuiVar_SensorUS_RecordTime = static_cast<uint16_t>(sensor_settings.accel_record_time);

    // The replacement goes into the settings record itself, so later readers of the setting see
    // 214 as well. This branch skips the switching; the load after it takes the filter from the
    // setting in both cases.
    if (!iir_is_accelero_filter(sensor_settings.accel_filter)) {
        printf("Not a acc filter, set by default to %d\n", FILTER_1K);
        sensor_settings.accel_filter = FILTER_1K;
    } else {
        switch_to_setting(sensor_settings.accel_filter);
    }
    (void)iir_load_filter(sensor_settings.accel_filter);
    // The rate follows the filter the bank reports and not the setting, so the two still match
    // when the switching stopped short.
    if (iir_get_accelero_filter() == FILTER_10K) {
        acadc_set_samplerate(RATE_10K);
        sensorus_current_type = TYPE_10K;
    } else {
        acadc_set_samplerate(RATE_1K);
        sensorus_current_type = TYPE_1K;
    }
    SensorSettings_SetSensitivityText(sensor_settings.accel_sensitivity);

    SensorUS_SetMixer(2);
    SensorUS_SetMux(2);
    (void)acadc_set_termination(SOCKET, 1);
    (void)analogcontrol_select_sensor3_amplifier();
    (void)analogcontrol_bypass_caps_on();
    set_unit_texts();
    // The unit shown is the unit the velocity is converted to.
    GuiVar_SensorAcc_VelocityUnitSel = AcceleroVelocityUnit == 0 ? 0 : 1;
    (void)analogcontrol_accelerometer_hv_supply_off();
    (void)analogcontrol_accelerometer3_supply_on();

    sensorus_minimum_amp = 0;
    sensorus_maximum_amp = 0;
    SensorUS_SetAmplification(0);
    if (sensor_settings.accel_record_time == 0)
        sensor_settings.accel_record_time = 1;

    GuiLib_PresentStructure(GuiStruct_SensorAccelScreen, -1, 1);
    // These must be set before the event starts: the read-out handler compares them on every tick
    // and shows nothing for another menu or submenu.
    nav.menu = nav.preview_menu = SensorAccelMenu;
    nav.smenu = StatiqueSMenu;
    FunctionMenu_ShowIcons(FKEYS_READOUT);
    sensorus_channel_bar = ExternalDetection_DrawChannelBar(sensorus_current_channel, -1);
    SensorUS_SetLevelIndicator(1);
    ExternalDetection_Start();
    GuiLib_RefreshScreen();

    (void)rms_setup_free_measurement_hardware(FREE_SUBSAMPLES);
    (void)start_event(EVENT_READOUT, READOUT_PERIOD_MS, 0, SensorUS_ReadOutAcceleration);
}

// Below 0.001 g the capture counts as under range and both figures become 0. From there up to
// 0.0018 g the indicator is still 0 but the figures are shown, so 0.0015 g appears as measured.
// The under-range flag is only set here; the tick handler clears it before each capture.
void SensorAccel_ShowCapture(float velocity, float acceleration)
{
    const float a = acceleration;
    if (a < UNDER_RANGE_G) {
        SensorUS_SetLevelIndicator(0);
        sensorus_underrange = 1;
    } else if (a < LOW_G) {
        SensorUS_SetLevelIndicator(0);
    } else if (a < HIGH_G) {
        SensorUS_SetLevelIndicator(2);
    } else {
        SensorUS_SetLevelIndicator(1);
    }
    if (!screen.units_set) {
        screen.units_set = true;
        set_unit_texts();
        GuiLib_MarkAreaDirty(30, 9, 102, 30);
    }
    const bool under = sensorus_underrange == 1;
    GuiVar_SensorAcc_Acceleration = under ? 0.0f : (a > SHOWN_MAX_G ? SHOWN_MAX_G : a);
    // Under range wins over the velocity, so a capture of 0.0005 g shows velocity 0 whatever was
    // computed. The upper limit is tested in mm/s, before the conversion to the chosen unit.
    if (under)
        GuiVar_SensorAcc_Velocity = 0.0f;
    else if (velocity >= SHOWN_MAX_VELOCITY)
        GuiVar_SensorAcc_Velocity = SHOWN_MAX_VELOCITY;
    else
        GuiVar_SensorAcc_Velocity = SensorAccel_ConvertToCorrectFormat(velocity);
    GuiLib_MarkAreaDirty(80, 20, 127, 60);
    GuiLib_RefreshScreen();
}

void SensorUS_ReadOutAcceleration()
{
    if (briselsurvey < 0 || briselsurvey > 2)
        briselsurvey = 0;
    // Cleared ahead of the early return, so a tick on a frozen read-out also drops the flag of the
    // previous capture.
    sensorus_underrange = 0;
    if (nav.menu != SensorAccelMenu || sensorus_hold != 0 ||
        (nav.smenu != DynamiqueSMenu && nav.smenu != StatiqueSMenu))
        return;
    // The counter moves only on ticks that pass the test above. Counting starts at 0 and
    // increments first, so the supply is measured on ticks 10, 20 and so on, not on the first.
    if (++sensoracc_tick_count % SUPPLY_EVERY_TICKS == 0)
        SensorUS_CheckICP();

    float peak = 0;
    // A result of 1 or more means failure. The call is given the globals to write to, so they are
    // put back from the copies afterwards. Before the first good capture the copies are 0, which
    // the display then treats as under range.
    if (acadc_read_software_acceleration(&sensoracc_velocity, &sensoracc_acceleration, &peak,
                                         iir_get_accelero_filter()) >= 1) {
        sensoracc_velocity = sensoracc_last_velocity;
        sensoracc_acceleration = sensoracc_last_acceleration;
        printf(" Error Read vibration measure \n");
    } else {
        sensoracc_last_velocity = sensoracc_velocity;
        sensoracc_last_acceleration = sensoracc_acceleration;
    }
    SensorAccel_ShowCapture(sensoracc_velocity, sensoracc_acceleration);
}

void SensorUS_CheckICP()
{
    int32_t raw = 0;
    (void)dcadc_select_channel(SUPPLY_INPUT);
    // A nonzero result leaves the stored voltage as it was, so SensorAccel_SupplyVolts keeps
    // returning the earlier one.
    if (dcadc_manual_readdata_repeat(SUPPLY_CONVERSIONS, &raw) != 0) {
        printf("%s: measuring voltage on %d (timeout or device not calibrated yet?)\n", __func__, SUPPLY_INPUT);
        return;
    }
    screen.supply_volts = static_cast<float>(raw) * SUPPLY_VOLTS_PER_LSB;
    if (screen.debug_level > 0)
        printf("%s: accelerometer supply %.2f V\n", __func__, static_cast<double>(screen.supply_volts));
}

float SensorAccel_SupplyVolts() { return screen.supply_volts; }

// Assigning a fresh AccelScreen brings back its initial values, so the next capture sets the unit
// texts again. The globals live outside that struct and are cleared one by one; state added to
// this screen belongs in one of the two places.
void SensorAccel_ResetScreen()
{
    screen = AccelScreen{};
    sensoracc_velocity = sensoracc_acceleration = 0;
    sensoracc_last_velocity = sensoracc_last_acceleration = 0;
    sensoracc_tick_count = 0;
    std::fill(std::begin(sensorsettings_sensitivity_text), std::end(sensorsettings_sensitivity_text), '\0');
    accel_reset_history();
}
