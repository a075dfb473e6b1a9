// i2c_sensors.cpp: the sensors on the two-wire bus.
#include "drivers/i2c_sensors.h"

#include "board/board.h"
#include "drivers/i2c.h"

#include <array>
#include <cstdio>

// Reads and sets up the sensors and port expander on the two-wire bus, turning raw bytes into
// physical values. The socket sensors select their channel first, then run a transaction through
// the i2c calls, and failures in their byte transfers end in fail, which sends the stop. The SHT11
// readings share a status write, a measurement step and a checksum, with spins in between because
// the sensor needs time to convert. i2c_fpgamap must have succeeded beforehand. The expander and
// memory calls do not select a channel, so they use the one chosen last.
int i2c_sensors_verbose = 0;

namespace {

// The SHT1x checksum table: CRC-8 of polynomial x^8 + x^5 + x^4 + 1 (0x31),
// MSB first, entry i being the CRC of the single byte i.
constexpr std::array<uint8_t, 256> make_sht11_table()
{
    // Each entry shifts its byte through eight steps and folds in 0x31 when a 1 leaves the top.
    // Entry 1 reaches 0x80 after seven shifts, and the eighth turns it into 0x31.
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int b = 0; b < 8; ++b)
            crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x31 : crc << 1);
        t[i] = crc;
    }
    return t;
}
constexpr std::array<uint8_t, 256> sht11_table = make_sht11_table();

// Mirrors the byte, so 0x01 becomes 0x80 and 0x06 becomes 0x60.
uint8_t reverse_bits(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

// The sensor's conversion time, waited out by spinning as the sensor's
// interface has no ready signal here.
void spin(long rounds) { board_spin(static_cast<uint64_t>(rounds)); }

int fail(const char* who, int rc)
{
    i2c_stop_condition();
    if (rc < 0)
        printf("%s: timeout (rc=%d).\n", who, rc);
    else if (i2c_sensors_verbose >= 1)
        printf("%s: nack = %d.\n", who, rc);
    return rc;
}

// Passes rc through unchanged, so it can wrap a call inside a condition and add only the trace
// line.
int checked(const char* who, int rc)
{
    if (rc == 0 && i2c_sensors_verbose >= 2)
        printf("%s: ack (rc=%d).\n", who, rc);
    return rc;
}

// Status register write of the SHT11: 12-bit humidity, 14-bit temperature.
int sht11_write_status(const char* who)
{
    int rc;
    i2c_transmission_start();
    if ((rc = checked(who, i2c_send_byte(0x06))) != 0)
        return fail(who, rc);
    if ((rc = checked(who, i2c_send_byte(0x00))) != 0)
        return fail(who, rc);
    i2c_stop_condition();
    return 0;
}

// One SHT11 measurement: the command, the wait, two bytes and the checksum.
int sht11_measure(const char* who, uint8_t command, long wait, uint8_t bytes[3])
{
    int rc;
    i2c_transmission_start();
    if ((rc = checked(who, i2c_send_byte(command))) != 0)
        return fail(who, rc);
    spin(wait);
    // The chain stops at the first failing byte and leaves its code in rc. The checksum is the
    // last byte wanted, so it is the one not acknowledged.
    if ((rc = i2c_receive_byte_ack(&bytes[0])) != 0 || (rc = i2c_receive_byte_ack(&bytes[1])) != 0 ||
        (rc = i2c_receive_byte_nack(&bytes[2])) != 0)
        return fail(who, rc);
    // No stop has been sent on this path; the caller sends it after using the bytes.
    return 0;
}

}  // namespace

int read_temperature_MLX90614(float* temperature)
{
    uint8_t b[2];
    int rc = i2c_raw_read_bytes(I2C_DEVICE_INFRARED, b, 2, 0x07);
    if (rc != 0) {
        printf("%s: error reading bytes (rc=%d).\n", __func__, rc);
        return -1;
    }
    // The low byte arrives first, in steps of 0.02 kelvin: 0x34 and 0x3A make 14900, which is 298
    // kelvin or 25.0 degrees.
    unsigned raw = b[0] + 256u * b[1];
    *temperature = static_cast<float>(raw * 0.02 - 273.0);
    if (i2c_sensors_verbose >= 1)
        printf("read 0x%x = %.02f\n", raw, static_cast<double>(*temperature));
    return 0;
}

