// usbcheck.h: the 200 ms storage-sharing check on timer slot 14, armed at
// start-up.
//
// The storage taken by the PC (flag 0) and not yet lent: usb_mode 1, the
// automatic power-down suspended, "USB ON", access mode 2 (a connection per
// database operation) and the shared connection closed.  Given back (flag
// 1) while lent: the power-down as the user set it, usb_mode 0, access mode
// 0, "USB OFF" and the shared connection opened on activeDbPath again.  A
// lend and a return both between two checks change nothing.
#pragma once

#include <cstdint>

constexpr uint32_t USB_CHECK_PERIOD_MS = 200;

void usb_check_statut();
