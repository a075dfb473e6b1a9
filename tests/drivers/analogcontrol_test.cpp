// The analog configuration register: shadow, busy handshake, read-back.
#include "drivers/analogcontrol.h"
#include "drivers/fpga.h"
#include "drivers/sim_fixture.h"

namespace {

// Exercises the switches of the analog configuration register on the board model. A switch changes
// its bit in a shadow word, waits for the busy bit to clear, writes the whole shadow and compares
// it with what it reads back. Mapping loads the shadow from the register, so setup has to map
// before a switch is used. The tests watch both ends: the shadow, the return code and the printed
// text on the driver's side, the value and the number of writes on the model's side.
class AnalogTest : public SimBoardTest {
protected:
    void SetUp() override
    {
        SimBoardTest::SetUp();
        ASSERT_EQ(analogcontrol_fpgamap(), 0);
    }
};

// One read, then up to 3000 polls: a busy bit that clears on the 3000th
// poll still lets the write through; one more busy read and it does not.
TEST_F(AnalogTest, BusyThatClearsOnTheLastPollStillWrites)
{
    // With 3000 busy reads the first read and 2999 polls find the bit set, and the 3000th poll
    // finds it clear.
    sim_analog_busy_reads(3000);
    std::string out = stdout_of([] { EXPECT_EQ(analogcontrol_bypass_caps_on(), 0); });
    EXPECT_EQ(sim_analog_value(), 1u);
    EXPECT_EQ(exit_flag.load(), 0u);
    EXPECT_EQ(out, "");
}

TEST_F(AnalogTest, BusyThatNeverClearsSkipsTheWriteAndSetsTheExitFlag)
{
    sim_analog_busy_reads(3001);
    // Taken after setup, so that an equal count below proves the register was not written.
    unsigned writes = sim_analog_writes();
    std::string out = stdout_of([] { EXPECT_EQ(analogcontrol_bypass_caps_on(), -1); });
    // The read-back that follows in either case differs from the shadow.
    EXPECT_EQ(out, "error error error error analogcfg !!!!!!  ANALOG CONTROL WRITE NOT SAME AS READ !!!!!! \n");
    EXPECT_EQ(sim_analog_writes(), writes);
    EXPECT_EQ(exit_flag.load(), 1u);
    // The shadow keeps the new bit: the next write carries it.
    EXPECT_EQ(analogcontrol_shadow() & 1u, 1u);
    EXPECT_EQ(analogcontrol_dc_amplifier_on(), 0);
    // Bit 0 was left in the shadow by the failed call and bit 6 is the DC amplifier, so 0x01 |
    // 0x40 = 0x41 arrives in one write.
    EXPECT_EQ(sim_analog_value(), 0x41u);
}

TEST_F(AnalogTest, ReadBackComparesOnlyTheLowSixteenBits)
{
    sim_analog_readback_flip(1u << 3);
    EXPECT_EQ(stdout_of([] { (void)analogcontrol_set_bit(3); }), "ANALOG CONTROL WRITE NOT SAME AS READ !!!!!! \n");
    EXPECT_EQ(stdout_of([] { (void)analogcontrol_clear_bit(3); }), "ANALOG CONTROL WRITE NOT SAME AS READ !!!!!! ");
    // Bit 17 lies above the sixteen bits compared, so this flip goes unreported while the one in
    // bit 3 did not.
    sim_analog_readback_flip(1u << 17);
    EXPECT_EQ(stdout_of([] { (void)analogcontrol_dcadc_reset_on(); }), "");
}

TEST_F(AnalogTest, FirstStageSelectionWritesThreeTimes)
{
    // A stage is selected by a 0: sensor 1 clears bit 3, sensor 2 bit 4, sensor 3 bit 5, and all
    // ones switch the three off.
    struct Case {
        int (*select)();
        uint32_t bits;  // bits 3, 4, 5 afterwards
    } cases[] = {
        {analogcontrol_select_sensor1_amplifier, 0b110u << 3},
        {analogcontrol_select_sensor2_amplifier, 0b101u << 3},
        {analogcontrol_select_sensor3_amplifier, 0b011u << 3},
        {analogcontrol_first_stage_amplifiers_off, 0b111u << 3},
    };
    for (const Case& c : cases) {
        unsigned before = sim_analog_writes();
        EXPECT_EQ(c.select(), 0);
        // The number of writes does not depend on how many bits change. Going from sensor 1 (110)
        // to sensor 2 (101) alters two bits and still takes three writes.
        EXPECT_EQ(sim_analog_writes() - before, 3u);
        EXPECT_EQ(sim_analog_value() & (7u << 3), c.bits);
    }
    unsigned before = sim_analog_writes();
    (void)analogcontrol_set_first_stage_amplifiers(0, 0, 0);
    EXPECT_EQ(sim_analog_writes() - before, 3u);
    EXPECT_EQ(sim_analog_value() & (7u << 3), 0u);
}

TEST_F(AnalogTest, NamedSwitchesChangeTheirOwnBit)
{
    // On is not the same level for every switch: the sensor 5 V supplies and accelerometer
    // supplies 2 and 3 are on at 0. The pairs set their bit first and clear it second, so the
    // clearing has a 1 to remove. The last row has no partner, hence the set of bit 8 ahead of the
    // loop.
    struct Case {
        int (*op)();
        int bit;
        int value;
    } cases[] = {
        {analogcontrol_rpm_opto_set, 7, 1},
        {analogcontrol_rpm_opto_clear, 7, 0},
        {analogcontrol_sensor2_sck_pulldown_on, 15, 1},
        {analogcontrol_sensor2_sck_pulldown_off, 15, 0},
        {analogcontrol_sensor3_sck_pulldown_on, 16, 1},
        {analogcontrol_sensor3_sck_pulldown_off, 16, 0},
        {analogcontrol_dcadc_reset_off, 17, 1},
        {analogcontrol_dcadc_reset_on, 17, 0},
        {analogcontrol_sensor2_5v_off, 11, 1},
        {analogcontrol_sensor2_5v_on, 11, 0},
        {analogcontrol_sensor3_5v_off, 12, 1},
        {analogcontrol_sensor3_5v_on, 12, 0},
        {analogcontrol_accelerometer_hv_supply_on, 10, 1},
        {analogcontrol_accelerometer_hv_supply_off, 10, 0},
        {analogcontrol_accelerometer2_supply_off, 13, 1},
        {analogcontrol_accelerometer2_supply_on, 13, 0},
        {analogcontrol_accelerometer3_supply_off, 14, 1},
        {analogcontrol_accelerometer3_supply_on, 14, 0},
        {analogcontrol_bypass_caps_on, 0, 1},
        {analogcontrol_bypass_caps_off, 0, 0},
        {analogcontrol_dc_amplifier_on, 6, 1},
        {analogcontrol_dc_amplifier_off, 6, 0},
        {analogcontrol_5v_enable_on, 8, 0},
    };
    (void)analogcontrol_set_bit(8);
    for (const Case& c : cases) {
        uint32_t before = sim_analog_value();
        EXPECT_EQ(c.op(), 0) << c.bit;
        uint32_t after = sim_analog_value();
        EXPECT_EQ(static_cast<int>((after >> c.bit) & 1u), c.value) << c.bit;
        // Masking out the switch's own bit leaves its neighbours, which must come through
        // unchanged since the whole word is rewritten.
        EXPECT_EQ(after & ~(1u << c.bit), before & ~(1u << c.bit)) << c.bit;
    }
}

TEST_F(AnalogTest, Register60BitTwelveIsSetByZero)
{
    analogcontrol_write_reg60_bit12(0);
    EXPECT_EQ(sim_window_ram_read(FPGA_REG_60), 1u << 12);
    // Written second, so the 1 has a set bit to clear and the 0 expected next is not just an
    // untouched register.
    analogcontrol_write_reg60_bit12(1);
    EXPECT_EQ(sim_window_ram_read(FPGA_REG_60), 0u);
}

TEST_F(AnalogTest, EveryMapReloadsTheShadowFromTheRegister)
{
    (void)analogcontrol_set_bit(2);
    (void)analogcontrol_set_bit(9);
    ASSERT_EQ(analogcontrol_fpgamap(), 0);
    // The mask keeps the switch bits 0 to 17. Higher bits may read as 1 without having been set,
    // as bits 30 and 31 do in the dump below.
    EXPECT_EQ(analogcontrol_shadow() & 0x3FFFFu, (1u << 2) | (1u << 9));
}

TEST_F(AnalogTest, DumpNamesEverySwitch)
{
    (void)analogcontrol_set_bit(9);
    std::string out = stdout_of([] { analogcontrol_print(); });
    EXPECT_TRUE(has(out, "analogcfg = 0xc0000200\n")) << out;
    EXPECT_TRUE(has(out, "bit9 = 1, +5V power synchronisation burst\n"));
    EXPECT_TRUE(has(out, "dcadc reset on\n"));
    // Bit 17 is reported in words instead of as a number; at 0 it means the converter's reset is
    // on.
    EXPECT_FALSE(has(out, "bit17 = "));
    EXPECT_TRUE(has(out, "bit30 = 1, +5V overcurrent on sensor 2 -> no\n"));
}

}  // namespace
