// The sensor settings pages on the simulated board: the field steppers and
// their limits, saving (byte by byte on the EEPROM image), reloading,
// applying and the confirmation picture.
#include "measure/sensorus_fixture.h"

#include "core/boardvariant.h"
#include "core/eeprom.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/guivar.h"
#include "display/structure.h"
#include "drivers/dcadc.h"
#include "drivers/rpm.h"
#include "gui/FunctionMenu.h"
#include "gui/infoscreen.h"
#include "measure/humidity.h"
#include "store/internaltemp.h"
#include "measure/internaltemp_screen.h"
#include "measure/accelero_list.h"
#include "measure/fft_screen.h"
#include "measure/sensoraccel.h"
#include "measure/sensoraccel_timed.h"
#include "measure/sensorsettings.h"

#include <cstring>
#include <set>

namespace {

constexpr int64_t PLENTY = 1000000000000;  // bytes free on "/home"
constexpr uint8_t UNTOUCHED = 0xEE;  // the block's bytes before a save
constexpr long BLOCK = 372;

class SensorSettingsTest : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        ASSERT_EQ(open_eeprom(), 0);
        sim_set_home_free_bytes(PLENTY);
        load_factory_sensor_parameters();
        SensorUS_CreateMenu(1, 0);
    }
    static uint8_t* block() { return sim_eeprom_image() + BLOCK; }

    static void select_field(int16_t field)
    {
        GuiLib_CursorSelectField(field);
        ASSERT_EQ(GuiLib_ActiveCursorFieldNo, field);
    }
    // Runs the timers for ms of board time.
    static void run_for(int ms)
    {
        for (int t = 0; t < ms; t += 100) {
            board_sleep_us(100000);
            poll_events();
        }
    }
};

using Opener = void (*)();

// Time: at most 80; Down below 1 gives 0 on the free-running page and 1 on
// the timed ones; the timed pages are capped at the longest recording of
// the buffer (5 MB: 81 s at 32 kHz, 20 s at 128 kHz) and of the free space
// (none free: Down gives 0 even there).
TEST_F(SensorSettingsTest, TimeStaysWithinItsLimits)
{
    struct Case {
        const char* what;
        Opener open;
        int rate;
        int64_t free_bytes;
        uint16_t time;
        bool up;
        uint16_t expected;
    };
    const Case cases[] = {
        {"free-running, 80 + Up", SensorSettingsFreeRMS_CreateMenu, 8000, PLENTY, 80, true, 80},
        {"free-running, 79 + Up", SensorSettingsFreeRMS_CreateMenu, 8000, PLENTY, 79, true, 80},
        {"free-running, 0 + Down", SensorSettingsFreeRMS_CreateMenu, 8000, PLENTY, 0, false, 0},
        {"free-running, 1 + Down", SensorSettingsFreeRMS_CreateMenu, 8000, PLENTY, 1, false, 0},
        {"timed, 80 + Up at 32 kHz", SensorSettingsTimedRMS_CreateMenu, 32000, PLENTY, 80, true, 80},
        {"timed, 79 + Up at 128 kHz", SensorSettingsTimedRMS_CreateMenu, 128000, PLENTY, 79, true, 20},
        {"timed, 30 + Down at 128 kHz", SensorSettingsTimedRMS_CreateMenu, 128000, PLENTY, 30, false, 20},
        {"timed, 1 + Down", SensorSettingsTimedRMS_CreateMenu, 8000, PLENTY, 1, false, 1},
        {"timed, 5 + Down, nothing free", SensorSettingsTimedRMS_CreateMenu, 8000, 0, 5, false, 0},
        {"accelerometer, 1 + Down", SensorSettingsAccelFreeRMS_CreateMenu, 8000, PLENTY, 1, false, 1},
        {"tank static, 79 + Up at 128 kHz", SensorSettingsQvkStatic_CreateMenu, 128000, PLENTY, 79, true, 20},
        {"tank pseudo-dynamic, 1 + Down", SensorSettingsQvkPseudoDynamic_CreateMenu, 8000, PLENTY, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_set_home_free_bytes(c.free_bytes);
        c.open();
        acadc_set_samplerate(c.rate);
        select_field(1);
        GuiVar_SensorSettings_Time = c.time;
        c.up ? SensorSettings_HandleBtnUp() : SensorSettings_HandleBtnDown();
        EXPECT_EQ(GuiVar_SensorSettings_Time, c.expected);
    }
}

TEST_F(SensorSettingsTest, FftSizeDoublesAndHalvesWithinItsRange)
{
    struct Case {
        uint16_t size;
        bool up;
        uint16_t expected;
    };
    const Case cases[] = {
        {8192, true, 8192}, {4096, true, 8192},  {256, true, 512}, {256, false, 256},
        {512, false, 256},  {2048, false, 1024}, {300, true, 300}, {300, false, 300},
    };
    SensorSettingsFft_CreateMenu();
    select_field(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.up ? " Up" : " Down"));
        GuiVar_SensorSettings_FftSize = c.size;
        c.up ? SensorSettings_HandleBtnUp() : SensorSettings_HandleBtnDown();
        EXPECT_EQ(GuiVar_SensorSettings_FftSize, c.expected);
    }
}

