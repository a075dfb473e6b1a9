// The system information chain by its keys, with the simulated battery
// gauge, the "/home" storage and the sockets' channel records.
#include "board/sim/sim.h"
#include "core/battery.h"
#include "core/boardvariant.h"
#include "core/ds2431.h"
#include "core/process.h"
#include "core/deviceblock.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/guivar.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/frame_fixture.h"
#include "gui/systeminfo.h"
#include "state/channels.h"
#include "measure/extredirect.h"

#include <cstring>

namespace {

// Opens the system information screens, sends them keys through the Gui_HandleBtn dispatchers and
// checks where navigation lands and which values the screens show. Most tests plant a state first,
// either simulator settings, the variant file or the sensor globals, then create a screen and read
// back nav.menu, the GuiVar fields and the drawn structure. Navigation, the variant and the sensor
// records are global, so the order of planting and creating matters: a screen shows what was there
// when it was created or redrawn. The fixture opens the battery gauge before each test, and clears
// the sensors after it.
class SystemInfo : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A failed assertion here makes GoogleTest skip the test body, so no test runs without an
        // open gauge; TearDown still runs.
        ASSERT_EQ(ds2438_open(), 0);
        // Style 1 selects the icon menus. Tests that need the text menu pass 0 as the last
        // argument of IconMenu_CreateMenu instead of changing this.
        user_menu_style = 1;
    }
    void TearDown() override
    {
        (void)ds2438_close();
        // The sensor flags and records are globals that outlive a test. Without this reset, a
        // sensor plugged in by one test would show up on the next test's sensor screen.
        sensor2_active = sensor3_active = 0;
        resistor_sensor2 = ResistorSensor{};
        resistor_sensor3 = ResistorSensor{};
    }
    // The flags take effect only when the file is loaded, so both steps belong together. A screen
    // or menu created before this call keeps the layout of the earlier variant.
    static void variant(const char* flags)
    {
        write_file(board_path("/uboot/qordavariant"), flags);
        load_device_variant();
    }
    // Runs the dispatcher inside printed() and drops the captured text. A test that cares about
    // the output calls printed() itself.
    static void key(void (*dispatcher)()) { (void)printed(dispatcher); }
};

TEST_F(SystemInfo, TheChainsKeys)
{
    // Each row creates a screen, presses one key and names the screen expected next. Followed by
    // Down, the chain is 1, 2, 3, 3Bis, 4 and then the sensor screen, where Down stays. Production
    // information is a side branch: Right on the hardware screen enters it and Left returns there,
    // while Up goes to screen 4.
    struct Case {
        void (*open)();
        void (*dispatcher)();
        MenuId expected;
    } cases[] = {
        {SystemInfo_Open, Gui_HandleBtnArrowUpDown, SystemInfo1Screen},
        {SystemInfo_Open, Gui_HandleBtnArrowDownDown, SystemInfo2Screen},
        {SystemInfo_CreateBatteryScreen, Gui_HandleBtnArrowUpDown, SystemInfo1Screen},
        {SystemInfo_CreateBatteryScreen, Gui_HandleBtnArrowDownDown, SystemInfo3Screen},
        {SystemInfo_CreateHardwareScreen, Gui_HandleBtnArrowUpDown, SystemInfo2Screen},
        {SystemInfo_CreateHardwareScreen, Gui_HandleBtnArrowDownDown, SystemInfo3BisScreen},
        {SystemInfo_CreateHardwareScreen, Gui_HandleBtnArrowRightDown, ProductionInfoScreen},
        {SystemInfo_CreateSoftwareScreen, Gui_HandleBtnArrowUpDown, SystemInfo3Screen},
        {SystemInfo_CreateSoftwareScreen, Gui_HandleBtnArrowDownDown, SystemInfo4Screen},
        {SystemInfo_CreateScreen4, Gui_HandleBtnArrowUpDown, SystemInfo3BisScreen},
        {SystemInfo_CreateScreen4, Gui_HandleBtnArrowDownDown, SystemInfoScreen},
        {SystemInfo_CreateSensorScreen, Gui_HandleBtnArrowUpDown, SystemInfo4Screen},
        {SystemInfo_CreateSensorScreen, Gui_HandleBtnArrowDownDown, SystemInfoScreen},
        {SystemInfo_CreateProductionScreen, Gui_HandleBtnArrowUpDown, SystemInfo4Screen},
        {SystemInfo_CreateProductionScreen, Gui_HandleBtnArrowLeftDown, SystemInfo3Screen},
        {SystemInfo_CreateProductionScreen, Gui_HandleBtnFuction3Down, ProductionInfoScreen},
        {SystemInfo_CreateProductionScreen, Gui_HandleBtnEnterDown, ProductionInfoScreen},
    };
    for (const Case& c : cases) {
        c.open();
        // Taken before the key, because the dispatcher overwrites nav.menu and a failure message
        // should name the starting screen.
        const MenuId from = nav.menu;
        key(c.dispatcher);
        EXPECT_EQ(nav.menu, c.expected) << "from " << from;
        // These screens have no field to edit, so no cursor field may be active after the key,
        // whichever way it led.
        EXPECT_EQ(GuiLib_ActiveCursorFieldNo, -1);
    }
    // Down on the sensor screen changes nothing on it.
    SystemInfo_CreateSensorScreen();
    const uint16_t structure = GuiLib_CurrentStructure;
    // Checking the menu alone would not tell a handled key from an ignored one, so the output is
    // searched for the dispatcher's "unhandled" line as well.
    EXPECT_EQ(printed([] { Gui_HandleBtnArrowDownDown(); }).find("unhandled"), std::string::npos);
    EXPECT_EQ(GuiLib_CurrentStructure, structure);
}

