// briselstate.h: the hatch test's state that the measurement screens read
// and write: the mode, the measurement step, the panel under test, the
// open hatch value and the emitter test's per-channel results.
//
// Only the state is here.  Nothing in the program sets the mode or the
// step yet: the database switch and the hatch test's screens that set them
// are not part of the program, so outside the tests they stay 0.
#pragma once

#include <cstdint>

// 1 while the instrument works in the hatch-test mode, 0 in route mode.
extern int Brisel_mode_var;
// The hatch-test measurement step: 0 none, 1 open-hatch measurement,
// 2 leak measurement.
extern int briselsurvey;
// The hold and hatch numbers of the panel under test.
extern int brisel_current_hold;
extern int brisel_current_hatch;
// The largest level of the open-hatch measurement, dBuV.
extern float brisel_open_hatch_value;

// The emitter functional test: the channel under test (1..8); per channel
// (index channel - 1) done 1 freezes its result, pass 1 passed, 0 failed.
constexpr int BRISEL_EMITTER_CHANNELS = 8;
extern int brisel_emitter_channel;
extern uint8_t brisel_emitter_done[BRISEL_EMITTER_CHANNELS];
extern uint8_t brisel_emitter_pass[BRISEL_EMITTER_CHANNELS];

// The GUI variable of an emitter channel's level (tenths of dBuV,
// GuiVar_Brisel_EmitterLevel1..8); nullptr for a channel outside 1..8.
int16_t* Brisel_EmitterLevel(int channel);
