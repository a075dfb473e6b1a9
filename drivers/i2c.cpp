// i2c.cpp: the two-wire bus master.
#include "drivers/i2c.h"

#include "board/board.h"
#include "drivers/fpga.h"

#include <cstdio>
#include <cstdlib>

// Runs two-wire bus transactions by raising request bits in one FPGA register and polling its done
// bit. The byte calls go through send and receive, which reload the shadow in enable, start the
// work in request and wait in wait_done. The raw block calls string these into whole transactions,
// and i2c_read_bytes and i2c_write_bytes split longer transfers into blocks of up to 8 bytes.
// i2c_fpgamap must succeed first, and mux_selection picks the line that later transfers use. The
// mapping and the shadow are shared by the whole module, so operations must run one at a time.
int i2c_verbose = 0;

namespace {

struct Limits {
    int start_reads;  // reads for the request to be taken (done 0)
    int done_reads;  // reads for the request to finish (done 1)
};
constexpr Limits normal_limits = {100, 3000};
constexpr Limits slow_limits = {1000, 30000};

// Both bytes carry the same bus address; the lowest bit tells a write (0) from a read (1).
struct AddressBytes {
    uint8_t write, read;
};
// By device number 1 to 3 (must match the devices on the bus).
constexpr AddressBytes device_address[4] = {{0, 0}, {0x00, 0x01}, {0xA0, 0xA1}, {0x40, 0x41}};

// A refused identification releases the window again, so map.window is non-null only after a
// successful map and the null checks below are enough to refuse work.
FpgaMapping map;
constexpr FpgaClient I2C_CLIENT = {-1, FPGA_EXIT, -1, -2, "FPGA version must be at least 0.48 (ID = 0x%X).\n", true};
// Holds the register word between the steps of one operation. Operations reload it from the
// register, so the multiplexer choice lives on in the hardware and not only here.
uint32_t shadow = 0;

uint32_t read_reg() { return board_reg_read(map.window, I2C_REG); }

// Normal speed never writes the status bits nor the slow clock; the slow
// transfers set the slow clock in every write.
void write_shadow(bool slow)
{
    if (slow)
        shadow |= I2C_SLOW;
    else
        shadow &= 0x0000FFFFu;
    board_reg_write(map.window, I2C_REG, shadow);
}

// The slow transfers always write, to set the slow clock with the enable.
void enable(bool slow)
{
    // Reloading keeps the multiplexer bits as they stand in the register. The status bits read
    // along with them are stripped again by a normal-speed write_shadow.
    shadow = read_reg();
    if (!(shadow & I2C_ENABLE) || slow) {
        shadow |= I2C_ENABLE;
        write_shadow(slow);
        if (i2c_verbose >= 2)
            printf("%s: enabling core = 0x%x (addr 0x%lx)\n", "i2c_enable", shadow,
                   static_cast<unsigned long>(I2C_REG));
    }
}

// A rising edge of the request bit starts the request.
void request(uint32_t bit, bool slow)
{
    // Request bits are not cleared when a request ends, so a second byte of the same kind finds
    // its bit still set. It must be written low first, or there would be no new edge and nothing
    // would start.
    if (shadow & bit) {
        shadow &= ~bit;
        write_shadow(slow);
    }
    shadow |= bit;
    write_shadow(slow);
}

// Waits for the state machine: true when it finished in time.
bool wait_done(const Limits& limits)
{
    // Done may still be set from the previous request, so its drop is awaited first; otherwise the
    // old state could pass for the end of this request. Running out of reads here is not an error:
    // the second wait alone decides the result.
    for (int i = 0; i < limits.start_reads; ++i)
        if (!(read_reg() & I2C_DONE))
            break;
    // A done bit first seen on the last read counts as running out.
    for (int i = 0; i < limits.done_reads - 1; ++i)
        if (read_reg() & I2C_DONE)
            return true;
    return false;
}

int send(uint8_t byte, bool slow, const char* who)
{
    if (!map.window)
        return -1;
    const Limits& limits = slow ? slow_limits : normal_limits;
    enable(slow);
    // The byte takes bits 8 to 15, so 0xA0 becomes 0x0000A000. It only changes the shadow here;
    // the writes in request carry it to the register no later than the rising send bit.
    shadow = (shadow & ~0x0000FF00u) | (static_cast<uint32_t>(byte) << 8);
    request(I2C_SEND, slow);
    if (!wait_done(limits)) {
        printf("%s: SM timeout (timeout=%d).\n", who, limits.done_reads);
        return -1;
    }
    // The acknowledge bit is read only after done, when it belongs to this byte.
    if (read_reg() & I2C_NACK) {
        printf("%s: nack (timeout=%d).\n", who, limits.done_reads);
        return 1;
    }
    return 0;
}

// Picks the request bit by ack, since the core has separate requests for answering a byte with an
// acknowledge or without one. The received byte comes from bits 24 to 31 once done is set; on -1
// the caller's byte is left unchanged.
int receive(uint8_t* byte, int ack, bool slow)
{
    if (!map.window)
        return -1;
    const Limits& limits = slow ? slow_limits : normal_limits;
    enable(slow);
    request(ack ? I2C_RECEIVE_ACK : I2C_RECEIVE_NACK, slow);
    if (!wait_done(limits)) {
        printf("timeout (timeout=%d).\n", limits.done_reads);
        return -1;
    }
    *byte = static_cast<uint8_t>(read_reg() >> 24);
    return 0;
}

// Ends a failed transaction and reports why.
int fail(const char* who, int rc)
{
    // The stop goes out after a missing acknowledge and a timeout alike, so a failed transfer does
    // not leave its transaction open. The code is handed back unchanged for the caller to return.
    i2c_stop_condition();
    if (rc < 0)
        printf("%s: timeout (rc=%d).\n", who, rc);
    else if (i2c_verbose >= 1)
        printf("%s: nack = %d.\n", who, rc);
    return rc;
}

bool known_device(int device) { return device >= 1 && device <= 3; }

}  // namespace

