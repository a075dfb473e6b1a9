// sensorus_mixer.h: the ultrasound screen's mixer mode and frequency, the
// variable mixer, the converter's input multiplexer and the band filter.
#pragma once

#include "state/measuring.h"

#include <cstdint>

// The mixer mode (sensorus_mixer) is the measuring channel's, state/measuring.h.
extern int32_t sensorus_mix_freq;  // Hz
extern int32_t sensorus_mixKhz_freq;  // variable mixer setting, Hz
extern int32_t sensorus_mux;

constexpr int32_t SENSORUS_MIXER_HZ = 38460;

void SensorUS_SetMixer(int32_t mode);
void SensorUS_SetMixerFrequency(int32_t hz);
void SetVar_Mixer_value(int32_t hz);
void MixerFreqUp();
void MixerFreqDown();
void SensorUS_SetMux(int32_t n);
[[nodiscard]] int SensorUS_SetFilter(int32_t filter);
int32_t SensorUS_GetMixer();
int32_t SensorUS_GetMixerFrequency();
int32_t SensorUS_GetMux();
void OveridefilterSamplerate(int32_t code);
// The mixer's frequencies and the multiplexer back to those of a new process.
void SensorUS_ResetMixer();
