// dev_lcd.cpp: the 128 x 64 panel of the simulated board: the LCD driver
// behind "/dev/lcd" (its properties record), the LCD core of the FPGA
// window (a page-organised controller and its panel memory), and the mirror
// device "/dev/lcdmirror" that keeps the last writes of the stream written
// to it and hands the whole stream to its file as it comes.
//
// Controller commands understood (the rest are taken and ignored):
//   B0+p page p; 10+h column bits 4-6; 00+l column bits 0-3;
//   AE/AF display off/on; 81 v electronic volume (contrast); E2 reset.
// Data bytes land at page and column, and the column advances (a byte past
// column 127 is dropped).  A read request (1 to register 8) answers the byte
// latched by the request before it, as the controller's dummy read does.
//
// Records and registers (must match the program's LCD layer):
//   /dev/lcd: 28-byte properties, -100 get, -101 set, -102 initialise
//   window: 8 read, 12 data, 16 command; the status word the layer prints
//   is read at 32, the DC converter's mode register, which is not the panel's
#include "board/sim/sim.h"
#include "board/sim/sim_lcd.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>

namespace {

struct LcdConfig {
    uint32_t reg_read, reg_data, reg_command;
    size_t properties_size;
};
constexpr LcdConfig config = {
    /* reg_read = */ 8,
    /* reg_data = */ 12,
    /* reg_command = */ 16,
    /* properties_size = */ 28,
};

struct LcdState {
    SimPanel panel;
    int page, column;
    bool expect_volume;  // the byte after 81 is the contrast value
    uint8_t read_latch;  // the byte the next read request answers
    uint8_t read_output;  // what register 8 reads
    uint16_t props[14];
    std::vector<uint16_t> mirror;  // the last writes, whole
    std::deque<size_t> mirror_starts;  // where each write kept begins in mirror
    unsigned mirror_writes;
    std::string mirror_file;
};
LcdState st;

// Field index in the properties record.
enum {
    P_DRIVER,
    P_CORE,
    P_ACTIVATE,
    P_CONTRAST,
    P_BL_STATE,
    P_BL_INTENSITY,
    P_BL_TIMEOUT,
    P_BL_MODE,
    P_ALL_PIXELS,
    P_INVERSE,
    P_MIRROR,
    P_STATUS
};

void reset()
{
    st.panel = SimPanel{};
    st.page = st.column = 0;
    st.expect_volume = false;
    st.read_latch = 0;
    st.read_output = 0;
    memset(st.props, 0, sizeof st.props);
    st.props[P_DRIVER] = 100;  // driver 1.00
    st.props[P_CORE] = 0x0102;  // core v1.02
    st.props[P_CONTRAST] = 50;
    st.props[P_BL_STATE] = 1;
    st.props[P_BL_INTENSITY] = 50;
    st.mirror.clear();
    st.mirror_starts.clear();
    // Room for the words kept from the start, and for the write that comes
    // when they are full.
    st.mirror.reserve(2 * SIM_LCD_MIRROR_WORDS_KEPT);
    st.mirror_writes = 0;
    st.mirror_file.clear();
}

void sync_panel()
{
    st.panel.activated = st.props[P_ACTIVATE] != 0;
    st.panel.contrast = st.props[P_CONTRAST];
    st.panel.backlight_on = st.props[P_BL_STATE] != 0;
    st.panel.backlight_intensity = st.props[P_BL_INTENSITY];
    st.panel.backlight_timeout = st.props[P_BL_TIMEOUT];
    st.panel.backlight_automatic = st.props[P_BL_MODE] != 0;
    ++st.panel.version;
}

// ---- "/dev/lcd" ----------------------------------------------------------------

int lcd_ioctl(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    switch (request) {
    case -100: memcpy(arg, st.props, config.properties_size); return 0;
    case -101: {
        int16_t status = static_cast<int16_t>(st.props[P_STATUS]);
        uint16_t before[14];
        memcpy(before, st.props, sizeof before);
        memcpy(st.props, arg, config.properties_size);
        if (st.props[P_ACTIVATE] != before[P_ACTIVATE]) {
            sim_journal("lcd activate %d", st.props[P_ACTIVATE]);
            // The driver brings the panel up (or down) with its own
            // initialisation; the controller's display-on follows.
            st.panel.display_on = st.props[P_ACTIVATE] != 0;
        }
        if (st.props[P_BL_STATE] != before[P_BL_STATE])
            sim_journal("lcd backlight %d", st.props[P_BL_STATE]);
        if (st.props[P_BL_INTENSITY] != before[P_BL_INTENSITY])
            sim_journal("lcd backlight intensity %d", st.props[P_BL_INTENSITY]);
        if (st.props[P_BL_TIMEOUT] != before[P_BL_TIMEOUT] || st.props[P_BL_MODE] != before[P_BL_MODE])
            sim_journal("lcd backlight timeout %d mode %d", st.props[P_BL_TIMEOUT], st.props[P_BL_MODE]);
        if (st.props[P_CONTRAST] != before[P_CONTRAST])
            sim_journal("lcd contrast %d", st.props[P_CONTRAST]);
        st.props[P_STATUS] = static_cast<uint16_t>(status);  // the driver's own
        sync_panel();
        return 0;
    }
    case -102:
        st.panel.ram.fill(0);
        ++st.panel.version;
        return 0;
    default: return -EINVAL;
    }
}

bool lcd_scenario(const std::string& key, const std::string& value)
{
    if (key == "lcd_status") {
        st.props[P_STATUS] = static_cast<uint16_t>(static_cast<int16_t>(strtol(value.c_str(), nullptr, 0)));
        return true;
    }
    if (key == "lcd_mirror_file") {
        st.mirror_file = value;
        std::ofstream(value, std::ios::binary | std::ios::trunc);
        return true;
    }
    return false;
}

// ---- "/dev/lcdmirror" ----------------------------------------------------------

// When a write of words would take what is kept past twice the words
// kept, the oldest writes are let go until the rest and the write fit in
// the words kept (a write larger than that is kept alone).
void make_room_for(size_t words)
{
    if (st.mirror.size() + words <= 2 * SIM_LCD_MIRROR_WORDS_KEPT)
        return;
    size_t cut = 0;
    while (!st.mirror_starts.empty() && st.mirror.size() - cut + words > SIM_LCD_MIRROR_WORDS_KEPT) {
        st.mirror_starts.pop_front();
        cut = st.mirror_starts.empty() ? st.mirror.size() : st.mirror_starts.front();
    }
    st.mirror.erase(st.mirror.begin(), st.mirror.begin() + static_cast<std::ptrdiff_t>(cut));
    for (size_t& start : st.mirror_starts)
        start -= cut;
}

ssize_t mirror_write(SimFile*, const void* buf, size_t count)
{
    const auto* b = static_cast<const uint8_t*>(buf);
    make_room_for(count / 2);
    const size_t at = st.mirror.size();
    st.mirror_starts.push_back(at);
    st.mirror.resize(at + count / 2);
    // The stream's words are little-endian, as the host's are where it is.
    if constexpr (std::endian::native == std::endian::little) {
        memcpy(st.mirror.data() + at, b, count / 2 * 2);
    } else {
        for (size_t i = 0; i + 1 < count; i += 2)
            st.mirror[at + i / 2] = static_cast<uint16_t>(b[i] | (b[i + 1] << 8));
    }
    ++st.mirror_writes;
    if (!st.mirror_file.empty()) {
        std::ofstream out(st.mirror_file, std::ios::binary | std::ios::app);
        out.write(static_cast<const char*>(buf), static_cast<std::streamsize>(count));
    }
    return static_cast<ssize_t>(count);
}

// ---- The LCD core and its controller --------------------------------------------

void controller_command(uint8_t b)
{
    if (st.expect_volume) {
        st.expect_volume = false;
        st.panel.volume = b & 0x3F;
        return;
    }
    switch (b & 0xF0) {
    case 0xB0: st.page = b & 0x0F; return;
    case 0x10: st.column = (st.column & 0x0F) | ((b & 0x0F) << 4); return;
    case 0x00: st.column = (st.column & 0xF0) | (b & 0x0F); return;
    default: break;
    }
    switch (b) {
    case 0xAE:
        st.panel.display_on = false;
        ++st.panel.version;
        break;
    case 0xAF:
        st.panel.display_on = true;
        ++st.panel.version;
        break;
    case 0x81: st.expect_volume = true; break;
    case 0xE2: st.page = st.column = 0; break;
    default: break;
    }
}

void controller_data(uint8_t b)
{
    if (st.page < 8 && st.column < 128) {
        st.panel.ram[st.page * 128 + st.column] = b;
        ++st.panel.version;
    }
    if (st.column < 131)
        ++st.column;
}

uint32_t core_read(uint32_t offset)
{
    if (offset == config.reg_read)
        return st.read_output;
    return 0;
}

void core_write(uint32_t offset, uint32_t value)
{
    if (offset == config.reg_command) {
        controller_command(static_cast<uint8_t>(value));
    } else if (offset == config.reg_data) {
        controller_data(static_cast<uint8_t>(value));
    } else if (offset == config.reg_read && value == 1) {
        st.read_output = st.read_latch;
        st.read_latch = st.page < 8 && st.column < 128 ? st.panel.ram[st.page * 128 + st.column] : 0;
        if (st.column < 131)
            ++st.column;
    }
}

void core_write_bytes(uint32_t offset, const uint8_t* bytes, size_t count)
{
    if (offset != config.reg_data) {
        for (size_t i = 0; i < count; ++i)
            core_write(offset, bytes[i]);
        return;
    }
    // The bytes that land within the page at once, the rest one by one.
    size_t i = 0;
    if (st.page < 8 && st.column < 128) {
        i = std::min(count, static_cast<size_t>(128 - st.column));
        memcpy(st.panel.ram.data() + st.page * 128 + st.column, bytes, i);
        st.column += static_cast<int>(i);
        st.panel.version += i;
    }
    for (; i < count; ++i)
        controller_data(bytes[i]);
}

}  // namespace

const SimPanel& sim_lcd_panel() { return st.panel; }
const std::vector<uint16_t>& sim_lcd_mirror() { return st.mirror; }
unsigned sim_lcd_mirror_writes() { return st.mirror_writes; }
void sim_lcd_mirror_clear()
{
    st.mirror.clear();
    st.mirror_starts.clear();
    st.mirror_writes = 0;
}
const uint16_t* sim_lcd_properties() { return st.props; }

extern const SimDevice sim_dev_lcd = {
    /* path = */ "/dev/lcd",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ nullptr,
    /* ioctl = */ lcd_ioctl,
    /* reset = */ reset,
    /* scenario = */ lcd_scenario,
};

extern const SimDevice sim_dev_lcdmirror = {
    /* path = */ "/dev/lcdmirror",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ mirror_write,
    /* ioctl = */ nullptr,
    /* reset = */ nullptr,
    /* scenario = */ nullptr,
};

extern const SimCore sim_core_lcd = {
    /* name = */ "lcd",
    /* first = */ 8,
    /* last = */ 19,
    /* read = */ core_read,
    /* write = */ core_write,
    /* reset = */ nullptr,
    /* scenario = */ nullptr,
    /* write_bytes = */ core_write_bytes,
};
