// calibration.h: the two calibration blocks of the parameter memory and
// the calibration dates.
//
// CalibrationPart1Block, 72 bytes at offset 48 (floats IEEE-754 single,
// little-endian, dB; must match the stored layout):
//   0 signature: 16 (no second block) or 17 (second block present)
//   1..24 stage 1, channels 1..3: first and fourth gain setting
//   25..40 stage 2, four values   41..56 stage 3, four values
//   57..58, 59..60 potentiometer settings, 16-bit big-endian (printed only)
//   61..64 calibration date, 65..68 due date: u32 little-endian UTC seconds
// CalibrationPart2Block, 85 bytes at offset 287:
//   1..4 mixer compensation  17..40 stage 1 pairs  41..56 stage 2
//   57..72 stage 3; the rest reserved.
//
// A missing or unreadable calibration leaves every compensation zero and
// both dates at 1230789600 (2009-01-01 06:00:00 UTC), "not calibrated";
// the date texts are then emptied too, so that the screens never show a
// calibration that the stored measurements do not carry.  Nothing in the
// running system writes the blocks but save_calibration_timestamps.
//
// The date texts and days to go are the values of the GUI variables; the
// copy into them belongs to the display engine.
#pragma once

#include <cstdint>

#include "gui_vars.h"

constexpr uint32_t CALIBRATION_UNSET = 1230789600u;

extern uint32_t calibration_time;
extern uint32_t calibration_due_time;
// The dates as texts ("%d-%m-%Y", UTC) and the days left are the GUI
// variables GuiVar_CalibrationDate, GuiVar_CalibrationDueDate and
// GuiVar_CalibrationDaysToGo.

[[nodiscard]] int check_calibration_integrity();
[[nodiscard]] int load_calibration_parameters(int verbose);
[[nodiscard]] int load_calibration_part1_parameters(int verbose);
[[nodiscard]] int load_calibration_part2_parameters(int verbose);
void load_factory_calibration();
[[nodiscard]] int save_calibration_timestamps(uint32_t date, uint32_t due);
void update_calibration_days_to_go();

// The calibration times as at power-on.
void Calibration_Reset();
