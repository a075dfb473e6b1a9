// sensorsettings.cpp: the sensor settings pages.
#include "measure/sensorsettings.h"

#include "design_ids.h"
#include "gui_vars.h"

#include "core/deviceblock.h"
#include "core/event.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/iir.h"
#include "drivers/rpm.h"
#include "gui/FunctionMenu.h"
#include "gui/infoscreen.h"
#include "gui/popup.h"
#include "state/channels.h"
#include "measure/extdetect.h"
#include "measure/fft_screen.h"
#include "measure/humidity.h"
#include "measure/sensoraccel.h"
#include "measure/sensoraccel_timed.h"
#include "store/internaltemp.h"
#include "measure/internaltemp_screen.h"
#include "state/sensor_models.h"
#include "measure/sensorus.h"
#include "measure/sensorus_timed.h"

#include <cstdio>

// Runs the sensor settings pages from one table, in which each row names a page's picture and the
// functions that fill, take, save and reload it. Opening a page copies settings and driver state
// into the screen variables and remembers the page number, which the key handlers then use to find
// the row. Enter and F3 take the variables into the settings and open the measuring screen; Save
// also stores them and shows a confirmation first. Some edits, such as the supply, the
// accelerometer filter and the velocity unit, act at once, so they are in effect before the page
// is taken.
int sensorsettings_debug_level = 0;

