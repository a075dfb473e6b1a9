// fpga.h: the FPGA register window and its identification.
//
// Every core of the signal chain sits in one 4 KB window at physical
// address 0x10000000, mapped from "/dev/mem".  Each client module keeps its
// own "/dev/mem" descriptor and window (FpgaMapping); none uses another's.
// This header holds the register offsets the whole system uses and the
// steps every module's map operation is built from: open "/dev/mem", map
// the window, check the identification word.
//
// Identification word (offset 0): bits 31-16 the core family 0x0271, bits
// 15-0 the design version, which must be at least 40.  Every module prints
// its own version text when the version is too old.
#pragma once

#include <cstddef>
#include <cstdint>

struct BoardWindow;

// ---- Register offsets in bytes (must match the FPGA design) ----------------
constexpr uint32_t FPGA_REG_ID = 0x000;
constexpr uint32_t FPGA_REG_ANALOGCFG = 0x01C;  // analog configuration
constexpr uint32_t FPGA_REG_60 = 0x060;  // bit 12 of the analog front end
constexpr uint32_t FPGA_REG_ACADC_FIFO = 0x078;  // newest converted sample (probe)
constexpr uint32_t FPGA_REG_HEADPHONE = 0x084;
constexpr uint32_t FPGA_REG_RMS_CONTROL = 0x090;
constexpr uint32_t FPGA_REG_RMS_TEST_INPUT = 0x094;
constexpr uint32_t FPGA_REG_RMS_TOTAL_HI = 0x098;
constexpr uint32_t FPGA_REG_RMS_TOTAL_LO = 0x09C;
constexpr uint32_t FPGA_REG_RMS_COUNT = 0x0A0;
constexpr uint32_t FPGA_REG_RMS_CURRENT_HI = 0x0A4;
constexpr uint32_t FPGA_REG_RMS_DC_SUM = 0x0A8;
constexpr uint32_t FPGA_REG_RMS_AUX_LO_HI = 0x0AC;
constexpr uint32_t FPGA_REG_RMS_AUX_LO_LO = 0x0B0;
constexpr uint32_t FPGA_REG_RMS_AUX_INT_HI = 0x0B4;
constexpr uint32_t FPGA_REG_RMS_AUX_INT_LO = 0x0B8;
constexpr uint32_t FPGA_REG_RMS_AUX_TOP = 0x0BC;
constexpr uint32_t FPGA_REG_RMS_CURRENT_LO = 0x0C0;
constexpr uint32_t FPGA_REG_RMS_PEAK_HI = 0x0C4;
constexpr uint32_t FPGA_REG_RMS_PEAK_LO = 0x0C8;
constexpr uint32_t FPGA_REG_RMS_AUX_PREV_DC = 0x0D0;
constexpr uint32_t FPGA_REG_DIGITAL_GAIN = 0x114;  // 16.16, 0x10000 = unity
constexpr uint32_t FPGA_REG_ACCEL_MARKER = 0x240;
constexpr uint32_t FPGA_REG_IIR_READ_DATA = 0x300;
constexpr uint32_t FPGA_REG_IIR_WRITE_DATA = 0x304;
constexpr uint32_t FPGA_REG_IIR_READ_ADDR = 0x308;
constexpr uint32_t FPGA_REG_IIR_WRITE_STROBE = 0x30C;
constexpr uint32_t FPGA_REG_IIR_WRITE_ADDR = 0x310;
constexpr uint32_t FPGA_REG_MIXER_SELECT = 0x314;  // 0 digital mixer, 1 analog mixer
constexpr uint32_t FPGA_REG_VARIABLE_MIXER = 0x31C;  // 1 while the variable mixer is set
constexpr uint32_t FPGA_REG_ACADC_DC_OFFSET = 0x328;

// ---- The window (must match the board) -------------------------------------
constexpr uint32_t FPGA_WINDOW_PHYS = 0x10000000u;
constexpr size_t FPGA_WINDOW_SIZE = 4096;
constexpr uint32_t FPGA_ID_FAMILY = 0x0271;
constexpr uint32_t FPGA_MIN_VERSION = 40;

// One module's hold on the window.
struct FpgaMapping {
    int memfd = -1;
    BoardWindow* window = nullptr;
};

// Opens "/dev/mem" read-write with synchronous writes; -1 after
// perror("Error opening mem device.\n").
[[nodiscard]] int fpga_open_mem();
// Maps the window of an open "/dev/mem"; null after perror("mmap()").
[[nodiscard]] BoardWindow* fpga_map(int memfd);
// True when the identification word carries the core family.  With
// report, a wrong family prints "FPGA not configured (ID = 0x%X).\n".
[[nodiscard]] bool fpga_is_configured(BoardWindow* window, bool report);
// True when the design version is at least 40; else prints the module's
// own version message (one %X: the whole identification word).
[[nodiscard]] bool fpga_version_ok(BoardWindow* window, const char* version_message);
// Closes the descriptor (if open) and, with unmap, unmaps the window.
void fpga_release(FpgaMapping* m, bool unmap);

// ---- A client's map operation ------------------------------------------------
// What a client's map operation answers at each failing step: the result it
// returns, or FPGA_EXIT where the process ends (code 1, output flushed).
constexpr int FPGA_EXIT = -1000000;
struct FpgaClient {
    int open_failed;  // "/dev/mem" did not open
    int map_failed;  // the window could not be mapped
    int not_configured;  // the identification is not the core family
    int too_old;  // the design version is below 40
    const char* version_message;  // its own version text (one %X); null: the
        // version is not checked and a wrong family
        // is refused without a line
    bool release_on_refusal;  // a refused window is released again
};
// Releases what m held, then opens "/dev/mem", maps the window and checks
// its identification as the client says; 0 when the window is the client's.
[[nodiscard]] int fpga_open_client(FpgaMapping* m, const FpgaClient& client);
// The first steps of a client with a device of its own (the converter
// drivers): releases what m held, opens "/dev/mem", then the device into
// *fd (perror(open_error) and -1 when it does not open), then maps the
// window; the process ends (code 1) when the window cannot be mapped.
// 0 when both are open; the identification is the caller's to check.
[[nodiscard]] int fpga_open_with_device(FpgaMapping* m, const char* device, const char* open_error, int* fd);
// Their identification check, once their device has answered: -1 when the
// family is wrong; else "/dev/mem" is closed (the window stays mapped) and
// -2 follows a version below 40, 0 a good one.
[[nodiscard]] int fpga_check_device_client(FpgaMapping* m, const char* version_message);