// Page 4: Up on the filter switches between the two accelerometer bands
// with their sample rates; on a page without the accelerometer filter the
// field does nothing.
TEST_F(SensorSettingsTest, TheAccelerometerFilterSwitchesBandAndRate)
{
    ASSERT_EQ(iir_load_filter(214), 0);
    SensorSettingsAccelFreeRMS_CreateMenu();
    select_field(6);

    SensorSettings_HandleBtnUp();
    EXPECT_EQ(iir_get_current_filter(), 215);
    EXPECT_EQ(acadc_get_samplerate(), 32000);
    EXPECT_EQ(GuiVar_SensorSettings_SampleRate, 32);
    EXPECT_STREQ(GuiVar_SensorSettings_FilterBand, " [  0 - 10k ] hz");

    SensorSettings_HandleBtnUp();
    EXPECT_EQ(iir_get_current_filter(), 214);
    EXPECT_EQ(acadc_get_samplerate(), 8000);
    EXPECT_EQ(GuiVar_SensorSettings_SampleRate, 8);
    EXPECT_STREQ(GuiVar_SensorSettings_FilterBand, " [ 0 - 1k2 ] hz");

    SensorSettingsFreeRMS_CreateMenu();
    select_field(6);
    SensorSettings_HandleBtnUp();
    EXPECT_EQ(iir_get_current_filter(), 214);
}

// The contact probe has its own page, whose measurement kind reads
// "Mechanical" whichever key changes it.
TEST_F(SensorSettingsTest, TheContactProbeMeasuresMechanically)
{
    sensorus_current_type = 22;
    for (bool up : {true, false}) {
        SensorSettingsFreeRMS_CreateMenu();
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorSettingsContactProbe);
        GuiVar_SensorSettings_Kind = 1;
        select_field(4);
        up ? SensorSettings_HandleBtnUp() : SensorSettings_HandleBtnDown();
        EXPECT_EQ(GuiVar_SensorSettings_Kind, 0);
        EXPECT_STREQ(GuiVar_SensorSettings_KindText, "Mechanical");
    }
}

// The supply field switches the speed sensor's supply; the unit field steps
// the temperature unit and clears the humidity readings.
TEST_F(SensorSettingsTest, SupplyAndUnitFieldsActAtOnce)
{
    (void)rpm_switch_on();
    SensorSettingsQvkStatic_CreateMenu();
    EXPECT_STREQ(GuiVar_SensorSettings_SupplyText, "ON");
    select_field(0);
    SensorSettings_HandleBtnUp();
    EXPECT_EQ(rpm_sensor_off, 1);
    EXPECT_STREQ(GuiVar_SensorSettings_SupplyText, "OFF");
    SensorSettings_HandleBtnDown();
    EXPECT_EQ(rpm_sensor_off, 0);
    EXPECT_STREQ(GuiVar_SensorSettings_SupplyText, "ON");

    sensor_settings.temperature_unit = 0;
    GuiVar_Humidity_Temperature = 215;
    SensorSettingsHumidity_CreateMenu();
    EXPECT_STREQ(GuiVar_SensorSettings_UnitText, "Celsius");
    select_field(10);
    SensorSettings_HandleBtnUp();
    EXPECT_EQ(sensor_settings.temperature_unit, 1);
    EXPECT_STREQ(GuiVar_SensorSettings_UnitText, "Kelvin");
    EXPECT_EQ(GuiVar_Humidity_Temperature, 0);
    SensorSettings_HandleBtnDown();
    SensorSettings_HandleBtnDown();
    EXPECT_STREQ(GuiVar_SensorSettings_UnitText, "Rankin");
}

