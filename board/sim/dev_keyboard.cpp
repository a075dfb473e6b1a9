// dev_keyboard.cpp: model of the keypad driver behind "/dev/keyboard".
//
// Key records (u32 code, u32 timestamp in ms) wait in a queue with the
// board time at which they arrive; a read returns the first record that has
// arrived, one record per read, or EAGAIN when none has.  The properties
// record (16 bytes, must match the program's keypad properties) is fetched
// by request -100 and passed back by -102.  Every sleep of the program ends
// a pass of its loop; a read journals how many passes its record waited
// after it arrived ("key 0x41 after 1 passes": read in the next pass).
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>

namespace {

struct KeypadConfig {
    size_t record_size;
    size_t properties_size;
};
constexpr KeypadConfig config = {
    /* record_size = */ 8,
    /* properties_size = */ 16,
};

struct Pending {
    uint64_t at_us;
    uint32_t code;
    unsigned passes;  // sleeps ended since it arrived
};

struct KeypadState {
    std::deque<Pending> queue;  // ordered by arrival
    uint8_t properties[16];
    unsigned refreshes;  // -102 requests seen
};
KeypadState st;

void reset()
{
    st.queue.clear();
    memset(st.properties, 0, sizeof st.properties);
    st.properties[0] = 1;  // the driver's own fields; the program reads none
    st.refreshes = 0;
}

ssize_t read_dev(SimFile* f, void* buf, size_t count)
{
    sim_terminal_poll();
    if (count < config.record_size)
        return -EINVAL;
    if (st.queue.empty() || st.queue.front().at_us > sim_now_us()) {
        if ((f->flags & O_NONBLOCK) || st.queue.empty())
            return -EAGAIN;
        sim_advance_us(st.queue.front().at_us - sim_now_us());
    }
    Pending p = st.queue.front();
    st.queue.pop_front();
    uint32_t rec[2] = {p.code, static_cast<uint32_t>(sim_now_us() / 1000)};
    memcpy(buf, rec, sizeof rec);
    sim_journal("key 0x%x after %u passes", p.code, p.passes);
    return static_cast<ssize_t>(config.record_size);
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    if (request == -100) {
        memcpy(arg, st.properties, config.properties_size);
        return 0;
    }
    if (request == -102) {
        memcpy(st.properties, arg, config.properties_size);
        ++st.refreshes;
        return 0;
    }
    return -EINVAL;
}

}  // namespace

void sim_keypad_push(uint64_t at_us, uint32_t code)
{
    auto pos = std::upper_bound(st.queue.begin(), st.queue.end(), at_us,
                                [](uint64_t t, const Pending& p) { return t < p.at_us; });
    st.queue.insert(pos, Pending{at_us, code, 0});
}

void sim_keypad_count_pass()
{
    const uint64_t now = sim_now_us();
    for (Pending& p : st.queue) {
        if (p.at_us > now)
            break;
        ++p.passes;
    }
}

size_t sim_keypad_pending() { return st.queue.size(); }
unsigned sim_keypad_refreshes() { return st.refreshes; }

extern const SimDevice sim_dev_keyboard = {
    /* path = */ "/dev/keyboard",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ read_dev,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ nullptr,
};
