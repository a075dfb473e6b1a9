// fuzz_input.h: one made-up input through a loader of outside input, for
// the libFuzzer harnesses (fuzz/harness_*.cpp) and for the test that
// replays the inputs they found (tests/fuzz).
//
// Each routine takes any bytes, runs them through the program's own code on
// the simulated board and returns; a crash, a sanitizer report or a hang is
// the finding.  The first call of a routine sets up what it needs (a root
// folder, the devices, an in-memory database) once for the process.
#pragma once

#include <cstddef>
#include <cstdint>

// The input's bytes in order; past the end every byte reads 0.
struct FuzzReader {
    const uint8_t* p;
    size_t left;
    uint8_t byte() { return left ? (--left, *p++) : 0; }
    int64_t integer()
    {
        int64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | byte();
        return v;
    }
};

// Starts the simulated board on virtual time, in Amsterdam's time zone, on
// a fresh root folder: in memory when the host has a memory file system
// (the harnesses rewrite a file for every input, and the disk's block
// writes would set the pace).  The folder, or null when none could be made
// (the board then works under "/tmp/qorda-fuzz").
const char* fuzz_board_start();

// The first byte picks a row loader of the route, tank-test or hatch
// databases; the next one the column count, then per column a name from
// the tables' own column names, a storage class and its value.
void fuzz_rows_input(const uint8_t* data, size_t size);
// A small database of the greasing, unit, relative-value, measurement and
// hatch test tables made from the bytes (a flag byte, the reads' keys, the
// table left out, then per table its rows' values), and every read that
// runs its own query on a path run on it.
void fuzz_dbreads_input(const uint8_t* data, size_t size);
// The bytes as one received block of the command server (up to 1023).
void fuzz_tcp_input(const uint8_t* data, size_t size);
// The bytes as a WAV file, read by the playback's reader.
void fuzz_wave_input(const uint8_t* data, size_t size);
// The bytes as a time stamp text of the databases.
void fuzz_timestamp_input(const uint8_t* data, size_t size);
// The bytes as a sensor type code text.
void fuzz_softid_input(const uint8_t* data, size_t size);
// The bytes as the parameter memory's 2048-byte image (shorter: padded
// with zeros), loaded as at start-up.
void fuzz_eeprom_input(const uint8_t* data, size_t size);
// The bytes as the battery gauge's eight pages, read by the gauge client.
void fuzz_battery_input(const uint8_t* data, size_t size);
// The bytes as the device-variant file "/uboot/qordavariant".
void fuzz_variant_input(const uint8_t* data, size_t size);
// The bytes as a scenario or key script of the simulated board.
void fuzz_scenario_input(const uint8_t* data, size_t size);
// The bytes as the smart sensor's memory on socket 2 (up to 256; the rest
// reads 0xFF), read as the detection reads it.
void fuzz_sensormem_input(const uint8_t* data, size_t size);
// The bytes as the lubrication test input "/home/test_lube.txt", its
// levels taken step after step as the assistant takes them.
void fuzz_lube_input(const uint8_t* data, size_t size);
