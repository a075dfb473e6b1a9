// battery.cpp: the battery gauge client.
#include "core/battery.h"

#include "board/board.h"
#include "core/crc8.h"
#include "core/syserr.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>

// Runs the DS2438 battery gauge through one global record, battery_gauge. An operation fills in
// the fields its request needs, hands the record to the driver through request(), and then checks
// two results: a negative return when the call itself failed, and the record's status, where
// non-zero means the gauge reported an error. Page edits read eight bytes, change some and write
// all eight back. Because requests share the record, a result must be used or copied before the
// next request, and ds2438_open() must have succeeded first.
BatteryGaugeRecord battery_gauge{};

namespace {

// Negative means closed, and request() then refuses to call the driver. ds2438_open() sets it and
// ds2438_close() puts it back to -1.
int fd_ds2438 = -1;
// Private to this file and 0 at start; a non-zero value makes ds2438_read_page() list the eight
// bytes it got.
int gauge_debug = 0;

// The charger record written into page 4, bytes 1..6, and page 5.
constexpr uint8_t CHARGER_PAGE4[6] = {0xAE, 0x09, 0x38, 0x0F, 0x78, 0x05};
// Decoded as the report prints it: 84 * 512 = 43008 s total, 70 * 512 = 35840 s rapid, 40 degrees,
// 0x0258 = 600 for 6.00 V, 28 * 512 = 14336 s trickle, 14 * 512 = 7168 s activation and 0.03 V
// delta.
constexpr uint8_t CHARGER_PAGE5[8] = {84, 70, 40, 0x58, 0x02, 28, 14, 3};

// The single way to the driver. It passes the whole record in both directions, so fields left from
// an earlier request go along too.
int request(long req)
{
    // With no device open, errno is set here because no system call runs that would set it, and
    // callers report the failure through print_system_error().
    if (fd_ds2438 < 0) {
        errno = EBADF;
        return -1;
    }
    return board_ioctl(fd_ds2438, req, &battery_gauge);
}

// Low byte first: 0xAE, 0x09 gives 0x09AE = 2478, which as a charge voltage is 2478 * 0.00343 =
// 8.50 V.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Page request on the record: clears the data for a read.
int page_request(long req, int page, bool clear)
{
    // For a write, clear must be false, since page_data already holds the bytes to be sent. For a
    // read, clearing keeps bytes of an earlier page from passing as new data.
    if (clear)
        memset(battery_gauge.page_data, 0, sizeof battery_gauge.page_data);
    battery_gauge.page = static_cast<uint8_t>(page);
    return request(req);
}

}  // namespace

// Returns 0 or -1. A failed open leaves the descriptor negative, so later requests fail in
// request() without reaching the driver.
int ds2438_open()
{
    fd_ds2438 = board_open("/dev/ds2438", O_RDWR);
    if (fd_ds2438 < 0) {
        print_system_error("Error opening ds2438 device.\n");
        return -1;
    }
    return 0;
}

int ds2438_close()
{
    // May be called with nothing open, or twice: the descriptor is closed just once because it is
    // set to -1 afterwards. The result of the close is dropped and 0 is returned in either case.
    if (fd_ds2438 >= 0)
        (void)board_close(fd_ds2438);
    fd_ds2438 = -1;
    return 0;
}

// Expects the record's status, not the return value of a failed call. The text completes the line
// that its caller, or the printf below, has begun.
void ds2438_print_error(int status)
{
    printf("ds2438 error -> ");
    switch (status) {
    case -204: printf("no read cycle performed yet.\n"); break;
    case -203: printf("crc error.\n"); break;
    case -202: printf("reset failed (device not mounted?).\n"); break;
    case -201: printf("onewire signal stuck to GND.\n"); break;
    case -200: printf("onewire signal stuck to VCC.\n"); break;
    default: printf("unknown error (code = %d).\n", status); break;
    }
}