// A page opener stops the read-out and the detection and shows the page
// over its screen with the settings bar.
TEST_F(SensorSettingsTest, AnOpenerShowsThePageOverItsScreen)
{
    ASSERT_TRUE(sim_event_slot_running(EVENT_READOUT));
    sensor_settings.static_record_time = 7;
    SensorSettingsFreeRMS_CreateMenu();
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, SensorSettingsSMenu);
    EXPECT_EQ(SensorSettings_GetPage(), SETTINGS_PAGE_FREE_RMS);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorSettingsFreeRMS);
    EXPECT_EQ(GuiVar_SensorSettings_Time, 7);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_FALSE(sim_event_slot_running(EVENT_DETECTION));
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_ENTER);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_RELOAD);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_BACK);
}

// Saving a page writes exactly its own sub-blocks: every other byte of the
// block keeps its value.
TEST_F(SensorSettingsTest, SavingAPageWritesOnlyItsSubBlocks)
{
    struct Case {
        const char* what;
        Opener open;
        std::set<int> bytes;
    };
    const std::set<int> general = {27, 28, 29, 30, 31};
    auto with = [](std::set<int> a, const std::set<int>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"free-running", SensorSettingsFreeRMS_CreateMenu, {1, 2, 3}},
        {"timed", SensorSettingsTimedRMS_CreateMenu, {4, 5, 6, 7}},
        {"spectrum", SensorSettingsFft_CreateMenu, {8, 9, 10, 11, 12}},
        {"internal temperature", SensorSettingsIntTemp_CreateMenu, {18, 19, 20}},
        {"accelerometer", SensorSettingsAccelFreeRMS_CreateMenu, with({21, 22, 23}, general)},
        {"timed accelerometer", SensorSettingsAccelTimedRMS_CreateMenu, with({24, 25, 26}, general)},
        {"accelerometer spectrum", SensorSettingsAccelFft_CreateMenu, {13, 14, 15, 16, 17}},
        {"tank static", SensorSettingsQvkStatic_CreateMenu, {32}},
        {"tank pseudo-dynamic", SensorSettingsQvkPseudoDynamic_CreateMenu, {33}},
        {"tank dynamic", SensorSettingsQvkDynamic_CreateMenu, {34}},
        {"humidity", SensorSettingsHumidity_CreateMenu, {18, 19, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_factory_sensor_parameters();
        SensorUS_CreateMenu(1, 0);
        c.open();
        std::memset(block(), UNTOUCHED, EEPROM_SENSOR_LENGTH);
        SensorSettings_Save();
        std::set<int> changed;
        for (int i = 0; i < static_cast<int>(EEPROM_SENSOR_LENGTH); ++i)
            if (block()[i] != UNTOUCHED)
                changed.insert(i);
        EXPECT_EQ(changed, c.bytes);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupSettingsSaved);
        (void)stop_event(EVENT_POPUP);
    }
}

// What a page saves comes back after a restart (a fresh load from the
// memory), by the load rules: the timed mixer (stored 2, no mixer) loads as 0, the timed
// accelerometer's rate as the low byte of its rate in Hz.
TEST_F(SensorSettingsTest, SavedValuesSurviveARestart)
{
    SensorSettingsTimedRMS_CreateMenu();
    GuiVar_SensorSettings_Time = 7;
    GuiVar_SensorSettings_SampleRate = 16;
    SensorUS_SetMixer(2);
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);
    EXPECT_EQ(block()[6], 2);

    SensorSettingsAccelTimedRMS_CreateMenu();
    GuiVar_SensorSettings_Time = 4;
    GuiVar_SensorSettings_SampleRate = 8;
    GuiVar_SensorAcc_VelocityUnitSel = 1;
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);
    EXPECT_EQ(block()[25], 8000 & 0xFF);

    SensorSettingsQvkPseudoDynamic_CreateMenu();
    GuiVar_SensorSettings_Time = 1;
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);

    sensor_settings = SensorSettings{};
    AcceleroVelocityUnit = 0;
    ASSERT_EQ(load_sensor_parameters(), 0);
    EXPECT_EQ(sensor_settings.dynamic_record_time, 7);
    EXPECT_EQ(sensor_settings.dynamic_sample_rate, 16);
    EXPECT_EQ(sensor_settings.dynamic_mixer, 0);
    EXPECT_EQ(sensor_settings.accel_dynamic_record_time, 4);
    EXPECT_EQ(sensor_settings.accel_dynamic_sample_rate, 8000 & 0xFF);
    EXPECT_EQ(AcceleroVelocityUnit, 1);
    EXPECT_EQ(sensor_settings.tank_pseudo_dynamic_time, 1);
    EXPECT_EQ(sensor_settings.accel_sensitivity, 2);
}

