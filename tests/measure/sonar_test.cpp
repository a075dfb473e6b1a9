// The sonar and no-sensor screens: the distance of the converter value,
// both unit structures through the unit variable, the hold, and the
// no-sensor screen's keys.
#include "measure/sensor_screen_fixture.h"

#include "core/deviceblock.h"
#include "measure/sonar.h"
#include "measure/trigger.h"
#include "support/covered_screen.h"

#include <sstream>

namespace {

TEST(SonarDistance, OfTheConverterValue)
{
    EXPECT_EQ(sonar_distance_of_raw(32767), 12953);  // 5.0 V
    EXPECT_EQ(sonar_distance_of_raw(0), 0);
    EXPECT_EQ(sonar_distance_of_raw(-100), 0);  // a negative value shows 0, not a wrapped one
    EXPECT_EQ(sonar_distance_of_raw(-32768), 0);
}

class SonarScreen : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0D01");
        plug(2, "sonar");
        cycle();
    }
    void TearDown() override
    {
        GuiVar_Sonar_Unit = 0;
        SensorScreenTest::TearDown();
    }
    static void open()
    {
        (void)printed([] { Sonar_CreateMenu(2); });
    }
    static void read_out()
    {
        (void)printed([] { ReadSonar(); });
    }
};

TEST_F(SonarScreen, ShowsTheDistanceEverySecondInEitherUnit)
{
    scenario("dc_input 0x01 5.0\n");
    open();
    EXPECT_EQ(nav.menu, static_cast<MenuId>(SonarMenu));
    EXPECT_EQ(nav.preview_menu, static_cast<MenuId>(SonarMenu));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_SONAR), 1000000u);
    read_out();
    EXPECT_EQ(GuiVar_Sonar_Distance, 12953);
    // The unit's structure follows the variable: "m", then "inch".
    const int metre = dark_pixels(103, 33, 127, 40);
    GuiVar_Sonar_Unit = 1;
    GuiLib_PresentStructure(GuiStruct_SonarScreen, 0, 1);
    const int inch = dark_pixels(103, 33, 127, 40);
    EXPECT_GT(metre, 0);
    EXPECT_GT(inch, metre);
    EXPECT_EQ(rows("tbl_tran_measur_ultrabasic"), 0);
}

TEST_F(SonarScreen, HoldFreezesTheDistanceAndF1GoesToTheInternalSensor)
{
    scenario("dc_input 0x01 2.5\n");
    open();
    read_out();
    const uint16_t shown = GuiVar_Sonar_Distance;
    Sonar_HandleBtnMeasureDown();
    scenario("dc_input 0x01 4.0\n");
    read_out();
    EXPECT_EQ(GuiVar_Sonar_Distance, shown);
    (void)printed([] { Sonar_HandleBtnFunction1(); });
    EXPECT_FALSE(sim_event_slot_running(EVENT_SONAR));
    EXPECT_EQ(nav.menu, static_cast<MenuId>(SensorUSMenu));
}

TEST_F(SonarScreen, TheNoSensorScreenIgnoresF1WithoutASensorAndEnterGoesToTheMainMenu)
{
    plug(2, "off");
    cycle();
    (void)printed([] { EXPECT_TRUE(Screen_Open(NoSensorMenu, 0)); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(NoSensorMenu));
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_NoSensor);
    (void)printed([] { NoSensor_HandleBtnFunction1(); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(NoSensorMenu));
    (void)printed([] { NoSensor_HandleBtnEnter(); });
    EXPECT_EQ(nav.smenu, IconSMenu);
}

// The rows of every measurement table of the route database.
long measurement_rows()
{
    const std::string names = dbtest::query_text(
        ROUTE_DB_PATH, "select group_concat(name, ' ') from sqlite_master where type = 'table' and "
                       "name like 'tbl_tran_measur%'");
    std::istringstream in(names);
    std::string name, sql = "select 0";
    while (in >> name)
        sql += " + (select count(*) from " + name + ")";
    return dbtest::query_int(ROUTE_DB_PATH, sql);
}

// Save on the sonar, trigger and no-sensor screens stores nothing, even at a
// survey's point, and leaves the screen on show; on the internal
// temperature screen it saves the reading.
TEST_F(SonarScreen, SaveOnTheSonarTriggerAndNoSensorScreensStoresNothing)
{
    scenario("dc_input 0x01 2.5\n");
    struct Case {
        const char* what;
        MenuId menu;
        int64_t channel;
    } const cases[] = {
        {"sonar", SonarMenu, 2},
        {"trigger", TriggerMenu, 3},
        {"no sensor", NoSensorMenu, 0},
    };
    ASSERT_GT(dbtest::query_int(ROUTE_DB_PATH, "select count(*) from sqlite_master where name like 'tbl_tran_measur%'"),
              5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)printed([&c] { EXPECT_TRUE(Screen_Open(c.menu, c.channel)); });
        if (c.menu == SonarMenu)
            read_out();
        in_survey_at_point();
        const int32_t measurements = statistics_measurements;
        (void)printed(Gui_HandleBtnSaveDown);
        EXPECT_EQ(measurement_rows(), 0);
        EXPECT_EQ(statistics_measurements, measurements);
        EXPECT_EQ(nav.menu, c.menu);
        survey_active = 0;
        (void)stop_all_events();
    }
    // The same key on a measuring screen saves its reading.
    (void)printed([] { EXPECT_TRUE(Screen_Open(TempMenu, 1)); });
    in_survey_at_point();
    const std::string out = printed(Gui_HandleBtnSaveDown);
    survey_active = 0;
    EXPECT_TRUE(has(out, "InternalTemp_HandleBtnMemSave: current int temp softid 0x0903")) << out;
}

}  // namespace

namespace {

// The no-sensor screen comes back as it was after the low-battery picture,
// the detection running again, and Enter on it goes to the main menu.
TEST_F(SonarScreen, TheLowBatteryPictureGivesTheNoSensorScreenBack)
{
    (void)printed([] { EXPECT_TRUE(Screen_Open(NoSensorMenu, 0)); });
    GuiLib_RefreshScreen();
    const CoveredPanels p = cover_with_low_battery_picture();
    EXPECT_NE(p.covered, p.before);
    EXPECT_EQ(p.after, p.before);
    EXPECT_EQ(nav.menu, static_cast<MenuId>(NoSensorMenu));
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    (void)printed([] { NoSensor_HandleBtnEnter(); });
    EXPECT_EQ(nav.smenu, static_cast<SMenuId>(IconSMenu));
}

}  // namespace