uint8_t sht11_crc8(uint8_t command, const uint8_t* data, int count)
{
    // The checksum covers the command byte as well as the data, so it starts from the command's
    // table entry. The result is mirrored because the sensor sends its checksum with the bits in
    // reverse order.
    uint8_t crc = sht11_table[command];
    for (int i = 0; i < count; ++i)
        crc = sht11_table[data[i] ^ crc];
    return reverse_bits(crc);
}

int read_humidity_SHT11(int channel, float* humidity, uint32_t* raw_out)
{
    const char* who = __func__;
    (void)mux_selection(channel);  // unmapped, the transfer below fails too
    int rc = sht11_write_status(who);
    if (rc != 0)
        return rc;
    spin(9000L * 300);
    uint8_t b[3];
    if ((rc = sht11_measure(who, 0x05, 9000L * 300, b)) != 0)
        return rc;
    // Only 12 bits count, so the upper half of the first byte is masked off. A raw value of 1000
    // gives -2.0468 + 36.7 - 1.5955, about 33.06 percent. The outputs are written only after the
    // checksum matches.
    uint32_t raw = (b[0] & 0x0Fu) * 256u + b[1];
    if (sht11_crc8(0x05, b, 2) != b[2]) {
        printf("Bad CRC data.\n");
        return -2;
    }
    *raw_out = raw;
    *humidity = static_cast<float>(-2.0468 + 0.0367 * raw - 1.5955e-6 * static_cast<double>(raw) * raw);
    if (i2c_sensors_verbose >= 1)
        printf("rh = %f.\n", static_cast<double>(*humidity));
    i2c_stop_condition();
    return 0;
}

int read_temperature_SHT11(int channel, float* temperature)
{
    const char* who = __func__;
    if (i2c_sensors_verbose >= 1)
        printf("read_temperature_SHT11\n");
    (void)mux_selection(channel);  // unmapped, the transfer below fails too
    int rc = sht11_write_status(who);
    if (rc != 0)
        return rc;
    spin(9000L * 300);
    if (i2c_sensors_verbose >= 1)
        printf("readING_temperature_SHT11\n");
    uint8_t b[3];
    // The 14-bit temperature conversion takes longer than the 12-bit humidity one, hence three
    // times the spin.
    if ((rc = sht11_measure(who, 0x03, 9000L * 900, b)) != 0)
        return rc;
    // The mask keeps 14 bits; a raw value of 6500 gives 65.0 - 40.1, or 24.9 degrees.
    uint32_t raw = (b[0] & 0x3Fu) * 256u + b[1];
    if (sht11_crc8(0x03, b, 2) != b[2])
        printf("Bad CRC data.\n");
    *temperature = static_cast<float>(raw * 0.01 - 40.1);
    if (i2c_sensors_verbose >= 1)
        printf("temperature = %f.\n", static_cast<double>(*temperature));
    i2c_stop_condition();
    return 0;
}

int read_thermocouple_settings(uint8_t* offset, uint8_t* calibrated, uint8_t* type)
{
    uint8_t b[3];
    // The three settings sit at addresses 5, 6 and 7 of the sensor memory, in the order type,
    // offset, calibrated. The outputs are left unchanged when the read fails.
    int rc = i2c_read_bytes(I2C_DEVICE_MEMORY, b, 3, 5);
    if (rc != 0) {
        printf("%s: error reading bytes (rc=%d).\n", __func__, rc);
        return -1;
    }
    printf("%s: reading %d bytes ok.\n", __func__, 3);
    *type = b[0];
    *offset = b[1];
    *calibrated = b[2];
    return 0;
}

