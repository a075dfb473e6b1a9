// headphone.h: the headphone core of the FPGA.
//
// The core forwards 16-bit command words to the headphone amplifier and
// plays the demodulated signal at a selectable rate.  One register (0x084)
// carries the enable bit, the send strobe, the rate divider, the ready
// status and the command word.  Words in use: 0x0304 and 0x0221 at
// start-up, 0x0200 mute, 0x023F - volume for a volume of 0 to 63.
//
// State: a working copy of the register, reloaded from the register
// before each change.
//
// Errors: the map operation returns 0, -1 (no "/dev/mem"), -2 (mapping
// failed), -3 (FPGA not configured) or -4 (design too old).  update_mode
// always completes its sequence; it returns -1 when either wait timed out
// (the word may then not have reached the amplifier), else 0.
#pragma once

#include <cstdint>

// Register bits (must match the FPGA design).
constexpr uint32_t HEADPHONE_ENABLE = 1u << 0;
constexpr uint32_t HEADPHONE_SEND = 1u << 1;
constexpr int HEADPHONE_DIVIDER_SHIFT = 4;
constexpr uint32_t HEADPHONE_DIVIDER_MASK = 0xFu << HEADPHONE_DIVIDER_SHIFT;
constexpr uint32_t HEADPHONE_READY = 1u << 8;
constexpr int HEADPHONE_READY_READS = 101;
constexpr int HEADPHONE_TAKEN_READS = 100000;
constexpr int HEADPHONE_BASE_RATE = 32000;

constexpr uint32_t HEADPHONE_MODE_INIT1 = 0x0304;
constexpr uint32_t HEADPHONE_MODE_INIT2 = 0x0221;
constexpr uint32_t HEADPHONE_MODE_MUTE = 0x0200;

[[nodiscard]] int headphone_fpgamap();
[[nodiscard]] int headphone_fpgaunmap();
[[nodiscard]] int update_mode(uint32_t mode);
// Rate divider = max(0, 32000 / rate - 1); a rate of 0 or below, or one
// whose divider does not fit the four bits (1882 Hz and below), is refused
// with "No valid sample rate %d!\n" and -1, nothing written.
[[nodiscard]] int headphone_set_samplerate(int rate);
void headphone_disable();