// A save that does not reach the memory shows no confirmation: the message
// box says so and its close goes back to the mode's screen.
TEST_F(SensorSettingsTest, AFailedSaveSaysSoAndReturnsToTheModesScreen)
{
    SensorSettingsFreeRMS_CreateMenu();
    sim_eeprom_fail_write(BLOCK + 1, true);
    SensorSettings_Save();
    sim_eeprom_fail_write(BLOCK + 1, false);
    EXPECT_NE(GuiLib_CurrentStructure, GuiStruct_PopupSettingsSaved);
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Settings not saved");

    InfoScreen_Close();
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
}

// The confirmation's close brings back the slots the picture stopped (the
// status line, the uptime counter), then applies the page and opens the
// mode's screen with its values.
TEST_F(SensorSettingsTest, TheConfirmationRestoresTheTimersAndOpensTheMode)
{
    ASSERT_EQ(start_event(EVENT_STATUS_LINE, 1000, 0, [] {}), 0);
    ASSERT_EQ(start_event(EVENT_UPTIME, 60000, 0, [] {}), 0);
    SensorSettingsTimedRMS_CreateMenu();
    GuiVar_SensorSettings_Time = 9;
    SensorSettings_Save();
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupSettingsSaved);
    EXPECT_FALSE(sim_event_slot_running(EVENT_STATUS_LINE));
    EXPECT_FALSE(sim_event_slot_running(EVENT_UPTIME));

    run_for(1100);
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
    EXPECT_TRUE(sim_event_slot_running(EVENT_UPTIME));
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 9);
}

// Applying opens each mode's screen with the page's values; without
// opening it only takes them.
TEST_F(SensorSettingsTest, ApplyingOpensTheModesScreenWithThePagesValues)
{
    struct Case {
        const char* what;
        Opener open;
        SMenuId smenu;
        int32_t SensorSettings::*setting;
    };
    const Case cases[] = {
        {"free-running", SensorSettingsFreeRMS_CreateMenu, StatiqueSMenu, &SensorSettings::static_record_time},
        {"timed", SensorSettingsTimedRMS_CreateMenu, DynamiqueSMenu, &SensorSettings::dynamic_record_time},
        {"tank dynamic", SensorSettingsQvkDynamic_CreateMenu, DynamiqueSMenu, &SensorSettings::tank_dynamic_time},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        GuiVar_SensorSettings_Time = 6;
        SensorSettings_ApplyPage(0);
        EXPECT_EQ(nav.smenu, SensorSettingsSMenu);
        EXPECT_EQ(sensor_settings.*c.setting, 6);
        GuiVar_SensorSettings_Time = 5;
        SensorSettings_ApplyPage(1);
        EXPECT_EQ(sensor_settings.*c.setting, 5);
        EXPECT_EQ(nav.menu, SensorUSMenu);
        EXPECT_EQ(nav.smenu, c.smenu);
        EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
    }
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 5);
}

// Reload reads the memory again and shows the page with what it holds.
TEST_F(SensorSettingsTest, ReloadShowsTheStoredValues)
{
    SensorSettingsQvkDynamic_CreateMenu();
    GuiVar_SensorSettings_Time = 12;
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);
    SensorSettingsQvkDynamic_CreateMenu();
    GuiVar_SensorSettings_Time = 30;
    SensorSettings_Reload();
    EXPECT_EQ(SensorSettings_GetPage(), SETTINGS_PAGE_QVK_DYNAMIC);
    EXPECT_EQ(GuiVar_SensorSettings_Time, 12);
    EXPECT_STREQ(GuiVar_SensorSettings_TimeUnitText, "s");
}

