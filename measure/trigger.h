// trigger.h: the trigger screen (menu 59) of a trigger sensor on socket 2
// or 3.
//
// The screen shows the trigger level in tenths of a volt (GuiVar_TriggerLevel,
// 1 to 33 on socket 2, 1 to 99 on socket 3; Up and Down step it) and the
// state of the last trigger test.  The level becomes the AC converter's
// trigger threshold, 255 − (level / (LSB × 10)) with the socket's LSB
// (0.012941176 V on socket 2, 0.14235294 V on socket 3), which the
// triggered recordings use too (recording_hooks.set_trigger_level).
//
// F3 ('=') runs one trigger test: the converter waits in trigger mode 2
// for the socket's level to pass the threshold, "Waiting" on show with the
// function keys of the waiting bar: F3 ('[') cancels, F1 ('!') ends the
// wait and then goes to the next sensor as on the ready bar.  Then
// "Triggered" when it came, "Stopped" when cancelled, "Error" otherwise;
// the instrument stopping ends the wait with "Waiting" left on show.  The
// screen stores nothing.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern const ScreenRecord trigger_screen;

void Trigger_CreateMenu(int32_t channel);
void Trigger_IncrementLevel();
void Trigger_DecrementLevel();
// The converter's threshold for a level on a channel.
uint16_t Trigger_Threshold(int32_t level, int32_t channel);
// Writes the threshold of the level into the converter's properties.
void Trigger_SetLevel(int32_t level, int32_t channel);
// The threshold of the shown level for a triggered recording on the channel.
void Trigger_SetLevelOfChannel(int channel);
void Trigger_Start();

void Trigger_Reset();
