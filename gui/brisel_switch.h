// brisel_switch.h: the switch into and out of the hatch test mode.
//
// Switch_Mode_Brisel(1) outside the mode enters it: the shared connection
// moves to the hatch test database "/home/brisel.db" (opened only while the
// instrument owns the storage), the trigger level becomes 25 and the
// free-running settings 0, 0, 211, the hatch device information row is
// rewritten (a database of version 2 or more) and the mode's main menu
// opens on icon 60.  In the mode it opens that menu again.
// Switch_Mode_Brisel(0) in the mode leaves it: the database start-up chose
// comes back (the route database, or the tank test database of a tank-test
// instrument), the sensor settings are loaded again from the parameter
// memory and the trigger level is the one before entry, the device
// information row is rewritten and the measurement step cleared; then, as
// outside the mode, the measuring screen of socket 2 opens with the
// free-running read-out.
//
// The mode's flags and the measuring screen are the hatch test's and the
// measurement screens'; the screen table fills in hatch_switch_work.
#pragma once

#include <cstdint>

struct HatchSwitchWork {
    int* mode;  // 1 while in the hatch test mode
    int* step;  // the hatch test's measurement step
    void (*measure_socket2)();  // the measuring screen of socket 2, free-running
    void (*stop_detection)();  // the sockets' detection cycle
    void (*start_detection)();
};
extern const HatchSwitchWork hatch_switch_work;

void Switch_Mode_Brisel(int on);
// 1 while in the hatch test mode.
bool hatch_mode_on();

void HatchSwitch_Reset();
