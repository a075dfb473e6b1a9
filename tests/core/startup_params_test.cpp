// The start-up and shutdown steps of the parameter memory, the board
// identity and the battery check, through whole runs of the program on the
// simulated board.
#include "core/boardvariant.h"
#include "app/qordaapp.h"
#include "support/text.h"

#include "board/sim/sim.h"
#include "support/golden.h"
#include "support/instrument_run.h"

#include <algorithm>
#include "drivers/rms.h"

#include <gtest/gtest.h>

namespace {

// Reads the memory file the run left under its root, so an index into the result is an address in
// the parameter memory. The file outlives the run, which lets a later run on the same root start
// from it.
std::vector<uint8_t> eeprom_of(const InstrumentRun& run)
{
    std::string s = read_file(run.root + "/.board/zelm_at25.bin");
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Counts the events equal to the whole text, not those that merely contain it.
int journal_count(const InstrumentRun& run, const std::string& event)
{
    auto ev = journal_events(run);
    return static_cast<int>(std::count(ev.begin(), ev.end(), event));
}

// Scenario line that stores a PCB number in the device block.
std::string pcb_line(uint32_t pcb)
{
    // The number is stored high byte first from byte 2: 272100042 gives "eeprom_byte 2 16 55 234
    // 202".
    return "eeprom_byte 2 " + std::to_string(pcb >> 24) + " " + std::to_string((pcb >> 16) & 255) + " " +
        std::to_string((pcb >> 8) & 255) + " " + std::to_string(pcb & 255) + "\n";
}

// Memories without the board's PCB number make another board of it than
// the simulated pack's: a pack the battery check does not judge keeps such
// runs going past the check.
const std::string UNJUDGED_BATTERY = "battery_id 150000000\n";

// The returned run can be run again: its root keeps the memory file, so a second run_instrument on
// it acts as a restart of the same instrument. Tests take different names so that none starts from
// the memory of another.
InstrumentRun run_with(const std::string& name, const std::string& scenario, double until = 2)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.scenario = scenario;
    run.until_s = until;
    run_instrument(run);
    return run;
}

TEST(StartupParamsTest, BlankMemoryIsFlashedAtTheFirstStartAndLoadedAtTheNext)
{
    // A memory of zeros has signature 0, below 0x52, which is the case that gets flashed.
    InstrumentRun run = run_with("flash", "eeprom zeros\n" + UNJUDGED_BATTERY);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "check_eeprom_integrity: signature small then 0x52, flash factory parameters.\n"));
    std::vector<uint8_t> m = eeprom_of(run);
    ASSERT_EQ(m.size(), 2048u);
    EXPECT_EQ(m[0], 0x52);
    EXPECT_EQ(m[123], 50);  // factory contrast
    EXPECT_EQ(m[375], 219);  // factory static filter
    EXPECT_EQ(m[48], 0);  // calibration untouched
    // The boot is counted after the flash, so the first start leaves 1 here and the restart below
    // leaves 2.
    EXPECT_EQ(m[33], 1);  // first boot
    std::string info = read_file(run.root + "/var/lock/qordaappInfo.xml");
    // This is the number reported for a memory that holds none. It belongs to a board that is not
    // ATEX, which is why the scenario needs a battery no board's check judges.
    EXPECT_TRUE(has(info, "<PcbNr>271990000</PcbNr>\r\n")) << info;
    EXPECT_TRUE(has(info, "<EqNr>270990000</EqNr>\r\n")) << info;

    // The line that zeroes the memory is left out, or the second start would find it blank again
    // instead of as the first run left it.
    run.scenario = UNJUDGED_BATTERY;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "check_eeprom_integrity: current signature 0x52.\n"));
    EXPECT_FALSE(has(run.out, "flash factory parameters"));
    EXPECT_EQ(eeprom_of(run)[33], 2);
}

TEST(StartupParamsTest, UsageCountedInOneRunIsThereAfterARestart)
{
    // Uptime counts whole minutes: 130 seconds give 2, and the 61 seconds of the second run add 1
    // to the 2 restored, 3 in total.
    InstrumentRun run = run_with("restart", "", 130);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "current uptime 2, restored uptime 0, total 2\n")) << run.out;

    run.until_s = 61;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "qordaapp(statistics parameters): bootup 2\n")) << run.out;
    EXPECT_TRUE(has(run.out, "current uptime 1, restored uptime 2, total 3\n")) << run.out;
}

