// The two-wire bus master and its sensors against the simulated bus.
#include "drivers/i2c.h"
#include "drivers/i2c_sensors.h"

#include "board/board.h"
#include "board/sim/sim.h"

#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh simulation on virtual time, the bus mapped and line A selected. Devices
// exist only once a scenario text adds them, so a test without one talks to an empty bus. Waits
// move the virtual clock, which is why durations can be compared exactly.
class I2c : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        ASSERT_EQ(i2c_fpgamap(), 0);
        ASSERT_EQ(mux_selection(I2C_CHANNEL_A), 0);
    }
    void TearDown() override { (void)i2c_fpgaunmap(); }
    // The ASSERT needs a function returning void and leaves only this helper, so the test body
    // goes on after a scenario that was not accepted.
    static void scenario(const std::string& text) { ASSERT_EQ(sim_scenario_text(text), 0); }
};

TEST_F(I2c, ChunkedWriteCountsChunksFromTheFirstByte)
{
    scenario("sensor2_memory ff\n");
    // Seventeen bytes split into chunks of 8, 8 and 1, so the last chunk is a partial one. The
    // values 0x40 to 0x50 all differ from the 0xFF the memory starts with.
    uint8_t data[17];
    for (int i = 0; i < 17; ++i)
        data[i] = static_cast<uint8_t>(0x40 + i);
    uint64_t t0 = board_monotonic_us();
    ASSERT_EQ(i2c_write_bytes(I2C_DEVICE_MEMORY, data, 17, 0), 0);
    EXPECT_EQ(board_monotonic_us() - t0, 15000u);  // three chunks, 5 ms each
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(sim_i2c_memory(0)[i], 0x40 + i);
    // Reading back through the driver checks the chunked read as well, after the direct look into
    // the simulated memory.
    uint8_t back[17] = {};
    ASSERT_EQ(i2c_read_bytes(I2C_DEVICE_MEMORY, back, 17, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 17), std::vector<uint8_t>(data, data + 17));
}

TEST_F(I2c, UnmappedBusRefusesEveryOperation)
{
    scenario("sensor2_memory ff\n");
    (void)i2c_fpgaunmap();
    // The set-up and the unmapping have used the window too. Clearing the writes and noting the
    // journal length after them leaves only the refused calls to be counted.
    sim_window_clear_writes();
    const size_t journalled = sim_journal_lines().size();
    uint8_t byte = 0x55, data[4] = {1, 2, 3, 4};
    testing::internal::CaptureStdout();
    EXPECT_EQ(mux_selection(I2C_CHANNEL_B), -1);
    // The start and stop calls return nothing, so only the empty write list and the unchanged
    // journal below can show that they did nothing.
    i2c_start_condition();
    i2c_transmission_start();
    EXPECT_EQ(i2c_send_byte(0xA0), -1);
    EXPECT_EQ(i2c_receive_byte_ack(&byte), -1);
    i2c_stop_condition();
    EXPECT_EQ(i2c_raw_write_bytes(I2C_DEVICE_MEMORY, data, 4, 0), -1);
    EXPECT_EQ(i2c_raw_read_bytes(I2C_DEVICE_MEMORY, data, 4, 0), -1);
    EXPECT_EQ(i2c_write_byte(I2C_DEVICE_MEMORY, 9, 0), -1);
    testing::internal::GetCapturedStdout();
    // A refused receive must leave the caller's byte as it was.
    EXPECT_EQ(byte, 0x55);
    EXPECT_TRUE(sim_window_writes().empty());
    EXPECT_EQ(sim_journal_lines().size(), journalled);  // no register call at all
    EXPECT_EQ(sim_i2c_memory(0)[0], 0xFF);
}

