// kbled.cpp: the key LED.
#include "core/kbled.h"

#include "board/board.h"
#include "core/syserr.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

namespace {

constexpr uint32_t FPGA_WINDOW_PHYS = 0x10000000u;
constexpr size_t FPGA_WINDOW_SIZE = 4096;

// Both stay at their empty values (-1 and nullptr) until kbled_fpgamap succeeds in the matching
// step, and kbled_fpgaunmap puts them back; the register helpers test the window only.
int kbled_memfd = -1;
BoardWindow* kbled_window = nullptr;

// The mask folds a negative result back into the byte: n = 100 gives 55, while n = 128 gives -1,
// which becomes 255, dark again.
uint32_t intensity(int n) { return static_cast<uint32_t>(255 - 2 * n) & 0xFFu; }

uint32_t read_reg() { return kbled_window ? board_reg_read(kbled_window, KBLED_REGISTER) : 0; }

void write_reg(uint32_t v)
{
    if (kbled_window)
        board_reg_write(kbled_window, KBLED_REGISTER, v);
}

// One channel's byte at shift, the others kept.
void set_channel(uint32_t shift, uint32_t value, const char* name)
{
    // Without the limit the excess bits would be shifted into the neighbouring channel's byte.
    if (value > 255) {
        printf("%s value cannot be larger then 255 (truncated)\n", name);
        value = 255;
    }
    // Read, clear the one byte, insert: blue 0x40 at shift 16 turns 0xFFFFFF00 into 0xFF40FF00.
    // Bit 8 is not forced here, so green can reach a true 0 on this path.
    write_reg((read_reg() & ~(0xFFu << shift)) | value << shift);
}

}  // namespace

// Returns 0, -1 (no device or a foreign ID) or -2 (version too low); a failed mapping ends the
// process. After a refused ID the descriptor and the mapping are still held until kbled_fpgaunmap
// releases them.
int kbled_fpgamap()
{
    kbled_memfd = board_open("/dev/mem", O_RDWR | O_SYNC);
    if (kbled_memfd < 0) {
        print_system_error("Error opening mem device.\n");
        return -1;
    }
    kbled_window = board_map_window(kbled_memfd, FPGA_WINDOW_PHYS, FPGA_WINDOW_SIZE);
    if (!kbled_window) {
        print_system_error("mmap()");
        fflush(stdout);
        exit(1);
    }
    // The upper half of the ID word must be 0x0271 and the lower half at least 40, so 0x02710028
    // is just accepted. The LED register is not written before both tests pass.
    uint32_t id = board_reg_read(kbled_window, 0);
    if ((id >> 16) != 0x0271) {
        printf("FPGA not configured (ID = 0x%X).\n", id);
        return -1;
    }
    if ((id & 0xFFFF) < 40) {
        printf("FPGA version must be at least 0.4 (ID = 0x%X).\n", id);
        return -2;
    }
    kbled_off();
    return 0;
}

// Each resource is released only if held and then marked empty, so a second call does nothing.
int kbled_fpgaunmap()
{
    if (kbled_window)
        board_unmap_window(kbled_window);
    kbled_window = nullptr;
    if (kbled_memfd >= 0)
        (void)board_close(kbled_memfd);
    kbled_memfd = -1;
    return 0;
}

void kbled_write_rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    // The word runs red, blue, green, unlike the arguments. Orange (200, 244, 255) becomes
    // 0xC8FFF500, its green 244 raised to 245 by the forced bit.
    write_reg((red & 0xFF) << 24 | (blue & 0xFF) << 16 | ((green & 0xFF) | 1) << 8);
}

void kbled_set_red(int n) { kbled_write_rgb(intensity(n), 255, 255); }
void kbled_set_green(int n) { kbled_write_rgb(255, intensity(n), 255); }
void kbled_set_blue(int n) { kbled_write_rgb(255, 255, intensity(n)); }

void kbled_set_cyan(int n)
{
    printf("set cyan led \n \r");
    kbled_write_rgb(255, intensity(n), intensity(n));
}

void kbled_set_magenta(int n)
{
    printf("set magenta led \n \r");
    kbled_write_rgb(intensity(n), 255, intensity(n));
}

void kbled_set_yellow(int n)
{
    printf("set yellow led \n \r");
    kbled_write_rgb(intensity(n), intensity(n), 255);
}

void kbled_set_white(int n) { kbled_write_rgb(intensity(n), intensity(n), intensity(n)); }

void kbled_set_orange()
{
    printf("set orange led \n \r");
    kbled_write_rgb(200, 244, 255);
}

void kbled_off() { kbled_write_rgb(255, 255, 255); }

void kbled_set_red_value(uint32_t value) { set_channel(24, value, "red"); }
void kbled_set_green_value(uint32_t value) { set_channel(8, value, "green"); }
void kbled_set_blue_value(uint32_t value) { set_channel(16, value, "blue"); }

void kbled_test_sweep()
{
    if (!kbled_window)
        return;
    // The whole register is kept, so the colour shown before the sweep returns exactly, whichever
    // function set it.
    uint32_t saved = read_reg();
    kbled_set_red_value(255);
    kbled_set_green_value(255);
    kbled_set_blue_value(255);
    using Setter = void (*)(uint32_t);
    static const Setter r[] = {kbled_set_red_value}, b[] = {kbled_set_blue_value}, g[] = {kbled_set_green_value};
    struct Ramp {
        const Setter* a;
        const Setter* b;
        const Setter* c;
    };
    const Ramp ramps[] = {{r, nullptr, nullptr},
                          {b, nullptr, nullptr},
                          {g, nullptr, nullptr},
                          {b, g, nullptr},
                          {r, g, nullptr},
                          {r, b, nullptr},
                          {r, g, b}};
    // Each ramp climbs from full brightness to dark and ends at 255, which leaves its channels
    // dark for the next one. The seven ramps of 256 steps sleep about 0.18 s in all, and the
    // caller is blocked meanwhile.
    for (const Ramp& ramp : ramps) {
        for (uint32_t v = 0; v <= 255; ++v) {
            for (const Setter* s : {ramp.a, ramp.b, ramp.c})
                if (s)
                    (*s)(v);
            board_sleep_us(100);
        }
    }
    write_reg(saved);
}

void kbled_hook() {}
