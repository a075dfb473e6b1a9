// dcadc.h: the slow DC converter of the board.
//
// A state machine of the FPGA drives it: it measures the identification
// resistors of the external sockets, the accelerometer supply, the
// mass-flow and sonar outputs and the trigger input, one of eleven inputs
// at a time through a multiplexer code.  Conversions are started by hand
// and polled; the raw result is turned into volts (every result doubled)
// and, for the sockets, into a resistance.
//
// Results: 0; -1 a data-ready time-out or an unknown input or socket; -3 a
// busy time-out.  While the window is not mapped every operation is refused
// with -1, without a message and without touching a register.
#pragma once

#include <cstdint>

// Registers of the window (must match the FPGA design).
constexpr uint32_t DCADC_REG_MODE = 0x020;
constexpr uint32_t DCADC_REG_COMMAND = 0x024;  // read: status
constexpr uint32_t DCADC_REG_RESULT = 0x028;
constexpr uint32_t DCADC_REG_MUX = 0x02C;
constexpr uint32_t DCADC_BUSY = 1u << 31;
constexpr uint32_t DCADC_NOT_READY = 1u << 30;

// Commands (must match the FPGA design).
constexpr uint32_t DCADC_CMD_RESET = 0xFF;
constexpr uint32_t DCADC_CMD_CALIBRATE_1 = 0xC20;
constexpr uint32_t DCADC_CMD_CALIBRATE_2 = 0x4410;
constexpr uint32_t DCADC_CMD_CONVERT_AN1 = 0x38;
constexpr uint32_t DCADC_CMD_CONVERT_AN2 = 0x39;

constexpr float DCADC_VOLTS_PER_LSB = 7.629627e-5f;  // 2.5 / 32767

[[nodiscard]] int dcadc_fpgamap();
[[nodiscard]] int dcadc_fpgaunmap();
[[nodiscard]] int dcadc_select_channel(uint32_t input);
[[nodiscard]] int dcadc_manual_readdata(int32_t* raw);
[[nodiscard]] int dcadc_manual_readdata_repeat(int n, int32_t* raw);
[[nodiscard]] int dcadc_measure_sensor_resistor(int socket, float* ohms);
[[nodiscard]] int dcadc_measure_channel_voltage(int input, float* volts);
[[nodiscard]] int dcadc_selfcalibration();
[[nodiscard]] int dcadc_reset();

// The converter's client as at power-on: unmapped, on its second input,
// no trace.
void Dcadc_Reset();
