// playback.h: playback of a recording through the headphones.
//
// The playback driver ("/dev/playbackwav") takes the samples by write()
// into its own memory and plays them at a rate given as a divider of
// 256 kHz; the headphone core runs at the recording's rate meanwhile and at
// 32000 Hz again afterwards.  Timer slot 11 (every 251 ms) notices the end
// and restarts the periodic timers that the player suspended.
//
// Requests: -100 get the record, -102 write it, -101 start (must match
// the driver).  Results: 0, or the negative code of the failing request.
// A rate the divider cannot hold (below 4 Hz: above 16 bits; above
// 256000 Hz: 0) is refused with a message and -1 before the driver is
// asked anything.
#pragma once

#include <cstdint>

// The driver's record; the fields the system uses (64 bytes, must match
// the driver, little-endian).
struct playback_properties_t {
    uint32_t reserved_00;
    uint16_t active;  // 0x04: nonzero while the driver plays
    uint16_t divider;  // 0x06: 256000 / sample rate
    uint32_t samples;  // 0x08
    uint32_t reserved_0c;
    uint32_t samples_again;  // 0x10
    uint32_t zero_14;  // 0x14: 0 at each start
    uint32_t zero_18;  // 0x18: 0 at each start
    uint32_t one_1c;  // 0x1C: 1 at each start
    uint32_t reserved_20[4];
    uint32_t bytes_written;  // 0x30: kept by the system
    uint32_t reserved_34[3];
};
static_assert(sizeof(playback_properties_t) == 64);

constexpr long PLAYBACK_GET_PROPERTIES = -100;
constexpr long PLAYBACK_START = -101;
constexpr long PLAYBACK_SET_PROPERTIES = -102;

[[nodiscard]] int playback_open();
[[nodiscard]] int playback_close();
[[nodiscard]] int playback_play(uint32_t n, uint32_t samplerate);
[[nodiscard]] int playback_stop();
int playback_is_done();
void playback_check_done();

// The playback's client as at power-on: closed, nothing playing.
void Playback_Reset();
