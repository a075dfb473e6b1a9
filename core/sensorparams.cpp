// sensorparams.cpp: the sensor settings block.
#include "core/sensorparams.h"

#include "gui_vars.h"

#include "core/eeprom.h"
#include "core/userparams.h"

#include <cstdio>

// Moves the sensor settings between memory and a byte block in the EEPROM. Loading decodes the
// block into sensor_settings and AcceleroVelocityUnit, replaces values out of range, then
// refreshes the screen variables. Saving goes the other way: each save function names a byte span,
// and write_bytes builds the full image from memory but writes only that span. The byte offsets
// appear in build_image, in load_sensor_parameters and in the spans of the save functions, so a
// change to the layout must be made in all three.
SensorSettings sensor_settings{};
int32_t AcceleroVelocityUnit = 0;

namespace {

// The factory values of every setting.
constexpr SensorSettings FACTORY_SETTINGS = {
    /* static_record_time = */ 0,
    /* static_mixer = */ 0,
    /* static_filter = */ 219,
    /* dynamic_record_time = */ 3,
    /* dynamic_sample_rate = */ 8,
    /* dynamic_mixer = */ 0,
    /* dynamic_filter = */ 219,
    /* us_fft_value = */ 256,
    /* us_fft_filter = */ 218,
    /* us_fft_sample_rate = */ 128,
    /* us_fft_record_time = */ 3,
    /* acc_fft_value = */ 256,
    /* acc_fft_filter = */ 214,
    /* acc_fft_sample_rate = */ 32,
    /* acc_fft_record_time = */ 3,
    /* emissivity = */ 100,
    /* temperature_unit = */ 0,
    /* temperature_family = */ 0,
    /* accel_filter = */ 214,
    /* accel_record_time = */ 1,
    /* accel_sensitivity = */ 2,
    /* accel_dynamic_filter = */ 214,
    /* accel_dynamic_sample_rate = */ 8000,
    /* accel_dynamic_record_time = */ 2,
    /* tank_static_time = */ 5,
    /* tank_pseudo_dynamic_time = */ 15,
    /* tank_dynamic_time = */ 5,
};
constexpr int32_t FACTORY_VELOCITY_UNIT = 0;

// What the settings pages can set.  A stored value outside it (a memory
// another program wrote, or a damaged one) would reach the recordings as
// it is: such a setting takes its factory value when the block is loaded.
// (The FFT values load as stored: the spectrum screen takes its smallest
// size in place of one it cannot compute.)
constexpr int32_t RECORD_TIME_MAX = 80;  // seconds
// Rates are stored in one byte as these plain numbers; all of them fit, the largest being 128.
constexpr int32_t SAMPLE_RATES_KHZ[] = {4, 8, 16, 32, 64, 128};

// Selects the test in allowed: Span compares with min and max, SampleRate looks the value up in
// SAMPLE_RATES_KHZ.
enum class Allowed : uint8_t { Span, SampleRate };
// Ties a setting to its rule and to the name printed when its stored value is rejected.
struct SettingRange {
    const char* name;
    // A pointer to member, so one row reaches the same field in both sensor_settings and
    // FACTORY_SETTINGS.
    int32_t SensorSettings::*field;
    Allowed allowed;
    int32_t min, max;  // Span only
};
// A setting without a row here is taken as loaded. The dynamic record time starts at 1 because a
// stored 0 marks a block never written.
constexpr SettingRange SETTING_RANGES[] = {
    {"static record time", &SensorSettings::static_record_time, Allowed::Span, 0, RECORD_TIME_MAX},
    {"dynamic record time", &SensorSettings::dynamic_record_time, Allowed::Span, 1, RECORD_TIME_MAX},
    {"dynamic sample rate", &SensorSettings::dynamic_sample_rate, Allowed::SampleRate, 0, 0},
    {"ultrasound FFT sample rate", &SensorSettings::us_fft_sample_rate, Allowed::SampleRate, 0, 0},
    {"ultrasound FFT record time", &SensorSettings::us_fft_record_time, Allowed::Span, 0, RECORD_TIME_MAX},
    {"accelerometer FFT sample rate", &SensorSettings::acc_fft_sample_rate, Allowed::SampleRate, 0, 0},
    {"accelerometer FFT record time", &SensorSettings::acc_fft_record_time, Allowed::Span, 0, RECORD_TIME_MAX},
    {"emissivity", &SensorSettings::emissivity, Allowed::Span, 1, 100},
    {"temperature unit", &SensorSettings::temperature_unit, Allowed::Span, 0, 3},
    {"temperature family", &SensorSettings::temperature_family, Allowed::Span, 0, 1},
    {"accelerometer record time", &SensorSettings::accel_record_time, Allowed::Span, 1, RECORD_TIME_MAX},
    {"accelerometer dynamic record time", &SensorSettings::accel_dynamic_record_time, Allowed::Span, 1,
     RECORD_TIME_MAX},
    {"tank test static time", &SensorSettings::tank_static_time, Allowed::Span, 0, RECORD_TIME_MAX},
    {"tank test pseudo-dynamic time", &SensorSettings::tank_pseudo_dynamic_time, Allowed::Span, 0, RECORD_TIME_MAX},
    {"tank test dynamic time", &SensorSettings::tank_dynamic_time, Allowed::Span, 0, RECORD_TIME_MAX},
};

// Both ends of a span are allowed: an emissivity of 1 or 100 passes, 0 or 101 does not.
bool allowed(const SettingRange& r, int32_t v)
{
    switch (r.allowed) {
    case Allowed::Span: return v >= r.min && v <= r.max;
    case Allowed::SampleRate:
        for (int32_t rate : SAMPLE_RATES_KHZ)
            if (v == rate)
                return true;
        return false;
    }
    return false;
}

void take_factory_value(const char* name, int32_t* value, int32_t factory)
{
    // Printed before the assignment, so that the message shows the rejected value.
    printf("qordaapp(user parameters): stored %s %d cannot be set, factory value %d taken.\n", name, *value, factory);
    *value = factory;
}

// Corrects the values in memory only. The EEPROM keeps the rejected byte until a save covers its
// span, so the message returns at each load until then.
void keep_settings_in_range()
{
    for (const SettingRange& r : SETTING_RANGES)
        if (!allowed(r, sensor_settings.*r.field))
            take_factory_value(r.name, &(sensor_settings.*r.field), FACTORY_SETTINGS.*r.field);
    // Checked apart from the table because this unit is a separate global, not a member of
    // SensorSettings.
    if (AcceleroVelocityUnit != 0 && AcceleroVelocityUnit != 1)
        take_factory_value("velocity unit", &AcceleroVelocityUnit, FACTORY_VELOCITY_UNIT);
}

// Keeps the low 8 bits; a wider value needs a second byte, as the two FFT values have.
uint8_t lo(int32_t v) { return static_cast<uint8_t>(v); }

// The whole block image from the settings in memory; reserved bytes 0.
void build_image(uint8_t* b)
{
    const SensorSettings& s = sensor_settings;
    // Bytes that get no value below, such as 0 and 28 to 31, therefore go out as 0 instead of
    // stack contents.
    for (size_t i = 0; i < EEPROM_SENSOR_LENGTH; ++i)
        b[i] = 0;
    b[1] = lo(s.static_record_time);
    b[2] = lo(s.static_mixer);
    b[3] = lo(s.static_filter);
    b[4] = lo(s.dynamic_record_time);
    b[5] = lo(s.dynamic_sample_rate);
    b[6] = lo(s.dynamic_mixer);
    b[7] = lo(s.dynamic_filter);
    // Low byte first: 256 is stored as 0 here and 1 in the next byte, and the load rebuilds it as
    // 0 + 256 * 1.
    b[8] = lo(s.us_fft_value);
    b[9] = lo(s.us_fft_value >> 8);
    b[10] = lo(s.us_fft_filter);
    b[11] = lo(s.us_fft_sample_rate);
    b[12] = lo(s.us_fft_record_time);
    b[13] = lo(s.acc_fft_value);
    b[14] = lo(s.acc_fft_value >> 8);
    b[15] = lo(s.acc_fft_filter);
    b[16] = lo(s.acc_fft_sample_rate);
    b[17] = lo(s.acc_fft_record_time);
    b[18] = lo(s.emissivity);
    b[19] = lo(s.temperature_unit);
    b[20] = lo(s.temperature_family);
    b[21] = lo(s.accel_filter);
    b[22] = lo(s.accel_record_time);
    b[23] = lo(s.accel_sensitivity);
    b[24] = lo(s.accel_dynamic_filter);
    b[25] = lo(s.accel_dynamic_sample_rate);
    b[26] = lo(s.accel_dynamic_record_time);
    b[27] = lo(AcceleroVelocityUnit);
    b[32] = lo(s.tank_static_time);
    b[33] = lo(s.tank_pseudo_dynamic_time);
    b[34] = lo(s.tank_dynamic_time);
}

// Writes bytes first..first+len-1 of the block image at their offsets.
int write_bytes(const char* func, size_t first, size_t len)
{
    // The span must lie inside the block, as first and len are not checked. Bytes come from the
    // settings in memory, so an unsaved change in another group stays unsaved unless the span
    // covers it.
    uint8_t b[EEPROM_SENSOR_LENGTH];
    build_image(b);
    if (eeprom_write_block("qordaapp(user parameters)", func, EEPROM_SENSOR_OFFSET + static_cast<off_t>(first),
                           b + first, len) != 0)
        return -1;
    printf("%s: done.\n", func);
    return 0;
}

}  // namespace

