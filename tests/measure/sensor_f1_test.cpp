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
#include "measure/sensorus.h"
#include "measure/sensorus_keys.h"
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

// The channel key: the lubrication instrument's short variant, the row of
// the internal sensor's channel and the rows of the speed and temperature
// screens (which only a channel outside 1 to 3 reaches).
TEST_F(SensorF1, TheChannelKeysRows)
{
    struct Case {
        const char* name;
        const char* variant;
        const char* socket2;
        const char* socket3;
        ScreenHandler open;
        int32_t channel;  // the measuring channel when the key comes
        MenuId menu;  // the screen after it
        uint8_t smenu;  // the main menu is shown over the screen left (IconSMenu)
    } cases[] = {
        {"lubrication, temperature, socket 2", "lubrication", "humidity", "off", InternalTemp_CreateMenu, 1,
         HumidityMenu, StatiqueSMenu},
        {"lubrication, temperature, none", "lubrication", "off", "off", InternalTemp_CreateMenu, 1, TempMenu,
         IconSMenu},
        {"lubrication, ultrasound", "lubrication", "off", "off", [] { SensorUS_CreateMenu(1, 0); }, 1, TempMenu,
         StatiqueSMenu},
        {"lubrication, speed", "lubrication", "off", "off", RpmMenu_CreateMenu, 1, RpmMenu, IconSMenu},
        {"channel 1", "", "off", "off", [] { SensorUS_CreateMenu(1, 0); }, 1, TempMenu, StatiqueSMenu},
        {"speed, socket 2", "", "humidity", "zintar5", RpmMenu_CreateMenu, 0, HumidityMenu, StatiqueSMenu},
        {"speed, socket 3", "", "off", "zintar5", RpmMenu_CreateMenu, 0, TriggerMenu, StatiqueSMenu},
        {"speed, none", "", "off", "off", RpmMenu_CreateMenu, 0, SensorUSMenu, StatiqueSMenu},
        {"temperature", "", "off", "off", InternalTemp_CreateMenu, 0, RpmMenu, StatiqueSMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variant(c.variant);
        Screens_Reset();
        extdetect_reset();
        plug(2, c.socket2);
        plug(3, c.socket3);
        cycle();
        (void)printed(c.open);
        sensorus_current_channel = c.channel;
        (void)printed(SwitchSensor);
        EXPECT_EQ(nav.menu, c.menu);
        if (c.menu != TriggerMenu) {
            EXPECT_EQ(nav.smenu, c.smenu);
        }
        (void)stop_all_events();
    }
    sensorus_current_channel = 1;
}

// The measurement screen without a channel opens the internal sensor's
// screen: the ultrasound screen, or the internal temperature screen on an
// instrument without an internal ultrasound sensor.
TEST_F(SensorF1, WithoutAChannelTheInternalSensorsScreenOpens)
{
    struct Case {
        const char* variant;
        MenuId menu;
    } cases[] = {{"", SensorUSMenu}, {"no_internal_sensor", TempMenu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        variant(c.variant);
        Screens_Reset();
        (void)printed([] { SensorUS_CreateMenu(0, 0); });
        EXPECT_EQ(nav.menu, c.menu);
        EXPECT_EQ(nav.smenu, StatiqueSMenu);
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

// In a survey the external temperature screen's F1, and the lubrication
// instrument's temperature screen's, lead back to the survey point.
TEST_F(SensorF1, TheWayBackToASurveyOpensTheSurveyScreen)
{
    plug(2, "thermocouple");
    cycle();
    in_survey_at_point();
    (void)printed([] { ExternalTemp_CreateMenu(2); });
    std::string out = printed(ExternalTemp_HandleBtnFunction1Down);
    EXPECT_TRUE(has(out, "returing back to survey with measurement.\n")) << out;
    EXPECT_EQ(nav.menu, SurveyMenu);

    variant("lubrication");
    (void)printed(InternalTemp_CreateMenu);
    (void)printed(InternalTemp_HandleBtnFunction1Down);
    EXPECT_EQ(nav.menu, SurveyMenu);
}

}  // namespace
