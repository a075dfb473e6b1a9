// kbled.h: the RGB key LED of the keypad, one register of the FPGA window
// reached through a mapping of its own.
//
// Register 0x0EC (must match the FPGA): bits 31..24 red, 23..16 blue,
// 15..8 green (the colour writes always set bit 8), 7..0 zero.  Channels
// are active-low: 255 dark, 0 full brightness.  The intensity presets
// drive their channels with (255 - 2n) mod 256: n = 0 dark, 127 nearly
// full, larger n wrap.
//
// Which colour means what is the callers' choice (alarm results, read-outs,
// the lubrication assistant).  Until the window is mapped every LED
// function does nothing.
#pragma once

#include <cstdint>

constexpr uint32_t KBLED_REGISTER = 0x0EC;

[[nodiscard]] int kbled_fpgamap();
[[nodiscard]] int kbled_fpgaunmap();
void kbled_write_rgb(uint32_t red, uint32_t green, uint32_t blue);
void kbled_set_red(int n);
void kbled_set_green(int n);
void kbled_set_blue(int n);
void kbled_set_cyan(int n);
void kbled_set_magenta(int n);
void kbled_set_yellow(int n);
void kbled_set_white(int n);
void kbled_set_orange();
void kbled_off();
void kbled_set_red_value(uint32_t value);
void kbled_set_green_value(uint32_t value);
void kbled_set_blue_value(uint32_t value);
void kbled_test_sweep();
void kbled_hook();