int i2c_fpgamap()
{
    if (int rc = fpga_open_client(&map, I2C_CLIENT); rc != 0)
        return rc;
    shadow = read_reg();
    return 0;
}

int i2c_fpgaunmap()
{
    fpga_release(&map, true);
    return 0;
}

int mux_selection(int channel)
{
    if (!map.window)
        return -1;
    shadow = read_reg();
    switch (channel) {
    // The two bits are set as a pair: both clear is A, and B and infrared each set their own and
    // clear the other. An unknown channel returns before the write, so the register keeps its old
    // selection.
    case I2C_CHANNEL_A: shadow &= ~(I2C_MUX_B | I2C_MUX_IR); break;
    case I2C_CHANNEL_B: shadow = (shadow | I2C_MUX_B) & ~I2C_MUX_IR; break;
    case I2C_CHANNEL_INFRARED: shadow = (shadow & ~I2C_MUX_B) | I2C_MUX_IR; break;
    default: printf("%s: Cannot select unknown channel %d!\n", __func__, channel); return -1;
    }
    write_shadow(false);
    return 0;
}

int i2c_send_byte(uint8_t byte) { return send(byte, false, __func__); }
int i2c_send_byte_slow(uint8_t byte) { return send(byte, true, __func__); }
int i2c_receive_byte(uint8_t* byte, int ack) { return receive(byte, ack, false); }
int i2c_receive_byte_slow(uint8_t* byte, int ack) { return receive(byte, ack, true); }
int i2c_receive_byte_ack(uint8_t* byte) { return receive(byte, 1, false); }
int i2c_receive_byte_nack(uint8_t* byte) { return receive(byte, 0, false); }
int i2c_receive_byte_slow_ack(uint8_t* byte) { return receive(byte, 1, true); }
int i2c_receive_byte_slow_nack(uint8_t* byte) { return receive(byte, 0, true); }

void i2c_start_condition()
{
    if (!map.window)
        return;
    enable(false);
    request(I2C_START, false);
    if (i2c_verbose >= 1)
        printf("start condition send.\n");
}

void i2c_stop_condition()
{
    if (!map.window)
        return;
    enable(false);
    request(I2C_STOP, false);
    if (i2c_verbose >= 1)
        printf("stop condition send.\n");
}

// Produces a start sequence of its own for devices that do not use the normal start condition: the
// start bit is moved by hand while the core is disabled, then the core is enabled again.
void i2c_transmission_start()
{
    if (!map.window)
        return;
    shadow = read_reg();
    shadow &= ~I2C_ENABLE;
    write_shadow(false);
    // Writing low, high, low gives one full pulse whatever level the start bit had before.
    for (bool level : {false, true, false}) {
        shadow = level ? shadow | I2C_START : shadow & ~I2C_START;
        write_shadow(false);
        if (i2c_verbose >= 1)
            printf("start transmission send.\n");
    }
    // The shadow still has enable cleared, so the register is read again before deciding whether
    // enable must be set.
    shadow = read_reg();
    if (!(shadow & I2C_ENABLE)) {
        shadow |= I2C_ENABLE;
        write_shadow(false);
    }
}

