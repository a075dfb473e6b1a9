// dev_at25.cpp: model of the SPI EEPROM driver (AT25160) behind
// "/dev/zelm_at25".
//
// A 2048-byte memory with a file position: reads and writes move within
// the memory and stop at its end; every write goes through to the image
// file at once (the program opens the device with synchronous writes).
// Request -102 answers the driver's 16-byte properties record with the
// status of its read/write test at byte 14.
//
// Scenario settings:
//   eeprom zeros|erased|provisioned       first content of a new image
//   eeprom_image <file>                   the image replaced by a 2048-byte
//                                         fixture file
//   eeprom_byte <offset> <byte>...        bytes poked into the image
//   eeprom_status <code>                  status of the -102 test
//   eeprom_fail_write <offset> [off]      a write starting there fails
#include "board/sim/sim.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

struct At25Config {
    size_t size;
    size_t properties_size;
    size_t status_offset;
    long properties_request;
    const char* image_name;
};
constexpr At25Config config = {
    /* size = */ 2048,
    /* properties_size = */ 16,
    /* status_offset = */ 14,
    /* properties_request = */ -102,
    /* image_name = */ "/.board/zelm_at25.bin",
};

struct At25State {
    uint8_t image[2048];
    bool loaded;
    SimEepromContent content;
    int16_t status;
    std::vector<SimEepromWrite> writes;
    std::set<long> failing_writes;
};
At25State st;

std::string image_path() { return sim_root().empty() ? "" : sim_root() + config.image_name; }

void put_be32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void put_le32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A memory as a produced instrument leaves the factory: formatted, its
// own PCB and equipment numbers, a calibration, the factory settings.
void provision(uint8_t* m)
{
    memset(m, 0, config.size);
    uint8_t* dev = m;  // device block
    dev[0] = 0x52;
    dev[1] = 1;
    put_be32(dev + 2, 272100042);  // PCB number: an ATEX board
    put_be32(dev + 6, 270100042);  // equipment number
    put_be32(dev + 14, 4138);  // serial number
    dev[18] = 3;  // PCB issue
    dev[19] = 7;
    dev[20] = 6;
    dev[21] = 24;
    m[32] = 16;  // statistics, counters 0
    uint8_t* cal = m + 48;  // first calibration block, the second present
    cal[0] = 17;
    put_le32(cal + 61, 1735689600);  // 2025-01-01
    put_le32(cal + 65, 1767225600);  // 2026-01-01
    static const uint8_t user[23] = {0,   0,   0, 50, 20, 10, 3, 1, 168, 192, 107, 1,
                                     168, 192, 0, 40, 0,  25, 0, 0, 0,   0,   10};
    memcpy(m + 120, user, sizeof user);
    static const uint8_t sensor[37] = {0, 0, 0,   219, 3, 8,   0,  219, 0, 1, 218, 128, 3, 0, 1,  214, 32, 3, 100,
                                       0, 0, 214, 1,   2, 214, 64, 2,   0, 0, 0,   0,   0, 5, 15, 5,   0,  0};
    memcpy(m + 372, sensor, sizeof sensor);
}

void fill(SimEepromContent content)
{
    switch (content) {
    case SimEepromContent::Zeros: memset(st.image, 0, sizeof st.image); break;
    case SimEepromContent::Erased: memset(st.image, 0xFF, sizeof st.image); break;
    case SimEepromContent::Provisioned: provision(st.image); break;
    }
}

void ensure_loaded()
{
    if (st.loaded)
        return;
    st.loaded = true;
    std::string path = image_path();
    if (!path.empty()) {
        FILE* fp = fopen(path.c_str(), "rb");
        if (fp) {
            size_t n = fread(st.image, 1, sizeof st.image, fp);
            fclose(fp);
            if (n == sizeof st.image)
                return;
        }
    }
    fill(st.content);
    sim_eeprom_store();
}

void reset()
{
    memset(st.image, 0, sizeof st.image);
    st.loaded = false;
    st.content = SimEepromContent::Provisioned;
    st.status = 0;
    st.writes.clear();
    st.failing_writes.clear();
    memset(st.image, 0, sizeof st.image);
}

int open_dev(SimFile*)
{
    ensure_loaded();
    return 0;
}

