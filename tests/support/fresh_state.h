// fresh_state.h: the state of a new process for every test.  Before each
// test of this program starts, a listener of the run closes every board
// client, resets the simulated board (on virtual time) and puts every
// module's state back by its reset routine: the frame and every screen,
// the parameter blocks, the timers, the sockets, the display engine with
// its GUI variables and language, the signal handlers and the time zone.
// A fixture may call it again to start over within a test.
#pragma once

void fresh_state();
