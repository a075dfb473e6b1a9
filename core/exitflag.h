// exitflag.h: the process's exit flag.
//
// Set to 1 by whoever decides that the instrument ends: the signal handlers
// (SIGINT, SIGQUIT), a driver that finds its core broken, the shutdown
// request, the automatic power-down and the battery notices.  The main loop
// and the loops of modal screens read it and return once it is set; nothing
// clears it but a new start (and the test fixtures).  It is written from
// signal handlers, hence atomic.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> exit_flag;