TEST_F(I2c, MemoryAnswersOnlyAfterItsWriteCycleOnTheBoardClock)
{
    scenario("sensor2_memory ff\n");
    const uint8_t page[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t back[8] = {};
    ASSERT_EQ(i2c_raw_write_bytes(I2C_DEVICE_MEMORY, page, 8, 0), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(i2c_raw_read_bytes(I2C_DEVICE_MEMORY, back, 8, 0), 1);  // busy writing: no answer
    // With the one microsecond further down this makes 5000, the whole write cycle. The check at
    // 4999 holds only because the bus calls themselves take no virtual time.
    board_sleep_us(4999);
    EXPECT_EQ(i2c_raw_read_bytes(I2C_DEVICE_MEMORY, back, 8, 0), 1);
    testing::internal::GetCapturedStdout();
    board_sleep_us(1);
    ASSERT_EQ(i2c_raw_read_bytes(I2C_DEVICE_MEMORY, back, 8, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(page, page + 8));
    // A read starts no write cycle.
    EXPECT_EQ(i2c_raw_read_bytes(I2C_DEVICE_MEMORY, back, 8, 0), 0);
}

TEST_F(I2c, Sht11MeasurementIsReadyAfterItsConversionTime)
{
    scenario("sensor3_humidity 45.0 24.0\n");
    (void)mux_selection(I2C_CHANNEL_B);
    // On the bus: the data line reads high until 80 ms after the command.
    uint8_t b[3] = {};
    i2c_transmission_start();
    ASSERT_EQ(i2c_send_byte(0x05), 0);
    board_sleep_us(79000);
    // The receive succeeds even though no result is ready: a data line held high simply reads as
    // 0xFF. The return code therefore cannot tell a caller that the conversion is still running.
    ASSERT_EQ(i2c_receive_byte_ack(&b[0]), 0);
    EXPECT_EQ(b[0], 0xFF);
    board_sleep_us(1000);
    ASSERT_EQ(i2c_receive_byte_ack(&b[0]), 0);
    ASSERT_EQ(i2c_receive_byte_ack(&b[1]), 0);
    // The last byte is answered with a nack, which ends the transfer. It is the checksum over the
    // command and the two data bytes, so the command has to be fed to the CRC as well.
    ASSERT_EQ(i2c_receive_byte_nack(&b[2]), 0);
    EXPECT_EQ(sht11_crc8(0x05, b, 2), b[2]);
    i2c_stop_condition();

    // The driver's waits are loops of 2,700,000 and 8,100,000 rounds: 108 and
    // 324 ms on the instrument, enough for 80 and 320 ms.
    const struct {
        bool humidity;
        uint64_t us;
    } cases[] = {{true, 216000}, {false, 432000}};
    for (const auto& c : cases) {
        float value = 0;
        uint32_t raw = 0;
        uint64_t t0 = board_monotonic_us();
        testing::internal::CaptureStdout();
        ASSERT_EQ(c.humidity ? read_humidity_SHT11(I2C_CHANNEL_B, &value, &raw)
                             : read_temperature_SHT11(I2C_CHANNEL_B, &value),
                  0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no "Bad CRC data."
        EXPECT_EQ(board_monotonic_us() - t0, c.us);
        // The humidity is the linear reading: compensated for the 24 degrees
        // it is the air's 45 %.
        const double shown = c.humidity ? value + (24.0 - 25.0) * (0.01 + 0.00008 * raw) : value;
        EXPECT_NEAR(shown, c.humidity ? 45.0 : 24.0, 0.05);
    }
}

TEST_F(I2c, WriteMayReachTheLastByteButNotPassIt)
{
    scenario("sensor2_memory ff\n");
    uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    testing::internal::CaptureStdout();
    // Ten bytes from 250 would run to address 259, past the last address 255. The whole request is
    // refused before a single byte is stored, not cut short.
    EXPECT_EQ(i2c_write_bytes(I2C_DEVICE_MEMORY, data, 10, 250), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "i2c_write_bytes: prevent overlap address limit.\n");
    EXPECT_EQ(sim_i2c_memory_writes(), 0u);
    EXPECT_EQ(i2c_write_bytes(I2C_DEVICE_MEMORY, data, 6, 250), 0);
    // Six bytes from 250 end exactly at 255, which holds the sixth value.
    EXPECT_EQ(sim_i2c_memory(0)[255], 6);
}

TEST_F(I2c, MissingDeviceIsANackForRawAndAFailureForChunked)
{
    uint8_t b[4];
    testing::internal::CaptureStdout();
    // No scenario was given, so nothing acknowledges the address. The raw call passes the nack on
    // as 1, while the chunked call turns it into -1 and keeps the 1 only in its message.
    EXPECT_EQ(i2c_raw_read_bytes(I2C_DEVICE_MEMORY, b, 4, 0), 1);
    EXPECT_EQ(i2c_read_bytes(I2C_DEVICE_MEMORY, b, 4, 0), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("i2c_send_byte: nack (timeout=3000).\n"), std::string::npos);
    EXPECT_NE(out.find("i2c_read_bytes: error reading 4 bytes (rc=1).\n"), std::string::npos);
}

TEST_F(I2c, BusThatNeverFinishesTimesOut)
{
    // The memory is present, so the failure comes from the bus that never finishes and not from a
    // missing device.
    scenario("sensor2_memory 00\ni2c_stuck on\n");
    uint8_t b;
    testing::internal::CaptureStdout();
    EXPECT_EQ(i2c_send_byte(0xA0), -1);
    EXPECT_EQ(i2c_receive_byte_nack(&b), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "i2c_send_byte: SM timeout (timeout=3000).\ntimeout (timeout=3000).\n");
}

TEST_F(I2c, MultiplexerChannels)
{
    int mem = board_open("/dev/mem", O_RDWR);
    // A second mapping of the same window lets the test read the register directly instead of
    // trusting the driver's result.
    BoardWindow* w = board_map_window(mem, 0x10000000, 4096);
    struct Case {
        int channel;
        uint32_t bits;
    } cases[] = {{3, I2C_MUX_B}, {4, I2C_MUX_IR}, {2, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(mux_selection(c.channel), 0);
        EXPECT_EQ(board_reg_read(w, I2C_REG) & (I2C_MUX_B | I2C_MUX_IR), c.bits);
    }
    (void)mux_selection(3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(mux_selection(5), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mux_selection: Cannot select unknown channel 5!\n");
    // The refused channel leaves the earlier selection in force.
    EXPECT_EQ(board_reg_read(w, I2C_REG) & (I2C_MUX_B | I2C_MUX_IR), I2C_MUX_B);
    board_unmap_window(w);
    (void)board_close(mem);
}

TEST_F(I2c, OldFpgaIsRefused)
{
    (void)i2c_fpgaunmap();
    // The client was unmapped first, because the id is checked while mapping. 0x20 is version 32,
    // too old; the second id has the wrong family in its upper half and gives -1.
    scenario("fpga_id 0x02710020\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(i2c_fpgamap(), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FPGA version must be at least 0.48 (ID = 0x2710020).\n");
    scenario("fpga_id 0x12345678\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(i2c_fpgamap(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FPGA not configured (ID = 0x12345678).\n");
}

TEST_F(I2c, InfraredThermometer)
{
    scenario("ir_temperature 27.0\n");
    (void)mux_selection(I2C_CHANNEL_INFRARED);
    float t = 0;
    ASSERT_EQ(read_temperature_MLX90614(&t), 0);
    // In steps of 0.02 K, 15000 is 300 K, and 27.0 is that less 273.
    EXPECT_FLOAT_EQ(t, 27.0f);  // raw 15000
    (void)mux_selection(I2C_CHANNEL_A);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_temperature_MLX90614(&t), -1);  // not on line A
    EXPECT_NE(testing::internal::GetCapturedStdout().find("read_temperature_MLX90614: error reading bytes (rc=1).\n"),
              std::string::npos);
}

TEST_F(I2c, HumidityAndTemperatureOfTheSht11)
{
    scenario("sensor3_humidity 45.0 24.0\n");
    float rh = 0, t = 0;
    uint32_t raw = 0;
    ASSERT_EQ(read_humidity_SHT11(I2C_CHANNEL_B, &rh, &raw), 0);
    // The linear reading; compensated for the 24 degrees it is the air's 45 %.
    EXPECT_NEAR(-2.0468 + 0.0367 * raw - 1.5955e-6 * raw * raw, rh, 1e-4);
    // A raw reading near 1366 gives about 45.11 on the linear scale, and the correction at 24
    // degrees takes off about 0.12.
    EXPECT_NEAR(rh + (24.0 - 25.0) * (0.01 + 0.00008 * raw), 45.0, 0.05);
    ASSERT_EQ(read_temperature_SHT11(I2C_CHANNEL_B, &t), 0);
    EXPECT_FLOAT_EQ(t, 24.0f);  // raw 6410
    // Not on line A.
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_humidity_SHT11(I2C_CHANNEL_A, &rh, &raw), 1);
    testing::internal::GetCapturedStdout();
}

TEST_F(I2c, HumidityWithABadChecksumIsRefused)
{
    scenario("sensor2_humidity 50 20\nsensor2_humidity_bad_crc on\n");
    float rh = -1;
    uint32_t raw = 0;
    testing::internal::CaptureStdout();
    // A bad checksum is -2, apart from the 1 of a sensor that does not answer. The starting value
    // -1 shows that no humidity was handed out.
    EXPECT_EQ(read_humidity_SHT11(I2C_CHANNEL_A, &rh, &raw), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad CRC data.\n");
    EXPECT_EQ(rh, -1.0f);  // left unwritten
    EXPECT_EQ(raw, 0u);
}

// A pure calculation, so it needs no board and no fixture.
TEST(Sht11Crc, CommandAloneIsTheReversedTableEntry)
{
    // The table entry of 0x05 under polynomial 0x31 is 0xF5; reversed, 0xAF.
    EXPECT_EQ(sht11_crc8(0x05, nullptr, 0), 0xAF);
    // Command 0x05 with the humidity bytes 0x09 0x31, worked bit by bit.
    const uint8_t d[2] = {0x09, 0x31};
    EXPECT_EQ(sht11_crc8(0x05, d, 2), 0x1A);
    const uint8_t e[2] = {0x09, 0x30};
    // The second byte differs in one bit only, which a CRC has to notice.
    EXPECT_NE(sht11_crc8(0x05, e, 2), 0x1A);
}

TEST_F(I2c, ThermocoupleSettingsAndData)
{
    scenario("sensor2_memory ff ff ff ff ff 4b 02 01\nsensor2_thermocouple 4100 25\n");
    uint8_t offset = 0, calibrated = 0, type = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(read_thermocouple_settings(&offset, &calibrated, &type), 0);
    // The settings come from bytes 5, 6 and 7 of the memory: type, offset, then the calibrated
    // flag.
    EXPECT_EQ(type, 0x4B);
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(calibrated, 1);
    int32_t board = 0, uv = 0;
    ASSERT_EQ(read_thermocouple_data(I2C_CHANNEL_A, &board, &uv), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(uv, 4100, 1);
    EXPECT_EQ(board, 24);  // 25 C on the converter's scale, truncated
}

TEST_F(I2c, ThermocoupleBelowTheColdJunctionStaysNegative)
{
    scenario("sensor2_thermocouple -1000 -5\n");
    int32_t board = 0, uv = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(read_thermocouple_data(I2C_CHANNEL_A, &board, &uv), 0);
    testing::internal::GetCapturedStdout();
    // The sign has to survive the widening to 32 bits; read as unsigned, the value would come out
    // as a large positive number.
    EXPECT_NEAR(uv, -1000, 1);
    // The bound is -4 and not -5 because the board temperature loses its fraction, as 25 becomes
    // 24 in the test above.
    EXPECT_LE(board, -4);
}

TEST_F(I2c, ExpanderAndMemoryTest)
{
    scenario("sensor2_expander on\nsensor2_memory 00\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(set_switchbox(0x5A), 0);
    EXPECT_EQ(sim_i2c_expander_port(0), 0x5A);
    EXPECT_EQ(test_24c02(16, 0), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("set_switchbox: changed set_switchbox IO port to 0x5a.\n"), std::string::npos);
    EXPECT_NE(out.find("24c02 data matching read/write.\n"), std::string::npos);
}

}  // namespace
