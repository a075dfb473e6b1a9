// structure_fuzz.cpp: libFuzzer entry of the structure decoder and
// interpreter (see structure_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/structure_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_structure_input(data, size);
    return 0;
}