TEST(StartupParamsTest, InfoFileIsWrittenAgainWithTheBoardValues)
{
    InstrumentRun run = run_with("info",
                                 "identity_code 0x00000012345678AB\n"
                                 "identity_kernel 2700\nidentity_fpga 44\nidentity_uboot 202\nidentity_pcb_issue 5\n");
    ASSERT_EQ(run.status, 0) << run.out;
    std::string info = read_file(run.root + "/var/lock/qordaappInfo.xml");
    // The serial number is the identity code without its last byte: 0x12345678AB >> 8 is
    // 0x12345678, or 305419896. The PCB number is not in the scenario; it comes from the
    // provisioned memory.
    for (const char* line :
         {"<KernelVersion>2700</KernelVersion>\r\n", "<FpgaVersion>44</FpgaVersion>\r\n",
          "<UBootVersion>202</UBootVersion>\r\n", "<PcbIssue>5</PcbIssue>\r\n", "<PcbNr>272100042</PcbNr>\r\n",
          "<EqNr>270100042</EqNr>\r\n", "<SerialNr>305419896</SerialNr>\r\n"})
        EXPECT_TRUE(has(info, line)) << line << info;
    // The code is printed without its leading zeros. The reference follows from the PCB number
    // 272100042, which lies in the ATEX group.
    EXPECT_TRUE(
        has(run.out, "No specific parameters for PCB 0x12345678ab.\nATEX PCB detected, using reference 4.096V.\n"));
}

TEST(StartupParamsTest, IdentityUnreadableTwiceEndsTheProcessWithoutItsLockFile)
{
    // Both the first reading and the single retry fail, and with them the start-up.
    InstrumentRun run = run_with("identity2", "identity_fail twice\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(has(run.out,
                    "Error getting PCB ID code (rc=-202).\nretry getting pcb id\n"
                    "ERROR: system_init: Unable to ACCESS the information in the PCB\n"))
        << run.out;
    EXPECT_FALSE(file_exists(run.root + "/var/lock/qordaapp.pid"));
}

