// volume.cpp: the headphone volume.
#include "gui/volume.h"
#include "design_ids.h"

#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/headphone.h"

#include <algorithm>
#include <cstdio>

// Keeps the current headphone attenuation and turns it into command words for the headphone
// driver. Changes are stored in volume first and sent by apply, except that SetBriselVolume and
// Volume_Reset only store. DisableVolume mutes without touching the stored value, so EnableVolume
// can bring it back.
int volume_debug_level = 0;

namespace {

constexpr int32_t VOLUME_STEP = 10;

int32_t volume = VOLUME_DEFAULT;
int32_t brisel_volume[2] = {43, 10};

// A larger volume gives a smaller word: 30 sends 545, and 63 sends 512, the same word as
// HEADPHONE_MUTE.
void apply() { (void)update_mode(HEADPHONE_VOLUME_BASE - static_cast<uint32_t>(volume)); }

void trace(const char* function)
{
    if (volume_debug_level >= 1)
        printf("%s: volume=%d\n\r", function, volume);
}

}  // namespace

void SetDefaultVolume()
{
    volume = VOLUME_DEFAULT;
    trace(__func__);
    apply();
}

void SetVolumeoff()
{
    volume = VOLUME_OFF;
    trace(__func__);
    apply();
}

void EnableVolume()
{
    trace(__func__);
    apply();
}

void DisableVolume()
{
    trace(__func__);
    (void)update_mode(HEADPHONE_MUTE);
}

void setVolume(int32_t v)
{
    volume = v;
    trace(__func__);
    apply();
}

int32_t GetVolume()
{
    trace(__func__);
    return volume;
}

void SetBriselVolume(int which, int32_t v)
{
    brisel_volume[which != 0 ? 1 : 0] = v;
    volume = v;
    trace(__func__);
}

int32_t GetBriselVolume(int which) { return brisel_volume[which != 0 ? 1 : 0]; }

// During the hatch test's leak measurement the volume goes no quieter than
// the open hatch measurement's (hatch test volume 1).
void ChangeVolume(int quieter)
{
    int32_t wanted = quieter ? volume + VOLUME_STEP : volume - VOLUME_STEP;
    // The cap holds for both directions: with a limit of 10, a louder step from 30 asks for 20 and
    // gets 10.
    if (volume_hatch_leak_step() && wanted >= brisel_volume[1])
        wanted = brisel_volume[1];
    if (volume_debug_level >= 1)
        printf("%s:     Wanted volume=%d\n\r", __func__, wanted);
    // Clamping shifts the later steps: 60 goes to 63, and back from there to 53.
    volume = std::clamp(wanted, 0, VOLUME_OFF);
    if (volume_debug_level >= 1)
        printf("%s:        Set volume=%d\n\r", __func__, volume);
    apply();
    GuiLib_PresentStructure(GuiStruct_VolumeBar, 0, 1);
    // Louder means more bars: 0 draws seven, 30 four and 63 one.
    VolumeBar_Draw(7 - volume / VOLUME_STEP);
    GuiLib_UpdateScreen();
}

// Bars stand on a common bottom at 45, each 11 further right and 4 taller than the last.
void VolumeBar_Draw(int bars)
{
    for (int i = 0; i < bars; ++i)
        GuiLib_FillArea(static_cast<int16_t>(26 + 11 * i), static_cast<int16_t>(39 - 4 * i),
                        static_cast<int16_t>(31 + 11 * i), 45, 1);
}

void Volume_Reset()
{
    volume_debug_level = 0;
    volume = VOLUME_DEFAULT;
    brisel_volume[0] = 43;
    brisel_volume[1] = 10;
}
