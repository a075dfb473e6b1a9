// analogcontrol.h: the analog configuration register of the front end.
//
// One FPGA register (analogcfg, offset 0x01C) switches the amplifier
// stages, the sockets' supplies, the accelerometer supplies, the clock-line
// pull-downs, the capacitor bypass, the DC amplifier, the tachometer's
// comparator and the DC converter's reset.  The FPGA shifts a written value
// out to the hardware and shows bit 29 busy meanwhile.
//
// State: a long-lived shadow of the register, loaded when the window is
// mapped (every map reloads it); from then on the shadow is the system's
// view of the switches.  A write changes one bit of the shadow, polls the
// busy bit (one read, then up to 3000 polls), writes the whole shadow and
// reads it back, comparing bits 0-15.  A register that stays busy is a
// fault of the board: the write is skipped and the main loop's exit flag
// is set (exit code 0, no power-off).
//
// Errors: the map operation returns 0, -1 (no "/dev/mem", or the FPGA is
// not configured) or -2 (design version too old); a failed mapping ends the
// process with code 1.  Bit writes return 0, or -1 when the register stayed
// busy and nothing was written.
#pragma once

#include <cstdint>

// Bits of analogcfg (must match the FPGA design); 1 means the state named.
constexpr int ANALOG_BIT_BYPASS_CAPS = 0;  // on
constexpr int ANALOG_BIT_DC_PULL_UP = 1;  // on
constexpr int ANALOG_BIT_LASER = 2;  // off
constexpr int ANALOG_BIT_SENSOR1_STAGE1 = 3;  // first stage amplifier off
constexpr int ANALOG_BIT_SENSOR2_STAGE1 = 4;
constexpr int ANALOG_BIT_SENSOR3_STAGE1 = 5;
constexpr int ANALOG_BIT_DC_AMPLIFIER = 6;  // on
constexpr int ANALOG_BIT_RPM_OPTO = 7;  // comparator on
constexpr int ANALOG_BIT_5V_ENABLE = 8;  // off
constexpr int ANALOG_BIT_5V_SYNC = 9;  // burst
constexpr int ANALOG_BIT_ACCEL_HV_SUPPLY = 10;  // on
constexpr int ANALOG_BIT_SENSOR2_5V = 11;  // off
constexpr int ANALOG_BIT_SENSOR3_5V = 12;  // off
constexpr int ANALOG_BIT_ACCEL2_SUPPLY = 13;  // off
constexpr int ANALOG_BIT_ACCEL3_SUPPLY = 14;  // off
constexpr int ANALOG_BIT_SENSOR2_SCK_PULLDOWN = 15;  // on
constexpr int ANALOG_BIT_SENSOR3_SCK_PULLDOWN = 16;  // on
constexpr int ANALOG_BIT_DCADC_RESET = 17;  // reset off
constexpr uint32_t ANALOG_BUSY = 1u << 29;
constexpr int ANALOG_BUSY_POLLS = 3000;

[[nodiscard]] int analogcontrol_fpgamap();
[[nodiscard]] int analogcontrol_fpgaunmap();

[[nodiscard]] int analogcontrol_set_bit(int bit);
[[nodiscard]] int analogcontrol_clear_bit(int bit);
[[nodiscard]] int analogcontrol_set_first_stage_amplifiers(int off1, int off2, int off3);
// Register 0x060: on nonzero clears bit 12, zero sets it.
void analogcontrol_write_reg60_bit12(int on);
void analogcontrol_print();

uint32_t analogcontrol_shadow();
uint32_t analogcontrol_last_read();

// The named switches: one bit each, or the three first-stage amplifiers.
[[nodiscard]] int analogcontrol_rpm_opto_clear();
[[nodiscard]] int analogcontrol_rpm_opto_set();
[[nodiscard]] int analogcontrol_sensor2_sck_pulldown_on();
[[nodiscard]] int analogcontrol_sensor2_sck_pulldown_off();
[[nodiscard]] int analogcontrol_sensor3_sck_pulldown_on();
[[nodiscard]] int analogcontrol_sensor3_sck_pulldown_off();
[[nodiscard]] int analogcontrol_select_sensor1_amplifier();
[[nodiscard]] int analogcontrol_select_sensor2_amplifier();
[[nodiscard]] int analogcontrol_select_sensor3_amplifier();
[[nodiscard]] int analogcontrol_first_stage_amplifiers_off();
[[nodiscard]] int analogcontrol_5v_enable_on();
[[nodiscard]] int analogcontrol_dcadc_reset_on();
[[nodiscard]] int analogcontrol_dcadc_reset_off();
[[nodiscard]] int analogcontrol_sensor2_5v_on();
[[nodiscard]] int analogcontrol_sensor2_5v_off();
[[nodiscard]] int analogcontrol_sensor3_5v_on();
[[nodiscard]] int analogcontrol_sensor3_5v_off();
[[nodiscard]] int analogcontrol_accelerometer_hv_supply_off();
[[nodiscard]] int analogcontrol_accelerometer_hv_supply_on();
[[nodiscard]] int analogcontrol_accelerometer2_supply_on();
[[nodiscard]] int analogcontrol_accelerometer2_supply_off();
[[nodiscard]] int analogcontrol_accelerometer3_supply_on();
[[nodiscard]] int analogcontrol_accelerometer3_supply_off();
[[nodiscard]] int analogcontrol_bypass_caps_on();
[[nodiscard]] int analogcontrol_bypass_caps_off();
[[nodiscard]] int analogcontrol_dc_amplifier_on();
[[nodiscard]] int analogcontrol_dc_amplifier_off();

// The register's client as at power-on: unmapped, its shadow and last
// read 0.
void AnalogControl_Reset();