// The routines nothing calls: the sample rate steppers (the lowest rate the
// converter allows bounds the way down), Enter and Apply.
TEST_F(SensorSettingsTest, TheUncalledSteppersAndApply)
{
    SensorSettingsTimedRMS_CreateMenu();
    struct Case {
        uint16_t khz;
        bool up;
        uint16_t expected;
    };
    const Case cases[] = {
        {8, true, 16},  {64, true, 128}, {128, true, 128}, {12, true, 8},
        {16, false, 8}, {12, false, 8},  {4, false, 4},    {8, false, 8},  // the converter's lowest rate is 8 kHz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.khz << (c.up ? " up" : " down"));
        GuiVar_SensorSettings_SampleRate = c.khz;
        c.up ? SettingsIncrementFS() : SettingsDecrementFS();
        EXPECT_EQ(GuiVar_SensorSettings_SampleRate, c.expected);
        EXPECT_EQ(acadc_get_samplerate(), c.expected * 1000);
    }

    GuiVar_SensorSettings_Time = 4;
    SensorSettings_Apply();
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(sensor_settings.dynamic_record_time, 4);
    SensorSettingsQvkStatic_CreateMenu();
    GuiVar_SensorSettings_Time = 3;
    SensorSettings_HandleBtnEnter();
    EXPECT_EQ(sensor_settings.tank_static_time, 3);
    EXPECT_NE(nav.smenu, SensorSettingsSMenu);
}

// The sensitivity steppers nothing calls: whatever the index and the
// direction, the page shows 100 mV per g (index 2), and the measuring
// sensor is the one on socket 3.
TEST_F(SensorSettingsTest, TheSensitivityStepsHoldAtOneHundredMillivoltsPerG)
{
    resistor_sensor3.type = 128;
    SensorSettingsAccelFreeRMS_CreateMenu();
    for (int32_t index : {0, 1, 2, 3}) {
        for (bool next : {true, false}) {
            SCOPED_TRACE(testing::Message() << index << (next ? " next" : " previous"));
            sensor_settings.accel_sensitivity = index;
            guivar_set_text(GuiVar_SensorSettings_Sensitivity, "");
            sensorus_current_type = 0;
            next ? SensorSettings_NextSensitivity() : SensorSettings_PreviousSensitivity();
            EXPECT_EQ(sensor_settings.accel_sensitivity, 2);
            EXPECT_STREQ(GuiVar_SensorSettings_Sensitivity, "100 mV / g - Max 20g peak");
            EXPECT_EQ(sensorus_current_type, 128);
        }
    }
}

}  // namespace

namespace {

// By the keys: F3 '%' on the free-running read-out opens its page, Right
// moves to the next field, Up changes it, Enter applies and opens the
// read-out again, F1 '7' saves; the internal temperature screen's page
// likewise; a pair without a page prints the frame's error line.
TEST_F(SensorSettingsTest, TheKeysReachThePages)
{
    ASSERT_EQ(nav.smenu, StatiqueSMenu);
    ASSERT_EQ(IconFunctionDisplay[2], FKEY_SETTINGS);
    sensor_settings.static_record_time = 2;
    Gui_HandleBtnFuction3Down();
    ASSERT_EQ(nav.smenu, SensorSettingsSMenu);
    EXPECT_EQ(SensorSettings_GetPage(), SETTINGS_PAGE_FREE_RMS);
    Gui_HandleBtnArrowRightDown();
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 1);
    Gui_HandleBtnArrowUpDown();
    EXPECT_EQ(GuiVar_SensorSettings_Time, 3);
    Gui_HandleBtnArrowLeftDown();
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);
    Gui_HandleBtnEnterDown();
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(sensor_settings.static_record_time, 3);

    Gui_HandleBtnFuction3Down();
    Gui_HandleBtnFuction1Down();  // '7': saved
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupSettingsSaved);
    EXPECT_EQ(block()[1], 3);
    (void)stop_event(EVENT_POPUP);

    // The internal temperature screen's page: Down lowers the emissivity,
    // Right and Down step the materials, Enter goes back to the screen.
    InternalTemp_CreateMenu();
    ASSERT_EQ(nav.menu, TempMenu);
    GuiVar_EmissivityFactor = 100;
    Gui_HandleBtnFuction3Down();
    ASSERT_EQ(nav.smenu, SensorSettingsSMenu);
    EXPECT_EQ(SensorSettings_GetPage(), SETTINGS_PAGE_INT_TEMP);
    EXPECT_FALSE(sim_event_slot_running(EVENT_TEMPERATURE));
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 8);  // its first field
    Gui_HandleBtnArrowDownDown();
    EXPECT_EQ(GuiVar_EmissivityFactor, 99);
    Gui_HandleBtnArrowRightDown();
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 9);
    Gui_HandleBtnArrowDownDown();  // from a custom factor the first material
    EXPECT_STREQ(GuiVar_EmissivityMaterial, "Black");
    Gui_HandleBtnArrowDownDown();  // the next one
    EXPECT_EQ(GuiVar_EmissivityFactor, 80);
    EXPECT_STREQ(GuiVar_EmissivityMaterial, "Dull");
    Gui_HandleBtnEnterDown();
    EXPECT_EQ(nav.menu, TempMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);

    nav.menu = SonarMenu;
    nav.smenu = StatiqueSMenu;
    IconFunctionDisplay[2] = FKEY_SETTINGS;
    EXPECT_TRUE(has(printed([] { FunctionMenu_HandleBtnFunction3(); }),
                    "FunctionMenu_HandleBtnFunction3: error menu redirect menu/smenu  51/2 \n"));
}

}  // namespace

