// The hatch test mode's database switch on real database files, and the
// ON-key menu's way into it.
#include "core/eeprom.h"
#include "core/sensorparams.h"
#include "core/userparams.h"
#include "db/db_fixture.h"
#include "db/deviceinfo.h"
#include "display/guilib.h"
#include "gui/IconMenu.h"
#include "gui/brisel_switch.h"
#include "gui/frame_fixture.h"
#include "state/briselstate.h"

namespace {

using dbtest::exec_sql;
using dbtest::make_db;
using dbtest::query_text;

// Gives each test two real database files, the route one open on the shared connection and the
// hatch one waiting. Switch_Mode_Brisel(1) and (0) then move the program between them, and the
// tests compare three things that must agree: the active path, the file the shared handle is
// really open on, and the rows found in each file. The mode flags are plain globals, so they are
// set before each test and cleared after it.
class HatchSwitch : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(open_eeprom(), 0);
        ASSERT_EQ(load_sensor_parameters(), 0);
        // Differs from the 25 that entering the mode sets, so both the change and the return to 40
        // can be seen.
        user_trigger_level = 40;
        Brisel_mode_var = 0;
        briselsurvey = 0;
        dbAccessMode = 0;
        // Neither file gets a tbl_device_information row here; one found there later was written
        // by a switch.
        make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        exec_sql(ROUTE_DB_PATH, "insert into tbl_pc_information values (1, 3, 2, 17, 0, 0, '2026-01-15 08:00:00');");
        make_db(BRISEL_DB_PATH, SQL_BRISEL_TABLES);
        exec_sql(BRISEL_DB_PATH, "insert into tbl_pc_information values (1, 3, 2, 5, 0, 0, '2026-01-15 08:00:00');");
        // The path comes first: db_open_shared is given no file name, only a label, and opens the
        // active path.
        db_set_active_path(ROUTE_DB_PATH);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
    void TearDown() override
    {
        (void)db_close_shared();
        dbAccessMode = 0;
        Brisel_mode_var = 0;
        briselsurvey = 0;
    }
    // The file the shared connection is open on.
    static std::string shared_file()
    {
        // With no shared connection the result is empty, which equals no board path, so a
        // comparison fails instead of crashing.
        if (sharedDbHandle == nullptr)
            return "";
        const char* f = sqlite3_db_filename(sharedDbHandle, "main");
        // SQLite may return null here, and a std::string must not be built from a null pointer.
        return f ? f : "";
    }
    static long rows(const char* path, const char* table)
    {
        return dbtest::query_int(path, std::string("select count(*) from ") + table);
    }
};

TEST_F(HatchSwitch, EnteringAndLeavingSwapTheDatabase)
{
    std::string out = printed([] { Switch_Mode_Brisel(1); });
    EXPECT_EQ(Brisel_mode_var, 1);
    EXPECT_STREQ(activeDbPath, BRISEL_DB_PATH);
    EXPECT_EQ(shared_file(), board_path(BRISEL_DB_PATH));
    // The hatch variant of the device row, and the survey columns.
    EXPECT_EQ(rows(BRISEL_DB_PATH, "tbl_device_information"), 1);
    // Counts the two column names in the table's schema, so "2" means both are present; one
    // missing column would give "1".
    EXPECT_EQ(query_text(BRISEL_DB_PATH,
                         "select count(*) from pragma_table_info('tbl_survey') where name in "
                         "('datetimeEnd', 'uid')"),
              "2");
    // Still 0: entering wrote the device row to the hatch file alone. This also makes the 1
    // expected after leaving the work of the switch back.
    EXPECT_EQ(rows(ROUTE_DB_PATH, "tbl_device_information"), 0);
    // The mode's settings, and its main menu on icon 60.
    EXPECT_EQ(user_trigger_level, 25);
    EXPECT_EQ(sensor_settings.static_record_time, 0);
    EXPECT_EQ(sensor_settings.static_mixer, 0);
    EXPECT_EQ(sensor_settings.static_filter, 211);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(nav.smenu, IconSMenu);

    // Any nonzero value would do; it makes the reset to 0 on leaving visible.
    briselsurvey = 2;
    out = printed([] { Switch_Mode_Brisel(0); });
    EXPECT_EQ(Brisel_mode_var, 0);
    EXPECT_EQ(briselsurvey, 0);
    EXPECT_STREQ(activeDbPath, ROUTE_DB_PATH);
    EXPECT_EQ(shared_file(), board_path(ROUTE_DB_PATH));
    EXPECT_EQ(rows(ROUTE_DB_PATH, "tbl_device_information"), 1);
    EXPECT_EQ(nav.menu, SensorUSMenu);
}

// Leaving reloads the stored sensor settings: the values set on entry are
// gone.
TEST_F(HatchSwitch, AfterLeavingTheStoredSettingsApply)
{
    // A copy by value, taken before the switch overwrites the global settings.
    const SensorSettings stored = sensor_settings;
    (void)printed([] { Switch_Mode_Brisel(1); });
    (void)printed([] { Switch_Mode_Brisel(0); });
    EXPECT_EQ(user_trigger_level, 40);
    EXPECT_EQ(sensor_settings.static_record_time, stored.static_record_time);
    EXPECT_EQ(sensor_settings.static_mixer, stored.static_mixer);
    EXPECT_EQ(sensor_settings.static_filter, stored.static_filter);
    // Keeps the filter check meaningful: were the stored filter already 211, it would pass even if
    // leaving restored nothing.
    EXPECT_NE(stored.static_filter, 211);
}

