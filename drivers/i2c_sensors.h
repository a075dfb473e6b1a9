// i2c_sensors.h: the sensors behind the two-wire bus master: the MLX90614
// infrared thermometer, the SHT11 humidity and temperature sensor, the
// thermocouple interface (a 24-bit converter read on the slow clock, its
// settings in the sensor memory) and the IO expander of a switch box or a
// contact probe.  The caller selects the multiplexer line first where an
// operation does not.
//
// Results: 0, or the first failure of the bus (an i2c_result); -2 for a
// humidity reading whose checksum does not match.
#pragma once

#include <cstdint>

extern int i2c_sensors_verbose;

[[nodiscard]] int read_temperature_MLX90614(float* temperature);
[[nodiscard]] int read_humidity_SHT11(int channel, float* humidity, uint32_t* raw);
[[nodiscard]] int read_temperature_SHT11(int channel, float* temperature);
uint8_t sht11_crc8(uint8_t command, const uint8_t* data, int count);
[[nodiscard]] int read_thermocouple_settings(uint8_t* offset, uint8_t* calibrated, uint8_t* type);
[[nodiscard]] int read_thermocouple_data(int channel, int32_t* board_temperature, int32_t* input_microvolts);
[[nodiscard]] int setup_thermocouple(int channel);
[[nodiscard]] int set_switchbox(uint8_t value);
[[nodiscard]] int set_contact_probe(uint8_t value);
[[nodiscard]] int test_24c02(int count, int address);
