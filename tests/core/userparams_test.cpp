// User settings block: load rules, byte order of the addresses, saves.
#include "core/userparams.h"

#include "display/language.h"
#include "gui_vars.h"

#include "core/process.h"
#include "support/board_fixture.h"

#include <cstring>
#include <fstream>

namespace {

// Moves settings between three layers: bytes in the simulated EEPROM image, the loaded globals
// such as lan_gateway and Contrast, and the GuiVar_ copies that the screens edit. Going up,
// load_user_parameters must run before load_gui_parameters, because the copies are filled from the
// globals. Going down, save_gui_parameters updates the globals and writes the block in one piece.
// The tests set or inspect image bytes directly, which pins the stored layout as well as the
// values.
class UserParamsTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(open_eeprom(), 0);  // provisioned memory
    }
    void TearDown() override
    {
        // The file goes first, so that load_device_variant finds none and a variant set by one
        // test does not reach the next.
        unlink((root + "/uboot/qordavariant").c_str());
        load_device_variant();
        BoardTest::TearDown();
    }
    // Offsets count from the start of the memory image, not of the settings block: byte 6 of the
    // block is offset 126.
    void put(int offset, std::initializer_list<uint8_t> b)
    {
        memcpy(sim_eeprom_image() + offset, std::data(b), b.size());
    }
};

TEST_F(UserParamsTest, GatewayDefaultsOnlyWhenTheWholeAddressIsEmpty)
{
    struct Case {
        uint8_t stored[4];  // bytes 6..9: last octet first
        uint8_t loaded[4];  // a.b.c.d
    } cases[] = {
        {{0, 0, 0, 0}, {192, 168, 1, 3}},
        {{1, 0, 0, 10}, {10, 0, 0, 1}},
        {{254, 0, 16, 172}, {172, 16, 0, 254}},
    };
    for (const Case& c : cases) {
        put(126, {c.stored[0], c.stored[1], c.stored[2], c.stored[3]});
        ASSERT_EQ(load_user_parameters(), 0);
        EXPECT_EQ(0, memcmp(lan_gateway, c.loaded, 4)) << int(lan_gateway[0]) << "." << int(lan_gateway[1]) << "."
                                                       << int(lan_gateway[2]) << "." << int(lan_gateway[3]);
    }
}

TEST_F(UserParamsTest, AddressIsStoredLastOctetFirstAndLoadsAsRead)
{
    // Unlike the gateway, an all-zero LAN address gets no default and stays zero.
    put(130, {0, 0, 0, 0});
    ASSERT_EQ(load_user_parameters(), 0);
    EXPECT_EQ(lan_address[0], 0);
    EXPECT_EQ(lan_address[3], 0);

    put(130, {107, 1, 168, 192});
    put(134, {1});
    ASSERT_EQ(load_user_parameters(), 0);
    load_gui_parameters(0);
    EXPECT_TRUE(network_config.lan_enabled);
    const uint8_t want[4] = {192, 168, 1, 107};
    EXPECT_EQ(0, memcmp(network_config.address, want, 4));
}

TEST_F(UserParamsTest, UnusedByteZeroLoadsAsTen)
{
    put(142, {0});
    ASSERT_EQ(load_user_parameters(), 0);
    EXPECT_EQ(user_byte22, 10);
    put(142, {7});
    ASSERT_EQ(load_user_parameters(), 0);
    EXPECT_EQ(user_byte22, 7);
}

TEST_F(UserParamsTest, SensorGroup2AbsentForcesIconMenus)
{
    std::ofstream(root + "/uboot/qordavariant") << "sensor_group2_absent\n";
    // The variant must be read before the settings are loaded, since that load applies its effect
    // to the menu style.
    load_device_variant();
    put(136, {0});
    ASSERT_EQ(load_user_parameters(), 0);
    EXPECT_EQ(user_menu_style, 1);
}

TEST_F(UserParamsTest, SaveWritesTheSettingsAndZeroesTheReservedBytes)
{
    // Nonzero bytes are planted first, so the zeros found later must have been written by the
    // save.
    put(120, {0xEE});
    put(138, {0xEE, 0xEE, 0xEE, 0xEE});
    ASSERT_EQ(load_user_parameters(), 0);
    load_gui_parameters(0);
    // The settings screens edit the GUI copies.
    GuiVar_Contrast = 65;
    GuiVar_TimeFormat = 4;
    GuiVar_LanGateway1 = 10;
    GuiVar_LanGateway2 = 0;
    GuiVar_LanGateway3 = 0;
    GuiVar_LanGateway4 = 1;
    GuiVar_TriggerLevel = 0x1FF;  // its low byte is stored

    ASSERT_EQ(save_gui_parameters(), 0);
    EXPECT_EQ(Contrast, 65);
    EXPECT_EQ(TimeFormat, 4);

    const uint8_t* m = sim_eeprom_image();
    EXPECT_EQ(m[120], 0);
    for (int i = 138; i <= 141; ++i)
        EXPECT_EQ(m[i], 0) << i;
    EXPECT_EQ(m[122], 4);
    EXPECT_EQ(m[123], 65);
    EXPECT_EQ(m[126], 1);  // gateway last octet first
    EXPECT_EQ(m[129], 10);
    EXPECT_EQ(m[137], 0xFF);
    // One write of 23 bytes from offset 120 covers the block to offset 142, so no setting is
    // written separately.
    ASSERT_EQ(sim_eeprom_writes().size(), 1u);
    EXPECT_EQ(sim_eeprom_writes()[0].offset, 120);
    EXPECT_EQ(sim_eeprom_writes()[0].length, 23u);
}

TEST_F(UserParamsTest, GuiCopiesCarryTheSettingsAndTheLanguage)
{
    put(121, {3, 2, 40, 25, 15});  // German, format 2, contrast 40, backlight 25, 15 minutes
    ASSERT_EQ(load_user_parameters(), 0);
    load_gui_parameters(0);
    EXPECT_EQ(GuiLib_LanguageIndex, 3);
    EXPECT_EQ(GuiVar_TimeFormat, 2);
    EXPECT_EQ(GuiVar_Contrast, 40);
    EXPECT_EQ(GuiVar_BacklightTime, 25);
    EXPECT_EQ(GuiVar_AutoPowerDown, 15);
    EXPECT_EQ(GuiVar_NetworkPage, 1);
    EXPECT_EQ(GuiVar_LanIp1, lan_address[0]);
    EXPECT_EQ(GuiVar_LanGateway4, lan_gateway[3]);
    // The language chosen on screen goes back with the rest.
    GuiLib_SelectLanguage(5);
    GuiVar_AutoPowerDown = 30;
    ASSERT_EQ(save_gui_parameters(), 0);
    EXPECT_EQ(sim_eeprom_image()[121], 5);
    EXPECT_EQ(sim_eeprom_image()[125], 30);
    // The language index is global; putting it back to 0 keeps the choice made here out of later
    // tests.
    GuiLib_SelectLanguage(0);
}

TEST_F(UserParamsTest, FailedLoadLeavesTheSettingsAsTheyWere)
{
    ASSERT_EQ(load_user_parameters(), 0);
    sim_fault_short_read("/dev/zelm_at25", true);
    // The marker is set after a good load, so it survives only if the failed load copies nothing
    // into the settings.
    Contrast = 77;
    EXPECT_EQ(load_user_parameters(), -1);
    EXPECT_EQ(Contrast, 77);
}

}  // namespace