namespace {

// The limit is in the page's own time unit, seconds on some tank test pages and minutes on the
// pseudo dynamic one.
constexpr int TIME_MAX = 80;
constexpr uint16_t FFT_MIN = 256, FFT_MAX = 8192;
constexpr int32_t TYPE_CONTACT_PROBE = 22;
constexpr uint32_t SAVED_PICTURE_MS = 1000;
constexpr int ACCEL_WIDE_FILTER = 215;
constexpr int ACCEL_WIDE_RATE = 32000, ACCEL_NARROW_RATE = 8000;
// Channel code for keeping the channel in use; SensorUS_SetupTimedAccelRMS, for one, skips its
// channel selection when it gets a 9.
constexpr int32_t KEEP_CHANNEL = 9;

// These are cursor field numbers: up_down compares them with GuiLib_ActiveCursorFieldNo, so they
// must agree with the numbering in the page structures. A number without a name here, such as 5 or
// 7, does nothing on Up and Down.
enum Field : int16_t {
    FIELD_SUPPLY = 0,
    FIELD_TIME = 1,
    FIELD_FFT_SIZE = 2,
    FIELD_VELOCITY = 3,
    FIELD_KIND = 4,
    FIELD_FILTER = 6,
    FIELD_EMISSIVITY = 8,
    FIELD_MATERIAL = 9,
    FIELD_UNIT = 10,
    FIELD_START = 11,
};

// The initial page has a row in the table, so current() finds a record even before a page was
// opened.
struct SettingsState {
    int page = SETTINGS_PAGE_FREE_RMS;
};
SettingsState ss;

template <size_t N>
void set_text(char (&var)[N], const char* text)
{
    guivar_set_text(var, text);
}

// The texts of the page variables.
constexpr GuiTextRef MIXER_TEXTS[] = {GuiText_SettingsMixerRw, GuiText_SettingsMixerHt, GuiText_SettingsMixerOff};
// The position in this table is the stored temperature unit, and in the tables below the kind,
// velocity unit or time unit. Reordering entries would change the text shown for settings already
// saved.
constexpr GuiTextRef UNIT_TEXTS[] = {GuiText_SettingsCelsius, GuiText_SettingsKelvin, GuiText_SettingsFahrenheit,
                                     GuiText_SettingsRankin};
constexpr GuiTextRef KIND_TEXTS[] = {GuiText_SettingsMechanical, GuiText_SettingsUltraSound};
constexpr GuiTextRef VELOCITY_TEXTS[] = {GuiText_SettingsIps, GuiText_SettingsMmPerSecond};
constexpr GuiTextRef TIME_UNIT_TEXTS[] = {GuiText_SettingsSeconds, GuiText_SettingsMinutes};

// The table size is deduced from the argument, so an index outside it, negative ones included, is
// caught before the table is read.
template <size_t N>
const char* text_of(const GuiTextRef (&table)[N], int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? GuiLib_StructureText(table[index]) : "";
}

void show_supply()
{
    // The variable is inverted: 0 means the supply is on and 1 means it is off.
    GuiVar_SensorSettings_Supply = rpm_sensor_off ? 1 : 0;
    set_text(GuiVar_SensorSettings_SupplyText,
             GuiLib_StructureText(GuiVar_SensorSettings_Supply == 0 ? GuiText_SettingsOn : GuiText_SettingsOff));
}
void show_band(iir_filter_id filter) { iir_get_filter_band_text(filter, GuiVar_SensorSettings_FilterBand); }
void show_mixer(int32_t mode)
{
    GuiVar_SensorSettings_MixerMode = static_cast<uint8_t>(mode);
    set_text(GuiVar_SensorSettings_MixerText, text_of(MIXER_TEXTS, mode));
    // Read from the driver in Hz and shown in kHz, so 38000 becomes 38.0. The new mixer mode must
    // therefore be set before this is called.
    GuiVar_SensorSettings_MixerKhz = static_cast<float>(SensorUS_GetMixerFrequency()) / 1000.0f;
}
void show_unit() { set_text(GuiVar_SensorSettings_UnitText, text_of(UNIT_TEXTS, sensor_settings.temperature_unit)); }
void show_velocity()
{
    set_text(GuiVar_SensorSettings_VelocityText, text_of(VELOCITY_TEXTS, GuiVar_SensorAcc_VelocityUnitSel));
}
void show_kind() { set_text(GuiVar_SensorSettings_KindText, text_of(KIND_TEXTS, GuiVar_SensorSettings_Kind)); }
void show_start()
{
    // The free-running start is the operator's ("User"); the trigger
    // starts have no text of their own.
    set_text(GuiVar_SensorSettings_StartText,
             GuiVar_SensorUSOptionsUnitSel == 0 ? GuiLib_StructureText(GuiText_SettingsStartUser) : "");
}
// The screen variable is unsigned 16 bit, so a negative time is turned into 0 first; -1 would
// otherwise read 65535.
void set_time(int32_t t) { GuiVar_SensorSettings_Time = static_cast<uint16_t>(t < 0 ? 0 : t); }
void set_rate_khz(int32_t khz) { GuiVar_SensorSettings_SampleRate = static_cast<uint16_t>(khz < 0 ? 0 : khz); }
int current_rate_khz() { return acadc_get_samplerate() / 1000; }

bool contact_probe() { return sensorus_current_type == TYPE_CONTACT_PROBE; }

// ---- Filling the pages --------------------------------------------------------
void fill_free_rms()
{
    // Only the time comes from the settings. The mixer, the rate and the filter band are read from
    // what is running, so this page shows the live chain and not the stored one.
    show_supply();
    set_time(sensor_settings.static_record_time);
    show_mixer(SensorUS_GetMixer());
    set_rate_khz(current_rate_khz());
    show_band(iir_get_current_filter());
    GuiVar_SensorSettings_Kind = GuiVar_SensorUS_ContactProbe;
    show_kind();
    show_start();
}
void fill_timed_rms()
{
    show_supply();
    show_mixer(SensorUS_GetMixer());
    set_time(sensor_settings.dynamic_record_time);
    set_rate_khz(sensor_settings.dynamic_sample_rate);
    show_band(iir_get_current_filter());
    show_start();
}
// Serves both spectrum pages. The size, rate and filter band come from the caller's settings,
// while the mixer shown is the running one.
void fill_fft(int32_t size, int32_t rate, int32_t filter)
{
    GuiVar_SensorSettings_FftSize = static_cast<uint16_t>(size);
    show_mixer(SensorUS_GetMixer());
    set_rate_khz(rate);
    printf("Settings samplerate : %d \n", acadc_get_samplerate());
    show_band(static_cast<iir_filter_id>(filter));
}
void fill_us_fft()
{
    fill_fft(sensor_settings.us_fft_value, sensor_settings.us_fft_sample_rate, sensor_settings.us_fft_filter);
}
void fill_acc_fft()
{
    fill_fft(sensor_settings.acc_fft_value, sensor_settings.acc_fft_sample_rate, sensor_settings.acc_fft_filter);
}
void fill_int_temp()
{
    show_supply();
    InternalTemp_SetUnitFlag(sensor_settings.temperature_unit);
    InternalTemp_SetEmmisivityMaterial();
    show_unit();
}
void fill_accel_free_rms()
{
    set_rate_khz(32);
    set_time(sensor_settings.accel_record_time);
    show_band(iir_get_accelero_filter());
    set_rate_khz(current_rate_khz());
    show_velocity();
    show_start();
}
void fill_accel_timed_rms()
{
    set_rate_khz(sensor_settings.accel_dynamic_sample_rate);
    set_time(sensor_settings.accel_dynamic_record_time);
    GuiVar_SensorAcc_VelocityUnitSel = static_cast<uint8_t>(AcceleroVelocityUnit);
    show_band(static_cast<iir_filter_id>(sensor_settings.accel_dynamic_filter));
    set_rate_khz(current_rate_khz());
    show_velocity();
    show_start();
}
// The unit indexes TIME_UNIT_TEXTS: 0 is seconds, 1 is minutes. The time is shown as stored,
// without conversion, so a pseudo dynamic time of 5 means 5 minutes.
void fill_tank(int32_t time, uint8_t unit)
{
    show_supply();
    set_time(time);
    GuiVar_SensorSettings_TimeUnit = unit;
    set_text(GuiVar_SensorSettings_TimeUnitText, text_of(TIME_UNIT_TEXTS, unit));
}
void fill_qvk_static()
{
    printf("%s: Entering QVK-Static Settings\n", "SensorSettingsQvkStatic_CreateMenu");
    fill_tank(sensor_settings.tank_static_time, 0);
    printf("%s: Exiting\n", "SensorSettingsQvkStatic_CreateMenu");
}
void fill_qvk_pseudo_dynamic()
{
    printf("%s: Entering QVK-Pseudo Dynamic Settings\n", "SensorSettingsQvkPseudoDynamic_CreateMenu");
    fill_tank(sensor_settings.tank_pseudo_dynamic_time, 1);
    printf("%s: Exiting\n", "SensorSettingsQvkPseudoDynamic_CreateMenu");
}
void fill_qvk_dynamic()
{
    printf("%s: Entering QVK-Dyn Settings\n", "SensorSettingsQvkDynamic_CreateMenu");
    fill_tank(sensor_settings.tank_dynamic_time, 0);
    printf("%s: Exiting\n", "SensorSettingsQvkDynamic_CreateMenu");
}
void fill_humidity()
{
    InternalTemp_SetUnitFlag(sensor_settings.temperature_unit);
    show_unit();
}

// ---- Taking the pages into the settings -----------------------------------------
int32_t filter_now() { return static_cast<int32_t>(iir_get_current_filter()); }

void take_free_rms()
{
    sensor_settings.static_record_time = GuiVar_SensorSettings_Time;
    printf("load filter !!!!!!");
    // The filter and the mixer are taken from the drivers, not from screen variables, so whatever
    // is running when the page is taken becomes the setting.
    sensor_settings.static_filter = filter_now();
    printf("====> ReadFilterCurrentValue: %d\n", sensor_settings.static_filter);
    sensor_settings.static_mixer = SensorUS_GetMixer();
}
void take_timed_rms()
{
    sensor_settings.dynamic_record_time = GuiVar_SensorSettings_Time;
    sensor_settings.dynamic_sample_rate = GuiVar_SensorSettings_SampleRate;
    sensor_settings.dynamic_filter = filter_now();
    sensor_settings.dynamic_mixer = SensorUS_GetMixer();
}
// The ultrasound spectrum's values; from another screen than the
// ultrasound screen (which no key reaches) they are the accelerometer's.
void take_fft()
{
    SensorSettings& s = sensor_settings;
    if (nav.menu == SensorUSMenu) {
        s.us_fft_filter = filter_now();
        s.us_fft_sample_rate = GuiVar_SensorSettings_SampleRate;
        s.us_fft_value = GuiVar_SensorSettings_FftSize;
    } else {
        s.acc_fft_filter = filter_now();
        s.acc_fft_sample_rate = GuiVar_SensorSettings_SampleRate;
        s.acc_fft_value = GuiVar_SensorSettings_FftSize;
    }
}
void take_accel_free_rms()
{
    sensor_settings.accel_record_time = GuiVar_SensorSettings_Time;
    sensor_settings.accel_filter = static_cast<int32_t>(iir_get_accelero_filter());
}
void take_accel_timed_rms()
{
    sensor_settings.accel_dynamic_filter = filter_now();
    // The page holds kHz but this setting is in Hz, as the timed set-up writes it: 32 becomes
    // 32000. The other rate settings taken from pages stay in kHz.
    sensor_settings.accel_dynamic_sample_rate = GuiVar_SensorSettings_SampleRate * 1000;
    sensor_settings.accel_dynamic_record_time = GuiVar_SensorSettings_Time;
    AcceleroVelocityUnit = GuiVar_SensorAcc_VelocityUnitSel;
}
void take_acc_fft()
{
    sensor_settings.acc_fft_filter = filter_now();
    sensor_settings.acc_fft_sample_rate = GuiVar_SensorSettings_SampleRate;
    sensor_settings.acc_fft_value = GuiVar_SensorSettings_FftSize;
}
// The emissivity the page edits is the screen's factor; the memory keeps
// it in the settings.
void take_temperature() { sensor_settings.emissivity = GuiVar_EmissivityFactor; }
void take_qvk_static() { sensor_settings.tank_static_time = GuiVar_SensorSettings_Time; }
void take_qvk_pseudo_dynamic() { sensor_settings.tank_pseudo_dynamic_time = GuiVar_SensorSettings_Time; }
void take_qvk_dynamic() { sensor_settings.tank_dynamic_time = GuiVar_SensorSettings_Time; }

// ---- Opening the modes' screens ---------------------------------------------------
void open_free_rms() { SensorUS_SetupFreeRMS(KEEP_CHANNEL); }
void open_timed_rms() { SensorUS_SetupTimedRMS(KEEP_CHANNEL); }
void open_pseudo_dynamic() { SensorUS_SetupTimedPseudoRMS(KEEP_CHANNEL); }
// The humidity screen on its socket: named and boxed in its channel bar.
void open_humidity() { HumidityMenu_CreateMenu(static_cast<int32_t>(humidity_current_channel)); }
void open_accel_timed_rms() { SensorUS_SetupTimedAccelRMS(KEEP_CHANNEL); }
// The spectrum of the screen under the page (ultrasound or accelerometer).
void open_spectrum() { (void)Fft_CreateMenu(FFT_KEEP_CHANNEL); }
// F3 on the spectrum: its live view stops and opens the mode's FFT page.
void spectrum_settings() { Fft_StopLive(FFT_STOP_F3); }

// ---- Saving -----------------------------------------------------------------------
int save_accel_free_rms()
{
    // Two groups of parameters are saved, and the second is attempted even when the first fails. A
    // failure of either gives -1, which SensorSettings_Save answers with its message box.
    const int a = save_sensorAcceleroSTATIC_parameters();
    AcceleroVelocityUnit = GuiVar_SensorAcc_VelocityUnitSel;
    const int b = save_sensorAcceleroGENERAL_parameters();
    return a != 0 || b != 0 ? -1 : 0;
}
int save_accel_timed_rms()
{
    take_accel_timed_rms();
    const int a = save_sensorAcceleroDYNAMIQUE_parameters();
    AcceleroVelocityUnit = GuiVar_SensorAcc_VelocityUnitSel;
    const int b = save_sensorAcceleroGENERAL_parameters();
    return a != 0 || b != 0 ? -1 : 0;
}

// ---- Reloading --------------------------------------------------------------------
void reload_static()
{
    // The free-running page reads the mixer and filter back from the drivers, both to show and to
    // take them. Without this step a reload would show the running filter and the next take would
    // write it over the one just loaded.
    SensorUS_SetMixer(sensor_settings.static_mixer);
    (void)SensorUS_SetFilter(sensor_settings.static_filter);
}
void reload_dynamic()
{
    SensorUS_SetMixer(sensor_settings.dynamic_mixer);
    (void)SensorUS_SetFilter(sensor_settings.dynamic_filter);
}
// The same value as the position of the off text in MIXER_TEXTS. The spectrum and accelerometer
// reloads use it because they have no mixer setting of their own.
constexpr int32_t NO_MIXER = 2;
void reload_us_fft()
{
    SensorUS_SetMixer(NO_MIXER);
    (void)SensorUS_SetFilter(sensor_settings.us_fft_filter);
}
void reload_accel()
{
    SensorUS_SetMixer(NO_MIXER);
    (void)SensorUS_SetFilter(sensor_settings.accel_filter);
}
void reload_accel_timed()
{
    SensorUS_SetMixer(NO_MIXER);
    (void)SensorUS_SetFilter(sensor_settings.accel_dynamic_filter);
}
void reload_acc_fft()
{
    SensorUS_SetMixer(NO_MIXER);
    (void)SensorUS_SetFilter(sensor_settings.acc_fft_filter);
}

// ---- The pages --------------------------------------------------------------------
// How a page's time field steps: Down below 1 gives 1 (else 0); Up and
// Down are capped at the longest recording at the current rate, Down with
// no free space at all giving 0.
enum TimeRule : uint8_t {
    TIME_DOWN_FLOOR_ONE = 1u << 0,
    TIME_UP_CAPPED = 1u << 1,
    TIME_DOWN_CAPPED = 1u << 2,
};
constexpr uint8_t TIMED = TIME_DOWN_FLOOR_ONE | TIME_UP_CAPPED | TIME_DOWN_CAPPED;

// One row describes a page completely. The fill and save functions are called without a test and
// must be present; take, open, after_save and reload may be null and are then skipped.
struct PageRecord {
    int page;
    uint16_t structure;
    SMenuId mode_smenu;  // the mode's submenu, where a failed save returns
    int readout_slot;  // the mode's own read-out besides slot 1 (-1 none)
    uint8_t time_rule;
    void (*fill)();
    void (*take)();  // null: the page's values are the settings already
    void (*open)();  // F3 and Enter: the mode's screen
    // The screen a saved page returns to (the confirmation's close); null:
    // open.
    void (*after_save)();
    int (*save)();
    void (*reload)();  // the stored mixer and filter applied at once; null: none
};

// Rows are looked up by page number, so their order is free. Pages may share a structure, as the
// three tank tests do, and differ only in their functions. The accelerometer spectrum is the one
// row with its own after_save: Enter opens the spectrum, but a save returns to the timed
// accelerometer screen.
constexpr PageRecord pages[] = {
    {SETTINGS_PAGE_FREE_RMS, GuiStruct_SensorSettingsFreeRMS, StatiqueSMenu, -1, 0, fill_free_rms, take_free_rms,
     open_free_rms, nullptr, save_sensorStatique_parameters, reload_static},
    {SETTINGS_PAGE_TIMED_RMS, GuiStruct_SensorSettingsFreeRMS, DynamiqueSMenu, -1, TIMED, fill_timed_rms,
     take_timed_rms, open_timed_rms, nullptr, save_sensorDynamique_parameters, reload_dynamic},
    {SETTINGS_PAGE_FFT, GuiStruct_SensorSettingsFft, FFTSMenu, -1, 0, fill_us_fft, take_fft, open_spectrum, nullptr,
     save_USsensorFFT_parameters, reload_us_fft},
    {SETTINGS_PAGE_INT_TEMP, GuiStruct_SensorSettingsIntTemp, StatiqueSMenu, EVENT_TEMPERATURE, 0, fill_int_temp,
     take_temperature, InternalTemp_CreateMenu, nullptr, save_sensorIntTemp_parameters, nullptr},
    {SETTINGS_PAGE_ACCEL_FREE_RMS, GuiStruct_SensorSettingsAccelFreeRMS, StatiqueSMenu, -1,
     TIME_DOWN_FLOOR_ONE | TIME_DOWN_CAPPED, fill_accel_free_rms, take_accel_free_rms, SensorAccel_SetupFreeRMS,
     nullptr, save_accel_free_rms, reload_accel},
    {SETTINGS_PAGE_ACCEL_TIMED_RMS, GuiStruct_SensorSettingsAccelTimedRMS, DynamiqueSMenu, -1, TIMED,
     fill_accel_timed_rms, take_accel_timed_rms, open_accel_timed_rms, nullptr, save_accel_timed_rms,
     reload_accel_timed},
    {SETTINGS_PAGE_ACCEL_FFT, GuiStruct_SensorSettingsFft, DynamiqueSMenu, -1, 0, fill_acc_fft, take_acc_fft,
     open_spectrum, open_accel_timed_rms, save_ACCsensorFFT_parameters, reload_acc_fft},
    {SETTINGS_PAGE_QVK_STATIC, GuiStruct_SensorSettingsTankTest, QvkStatiqueSMenu, -1, TIMED, fill_qvk_static,
     take_qvk_static, open_free_rms, nullptr, save_sensorQVKStatic_parameters, nullptr},
    {SETTINGS_PAGE_QVK_PSEUDO_DYNAMIC, GuiStruct_SensorSettingsTankTest, QvkPseudoDynamiqueSMenu, -1, TIMED,
     fill_qvk_pseudo_dynamic, take_qvk_pseudo_dynamic, open_pseudo_dynamic, nullptr, save_sensorQVKPseudoDyn_parameters,
     nullptr},
    {SETTINGS_PAGE_QVK_DYNAMIC, GuiStruct_SensorSettingsTankTest, QvkDynamiqueSMenu, -1, TIMED, fill_qvk_dynamic,
     take_qvk_dynamic, open_timed_rms, nullptr, save_sensorQVKDyn_parameters, nullptr},
    {SETTINGS_PAGE_HUMIDITY, GuiStruct_SensorSettingsHumidity, StatiqueSMenu, EVENT_SENSOR_READOUT, 0, fill_humidity,
     take_temperature, open_humidity, nullptr, save_sensorHumidity_parameters, nullptr},
};

// Gives null for a number without a row. Both open_page and current() use the result directly, so
// a new page number needs its row before it can be opened.
const PageRecord* page_record(int page)
{
    for (const PageRecord& p : pages)
        if (p.page == page)
            return &p;
    return nullptr;
}
const PageRecord& current() { return *page_record(ss.page); }

// Only the free-running page has variants, and the contact probe is tested first: with the probe
// connected, an instrument lacking a sensor group still gets the probe's structure. Without the
// probe, such an instrument gets the page without the supply field.
uint16_t structure_of(const PageRecord& p)
{
    if (p.page != SETTINGS_PAGE_FREE_RMS)
        return p.structure;
    if (contact_probe())
        return GuiStruct_SensorSettingsContactProbe;
    if (hasDeviceVariant(DeviceVariant::SensorGroup1Absent) || hasDeviceVariant(DeviceVariant::SensorGroup2Absent))
        return GuiStruct_SensorSettingsFreeRMSNoSupply;
    return p.structure;
}

// The page number is stored and the variables are filled before the structure is presented, so the
// first picture already carries the new values. Stopping the read-out event afterwards keeps the
// measuring screen's tick from running while the page is open; the mode's set-up starts it again.
void open_page(int page)
{
    const PageRecord& p = *page_record(page);
    ExternalDetection_Stop();
    ss.page = page;
    p.fill();
    GuiLib_PresentStructure(structure_of(p), FIELD_SUPPLY, 1);
    nav.smenu = SensorSettingsSMenu;
    FunctionMenu_ShowIcons(FKEYS_SENSOR_SETTINGS);
    (void)stop_event(EVENT_READOUT);
    // The temperature and humidity screens run a timer of their own besides the common read-out,
    // and it has to stop as well.
    if (p.readout_slot >= 0)
        (void)stop_event(p.readout_slot);
}

void refresh()
{
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

// ---- Up and Down --------------------------------------------------------------------
void toggle_supply()
{
    // Switches the hardware at once and does not wait for Enter. With 0 on show the supply is on,
    // so the key turns it off and shows 1.
    if (GuiVar_SensorSettings_Supply == 0) {
        (void)rpm_switch_off();
        GuiVar_SensorSettings_Supply = 1;
    } else {
        (void)rpm_switch_on();
        GuiVar_SensorSettings_Supply = 0;
    }
    set_text(GuiVar_SensorSettings_SupplyText,
             GuiLib_StructureText(GuiVar_SensorSettings_Supply == 0 ? GuiText_SettingsOn : GuiText_SettingsOff));
}

void toggle_velocity()
{
    GuiVar_SensorAcc_VelocityUnitSel = GuiVar_SensorAcc_VelocityUnitSel == 0 ? 1 : 0;
    // Takes effect straight away, so the velocity conversion uses the new unit even if the page is
    // never saved.
    AcceleroVelocityUnit = GuiVar_SensorAcc_VelocityUnitSel;
    show_velocity();
}

bool trigger_sensor_present()
{
    return resistor_sensor2.type == SensorTypeId::Zintar5 || resistor_sensor3.type == SensorTypeId::Zintar5;
}

void step_start(bool up)
{
    // The third start option is offered only with a trigger sensor on socket 2 or 3.
    const int options = trigger_sensor_present() ? 3 : 2;
    int v = GuiVar_SensorUSOptionsUnitSel;
    // Adding options - 1 steps down without going negative: with three options, 0 goes to (0 + 2)
    // % 3 = 2. The modulo also brings a 2 left over from a removed trigger sensor back into range,
    // as 3 % 2 is 1.
    v = up ? (v + 1) % options : (v + options - 1) % options;
    GuiVar_SensorUSOptionsUnitSel = static_cast<uint8_t>(v);
    show_start();
}

void unit_step(bool up)
{
    if (up)
        InternalTemp_UnitUp();
    else
        InternalTemp_UnitDown();
    show_unit();
    // The temperature unit is shared by the temperature and humidity pages, so the humidity
    // readings are reset whichever page changed it.
    HumidityMenu_ResetReadings();
}

void up_down(bool up)
{
    const int16_t field = GuiLib_ActiveCursorFieldNo;
    // The contact probe's page is handled apart: it offers just the time, kind and supply fields,
    // and returns before the general switch so that no other field can act.
    if (contact_probe() && ss.page == SETTINGS_PAGE_FREE_RMS) {
        switch (field) {
        case FIELD_TIME: up ? SensorSettings_IncrementTime() : SensorSettings_DecrementTime(); break;
        case FIELD_KIND:
            GuiVar_SensorSettings_Kind = 0;  // the contact probe measures mechanically
            show_kind();
            break;
        case FIELD_SUPPLY: toggle_supply(); break;
        default: break;
        }
        refresh();
        return;
    }
    switch (field) {
    case FIELD_SUPPLY: toggle_supply(); break;
    case FIELD_TIME: up ? SensorSettings_IncrementTime() : SensorSettings_DecrementTime(); break;
    case FIELD_FFT_SIZE: up ? SensorSettings_IncrementFftSize() : SensorSettings_DecrementFftSize(); break;
    case FIELD_VELOCITY: toggle_velocity(); break;
    case FIELD_FILTER:
        // The filter field acts on the two accelerometer RMS pages alone, since
        // changeAcceleroOption steps between accelerometer filters and also changes the sample
        // rate.
        if (ss.page == SETTINGS_PAGE_ACCEL_FREE_RMS || ss.page == SETTINGS_PAGE_ACCEL_TIMED_RMS)
            changeAcceleroOption(up ? 1 : 0);
        break;
    case FIELD_EMISSIVITY: up ? InternalTemp_HandleBtnUpDown() : InternalTemp_HandleBtnDownDown(); break;
    // The material is stepped by the temperature screen's left and right key handlers: Up acts as
    // left, Down as right.
    case FIELD_MATERIAL: up ? InternalTemp_HandleBtnLeftDown() : InternalTemp_HandleBtnRightDown(); break;
    case FIELD_UNIT: unit_step(up); break;
    case FIELD_START: step_start(up); break;
    default: break;
    }
    refresh();
}

// The longest recording at the current rate: the buffer's and the free
// space's, the smaller of the two.
void cap_time(bool down)
{
    // Both limits depend on the running sample rate, so a filter change that alters the rate also
    // alters the longest time. With 40 on the page, a buffer limit of 30 and free space for 12,
    // the time becomes 30 and then 12. A negative buffer limit is ignored; negative free space
    // ends as 0 through set_time.
    const int rate = acadc_get_samplerate();
    const int buffer = acadc_get_max_record_time(rate);
    if (buffer >= 0 && GuiVar_SensorSettings_Time > buffer)
        set_time(buffer);
    const int free_time = GetMaxRecordingTime(rate);
    if (down && free_time <= 0)
        set_time(0);
    else if (GuiVar_SensorSettings_Time > free_time)
        set_time(free_time);
}

}  // namespace

void SensorSettingsFreeRMS_CreateMenu() { open_page(SETTINGS_PAGE_FREE_RMS); }
void SensorSettingsTimedRMS_CreateMenu() { open_page(SETTINGS_PAGE_TIMED_RMS); }
void SensorSettingsFft_CreateMenu() { open_page(SETTINGS_PAGE_FFT); }
void SensorSettingsIntTemp_CreateMenu() { open_page(SETTINGS_PAGE_INT_TEMP); }
void SensorSettingsAccelFreeRMS_CreateMenu() { open_page(SETTINGS_PAGE_ACCEL_FREE_RMS); }
void SensorSettingsAccelTimedRMS_CreateMenu() { open_page(SETTINGS_PAGE_ACCEL_TIMED_RMS); }
void SensorSettingsAccelFft_CreateMenu() { open_page(SETTINGS_PAGE_ACCEL_FFT); }
void SensorSettingsQvkStatic_CreateMenu() { open_page(SETTINGS_PAGE_QVK_STATIC); }
void SensorSettingsQvkPseudoDynamic_CreateMenu() { open_page(SETTINGS_PAGE_QVK_PSEUDO_DYNAMIC); }
void SensorSettingsQvkDynamic_CreateMenu() { open_page(SETTINGS_PAGE_QVK_DYNAMIC); }
void SensorSettingsHumidity_CreateMenu() { open_page(SETTINGS_PAGE_HUMIDITY); }

int SensorSettings_GetPage() { return ss.page; }

namespace {

// F3 '%' by the screen on show.  The spectrum's pairs stop its live view
// with reason 1 (whose follow-up opens the page) once the spectrum is part
// of the program: they open nothing yet.
struct ScreenPage {
    MenuId menu;
    SMenuId smenu;
    void (*open)();
};
constexpr ScreenPage screen_pages[] = {
    {SensorUSMenu, DynamiqueSMenu, SensorSettingsTimedRMS_CreateMenu},
    {SensorUSMenu, StatiqueSMenu, SensorSettingsFreeRMS_CreateMenu},
    {SensorUSMenu, FFTSMenu, spectrum_settings},
    {SensorUSMenu, QvkStatiqueSMenu, SensorSettingsQvkStatic_CreateMenu},
    {SensorUSMenu, QvkDynamiqueSMenu, SensorSettingsQvkDynamic_CreateMenu},
    {SensorUSMenu, QvkPseudoDynamiqueSMenu, SensorSettingsQvkPseudoDynamic_CreateMenu},
    {SensorAccelMenu, DynamiqueSMenu, SensorSettingsAccelTimedRMS_CreateMenu},
    {SensorAccelMenu, StatiqueSMenu, SensorSettingsAccelFreeRMS_CreateMenu},
    {SensorAccelMenu, FFTSMenu, spectrum_settings},
    {TempMenu, StatiqueSMenu, SensorSettingsIntTemp_CreateMenu},
    {HumidityMenu, StatiqueSMenu, SensorSettingsHumidity_CreateMenu},
};

}  // namespace

// Returning true means that a row matched, even one that only stops the spectrum's live view.
// False means the screen on show has no settings page.
bool SensorSettings_OpenForScreen(MenuId menu, SMenuId smenu)
{
    for (const ScreenPage& s : screen_pages) {
        if (s.menu != menu || s.smenu != smenu)
            continue;
        if (s.open != nullptr)
            s.open();
        return true;
    }
    return false;
}

void SensorSettings_HandleBtnUp() { up_down(true); }
void SensorSettings_HandleBtnDown() { up_down(false); }

void SensorSettings_HandleBtnLeft()
{
    (void)GuiLib_CursorPreviousField();
    refresh();
}

void SensorSettings_HandleBtnRight()
{
    (void)GuiLib_CursorNextField();
    refresh();
}

void SensorSettings_IncrementTime()
{
    int32_t t = GuiVar_SensorSettings_Time + 1;
    if (t > TIME_MAX)
        t = TIME_MAX;
    set_time(t);
    // On pages without this rule, the free-running ones among them, Up is bounded by TIME_MAX
    // alone.
    if ((current().time_rule & TIME_UP_CAPPED) != 0)
        cap_time(false);
}

void SensorSettings_DecrementTime()
{
    const PageRecord& p = current();
    int32_t t = GuiVar_SensorSettings_Time - 1;
    if (t < 0)
        t = 0;
    // From 1, Down stays at 1 on pages with this rule and reaches 0 on the others. The cap below
    // runs afterwards and can still bring the time to 0 when there is no room to record.
    if (t == 0 && (p.time_rule & TIME_DOWN_FLOOR_ONE) != 0)
        t = 1;
    set_time(t);
    if ((p.time_rule & TIME_DOWN_CAPPED) != 0)
        cap_time(true);
}

void SensorSettings_IncrementFftSize()
{
    // The loop compares with this copy and not with the variable it changes. Testing the variable
    // itself would match again after each doubling and carry 256 to 8192 on one key press.
    const uint16_t n = GuiVar_SensorSettings_FftSize;
    // Stops before the largest size, so 4096 doubles to 8192 and 8192 stays. A size that is not in
    // the series is left alone.
    for (uint16_t v = FFT_MIN; v < FFT_MAX; v = static_cast<uint16_t>(v * 2))
        if (n == v)
            GuiVar_SensorSettings_FftSize = static_cast<uint16_t>(v * 2);
}

void SensorSettings_DecrementFftSize()
{
    // Copied for the same reason as in the increment: one press halves once, and 256 is the lowest
    // size.
    const uint16_t n = GuiVar_SensorSettings_FftSize;
    for (uint16_t v = FFT_MAX; v > FFT_MIN; v = static_cast<uint16_t>(v / 2))
        if (n == v)
            GuiVar_SensorSettings_FftSize = static_cast<uint16_t>(v / 2);
}

void changeAcceleroOption(uint8_t up)
{
    if (sensorsettings_debug_level >= 1)
        printf("IN: %s(%d)\n", __func__, up);
    (void)changeAcceleroFilter(up);
    // The rate is chosen from the filter now loaded, after the switch, so the converter and the
    // filter still match if the switch failed. Filter 215 gives 32000 Hz, which the page shows as
    // 32; any other gives 8000 Hz.
    if (iir_get_current_filter() == ACCEL_WIDE_FILTER) {
        printf("10-10K filter, set samplerate to 32k");
        acadc_set_samplerate(ACCEL_WIDE_RATE);
    } else {
        printf("1-1K filter, set samplerate to 8k");
        acadc_set_samplerate(ACCEL_NARROW_RATE);
    }
    set_rate_khz(current_rate_khz());
    show_band(iir_get_current_filter());
    if (sensorsettings_debug_level >= 1)
        printf("OUT: %s()\n", __func__);
}

// Taking must come before opening, because the mode's set-up reads the settings: the accelerometer
// screen, for example, picks its filter and record time from them. With open at 0 the page stays,
// which is how Save uses it.
void SensorSettings_ApplyPage(int open)
{
    (void)stop_event(EVENT_POPUP);
    const PageRecord& p = current();
    if (p.take != nullptr)
        p.take();
    if (open != 0 && p.open != nullptr)
        p.open();
}

namespace {

// A saved page taken into the settings again, then the screen it returns
// to.
void apply_saved_page()
{
    (void)stop_event(EVENT_POPUP);
    const PageRecord& p = current();
    if (p.take != nullptr)
        p.take();
    // The row's after_save wins over open, so a saved page may return to a different screen than
    // Enter would.
    void (*const open)() = p.after_save != nullptr ? p.after_save : p.open;
    if (open != nullptr)
        open();
}

}  // namespace

// The page is taken first because the save functions store the settings and not the screen
// variables. On success the measuring screen is opened later, when the confirmation closes and
// SensorSettings_ApplyAgain runs.
void SensorSettings_Save()
{
    SensorSettings_ApplyPage(0);
    const PageRecord& p = current();
    if (p.save() == 0) {
        Popup_SettingsSaved();
        return;
    }
    // Nothing confirms a save that did not reach the memory: the message
    // box says so and goes back to the mode's screen.
    set_return_menu(static_cast<int32_t>(nav.menu), p.mode_smenu);
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(GuiText_SettingsNotSaved), "", "", "", 1);
}

