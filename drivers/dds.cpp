// dds.cpp: the mixer oscillator client.
#include "drivers/dds.h"

#include "board/board.h"
#include "core/checkedcast.h"
#include "drivers/fpga.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

// Controls the mixer oscillator through a driver record and two FPGA registers. dds_fpgamap opens
// the device, reads the record and checks the design version and the core's status. After that
// each setter calls fetch to refresh this shared record, edits one field and calls send. The fetch
// matters because the whole record is handed back, so stale neighbours would otherwise go with the
// change.
dds_properties_t dds_properties;

namespace {

FpgaMapping map;  // the window stays mapped after the open
// -1 means closed, which lets dds_close run repeatedly without closing a descriptor twice.
int dds_fd = -1;

int fetch()
{
    int rc = board_ioctl(dds_fd, DDS_GET_PROPERTIES, &dds_properties);
    if (rc < 0) {
        perror("Unable to retrieve/transfer dds properties information.\n");
        return rc;
    }
    return 0;
}

int send(long req)
{
    int rc = board_ioctl(dds_fd, req, &dds_properties);
    if (rc < 0) {
        perror("Unable to set dds properties information.\n");
        return rc;
    }
    return 0;
}

}  // namespace

// Closes an earlier descriptor first, so a repeated open does not leak it.
int dds_fpgamap()
{
    (void)dds_close();
    if (fpga_open_with_device(&map, "/dev/dds", "Error opening dds device.\n", &dds_fd) != 0)
        return -1;
    int rc = board_ioctl(dds_fd, DDS_GET_PROPERTIES, &dds_properties);
    if (rc < 0) {
        perror("Unable to get dds properties information.\n");
        return rc;
    }
    printf("properties fetched ok.\n");
    if (int refused = fpga_check_device_client(&map, "FPGA version must be at least 0.48 (ID = 0x%X).\n"); refused != 0)
        return refused;
    // The version is checked before this status, so a design that is too old is refused as such
    // and not as a missing core.
    if (dds_properties.status != DDS_STATUS_PRESENT) {
        dds_print_error(dds_properties.status);
        return -1;
    }
    return 0;
}

// Leaves the register window mapped, so the mixer registers can still be written after the device
// is closed.
int dds_close()
{
    if (dds_fd >= 0)
        (void)board_close(dds_fd);
    dds_fd = -1;
    return 0;
}

// For 40000 Hz the result is 40960. The product is formed in double because 40000 x 67108864 would
// overflow a 32-bit int.
uint32_t dds_tuning_value(int hz)
{
    return static_cast<uint32_t>(clip_int<int>(static_cast<double>(hz) * 67108864.0 / 65536000.0));
}

int dds_set_control(uint32_t value)
{
    int rc = fetch();
    if (rc < 0)
        return rc;
    dds_properties.control = value;
    return send(DDS_SET_FREQUENCY_CONTROL);
}

int dds_set_frequency(int hz)
{
    int rc = fetch();
    if (rc < 0)
        return rc;
    // Bits 28-31 are kept first, then the tuning value takes the whole word.
    dds_properties.dds_frequency_word &= 0xF0000000u;
    dds_properties.dds_frequency_word = dds_tuning_value(hz);
    return send(DDS_SET_FREQUENCY_CONTROL);
}

// The register's sense is inverted: 0 selects the digital mixer and 1 the analog one.
int dds_set_digital_mixer(int on)
{
    // The switch register is written before the driver request, which may fail.
    if (map.window)
        board_reg_write(map.window, FPGA_REG_MIXER_SELECT, on ? 0u : 1u);
    int rc = fetch();
    if (rc < 0)
        return rc;
    // Only bit 31 changes; the tuning bits stay as just fetched.
    if (on)
        dds_properties.dds_frequency_word |= DDS_DIGITAL_MIXER_ENABLE;
    else
        dds_properties.dds_frequency_word &= ~DDS_DIGITAL_MIXER_ENABLE;
    return send(DDS_SET_FREQUENCY_CONTROL);
}

int dds_set_clip_level(uint32_t value)
{
    int rc = fetch();
    if (rc < 0)
        return rc;
    dds_properties.clip_level = value;
    return send(DDS_SET_CLIP_LEVEL);
}

int dds_set_compensation(uint32_t value)
{
    int rc = fetch();
    if (rc < 0)
        return rc;
    dds_properties.compensation = value;
    return send(DDS_SET_COMPENSATION);
}

// Needs only the window, not the device, and does nothing while unmapped.
void dds_reg31c_set()
{
    if (map.window)
        board_reg_write(map.window, FPGA_REG_VARIABLE_MIXER, 1);
}

void dds_reg31c_clear()
{
    if (map.window)
        board_reg_write(map.window, FPGA_REG_VARIABLE_MIXER, 0);
}

void dds_print_error(int16_t status)
{
    switch (status) {
    case DDS_STATUS_PRESENT: printf("dds core present.\n"); break;
    case DDS_STATUS_CORE_NOT_FOUND: printf("dds fpga core not found.\n"); break;
    case DDS_STATUS_NO_MIXER_MEMORY: printf("could not mmap buffer memory for mixer data.\n"); break;
    default: printf("unknown error (code = %d).\n", status); break;
    }
}

int dds_print_properties()
{
    int rc = fetch();
    if (rc < 0)
        return rc;
    const dds_properties_t& p = dds_properties;
    printf("\nDDS Properties\n");
    printf("driver version\t\t= %d.%02d\n", p.driver_version / 100, p.driver_version % 100);
    // The two versions are packed differently: an FPGA value of 304 shows as 1.48, while a driver
    // value of 123 shows as 1.23.
    printf("fpga version\t\t= %d.%02d\n", p.fpga_version / 256, p.fpga_version % 256);
    printf("dds control\t= 0x%x\n", p.control);
    printf("frequency\t= 0x%x\n", p.dds_frequency_word);
    printf("compensation \t= 0x%x\n", p.compensation);
    printf("clip level \t= 0x%x\n", p.clip_level);
    return 0;
}

// Unlike dds_close this also gives up the window, so dds_fpgamap is needed before further use.
void Dds_Reset()
{
    (void)dds_close();
    fpga_release(&map, true);  // the window that stays mapped while the program runs
    dds_properties = dds_properties_t{};
}
