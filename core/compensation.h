// compensation.h: the amplifier compensation tables that the
// amplification of the ultrasound chain adds to its gain.
//
// Every value is a deviation in dB of one gain setting of one stage from
// its nominal gain, measured in the factory.  Stage 1 has one group of four
// values per input channel 1..3; stages 2 and 3 have one group each
// (channel argument 0).  c0..c3 are the stage's four gain settings in
// increasing order.  The ultrasound-band tables come from the first
// calibration block, the base-band tables from the second, and the mixer
// compensation from the second as well.  All zero until loaded.
#pragma once

#include <array>

using CompensationGroup = std::array<float, 4>;

// A deviation or compensation is a correction of a few dB; one of 90 dB or
// more, or one that is not a number, means nothing the amplifier or the
// digital gain could carry (a damaged memory) and is never applied.
constexpr float COMPENSATION_LIMIT_DB = 90.0f;
[[nodiscard]] bool compensation_usable(float db);

struct AmplifierCompensationTables {
    CompensationGroup us_stage1[3];  // channels 1..3
    CompensationGroup us_stage2, us_stage3;
    CompensationGroup base_stage1[3];
    CompensationGroup base_stage2, base_stage3;
    float mixer;
};
extern AmplifierCompensationTables amplifier_compensation;

// Stage 1..3; channel 1..3 for stage 1, ignored for stages 2 and 3.
// A stage or channel out of range is refused with -1.
[[nodiscard]] int SetUSBandCompensation(int stage, int channel, float c0, float c1, float c2, float c3);
[[nodiscard]] int SetAmplifierCompensation(int stage, int channel, float c0, float c1, float c2, float c3);
void SetMixerCompensation(float value);

// No compensation tables, as at power-on.
void Compensation_Reset();
