// harness_dbreads.cpp: libFuzzer entry of fuzz_dbreads_input (fuzz_input.h).
#include "fuzz/fuzz_input.h"

#include <cstdio>

// The program's own lines would drown the fuzzer's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_dbreads_input(data, size);
    return 0;
}
