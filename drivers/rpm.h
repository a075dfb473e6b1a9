// rpm.h: the tachometer core and the internal speed sensor.
//
// A kernel driver ("/dev/rpm") switches the sensor on and off (word 1 of
// its record, passed with request 4); the FPGA counts the sensor's period:
// the configuration register 0x0F0 starts and stops the counter (bit 0) and
// holds a setting in bits 8-15 (50 while the speed screen runs, 63
// otherwise); the value register 0x0FC holds a counter of new periods in
// bits 27-31 and the last period in units of 100 ns in bits 0-26.
#pragma once

#include <cstdint>

constexpr uint32_t RPM_REG_CFG = 0x0F0;
constexpr uint32_t RPM_REG_VALUE = 0x0FC;
constexpr long RPM_TRANSFER_PROPERTIES = 4;
constexpr uint32_t RPM_FIELD_SPEED_SCREEN = 50;
constexpr uint32_t RPM_FIELD_IDLE = 63;

// The driver's record; word 1 is the sensor switch (16 bytes, must match
// the driver).
struct rpm_properties_t {
    uint32_t words[4];
};
static_assert(sizeof(rpm_properties_t) == 16);

extern int rpm_sensor_off;  // 1 while the sensor is switched off

[[nodiscard]] int rpm_fpgamap();
[[nodiscard]] int rpm_fpgaunmap();
[[nodiscard]] int rpm_switch_on();
[[nodiscard]] int rpm_switch_off();
[[nodiscard]] int rpm_transfer_properties();
void rpm_print_error(int code);
void rpm_start();
void rpm_stop();
void rpm_set_cfg_bit(int bit);
void rpm_clear_cfg_bit(int bit);
void rpm_set_cfg_field(uint32_t value);
uint32_t rpm_read_value();
// Revolutions per minute of a period in units of 100 ns.
double rpm_from_period(uint32_t period);

// The core's client as at power-on: not mapped, the sensor's supply off.
// Closes a mapping still held.
void Rpm_Reset();
