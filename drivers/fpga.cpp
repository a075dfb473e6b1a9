// fpga.cpp: the steps of every module's map operation.
#include "drivers/fpga.h"

#include "board/board.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

// Opens, maps, identifies and releases the register window for the drivers, with each caller's
// descriptor and window held in the FpgaMapping it passes in. fpga_open_client runs the whole
// sequence, while fpga_open_with_device stops after mapping and leaves identification to
// fpga_check_device_client, which needs the window mapped. Both openers first release what the
// mapping held, so mapping again leaves no old descriptor or window behind.
int fpga_open_mem()
{
    int fd = board_open("/dev/mem", O_RDWR | O_DSYNC);
    if (fd < 0)
        perror("Error opening mem device.\n");
    return fd < 0 ? -1 : fd;
}

BoardWindow* fpga_map(int memfd)
{
    BoardWindow* w = board_map_window(memfd, FPGA_WINDOW_PHYS, FPGA_WINDOW_SIZE);
    if (!w)
        perror("mmap()");
    return w;
}

bool fpga_is_configured(BoardWindow* window, bool report)
{
    uint32_t id = board_reg_read(window, FPGA_REG_ID);
    if ((id >> 16) == FPGA_ID_FAMILY)
        return true;
    if (report)
        printf("FPGA not configured (ID = 0x%X).\n", id);
    return false;
}

bool fpga_version_ok(BoardWindow* window, const char* version_message)
{
    uint32_t id = board_reg_read(window, FPGA_REG_ID);
    // An ID of 0x02710028 passes both checks: its high half is 0x0271 and its low half 0x28 is 40,
    // the lowest version accepted.
    if ((id & 0xFFFFu) >= FPGA_MIN_VERSION)
        return true;
    printf(version_message, id);
    return false;
}

// Resetting the fields to -1 and null makes a second call do nothing. Without unmap the window
// pointer stays set for further register access.
void fpga_release(FpgaMapping* m, bool unmap)
{
    if (m->memfd >= 0)
        (void)board_close(m->memfd);
    m->memfd = -1;
    if (unmap && m->window) {
        board_unmap_window(m->window);
        m->window = nullptr;
    }
}

namespace {

int refuse(FpgaMapping* m, const FpgaClient& client, int result)
{
    if (client.release_on_refusal)
        fpga_release(m, true);
    return result;
}

[[noreturn]] void end_process()
{
    fflush(stdout);
    exit(1);
}

}  // namespace

int fpga_open_client(FpgaMapping* m, const FpgaClient& client)
{
    fpga_release(m, true);
    m->memfd = fpga_open_mem();
    if (m->memfd < 0)
        return client.open_failed;
    m->window = fpga_map(m->memfd);
    if (!m->window) {
        if (client.map_failed == FPGA_EXIT)
            end_process();
        return client.map_failed;
    }
    bool checks_version = client.version_message != nullptr;
    if (!fpga_is_configured(m->window, checks_version))
        return refuse(m, client, client.not_configured);
    if (checks_version && !fpga_version_ok(m->window, client.version_message))
        return refuse(m, client, client.too_old);
    return 0;
}

int fpga_open_with_device(FpgaMapping* m, const char* device, const char* open_error, int* fd)
{
    fpga_release(m, true);
    m->memfd = fpga_open_mem();
    if (m->memfd < 0)
        return -1;
    *fd = board_open(device, O_RDWR | O_DSYNC);
    if (*fd < 0) {
        perror(open_error);
        // The window is already null here, so only the descriptor needs closing.
        fpga_release(m, false);
        return -1;
    }
    m->window = fpga_map(m->memfd);
    if (!m->window)
        end_process();
    return 0;
}

int fpga_check_device_client(FpgaMapping* m, const char* version_message)
{
    if (!fpga_is_configured(m->window, true))
        return -1;
    // The version is read after this close, so the mapping has to outlive its descriptor, as mmap
    // mappings do.
    fpga_release(m, false);
    return fpga_version_ok(m->window, version_message) ? 0 : -2;
}
