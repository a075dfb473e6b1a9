// amplification.h: the input amplification of the measuring channel and
// the stage compensation written as the FPGA's digital gain.  The tables
// themselves are core/compensation.h's, filled by the calibration loaders;
// the channel, its sensor and the limits are state/measuring.h's.  The
// measurement screens, the survey, the logon, the lubrication assistant and
// the hatch test set it; it draws nothing but its GUI variables.
#pragma once

#include <cstdint>

extern int32_t sensorus_standard_amp_mode;  // 1 dB to the converter, 0 a stage code
extern int32_t sensorus_custom_stage[3];
extern float sensorus_amp_compensation;
extern int32_t UseLubeAmplificationRangeStatus;

[[nodiscard]] int Adjust_US_Amplification(int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer,
                                          int32_t custom, int32_t channel);
[[nodiscard]] int Adjust_BaseBand_Amplification(int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer,
                                                int32_t custom, int32_t channel);
[[nodiscard]] int Adjust_Amplification(int32_t band, int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer,
                                       int32_t custom, int32_t channel);
void SensorUS_AdjustAmplification();
void SensorUS_SetAmplification(int32_t db);
void SensorUS_IncrementAmplification();
void SensorUS_DecrementAmplification();
int32_t SensorUS_GetAmplification();
void SensorUS_ResetHatchValues();
void SensorUS_SetCustomStages();
void SensorUS_ToggleStage1();
void SensorUS_ToggleStage2();
void SensorUS_ToggleStage3();
// The last digital gain written (16.16).
uint32_t SensorUS_LastDigitalGain();
// The amplification's settings and its working values back to those of a
// new process.
void Amplification_Reset();
