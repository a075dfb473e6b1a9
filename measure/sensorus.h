// sensorus.h: the ultrasound measurement screen (menu 31).
//
// The screen opens for one measuring channel (1 the internal sensor, 2 and
// 3 the external sockets), sets the signal chain for the sensor on hand
// (input amplifier, mixer, band filter, sample rate, clip level and the
// amplification limits), shows itself in a mode (smenu 2 free-running, 4
// variable mixer) and reads the RMS core on timer slot 1 every 200 ms.
// Levels are kept in signed tenths of dBuV in the GUI variables
// GuiVar_SensorUS_Level, _MaxLevel and _RealPeak; the Save key turns them
// into the measurement record (measure/save.h).
//
// The modules: sensorus.cpp (opening and modes, the screen state),
// sensorus_mixer.cpp (mixer, filter, input multiplexer), amplification.cpp
// (amplification and stage compensation as digital gain), readout.cpp (the
// read-outs and the signal indicator), sensorus_keys.cpp (the key
// handlers) and save.cpp (SaveMeasurement).
#pragma once

#include <cstdint>

// ---- Screen state -----------------------------------------------------------
extern int32_t sensorus_current_channel;   // 1 internal, 2 socket 2, 3 socket 3
extern int32_t sensorus_current_type;      // type of the measuring channel's sensor; 0 internal
extern int32_t& sensorus_standard_amp;     // amplification, dB (the user parameter)
extern int32_t sensorus_maximum_amp;       // limits of the sensor on hand, dB
extern int32_t sensorus_minimum_amp;
extern int32_t sensorus_hold;              // 1 while the read-out is frozen
extern int32_t MeasurementMode;            // 0 normal; 1, 2, 3 tank test static, dynamic, pseudo-dynamic
extern int32_t sensorus_peak_reset_count;  // ticks in which the maximum follows the level
extern int32_t sensorus_info_toggle;
extern int32_t sensorus_channel_bar;

// Sensor type groups.
bool SensorUS_IsPlus30Sensor();            // the measuring channel's sensor is shown 30 dB up
bool SensorUS_IsFilter218Type(int32_t type);
bool SensorUS_IsAccelerometerType(int32_t type);
// The hatch test mode is on (the instrument has it and it is chosen).
bool SensorUS_IsHatchTestMode();

// ---- Opening and modes (sensorus.cpp) ------------------------------------
// Opens the measurement screen of a channel (1 internal sensor, 2 and 3
// the sockets) in a mode (0 its first mode), without a calling menu.
void SensorUS_CreateMenu(int32_t channel, int32_t mode);
// The same with the menu that opens it (41 the lubrication assistant).
void SensorUS_CreateMenuWithCaller(int32_t channel, int32_t mode, int32_t calling_menu);
void CreateMenu(int32_t channel, int32_t mode, int32_t calling_menu);
// The free-running read-out mode; 1, 2, 3 select that channel, 4 the
// converter's channel 4 with socket 2's sensor, 9 keeps the channel.
void SensorUS_SetupFreeRMS(int32_t channel_code);
// The variable mixer mode.
void SensorUS_SetupVarMixer(int32_t channel_code);
// The factory functional test of socket 2.
void SensorUS_CreateFunctionalTestMenu();
int32_t SensorUS_ResetHold();
// Ends the screen's read-out (timer slot 1).
void SensorUS_ExitMenu();
// The static time in force (sensor settings; the tank test's in mode 1).
int32_t SensorUS_GetStaticMeasureTime();
int32_t SensorUS_GetTimedMeasureTime();

// ---- Mixer, filter and input (sensorus_mixer.cpp) -------------------------
extern int32_t sensorus_mixer;        // 0 digital mixer, 2 none, 3 accelerometer bypass
extern int32_t sensorus_mix_freq;     // Hz
extern int32_t sensorus_mixKhz_freq;  // variable mixer setting, Hz
extern int32_t sensorus_mux;

constexpr int32_t SENSORUS_MIXER_HZ = 38460;

void SensorUS_SetMixer(int32_t mode);
void SensorUS_SetMixerFrequency(int32_t hz);
void SetVar_Mixer_value(int32_t hz);
void MixerFreqUp();
void MixerFreqDown();
void SensorUS_SetMux(int32_t n);
int SensorUS_SetFilter(int32_t filter);
int32_t SensorUS_GetMixer();
int32_t SensorUS_GetMixerFrequency();
int32_t SensorUS_GetMux();
void OveridefilterSamplerate(int32_t code);

// ---- Amplification (amplification.cpp) -------------------------------------
// The tables themselves are core/compensation.h's, filled by the
// calibration loaders.
extern int32_t sensorus_standard_amp_mode;   // 1 dB to the converter, 0 a stage code
extern int32_t sensorus_custom_stage[3];
extern float sensorus_amp_compensation;
extern int32_t UseLubeAmplificationRangeStatus;

int Adjust_US_Amplification(int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer,
                            int32_t custom, int32_t channel);
int Adjust_BaseBand_Amplification(int32_t total, int32_t s1, int32_t s2, int32_t s3, int32_t mixer,
                                  int32_t custom, int32_t channel);
int Adjust_Amplification(int32_t band, int32_t total, int32_t s1, int32_t s2, int32_t s3,
                         int32_t mixer, int32_t custom, int32_t channel);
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

// ---- Read-outs (readout.cpp) -------------------------------------------------
extern double sensorus_level_history[8];
extern double sensorus_level_history2[16];
extern int32_t sensorus_history_index;
extern int32_t sensorus_recent_toggle;
extern int32_t sensorus_underrange;
extern float sensorus_level_db;
extern float sensorus_max_db;
extern int32_t sensorus_indicator_state;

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

// ---- Keys (sensorus_keys.cpp) ----------------------------------------------------
extern int32_t sensorus_measure_ready;
extern int32_t sensorus_result_too_low;
extern double sensorus_hatch_level;

void SensorUS_HandleBtnEnter();
void SensorUS_HandleBtnMemSave();
void DynamicUS_HandleBtnMeasureDown();
void SensorUS_HandleBtnMeasureDown();
void SensorUS_HandleBtnMeasureUp();
void SensorUS_HandleBtnLeft();
void SensorUS_HandleBtnRight();
void SensorUS_RestartReadOut();
void SensorUS_HandleBtnUp();
void SensorUS_HandleBtnDown();
void SwitchSensor();

// ---- Saving (save.cpp) ------------------------------------------------------------
int SaveMeasurement(int32_t calling_menu, int32_t keep);
int SensorUS_SaveMeasurementFromKey();
int SensorUS_SaveMeasurementForMenu(int32_t calling_menu, int32_t keep);
