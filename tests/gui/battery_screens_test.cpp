// The raw battery screen and the battery learning screen with its logger,
// on the simulated gauge and the timer on virtual time.
#include "board/sim/sim.h"
#include "core/battery.h"
#include "core/event.h"
#include "core/exitflag.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/battery.h"
#include "gui/frame_fixture.h"
#include "gui/lowbattery.h"
#include "gui/statusbar.h"
#include "gui/systeminfo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

class BatteryScreens : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(ds2438_open(), 0);
        user_menu_style = 1;
        exit_flag = 0;
        exit_reason = 0;
        gauge("5.00", "0", "21.5");
    }
    void TearDown() override
    {
        BatteryScreens_Reset();
        (void)ds2438_close();
        exit_flag = 0;
        exit_reason = 0;
    }
    static void gauge(const char* volts, const char* amps, const char* celsius = nullptr)
    {
        ASSERT_TRUE(sim_setting("battery_voltage", volts));
        ASSERT_TRUE(sim_setting("battery_voltage2", volts));
        ASSERT_TRUE(sim_setting("battery_current", amps));
        if (celsius) {
            ASSERT_TRUE(sim_setting("battery_temperature", celsius));
        }
    }
    static void key(void (*dispatcher)()) { (void)printed(dispatcher); }
    static bool pixel(int x, int y) { return (GuiDisplayBuffer[(y / 8) * 128 + x] >> (y % 8)) & 1; }
    static std::string curve() { return read_file(board_path(BATTERY_CURVE_FILE)); }
    void learning()
    {
        BatteryLearning_CreateMenu();
        ASSERT_EQ(nav.menu, BatteryLearningMenu);
    }
};

TEST_F(BatteryScreens, CapacityByTheThresholdsOfTheCurrentsSign)
{
    struct Case {
        const char* amps;
        float volts;
        int level;
    } cases[] = {
        {"-0.1", 4.72f, 0},  {"-0.1", 5.15f, 100}, {"-0.1", 4.935f, 50}, {"-0.1", 4.9f, 41}, {"-0.1", 4.5f, 0},
        {"-0.1", 5.5f, 100}, {"0", 4.87f, 0},      {"0", 5.30f, 100},    {"0", 5.085f, 50},  {"0", 4.85f, 0},
    };
    for (const Case& c : cases) {
        gauge("5.0", c.amps);
        (void)printed([] { (void)ds2438_read_measurements(0); });
        EXPECT_EQ(CalculateCapacity(c.volts), c.level) << c.amps << " A, " << c.volts << " V";
    }
}

TEST_F(BatteryScreens, TheCellAlternatesEverySecondTickWhileTheSwitchSucceeds)
{
    (void)printed(BatteryMenu_CreateMenu);
    ASSERT_EQ(nav.menu, RawBatteryMenu);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
    std::vector<int> cells;
    for (int i = 0; i < 6; ++i) {
        (void)printed(RawBattery_CheckBattery);
        cells.push_back(RawBattery_MeasuredCell());
    }
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 2, 1, 1, 2}));
    EXPECT_NEAR(GuiVar_Battery_FloatVoltage, 5.00f, 1e-5);
    EXPECT_NEAR(GuiVar_Battery_FloatTemp, 21.5f, 1e-5);
    // A switch the pack does not take is tried again on the next tick.
    ASSERT_TRUE(sim_setting("battery_write_status", "-205"));
    cells.clear();
    std::string out;
    for (int i = 0; i < 3; ++i) {
        out += printed(RawBattery_CheckBattery);
        cells.push_back(RawBattery_MeasuredCell());
    }
    EXPECT_EQ(cells, (std::vector<int>{2, 1, 2}));  // counted once, then a switch every tick
    EXPECT_EQ(count_of(out, "Switch cell not OK\n"), 2) << out;
}

