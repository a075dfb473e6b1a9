// deviceinfo.h: device and PC information, tables tbl_device_information
// and tbl_pc_information, and the survey table upgrade of the hatch test
// database.
//
// Each database the PC application prepares carries two one-row tables by
// which the two sides identify each other.  The PC application writes
// tbl_pc_information (its version and the database layout version, which
// decides which columns other modules may expect: 2 or more lets the
// instrument rewrite its device row, 4 or more gives six-column survey
// lists, 17 or more makes a survey point copy its greasing settings); the
// instrument reads it.  The instrument writes tbl_device_information (its
// versions, numbers and calibration dates), replacing the one row whole in
// one transaction, so the table never ends up empty or with two rows.
//
// tbl_pc_information, exactly seven columns read by position (must match
// the PC application's layout):
//   0 id INTEGER, 1 major INTEGER, 2 minor INTEGER, 3 sqlite INTEGER
//   (database version), 4 spare INTEGER, 5 INTEGER (not used),
//   6 timestamp TEXT (timestamp text)
// tbl_device_information, written only:
//   dev_firmware, dev_fpga, dev_kernel, dev_eqNr, dev_pcbNr, pcbId, spare
//   INTEGER; dev_calibDate, dev_creationDate DATETIME (timestamp texts);
//   in the hatch test database also dev_calibTillDate DATETIME.
// tbl_survey of the hatch test database gains datetimeEnd DATETIME and
// uid TEXT when they are missing.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <ctime>

struct PcInformation {
    int32_t id;
    int32_t major;
    int32_t minor;
    int32_t sqlite;  // database version
    int32_t spare;
    int32_t spare2;  // not used by the instrument
    time_t timestamp;
};
// The row of the database read last (start-up, hatch test mode switches,
// survey point creation); after a failed read it keeps what was loaded
// before the failure.
extern PcInformation pcInformation;

// 0 one row read; -1 no row, several, or the row refused; -100 the file
// could not be opened.  Uses a connection of its own.
[[nodiscard]] int getPcInforation(const char* path, PcInformation* info);
[[nodiscard]] int loadPCInformationFromRow(sqlite3_stmt* stmt, PcInformation* info);
[[nodiscard]] int printPcInfo(PcInformation info);

// The device row of the route or tank test database: 0 written; -1 a date
// has no text form; -2 a statement failed (the old row stays).
[[nodiscard]] int updateDeviceInformation(const char* path);
[[nodiscard]] int createDeviceInformation(const char* path);
// The hatch test database: its device row (with the due date), then the
// two survey columns; the result of the uid check.
[[nodiscard]] int updateDeviceInformationBrisel(const char* path);
[[nodiscard]] int createDeviceInformationBrisel(const char* path);
// 0 the column is present or was added; -1 not.
[[nodiscard]] int checkBriselDatabaseSurveyEndDate(const char* path);
[[nodiscard]] int checkBriselDatabaseSurveyUID(const char* path);
// Number of device rows; -100 the file could not be opened.
[[nodiscard]] int scanForDeviceInformation(const char* path);

// The board serial number as the device row and the device information
// file give it: bits 8 to 39 of the board identity, as a signed 32-bit value.
int32_t board_serial_number(uint64_t identity);

// The database's information record as before it is read.
void DeviceInfo_Reset();
