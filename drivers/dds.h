// dds.h: the mixer oscillator ("/dev/dds") and the mixer switches.
//
// Ultrasound is made audible by mixing it with a local oscillator, a
// direct digital synthesiser in the FPGA with a kernel driver.  Its
// frequency word, control word, clip level and compensation travel in the
// driver's properties record (dds_properties); two window registers choose
// the digital or the analog mixer (0x314) and flag the variable-mixer
// setting (0x31C).
//
// Every setter fetches the record (0x10), changes one field and sends it
// (0x20 frequency and control, 0x30 clip level, 0x40 compensation); the
// copy keeps the changed field when a request fails.
//
// Tuning value = Hz x 2^26 / 65536000 in double, truncated: 1024 steps per
// kHz.  A frequency change keeps only the tuning value, so the digital
// mixer choice is carried by register 0x314.
//
// Errors: 0, or the failing request's code after perror.  The open returns
// -1 (no device, FPGA not configured, status other than 202 "present") or
// -2 (design too old); a failed mapping ends the process with code 1.
#pragma once

#include <cstddef>
#include <cstdint>

// Requests of "/dev/dds" (must match the driver).
constexpr long DDS_GET_PROPERTIES = 0x10;
constexpr long DDS_SET_FREQUENCY_CONTROL = 0x20;
constexpr long DDS_SET_CLIP_LEVEL = 0x30;
constexpr long DDS_SET_COMPENSATION = 0x40;

constexpr int16_t DDS_STATUS_PRESENT = 202;
constexpr int16_t DDS_STATUS_CORE_NOT_FOUND = 201;
constexpr int16_t DDS_STATUS_NO_MIXER_MEMORY = 200;
constexpr uint32_t DDS_DIGITAL_MIXER_ENABLE = 1u << 31;

// The driver's record (must match the driver, little-endian).
struct dds_properties_t {
    uint32_t dds_frequency_word;  // 0x00, bits 0-27 tuning, bit 31 digital mixer enable
    uint32_t control;  // 0x04
    uint32_t clip_level;  // 0x08
    uint32_t compensation;  // 0x0C
    int16_t driver_version;  // 0x10, shown v / 100 "." v % 100
    int16_t status;  // 0x12
    int32_t fpga_version;  // 0x14, shown v / 256 "." v % 256
};
static_assert(sizeof(dds_properties_t) == 24, "dds properties must match the driver");
static_assert(offsetof(dds_properties_t, status) == 0x12);
static_assert(offsetof(dds_properties_t, fpga_version) == 0x14);

extern dds_properties_t dds_properties;

[[nodiscard]] int dds_fpgamap();
[[nodiscard]] int dds_close();

uint32_t dds_tuning_value(int hz);
[[nodiscard]] int dds_set_control(uint32_t value);
[[nodiscard]] int dds_set_frequency(int hz);
[[nodiscard]] int dds_set_digital_mixer(int on);
[[nodiscard]] int dds_set_clip_level(uint32_t value);
[[nodiscard]] int dds_set_compensation(uint32_t value);
void dds_reg31c_set();
void dds_reg31c_clear();
[[nodiscard]] int dds_print_properties();
void dds_print_error(int16_t status);

// The oscillator's client as at power-on: closed, its properties 0.
void Dds_Reset();
