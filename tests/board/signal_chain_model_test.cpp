// The simulated signal chain as scripts drive it: scenario settings in,
// what the converter and the driver models show out.
#include "board/board.h"
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace {

class SignalModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        fd = board_open("/dev/acadc", O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(board_ioctl(fd, -100, rec), 0);
    }
    void TearDown() override { (void)board_close(fd); }
    // Writes a 16-bit field of the record and sends the record with -101.
    void set_field(size_t offset, uint16_t v)
    {
        memcpy(rec + offset, &v, 2);
        ASSERT_EQ(board_ioctl(fd, -101, rec), 0);
    }
    int fd = -1;
    uint8_t rec[SIM_ACADC_RECORD_SIZE] = {};
};

TEST_F(SignalModelTest, ScenarioLevelReachesTheConverter)
{
    ASSERT_EQ(sim_scenario_text("signal 1 dbuv 60 40000\nsignal 2 sine 0.25 1000\nsignal 2 dc 0.01\n"), 0);
    set_field(0x1E, 40);  // sensor 1: 40 dB
    double ac = 0, dc = 0;
    sim_signal_at_converter(0, &ac, &dc);
    // The default board is a reference board (4.096 V).
    EXPECT_NEAR(ac, 0.1 / (4.096 / 65535), 1e-6);  // 1 mV x 100
    set_field(0x06, 4);  // channel 4 is wired as channel 2
    set_field(0x20, 3001);  // sensor 2 field unused; channel 4's own field: 30 dB stage code
    set_field(0x24, 3001);
    sim_signal_at_converter(0, &ac, &dc);
    EXPECT_NEAR(dc, 0.01 * std::pow(10, 1.5) / (4.096 / 65535), 1e-6);
    // Clipped at full scale: the peaks of the AC part stay inside.
    EXPECT_NEAR(ac, (32767 - dc) / std::sqrt(2.0), 1e-6);
}

// The converter's reference is the one the board is built with, as the
// PCB number in its parameter memory says, unless a setting overrides it.
TEST_F(SignalModelTest, ReferenceFollowsTheBoardItSimulates)
{
    struct Case {
        const char* what;
        const char* scenario;
        double volts;
    };
    const Case cases[] = {
        {"provisioned memory: an ATEX board", "", 4.096},
        {"PCB 271000042: an ordinary board", "eeprom_byte 2 0x10 0x27 0x21 0xEA\n", 5.0},
        {"PCB 501000001", "eeprom_byte 2 0x1D 0xDC 0xA7 0x41\n", 4.096},
        {"PCB 507000001", "eeprom_byte 2 0x1E 0x38 0x34 0xC1\n", 4.096},
        {"unformatted memory", "eeprom zeros\n", 5.0},
        {"a setting wins", "reference 5.0\n", 5.0},
    };
    for (const Case& c : cases) {
        sim_reset();
        sim_set_root(test_root("signal-reference"));
        ASSERT_EQ(sim_scenario_text(std::string(c.scenario) + "signal 1 sine 0.001 40000\n"), 0) << c.what;
        double ac = 0, dc = 0;
        sim_signal_at_converter(0, &ac, &dc);
        EXPECT_NEAR(ac, 0.001 / (c.volts / 65535), 1e-9) << c.what;
        EXPECT_EQ(sim_reference_volts(), c.volts) << c.what;
    }
}

// Only a line that sets a sensor signal counts as the scenario's signal.
TEST_F(SignalModelTest, AScenarioSetsASignalOnlyWithASignalLine)
{
    struct Case {
        const char* text;
        bool sets;
    };
    const Case cases[] = {
        {"signal 2 dbuv 40 39000\n", true},
        {"3.0 set signal 1 off\n", true},
        {"1.0 ENTER\n1.1 ENTER_UP\n", false},
        {"wall_clock 2026-03-04 10:00:00\nreference 5.0\n", false},
        {"2.0 set reference 5.0\n4.0 signal USR1\n", false},
    };
    for (const Case& c : cases) {
        sim_reset();
        ASSERT_EQ(sim_scenario_text(c.text), 0) << c.text;
        EXPECT_EQ(sim_scenario_sets_signal(), c.sets) << c.text;
    }
}

