// core_i2c.cpp: the two-wire bus master of the FPGA window (register
// 0x0F4) and the devices on its three lines.
//
// A rising edge of a request bit starts a request; the done bit (16) then
// reads 0 for a few reads and 1 when the request is finished, the nack bit
// (20) tells whether the last byte sent was acknowledged and bits 24-31 hold
// the last byte received.  Bits 6-7 select line A (socket 2), line B
// (socket 3) or the infrared thermometer's line.
//
// Devices, by line and bus address:
//   any line   0x50 sensor memory (256 bytes, 8-byte write pages; after a
//              write its 5 ms write cycle runs on the board clock, and
//              meanwhile it does not answer its address)
//   any line   0x20 IO expander (one port byte)
//   any line   0x58 thermocouple converter (5 bytes on read)
//   any line   SHT11 humidity sensor (its own start sequence, commands 03 and
//              05; a measurement is ready 80 ms (humidity, 12 bits) or 320 ms
//              (temperature, 14 bits) of board time after its command, and
//              until then the data line reads high)
//   IR line    0x00 MLX90614 (register 7: object temperature)
// Each is present when the scenario puts it on a line.
#include "board/sim/sim.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

struct I2cConfig {
    uint32_t reg;
    int busy_reads;  // reads of done 0 after a request
    uint64_t memory_write_cycle_us;
    uint64_t sht11_humidity_us, sht11_temperature_us;
};
constexpr I2cConfig config = {
    /* reg = */ 0x0F4,
    /* busy_reads = */ 2,
    /* memory_write_cycle_us = */ 5000,
    /* sht11_humidity_us = */ 80000,
    /* sht11_temperature_us = */ 320000,
};

enum class Phase { Idle, Address, Register, Data, Read, ShtCommand, ShtRead };

struct Line {
    int memory_read_fails;  // reads of the memory still to refuse; -1 every one
    bool memory_write_fails;  // every write to the memory is refused
    int memory_readback;  // an address that reads back with its low bit flipped; -1 none
    bool memory, expander, thermocouple, sht11, infrared;
    std::array<uint8_t, 256> mem;
    uint8_t port;
    double humidity, temperature;  // SHT11
    bool bad_crc;
    int32_t tc_microvolts;
    double tc_board;
    double ir_temperature;
    uint64_t memory_busy_until;  // board time the write cycle ends
    uint64_t sht11_ready_at;  // board time the measurement is ready
};

struct I2cState {
    uint32_t written;  // last value written
    int busy;  // reads until done
    bool done, nack, stuck;
    uint8_t rx;
    Line line[3];
    Phase phase;
    int device;  // 7-bit address of the transaction
    uint8_t pointer;  // memory address
    uint8_t page_start;
    std::array<uint8_t, 5> out;  // bytes the device sends
    int out_pos, out_len;
    uint8_t sht_command;
    unsigned writes_to_memory;
    bool memory_written;  // the transaction wrote into the memory
};
I2cState st;

int line_index() { return (st.written >> 6) & 3; }
Line& cur() { return st.line[line_index() < 3 ? line_index() : 0]; }

uint8_t sht11_crc(uint8_t command, uint8_t a, uint8_t b)
{
    auto step = [](uint8_t crc) {
        for (int k = 0; k < 8; ++k)
            crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x31 : crc << 1);
        return crc;
    };
    uint8_t crc = step(command);
    crc = step(static_cast<uint8_t>(a ^ crc));
    crc = step(static_cast<uint8_t>(b ^ crc));
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (crc & (1u << i))
            r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

void finish(bool nack)
{
    st.nack = nack;
    st.busy = config.busy_reads;
    st.done = false;
}

void on_start(bool sht_sequence)
{
    st.phase = sht_sequence ? Phase::ShtCommand : Phase::Address;
    finish(false);
}

void on_stop()
{
    if (st.memory_written)
        cur().memory_busy_until = sim_now_us() + config.memory_write_cycle_us;
    st.memory_written = false;
    st.phase = Phase::Idle;
    finish(false);
}

void prepare_read()
{
    Line& l = cur();
    st.out_pos = 0;
    st.out_len = 0;
    if (st.device == 0x00 && line_index() == 2 && l.infrared) {
        unsigned raw = static_cast<unsigned>(std::lround((l.ir_temperature + 273.0) / 0.02));
        st.out = {static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8), 0, 0, 0};
        st.out_len = 2;
    } else if (st.device == 0x58 && l.thermocouple) {
        int32_t reading = static_cast<int32_t>(std::lround(l.tc_microvolts / 0.29802322));
        uint32_t r = static_cast<uint32_t>(reading) & 0xFFFFFF;
        unsigned board = static_cast<unsigned>(std::lround((l.tc_board + 50) / 100 * 65536 / 5));
        st.out = {static_cast<uint8_t>(r >> 16), static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r),
                  static_cast<uint8_t>(board >> 8), static_cast<uint8_t>(board)};
        st.out_len = 5;
    }
}

