// lubelog.h: the lubrication log "/home/lube_log.txt" and the test input.
//
// The log traces every lubrication process, one line per step and
// decision: "<line number>: <text>\r\n", a line log of core/logfile.h (a
// line logged is on the disk, and a power cut can damage only the line
// being written), and echoed on standard output as "!! %04d: <text>".  The line number is fixed per
// place in the process.  It is opened for appending when the assistant
// opens and closed by the close line, which itself ends in "\r\n", so the
// file's last process ends in two line ends.  A log that cannot be opened
// is skipped; the process runs as usual.
//
// The test input "/home/test_lube.txt" replaces the live levels (one "%f"
// a line; "%f,%f", Mmin then the level, for step 1) for bench tests of the
// assistant.  It is read only while the marker file "/uboot/qordalubetest"
// exists, outside the storage the PC shares, so a file copied there cannot
// turn invented levels into stored measurements.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr const char* LUBE_LOG_FILE = "/home/lube_log.txt";
constexpr const char* LUBE_TEST_INPUT_FILE = "/home/test_lube.txt";
constexpr const char* LUBE_TEST_MARKER_FILE = "/uboot/qordalubetest";

struct LubeFiles {
    int log = -1;  // written through the board's file calls, a line at a time
    FILE* test_input = nullptr;
};
extern LubeFiles lube_files;

// Closes both files if open.
void LubeFiles_Reset();

void LubeLog(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens the log for appending and, with the marker present, the test input.
void LubeLog_Open();
// Writes the close line and closes the log; closes the test input.
void LubeLog_Close();
[[nodiscard]] bool lube_test_input_open();
// One line of the test input (at most 1024 characters): false at its end.
[[nodiscard]] bool lube_test_input_line(char* line, size_t size);
// The level a line of the test input gives: "%f", or at step 1 "%f,%f"
// with Mmin first.  False, both left alone, when the line does not give
// them or one is not a finite number (a bench file's "nan" or "1e99"
// keeps the last level).
[[nodiscard]] bool lube_test_input_level(const char* line, bool step1, float* mmin, float* level);
