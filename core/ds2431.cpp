// ds2431.cpp: the board identity memory client.
#include "core/ds2431.h"

#include "board/board.h"
#include "core/syserr.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

// Talks to the identity memory driver through one descriptor and one shared record. After
// ds2431_open, request() has the driver fill identity_record, and the read and dump functions take
// their values from it, so each request replaces what the last one left. Two kinds of failure stay
// apart: a negative request result, and a record that arrived with a nonzero status.
// ds2431_read_raw bypasses the record and reads the device file itself.
int fd_ds2431 = -1;
BoardIdentityRecord identity_record{};

int request(long req)
{
    // With no open descriptor the driver is not called; errno is set so that a caller can still
    // tell the cause, and no message is printed.
    if (fd_ds2431 < 0) {
        errno = EBADF;
        return -1;
    }
    int rc = board_ioctl(fd_ds2431, req, &identity_record);
    if (rc < 0)
        print_system_error("Unable to retrieve/transfer ds2431 properties information.\n");
    return rc;
}

// The words are stored low first: {0x1, 0x2} gives 0x200000001. The cast comes before the shift
// because a 32-bit value cannot be shifted by 32.
uint64_t code_of(const BoardIdentityRecord& r) { return static_cast<uint64_t>(r.id_code[1]) << 32 | r.id_code[0]; }

const char* status_text(int status)
{
    switch (status) {
    case 0: return "present and working.";
    case -204: return "no read cycle performed yet.";
    case -203: return "crc error.";
    case -202: return "reset failed (device not mounted?).";
    case -201: return "onewire signal stuck to GND.";
    case -200: return "onewire signal stuck to VCC.";
    default: return nullptr;
    }
}

}  // namespace

int ds2431_open()
{
    fd_ds2431 = board_open("/dev/ds2431", O_RDWR);
    if (fd_ds2431 < 0) {
        print_system_error("Error opening ds2431 device.\n");
        return -1;
    }
    return 0;
}

int ds2431_close()
{
    if (fd_ds2431 >= 0)
        (void)board_close(fd_ds2431);
    fd_ds2431 = -1;
    return 0;
}

int ds2431_read_identity(uint64_t* code, int32_t* pcb_issue, int32_t* kernel, int32_t* fpga, int32_t* uboot)
{
    int rc = request(DS2431_READ_IDENTITY);
    if (rc < 0)
        return rc;
    const BoardIdentityRecord& r = identity_record;
    // With any other status the caller's variables keep their old contents, so the return value
    // must be tested before they are used.
    if (r.status == 0) {
        *code = code_of(r);
        *pcb_issue = r.pcb_issue;
        *kernel = r.kernel_version;
        *fpga = r.fpga_version;
        *uboot = r.uboot_version;
    }
    return r.status;
}

int ds2431_read_id(uint64_t* code)
{
    int rc = request(DS2431_READ_IDENTITY);
    if (rc < 0)
        return rc;
    if (identity_record.status == 0)
        *code = code_of(identity_record);
    return identity_record.status;
}

// Status 0 is no error and falls to the unknown branch, although status_text has a text for it.
void ds2431_print_error(int status)
{
    printf("ds2431 error -> ");
    const char* t = status_text(status);
    if (t && status != 0)
        printf("%s\n", t);
    else
        printf("unknown error (code = %d).\n", status);
}

// Returns 0 whenever the request itself succeeds; a bad status is printed, not returned.
int ds2431_dump_properties()
{
    int rc = request(DS2431_READ_PROPERTIES);
    if (rc < 0)
        return rc;
    const BoardIdentityRecord& r = identity_record;
    printf("nr reads = %d\n", static_cast<int>(r.reads));
    printf("nr writes = %d\n", static_cast<int>(r.writes));
    printf("crc errors = %d\n", static_cast<int>(r.crc_errors));
    printf("idcode = 0x%llX\n", static_cast<unsigned long long>(code_of(r)));
    printf("fpgaversion = %d\n", r.fpga_version);
    printf("kernelversion = %d\n", r.kernel_version);
    printf("ubootversion = %d\n", r.uboot_version);
    printf("pcbissue = %d\n", r.pcb_issue);
    printf("driver version = %d.%02d\n", r.version / 100, r.version % 100);
    const char* t = status_text(r.status);
    if (t)
        printf("status = %s\n", t);
    else
        printf("status = unknown error (code = %d).\n", r.status);
    printf("data[0] = 0x%02X (Onewire family code, should be 0x2D)\n", r.id_bytes[0]);
    for (int i = 1; i <= 6; ++i)
        printf("data[%d] = 0x%02X (48bit serial number byte %d)\n", i, r.id_bytes[i], i - 1);
    printf("data[7] = 0x%02X (CRC)\n", r.id_bytes[7]);
    return 0;
}

int ds2431_read_raw()
{
    if (fd_ds2431 < 0 || board_lseek(fd_ds2431, 0, SEEK_SET) != 0) {
        printf("Error reading data (code = %d).\n", -1);
        return -1;
    }
    // One seek serves the whole loop: each one-byte read moves the file position on to the next
    // address.
    for (int i = 0; i < 8; ++i) {
        uint8_t byte;
        ssize_t n = board_read(fd_ds2431, &byte, 1);
        if (n != 1) {
            printf("Error reading data (code = %d).\n", static_cast<int>(n));
            return -1;
        }
        printf("read data 0x%x at 0x%02X.\n", byte, i);
    }
    return 0;
}

void Ds2431_Reset()
{
    (void)ds2431_close();
    identity_record = BoardIdentityRecord{};
}