TEST_F(SystemInfo, EnterAndTheFunctionKeysOpenTheMainMenuOnSystemInfo)
{
    for (void (*create)() :
         {SystemInfo_Open, SystemInfo_CreateBatteryScreen, SystemInfo_CreateHardwareScreen,
          SystemInfo_CreateSoftwareScreen, SystemInfo_CreateScreen4, SystemInfo_CreateSensorScreen}) {
        for (void (*k)() : {Gui_HandleBtnEnterDown, Gui_HandleBtnFuction1Down, Gui_HandleBtnFuction2Down,
                            Gui_HandleBtnFuction3Down}) {
            // Created afresh for each of the 24 pairs of screen and key, because the key before
            // has already left for the main menu.
            create();
            // Records the information screen as the one the menu is laid over.
            nav.preview_menu = nav.menu;
            key(k);
            EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
            EXPECT_EQ(nav.smenu, IconSMenu);
            EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_QORDA);
        }
    }
}

TEST_F(SystemInfo, TheMainMenuOpensTheChain)
{
    // Navigation is put back to the ultrasound screen before each way into the chain, because the
    // Enter before it moved nav.menu to SystemInfo1Screen and a key that did nothing would
    // otherwise pass.
    nav.menu = nav.preview_menu = SensorUSMenu;
    nav.smenu = StatiqueSMenu;
    // The last argument picks the menu's form: 1 draws icons, where Enter goes by the selected
    // entry, and 0 draws text lines, where it goes by the active scroll line.
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_QORDA, 1);
    key(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, SystemInfo1Screen);
    nav.menu = nav.preview_menu = SensorUSMenu;
    nav.smenu = StatiqueSMenu;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_QORDA, 0);
    ASSERT_EQ(GuiLib_ScrollActiveLine, 2);
    key(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, SystemInfo1Screen);
    EXPECT_EQ(GuiVar_SoftwareVersion, 20375u);
    EXPECT_STREQ(GuiVar_BuildText, "210628.1816");
    // NavigateMenu on the main menu's line 1.
    nav.menu = MainMenu;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_setting2, 0);
    nav.menu = MainMenu;
    (void)GuiLib_ScrollToLine(1);
    (void)printed(NavigateMenu);
    EXPECT_EQ(nav.menu, SystemInfo1Screen);
    // The lubrication instrument's main menu: its line 4.
    variant("lubrication\n");
    nav.menu = nav.preview_menu = SensorUSMenu;
    nav.smenu = StatiqueSMenu;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_setting2, 0);
    (void)GuiLib_ScrollToLine(4);
    key(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, SystemInfo1Screen);
}

