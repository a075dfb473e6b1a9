// process.h: the process frame's state that every layer may read: the
// values the start-up fills once (command line, board identity, device
// numbers, network), the device configuration flags, the signal flags and
// counters with the report of the signals taken, and the lock file's
// removal (a process that ends on a fault removes it first).
//
// The start-up and shutdown sequence that fills them is app/qordaapp.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/boardvariant.h"

// ---- Process-wide values owned by the start-up ------------------------------
constexpr int FIRMWARE_VERSION = 20375;  // 375 + 20000
constexpr const char* BUILD_STAMP = "210628.1816";

extern int server_enabled;  // "-server" on the command line
extern int32_t device_failure_count;  // 0 when every device opened
extern int invalid_database;  // cleared at start-up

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
extern int network_status;  // 0 running, else the failing status

// ---- Device configuration ---------------------------------------------------
// Fixed before the parameters are loaded and unchanged afterwards.  Read
// from "/uboot/qordavariant", one flag name per line.
enum class DeviceVariant {
    NoInternalSensor,  // "no_internal_sensor"
    SensorGroup1Absent,  // "sensor_group1_absent"
    SensorGroup2Absent,  // "sensor_group2_absent"
    LubricationInstrument,  // "lubrication"
    HatchTestMode,  // "hatch_test"
    TankTest,  // "tank_test"
};
bool hasDeviceVariant(DeviceVariant flag);
void load_device_variant();

// ---- Lock file ----------------------------------------------------------------
constexpr const char* LOCK_FILE = "/var/lock/qordaapp.pid";
void removelockfile();

// ---- Signals ------------------------------------------------------------------
// The handlers (app/qordaapp.h) only set flags and count; report_signals
// prints the line of every signal taken since the last call (the main loop
// calls it).
enum class ProcessSignal { Int, Quit, Fpe, Watchdog };
void count_signal(ProcessSignal sig);  // async-signal-safe
void report_signals();
extern std::atomic<int> fpe_count;

// Every value of the frame's state and the device configuration flags as
// at power-on.
void Process_Reset();
