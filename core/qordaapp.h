// qordaapp.h: the process frame: start-up, the hand-over to the main loop
// and the shutdown by exit code.
//
// qordaapp_main is the whole life of the process: command line, signal
// handlers, lock file and device information file, device opening and
// initialisation, the periodic registrations, then open_gui, then saving,
// the farewell screen, closing every device and, for every exit code but
// 0, the power-off.  It returns 0 after the shutdown; the process ends at
// once (exit code 1) only when the lock file cannot be written.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/boardvariant.h"

int qordaapp_main(int argc, char** argv);

// ---- Process-wide values owned by the start-up ------------------------------
constexpr int FIRMWARE_VERSION = 20375;          // 375 + 20000
constexpr const char* BUILD_STAMP = "210628.1816";

extern int server_enabled;                        // "-server" on the command line
extern int32_t device_failure_count;              // 0 when every device opened
extern int invalid_database;                      // cleared at start-up

// Board identity (filled by the identity memory read) and the numbers of
// the device block; 0 until read.
extern uint64_t board_identity_code;
extern uint32_t board_identity_number;
extern int32_t pcb_issue, kernel_version, fpga_version, uboot_version;
extern int32_t pcb_number, equipment_number;

// Board variant (core/boardvariant.h): decided once at start-up.

// The network settings that setup_networking applies (the user settings).
struct NetworkConfig {
    bool lan_enabled;
    uint8_t address[4];
    uint8_t gateway[4];
};
extern NetworkConfig network_config;
extern int network_status;                        // 0 running, else the failing status

// ---- Device configuration ---------------------------------------------------
// Fixed before the parameters are loaded and unchanged afterwards.  Read
// from "/uboot/qordavariant", one flag name per line.
enum class DeviceVariant {
    NoInternalSensor,       // "no_internal_sensor"
    SensorGroup1Absent,     // "sensor_group1_absent"
    SensorGroup2Absent,     // "sensor_group2_absent"
    LubricationInstrument,  // "lubrication"
    HatchTestMode,          // "hatch_test"
    TankTest,               // "tank_test"
};
bool hasDeviceVariant(DeviceVariant flag);
void load_device_variant();

// ---- Steps of the start-up and the shutdown -------------------------------------
[[nodiscard]] int createlockfile();
void removelockfile();
[[nodiscard]] int createInfoFile();
void deleteJournalFiles();
void createLubeLog();
void system_init();
[[nodiscard]] int openAllDevice();
void closeAllDevice();
// Chooses the database (the tank test database in the tank test
// configuration, else the route database), opens the shared connection,
// reads its PC information and rewrites its device information row.
void openDatabase();
void setup_networking();
void powerOffDisplay();

// ---- Signals ------------------------------------------------------------------
// The handlers only set flags and counters; report_signals prints the line
// of every signal taken since the last call (the main loop calls it).
void install_signal_handlers();
void report_signals();
extern std::atomic<int> storage_sharing_flag;     // SIGUSR1: 1, SIGUSR2: 0
extern std::atomic<int> fpe_count;

void signal_int_handler(int sig);
void signal_quit_handler(int sig);
void signal_fpe_handler(int sig);
void signal_usr1_handler(int sig);
void signal_usr2_handler(int sig);
void signal_watchdog_handler(int sig);
