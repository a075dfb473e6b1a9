// structure_input.h: one made-up input through the structure decoder and
// interpreter, for the fuzzer (structure_fuzz.cpp) and for the test that
// replays the inputs it found (tests/fuzz).
//
// The input's first byte picks the language and the cursor field, the
// second the line count of a scroll list; the rest is structure 0 of a
// table whose other entries run the same bytes.  The variable table holds
// one variable of each type, and texts of 1, 3 and 101 bytes, each with its
// declared size, so a read past any of them is an AddressSanitizer finding.
// The bytes are followed by zeros enough for 255 items, because a structure
// carries no length of its own (the design compiler makes every structure
// decode to its length): what is tested is what damaged bytes inside a
// structure do.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs the input; the engine is left started on the design data's tables.
void fuzz_structure_input(const uint8_t* data, size_t size);
