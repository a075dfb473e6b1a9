// eeprom.cpp: the parameter memory device, its signature and the factory
// flash.
#include "core/eeprom.h"

#include "board/board.h"
#include "core/deviceblock.h"
#include "core/sensorparams.h"
#include "core/syserr.h"
#include "core/userparams.h"

#include <cstdio>
#include <fcntl.h>

// Owns the descriptor of the parameter memory and gives the other modules checked block reads and
// writes on it. Each block transfer passes through eeprom_transfer, and the read and write
// wrappers turn its result into a message and 0 or -1. open_eeprom has to come first; until then,
// and again after close_eeprom, transfers end as NotOpen. On top of this, check_eeprom_integrity
// compares the signature byte and starts the factory flash when it is too low, and load_parameters
// brings the stored blocks into memory.
int32_t fd_eeprom = -1;

namespace {

int verbosity = 0;

struct StatusText {
    int code;
    const char* text;
};
constexpr StatusText status_texts[] = {
    {0, "present."},
    {-200, "locked."},
    {-201, "unlocked."},
    {-202, "not found."},
    {-203, "could not register SSP handler."},
    {-204, "device not ready, timeout!"},
    {-205, "write cycle verify failed!"},
    {-206, "32byte page limit passed."},
};

}  // namespace

// Seeks to the offset and moves len bytes in one call. A short count is an error too: 10 bytes
// where 26 were asked gives TransferError with 10 in result. For NotOpen and Ok, result is 0.
EepromIo eeprom_transfer(off_t offset, void* buf, size_t len, bool write, long* result)
{
    *result = 0;
    if (fd_eeprom < 0)
        return EepromIo::NotOpen;
    off_t pos = board_lseek(fd_eeprom, offset, SEEK_SET);
    if (pos != offset) {
        *result = static_cast<long>(pos);
        return EepromIo::SeekError;
    }
    ssize_t n = write ? board_write(fd_eeprom, buf, len) : board_read(fd_eeprom, buf, len);
    if (n != static_cast<ssize_t>(len)) {
        *result = static_cast<long>(n);
        return EepromIo::TransferError;
    }
    return EepromIo::Ok;
}

void eeprom_print_status(int status)
{
    // The codes are searched one by one; a code absent from the table is printed as a number.
    for (const StatusText& s : status_texts) {
        if (s.code == status) {
            printf("qordaapp(parameters): %s\n", s.text);
            return;
        }
    }
    printf("qordaapp(parameters): unknown error (code = %d).\n", status);
}

int open_eeprom()
{
    // O_DSYNC makes a write return after the data has been handed to the device, which the order
    // of writes in the factory flash relies on.
    fd_eeprom = board_open("/dev/zelm_at25", O_RDWR | O_DSYNC);
    if (fd_eeprom < 0) {
        printf("qordaapp(parameters): Error opening at25160 eeprom device.\n");
        print_system_error("Error opening at25160 eeprom device.\n");
        return -1;
    }
    if (memtest() != 0) {
        printf("qordaapp(parameters): memtest bad\n");
        return -1;
    }
    return 0;
}

// Asks the driver for its properties and judges the status in them; it transfers no memory bytes
// itself. A failed request is the one case that returns an error.
int memtest()
{
    At25Properties props{};
    int rc = board_ioctl(fd_eeprom, AT25_GET_PROPERTIES, &props);
    if (rc < 0) {
        print_system_error("Unable to retrieve/transfer at25160 properties information (memtest).\n");
        return rc;
    }
    if (props.status != 0) {
        // A driver status is reported and tolerated: the memory stays in use.
        printf("qordaapp(parameters): at25160 error: ");
        eeprom_print_status(props.status);
    } else if (verbosity >= 1) {
        printf("Memory read/write test ok.\n");
    }
    return 0;
}

int eeprom_read_block(const EepromReadLines& lines, const char* func, off_t offset, void* buf, size_t len)
{
    long res;
    switch (eeprom_transfer(offset, buf, len, false, &res)) {
    case EepromIo::NotOpen: printf(lines.not_open, func); return -1;
    // The offset is passed to each seek message; a text with no place for it, such as the one in
    // load_signature, simply ignores the extra argument.
    case EepromIo::SeekError: printf(lines.seek_error, func, res, static_cast<int>(offset)); return -1;
    case EepromIo::TransferError: printf(lines.read_error, func, res, static_cast<int>(len)); return -1;
    case EepromIo::Ok: break;
    }
    return 0;
}

