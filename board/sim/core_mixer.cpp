// core_mixer.cpp: model of the mixer switches (0x314, 0x31C).
//
// Register 0x314 chooses the mixer that feeds the audio path (0 the
// digital mixer, the DDS; 1 the analog mixer); 0x31C is 1 while the
// operator sets the variable-mixer frequency.  Both read back what was
// written, and each write is in the journal ("mixer select %u",
// "variable mixer %u").
#include "board/sim/sim.h"

namespace {

struct MixerConfig {
    uint32_t select, variable;
};
constexpr MixerConfig config = {/* select = */ 0x314, /* variable = */ 0x31C};

struct MixerState {
    uint32_t select, variable;
};
MixerState st;

void reset() { st = MixerState{}; }

uint32_t read_reg(uint32_t offset)
{
    if (offset == config.select)
        return st.select;
    return offset == config.variable ? st.variable : 0u;
}

void write_reg(uint32_t offset, uint32_t value)
{
    if (offset == config.select) {
        st.select = value;
        sim_journal("mixer select %u", value);
    } else if (offset == config.variable) {
        st.variable = value;
        sim_journal("variable mixer %u", value);
    }
}

}  // namespace

uint32_t sim_mixer_select() { return st.select; }
uint32_t sim_variable_mixer() { return st.variable; }

extern const SimCore sim_core_mixer = {
    /* name = */ "mixer switches",
    /* first = */ config.select,
    /* last = */ config.variable,
    /* read = */ read_reg,
    /* write = */ write_reg,
    /* reset = */ reset,
    /* scenario = */ nullptr,
};