TEST_F(SystemInfo, BatteryInfoFromTheGaugeKeepsItsValuesWhenTheGaugeIsSilent)
{
    ASSERT_TRUE(sim_setting("battery_id", "250000001"));
    ASSERT_TRUE(sim_setting("battery_capacity", "2200"));
    ASSERT_TRUE(sim_setting("battery_page", "6 0x03 0x04 0 0 0 0 0 0"));
    ASSERT_TRUE(sim_setting("battery_voltage", "5.00"));
    ASSERT_TRUE(sim_setting("battery_current", "-0.2"));
    // The guard takes its limits by the current of the reading before.
    (void)printed([] { (void)ds2438_read_measurements(0); });
    (void)printed(SystemInfo_CreateBatteryScreen);
    EXPECT_EQ(nav.menu, SystemInfo2Screen);
    EXPECT_EQ(GuiVar_BatteryNr, 250000001u);
    EXPECT_EQ(GuiVar_BatteryCapacity, 2200u);
    EXPECT_EQ(GuiVar_BatteryCycles, 7u);
    EXPECT_GT(GuiVar_BatteryLoad, 0u);
    // The exact load is not fixed by the test, only that it is above zero; the value is kept so
    // the silent gauge can be compared with it.
    const uint32_t load = GuiVar_BatteryLoad;
    EXPECT_EQ(compare_golden("system_info_battery"), "");
    // The gauge stops answering: the screen shows the last reading.
    ASSERT_TRUE(sim_setting("battery_status", "-202"));
    // The number changes along with the failure status. If a reading still got through, the screen
    // would show 1 instead of 250000001, so the old number proves that the values were kept.
    ASSERT_TRUE(sim_setting("battery_id", "1"));
    (void)printed(SystemInfo_CreateBatteryScreen);
    EXPECT_EQ(nav.menu, SystemInfo2Screen);
    EXPECT_EQ(GuiVar_BatteryNr, 250000001u);
    EXPECT_EQ(GuiVar_BatteryCapacity, 2200u);
    EXPECT_EQ(GuiVar_BatteryCycles, 7u);
    EXPECT_EQ(GuiVar_BatteryLoad, load);
}

TEST_F(SystemInfo, DatabaseInfoShowsTheUsageOfHome)
{
    // Usage is the used share in percent: 1000 MiB with 250 MiB free leaves 750 used, hence 75.
    // The 8 TiB row needs sizes far beyond 32 bits. The last row repeats the 75 percent sizes with
    // a failing query and must give 0.
    struct Case {
        int64_t total, free;
        bool fails;
        uint16_t usage;
    } cases[] = {
        {1000LL << 20, 1000LL << 20, false, 0}, {1000LL << 20, 250LL << 20, false, 75}, {1000LL << 20, 0, false, 100},
        {8LL << 40, 4LL << 40, false, 50},      {1000LL << 20, 250LL << 20, true, 0},
    };
    for (const Case& c : cases) {
        sim_set_home_total_bytes(c.total);
        sim_set_home_free_bytes(c.free);
        sim_set_home_stat_fails(c.fails);
        SystemInfo_CreateScreen4();
        EXPECT_EQ(nav.menu, SystemInfo4Screen);
        EXPECT_EQ(GuiVar_DbUsage, c.usage) << c.total << " " << c.free << " " << c.fails;
        EXPECT_EQ(GuiVar_DbStaticCount + GuiVar_DbDynamicCount + GuiVar_DbOthersCount, 0);
        EXPECT_STREQ(GuiVar_DbMemoryText, "Internal");
    }
    // The helper takes total, then free. A total of zero must give 0 and not a division by zero.
    EXPECT_EQ(SystemInfo_UsagePercent(0, 0), 0);
    // Everything is used here, and multiplying that by 100 would overflow 64 bits, so the
    // percentage has to be worked out another way.
    EXPECT_EQ(SystemInfo_UsagePercent(UINT64_MAX, 0), 100);
    // More free than total would wrap around in an unsigned subtraction; the result is held at 0.
    EXPECT_EQ(SystemInfo_UsagePercent(10, 20), 0);
}