TEST_F(BatteryScreens, LevelsPowerAndASilentGauge)
{
    // The gauge converts its second input while page 0 bit 3 is set (the
    // switch to cell 1).
    ASSERT_TRUE(sim_setting("battery_voltage", "5.15"));
    ASSERT_TRUE(sim_setting("battery_voltage2", "4.94"));
    ASSERT_TRUE(sim_setting("battery_current", "-0.00222"));  // register -1
    (void)printed([] { (void)ds2438_read_measurements(0); });
    (void)printed(BatteryMenu_CreateMenu);
    for (int i = 0; i < 4; ++i)  // cells 1, 2, 2, then 1 on the second input
        (void)printed(RawBattery_CheckBattery);
    const uint8_t low = std::min(GuiVar_BatteryCell1Level, GuiVar_BatteryCell2Level);
    const uint8_t high = std::max(GuiVar_BatteryCell1Level, GuiVar_BatteryCell2Level);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(low, 51);  // 4.94 V + 1 / 4096
    EXPECT_NEAR(GuiVar_Battery_FloatCurrent, -1.0f / 450.56f, 1e-6);
    const float power = GuiVar_Battery_Power;
    EXPECT_LT(power, 0.0f);
    EXPECT_EQ(compare_golden("raw_battery"), "");
    // The gauge stops answering: the values on show stay.
    ASSERT_TRUE(sim_setting("battery_status", "-202"));
    const float volts = GuiVar_Battery_FloatVoltage;
    const uint8_t c1 = GuiVar_BatteryCell1Level, c2 = GuiVar_BatteryCell2Level;
    for (int i = 0; i < 4; ++i)
        (void)printed(RawBattery_CheckBattery);
    EXPECT_EQ(GuiVar_Battery_FloatVoltage, volts);
    EXPECT_EQ(GuiVar_BatteryCell1Level, c1);
    EXPECT_EQ(GuiVar_BatteryCell2Level, c2);
    EXPECT_EQ(GuiVar_Battery_Power, power);
}

TEST_F(BatteryScreens, AFallingLevelClearsTheHigherSegments)
{
    (void)printed(BatteryMenu_CreateMenu);
    RawBattery_DrawLevel(1, 100);
    EXPECT_TRUE(pixel(40, 26));
    EXPECT_TRUE(pixel(40, 52));
    RawBattery_DrawLevel(1, 30);
    EXPECT_FALSE(pixel(40, 26));
    EXPECT_FALSE(pixel(40, 36));
    EXPECT_FALSE(pixel(40, 44));
    EXPECT_TRUE(pixel(40, 52));
    EXPECT_FALSE(pixel(88, 52)) << "cell 2 untouched";
}

TEST_F(BatteryScreens, LeavingGivesSlotZeroBackToTheStatusLine)
{
    struct Case {
        void (*dispatcher)();
        MenuId menu;
    } cases[] = {
        {Gui_HandleBtnFuction1Down, SensorUSMenu},
        {Gui_HandleBtnEnterDown, SensorUSMenu},
        {Gui_HandleBtnArrowLeftDown, SystemInfo2Screen},
    };
    for (const Case& c : cases) {
        nav.preview_menu = SensorUSMenu;
        (void)printed(BatteryMenu_CreateMenu);
        key(c.dispatcher);
        EXPECT_EQ(nav.menu, c.menu);
        EXPECT_EQ(event_callback(EVENT_STATUS_LINE), StatusBar_UpdateEvent);
    }
    // The main menu does not hold the battery entry: its first entry.
    nav.preview_menu = SensorUSMenu;
    (void)printed(BatteryMenu_CreateMenu);
    key(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(iconmenu_selected, 0);
    // From Battery Info, Right.
    (void)printed(SystemInfo_CreateBatteryScreen);
    key(Gui_HandleBtnArrowRightDown);
    EXPECT_EQ(nav.menu, RawBatteryMenu);
    // ExitCurrentMenu too.
    (void)printed(ExitCurrentMenu);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), StatusBar_UpdateEvent);
}

TEST_F(BatteryScreens, FactoryDatabaseCopyAndItsFailure)
{
    write_file(board_path("/home/static.db"), "in use");
    (void)printed(BatteryMenu_CreateMenu);
    set_return_menu(SensorUSMenu, StatiqueSMenu);
    // No factory copy: the error, the box that says so and closes back to
    // the screen, and nothing else changes.
    std::string out = printed(Gui_HandleBtnFuction2Down);
    EXPECT_TRUE(has(out, "RawBattery_HandleBtnFunction2: Error restoring factory static db (")) << out;
    EXPECT_EQ(read_file(board_path("/home/static.db")), "in use");
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Factory database");
    EXPECT_STREQ(GuiVar_InfoScreenLine4, "not restored!");
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(RawBatteryMenu));
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
    (void)printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, RawBatteryMenu);
    // With it.
    write_file(board_path("/home/static.db.factory"), "factory");
    out = printed(Gui_HandleBtnFuction2Down);
    EXPECT_TRUE(has(out, "RawBattery_HandleBtnFunction2: putting factory static database.\n")) << out;
    EXPECT_EQ(read_file(board_path("/home/static.db")), "factory");
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(RawBatteryMenu));
    EXPECT_TRUE(has(sim_commands().back(), "cp /home/static.db.factory /home/static.db"));
}