int read_thermocouple_data(int channel, int32_t* board_temperature, int32_t* input_microvolts)
{
    const char* who = __func__;
    printf("read_thermocouple_data.\n");
    (void)mux_selection(channel);  // unmapped, the transfer below fails too
    i2c_start_condition();
    int rc = i2c_send_byte_slow(0xB1);  // the converter at 0x58, reading
    if (rc != 0)
        return fail(who, rc);
    uint8_t b[5];
    // The fifth byte is the last and goes unacknowledged. The first three hold the thermocouple
    // reading and the last two the board temperature.
    for (int i = 0; i < 5; ++i)
        if ((rc = i2c_receive_byte_slow(&b[i], i < 4 ? 1 : 0)) != 0)
            return fail(who, rc);
    i2c_stop_condition();
    // 24-bit two's complement, most significant byte first; kept signed so
    // that a temperature below the cold junction stays negative.
    int32_t reading = (b[0] << 16) | (b[1] << 8) | b[2];
    // Bit 23 is the sign: 0xFFFFF6 becomes -10, which scales to -2.98 and is stored as -2, since
    // the cast cuts toward zero.
    if (reading & 0x800000)
        reading -= 0x1000000;
    *input_microvolts = static_cast<int32_t>(reading * 0.29802322);
    // Bytes 0x20 and 0x00 make 8192, which gives 0.625 * 100 - 50 = 12.5; the caller receives 12
    // because the fraction is cut off.
    double pcb = (b[3] * 256 + b[4]) * 5.0 / 65536 * 100 - 50;
    printf("pcbTemp %f.\n", pcb);
    *board_temperature = static_cast<int32_t>(pcb);
    return 0;
}

int setup_thermocouple(int channel)
{
    const char* who = __func__;
    printf("setup_thermocouple.\n");
    (void)mux_selection(channel);  // unmapped, the transfer below fails too
    i2c_start_condition();
    // The bytes go out in this order after a single start, and the first one not acknowledged ends
    // the sequence with a stop.
    for (uint8_t b : {0xA0, 0x00, 0xA1, 0x10}) {
        int rc = i2c_send_byte(b);
        if (rc != 0)
            return fail(who, rc);
    }
    return 0;
}

int set_switchbox(uint8_t value)
{
    // The value is passed as the address because i2c_write_byte sends the expander's address byte
    // as its port value; the 0 never reaches the bus.
    int rc = i2c_write_byte(I2C_DEVICE_EXPANDER, 0, value);
    if (rc == 0)
        printf("%s: changed set_switchbox IO port to 0x%x.\n", __func__, value);
    else
        printf("%s: error changing set_switchbox IO port to 0x%x (rc %d).\n", __func__, value, rc);
    return rc;
}

int set_contact_probe(uint8_t value)
{
    // This writes the same whole port as set_switchbox, so on the same channel the later call
    // replaces the earlier value.
    int rc = i2c_write_byte(I2C_DEVICE_EXPANDER, 0, value);
    if (rc == 0)
        printf("%s: changed contact probe IO port to 0x%x.\n", __func__, value);
    else
        printf("%s: error changing contact probe IO port to 0x%x (rc %d).\n", __func__, value, rc);
    return rc;
}

// Writes the pattern 0, 1, 2 and so on, then reads it back. The old contents are not restored, so
// a range covering addresses 5 to 7 overwrites the thermocouple settings. A range ending past
// address 255 is refused by i2c_write_bytes and reported here as -1.
int test_24c02(int count, int address)
{
    uint8_t buf[256] = {};
    if (count < 0 || count > 256)
        return -1;
    for (int i = 0; i < count; ++i)
        buf[i] = static_cast<uint8_t>(i);
    int rc = i2c_write_bytes(I2C_DEVICE_MEMORY, buf, count, address);
    if (rc != 0) {
        printf("%s: error writing bytes (rc=%d).\n", __func__, rc);
        return -1;
    }
    // Clearing the buffer keeps the written pattern from being mistaken for data read back.
    for (int i = 0; i < count; ++i)
        buf[i] = 0;
    rc = i2c_read_bytes(I2C_DEVICE_MEMORY, buf, count, address);
    if (rc != 0) {
        printf("%s: error reading bytes (rc=%d).\n", __func__, rc);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (buf[i] != static_cast<uint8_t>(i)) {
            printf("read 0x%x from address 0x%x (should be 0x%x)\n", buf[i], address + i, i);
            return -1;
        }
    }
    printf("24c02 data matching read/write.\n");
    return 0;
}
