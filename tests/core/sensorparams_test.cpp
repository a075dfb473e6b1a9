// Sensor settings block: load rules, the factory fallback and the
// sub-block writers.
#include "core/sensorparams.h"

#include "core/userparams.h"
#include "gui_vars.h"
#include "support/board_fixture.h"

#include <cstring>

namespace {

// The provisioned memory is open before each test, but nothing is loaded yet: a test that needs
// the stored settings in sensor_settings loads them itself.
class SensorParamsTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(open_eeprom(), 0);  // provisioned memory
    }
    // The sensor block starts at byte 372 of the memory, so block()[4] is byte 376, the dynamic
    // record time. Bytes set through this pointer change the image directly and do not count among
    // sim_eeprom_writes().
    uint8_t* block() { return sim_eeprom_image() + 372; }
};

TEST_F(SensorParamsTest, DynamicRecordTimeZeroRestoresFactoryValuesAndRewritesOnlyTheSensorBlock)
{
    ASSERT_EQ(load_user_parameters(), 0);
    // A contrast other than the factory's 50 shows that the fallback resets the user settings too,
    // though only in memory.
    Contrast = 80;
    // The zero record time alone sets off the fallback. The emissivity of 55 is a valid value, and
    // it must still give way to the factory's 100.
    block()[4] = 0;
    block()[18] = 55;

    ASSERT_EQ(load_sensor_parameters(), 0);

    EXPECT_EQ(Contrast, 50);  // user settings in memory: factory
    EXPECT_EQ(sensor_settings.emissivity, 100);
    EXPECT_EQ(sensor_settings.dynamic_record_time, 3);
    ASSERT_EQ(sim_eeprom_writes().size(), 1u);  // the sensor block alone
    EXPECT_EQ(sim_eeprom_writes()[0].offset, 372);
    EXPECT_EQ(sim_eeprom_writes()[0].length, 37u);
    EXPECT_EQ(block()[18], 100);
}

TEST_F(SensorParamsTest, IgnoredBytesLoadAsTheirFixedValues)
{
    block()[2] = 5;  // static mixer
    block()[3] = 7;  // static filter
    block()[6] = 9;  // dynamic mixer
    block()[23] = 3;  // sensitivity
    // The FFT value is stored low byte first: 0x34 + (0x02 << 8) = 0x234.
    block()[8] = 0x34;
    block()[9] = 0x02;
    block()[27] = 1;

    ASSERT_EQ(load_sensor_parameters(), 0);

    EXPECT_EQ(sensor_settings.static_mixer, 0);
    EXPECT_EQ(sensor_settings.static_filter, 219);
    EXPECT_EQ(sensor_settings.dynamic_mixer, 0);
    EXPECT_EQ(sensor_settings.accel_sensitivity, 2);
    EXPECT_EQ(sensor_settings.us_fft_value, 0x234);
    EXPECT_EQ(AcceleroVelocityUnit, 1);
    // The fixed values replace the stored bytes in sensor_settings only; a load writes nothing
    // back.
    EXPECT_TRUE(sim_eeprom_writes().empty());
    // The screens' copies.
    EXPECT_EQ(GuiVar_SensorAcc_VelocityUnitSel, 1);
    EXPECT_EQ(GuiVar_EmissivityFactor, sensor_settings.emissivity);
    EXPECT_EQ(GuiVar_SensorUSOptionsUnitSel, 0);
}

TEST_F(SensorParamsTest, EachWriterWritesItsOwnBytes)
{
    // Offsets count from the start of the memory, and each length is one writer's share of the
    // 37-byte block, 372 to 408. Shares may overlap: the internal temperature and humidity writers
    // share bytes 390 to 392, and the QVK writer covers the three single bytes 404 to 406 as well.
    struct Case {
        int (*writer)();
        long offset;
        size_t length;
    } cases[] = {
        {save_sensorStatique_parameters, 373, 3},
        {save_sensorDynamique_parameters, 376, 4},
        {save_USsensorFFT_parameters, 380, 5},
        {save_ACCsensorFFT_parameters, 385, 5},
        {save_sensorIntTemp_parameters, 390, 3},
        {save_sensorHumidity_parameters, 390, 3},
        {save_sensorAcceleroSTATIC_parameters, 393, 3},
        {save_sensorAcceleroDYNAMIQUE_parameters, 396, 3},
        {save_sensorAcceleroGENERAL_parameters, 399, 5},
        {save_sensorQVKStatic_parameters, 404, 1},
        {save_sensorQVKPseudoDyn_parameters, 405, 1},
        {save_sensorQVKDyn_parameters, 406, 1},
        {save_sensorQVK_parameters, 404, 5},
        {save_sensor_parameters, 372, 37},
    };
    ASSERT_EQ(load_sensor_parameters(), 0);
    for (const Case& c : cases) {
        size_t before = sim_eeprom_writes().size();
        ASSERT_EQ(c.writer(), 0);
        // One save must be one write, or the offset and length of the last write would not
        // describe the whole save.
        ASSERT_EQ(sim_eeprom_writes().size(), before + 1);
        EXPECT_EQ(sim_eeprom_writes().back().offset, c.offset);
        EXPECT_EQ(sim_eeprom_writes().back().length, c.length);
    }
}

TEST_F(SensorParamsTest, SavesCarryTheSettingsAndZeroTheReservedBytes)
{
    ASSERT_EQ(load_sensor_parameters(), 0);
    // The reserved bytes are filled first, so the zeros found afterwards can only come from the
    // save.
    for (int i : {0, 28, 29, 30, 31, 35, 36})
        block()[i] = 0xEE;
    sensor_settings.acc_fft_value = 1024;
    sensor_settings.accel_dynamic_sample_rate = 8000;  // stored as its low byte
    sensor_settings.tank_static_time = 9;

    ASSERT_EQ(save_sensor_parameters(), 0);

    for (int i : {0, 28, 29, 30, 31, 35, 36})
        EXPECT_EQ(block()[i], 0) << i;
    // 1024 is 0x0400, stored low byte first as 0x00 and 0x04.
    EXPECT_EQ(block()[13], 0x00);
    EXPECT_EQ(block()[14], 0x04);
    // 8000 is 0x1F40, and its low byte 0x40 is 64.
    EXPECT_EQ(block()[25], 64);
    EXPECT_EQ(block()[32], 9);
}

TEST_F(SensorParamsTest, ClosedMemoryRefusesAndKeepsTheSettings)
{
    ASSERT_EQ(load_sensor_parameters(), 0);
    (void)close_eeprom();
    // The value is changed after the load, so a refused load that still touched the settings would
    // lose it.
    sensor_settings.us_fft_filter = 111;
    EXPECT_EQ(load_sensor_parameters(), -1);
    EXPECT_EQ(save_USsensorFFT_parameters(), -1);
    EXPECT_EQ(sensor_settings.us_fft_filter, 111);
}

}  // namespace
