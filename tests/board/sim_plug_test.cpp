// Sensors on the sockets of the simulated board: the plug presets and the
// faults of the identification resistor and the sensor memory.
#include "board/board.h"
#include "board/sim/sim.h"
#include "drivers/dcadc.h"
#include "drivers/i2c.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Puts sensors on the simulated sockets with sim_setting and checks the result through the real
// I2C and resistor drivers, so the setting text, the simulated board and the drivers are tested
// together. SetUp resets the simulator before both driver maps are made, and TearDown undoes the
// maps in reverse order. Tests tell a plugged socket from an empty one by whether its memory
// answers and by the resistance measured.
class SimPlug : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        ASSERT_EQ(i2c_fpgamap(), 0);
        ASSERT_EQ(dcadc_fpgamap(), 0);
    }
    void TearDown() override
    {
        (void)dcadc_fpgaunmap();
        (void)i2c_fpgaunmap();
    }
    static bool memory_answers(int line)
    {
        (void)mux_selection(line == 0 ? I2C_CHANNEL_A : I2C_CHANNEL_B);
        uint8_t b[2];
        testing::internal::CaptureStdout();
        int rc = i2c_read_bytes(I2C_DEVICE_MEMORY, b, 2, 0);
        (void)testing::internal::GetCapturedStdout();
        return rc == 0;
    }
    static bool journal_has(const std::string& what)
    {
        const auto& lines = sim_journal_lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(what) != std::string::npos; });
    }
};

TEST_F(SimPlug, PresetPutsResistorAndMemoryOnTheSocket)
{
    ASSERT_TRUE(sim_setting("plug", "3 orvask7"));
    EXPECT_TRUE(journal_has("plug 3 orvask7"));
    const uint8_t* mem = sim_i2c_memory(1);
    const uint8_t head[14] = {0x26, 0x00, 0x12, 0xD6, 0x87, 0xFF, 0xAA, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x20, 0x40};
    EXPECT_TRUE(std::equal(head, head + 14, mem));
    EXPECT_EQ(mem[14], 0xFF);
    EXPECT_TRUE(memory_answers(1));
    EXPECT_FALSE(memory_answers(0));
    float ohms = 0;
    ASSERT_EQ(dcadc_measure_sensor_resistor(3, &ohms), 0);
    // The upper bound keeps a plugged sensor apart from an empty socket, which must read above
    // 300000 further down.
    EXPECT_GT(ohms, 50000.0f);
    EXPECT_LT(ohms, 300000.0f);

    // Another preset replaces the whole memory image.
    ASSERT_TRUE(sim_setting("plug", "3 humidity"));
    // The three offsets held 0x26, 0xAA and 0x20 under the first preset, so a partly replaced
    // image would show. The pointer fetched earlier is read again and must still show the current
    // image.
    EXPECT_EQ(mem[0], 0x1F);
    EXPECT_EQ(mem[6], 0x00);
    EXPECT_EQ(mem[12], 0xFF);

    ASSERT_TRUE(sim_setting("plug", "3 off"));
    EXPECT_TRUE(journal_has("plug 3 off"));
    EXPECT_FALSE(memory_answers(1));
    ASSERT_EQ(dcadc_measure_sensor_resistor(3, &ohms), 0);
    EXPECT_GT(ohms, 300000.0f);
}

TEST_F(SimPlug, ResistorCodedPresetHasNoMemory)
{
    ASSERT_TRUE(sim_setting("plug", "2 sonvek52"));
    EXPECT_FALSE(memory_answers(0));
    float ohms = 0;
    ASSERT_EQ(dcadc_measure_sensor_resistor(2, &ohms), 0);
    EXPECT_NEAR(ohms, 1030.0f, 2.0f);
}

TEST_F(SimPlug, MalformedPlugLinesAreRefused)
{
    // In turn: no text, no preset, a socket out of range at 4 and at 1 (even for off), an unknown
    // preset, and a trailing word.
    for (const char* v : {"", "2", "4 orvask7", "1 off", "2 nonsense", "2 orvask7 extra"})
        EXPECT_FALSE(sim_setting("plug", v)) << v;
    EXPECT_FALSE(sim_setting("sensor2_memory_fail", "sometimes"));
    EXPECT_EQ(sim_scenario_text("2 set plug 2 dweln73\n4 set plug 2 off\n"), 0);
}

TEST_F(SimPlug, MemoryReadsFailACountOrAlways)
{
    ASSERT_TRUE(sim_setting("plug", "2 kembli5"));
    ASSERT_TRUE(sim_setting("sensor2_memory_fail", "2"));
    // With a count of 2 the first two reads fail and the third succeeds.
    EXPECT_FALSE(memory_answers(0));
    EXPECT_FALSE(memory_answers(0));
    EXPECT_TRUE(memory_answers(0));
    ASSERT_TRUE(sim_setting("sensor2_memory_fail", "always"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(memory_answers(0));
    ASSERT_TRUE(sim_setting("sensor2_memory_fail", "off"));
    EXPECT_TRUE(memory_answers(0));
}

TEST_F(SimPlug, ResistorMeasurementFailsOnOneSocket)
{
    ASSERT_TRUE(sim_setting("sensor3_resistor_fail", "on"));
    float ohms = 7.0f;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dcadc_measure_sensor_resistor(3, &ohms), -1);
    // The fault belongs to one socket: socket 2 still measures while socket 3 fails.
    EXPECT_EQ(dcadc_measure_sensor_resistor(2, &ohms), 0);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_TRUE(sim_setting("sensor3_resistor_fail", "off"));
    EXPECT_EQ(dcadc_measure_sensor_resistor(3, &ohms), 0);
}

}  // namespace