// Sets memory and the matching screen variables but writes nothing to the EEPROM; a save must
// follow for the values to last.
void load_factory_sensor_parameters()
{
    sensor_settings = FACTORY_SETTINGS;
    AcceleroVelocityUnit = FACTORY_VELOCITY_UNIT;
    GuiVar_SensorUSOptionsUnitSel = 0;
    GuiVar_EmissivityFactor = static_cast<uint8_t>(sensor_settings.emissivity);
    GuiVar_SensorAcc_VelocityUnitSel = static_cast<uint8_t>(AcceleroVelocityUnit);
}

int load_sensor_parameters()
{
    uint8_t b[EEPROM_SENSOR_LENGTH];
    // A failed read returns before any setting is touched, so the previous values stay in force.
    if (eeprom_read_block(USER_PARAMETER_READ_LINES, __func__, EEPROM_SENSOR_OFFSET, b, sizeof b) != 0)
        return -1;
    SensorSettings& s = sensor_settings;
    s.static_record_time = b[1];
    // The static mixer and filter are fixed here whatever bytes 2 and 3 hold, although saving
    // writes them.
    s.static_mixer = 0;
    s.static_filter = 219;
    s.dynamic_record_time = b[4];
    // Tested before the remaining bytes are decoded, so the zeros of an unwritten block are not
    // taken as settings. This path returns 0 even when the save fails, and skips the range check
    // below.
    if (s.dynamic_record_time == 0) {
        // A block that was never written: every setting takes its factory
        // value and the sensor block is written whole.
        load_factory_user_parameters();
        (void)save_sensor_parameters();
        return 0;
    }
    s.dynamic_sample_rate = b[5];
    s.dynamic_mixer = 0;
    s.dynamic_filter = b[7];
    s.us_fft_value = b[8] + 256 * b[9];
    s.us_fft_filter = b[10];
    s.us_fft_sample_rate = b[11];
    s.us_fft_record_time = b[12];
    s.acc_fft_value = b[13] + 256 * b[14];
    s.acc_fft_filter = b[15];
    s.acc_fft_sample_rate = b[16];
    s.acc_fft_record_time = b[17];
    s.emissivity = b[18];
    s.temperature_unit = b[19];
    s.temperature_family = b[20];
    s.accel_filter = b[21];
    s.accel_record_time = b[22];
    // Fixed like the static filter: byte 23 is written by a save but not read back.
    s.accel_sensitivity = 2;
    s.accel_dynamic_filter = b[24];
    s.accel_dynamic_sample_rate = b[25];
    s.accel_dynamic_record_time = b[26];
    AcceleroVelocityUnit = b[27];
    s.tank_static_time = b[32];
    s.tank_pseudo_dynamic_time = b[33];
    s.tank_dynamic_time = b[34];
    // Must come before the screen variables are set, so that they show the corrected values: a
    // stored emissivity of 0 reaches GuiVar_EmissivityFactor as 100.
    keep_settings_in_range();
    GuiVar_EmissivityFactor = static_cast<uint8_t>(s.emissivity);
    GuiVar_SensorAcc_VelocityUnitSel = static_cast<uint8_t>(AcceleroVelocityUnit);
    GuiVar_SensorUSOptionsUnitSel = 0;
    return 0;
}

