// deviceblock.h: the device block (EEPROM offsets 0..25) and the usage
// statistics block (32..41), and the estimate of the recording time that
// still fits on "/home".
//
// Device block, numbers big-endian (must match the stored layout):
//   0 memory signature (see eeprom.h)  1 MemStructNr  2..5 PcbNr
//   6..9 EqNr  10..17 serial number, 64-bit (ID written into both halves;
//   serialNr is the low 32 bits, bytes 14..17)  18 PcbIssue  19 BatchNr
//   20 BatchMonth  21 BatchYear  22..25 reserved (0)
// It is written only by the factory flash.
//
// Statistics block, counters 24-bit little-endian:
//   32 signature 16  33..35 boot count  36..38 total minutes of operation
//   39..41 total stored measurements
// The boot count grows at every start; the minutes and measurements of a
// run are added once, at an orderly shutdown.  The statistics functions
// do not test the descriptor: with no memory the seek fails and says so.
#pragma once

#include <cstdint>

extern int32_t MemStructNr, PcbNr, EqNr, PcbIssue, BatchNr, BatchMonth, BatchYear;
extern uint32_t serialNr;
extern uint32_t device_id;  // ID: written into both halves of the serial
extern int32_t statistics_uptime_minutes;  // this run
extern int32_t statistics_measurements;  // this run
extern int32_t statistics_total_uptime;  // as last read, printed only
extern int32_t statistics_total_measurements;

[[nodiscard]] int load_device_parameters();
[[nodiscard]] int load_device_id_parameters(int32_t* pcb, int32_t* eq);
[[nodiscard]] int save_device_parameters();
[[nodiscard]] int save_device_id_parameters(int32_t pcb, int32_t eq);
void load_factory_device_parameters();

[[nodiscard]] int increment_bootup_parameter();
[[nodiscard]] int store_statistics_parameters();
[[nodiscard]] int load_statistics_parameters();
[[nodiscard]] int clear_statistics_parameters();
void statistics_minute_tick();

// Recording time (in the callers' unit) that fits on "/home" at rate;
// 0 when the file system cannot be queried or less than 1 MiB is free.
int GetMaxRecordingTime(int rate);
// The same arithmetic for a given free space, in 64 bits.
int recording_time_for_free_space(uint64_t free_bytes, int rate);

// The device block's and the statistics' values as at power-on.
void DeviceBlock_Reset();