namespace {

// What the spectrum's live loop runs with, seen from the status line slot
// (which the loop serves itself); the slot then hands the display to
// another screen, which ends the loop.
struct SpectrumSeen {
    bool seen;
    int32_t size, nyquist_hz, rate;
    uint32_t mux;
    MenuId menu;
};
SpectrumSeen spectrum_seen;

void watch_the_spectrum()
{
    spectrum_seen = SpectrumSeen{};
    ASSERT_EQ(start_event(EVENT_STATUS_LINE, 500, 0,
                          [] {
                              if (fft_running != 1 || spectrum_seen.seen)
                                  return;
                              spectrum_seen = {true,        fft_size, fft_nyquist_hz, acadc_get_samplerate(),
                                               acadc_properties.mux, nav.menu};
                              nav.smenu = StatiqueSMenu;
                          }),
              0);
}

// An accelerometer on socket 3 (the class-'l' sensor of 100 mV per g) and
// its screen on show, the detection stopped (the socket is preset here).
class AccelSettingsTest : public SensorSettingsTest {
protected:
    void SetUp() override
    {
        SensorSettingsTest::SetUp();
        board_variant.referenceIs4096 = false;
        ASSERT_EQ(dcadc_fpgamap(), 0);
        resistor_sensor3.type = 128;
        resistor_sensor3.sensor_class = 'l';
        resistor_sensor3.softid = 0x0C01;
        sensor3_active = 1;
        accelero_filter_choice = 0;
        AcceleroVelocityUnit = 1;
        (void)printed([] { SensorUS_CreateMenu(3, 0); });
        (void)stop_event(EVENT_DETECTION);
        ASSERT_EQ(nav.menu, SensorAccelMenu);
    }
    void TearDown() override { (void)dcadc_fpgaunmap(); }
};

// The accelerometer pages and the humidity page open their screens with
// the page's values: the read-out with its time and the wide band, the
// timed measurement with its time, band and velocity unit, the humidity
// screen in the page's unit.
TEST_F(AccelSettingsTest, ApplyingOpensTheAccelerometerAndHumidityScreensWithThePagesValues)
{
    (void)printed(SensorSettingsAccelFreeRMS_CreateMenu);
    select_field(1);
    GuiVar_SensorSettings_Time = 4;
    SensorSettings_HandleBtnUp();
    select_field(6);
    (void)printed(SensorSettings_HandleBtnUp);  // the 10 kHz band
    (void)printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelScreen);
    EXPECT_EQ(sensor_settings.accel_record_time, 5);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 5);
    EXPECT_EQ(sensor_settings.accel_filter, 215);
    EXPECT_EQ(iir_get_accelero_filter(), 215);
    EXPECT_EQ(acadc_get_samplerate(), 32000);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));

    (void)printed([] { SensorUS_SetupTimedAccelRMS(9); });
    (void)printed(SensorSettingsAccelTimedRMS_CreateMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorSettingsAccelTimedRMS);
    select_field(1);
    GuiVar_SensorSettings_Time = 3;
    SensorSettings_HandleBtnDown();
    select_field(3);
    ASSERT_EQ(GuiVar_SensorAcc_VelocityUnitSel, 1);
    SensorSettings_HandleBtnUp();  // inch/s
    select_field(6);
    ASSERT_EQ(iir_get_current_filter(), 214);
    (void)printed(SensorSettings_HandleBtnDown);  // the other band: 10 kHz
    (void)printed(Gui_HandleBtnFuction3Down);  // '.'
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelTimedScreen);
    EXPECT_EQ(sensor_settings.accel_dynamic_record_time, 2);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 2);
    EXPECT_EQ(sensor_settings.accel_dynamic_filter, 215);
    EXPECT_EQ(acadc_get_samplerate(), 32000);
    EXPECT_EQ(sensor_settings.accel_dynamic_sample_rate, 32000);
    EXPECT_EQ(AcceleroVelocityUnit, 0);
    EXPECT_EQ(GuiVar_SensorAcc_VelocityUnitSel, 0);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));

    sensor_settings.temperature_unit = 0;
    humidity_current_channel = 2;
    (void)printed([] { HumidityMenu_CreateMenu(2); });
    (void)printed(SensorSettingsHumidity_CreateMenu);
    select_field(10);
    SensorSettings_HandleBtnDown();  // Rankin
    (void)printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, static_cast<MenuId>(HumidityMenu));
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(humidity_current_channel, 2u);
    EXPECT_EQ(sensor_settings.temperature_unit, 3);
    EXPECT_STREQ(GuiVar_TemperatureUnitText, InternalTemp_UnitText());
    EXPECT_TRUE(sim_event_slot_running(EVENT_SENSOR_READOUT));
}

