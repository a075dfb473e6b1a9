// dev_dds.cpp: model of the mixer oscillator driver behind "/dev/dds".
//
// The 24-byte properties record (must match the program's dds_properties):
// request 0x10 copies it out; 0x20 takes the frequency word and the
// control word, 0x30 the clip level, 0x40 the compensation.  A present
// core answers status 202; the scenario can set 200 or 201.  The local
// oscillator runs at (word & 0x0FFFFFFF) x 0.9765625 Hz.
#include "board/sim/sim.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct Record {
    uint32_t frequency_word, control, clip_level, compensation;
    int16_t driver_version, status;
    int32_t fpga_version;
};
static_assert(sizeof(Record) == 24);

struct DdsConfig {
    int16_t driver_version;
    int32_t fpga_version;
    int16_t present;
};
constexpr DdsConfig config = {
    /* driver_version = */ 100,
    /* fpga_version = */ 0x0130,
    /* present = */ 202,
};

struct DdsState {
    Record rec;
};
DdsState st;

void reset()
{
    st = DdsState{};
    st.rec.driver_version = config.driver_version;
    st.rec.fpga_version = config.fpga_version;
    st.rec.status = config.present;
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    Record r;
    switch (request) {
    case 0x10: memcpy(arg, &st.rec, sizeof st.rec); return 0;
    case 0x20:
        memcpy(&r, arg, sizeof r);
        st.rec.frequency_word = r.frequency_word;
        st.rec.control = r.control;
        sim_journal("dds word 0x%x control 0x%x", r.frequency_word, r.control);
        return 0;
    case 0x30:
        memcpy(&r, arg, sizeof r);
        st.rec.clip_level = r.clip_level;
        return 0;
    case 0x40:
        memcpy(&r, arg, sizeof r);
        st.rec.compensation = r.compensation;
        return 0;
    default: return -EINVAL;
    }
}

// "dds_status <status>"
bool scenario(const std::string& key, const std::string& value)
{
    if (key != "dds_status")
        return false;
    st.rec.status = static_cast<int16_t>(atoi(value.c_str()));
    return true;
}

}  // namespace

void sim_dds_status(int16_t status) { st.rec.status = status; }
uint32_t sim_dds_word() { return st.rec.frequency_word; }
uint32_t sim_dds_control() { return st.rec.control; }
uint32_t sim_dds_clip_level() { return st.rec.clip_level; }
uint32_t sim_dds_compensation() { return st.rec.compensation; }

extern const SimDevice sim_dev_dds = {
    /* path = */ "/dev/dds",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