TEST(StartupParamsTest, IdentityReadOnTheRetryGoesOn)
{
    // The kernel number set here must turn up in the info file, which shows that the values read
    // on the retry are the ones used.
    InstrumentRun run = run_with("identity1", "identity_fail once\nidentity_kernel 2701\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "retry getting pcb id\n"));
    EXPECT_TRUE(has(read_file(run.root + "/var/lock/qordaappInfo.xml"), "<KernelVersion>2701</KernelVersion>"));
}

// A mismatch leaves its message box on the panel, closes every device once
// and goes no further: no later start-up step, no shutdown step, no device
// used after its close, until the operator switches off.
TEST(StartupParamsTest, BatteryOfTheWrongRatingShowsItsNoticeAndClosesTheDevicesOnce)
{
    // An ATEX board refuses the 250000000 battery and takes the 295000000 one; the other board
    // does the opposite. The 150000000 battery is in neither refused range. Both boards are tried
    // with both ratings, so a check that ignored the board would fail here.
    struct Case {
        uint32_t pcb;
        uint32_t battery;
        const char* notice;  // golden image of the panel; null: no notice
    } cases[] = {
        {272100042, 250000000, "battery_notice_atex_board"},
        {272100042, 295000000, nullptr},
        {272100042, 150000000, nullptr},
        {508000000, 295000000, "battery_notice_other_board"},
        {508000000, 250000000, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battery);
        // A name of its own gives each case a fresh root, so no case starts from the memory of the
        // case before.
        const std::string name = "battery" + std::to_string(n++);
        const std::string mirror = test_root(name + "-mirror") + "/mirror.bin";
        // The PCB number goes into the memory before the start, because the battery is judged
        // against the board read from there.
        InstrumentRun run = run_with(name,
                                     "lcd_mirror_file " + mirror + "\n" + pcb_line(c.pcb) + "battery_id " +
                                         std::to_string(c.battery) + "\n");
        ASSERT_EQ(run.status, 0) << run.out;
        // Both ways out are held to one close: the early one after a mismatch and the normal
        // shutdown. A second close would show as a count of 2.
        EXPECT_EQ(journal_count(run, "close /dev/ds2438"), 1);
        EXPECT_EQ(journal_count(run, "close /dev/ds2431"), 1);
        // Without a mismatch the start-up goes on to the database, and the shutdown writes its
        // record to the battery.
        if (!c.notice) {
            EXPECT_TRUE(has(run.out, "Database name: "));
            EXPECT_TRUE(journal_has(run, "battery page 3 shutdown operation"));
            continue;
        }
        std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror);
        // back() on an empty vector is undefined, so a run that drew nothing has to stop here.
        ASSERT_FALSE(pictures.empty());
        // The last picture is what the panel still shows at the end, so anything drawn over the
        // notice would fail the comparison.
        EXPECT_EQ(golden_compare(c.notice, pictures.back()), "");
        EXPECT_FALSE(has(run.out, "Database name: ")) << run.out;
        EXPECT_FALSE(has(run.err, "Bad file descriptor")) << run.err;
        EXPECT_TRUE(has(run.out, "qordaapp: exiting\n"));
        // After the last device closed: the keypad, read for the ON key,
        // the time limit's signal, the lock file's removal; nothing else.
        std::vector<std::string> events = journal_events(run);
        // The search runs backwards to find the last close of this device. base() of a reverse
        // iterator points one past the element found, so the list below starts with the event
        // after the close.
        auto last_close = std::find(events.rbegin(), events.rend(), "close /dev/dds");
        // If the close were missing, base() would be the start of the journal and the list would
        // hold every event.
        ASSERT_NE(last_close, events.rend());
        std::vector<std::string> after(last_close.base(), events.end());
        // The whole list is compared, in order, so one extra event after the last close fails the
        // test.
        EXPECT_EQ(after,
                  (std::vector<std::string>{"open /dev/keyboard", "time limit, SIGINT", "close /dev/keyboard",
                                            "command: rm -f /var/lock/qordaapp.pid -> 0"}));
    }
}

// Over the battery notice the ON key switches the instrument off.
TEST(StartupParamsTest, OnKeyOverTheBatteryNoticeSwitchesOff)
{
    // The key is pressed at 1 second, well before the run's limit of 5, so the end comes from the
    // key and not from the time limit.
    InstrumentRun run = run_with("battery-off", pcb_line(272100042) + "battery_id 250000000\n1.0 ON\n", 5);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "qordaapp: close pgm 1 command (rc=0) before exiting.\n")) << run.out;
    EXPECT_FALSE(has(run.err, "Bad file descriptor")) << run.err;
    EXPECT_TRUE(journal_has(run, "command recorded: /sbin/poweroff -> 0"));
}

TEST(StartupParamsTest, FailedDeviceLeavesTheStoredSettingsAlone)
{
    // The clock device fails to open, so the program switches off before it has loaded the stored
    // settings. A save at this shutdown would overwrite them with values never loaded.
    InstrumentRun run = run_with("faildev", "fail_open /dev/zelm_ds1306\n", 30);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "ERROR: openAllDevice: Could not open rtc device!\n"));
    EXPECT_TRUE(has(run.out, "qordaapp: poweroff 4 command"));
    EXPECT_FALSE(has(run.out, "save_user_parameters: done."));
    // The three bytes checked lie in the user block, 120 to 142. Byte 142 is its last, so a save
    // of the whole block would show in them.
    std::vector<uint8_t> m = eeprom_of(run);
    EXPECT_EQ(m[123], 50);  // the provisioned settings, not the zeros of a run that never loaded them
    EXPECT_EQ(m[126], 3);
    EXPECT_EQ(m[142], 10);
}

