// design_compile.h: the design compiler as a routine, for its command line
// (design_compile_main.cpp) and for the tools that feed it made-up sources.
//
// design_compile_run takes the command line of design_compile (argv[0] the
// program name) and returns its exit status: 0 written, 1 refused (nothing
// written), 2 a bad command line.  Error and warning lines go to
// diagnostics, the census line to report; either may be nullptr.  Every
// run starts from a clean state, so runs may follow each other in one
// process.  One thread.
#pragma once

#include <cstdio>

[[nodiscard]] int design_compile_run(int argc, const char* const* argv, FILE* diagnostics, FILE* report);

// Forgets everything a run read or built.
void design_compile_reset();
