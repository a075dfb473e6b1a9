// sensorus_mixer.cpp: the measurement screen's mixer mode and frequency,
// the variable mixer, the converter's input multiplexer and the band filter.
#include "measure/sensorus_mixer.h"
#include "measure/sensorus.h"

#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dds.h"
#include "drivers/iir.h"
#include "gui_vars.h"

#include <cstdio>

namespace {
// The mixer's frequency as the program starts.
constexpr int32_t MIXER_START_HZ = 38400;
}  // namespace

// SensorUS_SetMixerFrequency stores the clamped request here; in divider mode it then stores the
// rate the whole-number divider really gives.
int32_t sensorus_mix_freq = MIXER_START_HZ;
int32_t sensorus_mixKhz_freq = MIXER_START_HZ;
int32_t sensorus_mux = 0;

namespace {

constexpr int32_t MIXER_MIN_HZ = 1;
constexpr int32_t MIXER_MAX_HZ = 1280000;
constexpr int32_t VAR_MIXER_MIN_HZ = 10000;
constexpr int32_t VAR_MIXER_MAX_HZ = 128000;
constexpr int32_t VAR_MIXER_STEP_HZ = 100;
constexpr uint16_t ANALOG_MIXER_OFF = 1;

}  // namespace

// Mode 1 is turned into 0 before the switch, so sensorus_mixer is never set to 1 here. An unknown
// mode changes neither the variable nor the hardware, but still ends in
// SensorUS_AdjustAmplification.
void SensorUS_SetMixer(int32_t mode)
{
    if (mode == 1) {
        printf("ERROR: %s: set mixer to digital on mk2!\n", __func__);
        mode = 0;
    }
    switch (mode) {
    case 0:
        sensorus_mixer = 0;
        (void)analogcontrol_bypass_caps_off();
        (void)acadc_set_mixer(sensorus_current_channel, ANALOG_MIXER_OFF);
        (void)dds_set_digital_mixer(1);
        break;
    case 2:
        sensorus_mixer = 2;
        (void)analogcontrol_bypass_caps_off();
        (void)acadc_set_mixer(sensorus_current_channel, ANALOG_MIXER_OFF);
        (void)dds_set_digital_mixer(0);
        break;
    case 3:
        sensorus_mixer = 3;
        (void)analogcontrol_bypass_caps_on();
        (void)acadc_set_mixer(sensorus_current_channel, ANALOG_MIXER_OFF);
        (void)dds_set_digital_mixer(0);
        break;
    default: break;
    }
    SensorUS_AdjustAmplification();
}

// The branch goes by sensorus_mixer, so callers must set the mode before the frequency. Only mode
// 0 sends the value to the DDS; modes 2 and 3 just keep the number.
void SensorUS_SetMixerFrequency(int32_t hz)
{
    if (hz < MIXER_MIN_HZ)
        hz = MIXER_MIN_HZ;
    if (hz > MIXER_MAX_HZ)
        hz = MIXER_MAX_HZ;
    sensorus_mix_freq = hz;
    switch (sensorus_mixer) {
    case 0:
        (void)dds_set_frequency(hz);
        printf("%s: digital mixer frequency %d.\n", __func__, hz);
        break;
    case 1: {
        // 38460 Hz gives 213.0005, cut to 213, and 8192000 / 213 stores 38460 again; 100000 Hz
        // gives 81 and so stores 101135. As hz is at most 1280000, the divider is at least 6.
        const int32_t divider = static_cast<int32_t>(8192000.0f / static_cast<float>(hz));
        (void)acadc_set_mixer_devider(divider);
        if (divider != 0)
            sensorus_mix_freq = 8192000 / divider;
        break;
    }
    default: printf("%s: no mixer in use (mode %d), frequency %d kept.\n", __func__, sensorus_mixer, hz); break;
    }
}

void SetVar_Mixer_value(int32_t hz)
{
    dds_reg31c_set();
    sensorus_mixKhz_freq = hz;
    SensorUS_SetMixerFrequency(hz);
    // Puts the requested value back over the clamped or divider-rounded one that the call above
    // stored.
    sensorus_mix_freq = hz;
    GuiVar_SensorUS_MixerKhz = hz / 1000.0;
    GuiLib_RefreshScreen();
}

void MixerFreqUp()
{
    printf("%s\n", __func__);
    // The limit is tested before the step: from 38400 in steps of 100 the setting lands on 128000
    // exactly and stops there.
    if (sensorus_mixKhz_freq < VAR_MIXER_MAX_HZ)
        SetVar_Mixer_value(sensorus_mixKhz_freq + VAR_MIXER_STEP_HZ);
}

void MixerFreqDown()
{
    printf("%s\n", __func__);
    if (sensorus_mixKhz_freq > VAR_MIXER_MIN_HZ)
        SetVar_Mixer_value(sensorus_mixKhz_freq - VAR_MIXER_STEP_HZ);
}

void SensorUS_SetMux(int32_t n)
{
    printf("%s: muxer set to %d.\n", __func__, n);
    sensorus_mux = n;
    (void)acadc_set_mux(n);
}

int SensorUS_SetFilter(int32_t filter) { return iir_load_coefficients(filter); }

int32_t SensorUS_GetMixer() { return sensorus_mixer; }
int32_t SensorUS_GetMixerFrequency() { return sensorus_mix_freq; }
int32_t SensorUS_GetMux() { return sensorus_mux; }

void OveridefilterSamplerate(int32_t code)
{
    // Code 1 is 4000 Hz and each further code doubles it, so code 3 reads rates[2], 16000. Any
    // other code leaves the sample rate alone.
    static constexpr int rates[] = {4000, 8000, 16000, 32000, 64000, 128000};
    if (code >= 1 && code <= 6)
        acadc_set_samplerate(rates[code - 1]);
}

// Resets the variables only: neither the DDS nor the converter is written, and the mixer mode is
// left to its owner.
void SensorUS_ResetMixer()
{
    sensorus_mix_freq = MIXER_START_HZ;
    sensorus_mixKhz_freq = MIXER_START_HZ;
    sensorus_mux = 0;
}
