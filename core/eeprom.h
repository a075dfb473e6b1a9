// eeprom.h: the parameter memory, a 2048-byte SPI EEPROM (AT25160) behind
// "/dev/zelm_at25".
//
// Holds the one descriptor of the device, the byte map of the memory, the
// signature byte that marks a memory formatted in the current layout and
// the factory flash of a memory of an older layout.  The blocks themselves
// live in userparams, sensorparams, calibration and deviceblock; each reads
// and writes its block with eeprom_transfer: one seek to the block and one
// transfer of exactly its length.
//
// Memory states seen by the start-up:
//   signature below 0x52  older layout or unformatted: flashed with the
//                         factory device, user and sensor blocks, the
//                         signature written last (only after every block
//                         write succeeded), so that an interrupted flash
//                         is repeated at the next start;
//   0x52                  formatted: loaded;
//   above 0x52            newer layout: never written at start-up; the
//                         factory values are used in memory and the user
//                         block of this layout is saved into it at shutdown.
//
// Results: 0 on success, -1 (or the driver's negative result) on failure,
// after the message of the failing step; memory values are left unchanged
// by a failed load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Byte map of the memory (must match every instrument's stored layout).
constexpr off_t EEPROM_SIZE = 2048;
constexpr off_t EEPROM_DEVICE_OFFSET = 0;  // 26 bytes, byte 0 the signature
constexpr size_t EEPROM_DEVICE_LENGTH = 26;
constexpr off_t EEPROM_STATISTICS_OFFSET = 32;  // 10 bytes
constexpr size_t EEPROM_STATISTICS_LENGTH = 10;
constexpr off_t EEPROM_CALIBRATION1_OFFSET = 48;  // 72 bytes
constexpr size_t EEPROM_CALIBRATION1_LENGTH = 72;
constexpr off_t EEPROM_USER_OFFSET = 120;  // 23 bytes
constexpr size_t EEPROM_USER_LENGTH = 23;
// 143..286 reserved: nothing reads or writes it.
constexpr off_t EEPROM_CALIBRATION2_OFFSET = 287;  // 85 bytes
constexpr size_t EEPROM_CALIBRATION2_LENGTH = 85;
constexpr off_t EEPROM_SENSOR_OFFSET = 372;  // 37 bytes
constexpr size_t EEPROM_SENSOR_LENGTH = 37;
// 409..2047 free.

constexpr uint32_t EEPROM_SIGNATURE = 0x52;  // the current layout

// The driver's properties record of request -102; the driver runs its
// read/write test while answering.  Only the status is ours (must match
// the driver).
struct At25Properties {
    uint8_t driver[14];
    int16_t status;  // 0 present, negative an error (eeprom_print_status)
};
static_assert(sizeof(At25Properties) == 16);
constexpr long AT25_GET_PROPERTIES = -102;

extern int32_t fd_eeprom;  // -1 until open_eeprom succeeds

[[nodiscard]] int open_eeprom();
[[nodiscard]] int memtest();
[[nodiscard]] int close_eeprom();
[[nodiscard]] int load_signature(off_t offset, uint32_t* value);
[[nodiscard]] int store_signature(uint32_t value);
[[nodiscard]] int check_eeprom_integrity();
[[nodiscard]] int load_parameters(int verbose);
void load_factory_parameters();
void dump_array(const uint8_t* data, int n);
void eeprom_print_status(int status);

// One block transfer: seek to offset, then one read (or write) of exactly
// len bytes.  *result is what the failing call returned (the seek result
// or the byte count), for the block's own message.
enum class EepromIo { Ok, NotOpen, SeekError, TransferError };
[[nodiscard]] EepromIo eeprom_transfer(off_t offset, void* buf, size_t len, bool write, long* result);

// A block's refusal lines when it is read, each a printf format taking the
// calling function's name, then the failing call's result (long) and the
// block's offset (seek) or its length (read), both int; a format may leave
// the last of them out.
struct EepromReadLines {
    const char* not_open;
    const char* seek_error;
    const char* read_error;
};
// The read lines of the user and the sensor block.
inline constexpr EepromReadLines USER_PARAMETER_READ_LINES = {
    "qordaapp(user parameters): %s fd_eeprom not open\n",
    "qordaapp(user parameters): %s lseek error on parameters %ld (going to %d)\n",
    "qordaapp(user parameters): %s read error %ld on parameters (trying to read %d bytes)\n",
};
// One block read: 0, or -1 after the line of the failing step.
[[nodiscard]] int eeprom_read_block(const EepromReadLines& lines, const char* func, off_t offset, void* buf,
                                    size_t len);
// One block write: 0, or -1 after its line, which opens with the block's
// owner ("qordaapp(user parameters)") and the calling function's name:
// "fd_eeprom device not open", "lseek error N" or "write error N (trying
// to write LEN bytes)".
[[nodiscard]] int eeprom_write_block(const char* owner, const char* func, off_t offset, const void* buf, size_t len);
