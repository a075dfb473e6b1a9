// dev_playbackwav.cpp: model of the playback driver behind
// "/dev/playbackwav".
//
// The 64-byte record (must match the program's playback_properties):
// 0x04 active, 0x06 divider of 256 kHz, 0x08 number of samples.  -100
// copies it out, -102 takes it (an active field of 0 stops a playback),
// -101 takes the record and starts playing what was written, for samples / (256000 / divider)
// seconds of board time.  write() takes the sample bytes.
#include "board/sim/sim.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct PlaybackState {
    uint8_t rec[64];
    std::vector<int16_t> samples;
    bool playing;
    uint64_t end_us;
    unsigned starts;
};
PlaybackState st;

uint16_t field16(size_t off)
{
    uint16_t v;
    memcpy(&v, st.rec + off, 2);
    return v;
}

void set16(size_t off, uint16_t v) { memcpy(st.rec + off, &v, 2); }

void update()
{
    if (st.playing && sim_now_us() >= st.end_us) {
        st.playing = false;
        set16(0x04, 0);
        sim_journal("playback ended");
    }
}

ssize_t write_dev(SimFile*, const void* buf, size_t count)
{
    const auto* s = static_cast<const int16_t*>(buf);
    st.samples.insert(st.samples.end(), s, s + count / 2);
    return static_cast<ssize_t>(count);
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    update();
    switch (request) {
    case -100: memcpy(arg, st.rec, sizeof st.rec); return 0;
    case -102: {
        uint16_t active = field16(0x04);
        memcpy(st.rec, arg, sizeof st.rec);
        if (field16(0x04) == 0 && st.playing) {
            st.playing = false;
            sim_journal("playback stopped");
        }
        set16(0x04, st.playing ? active : 0);
        st.samples.clear();
        return 0;
    }
    case -101: {
        memcpy(st.rec, arg, sizeof st.rec);  // the start passes the record too
        uint16_t divider = field16(0x06);
        if (divider == 0)
            return -EINVAL;
        double rate = 256000.0 / divider;
        st.playing = true;
        set16(0x04, 1);
        st.end_us = sim_now_us() + static_cast<uint64_t>(st.samples.size() / rate * 1e6);
        ++st.starts;
        sim_journal("playback started: %zu samples at %d Hz", st.samples.size(), static_cast<int>(rate));
        return 0;
    }
    default: return -EINVAL;
    }
}

void reset() { st = PlaybackState{}; }

}  // namespace

bool sim_playback_playing()
{
    update();
    return st.playing;
}
const std::vector<int16_t>& sim_playback_samples() { return st.samples; }
unsigned sim_playback_starts() { return st.starts; }

extern const SimDevice sim_dev_playbackwav = {
    /* path = */ "/dev/playbackwav",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ write_dev,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ nullptr,
};
