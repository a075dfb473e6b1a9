// i2c.h: the two-wire bus master of the FPGA and its three-way multiplexer
// (line A socket 2, line B socket 3, the internal infrared thermometer).
//
// One 32-bit register at offset 0x0F4 of the FPGA window drives it; every
// operation reads the register into a shadow, changes bits and writes the
// shadow back.  Normal-speed writes clear bits 16-31 (status and slow clock);
// the slow operations set bit 16 in every write.  Byte transfers poll the
// done bit a bounded number of times.
//
// i2c_result: 0 acknowledged, 1 not acknowledged, -1 the state machine did
// not finish in time.  While the window is not mapped every operation is
// refused without touching a register: -1, and the conditions do nothing.
#pragma once

#include <cstdint>

// Bus register (must match the FPGA core).
constexpr uint32_t I2C_REG = 0x0F4;
constexpr uint32_t I2C_ENABLE = 1u << 0;
constexpr uint32_t I2C_START = 1u << 1;
constexpr uint32_t I2C_STOP = 1u << 2;
constexpr uint32_t I2C_SEND = 1u << 3;
constexpr uint32_t I2C_RECEIVE_ACK = 1u << 4;
constexpr uint32_t I2C_RECEIVE_NACK = 1u << 5;
constexpr uint32_t I2C_MUX_B = 1u << 6;
constexpr uint32_t I2C_MUX_IR = 1u << 7;
constexpr uint32_t I2C_DONE = 1u << 16;  // read: done; write: slow clock
constexpr uint32_t I2C_SLOW = 1u << 16;
constexpr uint32_t I2C_NACK = 1u << 20;

// Devices of the addressed transactions.
constexpr int I2C_DEVICE_INFRARED = 1;
constexpr int I2C_DEVICE_MEMORY = 2;
constexpr int I2C_DEVICE_EXPANDER = 3;

// Multiplexer channels.
constexpr int I2C_CHANNEL_A = 2, I2C_CHANNEL_B = 3, I2C_CHANNEL_INFRARED = 4;

extern int i2c_verbose;

[[nodiscard]] int i2c_fpgamap();
[[nodiscard]] int i2c_fpgaunmap();
[[nodiscard]] int mux_selection(int channel);

[[nodiscard]] int i2c_send_byte(uint8_t byte);
[[nodiscard]] int i2c_send_byte_slow(uint8_t byte);
[[nodiscard]] int i2c_receive_byte(uint8_t* byte, int ack);
[[nodiscard]] int i2c_receive_byte_slow(uint8_t* byte, int ack);
[[nodiscard]] int i2c_receive_byte_ack(uint8_t* byte);
[[nodiscard]] int i2c_receive_byte_nack(uint8_t* byte);
[[nodiscard]] int i2c_receive_byte_slow_ack(uint8_t* byte);
[[nodiscard]] int i2c_receive_byte_slow_nack(uint8_t* byte);
void i2c_start_condition();
void i2c_stop_condition();
void i2c_transmission_start();

[[nodiscard]] int i2c_raw_read_bytes(int device, uint8_t* buffer, int length, int address);
[[nodiscard]] int i2c_raw_write_bytes(int device, const uint8_t* buffer, int length, int address);
[[nodiscard]] int i2c_read_bytes(int device, uint8_t* buffer, int length, int address);
[[nodiscard]] int i2c_write_bytes(int device, const uint8_t* buffer, int length, int address);
[[nodiscard]] int i2c_write_byte(int device, uint8_t data, int address);
[[nodiscard]] int i2c_read_byte(int device, uint8_t* data, int address);

// The bus master's client as at power-on: unmapped, its shadow 0, quiet.
void I2c_Reset();
