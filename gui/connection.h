// connection.h: the connection change report (menu 15).
//
// The keypad reports the plugging and unplugging of five connections; the
// dispatcher keeps one bit per connection in connection_bits and calls
// ReportConnectionChange, which leaves the measurement screen on show (the
// ultrasound, internal temperature or speed screen, through its record's
// leave routine), shows for one second a line per connection ("Logged on"
// or "Not connected") and then, on the one-shot slot
// EVENT_CONNECTION_RETURN, opens the start screen (the internal sensor's
// ultrasound screen).  A second change within the second shows the report
// again with the new bits and restarts the second.
#pragma once

#include "gui/screen.h"

extern const ScreenRecord connection_status_screen;

void ReportConnectionChange();
void ReturnConnectionEvent();