ssize_t read_dev(SimFile* f, void* buf, size_t count)
{
    ensure_loaded();
    if (f->pos < 0 || static_cast<size_t>(f->pos) >= config.size)
        return 0;
    size_t n = std::min(count, config.size - static_cast<size_t>(f->pos));
    memcpy(buf, st.image + f->pos, n);
    f->pos += static_cast<off_t>(n);
    return static_cast<ssize_t>(n);
}

ssize_t write_dev(SimFile* f, const void* buf, size_t count)
{
    ensure_loaded();
    if (st.failing_writes.count(static_cast<long>(f->pos)))
        return -EIO;
    if (f->pos < 0 || static_cast<size_t>(f->pos) >= config.size)
        return -ENOSPC;
    size_t n = std::min(count, config.size - static_cast<size_t>(f->pos));
    memcpy(st.image + f->pos, buf, n);
    st.writes.push_back(SimEepromWrite{static_cast<long>(f->pos), n});
    f->pos += static_cast<off_t>(n);
    sim_eeprom_store();
    return static_cast<ssize_t>(n);
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (request != config.properties_request)
        return -EINVAL;
    if (!arg)
        return -EFAULT;
    uint8_t props[16] = {};
    props[0] = 1;  // the driver's own fields
    memcpy(props + config.status_offset, &st.status, sizeof st.status);
    memcpy(arg, props, config.properties_size);
    return 0;
}

bool scenario(const std::string& key, const std::string& value)
{
    std::istringstream in(value);
    if (key == "eeprom") {
        if (value == "zeros")
            sim_eeprom_set_content(SimEepromContent::Zeros);
        else if (value == "erased")
            sim_eeprom_set_content(SimEepromContent::Erased);
        else if (value == "provisioned")
            sim_eeprom_set_content(SimEepromContent::Provisioned);
        else
            return false;
        return true;
    }
    if (key == "eeprom_image") {
        FILE* fp = fopen(value.c_str(), "rb");
        if (!fp)
            return false;
        uint8_t fixture[2048];
        size_t n = fread(fixture, 1, sizeof fixture, fp);
        fclose(fp);
        if (n != sizeof fixture)
            return false;
        st.loaded = true;
        memcpy(st.image, fixture, sizeof fixture);
        sim_eeprom_store();
        return true;
    }
    if (key == "eeprom_byte") {
        long offset;
        if (!(in >> offset) || offset < 0)
            return false;
        ensure_loaded();
        std::string b;
        while (in >> b && static_cast<size_t>(offset) < config.size)
            st.image[offset++] = static_cast<uint8_t>(strtoul(b.c_str(), nullptr, 0));
        sim_eeprom_store();
        return true;
    }
    if (key == "eeprom_status") {
        st.status = static_cast<int16_t>(strtol(value.c_str(), nullptr, 0));
        return true;
    }
    if (key == "eeprom_fail_write") {
        long offset;
        std::string off;
        if (!(in >> offset))
            return false;
        in >> off;
        sim_eeprom_fail_write(offset, off != "off");
        return true;
    }
    return false;
}

}  // namespace

void sim_eeprom_set_content(SimEepromContent content)
{
    st.content = content;
    // Before the first use the image file, if any, wins; afterwards the
    // memory is replaced at once.
    if (st.loaded) {
        fill(content);
        sim_eeprom_store();
    }
}

uint8_t* sim_eeprom_image()
{
    ensure_loaded();
    return st.image;
}

void sim_eeprom_store()
{
    std::string path = image_path();
    if (path.empty())
        return;
    mkdir((sim_root() + "/.board").c_str(), 0755);
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp)
        return;
    fwrite(st.image, 1, sizeof st.image, fp);
    fclose(fp);
}

const std::vector<SimEepromWrite>& sim_eeprom_writes() { return st.writes; }

void sim_eeprom_fail_write(long offset, bool fail)
{
    if (fail)
        st.failing_writes.insert(offset);
    else
        st.failing_writes.erase(offset);
}

extern const SimDevice sim_dev_zelm_at25 = {
    /* path = */ "/dev/zelm_at25",
    /* open = */ open_dev,
    /* close = */ nullptr,
    /* read = */ read_dev,
    /* write = */ write_dev,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