// Returns 1 when the driver call fails and the record's status otherwise, so a caller must test
// for non-zero rather than for negative. The values stay in battery_gauge whether or not they are
// printed.
int ds2438_read_measurements(int print)
{
    if (request(DS2438_READ_MEASUREMENTS) < 0) {
        print_system_error("Unable to retrieve/transfer ds2438 temperature information.\n");
        return 1;
    }
    const BatteryGaugeRecord& r = battery_gauge;
    if (r.status == 0 && print) {
        // Thousandths of the 1/256 °C fraction.
        printf("temperature = %d.%03d\n", r.temperature >> 8, ((r.temperature & 255) * 1000) >> 8);
        // Units of 10 mV: 845 prints as 8.45.
        printf("voltage = %d.%02d (0x%x)\n", static_cast<int>(r.voltage / 100), static_cast<int>(r.voltage % 100),
               r.voltage);
        // The cast to 16 bits keeps the hexadecimal form of a negative current at four digits: -1
        // shows as 0xffff, not 0xffffffff.
        printf("current = %f (%d - 0x%x)\n", r.current / 450.56, r.current, static_cast<uint16_t>(r.current));
        printf("config = 0x%x\n", r.config);
    }
    return r.status;
}

// As with the measurements, 1 means the call failed and other non-zero values are the status. On 0
// the id, version and capacity are fresh in battery_gauge, where check_battery_against_board()
// picks up the id.
int ds2438_read_battery_data()
{
    if (request(DS2438_READ_BATTERY_DATA) < 0) {
        print_system_error("Unable to retrieve/transfer ds2438 battery data.\n");
        return 1;
    }
    const BatteryGaugeRecord& r = battery_gauge;
    if (r.status == 0) {
        printf("battery version = %d (0x%x)\n", static_cast<int>(r.battery_version), r.battery_version);
        printf("battery capacity = %d (0x%x)\n", static_cast<int>(r.battery_capacity), r.battery_capacity);
        printf("battery id = %d (0x%x)\n", static_cast<int>(r.battery_id), r.battery_id);
    }
    return r.status;
}

// *count is written only on success; after a failed call or a bad status it keeps the caller's
// value. count must not be null.
int ds2438_read_cycle_counter(int* count)
{
    int rc = page_request(DS2438_READ_PAGE, 6, true);
    if (rc < 0) {
        print_system_error("Unable get retrieve/transfer ds2438 page6 information.");
        return rc;
    }
    if (battery_gauge.status != 0) {
        printf("Error reading battery cycle counter (rc=%d): ", battery_gauge.status);
        ds2438_print_error(battery_gauge.status);
        return battery_gauge.status;
    }
    *count = battery_gauge.page_data[0] | battery_gauge.page_data[1];
    return 0;
}

// Leaves the page in battery_gauge.page_data, where callers read or edit it. A failed call is
// printed here, but a bad status is only returned, so the caller decides whether to report it.
int ds2438_read_page(int page)
{
    int rc = page_request(DS2438_READ_PAGE, page, true);
    if (rc < 0) {
        print_system_error("Unable get retrieve/transfer ds2438 page information.\n");
        return rc;
    }
    if (battery_gauge.status != 0)
        return battery_gauge.status;
    if (gauge_debug)
        for (int i = 0; i < 8; ++i)
            printf("read address %d = 0x%x.\n", i, battery_gauge.page_data[i]);
    return 0;
}

// Page 0 is read first so that only the cell bit changes and the rest of the configuration goes
// back as it was. A failed read, whatever its cause, becomes -1 and nothing is written.
int ds2438_switch_cell(int n)
{
    if (ds2438_read_page(0) != 0)
        return -1;
    if (n == 1)
        battery_gauge.page_data[0] |= DS2438_CELL_SELECT;
    else
        battery_gauge.page_data[0] &= static_cast<uint8_t>(~DS2438_CELL_SELECT);
    // No clearing here: page_data holds the page just read, with the edited bit.
    int rc = page_request(DS2438_WRITE_PAGE, 0, false);
    if (rc < 0) {
        print_system_error("Unable set retrieve/transfer ds2438 page information.\n");
        return rc;
    }
    if (battery_gauge.status != 0) {
        // The pack did not take the page: the switch is not known to be made.
        int status = battery_gauge.status;
        printf("Switch Cell perhaps OK.\n");
        return status;
    }
    (void)ds2438_read_page(0);
    printf("Switch Cell OK.\n");
    return 0;
}

// Asks the gauge each time instead of remembering the last switch, so the answer reflects what
// page 0 holds now.
int ds2438_selected_cell(int* cell)
{
    const int rc = ds2438_read_page(0);
    if (rc != 0)
        return rc;
    *cell = (battery_gauge.page_data[0] & DS2438_CELL_SELECT) != 0 ? 1 : 2;
    return 0;
}

