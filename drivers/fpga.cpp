// fpga.cpp: the steps of every module's map operation.
#include "drivers/fpga.h"

#include "board/board.h"

#include <cstdio>
#include <fcntl.h>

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
    if ((id & 0xFFFFu) >= FPGA_MIN_VERSION)
        return true;
    printf(version_message, id);
    return false;
}

void fpga_release(FpgaMapping* m, bool unmap)
{
    if (m->memfd >= 0)
        board_close(m->memfd);
    m->memfd = -1;
    if (unmap && m->window) {
        board_unmap_window(m->window);
        m->window = nullptr;
    }
}