// Covers bytes 0 to 36, which takes in the last setting at 34 and two reserved bytes after it.
int save_sensor_parameters() { return write_bytes(__func__, 0, 37); }
int save_sensorStatique_parameters() { return write_bytes(__func__, 1, 3); }
int save_sensorDynamique_parameters() { return write_bytes(__func__, 4, 4); }
// Five bytes, since the FFT value takes two: 8 and 9, then filter, sample rate and record time at
// 10 to 12.
int save_USsensorFFT_parameters() { return write_bytes(__func__, 8, 5); }
int save_ACCsensorFFT_parameters() { return write_bytes(__func__, 13, 5); }
int save_sensorIntTemp_parameters() { return write_bytes(__func__, 18, 3); }
// Writes the same bytes, 18 to 20, as save_sensorIntTemp_parameters: emissivity, temperature unit
// and temperature family.
int save_sensorHumidity_parameters() { return write_bytes(__func__, 18, 3); }
int save_sensorAcceleroSTATIC_parameters() { return write_bytes(__func__, 21, 3); }

int save_sensorAcceleroDYNAMIQUE_parameters()
{
    printf("SAVE ACCELERODYNAMIC1 %d \n\r", sensor_settings.accel_dynamic_record_time);
    printf("SAVE ACCELERODYNAMIC2 %d \n\r", sensor_settings.accel_dynamic_record_time);
    return write_bytes(__func__, 24, 3);
}