// Writes page 4, then page 5, and returns at the first failure, so a failure on page 5 leaves the
// new page 4 in place. Page 4 is read beforehand because its mode byte is kept.
int ds2438_write_charger_parameters()
{
    int rc = page_request(DS2438_READ_PAGE, 4, true);
    if (rc < 0) {
        print_system_error("Unable get retrieve/transfer ds2438 page4 information.\n");
        return rc;
    }
    if (battery_gauge.status != 0) {
        printf("Error reading timing battery parameters (rc=%d): ", battery_gauge.status);
        ds2438_print_error(battery_gauge.status);
        return battery_gauge.status;
    }
    uint8_t* p = battery_gauge.page_data;
    // Starts at byte 1, leaving the mode in byte 0 as read. The six bytes are 2478 for 8.50 V,
    // 0x0F38 = 3896 for 0.60 A and 0x0578 = 1400 for 4.80 V.
    memcpy(p + 1, CHARGER_PAGE4, sizeof CHARGER_PAGE4);
    // Must follow the copy above, because the checksum covers bytes 0 to 6 including the new
    // values.
    p[7] = crc8_dallas(p, 7);
    // The write request hands page_data to the driver, so the report below prints from a copy
    // taken before the call.
    uint8_t written[8];
    memcpy(written, p, sizeof written);
    rc = page_request(DS2438_WRITE_PAGE, 4, false);
    if (rc < 0) {
        print_system_error("Unable set retrieve/transfer ds2438 page4 information.\n");
        return rc;
    }
    if (battery_gauge.status != 0) {
        printf("Error writing  battery parameters (rc=%d): ", battery_gauge.status);
        ds2438_print_error(battery_gauge.status);
        return battery_gauge.status;
    }
    printf("Wrote battery parameters:\n");
    printf("Mode: 0x%x\n", written[0]);
    printf("Charge voltage: %f (0x%x)\n", le16(written + 1) * 0.00343, le16(written + 1));
    printf("Charge current: %f (0x%x)\n", le16(written + 3) * 0.000154, le16(written + 3));
    printf("Nominal voltage: %f (0x%x)\n", le16(written + 5) * 0.00343, le16(written + 5));
    printf("CRC8: 0x%x\n", written[7]);

    // Page 5 is replaced whole, without a read first, and all eight bytes are parameters: unlike
    // page 4 it has no checksum byte.
    memcpy(p, CHARGER_PAGE5, sizeof CHARGER_PAGE5);
    rc = page_request(DS2438_WRITE_PAGE, 5, false);
    if (rc < 0) {
        print_system_error("Unable set retrieve/transfer ds2438 page5 information.\n");
        return rc;
    }
    if (battery_gauge.status != 0) {
        printf("Error writing timing battery parameters (rc=%d): ", battery_gauge.status);
        ds2438_print_error(battery_gauge.status);
        return battery_gauge.status;
    }
    const uint8_t* t = CHARGER_PAGE5;
    // Units of 512 s; the minutes are cut to whole numbers, so 84 gives 43008 s and 716 min.
    printf("Total charge time: %d min or %d sec (0x%x)\n", t[0] * 512 / 60, t[0] * 512, t[0]);
    printf("Rapid charge time: %d min or %d sec (0x%x)\n", t[1] * 512 / 60, t[1] * 512, t[1]);
    printf("Termination temperature: %d degrees (0x%x)\n", t[2], t[2]);
    printf("Charging stop voltage: %fV (0x%x)\n", le16(t + 3) / 100.0, le16(t + 3));
    printf("Trickle charge time: %d min or %d sec (0x%x)\n", t[5] * 512 / 60, t[5] * 512, t[5]);
    printf("Max activation time: %d min or %d sec (0x%x)\n", t[6] * 512 / 60, t[6] * 512, t[6]);
    printf("Delta voltage: %fV (0x%x)\n", t[7] / 100.0, t[7]);
    return 0;
}

