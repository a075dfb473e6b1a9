// sensoraccel_timed.h: the timed accelerometer measurement (menu 58,
// submenu 1), the end of an accelerometer recording and its results.
//
// The timed set-up loads the timed filter, records at 32000 Hz with filter
// 215 and at 8000 Hz otherwise (the rate is written into the timed
// setting) and keeps the free-running read-out alive until the Measure key
// starts the recording.  A recording on menu 58 (timed, or the static
// record of the free-running screen) ends in two steps: the recording
// loop's end handler (SensorAccel_TimedRMSFinished) sets the level from the
// RMS core, and once the samples are filtered the post-calculation
// (SensorAccel_TimedRMSPostCalcFinished) replaces it with the acceleration,
// the real peak (the recording's largest filtered sample), the crest factor
// and the velocity.  Levels are thousandths of g, the crest factor tenths.
#pragma once

#include <cstdint>

// The velocity of the last post-calculation, mm/s: the save stores it.
extern float sensoracc_timed_velocity;

// The timed set-up; channel codes as SensorUS_SetupFreeRMS.
void SensorUS_SetupTimedAccelRMS(int32_t channel_code);
// The recording loop's end handler on menu 58.
void SensorAccel_TimedRMSFinished();
// The post-calculation's results: the acceleration RMS in thousandths of g
// and the velocity RMS in mm/s.
void SensorAccel_TimedRMSPostCalcFinished(float level, float velocity);
// The results screen of the accelerometer alone (structure 121, menu 56).
void SensorUS_ShowAccelResults();

// The starting screen's hooks of a recording on menu 58.
void SensorAccel_InstallRecordingHooks();

// Back to power-on.
void SensorAccel_ResetTimed();
