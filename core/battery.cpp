// battery.cpp: the battery gauge client.
#include "core/battery.h"

#include "board/board.h"
#include "core/crc8.h"
#include "core/syserr.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

BatteryGaugeRecord battery_gauge{};

namespace {

int fd_ds2438 = -1;
int gauge_debug = 0;

// The charger record written into page 4, bytes 1..6, and page 5.
constexpr uint8_t CHARGER_PAGE4[6] = {0xAE, 0x09, 0x38, 0x0F, 0x78, 0x05};
constexpr uint8_t CHARGER_PAGE5[8] = {84, 70, 40, 0x58, 0x02, 28, 14, 3};

int request(long req)
{
    if (fd_ds2438 < 0) {
        errno = EBADF;
        return -1;
    }
    return board_ioctl(fd_ds2438, req, &battery_gauge);
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Page request on the record: clears the data for a read.
int page_request(long req, int page, bool clear)
{
    if (clear)
        memset(battery_gauge.page_data, 0, sizeof battery_gauge.page_data);
    battery_gauge.page = static_cast<uint8_t>(page);
    return request(req);
}

}  // namespace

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
    if (fd_ds2438 >= 0)
        board_close(fd_ds2438);
    fd_ds2438 = -1;
    return 0;
}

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
        printf("voltage = %d.%02d (0x%x)\n", static_cast<int>(r.voltage / 100), static_cast<int>(r.voltage % 100),
               r.voltage);
        printf("current = %f (%d - 0x%x)\n", r.current / 450.56, r.current, static_cast<uint16_t>(r.current));
        printf("config = 0x%x\n", r.config);
    }
    return r.status;
}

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

int ds2438_switch_cell(int n)
{
    if (ds2438_read_page(0) != 0)
        return -1;
    if (n == 1)
        battery_gauge.page_data[0] |= 0x08;
    else
        battery_gauge.page_data[0] &= static_cast<uint8_t>(~0x08);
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
    memcpy(p + 1, CHARGER_PAGE4, sizeof CHARGER_PAGE4);
    p[7] = crc8_dallas(p, 7);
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
    printf("Total charge time: %d min or %d sec (0x%x)\n", t[0] * 512 / 60, t[0] * 512, t[0]);
    printf("Rapid charge time: %d min or %d sec (0x%x)\n", t[1] * 512 / 60, t[1] * 512, t[1]);
    printf("Termination temperature: %d degrees (0x%x)\n", t[2], t[2]);
    printf("Charging stop voltage: %fV (0x%x)\n", le16(t + 3) / 100.0, le16(t + 3));
    printf("Trickle charge time: %d min or %d sec (0x%x)\n", t[5] * 512 / 60, t[5] * 512, t[5]);
    printf("Max activation time: %d min or %d sec (0x%x)\n", t[6] * 512 / 60, t[6] * 512, t[6]);
    printf("Delta voltage: %fV (0x%x)\n", t[7] / 100.0, t[7]);
    return 0;
}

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
    uint64_t code = static_cast<uint64_t>(battery_gauge.id_code[1]) << 32 | battery_gauge.id_code[0];
    printf("64bit ID Code = 0x%llX.\n", static_cast<unsigned long long>(code));
    return 0;
}
