// sensorparams.h: the acquisition settings of every measurement mode and
// their 37-byte block at EEPROM offset 372.
//
// One byte per setting (the low byte of the value in memory) but the two
// 16-bit FFT values, stored low byte first.  Unlike the user block this one
// is written piece by piece: each settings page saves only its own
// sub-block; the whole block is written by the factory flash, the factory
// restore and the load fallback (a stored dynamic record time of 0).
//
// Bytes (must match the stored layout):
//   0 reserved  1..3 static: record time, mixer, filter  4..7 dynamic:
//   record time, sample rate kHz, mixer, filter  8..9 ultrasound FFT value
//   10..12 its filter, sample rate, time  13..14 accelerometer FFT value
//   15..17 its filter, sample rate, time  18 emissivity %  19 temperature
//   unit  20 scale family  21..23 accelerometer read-out: filter, record
//   time, sensitivity  24..26 timed accelerometer: filter, sample rate
//   (low byte), record time  27 velocity unit  28..31 reserved
//   32..34 tank test: static, pseudo-dynamic, dynamic time  35..36 reserved
//
// A stored setting that the settings pages cannot set (a record time above
// 80 s, a sample rate other than 4, 8, 16, 32, 64 or 128 kHz, an emissivity
// outside 1..100,
// a unit or scale family the screens do not know) loads as its factory
// value, with a line that names it.
//
// A load also sets the GUI copies: the emissivity (GuiVar_EmissivityFactor),
// the velocity unit (GuiVar_SensorAcc_VelocityUnitSel) and the free-running
// recording selector (GuiVar_SensorUSOptionsUnitSel, 0 after every load).
#pragma once

#include <cstdint>

struct SensorSettings {
    int32_t static_record_time, static_mixer, static_filter;
    int32_t dynamic_record_time, dynamic_sample_rate, dynamic_mixer, dynamic_filter;
    int32_t us_fft_value, us_fft_filter, us_fft_sample_rate, us_fft_record_time;
    int32_t acc_fft_value, acc_fft_filter, acc_fft_sample_rate, acc_fft_record_time;
    int32_t emissivity, temperature_unit, temperature_family;
    int32_t accel_filter, accel_record_time, accel_sensitivity;
    int32_t accel_dynamic_filter, accel_dynamic_sample_rate, accel_dynamic_record_time;
    int32_t tank_static_time, tank_pseudo_dynamic_time, tank_dynamic_time;
};
extern SensorSettings sensor_settings;
extern int32_t AcceleroVelocityUnit;  // 0 inch/s, 1 mm/s

[[nodiscard]] int load_sensor_parameters();
// Whether the settings pages can give the setting the value (the record
// times, the sample rates in kHz, the emissivity, the temperature unit and
// family); true for a setting they do not limit.
bool SensorSettings_CanSet(int32_t SensorSettings::*field, int32_t value);
void load_factory_sensor_parameters();
[[nodiscard]] int save_sensor_parameters();
[[nodiscard]] int save_sensorStatique_parameters();
[[nodiscard]] int save_sensorDynamique_parameters();
[[nodiscard]] int save_USsensorFFT_parameters();
[[nodiscard]] int save_ACCsensorFFT_parameters();
[[nodiscard]] int save_sensorIntTemp_parameters();
[[nodiscard]] int save_sensorHumidity_parameters();  // the humidity page's entry, same bytes
[[nodiscard]] int save_sensorAcceleroSTATIC_parameters();
[[nodiscard]] int save_sensorAcceleroDYNAMIQUE_parameters();
[[nodiscard]] int save_sensorAcceleroGENERAL_parameters();
[[nodiscard]] int save_sensorQVKStatic_parameters();
[[nodiscard]] int save_sensorQVKPseudoDyn_parameters();
[[nodiscard]] int save_sensorQVKDyn_parameters();
[[nodiscard]] int save_sensorQVK_parameters();

// The sensor settings as at power-on, before the block is loaded.
void SensorParams_Reset();
