// sim_window.cpp: the FPGA register window behind "/dev/mem".
//
// 4 KB of 32-bit registers at physical address 0x10000000.  A core model
// listed in sim_core_table claims a range of byte offsets and sees every
// read and write there; all other offsets are plain memory, which starts
// at zero but for word 0, the FPGA identification (upper half 0x0271,
// lower half the version).
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

namespace {

constexpr uint32_t FPGA_ID_DEFAULT = 0x0271002Au;  // core family 0x0271, version 42

std::array<uint32_t, SIM_WINDOW_SIZE / 4> ram;
// The latest writes, in order: the first `count` of `kept`; a full record
// moves its newer half down.
struct WriteRecord {
    std::array<SimRegWrite, SIM_WINDOW_WRITES_KEPT> kept;
    size_t count;
};
WriteRecord writes{};
std::vector<SimRegWrite> writes_shown;  // the record as sim_window_writes last copied it
bool map_fails = false;

// The core of each register word, looked up once from the core table (the
// first core that claims the offset), so that a register access finds its
// core without a walk through the table.
struct CoreMap {
    bool made;
    std::array<const SimCore*, SIM_WINDOW_SIZE / 4> of_word;
};
CoreMap core_map{};

const SimCore* core_in_table(uint32_t offset)
{
    for (const SimCore* const* c = sim_core_table; *c; ++c)
        if (offset >= (*c)->first && offset <= (*c)->last)
            return *c;
    return nullptr;
}

void make_core_map()
{
    for (uint32_t w = 0; w < SIM_WINDOW_SIZE / 4; ++w)
        core_map.of_word[w] = core_in_table(w * 4);
    core_map.made = true;
}

inline const SimCore* core_at(uint32_t offset)
{
    if (offset >= SIM_WINDOW_SIZE)
        return core_in_table(offset);
    if (!core_map.made)
        make_core_map();
    return core_map.of_word[offset / 4];
}

bool window_scenario(const std::string& key, const std::string& value)
{
    if (key == "fail_map") {
        map_fails = value != "off";
        return true;
    }
    if (key == "fpga_id") {
        ram[0] = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0));
        return true;
    }
    for (const SimCore* const* c = sim_core_table; *c; ++c)
        if ((*c)->scenario && (*c)->scenario(key, value))
            return true;
    return false;
}

void window_reset()
{
    writes.count = 0;
    writes.kept.fill(SimRegWrite{});
    writes_shown.clear();
    map_fails = false;
    ram.fill(0);
    ram[0] = FPGA_ID_DEFAULT;
}

}  // namespace

uint32_t sim_window_ram_read(uint32_t offset) { return ram[(offset % SIM_WINDOW_SIZE) / 4]; }
void sim_window_ram_write(uint32_t offset, uint32_t value) { ram[(offset % SIM_WINDOW_SIZE) / 4] = value; }

void sim_window_reset()
{
    window_reset();
    for (const SimCore* const* c = sim_core_table; *c; ++c)
        if ((*c)->reset)
            (*c)->reset();
}

uint32_t sim_window_read(uint32_t offset)
{
    offset &= ~3u;
    const SimCore* c = core_at(offset);
    if (c && c->read)
        return c->read(offset);
    return sim_window_ram_read(offset);
}

namespace {

[[gnu::noinline]] void record_and_write(uint32_t offset, uint32_t value)
{
    if (writes.count == SIM_WINDOW_WRITES_KEPT) {
        constexpr size_t HALF = SIM_WINDOW_WRITES_KEPT / 2;
        std::copy(writes.kept.begin() + HALF, writes.kept.end(), writes.kept.begin());
        writes.count = HALF;
    }
    writes.kept[writes.count++] = SimRegWrite{offset, value};
    const SimCore* c = core_at(offset);
    if (c && c->write)
        c->write(offset, value);
    else
        sim_window_ram_write(offset, value);
}

}  // namespace

// A write to a register word of the window, with room in the record and
// the core map made, the common case, goes straight to its core; the rest
// takes the long way.
namespace {

inline void window_write(uint32_t offset, uint32_t value)
{
    offset &= ~3u;
    if (writes.count == SIM_WINDOW_WRITES_KEPT || offset >= SIM_WINDOW_SIZE || !core_map.made) [[unlikely]]
        return record_and_write(offset, value);
    writes.kept[writes.count++] = SimRegWrite{offset, value};
    const SimCore* c = core_map.of_word[offset / 4];
    if (c && c->write)
        return c->write(offset, value);
    ram[offset / 4] = value;
}

}  // namespace

void sim_window_write(uint32_t offset, uint32_t value) { window_write(offset, value); }

// A run of bytes to one register word: recorded in order, then handed to
// its core one by one, as the single writes would be; the long way where
// the record has no room for them all.
void sim_window_write_bytes(uint32_t offset, const uint8_t* bytes, size_t count)
{
    offset &= ~3u;
    if (count == 0)
        return;
    if (writes.count + count > SIM_WINDOW_WRITES_KEPT || offset >= SIM_WINDOW_SIZE || !core_map.made) [[unlikely]] {
        for (size_t i = 0; i < count; ++i)
            sim_window_write(offset, bytes[i]);
        return;
    }
    SimRegWrite* kept = writes.kept.data() + writes.count;
    writes.count += count;
    for (size_t i = 0; i < count; ++i)
        kept[i] = SimRegWrite{offset, bytes[i]};
    const SimCore* c = core_map.of_word[offset / 4];
    if (c && c->write_bytes)
        return c->write_bytes(offset, bytes, count);
    if (c && c->write) {
        for (size_t i = 0; i < count; ++i)
            c->write(offset, bytes[i]);
        return;
    }
    ram[offset / 4] = bytes[count - 1];
}

const std::vector<SimRegWrite>& sim_window_writes()
{
    writes_shown.assign(writes.kept.begin(), writes.kept.begin() + static_cast<std::ptrdiff_t>(writes.count));
    return writes_shown;
}
void sim_window_clear_writes() { writes.count = 0; }
void sim_fault_map(bool fail) { map_fails = fail; }
bool sim_window_map_fails() { return map_fails; }

// "/dev/mem": opening it is all the device side does; the mapping is
// board_map_window's.
extern const SimDevice sim_dev_mem = {
    /* path = */ "/dev/mem",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ nullptr,
    /* ioctl = */ nullptr,
    /* reset = */ nullptr,
    /* scenario = */ window_scenario,
};