// A saved accelerometer spectrum page keeps its values in the accelerometer
// spectrum settings and returns to the timed accelerometer measurement,
// not to the spectrum: after the confirmation, and after the message box
// of a save that failed.
TEST_F(AccelSettingsTest, ASavedSpectrumPageReturnsToTheTimedAccelerometerMeasurement)
{
    sensor_settings.acc_fft_value = 1024;
    nav.smenu = FFTSMenu;
    SensorSettingsAccelFft_CreateMenu();
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorSettingsFft);
    EXPECT_EQ(GuiVar_SensorSettings_FftSize, 1024);
    select_field(2);
    SensorSettings_HandleBtnUp();
    ASSERT_EQ(GuiVar_SensorSettings_FftSize, 2048);
    std::memset(block(), UNTOUCHED, EEPROM_SENSOR_LENGTH);
    (void)printed(Gui_HandleBtnFuction1Down);  // '7'
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupSettingsSaved);
    EXPECT_EQ(block()[13], 2048 & 0xFF);
    EXPECT_EQ(block()[14], 2048 >> 8);
    EXPECT_EQ(block()[8], UNTOUCHED);
    EXPECT_EQ(sensor_settings.acc_fft_value, 2048);

    watch_the_spectrum();
    (void)printed([] { run_for(1100); });
    EXPECT_FALSE(spectrum_seen.seen);
    (void)stop_event(EVENT_STATUS_LINE);
    EXPECT_EQ(fft_running, 0);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelTimedScreen);
    EXPECT_EQ(sensor_settings.acc_fft_value, 2048);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));

    nav.smenu = FFTSMenu;
    SensorSettingsAccelFft_CreateMenu();
    sim_eeprom_fail_write(BLOCK + 13, true);
    (void)printed(Gui_HandleBtnFuction1Down);
    sim_eeprom_fail_write(BLOCK + 13, false);
    EXPECT_NE(GuiLib_CurrentStructure, GuiStruct_PopupSettingsSaved);
    EXPECT_EQ(nav.menu, InfoMenu);
    watch_the_spectrum();
    (void)printed(InfoScreen_Close);
    EXPECT_FALSE(spectrum_seen.seen);
    (void)stop_event(EVENT_STATUS_LINE);
    EXPECT_EQ(fft_running, 0);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
}

