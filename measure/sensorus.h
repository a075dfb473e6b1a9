// sensorus.h: the ultrasound measurement screen (menu 31).
#pragma once

#include <cstdint>

// Opens the measurement screen of a channel (1 internal sensor, 2 and 3
// the sockets) in a mode (0 its first mode), without a calling menu.
void SensorUS_CreateMenu(int32_t channel, int32_t mode);
// The same with the menu that opens it (41 the lubrication assistant).
void SensorUS_CreateMenuWithCaller(int32_t channel, int32_t mode, int32_t calling_menu);
// The free-running read-out mode; 9 keeps the channel.
void SensorUS_SetupFreeRMS(int32_t channel_code);
// Ends the screen's read-out (timer slot 1).
void SensorUS_ExitMenu();