int save_sensorAcceleroGENERAL_parameters()
{
    printf("SAVE ACCELEROVELUNIT %d \n\r", AcceleroVelocityUnit);
    // The unit is byte 27 alone; the other four bytes of the span, 28 to 31, are reserved and
    // written as 0.
    return write_bytes(__func__, 27, 5);
}

int save_sensorQVKStatic_parameters()
{
    printf("SAVE ADDR_QVKSTATIQUETIME %d \n\r", sensor_settings.tank_static_time);
    return write_bytes(__func__, 32, 1);
}

int save_sensorQVKPseudoDyn_parameters()
{
    printf("SAVE ADDR_QVKPSEUDODYNAMIQUETIME %d \n\r", sensor_settings.tank_pseudo_dynamic_time);
    return write_bytes(__func__, 33, 1);
}

int save_sensorQVKDyn_parameters()
{
    printf("SAVE ADDR_QVKDYNAMIQUETIME %d \n\r", sensor_settings.tank_dynamic_time);
    return write_bytes(__func__, 34, 1);
}

// Writes the three tank test times at 32 to 34 in one go, together with the reserved bytes 35 and
// 36.
int save_sensorQVK_parameters() { return write_bytes(__func__, 32, 5); }

void SensorParams_Reset()
{
    // Gives zeros, not factory values, so a load must follow before the settings are used: an
    // emissivity of 0, for one, is outside its allowed range. The screen variables and the EEPROM
    // are left alone.
    sensor_settings = SensorSettings{};
    AcceleroVelocityUnit = 0;
}
