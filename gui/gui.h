// gui.h: the main loop and key input.
//
// open_gui runs the instrument until its exit flag is set.  Each pass
// serves the TCP command server, runs the fired timer slots and reads at
// most one 8-byte key record without waiting; the key goes to the
// dispatcher of its code, which switches on the screen on show.  Loops of
// other screens read keys through key_press_check, which dispatches without
// the key-enable mask and without a redraw.
//
// State shared with the rest of the program (the signal handlers set the
// exit flag, screens set the key lock and narrow the key-enable mask).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/exitflag.h"  // exit_flag: the process frame's, read by the loops here

// The record of the keypad device (must match the driver).
struct KeyEvent {
    uint32_t code;
    uint32_t timestamp;  // the driver's; printed only in debug lines
};
static_assert(sizeof(KeyEvent) == 8);

// Key codes of the keypad device.
enum KeyCode : uint32_t {
    KEY_F1 = 1,
    KEY_F2 = 2,
    KEY_F3 = 3,
    KEY_SAVE = 4,
    KEY_MEASURE = 5,
    KEY_UP = 6,
    KEY_DOWN = 7,
    KEY_LEFT = 8,
    KEY_RIGHT = 9,
    KEY_ENTER = 10,
    KEY_BACKLIGHT = 11,
    KEY_ON = 12,
    KEY_PLUG_FIRST = 0x10,
    KEY_PLUG_LAST = 0x14,
    KEY_RELEASE_FIRST = 0x80,
    KEY_RELEASE_LAST = 0x8F,
    KEY_F3_UP = 0x83,
    KEY_SAVE_UP = 0x84,
    KEY_MEASURE_UP = 0x85,
    KEY_UNPLUG_FIRST = 0x90,
    KEY_UNPLUG_LAST = 0x94,
};

// Bits of the key-enable mask.
constexpr uint32_t KEYMASK_F1 = 1, KEYMASK_F2 = 2, KEYMASK_F3 = 4, KEYMASK_SAVE = 8, KEYMASK_MEASURE = 16,
                   KEYMASK_UP = 32, KEYMASK_DOWN = 64, KEYMASK_LEFT = 128, KEYMASK_RIGHT = 256, KEYMASK_ENTER = 512,
                   KEYMASK_ON = 1024, KEYMASK_ALL = 0xFFF;

// ExitReason: what open_gui returns.
enum ExitReason : uint32_t {
    EXIT_NO_POWEROFF = 0,  // SIGINT, SIGQUIT, or an exit flag without a reason
    EXIT_OPERATOR = 1,  // confirmed shutdown request
    EXIT_AUTO_POWERDOWN = 2,
    EXIT_BATTERY_EMPTY = 3,
    EXIT_DEVICE_FAILED = 4,
};

extern uint32_t exit_reason;
extern int32_t exit_confirm;  // the shutdown request is armed
extern uint32_t key_lock;
extern uint32_t key_enable_mask;
extern uint32_t connection_bits;

// The screen the main loop shows first when no start-up notice is due:
// the operator logon, which opens the start screen.  Null leaves the
// screen clear (the frame's own tests start from a clear screen).
extern void (*gui_first_screen)();
// The logon first, as at power-on.
void Screens_ResetFirstScreen();
// Served first in every pass of the main loop (the command server, once
// it listens); null: nothing.
extern void (*gui_loop_service)();

uint32_t open_gui();
// Reads and serves one waiting key record: 1 when a key was served, 0 when
// none was waiting, the key lock or the shutdown request took it, or its
// code is unknown.
int key_press_check();
int key_press_check_key(uint32_t code);
// Reads one waiting key record without serving it (the key lock set during
// the read, the backlight re-applied when a record came): its code, or -1
// when none was waiting.
int64_t key_press_read();
void Gui_PowerOnDownRequest(int wantsToExit);

void init_gui();
// The main loop's state back to power-on: no exit asked, no request armed,
// no key lock, every key masked, nothing plugged, no answer.
void Gui_ResetState();
void Gui_DisableAllKeys();
void Gui_EnableAllKeys();
void Gui_SetEnabledKeys(uint32_t mask);
int Gui_IsKeyEnabled(uint32_t mask);
void Gui_ConnectionPlugged(uint32_t bit);
void Gui_ConnectionUnplugged(uint32_t bit);

// Set to 1 by every F2 (yes) and every Enter (no) before the dispatch;
// the question boxes clear them and wait for one.
extern uint32_t questionYes;
extern uint32_t questionNo;

// Key dispatchers by screen.
void Gui_HandleBtnEnterDown();
void Gui_HandleBtnSaveDown();
void Gui_HandleBtnSaveUp();
void Gui_HandleBtnMeasureDown();
void Gui_HandleBtnMeasureUp();
void Gui_HandleBtnArrowUpDown();
void Gui_HandleBtnArrowDownDown();
void Gui_HandleBtnArrowLeftDown();
void Gui_HandleBtnArrowRightDown();
void Gui_HandleBtnFuction1Down();
void Gui_HandleBtnFuction2Down();
void Gui_HandleBtnFuction3Down();
void Gui_HandleBtnFuction3Up();
void Gui_HandleBtnPowerOnDown();