// Sends the shutdown request for page 3, not the ordinary page write, with page_data zeroed
// beforehand.
int ds2438_write_page3()
{
    int rc = page_request(DS2438_SHUTDOWN_PAGE, 3, true);
    if (rc < 0) {
        print_system_error("Unable set retrieve/transfer ds2438 page3 information.\n");
        return rc;
    }
    if (battery_gauge.status != 0)
        return battery_gauge.status;
    printf("write page 3 ok.\n");
    return 0;
}

int ds2438_read_id()
{
    int rc = request(DS2438_READ_ID);
    if (rc < 0) {
        print_system_error("Unable to retrieve/transfer ds2438 properties information.\n");
        return rc;
    }
    if (battery_gauge.status != 0)
        return battery_gauge.status;
    // The high word is widened to 64 bits before the shift, as shifting a 32-bit value by 32 is
    // undefined. Words {0x34, 0x12} give 0x1200000034.
    uint64_t code = static_cast<uint64_t>(battery_gauge.id_code[1]) << 32 | battery_gauge.id_code[0];
    printf("64bit ID Code = 0x%llX.\n", static_cast<unsigned long long>(code));
    return 0;
}

// ---- Service and test operations -------------------------------------------

namespace {

// Raw charge voltage in steps of 3.43 mV, 1650 being about 5.66 V. ds2438_set_continuous_voltage()
// only stores it; it reaches the pack when ds2438_set_continuous_mode() is next called with a
// non-zero argument.
int32_t continuous_voltage = 1650;

// A request that only moves record fields; its failure text names it.
int simple_request(long req, const char* what)
{
    int rc = request(req);
    if (rc < 0) {
        char text[96];
        snprintf(text, sizeof text, "Unable to retrieve/transfer ds2438 %s.\n", what);
        print_system_error(text);
        return rc;
    }
    if (battery_gauge.status != 0) {
        ds2438_print_error(battery_gauge.status);
        return battery_gauge.status;
    }
    return 0;
}

// Read-modify-write of one page: change() edits the page data read.
template <typename Change>
int modify_page(int page, Change change)
{
    int rc = ds2438_read_page(page);
    if (rc != 0)
        return rc;
    change(battery_gauge.page_data);
    rc = page_request(DS2438_WRITE_PAGE, page, false);
    if (rc < 0) {
        print_system_error("Unable set retrieve/transfer ds2438 page information.\n");
        return rc;
    }
    if (battery_gauge.status != 0) {
        ds2438_print_error(battery_gauge.status);
        return battery_gauge.status;
    }
    return 0;
}

// index picks the record field that the request sends: 0 elapsed, 1 disconnect, 2 end of charge.
// It must match req and stay within 0..2, as it is not checked. The field keeps the new value even
// if the request fails.
int set_timestamp(long req, uint32_t seconds, size_t index, const char* what)
{
    uint32_t* field[3] = {&battery_gauge.elapsed_time, &battery_gauge.disconnect_time, &battery_gauge.endofcharge_time};
    *field[index] = seconds;
    return simple_request(req, what);
}

}  // namespace

// Prints the gauge's clock and its charge count from one request. A raw count of 2048 prints as 10
// Ah.
int ds2438_read_elapsed_time()
{
    int rc = simple_request(DS2438_READ_ELAPSED, "elapsed time");
    if (rc == 0) {
        printf("elapsed time = %s\n", ds2438_format_time(battery_gauge.elapsed_time));
        printf("coulomb counter = %f Ah (%d)\n", battery_gauge.coulomb_counter / 204.8, battery_gauge.coulomb_counter);
    }
    return rc;
}

// Returns a pointer to one static buffer, so the next call overwrites the text and two results
// cannot be used in the same printf. It is also not fit for use from several threads at once.
const char* ds2438_format_time(uint32_t seconds)
{
    static char text[40];
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    localtime_r(&t, &parts);
    if (strftime(text, sizeof text, "%d-%m-%Y %T", &parts) == 0)
        text[0] = '\0';
    return text;
}

int ds2438_read_timestamps()
{
    int rc = simple_request(DS2438_READ_TIMESTAMPS, "timestamps");
    if (rc == 0) {
        // One printf per time, because all three calls share the formatter's buffer.
        printf("elapsed time = %s\n", ds2438_format_time(battery_gauge.elapsed_time));
        printf("disconnect time = %s\n", ds2438_format_time(battery_gauge.disconnect_time));
        printf("end of charge time = %s\n", ds2438_format_time(battery_gauge.endofcharge_time));
    }
    return rc;
}

