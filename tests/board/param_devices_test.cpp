// The simulated parameter memory, clock, gauge and identity memory: what
// their device sides do, straight through the board seam.
#include "board/board.h"
#include "support/board_fixture.h"

#include <cstring>
#include <fcntl.h>

namespace {

class ParamDevicesTest : public BoardTest {};

TEST_F(ParamDevicesTest, EepromImageLivesInItsFileUnderTheRoot)
{
    sim_eeprom_set_content(SimEepromContent::Zeros);
    int fd = board_open("/dev/zelm_at25", O_RDWR | O_DSYNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(board_lseek(fd, 2040, SEEK_SET), 2040);
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Only 2048 - 2040 = 8 bytes are left, so this write is short, not refused; the next one, at
    // the very end, fails with -1. Byte 2047 therefore holds the eighth value of data, 8.
    EXPECT_EQ(board_write(fd, data, sizeof data), 8);  // stops at the end of the memory
    EXPECT_EQ(board_write(fd, data, 1), -1);
    (void)board_close(fd);

    std::string file = read_file(root + "/.board/zelm_at25.bin");
    ASSERT_EQ(file.size(), 2048u);
    EXPECT_EQ(file[2047], 8);

    // A new power-on takes the file, whatever first content is chosen.
    sim_reset();
    sim_eeprom_set_content(SimEepromContent::Erased);
    EXPECT_EQ(sim_eeprom_image()[2047], 8);
    // 0 comes from the file, where an erased memory would give 0xFF.
    EXPECT_EQ(sim_eeprom_image()[0], 0);
}

TEST_F(ParamDevicesTest, EepromFirstContents)
{
    struct Case {
        SimEepromContent content;
        uint8_t byte0, byte123;
    } cases[] = {
        {SimEepromContent::Zeros, 0x00, 0},
        {SimEepromContent::Erased, 0xFF, 0xFF},
        {SimEepromContent::Provisioned, 0x52, 50},
    };
    for (const Case& c : cases) {
        // The file of the round before would win over the chosen content, so it goes before the
        // reset.
        unlink((root + "/.board/zelm_at25.bin").c_str());
        sim_reset();
        sim_eeprom_set_content(c.content);
        EXPECT_EQ(sim_eeprom_image()[0], c.byte0);
        EXPECT_EQ(sim_eeprom_image()[123], c.byte123);
    }
}

TEST_F(ParamDevicesTest, EepromPropertiesCarryTheTestStatus)
{
    ASSERT_TRUE(sim_setting("eeprom_status", "-204"));
    int fd = board_open("/dev/zelm_at25", O_RDWR);
    uint8_t props[16];
    // A filling other than the answer: bytes the driver left alone would read 0x7777 as the
    // status.
    memset(props, 0x77, sizeof props);
    ASSERT_EQ(board_ioctl(fd, -102, props), 0);
    int16_t status;
    memcpy(&status, props + 14, 2);
    EXPECT_EQ(status, -204);
    // Request -100 is refused here, though the clock's driver answers it.
    EXPECT_EQ(board_ioctl(fd, -100, props), -1);
    (void)board_close(fd);
}

TEST_F(ParamDevicesTest, ClockWriteMovesTheClockAndKeepsTheDriverWords)
{
    ASSERT_TRUE(sim_setting("rtc_time", "2030-06-15 10:20:30"));
    int fd = board_open("/dev/zelm_ds1306", O_RDWR);
    // Nine words: seconds at 0, hour at 2, month at 4 counted from 1, full year at 5. Word 6 comes
    // back as it was written.
    int32_t rec[9];
    ASSERT_EQ(board_ioctl(fd, -100, rec), 0);
    EXPECT_EQ(rec[2], 10);
    EXPECT_EQ(rec[4], 6);
    EXPECT_EQ(rec[5], 2030);
    rec[2] = 4;
    rec[6] = 0x1234;
    ASSERT_EQ(board_ioctl(fd, -101, rec), 0);
    // Five seconds on, 04:20:30 has become 04:20:35: the write moved the hour and the clock runs
    // on from there.
    board_sleep_us(5000000);
    ASSERT_EQ(board_ioctl(fd, -100, rec), 0);
    EXPECT_EQ(rec[2], 4);
    EXPECT_EQ(rec[0], 35);
    EXPECT_EQ(rec[6], 0x1234);
    (void)board_close(fd);
}

// The clock's time and the board's wall clock are two settings: whichever
// comes first, the clock shows its own time.
TEST_F(ParamDevicesTest, ClockKeepsItsTimeWhateverTheWallClockIsSetToAfterIt)
{
    struct Case {
        const char* scenario;
        const char* clock;
    };
    // With an rtc_time the clock shows it plus the five seconds slept, in either order of the
    // lines; the last case has none, and the clock follows the wall clock.
    const Case cases[] = {
        {"rtc_time 2026-03-04 10:00:00\nwall_clock 2026-03-04 10:00:00\n", "2026-03-04 10:00:05"},
        {"wall_clock 2026-03-04 10:00:00\nrtc_time 2026-03-04 10:00:00\n", "2026-03-04 10:00:05"},
        {"rtc_time 2026-03-04 10:00:00\nwall_clock 2030-01-01 00:00:00\n", "2026-03-04 10:00:05"},
        {"wall_clock 2030-01-01 00:00:00\n", "2030-01-01 00:00:05"},
    };
    for (const Case& c : cases) {
        sim_reset();
        sim_set_root(test_root("clock-order"));
        ASSERT_EQ(sim_scenario_text(c.scenario), 0) << c.scenario;
        board_sleep_us(5000000);
        time_t now = sim_rtc_now();
        char text[32];
        // Formatted as UTC, so the result does not depend on the time zone of the machine.
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", gmtime(&now));
        EXPECT_STREQ(text, c.clock) << c.scenario;
    }
}

// Over a restart the clock keeps its distance from the wall clock, as a
// battery-backed clock that ran on while the instrument was off.
TEST_F(ParamDevicesTest, ClockKeepsItsOffsetFromTheWallClockOverARestart)
{
    ASSERT_EQ(sim_scenario_text("rtc_time 2026-03-04 11:00:00\nwall_clock 2026-03-04 10:00:00\n"), 0);
    EXPECT_EQ(sim_rtc_now(), board_time() + 3600);
    sim_reset();
    ASSERT_EQ(sim_scenario_text("wall_clock 2026-06-01 08:00:00\n"), 0);
    // No new rtc_time was given after the reset, so the hour between 10:00 and 11:00 must have
    // outlived it: the clock now shows 09:00.
    EXPECT_EQ(sim_rtc_now(), board_time() + 3600);
}

TEST_F(ParamDevicesTest, GaugeReportsPageThreeAsItsBatteryData)
{
    // The first number picks page 3, the rest are its bytes: 2A 0 0 0 gives id 42, 9 is ver, and
    // E8 03, low byte first, is cap, 0x03E8 = 1000.
    ASSERT_TRUE(sim_setting("battery_page", "3 0x2A 0 0 0 9 0xE8 0x03 0"));
    int fd = board_open("/dev/ds2438", O_RDWR);
    uint8_t rec[84] = {};
    ASSERT_EQ(board_ioctl(fd, 14, rec), 0);
    uint32_t id, cap, ver;
    memcpy(&id, rec + 32, 4);
    memcpy(&cap, rec + 36, 4);
    memcpy(&ver, rec + 40, 4);
    EXPECT_EQ(id, 42u);
    EXPECT_EQ(cap, 1000u);
    EXPECT_EQ(ver, 9u);
    ASSERT_TRUE(sim_setting("battery_status", "-201"));
    // The request itself succeeds; the failure is told in the status at offset 80 of the record.
    ASSERT_EQ(board_ioctl(fd, 3, rec), 0);
    int16_t status;
    memcpy(&status, rec + 80, 2);
    EXPECT_EQ(status, -201);
    (void)board_close(fd);
}

TEST_F(ParamDevicesTest, IdentityFailsAsOftenAsTheScenarioSays)
{
    ASSERT_TRUE(sim_setting("identity_fail", "always"));
    int fd = board_open("/dev/ds2431", O_RDWR);
    uint8_t rec[52] = {};
    for (int i = 0; i < 3; ++i) {
        // As with the gauge, the call returns 0 and the failure stands in the record, here at
        // offset 34.
        ASSERT_EQ(board_ioctl(fd, 1, rec), 0);
        int16_t status;
        memcpy(&status, rec + 34, 2);
        EXPECT_EQ(status, -202);
    }
    ASSERT_TRUE(sim_setting("identity_fail", "off"));
    ASSERT_EQ(board_ioctl(fd, 1, rec), 0);
    EXPECT_EQ(rec[16], 0x2D);  // family code, the low byte of the code
    EXPECT_EQ(rec[34], 0);
    (void)board_close(fd);
}

}  // namespace
