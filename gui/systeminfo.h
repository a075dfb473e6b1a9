// systeminfo.h: the system information screens.
//
// A chain of read-only screens opened by the main menu's System Info
// entry: Calibration Info (menu 11), Battery Info (12), Hardware Info (13),
// Software Info (68), Database Info (34) and Ext. Sensor Info (14), with
// Production Info (35) beside Hardware Info.  Up and Down step along the
// chain (Up on the first screen shows it again, Down on the last stays),
// Right on Battery Info opens the raw battery screen and on Hardware Info
// the production screen, Left there comes back; Enter and F1 to F3 go to
// the main menu with the cursor on System Info.  Each screen fills its GUI
// variables, sets the key lock, shows its structure without a cursor
// field and sets menu.
//
// Battery Info reads the gauge up to three times per value and keeps the
// value on show when no read succeeds.  Database Info shows the usage of
// the "/home" storage: 100 x (blocks - available) / blocks, 0 when the
// file system cannot be asked.  Ext. Sensor Info shows both sockets
// (structure 230) on instruments with both sensor groups and without the
// lubrication variant, else socket 2 (231); a serial number 0 reads "--".
#pragma once

#include "gui/screen.h"

#include <cstdint>

// Prints of the storage usage above level 0.
extern int systeminfo_debug_level;

// What the sensor screen reads of the external sensors; the screen table
// fills it.
struct SystemInfoWork {
    void (*start_detection)();
    // The sensor found on socket 2 or 3: its channel record's name and
    // serial number; false when the socket holds none.
    bool (*socket_sensor)(int socket, const char** name, uint32_t* serial);
};
extern const SystemInfoWork system_info_work;

void SystemInfo_Open();
void SystemInfo_CreateCalibrationScreen();
void SystemInfo_CreateBatteryScreen();
void SystemInfo_CreateHardwareScreen();
void SystemInfo_CreateSoftwareScreen();
void SystemInfo_CreateScreen4();
void SystemInfo_OpenSensorScreen();
void SystemInfo_CreateSensorScreen();
// The sensor screen again with what the detection found; from the
// detection's change report while the screen is on show.
void SystemInfo_UpdateSensorScreen();
void SystemInfo_CreateProductionScreen();

void SystemInfo_HandleBtnReturn();
void SystemInfo_HandleBtnFunction2();
void SystemInfo_HandleBtnFunction3();
void SystemInfo_Leave();
// The exit hook, then the raw battery screen; no key reaches it.
void SystemInfo_OpenBatteryScreen();

// The usage in percent of a file system of so many blocks with so many
// available: 0..100, 0 for no blocks.
uint16_t SystemInfo_UsagePercent(uint64_t blocks, uint64_t available);

extern const ScreenRecord system_info_calibration_screen;
extern const ScreenRecord system_info_battery_screen;
extern const ScreenRecord system_info_hardware_screen;
extern const ScreenRecord system_info_sensor_screen;
extern const ScreenRecord system_info_database_screen;
extern const ScreenRecord system_info_production_screen;
extern const ScreenRecord system_info_software_screen;