int eeprom_write_block(const char* owner, const char* func, off_t offset, const void* buf, size_t len)
{
    long res;
    // eeprom_transfer has one buffer parameter for both directions, hence the cast; with write set
    // the buffer goes to board_write alone.
    switch (eeprom_transfer(offset, const_cast<void*>(buf), len, true, &res)) {
    case EepromIo::NotOpen: printf("%s: %s fd_eeprom device not open\n", owner, func); return -1;
    case EepromIo::SeekError: printf("%s: %s lseek error %ld\n", owner, func, res); return -1;
    case EepromIo::TransferError:
        printf("%s: %s write error %ld (trying to write %d bytes)\n", owner, func, res, static_cast<int>(len));
        return -1;
    case EepromIo::Ok: break;
    }
    return 0;
}

int close_eeprom()
{
    if (fd_eeprom >= 0)
        (void)board_close(fd_eeprom);
    // Marks the memory as closed, so a second call closes nothing.
    fd_eeprom = -1;
    return 0;
}

int load_signature(off_t offset, uint32_t* value)
{
    static constexpr EepromReadLines lines = {
        "qordaapp(parameters): %s fd_eeprom not open\n",
        "qordaapp(parameters): %s signature lseek error %ld\n",
        "qordaapp(parameters): %s signature read error %ld (trying to read %d bytes)\n",
    };
    // The signature is one byte; value is set on success and otherwise left as it was.
    uint8_t byte = 0;
    if (eeprom_read_block(lines, __func__, offset, &byte, 1) != 0)
        return -1;
    *value = byte;
    return 0;
}

int store_signature(uint32_t value)
{
    // Keeps the low byte: 0x152 would be stored as 0x52.
    uint8_t byte = static_cast<uint8_t>(value);
    return eeprom_write_block("qordaapp(parameters)", __func__, 0, &byte, 1);
}

// Returns 0 just for an exact match. A memory that was flashed here, even with success, and one
// with a higher signature both give -1, so -1 does not by itself mean a failed read.
int check_eeprom_integrity()
{
    uint32_t signature = 0;
    if (load_signature(0, &signature) != 0)
        return -1;
    printf("%s: current signature 0x%x.\n", __func__, signature);
    if (signature < EEPROM_SIGNATURE) {
        printf("%s: signature small then 0x52, flash factory parameters.\n", __func__);
        load_factory_device_parameters();
        load_factory_user_parameters();
        // The signature is written only when every block is in place, so a
        // flash cut short (a failed write or a power loss) runs again at
        // the next start instead of marking a half-written memory formatted.
        if (save_sensor_parameters() == 0 && save_user_parameters() == 0 && save_device_parameters() == 0)
            (void)store_signature(EEPROM_SIGNATURE);
        return -1;
    }
    if (signature == EEPROM_SIGNATURE)
        return 0;
    // A newer layout: left alone now; the shutdown saves the user block of
    // this layout into it.
    user_parameters_allow_save();
    return -1;
}

// The signature must be readable but its value is not judged here. The loads stop at the first
// failure, so when the user block fails the device values have already been replaced. The GUI
// values are loaded last, after both blocks succeeded.
int load_parameters(int verbose)
{
    uint32_t signature;
    if (load_signature(0, &signature) == 0 && load_device_parameters() == 0 && load_user_parameters() == 0) {
        load_gui_parameters(verbose);
        return 0;
    }
    if (verbose)
        dump_parameters();
    return -1;
}

void load_factory_parameters()
{
    // Same order as in load_parameters: user values first, then the GUI values.
    load_factory_user_parameters();
    load_gui_parameters(0);
    dump_parameters();
}

void dump_array(const uint8_t* data, int n)
{
    // A count of zero or less prints nothing.
    for (int i = 0; i < n; ++i)
        printf("qordaapp(parameters): data[%d] = 0x%02x\n", i, data[i]);
}
