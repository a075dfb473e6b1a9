// headphone.cpp: the headphone core.
#include "drivers/headphone.h"

#include "board/board.h"
#include "drivers/fpga.h"

#include <cstdio>

namespace {

// Sends command words to the headphone core and sets its rate divider and enable bit, all through
// one register. headphone_fpgamap has to come first, since the other operations leave the hardware
// alone while map.window is null. Each change starts from a fresh register read so that the fields
// it does not own survive.
FpgaMapping map;
constexpr FpgaClient HEADPHONE_CLIENT = {-1, -2, -3, -4, "FPGA version must be at least 1.26 (ID = 0x%X).\n", false};

uint32_t reg() { return board_reg_read(map.window, FPGA_REG_HEADPHONE); }
void write(uint32_t v) { board_reg_write(map.window, FPGA_REG_HEADPHONE, v); }

}  // namespace

int headphone_fpgamap() { return fpga_open_client(&map, HEADPHONE_CLIENT); }

int headphone_fpgaunmap()
{
    fpga_release(&map, true);
    return 0;
}

int update_mode(uint32_t mode)
{
    if (!map.window)
        return -1;
    int rc = 0;
    // The low half keeps enable and divider while the word fills the high half: mode 0x0304 over a
    // low half of 0x0031 gives 0x03040031.
    uint32_t copy = (reg() & 0xFFFFu) | (mode << 16);
    if (!(copy & HEADPHONE_ENABLE)) {
        copy |= HEADPHONE_ENABLE;
        write(copy);
    }
    // Ready (idle) first, then busy: the core has taken the word.
    int reads = 0;
    bool ready = false;
    while (!ready && reads < HEADPHONE_READY_READS) {
        ready = (reg() & HEADPHONE_READY) != 0;
        ++reads;
    }
    if (!ready) {
        printf("ttimeout waiting HP for state machine to no busy.\n");
        rc = -1;
    }
    copy |= HEADPHONE_SEND;
    write(copy);
    bool taken = false;
    // The count carries on from the first wait, so both waits together make at most 100001 reads.
    while (!taken && reads <= HEADPHONE_TAKEN_READS) {
        taken = (reg() & HEADPHONE_READY) == 0;
        ++reads;
    }
    if (!taken) {
        printf("timeout waiting HP for state machine to busy.\n");
        rc = -1;
    }
    copy &= ~HEADPHONE_SEND;
    write(copy);
    return rc;
}

int headphone_set_samplerate(int rate)
{
    // Integer division drops the fraction: 8000 gives 3, and 12000 gives 1 just as 16000 does.
    // Testing the rate first avoids a division by zero.
    int divider = rate > 0 ? HEADPHONE_BASE_RATE / rate - 1 : -1;
    if (rate <= 0 || divider > 15) {
        printf("No valid sample rate %d!\n", rate);
        return -1;
    }
    if (divider < 0)
        divider = 0;
    if (!map.window)
        return -1;
    uint32_t v = reg();
    // Send is cleared as well, so that a new rate does not strobe the old command word.
    v = (v & ~(HEADPHONE_DIVIDER_MASK | HEADPHONE_SEND)) | (static_cast<uint32_t>(divider) << HEADPHONE_DIVIDER_SHIFT);
    write(v);
    return 0;
}

void headphone_disable()
{
    if (map.window)
        write(reg() & ~HEADPHONE_ENABLE);
}
