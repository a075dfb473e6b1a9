// Calibration blocks: signatures, the two loads, the fallback and the
// calibration dates.
#include "core/calibration.h"

#include "board/board.h"
#include "core/compensation.h"
#include "support/board_fixture.h"

#include <cstring>

namespace {

// Writes calibration blocks straight into the simulated parameter memory, then checks what the
// loaders make of them. The signature at byte 48 decides how much is taken: 16 means the first
// block, 17 also the second at 288, and another value is refused. Loaded values land in the global
// amplifier_compensation, the two calibration times and their display texts. SetUp clears the
// tables because they outlive a test, and opens the memory, without which the loads fail.
class CalibrationTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        amplifier_compensation = AmplifierCompensationTables{};
        ASSERT_EQ(open_eeprom(), 0);
    }
    // Stores the float's bit pattern low byte first: 1.5f is 0x3FC00000 and goes in as 00 00 C0
    // 3F. It changes the image directly, not through the client's write path.
    void put_float(int offset, float f)
    {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
            sim_eeprom_image()[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    // Same byte order for whole numbers: 1700000000 is 0x6553F100 and goes in as 00 F1 53 65.
    void put_u32(int offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            sim_eeprom_image()[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // A first block with a value in every group, a second with others.
    void fill_blocks(uint8_t signature)
    {
        sim_eeprom_image()[48] = signature;
        // Stage 1 stores two settings for a channel, the first and the fourth, in 8 bytes, so
        // channel 3 starts at 49 + 2 * 8 = 65. Stage 2 stores four, so its fourth is at 73 + 3 * 4
        // = 85.
        put_float(49, 1.5f);  // stage 1 channel 1, first setting
        put_float(53, -0.5f);  // fourth setting
        put_float(65, 2.0f);  // channel 3 first
        put_float(73, 0.1f);  // stage 2
        put_float(85, 0.4f);
        put_float(89, 0.7f);  // stage 3
        put_u32(109, 1700000000);
        put_u32(113, 1731536000);
        put_float(288, 3.25f);  // mixer
        put_float(304, -1.0f);  // base band stage 1 channel 1
        put_float(328, 0.25f);  // base band stage 2
    }
};

TEST_F(CalibrationTest, SignatureSixteenLoadsPartOneOnly)
{
    fill_blocks(16);
    // A leftover value: the 0 expected below shows that loading signature 16 resets the groups
    // that come from the second block.
    SetMixerCompensation(9.0f);
    ASSERT_EQ(check_calibration_integrity(), 0);
    ASSERT_EQ(load_calibration_parameters(0), 0);

    const AmplifierCompensationTables& t = amplifier_compensation;
    // The two middle settings are not in the stage 1 record and load as 0.
    EXPECT_EQ(t.us_stage1[0], (CompensationGroup{1.5f, 0, 0, -0.5f}));
    EXPECT_EQ(t.us_stage1[2][0], 2.0f);
    EXPECT_EQ(t.us_stage2, (CompensationGroup{0.1f, 0, 0, 0.4f}));
    EXPECT_EQ(t.us_stage3[0], 0.7f);
    EXPECT_EQ(t.mixer, 0.0f);
    EXPECT_EQ(t.base_stage1[0], (CompensationGroup{0, 0, 0, 0}));
    EXPECT_EQ(t.base_stage2[0], 0.0f);
    EXPECT_EQ(calibration_time, 1700000000u);
    EXPECT_EQ(calibration_due_time, 1731536000u);
    EXPECT_STREQ(GuiVar_CalibrationDate, "14-11-2023");
    EXPECT_STREQ(GuiVar_CalibrationDueDate, "13-11-2024");
}

TEST_F(CalibrationTest, SignatureSeventeenLoadsTheSecondBlockToo)
{
    fill_blocks(17);
    ASSERT_EQ(check_calibration_integrity(), 0);
    ASSERT_EQ(load_calibration_parameters(0), 0);

    EXPECT_EQ(amplifier_compensation.mixer, 3.25f);
    EXPECT_EQ(amplifier_compensation.base_stage1[0][0], -1.0f);
    EXPECT_EQ(amplifier_compensation.base_stage2[0], 0.25f);
    EXPECT_EQ(amplifier_compensation.us_stage1[0][0], 1.5f);
}

TEST_F(CalibrationTest, OtherSignatureFallsBackToTheFactoryCalibration)
{
    fill_blocks(18);
    // The text is a global that an earlier test may have filled.
    GuiVar_CalibrationDate[0] = '\0';
    EXPECT_EQ(check_calibration_integrity(), -1);
    load_factory_calibration();
    EXPECT_EQ(calibration_time, CALIBRATION_UNSET);
    EXPECT_EQ(calibration_due_time, CALIBRATION_UNSET);
    EXPECT_STREQ(GuiVar_CalibrationDate, "");
}

// The first block has already set tables and dates when the second fails, so the fallback has to
// undo them; otherwise the display would show a calibration date for factory values.
TEST_F(CalibrationTest, FallbackAfterAGoodFirstBlockClearsItsDates)
{
    fill_blocks(17);
    ASSERT_EQ(load_calibration_part1_parameters(0), 0);
    ASSERT_STREQ(GuiVar_CalibrationDate, "14-11-2023");

    load_factory_calibration();  // as after a failing second block

    EXPECT_EQ(amplifier_compensation.us_stage1[0][0], 0.0f);
    EXPECT_EQ(calibration_time, CALIBRATION_UNSET);
    EXPECT_STREQ(GuiVar_CalibrationDate, "");
    EXPECT_STREQ(GuiVar_CalibrationDueDate, "");
}

TEST_F(CalibrationTest, ZeroDateShowsTheFirstDayOf1970)
{
    fill_blocks(16);
    // A stored 0 is a real time, second 0 of 1970, and is not blanked as the factory fallback
    // does.
    put_u32(109, 0);
    ASSERT_EQ(load_calibration_part1_parameters(0), 0);
    EXPECT_STREQ(GuiVar_CalibrationDate, "01-01-1970");
}

TEST_F(CalibrationTest, NoMemoryFailsEveryLoadAndLeavesTheTables)
{
    fill_blocks(17);
    (void)close_eeprom();
    (void)SetUSBandCompensation(2, 0, 4, 4, 4, 4);
    EXPECT_EQ(check_calibration_integrity(), -1);
    EXPECT_EQ(load_calibration_part1_parameters(0), -1);
    EXPECT_EQ(load_calibration_part2_parameters(0), -1);
    EXPECT_EQ(amplifier_compensation.us_stage2[0], 4.0f);
}

TEST_F(CalibrationTest, DaysToGo)
{
    // Days are whole and rounded down: 36 hours give 1. The 5 spare seconds keep the tenth day
    // whole if the clock moves on a little. A date in the past gives 0, not a negative number
    // wrapped into 16 bits.
    time_t now = board_time();
    struct Case {
        uint32_t due;
        uint16_t days;
    } cases[] = {
        {static_cast<uint32_t>(now + 36 * 3600), 1},
        {static_cast<uint32_t>(now + 10 * 86400 + 5), 10},
        {static_cast<uint32_t>(now - 3600), 0},
        {CALIBRATION_UNSET, 0},
    };
    for (const Case& c : cases) {
        calibration_due_time = c.due;
        update_calibration_days_to_go();
        EXPECT_EQ(GuiVar_CalibrationDaysToGo, c.days) << c.due;
    }
}

TEST(CompensationTest, SettersRefuseAStageOrChannelOutOfRange)
{
    // Stage 1 takes channels 1 to 3, so 0 and 4 are the nearest values outside.
    EXPECT_EQ(SetUSBandCompensation(1, 0, 1, 1, 1, 1), -1);
    EXPECT_EQ(SetUSBandCompensation(1, 4, 1, 1, 1, 1), -1);
    EXPECT_EQ(SetAmplifierCompensation(4, 0, 1, 1, 1, 1), -1);
    EXPECT_EQ(SetAmplifierCompensation(3, 7, 1, 2, 3, 4), 0);  // the channel is not used above stage 1
    EXPECT_EQ(amplifier_compensation.base_stage3, (CompensationGroup{1, 2, 3, 4}));
}

}  // namespace