// Every value a page saves comes back after a restart by the load rules:
// the free-running mixer and filter (bytes 2 and 3) load as no mixer and
// filter 219, the sensitivity (byte 23) as 2; the spectrum, temperature,
// accelerometer read-out and tank test values as saved.
TEST_F(SensorSettingsTest, EveryPagesValuesSurviveARestartByTheLoadRules)
{
    SensorSettingsFreeRMS_CreateMenu();
    GuiVar_SensorSettings_Time = 6;
    SensorUS_SetMixer(2);
    ASSERT_EQ(iir_load_filter(218), 0);
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);
    EXPECT_EQ(block()[2], 2);
    EXPECT_EQ(block()[3], 218);

    SensorSettingsFft_CreateMenu();
    GuiVar_SensorSettings_FftSize = 4096;
    GuiVar_SensorSettings_SampleRate = 64;
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);

    nav.menu = SensorAccelMenu;
    SensorSettingsAccelFft_CreateMenu();
    GuiVar_SensorSettings_FftSize = 512;
    GuiVar_SensorSettings_SampleRate = 8;
    ASSERT_EQ(iir_load_filter(215), 0);
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);

    InternalTemp_CreateMenu();
    SensorSettingsIntTemp_CreateMenu();
    select_field(8);
    GuiVar_EmissivityFactor = 96;
    SensorSettings_HandleBtnDown();
    select_field(10);
    SensorSettings_HandleBtnUp();
    SensorSettings_HandleBtnUp();  // Fahrenheit: family 1
    ASSERT_EQ(sensor_settings.temperature_unit, 2);
    sensor_settings.temperature_family = 1;
    SensorSettings_Save();
    (void)stop_event(EVENT_POPUP);

    ASSERT_EQ(iir_load_filter(215), 0);
    sensor_settings.accel_sensitivity = 0;
    SensorSettingsAccelFreeRMS_CreateMenu();
    GuiVar_SensorSettings_Time = 9;
    (void)printed(SensorSettings_Save);
    (void)stop_event(EVENT_POPUP);
    EXPECT_EQ(block()[23], 0);

    SensorSettingsQvkStatic_CreateMenu();
    GuiVar_SensorSettings_Time = 11;
    (void)printed(SensorSettings_Save);
    (void)stop_event(EVENT_POPUP);
    SensorSettingsQvkDynamic_CreateMenu();
    GuiVar_SensorSettings_Time = 13;
    (void)printed(SensorSettings_Save);
    (void)stop_event(EVENT_POPUP);

    sensor_settings = SensorSettings{};
    GuiVar_EmissivityFactor = 0;
    ASSERT_EQ(load_sensor_parameters(), 0);
    const SensorSettings& s = sensor_settings;
    EXPECT_EQ(s.static_record_time, 6);
    EXPECT_EQ(s.static_mixer, 0);
    EXPECT_EQ(s.static_filter, 219);
    EXPECT_EQ(s.us_fft_value, 4096);
    EXPECT_EQ(s.us_fft_sample_rate, 64);
    EXPECT_EQ(s.acc_fft_value, 512);
    EXPECT_EQ(s.acc_fft_sample_rate, 8);
    EXPECT_EQ(s.acc_fft_filter, 215);
    EXPECT_EQ(s.emissivity, 95);
    EXPECT_EQ(GuiVar_EmissivityFactor, 95);
    EXPECT_EQ(s.temperature_unit, 2);
    EXPECT_EQ(s.temperature_family, 1);
    EXPECT_EQ(s.accel_record_time, 9);
    EXPECT_EQ(s.accel_filter, 215);
    EXPECT_EQ(s.accel_sensitivity, 2);
    EXPECT_EQ(s.tank_static_time, 11);
    EXPECT_EQ(s.tank_dynamic_time, 13);
}

}  // namespace

namespace {

// Enter on the spectrum pages opens their spectrum with the page's FFT
// size and rate: the ultrasound one on multiplexer 0, the accelerometer's
// on 2; the saved ultrasound page's confirmation opens its spectrum too.
TEST_F(AccelSettingsTest, TheSpectrumPagesOpenTheirSpectrumWithThePagesValues)
{
    struct Case {
        const char* what;
        MenuId menu;
        Opener open;
        bool save;
        uint16_t size;
        uint16_t khz;
        uint32_t mux;
    };
    const Case cases[] = {
        {"accelerometer, Enter", SensorAccelMenu, SensorSettingsAccelFft_CreateMenu, false, 2048, 16, 2},
        {"ultrasound, Enter", SensorUSMenu, SensorSettingsFft_CreateMenu, false, 512, 128, 0},
        {"ultrasound, saved", SensorUSMenu, SensorSettingsFft_CreateMenu, true, 4096, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sensor_settings.us_fft_value = sensor_settings.acc_fft_value = 1024;
        nav.menu = c.menu;
        nav.smenu = FFTSMenu;
        (void)printed(c.open);
        select_field(2);
        GuiVar_SensorSettings_FftSize = static_cast<uint16_t>(c.size / 2);
        SensorSettings_HandleBtnUp();
        GuiVar_SensorSettings_SampleRate = c.khz;
        watch_the_spectrum();
        if (c.save) {
            (void)printed(Gui_HandleBtnFuction1Down);
            ASSERT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupSettingsSaved);
            (void)printed([] { run_for(1100); });
        } else {
            (void)printed(Gui_HandleBtnEnterDown);
        }
        ASSERT_TRUE(spectrum_seen.seen);
        EXPECT_EQ(spectrum_seen.menu, c.menu);
        EXPECT_EQ(spectrum_seen.size, c.size);
        EXPECT_EQ(spectrum_seen.nyquist_hz, c.khz * 500);
        EXPECT_EQ(spectrum_seen.rate, c.khz * 1000);
        EXPECT_EQ(spectrum_seen.mux, c.mux);
        (void)stop_event(EVENT_STATUS_LINE);
    }
}

}  // namespace