void SensorSettings_Reload()
{
    (void)load_sensor_parameters();
    const PageRecord& p = current();
    // Has to run before the page is opened again, since some fill functions read the mixer and
    // filter from the drivers. Edits not yet saved are lost, as the page is filled from the
    // settings just loaded.
    if (p.reload != nullptr)
        p.reload();
    open_page(p.page);
}

void SensorSettings_HandleBtnEnter()
{
    // The recording start option on show is the setting already.
    SensorSettings_ApplyPage(1);
}

void SensorSettings_Apply() { SensorSettings_ApplyPage(1); }

namespace {

// The sample rates the steppers know, kHz, upwards.
constexpr uint16_t FS_STEPS[] = {4, 8, 16, 32, 64, 128};
constexpr size_t FS_COUNT = sizeof FS_STEPS / sizeof FS_STEPS[0];
// A rate that is not in the table goes to 8 kHz on either key, from where the steps work again.
constexpr uint16_t FS_OTHER = 8;

// Gives the position in FS_STEPS, or -1 for a rate it does not hold, which both steppers test
// before they index the table.
int fs_index(uint16_t khz)
{
    for (size_t i = 0; i < FS_COUNT; ++i)
        if (FS_STEPS[i] == khz)
            return static_cast<int>(i);
    return -1;
}

// The free-running pages carry their rate from the converter.
bool fs_page() { return ss.page != SETTINGS_PAGE_FREE_RMS && ss.page != SETTINGS_PAGE_ACCEL_FREE_RMS; }

}  // namespace

