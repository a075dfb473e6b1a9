// compensation.cpp: the amplifier compensation tables.
#include "core/compensation.h"

#include <cmath>

// Holds the one shared set of compensation tables and the setters that fill it. Both group setters
// go through set_group and group_of, which pick band, stage and channel, so a refused stage or
// channel leaves the tables unchanged.
AmplifierCompensationTables amplifier_compensation{};

// The limit itself is refused: 89.9 and -89.9 pass, 90 and -90 do not. The setters store values
// without this test, so a table can hold one that fails it.
bool compensation_usable(float db) { return std::isfinite(db) && std::fabs(db) < COMPENSATION_LIMIT_DB; }

namespace {

CompensationGroup* group_of(bool base, int stage, int channel)
{
    AmplifierCompensationTables& t = amplifier_compensation;
    switch (stage) {
    case 1:
        // Channels count from 1 and the array from 0: channel 3 is index 2.
        if (channel < 1 || channel > 3)
            return nullptr;
        return base ? &t.base_stage1[channel - 1] : &t.us_stage1[channel - 1];
    case 2: return base ? &t.base_stage2 : &t.us_stage2;
    case 3: return base ? &t.base_stage3 : &t.us_stage3;
    default: return nullptr;
    }
}

int set_group(bool base, int stage, int channel, float c0, float c1, float c2, float c3)
{
    CompensationGroup* g = group_of(base, stage, channel);
    if (!g)
        return -1;
    *g = {c0, c1, c2, c3};
    return 0;
}

}  // namespace

int SetUSBandCompensation(int stage, int channel, float c0, float c1, float c2, float c3)
{
    return set_group(false, stage, channel, c0, c1, c2, c3);
}

int SetAmplifierCompensation(int stage, int channel, float c0, float c1, float c2, float c3)
{
    return set_group(true, stage, channel, c0, c1, c2, c3);
}

void SetMixerCompensation(float value) { amplifier_compensation.mixer = value; }

void Compensation_Reset() { amplifier_compensation = AmplifierCompensationTables{}; }
