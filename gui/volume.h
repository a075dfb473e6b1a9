// volume.h: the headphone volume.
//
// The volume is an attenuation from 0 (loudest) to 63 (silent), sent to
// the headphone core as the command word 575 - volume; 512 mutes.  It is
// not stored: 30 at every start and whenever a measurement screen is left.
// The measurement screens step it by 10 with Left (quieter) and Right and
// show the bar picture (structure 261) for a moment; they start their own
// timer to leave the picture.
#pragma once

#include <cstdint>

constexpr int32_t VOLUME_DEFAULT = 30;
constexpr int32_t VOLUME_OFF = 63;
constexpr uint32_t HEADPHONE_VOLUME_BASE = 575;  // 0x23F - volume sets the volume
constexpr uint32_t HEADPHONE_MUTE = 512;  // 0x200

extern int volume_debug_level;

void SetDefaultVolume();
void SetVolumeoff();
void EnableVolume();
void DisableVolume();
void setVolume(int32_t volume);
int32_t GetVolume();
// The hatch test's own volumes: which non-zero sets volume 1, else 0; the
// current volume takes the value too, but is not applied.
void SetBriselVolume(int which, int32_t volume);
int32_t GetBriselVolume(int which);
void ChangeVolume(int quieter);
// The hatch test's leak measurement runs on an instrument with the mode
// (the cap of ChangeVolume); the screen table names it.
extern bool (*const volume_hatch_leak_step)();
void VolumeBar_Draw(int bars);

// The volume and the hatch test volumes as at power-on (nothing is sent to
// the headphone core).
void Volume_Reset();