bool present(int device)
{
    Line& l = cur();
    switch (device) {
    case 0x50: return l.memory && sim_now_us() >= l.memory_busy_until;
    case 0x20: return l.expander;
    case 0x58: return l.thermocouple;
    case 0x00: return line_index() == 2 && l.infrared;
    default: return false;
    }
}

// A memory that is there but does not answer a read (a bad contact).
bool refuse_memory_read(Line& l, int device, uint8_t b)
{
    if (device == 0x50 && !(b & 1) && l.memory_write_fails)
        return true;
    if (device != 0x50 || !(b & 1) || l.memory_read_fails == 0)
        return false;
    if (l.memory_read_fails > 0)
        --l.memory_read_fails;
    return true;
}

void on_send(uint8_t b)
{
    Line& l = cur();
    switch (st.phase) {
    case Phase::Address:
        st.device = b >> 1;
        if (!present(st.device) || refuse_memory_read(l, st.device, b)) {
            st.phase = Phase::Idle;
            finish(true);
            return;
        }
        if (b & 1) {
            st.phase = Phase::Read;
            prepare_read();
        } else {
            st.phase = Phase::Register;
        }
        finish(false);
        return;
    case Phase::Register:
        if (st.device == 0x20) {
            l.port = b;  // the expander takes the port value directly
            sim_journal("i2c expander port 0x%x", b);
            st.phase = Phase::Data;
        } else {
            st.pointer = b;
            st.page_start = static_cast<uint8_t>(b & ~7u);
            st.phase = Phase::Data;
        }
        finish(false);
        return;
    case Phase::Data:
        if (st.device == 0x50) {
            l.mem[st.pointer] = b;
            ++st.writes_to_memory;
            st.memory_written = true;
            // Within its 8-byte page, as the memory chip writes.
            st.pointer = static_cast<uint8_t>(st.page_start | ((st.pointer + 1) & 7));
        }
        finish(false);
        return;
    case Phase::ShtCommand:
        if (!l.sht11) {
            st.phase = Phase::Idle;
            finish(true);
            return;
        }
        st.sht_command = b;
        st.phase = b == 0x06 ? Phase::Data : Phase::ShtRead;
        if (b == 0x03 || b == 0x05) {
            unsigned raw;
            if (b == 0x05) {
                // The reading whose linear humidity, compensated for the
                // temperature, is the air's: the root of
                // rh = -2.0468 + 0.0367 raw - 1.5955e-6 raw^2
                //      + (t - 25) (0.01 + 0.00008 raw).
                const double dt = l.temperature - 25.0;
                double a = -1.5955e-6, bb = 0.0367 + 0.00008 * dt, c = -2.0468 + 0.01 * dt - l.humidity;
                raw = static_cast<unsigned>(std::lround((-bb + std::sqrt(bb * bb - 4 * a * c)) / (2 * a)));
                raw &= 0x0FFF;
            } else {
                raw = static_cast<unsigned>(std::lround((l.temperature + 40.1) / 0.01)) & 0x3FFF;
            }
            uint8_t hi = static_cast<uint8_t>(raw >> 8), lo = static_cast<uint8_t>(raw);
            uint8_t crc = sht11_crc(b, hi, lo);
            st.out = {hi, lo, static_cast<uint8_t>(l.bad_crc ? crc ^ 0x5A : crc), 0, 0};
            st.out_len = 3;
            st.out_pos = 0;
            l.sht11_ready_at = sim_now_us() + (b == 0x05 ? config.sht11_humidity_us : config.sht11_temperature_us);
        }
        finish(false);
        return;
    default: finish(true); return;
    }
}

void on_receive()
{
    if (st.phase == Phase::Read && st.device == 0x50) {
        st.rx = cur().mem[st.pointer];
        if (cur().memory_readback == st.pointer)
            st.rx ^= 1;
        ++st.pointer;
    } else if (st.phase == Phase::ShtRead && sim_now_us() < cur().sht11_ready_at) {
        st.rx = 0xFF;  // still converting: the sensor holds its data line high
    } else if (st.out_pos < st.out_len) {
        st.rx = st.out[st.out_pos++];
    } else {
        st.rx = 0xFF;  // the line idles high
    }
    finish(false);
}

