// design_input.h: one made-up design source through the design compiler,
// for the fuzzer (design_compile_fuzz.cpp) and for the test that replays
// the inputs it found (tests/fuzz).
//
// The input is a set of files, each introduced by a line "== NAME" (text
// before the first such line is ignored).  NAME is one of the files of a
// small design folder: "variables.txt", "fonts/fonts.txt", "fonts/a.bdf",
// "bitmaps/00-a.pbm", "bitmaps/01-b.pbm" and "structures/001-a.txt" to
// "structures/003-c.txt"; any other name is ignored, and a file the input
// does not give keeps its small default.  The folder is compiled as the
// design data (fonts, bitmaps and structures) into a folder of its own.
#pragma once

#include <cstddef>
#include <cstdint>

// Compiles the input; returns the compiler's exit status.
int fuzz_design_input(const uint8_t* data, size_t size);
