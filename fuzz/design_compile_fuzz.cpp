// design_compile_fuzz.cpp: libFuzzer entry of the design compiler (see
// design_input.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/design_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_design_input(data, size);
    return 0;
}
