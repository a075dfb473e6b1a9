// readout.h: the free-running read-out of the ultrasound screen (timer
// slot 1 every 200 ms), the emitter test read-out and the signal indicator.
#pragma once

#include "state/measuring.h"

#include <cstdint>

// The levels of the measurement screens (GuiVar_SensorUS_Level, _MaxLevel,
// _RealPeak, _RecentMax, _Crest): signed tenths of dBuV, thousandths of g
// for the accelerometers; written by the read-outs and the recordings'
// ends, read by every save.
using LevelReadout = int16_t;

extern double sensorus_level_history[8];
extern double sensorus_level_history2[16];
extern int32_t sensorus_history_index;
extern int32_t sensorus_recent_toggle;
extern int32_t sensorus_underrange;
extern float sensorus_level_db;
extern float sensorus_max_db;
// 1 once a tick since the screen's set-up read the RMS core; a failed read
// clears it again and the screen shows no level.  Save stores no level
// without it.
extern int32_t sensorus_level_measured;

// Tenths of dBuV of a level, rounded at the hundredths as the read-outs do.
int16_t SensorUS_LevelTenths(float level_db);
void SensorUS_ReadOut();
void SensorUS_ReadOutEmitterTest();
void SensorUS_SetLevelIndicator(int32_t state);
void SensorUS_FillHistory(int32_t n);
double SensorUS_HistoryMax(const double* array, int32_t n);
double SensorUS_RecentMax(const double* array);
double SensorUS_HistoryMean(const double* array, int32_t n);
void SensorUS_ClearHistory2(int32_t n);
// The read-outs' levels and histories back to those of a new process.
void ReadOut_Reset();
