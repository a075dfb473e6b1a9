// ds2431.h: client of the board identity memory, a DS2431 1-Wire EEPROM
// behind "/dev/ds2431", written in production with the board's 64-bit
// identity code, PCB issue and the versions of the kernel, the FPGA image
// and the boot loader.
//
// Request 1 reads the identity into the properties record, request 4 the
// record with the bus statistics; reading the device file at offset 0
// gives the first eight bytes of the memory.  Once closed, the client
// refuses every request (-1).
#pragma once

#include <cstddef>
#include <cstdint>

// Properties record of the driver (must match the driver).
struct BoardIdentityRecord {
    uint32_t reads, writes, crc_errors;
    uint8_t driver0[4];
    uint32_t id_code[2];  // low word first
    uint8_t id_bytes[8];  // family code 0x2D, 48-bit serial (LSB first), CRC
    int16_t version;  // driver version: version / 100 "." version % 100
    int16_t status;  // 0 present and working
    uint8_t driver1[8];
    int16_t pcb_issue;
    int16_t kernel_version;
    int16_t fpga_version;
    int16_t uboot_version;
};
static_assert(sizeof(BoardIdentityRecord) == 52);
static_assert(offsetof(BoardIdentityRecord, id_code) == 16);
static_assert(offsetof(BoardIdentityRecord, id_bytes) == 24);
static_assert(offsetof(BoardIdentityRecord, status) == 34);
static_assert(offsetof(BoardIdentityRecord, pcb_issue) == 44);
static_assert(offsetof(BoardIdentityRecord, uboot_version) == 50);

constexpr long DS2431_READ_IDENTITY = 1;  // must match the driver
constexpr long DS2431_READ_PROPERTIES = 4;

[[nodiscard]] int ds2431_open();
[[nodiscard]] int ds2431_close();
// Request 1.  Returns the negative request result, or the record's status;
// the outputs are set only for status 0.
[[nodiscard]] int ds2431_read_identity(uint64_t* code, int32_t* pcb_issue, int32_t* kernel, int32_t* fpga,
                                       int32_t* uboot);
[[nodiscard]] int ds2431_read_id(uint64_t* code);
int ds2431_dump_properties();
[[nodiscard]] int ds2431_read_raw();
void ds2431_print_error(int status);

// Closed, with no identity read, as at power-on.
void Ds2431_Reset();
