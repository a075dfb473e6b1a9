// Steps of the start-up, in this process, on the simulated board.
#include "app/qordaapp.h"

#include "board/sim/sim.h"
#include "display/language.h"
#include "gui_vars.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs single start-up steps and checks what they leave behind: files under a test root, shell
// commands recorded by the simulated board, printed messages and global status values. SetUp
// resets the simulation before choosing the root and clears network_config, the global that
// setup_networking reads. The network tests prepare command results first, run the set-up, then
// compare network_status with the text in GuiVar_NetworkStatus. The variant flags are also
// process-wide and follow the file present at the last load.
class StartupSteps : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        root = test_root("steps");
        sim_set_root(root);
        network_config = NetworkConfig{};
    }
};

TEST_F(StartupSteps, LockFileHoldsThePidInTenCharacters)
{
    ASSERT_EQ(createlockfile(), 0);
    char want[16];
    // The pid is padded on the left with spaces, so a four-digit pid is preceded by six of them.
    snprintf(want, sizeof want, "%10d", static_cast<int>(getpid()));
    std::string lock = read_file(root + "/var/lock/qordaapp.pid");
    EXPECT_EQ(lock, want);
    EXPECT_EQ(lock.size(), 10u);
    // Not an exclusive lock: a second start truncates it and writes again.
    ASSERT_EQ(createlockfile(), 0);
    EXPECT_EQ(read_file(root + "/var/lock/qordaapp.pid"), want);
}

