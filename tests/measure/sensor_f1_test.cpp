// F1 on the sensor screens to the next sensor: a sensor on socket 2 or 3
// takes it through the detection's redirect where the screen's rule says
// so, else the internal sensor or nothing; the external temperature's way
// back to a survey waits for the survey's screen.
#include "measure/sensor_screen_fixture.h"

#include "core/process.h"
#include "gui/IconMenu.h"
#include "measure/exttemp.h"
#include "measure/internaltemp_screen.h"
#include "measure/rpm_screen.h"
#include "measure/sonar.h"

namespace {

class SensorF1 : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0D02");
    }
};

TEST_F(SensorF1, GoesToTheSocketTheScreensRuleNames)
{
    struct Case {
        const char* name;
        const char* variant;
        const char* socket2;  // preset, or "off"
        const char* socket3;
        ScreenHandler open, f1;
        MenuId menu;  // the screen after F1
        uint32_t channel;  // the external screen's channel after F1
        uint32_t key_lock;  // set where the screen leaves with the key lock
    } cases[] = {
        {"speed, both sockets: socket 2 first", "", "humidity", "zintar5", RpmMenu_CreateMenu,
         RpmMenu_HandleBtnFunction1, HumidityMenu, 2, 1},
        {"speed, socket 3 alone", "", "off", "zintar5", RpmMenu_CreateMenu, RpmMenu_HandleBtnFunction1, TriggerMenu, 3,
         1},
        {"no sensor, socket 2", "", "humidity", "off", NoSensor_CreateMenu, NoSensor_HandleBtnFunction1, HumidityMenu,
         2, 1},
        {"no sensor, socket 3", "", "off", "zintar5", NoSensor_CreateMenu, NoSensor_HandleBtnFunction1, TriggerMenu, 3,
         1},
        {"no sensor, none", "", "off", "off", NoSensor_CreateMenu, NoSensor_HandleBtnFunction1, NoSensorMenu, 1, 0},
        {"external temperature on socket 2", "", "thermocouple", "zintar5", [] { ExternalTemp_CreateMenu(2); },
         ExternalTemp_HandleBtnFunction1Down, TriggerMenu, 3, 0},
        {"sonar on socket 2", "", "sonar", "zintar5", [] { Sonar_CreateMenu(2); }, Sonar_HandleBtnFunction1,
         TriggerMenu, 3, 1},
        {"lubrication, internal temperature, socket 2", "lubrication", "humidity", "off", InternalTemp_CreateMenu,
         InternalTemp_HandleBtnFunction1Down, HumidityMenu, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variant(c.variant);
        Screens_Reset();
        extdetect_reset();
        plug(2, c.socket2);
        plug(3, c.socket3);
        cycle();
        key_lock = 0;
        (void)printed(c.open);
        (void)printed(c.f1);
        EXPECT_EQ(nav.menu, c.menu);
        EXPECT_EQ(external_sensor_channel, c.channel);
        EXPECT_EQ(key_lock, c.key_lock);
        (void)stop_all_events();
    }
}

// On the lubrication instrument without a sensor on socket 2 F1 leaves the
// internal temperature screen for the main menu; the read-out stops.
TEST_F(SensorF1, TheLubricationInstrumentsTemperatureScreenGoesToTheMainMenu)
{
    variant("lubrication");
    (void)printed(InternalTemp_CreateMenu);
    ASSERT_TRUE(sim_event_slot_running(EVENT_TEMPERATURE));
    std::string out = printed(InternalTemp_HandleBtnFunction1Down);
    EXPECT_TRUE(has(out, "InternalTemp_HandleBtnFunction1Down survey_active: 0\n")) << out;
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_FALSE(sim_event_slot_running(EVENT_TEMPERATURE));
}

// In a survey the way back belongs to the survey's screen: while it is
// not part of the program, the external temperature screen and the
// lubrication instrument's temperature screen stay and keep reading.
TEST_F(SensorF1, TheWayBackToASurveyWaitsForTheSurveysScreen)
{
    plug(2, "thermocouple");
    cycle();
    in_survey_at_point();
    (void)printed([] { ExternalTemp_CreateMenu(2); });
    std::string out = printed(ExternalTemp_HandleBtnFunction1Down);
    EXPECT_TRUE(has(out, "returing back to survey with measurement.\n")) << out;
    EXPECT_EQ(nav.menu, static_cast<MenuId>(ExtTempMenu));
    EXPECT_TRUE(sim_event_slot_running(EVENT_TEMPERATURE));

    variant("lubrication");
    (void)printed(InternalTemp_CreateMenu);
    (void)printed(InternalTemp_HandleBtnFunction1Down);
    EXPECT_EQ(nav.menu, static_cast<MenuId>(TempMenu));
    EXPECT_TRUE(sim_event_slot_running(EVENT_TEMPERATURE));
}

}  // namespace
