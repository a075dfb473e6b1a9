// dev_ds2431.cpp: model of the board identity memory driver (DS2431 on a
// 1-Wire bus) behind "/dev/ds2431".
//
// Request 1 reads the identity into the 52-byte properties record (code,
// identity bytes, versions, status); request 4 the same with the bus
// statistics.  A read that fails leaves the record's fields but the status
// as they were and reports -202, "reset failed".  Reading the device file
// gives the memory's first eight bytes.
//
// Record offsets (must match the program's identity record):
//   0/4/8 u32 reads, writes, CRC errors  16 u32 x 2 identity code
//   24 u8 x 8 identity bytes  32 s16 driver version  34 s16 status
//   44/46/48/50 s16 PCB issue, kernel, FPGA, boot loader versions
//
// Scenario settings:
//   identity_code <n>            the 64-bit code (family byte 0x2D first)
//   identity_pcb_issue <n>, identity_kernel <n>, identity_fpga <n>,
//   identity_uboot <n>           the versions written in production
//   identity_fail once|twice|always|off   reads that fail from now on
#include "board/sim/sim.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct IdentityConfig {
    size_t record_size;
    int16_t version;
    int16_t fail_status;
};
constexpr IdentityConfig config = {
    /* record_size = */ 52,
    /* version = */ 105,
    /* fail_status = */ -202,
};

struct IdentityState {
    uint64_t code;
    int16_t pcb_issue, kernel, fpga, uboot;
    int fails_left;  // reads still to fail; -1 every read
    uint32_t reads, crc_errors;
    uint8_t memory[8];
};
IdentityState st;

void reset()
{
    st = IdentityState{};
    st.code = 0xA5000001A2B3C42Dull;  // family 0x2D, serial 0x000001A2B3C4, CRC 0xA5
    st.pcb_issue = 3;
    st.kernel = 2636;
    st.fpga = 42;
    st.uboot = 201;
    static const uint8_t production[8] = {0x01, 0x03, 0x10, 0x2A, 0x00, 0xC9, 0xFF, 0xFF};
    memcpy(st.memory, production, sizeof st.memory);
}

template <typename T>
void put(uint8_t* rec, size_t off, T v)
{
    memcpy(rec + off, &v, sizeof v);
}

ssize_t read_dev(SimFile* f, void* buf, size_t count)
{
    if (f->pos < 0 || f->pos >= 8)
        return 0;
    size_t n = std::min(count, static_cast<size_t>(8 - f->pos));
    memcpy(buf, st.memory + f->pos, n);
    f->pos += static_cast<off_t>(n);
    return static_cast<ssize_t>(n);
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    if (request != 1 && request != 4)
        return -EINVAL;
    uint8_t* rec = static_cast<uint8_t*>(arg);
    ++st.reads;
    put<int16_t>(rec, 32, config.version);
    if (st.fails_left != 0) {
        if (st.fails_left > 0)
            --st.fails_left;
        put<int16_t>(rec, 34, config.fail_status);
        sim_journal("ds2431 read failed");
        return 0;
    }
    put<uint64_t>(rec, 16, st.code);
    put<uint64_t>(rec, 24, st.code);
    put<int16_t>(rec, 34, 0);
    put<int16_t>(rec, 44, st.pcb_issue);
    put<int16_t>(rec, 46, st.kernel);
    put<int16_t>(rec, 48, st.fpga);
    put<int16_t>(rec, 50, st.uboot);
    if (request == 4) {
        put<uint32_t>(rec, 0, st.reads);
        put<uint32_t>(rec, 4, 0);
        put<uint32_t>(rec, 8, st.crc_errors);
    }
    return 0;
}

bool scenario(const std::string& key, const std::string& value)
{
    long long n = strtoll(value.c_str(), nullptr, 0);
    if (key == "identity_code") {
        st.code = strtoull(value.c_str(), nullptr, 0);
        return true;
    }
    if (key == "identity_pcb_issue") {
        st.pcb_issue = static_cast<int16_t>(n);
        return true;
    }
    if (key == "identity_kernel") {
        st.kernel = static_cast<int16_t>(n);
        return true;
    }
    if (key == "identity_fpga") {
        st.fpga = static_cast<int16_t>(n);
        return true;
    }
    if (key == "identity_uboot") {
        st.uboot = static_cast<int16_t>(n);
        return true;
    }
    if (key == "identity_fail") {
        if (value == "once")
            st.fails_left = 1;
        else if (value == "twice")
            st.fails_left = 2;
        else if (value == "always")
            st.fails_left = -1;
        else if (value == "off")
            st.fails_left = 0;
        else
            return false;
        return true;
    }
    return false;
}

}  // namespace

extern const SimDevice sim_dev_ds2431 = {
    /* path = */ "/dev/ds2431",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ read_dev,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
