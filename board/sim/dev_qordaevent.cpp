// dev_qordaevent.cpp: model of the event timer driver behind
// "/dev/qordaevent".
//
// Sixteen slots count 10 ms ticks of the board clock.  Every request passes
// the program's 232-byte timer record; the driver reads a slot's period and
// one-shot flag from it when the slot starts, and writes the fired flags
// into it on request 3.  A slot that expires stays marked until that copy;
// a one-shot slot fires once and stops.
//
// Record offsets (must match the program's timer record):
//   6   u16 x 16  fired flags
//   70  u16 x 16  one-shot flags
//   104 u32 x 16  periods in 10 ms ticks
#include "board/sim/sim.h"

#include <cerrno>
#include <cstring>

namespace {

struct EventConfig {
    uint32_t tick_us;
    unsigned slots;
};
constexpr EventConfig config = {
    /* tick_us = */ 10000,
    /* slots = */ 16,
};

struct Slot {
    bool running;
    bool oneshot;
    bool fired;
    uint64_t period_us;
    uint64_t due_us;
};

struct EventState {
    Slot slot[16];
    unsigned inits;  // requests 1 and 4 seen since the last reset
};
EventState st;

void reset() { st = EventState{}; }

uint16_t get16(const uint8_t* rec, size_t off)
{
    uint16_t v;
    memcpy(&v, rec + off, 2);
    return v;
}

uint32_t get32(const uint8_t* rec, size_t off)
{
    uint32_t v;
    memcpy(&v, rec + off, 4);
    return v;
}

// Marks every slot whose period has passed since it was started or last fired.
void run_clock()
{
    uint64_t now = sim_now_us();
    for (Slot& s : st.slot) {
        if (!s.running || now < s.due_us)
            continue;
        s.fired = true;
        if (s.oneshot) {
            s.running = false;
            continue;
        }
        // A late poll sees one expiry, as the driver's flag holds only one.
        uint64_t missed = (now - s.due_us) / s.period_us;
        s.due_us += (missed + 1) * s.period_us;
    }
}

int open_dev(SimFile*) { return 0; }

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    auto* rec = static_cast<uint8_t*>(arg);
    if (request == 1 || request == 4) {
        for (Slot& s : st.slot)
            s = Slot{};
        ++st.inits;
        return 0;
    }
    if (request == 3) {
        run_clock();
        for (unsigned i = 0; i < config.slots; ++i) {
            uint16_t fired = st.slot[i].fired ? 1 : 0;
            memcpy(rec + 6 + 2 * i, &fired, 2);
            st.slot[i].fired = false;
        }
        return 0;
    }
    if (request >= 5 && request <= 36) {
        unsigned id = static_cast<unsigned>(request - 5) / 2;
        Slot& s = st.slot[id];
        if ((request - 5) % 2 == 0) {
            uint32_t ticks = get32(rec, 104 + 4 * id);
            s.period_us = static_cast<uint64_t>(ticks ? ticks : 1) * config.tick_us;
            s.oneshot = get16(rec, 70 + 2 * id) != 0;
            s.running = true;
            s.fired = false;
            s.due_us = sim_now_us() + s.period_us;
        } else {
            s.running = false;
            s.fired = false;
        }
        return 0;
    }
    return -EINVAL;
}

}  // namespace

// Scenario side: what the driver holds, for tests.
bool sim_event_slot_running(unsigned id) { return id < 16 && st.slot[id].running; }
uint64_t sim_event_slot_period_us(unsigned id) { return id < 16 ? st.slot[id].period_us : 0; }
unsigned sim_event_inits() { return st.inits; }

extern const SimDevice sim_dev_qordaevent = {
    /* path = */ "/dev/qordaevent",
    /* open = */ open_dev,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ nullptr,
};
