// exitflag.cpp: the process's exit flag.
#include "core/exitflag.h"

std::atomic<uint32_t> exit_flag{0};