TEST_F(BatteryScreens, ChargerPagesWrittenAndTheTickRunsOn)
{
    (void)printed(BatteryMenu_CreateMenu);
    key(Gui_HandleBtnFuction3Down);
    EXPECT_TRUE(std::count(sim_gauge_requests().begin(), sim_gauge_requests().end(), DS2438_WRITE_PAGE) > 0);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
    EXPECT_EQ(nav.menu, RawBatteryMenu);
}

// The guard every third tick: a low pack shows the low picture at the 21st
// low check and comes back to the raw battery screen.
TEST_F(BatteryScreens, LowPackOnTheRawScreenComesBackToIt)
{
    gauge("4.70", "-0.1");
    (void)printed([] { (void)ds2438_read_measurements(0); });
    LowBattery_Reset();
    (void)printed(BatteryMenu_CreateMenu);  // the status line's guard once: check 1
    const std::string out = run("61.5 set battery_voltage 6.85\n61.5 set battery_voltage2 6.85\n70 signal INT\n");
    EXPECT_EQ(count_of(out, "Created low battery menu.\n"), 1) << out;
    EXPECT_EQ(nav.menu, RawBatteryMenu);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
}

TEST_F(BatteryScreens, FunctionTwoStartsAndStopsTheLogger)
{
    learning();
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_BACK);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_LOGGER_START);
    key(Gui_HandleBtnFuction2Down);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_LOGGER_STOP);
    EXPECT_EQ(battery_logger_running, 1);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), Read_battery_condition);
    key(Gui_HandleBtnFuction2Down);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_LOGGER_START);
    EXPECT_EQ(battery_logger_running, 0);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), StatusBar_UpdateEvent);
}

TEST_F(BatteryScreens, LoggerWritesALineEachMinuteButNotForASilentGauge)
{
    learning();
    key(Gui_HandleBtnFuction2Down);
    struct stat st {};
    ASSERT_EQ(stat(board_path(BATTERY_CURVE_FILE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Minutes 1 and 2 read; minute 3 the gauge is silent; minute 4 again.
    const std::string out = run("150 set battery_status -202\n200 set battery_status 0\n"
                                "200 set battery_voltage 4.9\n250 signal INT\n");
    EXPECT_EQ(count_of(out, "Read_battery_condition: Could not read battery status.\n"), 1) << out;
    EXPECT_EQ(curve(), "1,5.000000,21.500000\r\n2,5.000000,21.500000\r\n3,4.900000,21.500000\r\n");
    EXPECT_EQ(GuiVar_BatteryLearningMinutes, 3);
    EXPECT_NEAR(GuiVar_BatteryLearningVoltage, 4.9f, 1e-5);
    EXPECT_EQ(nav.menu, BatteryLearningMenu);
    // Starting again empties the file.
    key(Gui_HandleBtnFuction2Down);
    key(Gui_HandleBtnFuction2Down);
    EXPECT_EQ(curve(), "");
}

TEST_F(BatteryScreens, ALowPackKeepsTheLearningRunAnEmptyOneEndsIt)
{
    gauge("4.70", "-0.1");
    learning();
    key(Gui_HandleBtnFuction2Down);
    std::string out = run("1805 signal INT\n");
    EXPECT_EQ(nav.menu, BatteryLearningMenu);
    EXPECT_EQ(battery_logger_running, 1);
    EXPECT_EQ(BatteryLearning_Lines(), 30);
    EXPECT_EQ(count_of(out, "Created low battery menu."), 0) << out;
    // Below 4.60 V: the file closed, the empty picture, exit code 3.
    const size_t size = curve().size();
    gauge("4.59", "0");
    exit_flag = 0;
    uint32_t code = 0;
    out = run("1900 signal INT\n", &code);
    // The main loop ends by itself at the next minute's line, with the
    // code the program's end shows the empty-battery farewell for.
    EXPECT_EQ(code, static_cast<uint32_t>(EXIT_BATTERY_EMPTY));
    EXPECT_LE(sim_now_us(), 1861000000u);
    EXPECT_EQ(exit_reason, static_cast<uint32_t>(EXIT_BATTERY_EMPTY));
    EXPECT_EQ(nav.menu, LowBatteryMenu);
    EXPECT_EQ(battery_logger_running, 0);
    EXPECT_EQ(curve().size(), size);
    EXPECT_EQ(compare_golden("low_battery_80"), "");
}

TEST_F(BatteryScreens, WithoutItsFileTheLoggerDoesNotStart)
{
    ASSERT_EQ(mkdir(board_path(BATTERY_CURVE_FILE).c_str(), 0755), 0);
    ASSERT_EQ(start_event(EVENT_STATUS_LINE, STATUSBAR_PERIOD_MS, 0, StatusBar_UpdateEvent), 0);
    learning();
    const std::string out = printed(Gui_HandleBtnFuction2Down);
    EXPECT_TRUE(has(out, "BatterieLearningCurve: could not create infoname /home/qordaBatcurve.cvs\n")) << out;
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_LOGGER_START);
    EXPECT_EQ(battery_logger_running, 0);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), StatusBar_UpdateEvent);
}