uint32_t core_read(uint32_t)
{
    if (!st.stuck && !st.done) {
        if (st.busy > 0)
            --st.busy;
        else
            st.done = true;
    }
    uint32_t v = st.written & 0xFFFFu & ~(1u << 16);
    if (st.done)
        v |= 1u << 16;
    if (st.nack)
        v |= 1u << 20;
    v |= static_cast<uint32_t>(st.rx) << 24;
    return v;
}

void core_write(uint32_t, uint32_t value)
{
    uint32_t rising = value & ~st.written;
    bool enabled = value & 1;
    bool was_enabled = st.written & 1;
    st.written = value;
    if (rising & (1u << 1))
        on_start(!enabled && !was_enabled);
    if (!enabled)
        return;
    if (rising & (1u << 2))
        on_stop();
    if (rising & (1u << 3))
        on_send(static_cast<uint8_t>(value >> 8));
    if (rising & ((1u << 4) | (1u << 5)))
        on_receive();
}

void reset()
{
    st = I2cState{};
    st.done = true;
    for (Line& l : st.line) {
        l.mem.fill(0xFF);
        l.memory_readback = -1;
    }
}

int line_of(const std::string& key)
{
    if (key.rfind("sensor2_", 0) == 0)
        return 0;
    if (key.rfind("sensor3_", 0) == 0)
        return 1;
    return -1;
}

// Scenario keys: sensor2_ and sensor3_ put a device on line A or B:
//   sensorN_memory <hex bytes from 0>     sensorN_humidity <rh %> <temperature C>
//   sensorN_humidity_bad_crc on           sensorN_thermocouple <microvolts> <board C>
//   sensorN_expander on
// and for the internal head: ir_temperature <C>; i2c_stuck on|off.  A
// device comes off again with sensorN_memory off, sensorN_humidity off or
// sensorN_thermocouple off; sensorN_memory_fail <n>|always|off makes the
// memory refuse that many reads, or every one; sensorN_memory_write_fail
// on|off refuses every write; sensorN_memory_readback <address>|off reads
// that byte back with its low bit flipped (the memory keeps what was
// written).
bool scenario(const std::string& key, const std::string& value)
{
    std::istringstream in(value);
    if (key == "ir_temperature") {
        st.line[2].infrared = true;
        in >> st.line[2].ir_temperature;
        return !in.fail();
    }
    if (key == "i2c_stuck") {
        st.stuck = value != "off";
        return true;
    }
    int n = line_of(key);
    if (n < 0)
        return false;
    Line& l = st.line[n];
    std::string what = key.substr(8);
    if (what == "memory_fail") {
        l.memory_read_fails = value == "always" ? -1 : value == "off" ? 0 : atoi(value.c_str());
        return value == "always" || value == "off" || l.memory_read_fails > 0;
    }
    if (what == "memory_write_fail") {
        l.memory_write_fails = value != "off";
        return value == "on" || value == "off";
    }
    if (what == "memory_readback") {
        l.memory_readback = value == "off" ? -1 : atoi(value.c_str());
        return true;
    }
    if (value == "off" && (what == "memory" || what == "humidity" || what == "thermocouple")) {
        (what == "memory" ? l.memory : what == "humidity" ? l.sht11 : l.thermocouple) = false;
        return true;
    }
    if (what == "memory") {
        l.memory = true;
        l.mem.fill(0xFF);
        std::string hex;
        int i = 0;
        while (in >> hex && i < 256)
            l.mem[i++] = static_cast<uint8_t>(strtoul(hex.c_str(), nullptr, 16));
        return true;
    }
    if (what == "humidity") {
        l.sht11 = true;
        in >> l.humidity >> l.temperature;
        return !in.fail();
    }
    if (what == "humidity_bad_crc") {
        l.bad_crc = value != "off";
        return true;
    }
    if (what == "thermocouple") {
        l.thermocouple = true;
        in >> l.tc_microvolts >> l.tc_board;
        return !in.fail();
    }
    if (what == "expander") {
        l.expander = value != "off";
        return true;
    }
    return false;
}

}  // namespace

const uint8_t* sim_i2c_memory(int line) { return st.line[line].mem.data(); }
uint8_t sim_i2c_expander_port(int line) { return st.line[line].port; }
unsigned sim_i2c_memory_writes() { return st.writes_to_memory; }

extern const SimCore sim_core_i2c = {
    /* name = */ "i2c",
    /* first = */ 0x0F4,
    /* last = */ 0x0F7,
    /* read = */ core_read,
    /* write = */ core_write,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