int ds2438_read_charge_counters()
{
    int rc = simple_request(DS2438_READ_CHARGE_COUNTERS, "charge counters");
    if (rc == 0) {
        printf("total charge = %d\n", battery_gauge.total_charge);
        printf("total discharge = %d\n", battery_gauge.total_discharge);
    }
    return rc;
}

int ds2438_set_elapsed_time(uint32_t seconds)
{
    return set_timestamp(DS2438_WRITE_ELAPSED, seconds, 0, "elapsed time");
}
// Takes the time from board_time(), cut to the 32 bits of the record's field.
int ds2438_set_elapsed_time_now() { return ds2438_set_elapsed_time(static_cast<uint32_t>(board_time())); }
int ds2438_set_disconnect_time(uint32_t seconds)
{
    return set_timestamp(DS2438_WRITE_DISCONNECT, seconds, 1, "disconnect time");
}
int ds2438_set_endofcharge_time(uint32_t seconds)
{
    return set_timestamp(DS2438_WRITE_ENDOFCHARGE, seconds, 2, "end of charge time");
}

int ds2438_read_coulomb_counter()
{
    int rc = simple_request(DS2438_READ_COULOMB, "coulomb counter");
    if (rc == 0)
        printf("coulomb counter = %f Ah (%d)\n", battery_gauge.coulomb_counter / 204.8, battery_gauge.coulomb_counter);
    return rc;
}

int ds2438_set_coulomb_counter(int value)
{
    battery_gauge.coulomb_counter = static_cast<int16_t>(value & 0xFF);
    return simple_request(DS2438_WRITE_COULOMB, "coulomb counter");
}

// The id goes into bytes 0 to 3, low byte first: 290000000 = 0x11490C80 is stored as 80 0C 49 11.
// Version and capacity on the same page are kept.
int ds2438_set_battery_id(uint32_t id)
{
    int rc = modify_page(3, [id](uint8_t* p) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(id >> (8 * i));
    });
    if (rc == 0)
        printf("Battery ID code set to %d (0x%x)\n", static_cast<int>(id), id);
    return rc;
}

int ds2438_set_battery_version(uint32_t version)
{
    int rc = modify_page(3, [version](uint8_t* p) { p[4] = static_cast<uint8_t>(version); });
    if (rc == 0)
        printf("Battery version set to %d (0x%x)\n", static_cast<int>(version), version);
    return rc;
}

// Bytes 5 and 6 hold 16 bits, low byte first: 2000 = 0x07D0 is stored as D0 07.
int ds2438_set_battery_capacity(uint32_t capacity)
{
    int rc = modify_page(3, [capacity](uint8_t* p) {
        p[5] = static_cast<uint8_t>(capacity);
        p[6] = static_cast<uint8_t>(capacity >> 8);
    });
    if (rc == 0)
        printf("Battery capacity set to %d (0x%x)\n", static_cast<int>(capacity), capacity);
    return rc;
}

// Accepts 1399 (4.799 V) to 1749 (5.999 V); 1750 would already be 6.0025 V. A refused value leaves
// the earlier setting in force, and no request is sent either way.
int ds2438_set_continuous_voltage(int32_t value)
{
    if (value < 1399) {
        printf("Cannot set the continous voltage lower than 4.8V\n");
        return -1;
    }
    if (value >= 1750) {
        printf("Cannot set the continous voltage higher than 6V\n");
        return -1;
    }
    continuous_voltage = value;
    return 0;
}

// Changes the mode and charge voltage of page 4 and keeps the current and nominal voltage in bytes
// 3 to 6. Switching on with 1650 = 0x0672 stores 55 72 06.
int ds2438_set_continuous_mode(int on)
{
    int rc = modify_page(4, [on](uint8_t* p) {
        if (on) {
            p[0] = 0x55;
            p[1] = static_cast<uint8_t>(continuous_voltage);
            p[2] = static_cast<uint8_t>(continuous_voltage >> 8);
        } else {
            // Back to normal mode with 0x09AE, the same charge voltage that CHARGER_PAGE4 carries;
            // the two places have to be changed together.
            p[0] = 0xFF;
            p[1] = 0xAE;
            p[2] = 0x09;
        }
        // Computed last in both branches, so that it covers the new mode and voltage.
        p[7] = crc8_dallas(p, 7);
    });
    if (rc == 0)
        printf(on ? "Contiousmode activated.\n" : "Contiousmode desactivated.\n");
    return rc;
}

