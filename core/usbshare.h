// usbshare.h: who owns the instrument's storage.
//
// The companion tools that lend the storage to a PC over USB send SIGUSR2
// when the PC takes it and SIGUSR1 when the instrument has it alone again;
// the handlers only store the flag (set_usb_alone, signal-safe).  The
// 200 ms check (app/usbcheck.h) turns the flag into the database access
// mode and sets usb_mode while the storage is lent; the automatic
// power-down is suspended while usb_mode is set, apart from the user's
// power-down setting, which never changes for it.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> usb_alone_flag;  // 1 the instrument alone (start), 0 shared with the PC
extern uint32_t usb_mode;  // 1 while the check has lent the storage
extern int usb_debug_level;  // above 0: USB_statut prints the flag

// Async-signal-safe.
void set_usb_alone(uint8_t value);
// The flag; the route tree rebuilds its list while it is 0.
uint8_t USB_statut();
// The power-down suspended while the storage is lent.
bool usb_powerdown_suspended();

void UsbShare_Reset();