TEST_F(StartupSteps, FirstInformationFileHoldsZerosButFirmwareAndPid)
{
    // The step prints the version and the file name, so capturing has to start before the call.
    testing::internal::CaptureStdout();
    ASSERT_EQ(createInfoFile(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Version 20375 - 210628.1816\ncreateInfoFile: infoname /var/lock/qordaappInfo.xml created\n");
    std::string want = "<DeviceInformation version=\"2\">\r\n<InfoVersion>101</InfoVersion>\r\n"
                       "<KernelVersion>0</KernelVersion>\r\n<FpgaVersion>0</FpgaVersion>\r\n"
                       "<UBootVersion>0</UBootVersion>\r\n<FirmwareVersion>20375</FirmwareVersion>\r\n"
                       "<PcbIssue>0</PcbIssue>\r\n<PcbNr>0</PcbNr>\r\n<EqNr>0</EqNr>\r\n"
                       "<SerialNr>0</SerialNr>\r\n<ProcesID>" +
        std::to_string(getpid()) + "</ProcesID>\r\n</DeviceInformation>\r\n";
    EXPECT_EQ(read_file(root + "/var/lock/qordaappInfo.xml"), want);
}

TEST_F(StartupSteps, SerialNumberIsBitsEightToThirtyNineOfTheIdentityCode)
{
    board_identity_code = 0x12F1234567ABull;  // code >> 8 = 0x12F1234567, low 32 bits 0xF1234567
    ASSERT_EQ(createInfoFile(), 0);
    // The code is global, and the first information file is expected to show serial number 0, so
    // it is put back once the file is written.
    board_identity_code = 0;
    std::string info = read_file(root + "/var/lock/qordaappInfo.xml");
    // The serial number is printed as a signed 32-bit value: 0xF1234567 has its top bit set and
    // appears as -249346713.
    EXPECT_NE(info.find("<SerialNr>" + std::to_string(static_cast<int32_t>(0xF1234567u)) + "</SerialNr>\r\n"),
              std::string::npos);
}

TEST_F(StartupSteps, LanSetUpUsesTwoHexDigitsForTheMacByte)
{
    // The last byte of the IP address is also the last byte of the MAC: 107 becomes 6b, and 5
    // needs its leading zero to give 05.
    struct Case {
        uint8_t last;
        const char* mac;
    } cases[] = {{107, "ifconfig eth0 hw ether 00:00:00:00:00:6b"},
                 {5, "ifconfig eth0 hw ether 00:00:00:00:00:05"},
                 {255, "ifconfig eth0 hw ether 00:00:00:00:00:ff"}};
    for (const Case& c : cases) {
        // Resetting inside the loop empties the recorded commands, so each case sees only its own
        // four.
        sim_reset();
        network_config = NetworkConfig{true, {192, 168, 1, c.last}, {192, 168, 1, 1}};
        testing::internal::CaptureStdout();
        setup_networking();
        std::string out = testing::internal::GetCapturedStdout();
        const auto& cmds = sim_commands();
        // A fatal check, because the lines below index the list up to 3.
        ASSERT_EQ(cmds.size(), 4u);
        EXPECT_EQ(cmds[0], "ifconfig usb0 192.168.200.1 up");
        EXPECT_EQ(cmds[1], c.mac);
        EXPECT_EQ(cmds[2], "ifconfig eth0 192.168.1." + std::to_string(c.last) + " up");
        EXPECT_EQ(cmds[3], "route add default gateway 192.168.1.1");
        EXPECT_NE(out.find("setup_networking: Added default gateway 192.168.1.1\n"), std::string::npos);
        EXPECT_EQ(network_status, 0);
        EXPECT_STREQ(GuiVar_NetworkStatus, "running");
    }
}

TEST_F(StartupSteps, NetworkFailuresArePrintedAndSetTheStatus)
{
    // Results are chosen by how a command begins. The MAC and the address command share "ifconfig
    // eth0", so the next word, hw or 10, tells them apart.
    sim_command_status("ifconfig eth0 hw", 256);
    sim_command_status("ifconfig eth0 10", 512);
    sim_command_status("route", 256);
    network_config = NetworkConfig{true, {10, 0, 0, 9}, {10, 0, 0, 1}};
    testing::internal::CaptureStdout();
    setup_networking();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("setup_networking: setting up LAN network 10.0.0.9\n"), std::string::npos);
    EXPECT_NE(out.find("setup_networking: ETH network MAC setup error 256\n"), std::string::npos);
    EXPECT_NE(out.find("setup_networking: ETH network setup error 512\n"), std::string::npos);
    EXPECT_NE(out.find("setup_networking: default gateway setup error 256\n"), std::string::npos);
    // All three steps run and print their errors, but the status keeps the 512 of the address
    // command, not the 256 of the MAC or the route.
    EXPECT_EQ(network_status, 512);
    EXPECT_STREQ(GuiVar_NetworkStatus, "error 512");
}

// The status text of the LAN set-up in the chosen language, for the LAN
// switched on and off.
TEST_F(StartupSteps, NetworkStatusTextIsInTheChosenLanguage)
{
    struct Case {
        bool lan;
        int status;
        int16_t language;
        // In the last row the hex escape ends at e4, since u is not a hex digit, so the text is
        // the single byte 0xE4 between l and uft.
        const char* text;
    } cases[] = {
        {false, 0, 0, "off"},         {false, 0, 3, "aus"},     {false, 256, 0, "error 256"},
        {true, 512, 2, "erreur 512"}, {true, 0, 3, "l\xe4uft"},  // Windows-1252, the font's encoding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sim_reset();
        // The command that decides the status depends on the switch: setting the address with the
        // LAN on, taking eth0 down with it off.
        if (c.status != 0)
            sim_command_status(c.lan ? "ifconfig eth0 10" : "ifconfig eth0 down", c.status);
        network_config = NetworkConfig{c.lan, {10, 0, 0, 9}, {10, 0, 0, 1}};
        GuiLib_SelectLanguage(c.language);
        // Old text is planted so that a set-up that wrote nothing would fail the comparison.
        snprintf(GuiVar_NetworkStatus, sizeof GuiVar_NetworkStatus, "stale");
        testing::internal::CaptureStdout();
        setup_networking();
        (void)testing::internal::GetCapturedStdout();
        EXPECT_EQ(network_status, c.status);
        EXPECT_STREQ(GuiVar_NetworkStatus, c.text);
    }
    // The language is process-wide, so later tests need it back at 0.
    GuiLib_SelectLanguage(0);
}

TEST_F(StartupSteps, DeviceVariantFlagsComeFromTheBootPartition)
{
    // Without the file the load leaves the flag unset.
    load_device_variant();
    EXPECT_FALSE(hasDeviceVariant(DeviceVariant::HatchTestMode));
    // The file holds one word per line; an unknown word is skipped and does not disturb the known
    // ones.
    write_file(root + "/uboot/qordavariant", "hatch_test\ntank_test\nunknown_word\n");
    load_device_variant();
    EXPECT_TRUE(hasDeviceVariant(DeviceVariant::HatchTestMode));
    EXPECT_TRUE(hasDeviceVariant(DeviceVariant::TankTest));
    EXPECT_FALSE(hasDeviceVariant(DeviceVariant::LubricationInstrument));
    // The flags stay in memory after the file is gone, so a second load is needed to clear them
    // for later tests.
    unlink((root + "/uboot/qordavariant").c_str());
    load_device_variant();
}

}  // namespace