void SettingsIncrementFS()
{
    if (!fs_page())
        return;
    uint16_t& khz = GuiVar_SensorSettings_SampleRate;
    const int i = fs_index(khz);
    if (i < 0)
        khz = FS_OTHER;
    else if (static_cast<size_t>(i) + 1 < FS_COUNT)
        khz = FS_STEPS[i + 1];
    // The product is computed as int, so 128 kHz gives 128000 Hz although the page variable has
    // only 16 bits. It is applied to the converter at once, also when the rate did not change.
    acadc_set_samplerate(khz * 1000);
    printf("\nPARA BUUUUUUG: %s\n\n", __func__);
    refresh();
}

void SettingsDecrementFS()
{
    if (!fs_page())
        return;
    uint16_t& khz = GuiVar_SensorSettings_SampleRate;
    const int i = fs_index(khz);
    // The lower step is taken only if the converter allows it: with a minimum of 8000 Hz, Down on
    // 8 kHz compares 8000 with 4000 and stays at 8.
    if (i < 0)
        khz = FS_OTHER;
    else if (i > 0 && acadc_get_minimum_samplerate() <= FS_STEPS[i - 1] * 1000)
        khz = FS_STEPS[i - 1];
    acadc_set_samplerate(khz * 1000);
    printf("\nPARA: %s\n\n", __func__);
    refresh();
}

