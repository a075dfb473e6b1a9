// parser_input.h: one made-up input through each parser of outside input
// that needs no database, for the fuzzers (parser_fuzz.cpp, one program a
// parser) and for the test that replays their seed corpora (tests/fuzz).
//
// The parsers that read a device do so on the simulated board, on virtual
// time, in a scratch root of their own made at the first input:
//   timestamp       the text of a database time, parsed and, when it
//                   parses, written and parsed again to the same time;
//   softid          the text of a sensor type code, its class and names,
//                   and the code's own text parsed back to the code;
//   parameters      a 2048-byte parameter memory image (shorter inputs are
//                   filled with 0xFF), loaded as the start-up loads it:
//                   integrity, device, user, sensor, calibration and
//                   statistics blocks;
//   sensor_memory   the memory of a smart sensor on socket 2 (at most 256
//                   bytes), identified and its calibration records read;
//   battery_pages   the eight 8-byte pages of the battery gauge, then its
//                   measurements (voltage, current and temperature from
//                   the bytes after the pages), read as the battery guard
//                   and the battery screens read them;
//   variant         the device-variant file, loaded;
//   scenario        a scenario text for the simulated board (lines naming
//                   a host file, "eeprom_image" and "lcd_mirror_file", are
//                   left out);
//   keys            a key script (its lines as "<seconds> <key>" records).
// A finding is a sanitizer report or a broken round trip (a trap).
#pragma once

#include <cstddef>
#include <cstdint>

void fuzz_timestamp_input(const uint8_t* data, size_t size);
void fuzz_softid_input(const uint8_t* data, size_t size);
void fuzz_parameters_input(const uint8_t* data, size_t size);
void fuzz_sensor_memory_input(const uint8_t* data, size_t size);
void fuzz_battery_pages_input(const uint8_t* data, size_t size);
void fuzz_variant_input(const uint8_t* data, size_t size);
void fuzz_scenario_input(const uint8_t* data, size_t size);
void fuzz_keys_input(const uint8_t* data, size_t size);

// The parsers by name (the fuzzer programs' and the corpus folders').
struct FuzzParser {
    const char* name;
    void (*run)(const uint8_t* data, size_t size);
};
extern const FuzzParser fuzz_parsers[];
extern const size_t fuzz_parser_count;
