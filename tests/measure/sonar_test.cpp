// The sonar and no-sensor screens: the distance of the converter value,
// both unit structures through the unit variable, the hold, and the
// no-sensor screen's keys.
#include "measure/sensor_screen_fixture.h"

#include "measure/sonar.h"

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

}  // namespace