TEST(StartupParamsTest, NewerLayoutIsNeverFlashedButTakesTheUserBlockAtShutdown)
{
    // Erased memory reads 0xFF throughout. A signature of 0xFF is above 0x52 and so counts as a
    // newer layout, which is loaded but never flashed.
    InstrumentRun run = run_with("newer", "eeprom erased\n" + UNJUDGED_BATTERY);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "check_eeprom_integrity: current signature 0xff.\n"));
    EXPECT_FALSE(has(run.out, "flash factory parameters"));
    std::vector<uint8_t> m = eeprom_of(run);
    // The signature has to survive the shutdown's save, or the next start would take the memory
    // for one of the current layout.
    EXPECT_EQ(m[0], 0xFF);
    EXPECT_EQ(m[123], 50);  // the factory user settings of this layout
    EXPECT_EQ(m[372], 0xFF);  // sensor block untouched
    EXPECT_EQ(m[48], 0xFF);  // calibration untouched
}

TEST(BoardVariantTest, IdentityGroups)
{
    // The numbers are chosen from each group, with 0 for a board without one. 501999999 and
    // 507000123 print the same lines yet differ in their second flag, so the output alone does not
    // tell the groups apart and the flags are checked one by one.
    struct Case {
        uint32_t number;
        BoardVariant variant;
        const char* lines;
    } cases[] = {
        {272000001, {true, true, false}, "ATEX PCB detected, using reference 4.096V.\n"},
        {501999999, {true, true, true}, "Mirtal PCB detected.\nATEX PCB detected, using reference 4.096V.\n"},
        {507000123, {true, false, true}, "Mirtal PCB detected.\nATEX PCB detected, using reference 4.096V.\n"},
        {508000000, {false, false, true}, "Halvik/Yelvo \nNON ATEX PCB \n"},
        {271990000, {false, false, false}, "NON ATEX PCB \n"},
        {0, {false, false, false}, "NON ATEX PCB \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // The first argument only appears in the printed line; the second, the PCB number, decides
        // the group.
        decideBoardVariant(0xAB2D, c.number);
        // This has to follow decideBoardVariant, whose result it reads. With the 4.096 V reference
        // one step of the 16-bit scale is 4.096 / 65535, about 0.0000625 V; with 5 V it is about
        // 0.0000763 V.
        rms_setup_reference();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("No specific parameters for PCB 0xab2d.\n") + c.lines) << c.number;
        EXPECT_EQ(board_variant.referenceIs4096, c.variant.referenceIs4096) << c.number;
        EXPECT_EQ(board_variant.atexBatteryCheck, c.variant.atexBatteryCheck) << c.number;
        EXPECT_EQ(board_variant.siblingBoard, c.variant.siblingBoard) << c.number;
        // The RMS core's set-up takes its reference from the variant.
        EXPECT_FLOAT_EQ(rms_get_scale(), (c.variant.referenceIs4096 ? 4.096f : 5.0f) / 65535.0f) << c.number;
    }
}

TEST(BoardVariantTest, BatteryJudgedByTheBoardsRating)
{
    const BoardVariant atex{true, true, false}, other{false, false, false};
    // The cases sit on both sides of each limit. An ATEX board refuses 200000000 to 289999999 and
    // the other board 290000000 to 299999999, so no battery is refused by both, and numbers
    // outside these ranges are refused by neither.
    struct Case {
        uint32_t battery;
        bool atex_mismatch, other_mismatch;
    } cases[] = {
        {199999999, false, false}, {200000000, true, false}, {289999999, true, false},
        {290000000, false, true},  {299999999, false, true}, {300000000, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(battery_mismatch(c.battery, atex), c.atex_mismatch) << c.battery;
        EXPECT_EQ(battery_mismatch(c.battery, other), c.other_mismatch) << c.battery;
    }
}

}  // namespace

