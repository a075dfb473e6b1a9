// The detection's plans carried out on the screens: the unknown-sensor
// notice, the redirect to the ultrasound screen of a socket, leaving, the
// status display inside the detection cycle, the channel key and the icon
// menus' stop.
#include "measure/extsensor_fixture.h"

#include "core/sensorparams.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/dds.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/volume.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"
#include "measure/extredirect.h"
#include "measure/sensorus.h"
#include "measure/sensorus_keys.h"

namespace {

// The sockets' fixture with the ultrasound screen's chain and the screens
// at power-on, the status display in the cycle.
class ExtRedirectTest : public ExtSensorTest {
protected:
    void SetUp() override
    {
        ExtSensorTest::SetUp();
        sim_set_reference_volts(5.0);
        ASSERT_EQ(dds_fpgamap(), 0);
        Screens_Reset();
        sensor_settings.static_record_time = 0;
        sensorus_standard_amp = 40;
        extdetect_display_status = ExternalDetection_DisplaySensorStatus;
    }

    void TearDown() override
    {
        extdetect_display_status = nullptr;
        ExtSensorTest::TearDown();
    }

    // One detection cycle with its status display, 200 ms after the last.
    static void status_cycle()
    {
        board_sleep_us(EXTDETECT_PERIOD_MS * 1000);
        ExternalDetection_MeasureChannels();
    }
    // The display as structure s alone draws it.
    static std::string picture_of(uint16_t s)
    {
        GuiLib_PresentStructure(s, -1, 1);
        return image_pbm();
    }
};

TEST_F(ExtRedirectTest, UnknownSensorsOnSocket2GetTheNotice)
{
    for (const char* preset : {"thermocouple", "dba"}) {
        SCOPED_TRACE(preset);
        extdetect_reset();
        SensorUS_CreateMenu(1, 0);
        plug(2, preset);
        const std::string out = printed([] { status_cycle(); });
        EXPECT_TRUE(has(out, "ERROR: ExternalDetection_RedirectMenuChannel : unknown sensor \n")) << out;
        EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
        EXPECT_FALSE(sim_event_slot_running(EVENT_DETECTION));
        const std::string shown = image_pbm();
        EXPECT_EQ(shown, picture_of(GuiStruct_UnknownSensor));
        plug(2, "off");
    }
}

TEST_F(ExtRedirectTest, SmartUltrasoundSensorOpensItsSocketNamedInTheChannelBar)
{
    SensorUS_CreateMenu(1, 0);
    plug(2, "orvask7");
    const std::string out = printed([] { status_cycle(); });
    EXPECT_TRUE(has(out, "ExternalDetection_ExitExternalMenu: SensorUS_ExitMenu.\n"));
    EXPECT_EQ(sensorus_current_channel, 2);
    EXPECT_EQ(external_sensor_channel, 2u);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(sensorus_channel_bar, 3);
    EXPECT_STREQ(resistor_sensor2.name, "Orvask7");
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    // The socket's box is inverted in the channel bar, the internal one not.
    EXPECT_GT(dark_pixels(0, 18, 4, 25), 20);
    EXPECT_LT(dark_pixels(0, 10, 4, 17), 20);

    // Pulled: the internal sensor at 50 dB.
    sensorus_standard_amp = 10;
    plug(2, "off");
    status_cycle();
    EXPECT_EQ(sensorus_current_channel, 1);
    EXPECT_EQ(external_sensor_channel, 1u);
    EXPECT_EQ(sensorus_standard_amp, 50);
    EXPECT_EQ(sensorus_channel_bar, 0);
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
}

TEST_F(ExtRedirectTest, NothingHappensOnAnUnchangedSocket)
{
    SensorUS_CreateMenu(1, 0);
    const std::string out = printed([] {
        status_cycle();
        status_cycle();
    });
    EXPECT_FALSE(has(out, "ExternalDetection_ExitExternalMenu"));
    EXPECT_EQ(sensorus_current_channel, 1);
}

TEST_F(ExtRedirectTest, LubricationSurveyOnlyRedraws)
{
    SensorUS_CreateMenu(1, 0);
    tallowin_survey_active = 1;
    plug(2, "orvask7");
    const std::string out = printed([] { status_cycle(); });
    EXPECT_FALSE(has(out, "ExternalDetection_ExitExternalMenu"));
    EXPECT_EQ(sensorus_current_channel, 1);
    tallowin_survey_active = 0;
}

TEST_F(ExtRedirectTest, IconMenuStopsTheDetection)
{
    SensorUS_CreateMenu(1, 0);
    ASSERT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    IconMenu_CreateMenu(1, 50, user_menu_style);
    EXPECT_FALSE(sim_event_slot_running(EVENT_DETECTION));
}

TEST_F(ExtRedirectTest, NotAllowedPictureOfCreateMenuKeepsTheDetectionRunning)
{
    // An accelerometer is not measured on socket 2: picture 85, no read-out,
    // and the detection goes on so that the right screen follows.
    resistor_sensor2.type = 128;
    sensor2_active = 1;
    SensorUS_CreateMenu(2, 0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
}

TEST_F(ExtRedirectTest, ChannelKeyFromSocket2GoesToSocket3ThroughTheRedirect)
{
    plug(3, "gorvel4");
    status_cycle();
    ASSERT_EQ(sensor3_active, 1u);
    old_sensor3_active = 1;
    resistor_sensor2.type = 38;
    sensor2_active = 1;
    SensorUS_CreateMenu(2, 0);
    ASSERT_EQ(sensorus_current_channel, 2);
    SwitchSensor();
    EXPECT_EQ(external_sensor_channel, 3u);
    EXPECT_EQ(sensorus_current_channel, 3);
    EXPECT_EQ(key_lock, 1u);
}

TEST_F(ExtRedirectTest, ChannelKeyStopsTheDetectionBeforeTheNextScreen)
{
    // From socket 3 back to the internal sensor: the detection was stopped
    // first and started again by the internal screen.
    resistor_sensor3.type = 22;
    sensor3_active = 1;
    SensorUS_CreateMenu(3, 0);
    ExternalDetection_Stop();
    SwitchSensor_FromChannel();
    EXPECT_EQ(sensorus_current_channel, 1);
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    // Channel 1: the internal temperature screen, whose detection runs.
    SwitchSensor();
    EXPECT_EQ(nav.menu, static_cast<MenuId>(TempMenu));
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
}

TEST_F(ExtRedirectTest, OlderF1HandlerActsOnTheF1Glyph)
{
    // The channel glyph: the next sensor, as the channel key.
    setVolume(50);
    resistor_sensor2.type = 38;
    sensor2_active = 1;
    SensorUS_CreateMenu(2, 0);
    IconFunctionDisplay[0] = FKEY_SWITCH_SENSOR;
    SensorUS_HandleBtnFunction1();
    EXPECT_EQ(sensorus_current_channel, 1);
    EXPECT_EQ(GetVolume(), VOLUME_DEFAULT);
    // The way back to the survey ends the read-out for the survey screen.
    IconFunctionDisplay[0] = FKEY_BACK_TO_SURVEY;
    SensorUS_HandleBtnFunction1();
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
}

// A lubrication instrument measures only its lubrication sensor on
// socket 2; the redirect of another ultrasound sensor there opens the same
// screen again, which then shows the socket's picture instead of
// redirecting without end.
TEST_F(ExtRedirectTest, LubricationInstrumentShowsThePictureForAnotherUltrasoundSensor)
{
    variant("lubrication");
    plug(2, "kembli5");
    ExternalDetection_MeasureSockets();
    ASSERT_EQ(sensor2_active, 1u);
    ASSERT_EQ(resistor_sensor2.type, 32);
    const std::string out = printed([] { SensorUS_CreateMenu(2, 0); });
    const std::string line = "CreateMenu: no unctra5 connected! \n";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;  // the screen opened again once
    EXPECT_EQ(image_pbm(), picture_of(GuiStruct_SensorNotOnSocket2));
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
}

TEST_F(ExtRedirectTest, TriggerChannelIsTheRedirectsChannel)
{
    external_sensor_channel = 3;
    EXPECT_EQ(ExternalDetection_TriggerChannel(), 3);
    external_sensor_channel = 1;
}

}  // namespace
