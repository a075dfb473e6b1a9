// userparams.h: the user settings and their 23-byte block at EEPROM
// offset 120.
//
// The settings live here as plain module variables.  The settings screens
// edit copies of them (the GUI variables of the display engine); the values
// go back into the memory only at shutdown (save_gui_parameters) and when
// the factory settings are restored.
//
// Block bytes (one unsigned byte each, the low byte of the setting; must
// match the stored layout):
//   0 reserved (0)   1 Language   2 TimeFormat   3 Contrast   4 Backlight
//   5 AutoPowerDown  6..9 gateway, last octet first  10..13 LAN address,
//   last octet first  14 LanEnabled  15 standard ultrasound amplification
//   16 menu style  17 trigger level (low byte)  18..21 reserved (0)
//   22 a stored value that nothing else reads (0 loads as 10)
//
// A stored setting outside what the settings screens can set (language
// 0..10, format 0..5, contrast 0..100, backlight 10..100, power-down
// 0..100 minutes, LAN 0 or 1, trigger level 1..99) loads as its factory
// value, with a line that names it.
//
// The block is written at shutdown only when this run may: it loaded the
// block, wrote it itself (factory flash or restore), or found a memory of
// a newer layout.  A run whose devices failed or whose load failed keeps
// the stored settings, rather than writing values it never read.
//
// load_gui_parameters copies the settings into the GUI variables that the
// settings screens edit (and selects the language), and hands the network
// settings to the network set-up (network_config); save_gui_parameters
// takes the GUI variables back before it writes the block.
#pragma once

#include <cstdint>

extern int32_t Language;  // language index 0..10
extern int32_t TimeFormat;  // date and time format 0..5
extern int32_t Contrast;  // LCD contrast, percent
extern int32_t Backlight;  // backlight time
extern int32_t AutoPowerDown;  // minutes
extern int32_t LanEnabled;  // 0 off, 1 on
extern uint8_t lan_address[4];  // a.b.c.d, first octet first
extern uint8_t lan_gateway[4];  // a.b.c.d, first octet first
extern int32_t user_standard_amp;  // standard ultrasound amplification, dB
extern uint8_t user_menu_style;  // 0 text menus, otherwise icon menus
extern int16_t user_trigger_level;  // triggered recording level 1..99
extern int32_t user_byte22;  // stored and loaded, read by nothing else

[[nodiscard]] int load_user_parameters();
[[nodiscard]] int save_user_parameters();
void load_gui_parameters(int flag);
[[nodiscard]] int save_gui_parameters();
void load_factory_user_parameters();
void dump_gui_parameters();
void dump_parameters();

// A memory of a newer layout takes the user block of this layout at
// shutdown (see above).
void user_parameters_allow_save();
bool user_parameters_may_save();

// The user settings as at power-on, before the block is loaded.
void UserParams_Reset();
