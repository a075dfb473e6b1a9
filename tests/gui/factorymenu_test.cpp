// The factory settings screen: the question, NO and YES, on the simulated
// parameter memory.
#include "core/eeprom.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/factorymenu.h"
#include "gui/frame_fixture.h"

namespace {

class FactoryScreen : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(open_eeprom(), 0);
        ASSERT_EQ(load_user_parameters(), 0);
        ASSERT_EQ(load_sensor_parameters(), 0);
        // Settings of the operator's own, stored.
        Contrast = 71;
        AutoPowerDown = 30;
        user_trigger_level = 60;
        ASSERT_EQ(save_user_parameters(), 0);
        sensor_settings.static_filter = 215;
        sensor_settings.dynamic_record_time = 7;
        ASSERT_EQ(save_sensor_parameters(), 0);
        load_gui_parameters(0);
        user_menu_style = 1;
    }
    static std::string image() { return read_file(board_path("/.board/zelm_at25.bin")); }
};

TEST_F(FactoryScreen, QuestionInEveryFilledLanguage)
{
    for (int16_t language = 0; language < 7; ++language) {
        GuiLib_SelectLanguage(language);
        FactoryMenu_CreateMenu();
        GuiLib_UpdateScreen();
        EXPECT_EQ(compare_golden("factory_settings_" + std::to_string(language)), "") << language;
    }
    GuiLib_SelectLanguage(0);
    EXPECT_EQ(nav.menu, FactoryMenu);
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 0);  // NO
    EXPECT_EQ(key_lock, 1u);
}

// The screen opens on NO, drawn on the left; Right moves the highlight to
// the answer on the right, YES, the one that restores.
TEST_F(FactoryScreen, RightMovesToYesOnTheRight)
{
    FactoryMenu_CreateMenu();
    GuiLib_UpdateScreen();
    const int left = dark_pixels(25, 42, 55, 54), right = dark_pixels(73, 42, 103, 54);
    EXPECT_GT(left, right);
    Gui_HandleBtnArrowRightDown();
    GuiLib_UpdateScreen();
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 1);  // YES
    EXPECT_GT(dark_pixels(73, 42, 103, 54), dark_pixels(25, 42, 55, 54));
    EXPECT_LT(dark_pixels(25, 42, 55, 54), left);
}

TEST_F(FactoryScreen, NoSavesNothing)
{
    const std::string before = image();
    FactoryMenu_CreateMenu();
    (void)printed(FactoryMenu_HandleBtnEnter);
    EXPECT_EQ(image(), before);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_SETTINGS);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Factory);
    EXPECT_EQ(GuiVar_Contrast, 71);
}

TEST_F(FactoryScreen, YesWritesTheFactoryBlocks)
{
    FactoryMenu_CreateMenu();
    (void)GuiLib_CursorNextField();
    ASSERT_EQ(GuiLib_ActiveCursorFieldNo, 1);  // YES
    (void)printed(FactoryMenu_HandleBtnEnter);
    EXPECT_EQ(GuiVar_Contrast, 50);
    EXPECT_EQ(GuiVar_AutoPowerDown, 10);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_SETTINGS);
    // What the memory holds now is the factory's.
    Contrast = 0;
    AutoPowerDown = 0;
    sensor_settings = SensorSettings{};
    ASSERT_EQ(load_user_parameters(), 0);
    ASSERT_EQ(load_sensor_parameters(), 0);
    EXPECT_EQ(Contrast, 50);
    EXPECT_EQ(AutoPowerDown, 10);
    EXPECT_EQ(user_trigger_level, 25);
    const SensorSettings stored = sensor_settings;
    load_factory_sensor_parameters();
    EXPECT_EQ(stored.static_filter, sensor_settings.static_filter);
    EXPECT_EQ(stored.dynamic_record_time, sensor_settings.dynamic_record_time);
    EXPECT_NE(stored.static_filter, 215);
}

// From the settings icon menu's factory icon; Right and Left move between
// the answers; F1 goes back without saving.
TEST_F(FactoryScreen, ReachedFromTheSettingsMenuAndLeftWithF1)
{
    const std::string before = image();
    (void)printed(Screen_ShowStartScreen);
    CreateSettingsMenu(Icon_Menu_Factory);
    std::string out = run(key_stroke(0.5, "ENTER") + key_stroke(0.8, "RIGHT") + "1.2 signal INT\n");
    EXPECT_EQ(nav.menu, FactoryMenu) << out;
    EXPECT_EQ(GuiLib_ActiveCursorFieldNo, 1);
    exit_flag = 0;
    out = run(key_stroke(1.5, "LEFT") + key_stroke(1.8, "F1") + "2.2 signal INT\n");
    EXPECT_EQ(iconmenu_type, MENU_TYPE_SETTINGS) << out;
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Factory);
    EXPECT_EQ(image(), before);
}

}  // namespace
