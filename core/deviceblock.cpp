// deviceblock.cpp: the device and statistics blocks.
#include "core/deviceblock.h"

#include "board/board.h"
#include "core/eeprom.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>

// Moves the device block and the usage counters between the parameter memory and the globals
// below, and estimates the recording time for a given free space. The device functions go through
// the checked block transfer of eeprom.cpp, while the statistics functions seek and transfer on
// fd_eeprom themselves. The counters of this run stay in memory until store_statistics_parameters
// adds them to the stored totals. The functions that return a status give 0 for success and -1 for
// a failed seek or transfer, after a message.
int32_t MemStructNr = 0, PcbNr = 0, EqNr = 0, PcbIssue = 0, BatchNr = 0, BatchMonth = 0, BatchYear = 0;
uint32_t serialNr = 0;
uint32_t device_id = 0;
int32_t statistics_uptime_minutes = 0;
int32_t statistics_measurements = 0;
int32_t statistics_total_uptime = 0;
int32_t statistics_total_measurements = 0;

namespace {

int statistics_debug = 0;

uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
        p[3];
}

void put_be32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t le24(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16; }

// The top byte of v is dropped, so a counter wraps modulo 2^24: 16777217 is stored as 1.
void put_le24(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// Reads the 26-byte device block; messages name the calling function.
int read_device_block(const char* func, uint8_t* b)
{
    static constexpr EepromReadLines lines = {
        "qordaapp(deviceparameters): %s fd_eeprom not open\n",
        "qordaapp(deviceparameters): %s lseek error %ld on hardware params\n",
        "qordaapp(deviceparameters): %s read error %ld on hardware params(trying to read %d bytes)\n",
    };
    return eeprom_read_block(lines, func, EEPROM_DEVICE_OFFSET, b, EEPROM_DEVICE_LENGTH);
}

// A length shorter than the block changes just the leading bytes; what follows them in the memory
// keeps its value.
int write_device_bytes(const char* func, uint8_t* b, size_t len)
{
    return eeprom_write_block("qordaapp(deviceparameters)", func, EEPROM_DEVICE_OFFSET, b, len);
}

// The statistics functions seek whatever the descriptor holds.
bool stats_seek(off_t offset) { return board_lseek(fd_eeprom, offset, SEEK_SET) == offset; }

// Reads the stored totals (bytes 36..53); false after its message.
bool read_totals(const char* func, uint32_t* uptime, uint32_t* measurements)
{
    // The totals take the first six bytes, yet the full 18 must arrive: a shorter read counts as a
    // failure and leaves both outputs unset.
    uint8_t b[18];
    if (!stats_seek(36)) {
        printf("qordaapp(statistics parameters): %s: lseek error %d uptime parameter\n", func, -1);
        return false;
    }
    ssize_t n = board_read(fd_eeprom, b, sizeof b);
    if (n != static_cast<ssize_t>(sizeof b)) {
        printf("qordaapp(statistics parameters): %s read error %d (trying to read %d bytes)\n", func,
               static_cast<int>(n), 18);
        return false;
    }
    *uptime = le24(b);
    *measurements = le24(b + 3);
    return true;
}

}  // namespace

// The block is read into a local buffer first, so a failed read leaves the globals as they were.
// device_id is not filled here; the stored serial number goes to serialNr.
int load_device_parameters()
{
    uint8_t b[EEPROM_DEVICE_LENGTH];
    if (read_device_block(__func__, b) != 0)
        return -1;
    MemStructNr = b[1];
    PcbNr = static_cast<int32_t>(be32(b + 2));
    EqNr = static_cast<int32_t>(be32(b + 6));
    // Bytes 10..17 are one 64-bit number; its low 32 bits remain.
    serialNr = be32(b + 14);
    PcbIssue = b[18];
    BatchNr = b[19];
    BatchMonth = b[20];
    BatchYear = b[21];
    printf("serialNr: 0x%x\n", serialNr);
    printf("serialNr: %d\n", static_cast<int32_t>(serialNr));
    return 0;
}

// Hands the two numbers to the caller and leaves PcbNr and EqNr alone, but MemStructNr is
// overwritten. On failure neither the outputs nor MemStructNr change.
int load_device_id_parameters(int32_t* pcb, int32_t* eq)
{
    uint8_t b[EEPROM_DEVICE_LENGTH];
    if (read_device_block(__func__, b) != 0)
        return -1;
    MemStructNr = b[1];
    *pcb = static_cast<int32_t>(be32(b + 2));
    *eq = static_cast<int32_t>(be32(b + 6));
    return 0;
}