TEST_F(SystemInfo, SensorScreenByTheSensorGroups)
{
    sensor2_active = 1;
    snprintf(resistor_sensor2.name, sizeof resistor_sensor2.name, "%s", "Sonvek52");
    // Serial 0 stands for a sensor without a number, which the screen shows as "--".
    resistor_sensor2.serial = 0;
    sensor3_active = 1;
    snprintf(resistor_sensor3.name, sizeof resistor_sensor3.name, "%s", "Orvask5");
    resistor_sensor3.serial = 41235;
    struct Case {
        const char* variant;
        // Only the variant with both sensor groups gets the two-sensor layout; lacking either
        // group, or being the lubrication instrument, gives the single one. Sensor 2 is shown in
        // all four cases.
        uint16_t structure;
    } cases[] = {
        {"", GuiStruct_ExtSensorInfoTwo},
        {"sensor_group1_absent\n", GuiStruct_ExtSensorInfo},
        {"sensor_group2_absent\n", GuiStruct_ExtSensorInfo},
        {"lubrication\n", GuiStruct_ExtSensorInfo},
    };
    for (const Case& c : cases) {
        variant(c.variant);
        // Emptied so that the name checked below must come from this round's drawing.
        guivar_set_text(GuiVar_Sensor3Name, "");
        SystemInfo_CreateScreen4();
        key(Gui_HandleBtnArrowDownDown);
        EXPECT_EQ(nav.menu, SystemInfoScreen);
        EXPECT_EQ(GuiLib_CurrentStructure, c.structure) << c.variant;
        EXPECT_STREQ(GuiVar_Sensor2Name, "Sonvek52");
        EXPECT_STREQ(GuiVar_Sensor2Serial, "--");
        if (c.structure == GuiStruct_ExtSensorInfoTwo) {
            EXPECT_STREQ(GuiVar_Sensor3Name, "Orvask5");
            EXPECT_STREQ(GuiVar_Sensor3Serial, "41235");
            EXPECT_EQ(compare_golden("system_info_sensors"), "");
        }
    }
    // The sensor leaves socket 2: the detection's report redraws the screen.
    variant("");
    SystemInfo_CreateSensorScreen();
    // Only the flag is cleared; the name and serial stay in resistor_sensor2. The blank fields
    // below therefore show that the redraw goes by the flag.
    sensor2_active = 0;
    const ScreenRecord* shown = screen_of(nav.menu);
    ASSERT_NE(shown, nullptr);
    // A screen record may carry no redraw function, so the test stops here before calling through
    // a null pointer.
    ASSERT_NE(shown->redraw, nullptr);
    shown->redraw();
    EXPECT_STREQ(GuiVar_Sensor2Name, "");
    // Empty and not "--": an empty socket is told apart from a sensor without a serial number.
    EXPECT_STREQ(GuiVar_Sensor2Serial, "");
}

// The detection's change report on the sensor screen: the sensor that
// arrived on socket 2 is shown, the screen stays.
TEST_F(SystemInfo, TheDetectionsReportRedrawsTheSensorScreen)
{
    variant("sensor_group2_absent\n");
    SystemInfo_CreateSensorScreen();
    EXPECT_STREQ(GuiVar_Sensor2Name, "");
    // The sensor arrives after the screen was drawn, so its name can only appear through the
    // report's redraw.
    sensor2_active = 1;
    snprintf(resistor_sensor2.name, sizeof resistor_sensor2.name, "%s", "Tempvek");
    resistor_sensor2.serial = 7001;
    (void)printed(ExternalDetection_DisplaySensorStatus);
    EXPECT_EQ(nav.menu, SystemInfoScreen);
    EXPECT_STREQ(GuiVar_Sensor2Name, "Tempvek");
    EXPECT_STREQ(GuiVar_Sensor2Serial, "7001");
}

// Hardware Info shows the board's identity memory as start-up read it: the
// PCB issue and, as the board identifier, bits 8 to 39 of the identity code
// (the serial number between the family byte and the CRC).
TEST_F(SystemInfo, HardwareInfoShowsTheIdentityMemorysIssueAndSerialNumber)
{
    // In the second row, dropping the low byte 2D of 0x7E0000FEDCBA982D and keeping the next 32
    // bits gives 0xFEDCBA98. Its top bit is set, so the number must be kept unsigned.
    struct Case {
        const char* code;  // nullptr: the simulated board's own
        const char* issue;
        uint32_t board_id;
        uint8_t pcb_issue;
    } cases[] = {
        {nullptr, nullptr, 0x01A2B3C4u, 3},
        {"0x7E0000FEDCBA982D", "7", 0xFEDCBA98u, 7},
    };
    for (const Case& c : cases) {
        if (c.code) {
            // Set before the memory is read, because the screen shows the values stored by
            // read_board_identity and does not read the memory itself.
            ASSERT_TRUE(sim_setting("identity_code", c.code));
            ASSERT_TRUE(sim_setting("identity_pcb_issue", c.issue));
        }
        ASSERT_EQ(ds2431_open(), 0);
        (void)printed(read_board_identity);
        (void)ds2431_close();
        SystemInfo_CreateHardwareScreen();
        EXPECT_EQ(nav.menu, SystemInfo3Screen);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_HardwareInfo);
        EXPECT_EQ(GuiVar_BoardId, c.board_id) << (c.code ? c.code : "sim");
        EXPECT_EQ(GuiVar_PcbIssue, c.pcb_issue) << (c.code ? c.code : "sim");
    }
}

}  // namespace
