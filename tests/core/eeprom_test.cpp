// Parameter memory: signature check, factory flash and the start-up load,
// on the simulated AT25160.
#include "core/eeprom.h"

#include "core/deviceblock.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "support/board_fixture.h"

#include <cstring>
#include <vector>

namespace {

// The factory bytes of the blocks that a flash writes.
const std::vector<uint8_t> factory_device = {0x52, 1, 0x10, 0x36, 0x3C, 0xF0, 0x10, 0x26, 0xFA, 0xB0, 0, 0, 0,
                                             1,    0, 0,    0,    1,    0,    0,    1,    9,    0,    0, 0, 0};
// 23 bytes for offsets 120 to 142. The 33 is the standard amplification that the test sets before
// the flash, so the two must change together.
const std::vector<uint8_t> factory_user = {0,   0,   0, 50, 20, 10, 3, 1, 168, 192, 107, 1,
                                           168, 192, 0, 33, 0,  25, 0, 0, 0,   0,   10};
// 37 bytes for offsets 372 to 408.
const std::vector<uint8_t> factory_sensor = {0, 0, 0,   219, 3, 8,   0,  219, 0, 1, 218, 128, 3, 0, 1,  214, 32, 3, 100,
                                             0, 0, 214, 1,   2, 214, 64, 2,   0, 0, 0,   0,   0, 5, 15, 5,   0,  0};

// Returns a copy, so later writes do not change it. offset + n must stay within the 2048 bytes of
// the image.
std::vector<uint8_t> bytes(size_t offset, size_t n)
{
    const uint8_t* m = sim_eeprom_image();
    return std::vector<uint8_t>(m + offset, m + offset + n);
}

// The memory is left closed here, so that a test can choose its content or a fault before it calls
// open_eeprom.
class EepromTest : public BoardTest {
protected:
    // A memory of signature sig whose every other byte is a pattern, so
    // that any byte the flash should not touch shows when it was touched.
    void fill_pattern(uint8_t sig)
    {
        uint8_t* m = sim_eeprom_image();
        for (int i = 0; i < 2048; ++i)
            m[i] = static_cast<uint8_t>(0xA0 + i % 7);
        // Set after the loop, which also fills byte 0.
        m[0] = sig;
        sim_eeprom_store();
    }
};

// The device block goes in with the older signature 0x51, and 0x52 follows as a one-byte write of
// its own. A flash cut short therefore still shows an older signature, and the next check flashes
// again instead of accepting half-written blocks.
TEST_F(EepromTest, OlderSignatureFlashesDeviceUserAndSensorBlocksSignatureLast)
{
    for (uint8_t sig : {uint8_t{0x00}, uint8_t{0x51}}) {
        SCOPED_TRACE(sig);
        // Each round needs an empty write log, as the writes are counted and indexed below.
        sim_reset();
        sim_eeprom_set_content(SimEepromContent::Zeros);
        fill_pattern(sig);
        std::vector<uint8_t> before(sim_eeprom_image(), sim_eeprom_image() + 2048);
        ASSERT_EQ(open_eeprom(), 0);
        user_standard_amp = 33;  // the factory values keep the standard amplification

        // The result is -1 even when the flash succeeds: it tells what was found, not what is
        // there now.
        EXPECT_EQ(check_eeprom_integrity(), -1);

        EXPECT_EQ(bytes(0, 26), factory_device);
        EXPECT_EQ(bytes(120, 23), factory_user);
        EXPECT_EQ(bytes(372, 37), factory_sensor);
        std::vector<uint8_t> after(sim_eeprom_image(), sim_eeprom_image() + 2048);
        for (int i = 0; i < 2048; ++i) {
            // The three blocks are 26, 23 and 37 bytes long; every byte outside them must keep its
            // pattern.
            bool flashed = i < 26 || (i >= 120 && i < 143) || (i >= 372 && i < 409);
            if (!flashed) {
                ASSERT_EQ(after[i], before[i]) << "byte " << i;
            }
        }
        const auto& w = sim_eeprom_writes();
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(w[0].offset, 372);  // sensor, user, device (0x51), then the signature
        EXPECT_EQ(w[1].offset, 120);
        EXPECT_EQ(w[2].offset, 0);
        EXPECT_EQ(w[2].length, 26u);
        EXPECT_EQ(w[3].offset, 0);
        EXPECT_EQ(w[3].length, 1u);
        (void)close_eeprom();
    }
}

TEST_F(EepromTest, FailedBlockWriteLeavesTheSignatureBelowTheCurrentLayout)
{
    sim_eeprom_set_content(SimEepromContent::Zeros);
    // The sensor block is written before this one, so the flash fails halfway. Nothing may then go
    // to offset 0, where the signature is.
    sim_eeprom_fail_write(120, true);  // the user block
    ASSERT_EQ(open_eeprom(), 0);

    EXPECT_EQ(check_eeprom_integrity(), -1);

    EXPECT_EQ(sim_eeprom_image()[0], 0x00);
    for (const SimEepromWrite& w : sim_eeprom_writes())
        EXPECT_NE(w.offset, 0) << "device block or signature written after a failed block";
}

TEST_F(EepromTest, FormattedMemoryLoadsWithoutAnyWrite)
{
    // With no content chosen, the memory holds the current signature and valid blocks, so a normal
    // start costs no write cycle.
    ASSERT_EQ(open_eeprom(), 0);  // provisioned

    EXPECT_EQ(check_eeprom_integrity(), 0);
    EXPECT_EQ(load_parameters(0), 0);

    EXPECT_EQ(PcbNr, 272100042);
    EXPECT_EQ(EqNr, 270100042);
    EXPECT_EQ(Contrast, 50);
    EXPECT_TRUE(sim_eeprom_writes().empty());
}

TEST_F(EepromTest, NewerLayoutIsLeftAloneAndTakesTheUserBlockAtShutdown)
{
    // Here the signature is not an older one, so the check still gives -1 but does not flash:
    // factory blocks must not replace a layout this program does not know.
    sim_eeprom_set_content(SimEepromContent::Erased);
    ASSERT_EQ(open_eeprom(), 0);

    EXPECT_EQ(check_eeprom_integrity(), -1);
    EXPECT_TRUE(sim_eeprom_writes().empty());
    EXPECT_TRUE(user_parameters_may_save());
}

TEST_F(EepromTest, ShortReadOfTheDeviceBlockFailsTheLoad)
{
    ASSERT_EQ(open_eeprom(), 0);
    // The signature is a single byte and still reads whole, so the check passes and the fault
    // first shows in the longer device block.
    sim_fault_short_read("/dev/zelm_at25", true);  // one-byte reads still whole

    EXPECT_EQ(check_eeprom_integrity(), 0);
    EXPECT_EQ(load_parameters(0), -1);
    // The fallback sets the values in use and leaves the memory alone, so the stored parameters
    // survive a passing read fault.
    load_factory_parameters();

    EXPECT_EQ(Contrast, 50);
    EXPECT_TRUE(sim_eeprom_writes().empty());
}

TEST_F(EepromTest, DriverStatusIsToleratedButAFailedRequestFailsTheOpen)
{
    // A status from the driver is printed and the open goes on; a request that fails outright,
    // below, stops it.
    ASSERT_TRUE(sim_setting("eeprom_status", "-205"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_eeprom(), 0);
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find("at25160 error: qordaapp(parameters): write cycle verify failed!"),
        std::string::npos);
    (void)close_eeprom();

    sim_fault_ioctl("/dev/zelm_at25", -102, 5);
    EXPECT_EQ(open_eeprom(), -1);
}

TEST_F(EepromTest, ClosedDeviceRefusesEveryBlock)
{
    // The memory was not opened in this test. The 7 shows that a refused load leaves the output
    // untouched.
    uint32_t sig = 7;
    EXPECT_EQ(load_signature(0, &sig), -1);
    EXPECT_EQ(sig, 7u);
    EXPECT_EQ(store_signature(0x52), -1);
    EXPECT_EQ(check_eeprom_integrity(), -1);
}

}  // namespace
