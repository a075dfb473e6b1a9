// core_kbled.cpp: model of the key LED register of the FPGA, byte offset
// 0x0EC of the register window.
//
// Bits 31..24 red, 23..16 blue, 15..8 green, active-low (255 dark).  The
// register keeps what was written; tests read it back and, while a person
// drives the board, the terminal view shows its colour under the panel and
// every change is logged by name.
#include "board/sim/sim.h"

#include <cstdio>

namespace {

struct KbledConfig {
    uint32_t offset;
    uint32_t power_on;
};
constexpr KbledConfig config = {
    /* offset = */ 0x0EC,
    /* power_on = */ 0xFFFFFF00u,
};

struct KbledState {
    uint32_t reg;
};
KbledState st{config.power_on};

// Brightness of a channel: 0 dark .. 255 full.
unsigned level(uint32_t reg, unsigned shift) { return 255u - ((reg >> shift) & 0xFFu); }

const char* colour_of(uint32_t reg)
{
    unsigned r = level(reg, 24), g = level(reg, 8), b = level(reg, 16);
    // Bit 8 is part of the green byte the writes set; a level of 1 or less is dark.
    bool R = r > 1, G = g > 1, B = b > 1;
    if (R && G && !B && r > 2 * g)
        return "orange";
    if (R && G && B)
        return "white";
    if (R && G)
        return "yellow";
    if (R && B)
        return "magenta";
    if (G && B)
        return "cyan";
    if (R)
        return "red";
    if (G)
        return "green";
    if (B)
        return "blue";
    return "off";
}

uint32_t read_reg(uint32_t) { return st.reg; }

void write_reg(uint32_t, uint32_t value)
{
    const char* before = colour_of(st.reg);
    st.reg = value;
    const char* after = colour_of(st.reg);
    if (before != after) {
        sim_journal("led %s", after);
        // The terminal view shows the colour on its LED line; the log says it.
        if (sim_terminal())
            fprintf(stderr, "[board] LED %s\n", after);
    }
}

void reset() { st.reg = config.power_on; }

}  // namespace

uint32_t sim_kbled_register() { return st.reg; }
const char* sim_kbled_colour() { return colour_of(st.reg); }

extern const SimCore sim_core_kbled = {
    /* name = */ "kbled",
    /* first = */ config.offset,
    /* last = */ config.offset + 3,
    /* read = */ read_reg,
    /* write = */ write_reg,
    /* reset = */ reset,
    /* scenario = */ nullptr,
};