TEST_F(HatchSwitch, LeavingOnATankTestInstrumentReopensTheTankTestDatabase)
{
    ASSERT_TRUE(sim_setting("device_variant", "tank_test"));
    // Applies the setting just made; the variant decides which database leaving goes back to.
    load_device_variant();
    (void)db_close_shared();
    make_db(TANKTEST_DB_PATH, SQL_TANKTEST_TABLES);
    db_set_active_path(TANKTEST_DB_PATH);
    ASSERT_EQ(db_open_shared("test"), 0);
    (void)printed([] { Switch_Mode_Brisel(1); });
    // Proves the tank test file was really left; otherwise the checks after leaving would pass
    // with no switch at all.
    ASSERT_STREQ(activeDbPath, BRISEL_DB_PATH);
    (void)printed([] { Switch_Mode_Brisel(0); });
    EXPECT_STREQ(activeDbPath, TANKTEST_DB_PATH);
    EXPECT_EQ(shared_file(), board_path(TANKTEST_DB_PATH));
    // The variant outlives the test and this fixture's TearDown does not reset it, so it is put
    // back here for the tests that follow.
    ASSERT_TRUE(sim_setting("device_variant", ""));
    load_device_variant();
}

TEST_F(HatchSwitch, EnteringWhileLentOpensNoSharedConnection)
{
    (void)db_close_shared();
    // Set with the shared handle already closed: the switch must still change the active path, yet
    // leave the handle null.
    dbAccessMode = 2;
    (void)printed([] { Switch_Mode_Brisel(1); });
    EXPECT_STREQ(activeDbPath, BRISEL_DB_PATH);
    EXPECT_EQ(sharedDbHandle, nullptr);
    // The device row is written through a connection of its own.
    EXPECT_EQ(rows(BRISEL_DB_PATH, "tbl_device_information"), 1);
}

TEST_F(HatchSwitch, Icon60WithTheModeOnShowsTheHatchMainMenuAgain)
{
    (void)printed([] { Switch_Mode_Brisel(1); });
    // Only the navigation state and the picture are changed, not the mode, so the second call has
    // to build the menu again and must not toggle the mode off.
    nav.menu = SensorUSMenu;
    nav.smenu = StatiqueSMenu;
    GuiLib_ClearDisplay();
    (void)printed([] { Switch_Mode_Brisel(1); });
    EXPECT_EQ(Brisel_mode_var, 1);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_STREQ(activeDbPath, BRISEL_DB_PATH);
}

// F1 in the mode: the main menu stays, the settings go back to it.
TEST_F(HatchSwitch, F1InTheModeKeepsTheMainMenu)
{
    user_menu_style = 1;
    Screen_ShowStartScreen();
    (void)printed([] { Switch_Mode_Brisel(1); });
    ASSERT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    // The mode's icons 43, 59, 81, 80; cursor 60 is none of them.
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_setting2);
    (void)printed(Exit_icon_menu);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(nav.smenu, IconSMenu);
    // One level deeper than the main menu: F1 from here must land on the main menu with the cursor
    // on the settings icon.
    CreateSettingsMenu(Icon_Menu_Return);
    (void)printed(Exit_icon_menu);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_setting2);
    (void)printed([] { Switch_Mode_Brisel(0); });
    // The same menu and the same key with the mode off, as the contrast: now F1 closes the menu.
    CreateMainMenu(Icon_Menu_setting2);
    (void)printed(Exit_icon_menu);
    EXPECT_EQ(nav.menu, SensorUSMenu);  // outside the mode: back to the screen underneath
    EXPECT_NE(nav.smenu, IconSMenu);
}

// The ON key of a hatch-test instrument opens its menu on icon 60 in the
// mode; Enter there switches, icon 84 switches back.
TEST_F(HatchSwitch, OnKeyMenuEntersAndLeavesTheMode)
{
    ASSERT_TRUE(sim_setting("device_variant", "hatch_test"));
    load_device_variant();
    user_menu_style = 1;
    Screen_ShowStartScreen();
    // ON opens the menu, RIGHT moves to the entry and ENTER switches; the second ON opens the menu
    // again, now with the mode on, to show where its cursor starts. INT at 1.5 s ends the run.
    std::string out = run(key_stroke(0.5, "ON") + key_stroke(0.7, "RIGHT") + key_stroke(0.9, "ENTER") +
                          key_stroke(1.2, "ON") + "1.5 signal INT\n");
    EXPECT_EQ(Brisel_mode_var, 1) << out;
    EXPECT_EQ(iconmenu_type, MENU_TYPE_ON_KEY);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Brisel);
    // Cleared so that the main loop can run a second time; the board clock goes on, which is why
    // the next strokes start at 2.0 s.
    exit_flag = 0;
    // From icon 60 one step left reaches icon 84, and ENTER there leaves the mode.
    out = run(key_stroke(2.0, "LEFT") + key_stroke(2.2, "ENTER") + "2.5 signal INT\n");
    EXPECT_EQ(Brisel_mode_var, 0) << out;
    EXPECT_STREQ(activeDbPath, ROUTE_DB_PATH);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    ASSERT_TRUE(sim_setting("device_variant", ""));
    load_device_variant();
}

}  // namespace