// The serial number written is device_id, not serialNr, so device_id must be set before the call;
// loading the block does not set it. The zeroed buffer supplies the reserved bytes 22..25.
int save_device_parameters()
{
    uint8_t b[EEPROM_DEVICE_LENGTH] = {};
    b[0] = 0x51;  // the signature proper follows when the whole flash is in place
    b[1] = static_cast<uint8_t>(MemStructNr);
    put_be32(b + 2, static_cast<uint32_t>(PcbNr));
    put_be32(b + 6, static_cast<uint32_t>(EqNr));
    put_be32(b + 10, device_id);
    put_be32(b + 14, device_id);
    b[18] = static_cast<uint8_t>(PcbIssue);
    b[19] = static_cast<uint8_t>(BatchNr);
    b[20] = static_cast<uint8_t>(BatchMonth);
    b[21] = static_cast<uint8_t>(BatchYear);
    return write_device_bytes(__func__, b, sizeof b);
}

// Writes ten bytes: signature, structure number 1 and the two numbers. The serial number, issue
// and batch bytes behind them stay as stored, and the globals are not touched.
int save_device_id_parameters(int32_t pcb, int32_t eq)
{
    uint8_t b[10] = {0x52, 1};
    put_be32(b + 2, static_cast<uint32_t>(pcb));
    put_be32(b + 6, static_cast<uint32_t>(eq));
    return write_device_bytes(__func__, b, sizeof b);
}

void load_factory_device_parameters()
{
    MemStructNr = 1;
    PcbNr = 271990000;
    EqNr = 270990000;
    // device_id is what gets saved and serialNr is what a load gives back, so both start at the
    // same value.
    device_id = 1;
    serialNr = 1;
    PcbIssue = 0;
    BatchNr = 0;
    BatchMonth = 1;
    BatchYear = 9;
}

// Reads the four bytes of signature and boot count, adds one and writes them back in place. A
// failure before the write leaves the stored count unchanged.
int increment_bootup_parameter()
{
    uint8_t b[4];
    if (!stats_seek(32)) {
        printf("qordaapp(statistics parameters): %s lseek error %d bootup parameter\n", __func__, -1);
        return -1;
    }
    ssize_t n = board_read(fd_eeprom, b, sizeof b);
    if (n != 4) {
        printf("qordaapp(statistics parameters): %s read error %d (trying to read %d bytes)\n", __func__,
               static_cast<int>(n), 4);
        return -1;
    }
    if (statistics_debug)
        printf("current statistics signature 0x%02x\n", b[0]);
    // The sum is made in 32 bits, so at the wrap the line below prints 16777216 while 0 is stored.
    uint32_t count = le24(b + 1) + 1;
    printf("qordaapp(statistics parameters): bootup %d\n", static_cast<int>(count));
    // The signature is set anew at each start, whatever byte was read.
    b[0] = 16;
    put_le24(b + 1, count);  // wraps to 0 after 16777215
    // The read moved the position on to 36; without this second seek the write would land on the
    // total of minutes.
    if (!stats_seek(32)) {
        printf("qordaapp(statistics parameters): %s lseek error %d bootup parameter\n", __func__, -1);
        return -1;
    }
    n = board_write(fd_eeprom, b, sizeof b);
    if (n != 4) {
        printf("qordaapp(statistics parameters): %s write error %d (trying to write %d bytes)\n", __func__,
               static_cast<int>(n), 4);
        return -1;
    }
    return 0;
}