namespace {

constexpr int32_t SENSITIVITY_COUNT = 4;  // 10, 50, 100 and 500 mV per g
constexpr int32_t SENSITIVITY_HELD = 2;  // 100 mV per g

void step_sensitivity(int32_t step)
{
    int32_t& index = sensor_settings.accel_sensitivity;
    index = ((index + step) % SENSITIVITY_COUNT + SENSITIVITY_COUNT) % SENSITIVITY_COUNT;
    // Whatever the step, the index ends at 100 mV per g, so both keys show the same text. The
    // timed measurement's conversion uses the same sensitivity as a fixed 0.1 V per g.
    index = SENSITIVITY_HELD;
    SensorSettings_SetSensitivityText(index);
    refresh();
}

}  // namespace

void SensorSettings_NextSensitivity() { step_sensitivity(1); }
void SensorSettings_PreviousSensitivity() { step_sensitivity(-1); }

void Popup_SettingsSaved()
{
    // The running timers are set aside while the confirmation is up, so the function called at its
    // end has to restore them.
    Popup_ShowWithTimersSaved(GuiStruct_PopupSettingsSaved, SAVED_PICTURE_MS, SensorSettings_ApplyAgain);
}

void SensorSettings_ApplyAgain()
{
    (void)stop_event(EVENT_POPUP);
    // The timers come back before the page is applied, because the screen opened next starts its
    // own; restoring them afterwards could replace those with the older set.
    restore_events();
    apply_saved_page();
}

// Only the page number returns to its start value; the settings and the screen variables are not
// touched.
void SensorSettings_Reset() { ss = SettingsState{}; }