int i2c_raw_read_bytes(int device, uint8_t* buffer, int length, int address)
{
    if (!map.window || !known_device(device) || length < 1)
        return -1;
    const char* who = __func__;
    int rc;
    i2c_start_condition();
    if ((rc = i2c_send_byte(device_address[device].write)) != 0)
        return fail(who, rc);
    if ((rc = i2c_send_byte(static_cast<uint8_t>(address))) != 0)
        return fail(who, rc);
    // A second start without a stop turns the bus from writing the address to reading, so the
    // device keeps the address it was just given.
    i2c_start_condition();
    if ((rc = i2c_send_byte(device_address[device].read)) != 0)
        return fail(who, rc);
    // The last byte is not acknowledged, which tells the device to stop sending. For three bytes
    // the ack values are 1, 1, 0; a single byte gets 0 at once.
    for (int i = 0; i < length; ++i)
        if ((rc = i2c_receive_byte(&buffer[i], i < length - 1 ? 1 : 0)) != 0)
            return fail(who, rc);
    i2c_stop_condition();
    return 0;
}

// Sends the device's write byte, the start address and then the data in one transaction. A length
// of 0 still sends the first two bytes. On failure the bytes already acknowledged have reached the
// device.
int i2c_raw_write_bytes(int device, const uint8_t* buffer, int length, int address)
{
    if (!map.window || !known_device(device))
        return -1;
    const char* who = __func__;
    int rc;
    i2c_start_condition();
    if ((rc = i2c_send_byte(device_address[device].write)) != 0)
        return fail(who, rc);
    if ((rc = i2c_send_byte(static_cast<uint8_t>(address))) != 0)
        return fail(who, rc);
    for (int i = 0; i < length; ++i)
        if ((rc = i2c_send_byte(buffer[i])) != 0)
            return fail(who, rc);
    i2c_stop_condition();
    return 0;
}

int i2c_read_bytes(int device, uint8_t* buffer, int length, int address)
{
    for (int done = 0; done < length; done += 8) {
        int chunk = length - done < 8 ? length - done : 8;
        // Each chunk is a transaction with its own start address, wrapped at 256: 20 bytes from
        // 250 are read as 8 at 250, 8 at 2 and 4 at 10. A failure leaves the earlier chunks in the
        // buffer.
        int rc = i2c_raw_read_bytes(device, buffer + done, chunk, (address + done) % 256);
        if (rc != 0) {
            printf("%s: error reading %d bytes (rc=%d).\n", __func__, chunk, rc);
            return -1;
        }
        if (i2c_verbose >= 1)
            printf("%s: reading %d bytes ok.\n", __func__, chunk);
    }
    return 0;
}

int i2c_write_bytes(int device, const uint8_t* buffer, int length, int address)
{
    (void)device;  // the chunks always go to the sensor memory
    // The memory ends at 255: a write may reach its last byte, never past it.
    if (length + address > 256) {
        printf("%s: prevent overlap address limit.\n", __func__);
        return -2;
    }
    for (int done = 0; done < length; done += 8) {
        int chunk = length - done < 8 ? length - done : 8;
        int rc = i2c_raw_write_bytes(I2C_DEVICE_MEMORY, buffer + done, chunk, (address + done) % 256);
        if (rc != 0) {
            printf("%s: error writing %d bytes (rc=%d).\n", __func__, chunk, rc);
            return -1;
        }
        board_sleep_us(5000);  // the memory's write cycle
    }
    if (i2c_verbose >= 1)
        printf("%s: write ok.\n", __func__);
    return 0;
}

// Returns the failing step's own code, 1 or -1, after a stop. For the expander the data argument
// is not sent, so callers pass the port value as the address.
int i2c_write_byte(int device, uint8_t data, int address)
{
    if (!map.window || !known_device(device))
        return -1;
    const char* who = __func__;
    int rc;
    i2c_start_condition();
    if ((rc = i2c_send_byte(device_address[device].write)) != 0) {
        i2c_stop_condition();
        printf("%s: device timeout (rc=%d).\n", who, rc);
        return rc;
    }
    if ((rc = i2c_send_byte(static_cast<uint8_t>(address))) != 0) {
        i2c_stop_condition();
        printf("%s: address timeout (rc=%d).\n", who, rc);
        return rc;
    }
    if (device != I2C_DEVICE_EXPANDER) {  // the expander's address byte is its port value
        if ((rc = i2c_send_byte(data)) != 0) {
            i2c_stop_condition();
            printf("%s: data timeout (rc=%d).\n", who, rc);
            return rc;
        }
    }
    i2c_stop_condition();
    return 0;
}

int i2c_read_byte(int device, uint8_t* data, int address) { return i2c_raw_read_bytes(device, data, 1, address); }

void I2c_Reset()
{
    (void)i2c_fpgaunmap();
    shadow = 0;
    i2c_verbose = 0;
}