// Adds this run's minutes and measurements to the stored totals. The run counters are not cleared
// afterwards, so a second call in the same run would add them again.
int store_statistics_parameters()
{
    printf("qordaapp(statistics parameters): %s() entering\n", __func__);
    // Must come before the sum below, where a negative value cast to unsigned would lower the
    // stored total: -1 would take one minute off.
    if (statistics_uptime_minutes < 0) {
        printf("qordaapp(statistics parameters): %s: uptime cannot be negative (%d).\n", __func__,
               statistics_uptime_minutes);
        statistics_uptime_minutes = 0;
    }
    if (statistics_uptime_minutes == 0 && statistics_measurements == 0) {
        printf("qordaapp(statistics parameters): %s: uptime below one minute and no measurements are not saved.\n",
               __func__);
        return 0;
    }
    // Totals of 100 minutes and 20 measurements with a run of 5 and 3 are written back as 105 and
    // 23.
    uint32_t uptime, measurements;
    if (!read_totals(__func__, &uptime, &measurements))
        return -1;
    uint32_t total_uptime = uptime + static_cast<uint32_t>(statistics_uptime_minutes);
    uint32_t total_meas = measurements + static_cast<uint32_t>(statistics_measurements);
    printf("qordaapp(statistics parameters): current uptime %d, restored uptime %d, total %d\n",
           statistics_uptime_minutes, static_cast<int>(uptime), static_cast<int>(total_uptime));
    printf("qordaapp(statistics parameters): current nrmeasurements %d, restored nrmeasurements %d, total %d\n",
           statistics_measurements, static_cast<int>(measurements), static_cast<int>(total_meas));
    uint8_t b[6];
    put_le24(b, total_uptime);
    put_le24(b + 3, total_meas);
    // Reading the totals left the position at 54, so it goes back to 36. Six bytes are written;
    // the other twelve that were read stay untouched.
    if (!stats_seek(36)) {
        printf("qordaapp(statistics parameters): %s lseek error %d uptime parameter\n", __func__, -1);
        return -1;
    }
    ssize_t n = board_write(fd_eeprom, b, sizeof b);
    if (n != 6) {
        printf("qordaapp(statistics parameters): %s write error %d (trying to write %d bytes)\n", __func__,
               static_cast<int>(n), 6);
        return -1;
    }
    return 0;
}

// Copies the stored totals into the two total variables; the counters of the current run are
// neither added nor changed.
int load_statistics_parameters()
{
    printf("qordaapp(statistics parameters): %s() entering\n", __func__);
    uint32_t uptime, measurements;
    if (!read_totals(__func__, &uptime, &measurements))
        return -1;
    statistics_total_uptime = static_cast<int32_t>(uptime);
    statistics_total_measurements = static_cast<int32_t>(measurements);
    printf("qordaapp(statistics parameters): system elapsed uptime %d, nr of measurements %d\n",
           statistics_total_uptime, statistics_total_measurements);
    return 0;
}

int clear_statistics_parameters()
{
    printf("qordaapp(statistics parameters): %s() entering\n", __func__);
    // The signature 16 followed by nine zeros clears boot count, minutes and measurements (bytes
    // 32..41) in one write. The variables in memory keep their values.
    uint8_t b[10] = {16};
    if (!stats_seek(32)) {
        printf("qordaapp(statistics parameters): %s lseek error %d bootup parameter\n", __func__, -1);
        return -1;
    }
    ssize_t n = board_write(fd_eeprom, b, sizeof b);
    if (n != 10) {
        printf("qordaapp(statistics parameters): %s write error %d (trying to write %d bytes)\n", __func__,
               static_cast<int>(n), 10);
        return -1;
    }
    return 0;
}

void statistics_minute_tick() { ++statistics_uptime_minutes; }

int recording_time_for_free_space(uint64_t free_bytes, int rate)
{
    // Keeps 1 MiB free and also guards the division against a zero rate and the subtraction
    // against going below zero.
    if (rate <= 0 || free_bytes <= 1048576u)
        return 0;
    // With 11534336 bytes free and a rate of 48000: 10485760 * 2 / 48000 = 436, halved to 218.
    uint64_t t = ((free_bytes - 1048576u) * 2u) / static_cast<uint64_t>(rate) / 2u;
    return t > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(t);
}

int GetMaxRecordingTime(int rate)
{
    const int64_t free_bytes = board_free_bytes("/home");
    // Tested before the cast, since a negative result turned unsigned would look like a huge
    // amount of free space.
    if (free_bytes < 0)
        return 0;
    return recording_time_for_free_space(static_cast<uint64_t>(free_bytes), rate);
}

// Clears the variables alone; the parameter memory and its descriptor are not touched.
void DeviceBlock_Reset()
{
    MemStructNr = PcbNr = EqNr = PcbIssue = BatchNr = BatchMonth = BatchYear = 0;
    serialNr = 0;
    device_id = 0;
    statistics_uptime_minutes = statistics_measurements = 0;
    statistics_total_uptime = statistics_total_measurements = 0;
}
