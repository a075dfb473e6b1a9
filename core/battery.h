// battery.h: client of the battery pack's DS2438 smart battery monitor
// behind "/dev/ds2438".
//
// One properties record is exchanged with the driver by small positive
// request numbers; a request returns a negative value when the driver
// cannot be reached, and otherwise the outcome is the record's status.
// The pack's memory pages (eight bytes, 16-bit values low byte first):
//   0 status/configuration (bit 3 selects the voltage input converted)
//   3 identity: 0..3 battery id, 4 version, 5..6 capacity
//   4 charger record: 0 mode (0x55 continuous, 0xFF normal), 1..2 charge
//     voltage, 3..4 charge current, 5..6 nominal voltage, 7 crc8_dallas of
//     bytes 0..6
//   5 charge timing (units of 512 s, °C, 10 mV)
//   6 cycle counter: byte 0 | byte 1
// Conversions: °C = temperature / 256, V = voltage / 100, A = current /
// 450.56, Ah = coulomb counter / 204.8.
//
// Once closed, the client refuses every request (-1).  A failed request or
// a status error is printed and returned; nothing is retried.
#pragma once

#include <cstddef>
#include <cstdint>

// Properties record of the driver (must match the driver).
struct BatteryGaugeRecord {
    uint32_t reads, writes, crc_errors;
    uint8_t driver0[4];
    uint32_t id_code[2];  // 64-bit 1-Wire identity, low word first
    int32_t temperature;  // 1/256 °C
    uint32_t voltage;  // 10 mV
    uint32_t battery_id, battery_capacity, battery_version;
    int16_t current;  // raw; A = value / 450.56
    int16_t coulomb_counter;  // Ah = value / 204.8
    int16_t total_charge, total_discharge;
    uint32_t elapsed_time, disconnect_time, endofcharge_time;  // seconds since 1970
    uint8_t driver1[2];
    uint8_t config;
    uint8_t page_data[8];
    uint8_t driver2;
    uint8_t page;  // page of requests 3, 4 and 16
    uint8_t driver3;
    int16_t version;  // version / 100 "." version % 100
    int16_t status;  // 0 present and working
    uint8_t driver4[2];
};
static_assert(sizeof(BatteryGaugeRecord) == 84);
static_assert(offsetof(BatteryGaugeRecord, id_code) == 16);
static_assert(offsetof(BatteryGaugeRecord, current) == 44);
static_assert(offsetof(BatteryGaugeRecord, elapsed_time) == 52);
static_assert(offsetof(BatteryGaugeRecord, config) == 66);
static_assert(offsetof(BatteryGaugeRecord, page_data) == 67);
static_assert(offsetof(BatteryGaugeRecord, page) == 76);
static_assert(offsetof(BatteryGaugeRecord, version) == 78);
static_assert(offsetof(BatteryGaugeRecord, status) == 80);

// Requests (must match the driver).
enum : long {
    DS2438_READ_ID = 1,
    DS2438_READ_STATISTICS = 2,
    DS2438_READ_PAGE = 3,
    DS2438_WRITE_PAGE = 4,
    DS2438_READ_MEASUREMENTS = 5,
    DS2438_READ_ELAPSED = 6,
    DS2438_WRITE_ELAPSED = 7,
    DS2438_WRITE_DISCONNECT = 8,
    DS2438_WRITE_ENDOFCHARGE = 9,
    DS2438_READ_TIMESTAMPS = 10,
    DS2438_READ_CHARGE_COUNTERS = 11,
    DS2438_READ_COULOMB = 12,
    DS2438_WRITE_COULOMB = 13,
    DS2438_READ_BATTERY_DATA = 14,
    DS2438_SHUTDOWN_PAGE = 16,
};

extern BatteryGaugeRecord battery_gauge;  // as the driver last filled it

[[nodiscard]] int ds2438_open();
[[nodiscard]] int ds2438_close();
[[nodiscard]] int ds2438_read_measurements(int print);
[[nodiscard]] int ds2438_read_battery_data();
[[nodiscard]] int ds2438_read_cycle_counter(int* count);
[[nodiscard]] int ds2438_read_page(int page);
// Page 0 byte 0, bit 3: the voltage input the monitor converts (must
// match the monitor's status and configuration register).
constexpr uint8_t DS2438_CELL_SELECT = 0x08;
// Cell 1 sets the input bit, any other cell clears it.
[[nodiscard]] int ds2438_switch_cell(int n);
// The cell of the input the monitor converts, as page 0 holds it: 1 with
// the input bit set, 2 without.  0 with *cell set, or the failure of the
// page read (*cell then unchanged).
[[nodiscard]] int ds2438_selected_cell(int* cell);
[[nodiscard]] int ds2438_write_charger_parameters();
[[nodiscard]] int ds2438_write_page3();
[[nodiscard]] int ds2438_read_id();
void ds2438_print_error(int status);

// Service and test operations (no caller in the running system).
[[nodiscard]] int ds2438_read_elapsed_time();
[[nodiscard]] int ds2438_read_timestamps();
const char* ds2438_format_time(uint32_t seconds);  // "%d-%m-%Y %T", local time
[[nodiscard]] int ds2438_read_charge_counters();
[[nodiscard]] int ds2438_set_elapsed_time(uint32_t seconds);
[[nodiscard]] int ds2438_set_elapsed_time_now();
[[nodiscard]] int ds2438_set_disconnect_time(uint32_t seconds);
[[nodiscard]] int ds2438_set_endofcharge_time(uint32_t seconds);
[[nodiscard]] int ds2438_read_coulomb_counter();
[[nodiscard]] int ds2438_set_coulomb_counter(int value);
[[nodiscard]] int ds2438_set_battery_id(uint32_t id);
[[nodiscard]] int ds2438_set_battery_version(uint32_t version);
[[nodiscard]] int ds2438_set_battery_capacity(uint32_t capacity);
// The continuous-mode charge voltage in units of 3.43 mV: 1399..1749
// (4.8 V up to 6 V), 1650 at start.
[[nodiscard]] int ds2438_set_continuous_voltage(int32_t value);
[[nodiscard]] int ds2438_set_continuous_mode(int on);
[[nodiscard]] int ds2438_test_page3();
[[nodiscard]] int ds2438_dump_charger_parameters();
[[nodiscard]] int ds2438_dump_properties();

// The gauge record and the continuous voltage as at power-on.
void Battery_Reset();