TEST_F(SignalModelTest, ReferenceAndMutingAndBurst)
{
    ASSERT_EQ(sim_scenario_text("reference 4.096\nsignal 1 sine 0.001 40000\nsignal 1 burst 0.2 1.0\n"), 0);
    double ac = 0, dc = 0;
    sim_signal_at_converter(0.1, &ac, &dc);
    EXPECT_NEAR(ac, 0.001 / (4.096 / 65535), 1e-9);
    sim_signal_at_converter(0.5, &ac, &dc);
    EXPECT_EQ(ac, 0.0);
    // First-stage amplifier of sensor 1 off (bit 3): silent.
    sim_window_write(0x01C, 1u << 3);
    sim_signal_at_converter(0.1, &ac, &dc);
    EXPECT_EQ(ac, 0.0);
}

TEST_F(SignalModelTest, DriverKeepsItsOwnFields)
{
    ASSERT_EQ(sim_scenario_text("acadc_status -201\n"), 0);
    ASSERT_EQ(board_ioctl(fd, -100, rec), 0);
    int16_t status = 0;
    memcpy(&status, rec + 0x3A, 2);
    EXPECT_EQ(status, -201);
    set_field(0x3A, 0);  // the system's copy cannot change the driver's status
    ASSERT_EQ(board_ioctl(fd, -100, rec), 0);
    memcpy(&status, rec + 0x3A, 2);
    EXPECT_EQ(status, -201);
    EXPECT_EQ(board_ioctl(fd, -103, rec), -1);  // no such request
}

// A recording of one second of a 1 kHz sine with noise: the samples the
// driver hands out carry the signal's RMS and arrive as they are recorded.
TEST_F(SignalModelTest, RecordedSamplesCarryTheSignal)
{
    ASSERT_EQ(sim_scenario_text("signal 1 sine 0.1 1000\nsignal 1 noise 0.05\nsignal 1 dc 0.02\n"), 0);
    uint32_t n = 8000;
    memcpy(rec + 0x14, &n, 4);
    set_field(0x0E, 31);  // 8000 Hz
    ASSERT_EQ(board_ioctl(fd, -102, rec), 0);
    std::vector<int16_t> samples(9000);
    EXPECT_EQ(board_read(fd, samples.data(), 2 * samples.size()), 0);  // nothing yet
    board_sleep_us(500000);
    EXPECT_EQ(board_read(fd, samples.data(), 2 * samples.size()), 8000);  // half a second
    board_sleep_us(1000000);
    EXPECT_EQ(board_read(fd, samples.data() + 4000, 2 * 5000), 8000);  // the rest, no more
    double sum = 0, sum2 = 0;
    for (int i = 0; i < 8000; ++i) {
        sum += samples[static_cast<size_t>(i)];
        sum2 += static_cast<double>(samples[static_cast<size_t>(i)]) * samples[static_cast<size_t>(i)];
    }
    double lsb = 4.096 / 65535;
    double mean = sum / 8000, ac = std::sqrt(sum2 / 8000 - mean * mean);
    EXPECT_NEAR(mean * lsb, 0.02, 0.001);
    EXPECT_NEAR(ac * lsb, std::sqrt(0.1 * 0.1 + 0.05 * 0.05), 0.003);
}

TEST_F(SignalModelTest, UnknownSettingsAreRefused)
{
    testing::internal::CaptureStderr();
    EXPECT_NE(sim_scenario_text("signal 9 sine 1 1\n"), 0);
    EXPECT_NE(sim_scenario_text("signal 1 square 1 1\n"), 0);
    testing::internal::GetCapturedStderr();
}

}  // namespace