// Overwrites the pack's identity page with the bytes 0 to 7 and does not restore it. Afterwards
// the id reads 0x03020100, the version 4 and the capacity 0x0605, until the setters write them
// again.
int ds2438_test_page3()
{
    for (int i = 0; i < 8; ++i)
        battery_gauge.page_data[i] = static_cast<uint8_t>(i);
    int rc = page_request(DS2438_WRITE_PAGE, 3, false);
    if (rc < 0 || battery_gauge.status != 0)
        return rc < 0 ? rc : battery_gauge.status;
    // The read clears page_data first, so the comparison cannot succeed on the pattern left over
    // from the write.
    rc = ds2438_read_page(3);
    if (rc != 0)
        return rc;
    int bad = 0;
    for (int i = 0; i < 8; ++i) {
        if (battery_gauge.page_data[i] != i) {
            printf("check failed at address %d, data is 0x%x and should be 0x%x.\n", i, battery_gauge.page_data[i], i);
            ++bad;
        }
    }
    return bad ? -1 : 0;
}

// Reads pages 4, 5 and 6 in turn, printing each before the next read replaces the buffer. The
// first failure ends the dump and is returned.
int ds2438_dump_charger_parameters()
{
    for (int page : {4, 5, 6}) {
        int rc = ds2438_read_page(page);
        if (rc != 0)
            return rc;
        const uint8_t* p = battery_gauge.page_data;
        if (page == 4) {
            printf("Mode: 0x%x\n", p[0]);
            printf("Charge voltage: %f (0x%x)\n", le16(p + 1) * 0.00343, le16(p + 1));
            printf("Charge current: %f (0x%x)\n", le16(p + 3) * 0.000154, le16(p + 3));
            printf("Nominal voltage: %f (0x%x)\n", le16(p + 5) * 0.00343, le16(p + 5));
            // Recomputed over bytes 0 to 6 of the page as read. A mismatch is only printed; the
            // dump goes on and can still return 0.
            printf("CRC8: 0x%x (%s)\n", p[7], crc8_dallas(p, 7) == p[7] ? "ok" : "wrong");
        } else if (page == 5) {
            printf("Total charge time: %d min or %d sec (0x%x)\n", p[0] * 512 / 60, p[0] * 512, p[0]);
            printf("Rapid charge time: %d min or %d sec (0x%x)\n", p[1] * 512 / 60, p[1] * 512, p[1]);
            printf("Termination temperature: %d degrees (0x%x)\n", p[2], p[2]);
            printf("Charging stop voltage: %fV (0x%x)\n", le16(p + 3) / 100.0, le16(p + 3));
            printf("Trickle charge time: %d min or %d sec (0x%x)\n", p[5] * 512 / 60, p[5] * 512, p[5]);
            printf("Max activation time: %d min or %d sec (0x%x)\n", p[6] * 512 / 60, p[6] * 512, p[6]);
            printf("Delta voltage: %fV (0x%x)\n", p[7] / 100.0, p[7]);
        } else {
            printf("Cycle counter: %d\n", p[0] | p[1]);
        }
    }
    return 0;
}

int ds2438_dump_properties()
{
    int rc = simple_request(DS2438_READ_STATISTICS, "properties information");
    if (rc != 0)
        return rc;
    const BatteryGaugeRecord& r = battery_gauge;
    uint64_t code = static_cast<uint64_t>(r.id_code[1]) << 32 | r.id_code[0];
    printf("nr reads = %d\n", static_cast<int>(r.reads));
    printf("nr writes = %d\n", static_cast<int>(r.writes));
    printf("crc errors = %d\n", static_cast<int>(r.crc_errors));
    printf("idcode = 0x%llX\n", static_cast<unsigned long long>(code));
    // A version of 205 prints as 2.05.
    printf("driver version = %d.%02d\n", r.version / 100, r.version % 100);
    return 0;
}

// Resets only values in memory: the descriptor stays open and nothing is sent to the pack.
void Battery_Reset()
{
    battery_gauge = BatteryGaugeRecord{};
    continuous_voltage = 1650;
}
