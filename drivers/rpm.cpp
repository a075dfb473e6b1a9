// rpm.cpp: the tachometer core.
#include "drivers/rpm.h"

#include "board/board.h"
#include "drivers/analogcontrol.h"
#include "drivers/fpga.h"

#include <cstdio>
#include <fcntl.h>

// Set by the switch functions before the driver is asked, so it follows the last request.
int rpm_sensor_off = 1;

namespace {

int rpm_fd = -1;
FpgaMapping map;
constexpr FpgaClient RPM_CLIENT = {-1, -2, -3, -4, "FPGA version must be at least 0.40 (ID = 0x%X).\n", false};
// Working copy of the configuration register. It is reloaded before each change, so the register's
// own bits are what is kept.
uint32_t rpmcfg = 0;
rpm_properties_t rpm_properties;
int rpm_trace = 0;

void load_cfg() { rpmcfg = board_reg_read(map.window, RPM_REG_CFG); }
void store_cfg() { board_reg_write(map.window, RPM_REG_CFG, rpmcfg); }

}  // namespace

// Opens the device first, then maps the core. If the mapping fails the device stays open until
// rpm_fpgaunmap closes it.
int rpm_fpgamap()
{
    rpm_fd = board_open("/dev/rpm", O_RDWR);
    if (rpm_fd < 0) {
        perror("Error opening rpm device.\n");
        return -1;
    }
    if (int rc = fpga_open_client(&map, RPM_CLIENT); rc != 0)
        return rc;
    load_cfg();
    return 0;
}

int rpm_fpgaunmap()
{
    fpga_release(&map, true);
    if (rpm_fd >= 0)
        (void)board_close(rpm_fd);
    rpm_fd = -1;
    return 0;
}

int rpm_transfer_properties()
{
    int rc = board_ioctl(rpm_fd, RPM_TRANSFER_PROPERTIES, &rpm_properties);
    if (rc < 0) {
        perror("Unable to retrieve rpm properties information.\n");
        rpm_print_error(rc);
        return rc;
    }
    return 0;
}

int rpm_switch_on()
{
    rpm_properties.words[1] = 1;
    rpm_sensor_off = 0;
    return rpm_transfer_properties();
}

int rpm_switch_off()
{
    rpm_properties.words[1] = 0;
    rpm_sensor_off = 1;
    return rpm_transfer_properties();
}

void rpm_print_error(int code)
{
    printf("rpm error -> ");
    switch (code) {
    case 200: printf("memory map error.\n"); break;
    case 201: printf("rpm core not found.\n"); break;
    default: printf("unknown error (code = %d).\n", code); break;
    }
}

// Drives the opto line before starting the counter; rpm_stop also handles the line first.
void rpm_start()
{
    (void)analogcontrol_rpm_opto_clear();
    rpm_set_cfg_bit(0);
}

void rpm_stop()
{
    (void)analogcontrol_rpm_opto_set();
    rpm_clear_cfg_bit(0);
}

void rpm_set_cfg_bit(int bit)
{
    if (!map.window)
        return;
    load_cfg();
    rpmcfg |= 1u << bit;
    store_cfg();
}

void rpm_clear_cfg_bit(int bit)
{
    if (!map.window)
        return;
    load_cfg();
    rpmcfg &= ~(1u << bit);
    store_cfg();
}

// value has to fit in 8 bits, since it is not masked: 50 becomes 0x3200, but 256 would reach bit
// 16.
void rpm_set_cfg_field(uint32_t value)
{
    if (!map.window)
        return;
    load_cfg();
    rpmcfg = (rpmcfg & ~0x0000FF00u) | (value << 8);
    store_cfg();
}

// Returns the whole register, so the new-period counter in bits 27-31 must be masked off before
// rpm_from_period. Unmapped, it returns 0.
uint32_t rpm_read_value()
{
    uint32_t v = map.window ? board_reg_read(map.window, RPM_REG_VALUE) : 0;
    if (rpm_trace > 0)
        printf("rpmcfg = 0x%x\n", v);
    return v;
}

// A period of 200000 units is 0.02 s and gives 3000 revolutions per minute. Period 0 yields 0
// instead of a division by zero.
double rpm_from_period(uint32_t period) { return period ? 60.0 / (period * 1e-7) : 0.0; }

void Rpm_Reset()
{
    (void)rpm_fpgaunmap();
    rpm_sensor_off = 1;
    rpmcfg = 0;
    rpm_properties = rpm_properties_t{};
    rpm_trace = 0;
}
