// parser_fuzz.cpp: libFuzzer entry of one parser of parser_input.h, the
// one named by QORDA_FUZZ_PARSER when the program is built (fuzz_<name>).
// The simulated board runs on virtual time in a scratch root under TMPDIR.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/sim/sim.h"
#include "fuzz/parser_input.h"

#ifndef QORDA_FUZZ_PARSER
#error "QORDA_FUZZ_PARSER names the parser"
#endif

namespace {

void (*parser)(const uint8_t*, size_t) = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (size_t i = 0; i < fuzz_parser_count; ++i)
        if (strcmp(fuzz_parsers[i].name, QORDA_FUZZ_PARSER) == 0)
            parser = fuzz_parsers[i].run;
    if (parser == nullptr)
        abort();
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/qorda-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr)
        abort();
    sim_set_virtual_time(true);
    sim_reset();
    sim_set_root(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parser(data, size);
    return 0;
}
