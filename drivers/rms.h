// rms.h: the RMS accumulator core of the FPGA.
//
// The core counts the conditioned signal in windows of W samples (W = the
// subsamples field + 1) and keeps 64-bit sums: the squares of the current
// window, the largest window since the last clear ("peak"), the total over
// all completed windows with their count, and the signed sum of the
// current window's samples (DC sum).  This module starts and stops the
// core, reads the sums without tearing (the latch handshake) and turns
// them into volts for the measurement screens (rms_result).
//
// Calling orders: timed measurement: start, record, stop (or stop
// compensated).  Free-running read-out: set up free, then read (or read
// compensated) on each tick, then end free.
//
// State: rms_scale (volts per LSB, from the board's reference voltage:
// 5.0 V, or 4.096 V on the reference variant), the acceleration settle
// counter and the last acceleration root.  The control register is changed
// by read-modify-write of the register itself, one bit per operation.
//
// Errors: the map operation returns 0, -1 (no "/dev/mem", FPGA not
// configured), -100 (mapping failed) or -2 (design too old).  Start and
// free set-up refuse subsamples 0 with -1 and write nothing.  Reads and
// stops return 0, or -1 when the latch never released (the values of the
// last read are handed out all the same, 0 when none was read).  Every
// operation on a core whose window is not mapped returns -1.  No sum ever
// reaches a square root below zero.
#pragma once

#include <cstdint>

// Control register bits (must match the FPGA design).
constexpr uint32_t RMS_DONE = 1u << 0;
constexpr uint32_t RMS_TEST_STROBE = 1u << 1;
constexpr uint32_t RMS_CLEAR = 1u << 2;
constexpr uint32_t RMS_RUN = 1u << 3;
constexpr uint32_t RMS_LATCH = 1u << 4;
constexpr uint32_t RMS_BIT5 = 1u << 5;
constexpr uint32_t RMS_FREE_RUN = 1u << 6;
constexpr uint32_t RMS_TEST_BUSY = 1u << 27;
constexpr int RMS_TEST_POLLS = 101;
constexpr uint32_t RMS_DIGITAL_GAIN_UNITY = 0x10000;
constexpr int RMS_LATCH_ATTEMPTS = 1000;
constexpr int RMS_CLEAR_POLLS = 1001;

[[nodiscard]] int rms_fpgamap();
[[nodiscard]] int rms_fpgaunmap();

void rms_set_reference_voltage(float volts);
// The reference of the board variant (core/boardvariant.h) through
// rms_set_reference_voltage: 4.096 V on the reference variant, else 5.0 V.
// The start-up calls it once it has decided the variant.
void rms_setup_reference();
float rms_get_scale();
[[nodiscard]] int rms_set_digital_gain(uint32_t gain);

[[nodiscard]] int rms_start_measurement_hardware(uint32_t subsamples);
[[nodiscard]] int rms_stop_measurement_hardware(float* peak, float* max, float* current, float* total);
[[nodiscard]] int rms_stop_measurement_hardware_compensated(float* peak, float* max, float* current, float* total,
                                                            float* dc);
[[nodiscard]] int rms_setup_free_measurement_hardware(uint32_t subsamples);
[[nodiscard]] int rms_read_measurement_hardware(float* max, float* current);
[[nodiscard]] int rms_read_measurement_hardware_compensated(float* max, float* current, float* dc);
[[nodiscard]] int rms_end_free_measurement_hardware(float* max, float* current);
[[nodiscard]] int rms_read_total_measurement_hardware_compensated(float* max, float* current, float* total, float* dc);
[[nodiscard]] int rms_clear_accumulators();
void rms_reset_wait_counter();
[[nodiscard]] int rms_read_acceleration_hardware(float* acceleration, float* velocity);
// Feeds twelve known samples through the test input in windows of
// subsamples + 1 and stops; 0, or -1 (subsamples 0, or a test input that
// the core never took: "TIMEOUT!").
[[nodiscard]] int rms_selftest(uint32_t subsamples);

// The RMS core's client as at power-on: unmapped, the 5 V reference's
// scale, no wait counted, no acceleration.
void Rms_Reset();