namespace {

TEST(StartupParamsTest, DeviceVariantIsFixedBeforeTheUserBlockLoads)
{
    // On a device without the second sensor group the menu style is forced
    // to icon menus when the user block loads, and saved so at shutdown.
    InstrumentRun run = run_with("variant", "device_variant sensor_group2_absent\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(eeprom_of(run)[136], 1);

    // The same run without the variant leaves 0, so the 1 above comes from the variant and not
    // from the provisioned memory.
    InstrumentRun plain = run_with("novariant", "");
    EXPECT_EQ(eeprom_of(plain)[136], 0);
}

}  // namespace

namespace {

// Builds the provisioned memory in the test's own process, as the reference for a run's result.
// The bytes are copied out because the pointer leads into the simulated board's own image, which a
// later reset or run may change.
std::vector<uint8_t> provisioned_image()
{
    sim_reset();
    sim_set_root(test_root("provisioned-reference"));
    sim_eeprom_set_content(SimEepromContent::Provisioned);
    const uint8_t* m = sim_eeprom_image();
    return std::vector<uint8_t>(m, m + 2048);
}

TEST(StartupParamsTest, FormattedMemoryIsLeftAsItWasButForTheBootCount)
{
    std::vector<uint8_t> before = provisioned_image();
    InstrumentRun run = run_with("formatted", "", 2);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<uint8_t> after = eeprom_of(run);
    ASSERT_EQ(after.size(), 2048u);
    // With the boot count adjusted, all 2048 bytes must match. The shutdown's save of the user
    // block therefore has to write back exactly the values it loaded.
    before[33] = 1;  // the one boot counted
    EXPECT_EQ(after, before);
}

TEST(StartupParamsTest, FlashOfAnOlderLayoutKeepsCalibrationAndStatistics)
{
    // A memory of an older instrument: signature 0x51, its statistics, a
    // calibration, and data in the reserved and free ranges.
    std::vector<uint8_t> old(2048);
    // Neighbouring bytes differ by 7 (modulo 256) and the pattern repeats only after 256 bytes, so
    // a byte that was overwritten, cleared or moved by a few places shows up.
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<uint8_t>(i * 7 + 3);
    // 0x51 is below 0x52, so the memory is flashed like a blank one, but here it holds data that
    // has to survive.
    old[0] = 0x51;
    old[32] = 16;
    old[33] = 41;  // 41 boots
    old[34] = old[35] = 0;
    // This is the calibration's own signature, 16 or 0x10, which the integrity check reports
    // below.
    old[48] = 16;
    std::string fixture = test_root("older-fixture") + "/at25.bin";
    write_file(fixture, std::string(old.begin(), old.end()));

    InstrumentRun run = run_with("older", "eeprom_image " + fixture + "\n" + UNJUDGED_BATTERY, 2);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<uint8_t> m = eeprom_of(run);
    ASSERT_EQ(m.size(), 2048u);
    EXPECT_EQ(m[0], 0x52);
    // 41 boots become 42: the flash keeps the count, where a cleared one would start again at 1.
    EXPECT_EQ(m[33], 42);
    // The comparison leaves out the bytes before 26, the user block (120 to 142), the sensor block
    // (372 to 408) and the statistics (32 to 35). The first three are open to the flash. The
    // statistics change with the boot itself, so their count is checked on its own above.
    for (size_t i = 26; i < 2048; ++i) {
        bool flashed = (i >= 120 && i < 143) || (i >= 372 && i < 409) || (i >= 32 && i < 36);
        if (!flashed) {
            ASSERT_EQ(m[i], old[i]) << "byte " << i;
        }
    }
    EXPECT_TRUE(has(run.out, "check_calibration_integrity: current calibration signature 0x10.\n"));
    // The pattern put 17, 24, 31 and 38 in bytes 2 to 5, the PCB number 286793510. The number
    // reported is the default one, so the flash has replaced the old device data.
    EXPECT_TRUE(has(read_file(run.root + "/var/lock/qordaappInfo.xml"), "<PcbNr>271990000</PcbNr>"));
}

}  // namespace

namespace {

TEST(StartupParamsTest, ClockKeepsItsSettingOverARestart)
{
    InstrumentRun run = run_with("clock", "rtc_time 2031-05-06 07:08:09\n", 2);
    ASSERT_EQ(run.status, 0);
    sim_reset();  // the board as the next start finds it
    // The simulated board is pointed at the finished run's root, where the clock's setting was
    // kept.
    sim_set_root(run.root);
    time_t now = sim_rtc_now();
    tm t{};
    // The clock is read as UTC, so the zone of the test machine cannot move the date. The time of
    // day is not compared, since the clock went on during the run.
    gmtime_r(&now, &t);
    EXPECT_EQ(t.tm_year + 1900, 2031);
    EXPECT_EQ(t.tm_mon + 1, 5);
    EXPECT_EQ(t.tm_mday, 6);
}

}  // namespace