TEST_F(BatteryScreens, LeavingTheLearningScreenStopsTheLogger)
{
    for (bool by_f1 : {true, false}) {
        learning();
        key(Gui_HandleBtnFuction2Down);
        ASSERT_EQ(battery_logger_running, 1);
        if (by_f1) {
            key(Gui_HandleBtnFuction1Down);
            EXPECT_EQ(nav.menu, RawBatteryMenu);
            EXPECT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
        } else {
            (void)printed(ExitCurrentMenu);
            EXPECT_EQ(event_callback(EVENT_STATUS_LINE), StatusBar_UpdateEvent);
        }
        EXPECT_EQ(battery_logger_running, 0);
        const std::string before = curve();
        (void)printed(Read_battery_condition);  // a stray tick writes into no file
        EXPECT_EQ(curve(), before);
    }
}

// The status line's tick after the raw battery screen is left, on the
// board clock: the first three seconds after the leave, then every three.
TEST_F(BatteryScreens, LeavingGivesTheStatusLineItsThreeSecondPeriod)
{
    static std::vector<std::pair<uint64_t, size_t>> samples;  // board time, gauge requests
    static uint64_t left_at;
    samples.clear();
    left_at = 0;
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { BatteryMenu_CreateMenu(); });
    (void)start_event(EVENT_TEMPERATURE, 10, 0, [] {
        if (left_at == 0 && nav.menu == SystemInfo2Screen)
            left_at = sim_now_us();
        samples.emplace_back(sim_now_us(), sim_gauge_requests().size());
    });
    const std::string out = run(key_stroke(1.0, "LEFT") + "11.5 signal INT\n");
    ASSERT_GT(left_at, 0u) << out << samples.size() << " " << nav.menu;
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), StatusBar_UpdateEvent);
    EXPECT_EQ(sim_event_slot_period_us(EVENT_STATUS_LINE), STATUSBAR_PERIOD_MS * 1000u);
    // The times the gauge was asked after the leave (Battery Info's own
    // reading at the leave left out).
    std::vector<uint64_t> ticks;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i].first > left_at + 100000 && samples[i].second != samples[i - 1].second)
            ticks.push_back(samples[i].first - left_at);
    ASSERT_EQ(ticks.size(), 3u);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(static_cast<double>(ticks[i]), 3e6 * static_cast<double>(i + 1), 20000.0) << i;
}

// The leave-and-re-create pair on the raw battery screen: the slot goes
// back to the status line while the box is on show, and the screen comes
// back with its own tick.
TEST_F(BatteryScreens, TheInfoScreenPairLeavesAndRecreatesTheRawBatteryScreen)
{
    InfoScreen_Reset();
    (void)printed(BatteryMenu_CreateMenu);
    ASSERT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
    (void)printed(InfoScreen_ExitPreviousMenu);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), StatusBar_UpdateEvent);
    InfoScreen_CreateMessageMenu("", "", "", "", "", "", 1);
    ASSERT_EQ(nav.menu, InfoMenu);
    (void)printed(InfoScreen_BackToOldMenu);
    EXPECT_EQ(nav.menu, RawBatteryMenu);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_RawBattery);
}

// Icon 34, whichever menu holds it, opens the raw battery screen.
TEST_F(BatteryScreens, TheBatteryIconOpensTheRawBatteryScreen)
{
    nav.menu = nav.preview_menu = SensorUSMenu;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_QORDA, 1);
    iconmenu_layout.icons[iconmenu_selected] = Icon_Menu_battery;
    ASSERT_EQ(IconMenu_SelectedEntry(), 34);
    key(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, RawBatteryMenu);
    EXPECT_EQ(event_callback(EVENT_STATUS_LINE), RawBattery_CheckBattery);
    EXPECT_EQ(sim_event_slot_period_us(EVENT_STATUS_LINE), 1000000u);
}

}  // namespace
