// keyboard.h: the keypad device client.
//
// Holds the first descriptor of "/dev/keyboard" (read-write, blocking) for
// the driver's properties record; the main loop reads the key records
// through a non-blocking descriptor of its own.  The recording loop passes
// the properties back after every recording.
#pragma once

#include <cstdint>

// The driver's properties record: its fields are the driver's own and the
// program reads none of them (16 bytes, must match the driver).
struct KeypadProperties {
    uint32_t words[4];
};
static_assert(sizeof(KeypadProperties) == 16);

constexpr long KEYPAD_GET_PROPERTIES = -100;
constexpr long KEYPAD_REFRESH_PROPERTIES = -102;

[[nodiscard]] int keyboard_open();
void keyboard_refresh_properties();
void keyboard_close();
