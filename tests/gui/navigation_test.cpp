// The return logic: leave routines, the way back to a recorded screen and
// the menu tracer.
#include "display/language.h"
#include "display/structure.h"
#include "core/userparams.h"
#include "gui/IconMenu.h"
#include "gui/notices.h"
#include "gui/frame_fixture.h"
#include "gui/screen_table.h"
#include "measure/sensorus.h"

namespace {

using Navigation = FrameTest;

// Drives the screen-to-screen logic through the shared nav state and compares the printed lines
// and the resulting screen. The fixture tests record a return screen with set_return_menu, place
// nav.menu by hand, run a leave or back routine, then read nav, the notice texts and the icon
// menu. The plain TESTs at the end have no fixture, so they reset nav and capture the output
// themselves. Globals outside nav, such as the menu style, the trace level and the language, must
// be put back by the test that changes them.
TEST_F(Navigation, LeavingTheLowBatteryScreenKeepsTheRecordedReturnScreen)
{
    set_return_menu(InvalidPCB, 4);
    nav.menu = LowBatteryMenu;
    std::string out = printed(ExitCurrentMenu);
    // The exact match also shows that the usual "exiting" line is absent: the routine gives up
    // before it records anything.
    EXPECT_EQ(out, "ExitCurrentMenu: can't set return menu to low battery menu itself.");
    EXPECT_EQ(nav.old_menu, InvalidPCB);
    EXPECT_EQ(nav.old_smenu, 4);
}

TEST_F(Navigation, LeavingAScreenRecordsItsMenuAlone)
{
    // A screen with its own case prints just the exit line, and InvalidPCB puts a text without a
    // newline in front. Numbers without a case, here 71 and 99, are reported as unhandled but are
    // still recorded.
    struct Case {
        MenuId menu;
        const char* printed;
    } cases[] = {
        {InfoMenu, "ExitCurrentMenu: exiting\n"},
        {SurveyListMenu, "ExitCurrentMenu: exiting\n"},
        {InvalidPCB, "Exiting InvalidPCB.ExitCurrentMenu: exiting\n"},
        {InvalidDatabaseMenu, "ExitCurrentMenu: unhandled menu case 71\nExitCurrentMenu: exiting\n"},
        {99, "ExitCurrentMenu: unhandled menu case 99\nExitCurrentMenu: exiting\n"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so a value left by the case before cannot satisfy the checks.
        // The 12 must be replaced and the 7 must survive.
        set_return_menu(12, 7);
        nav.menu = c.menu;
        EXPECT_EQ(printed(ExitCurrentMenu), c.printed) << c.menu;
        EXPECT_EQ(nav.old_menu, static_cast<int32_t>(c.menu));
        EXPECT_EQ(nav.old_smenu, 7);  // the submenu is not recorded
    }
}

TEST_F(Navigation, BackToTheInvalidBoardNoticeRecreatesItEveryTime)
{
    set_return_menu(InvalidPCB, 0);
    nav.fcalling_menu = 41;
    nav.menu = InfoMenu;
    std::string out = printed(BackToOldMenu);
    EXPECT_TRUE(has(out, "Back to menu/smenu : 33,0. fcalling_menu: 41\n"));
    EXPECT_TRUE(has(out, "BackToOldMenu: back to invalid PCB menu.\n"));
    EXPECT_EQ(nav.menu, InvalidPCB);
    // The three text lines show that the notice was built again and that nav.menu was not merely
    // switched to its number.
    EXPECT_STREQ(GuiVar_InfoScreenLine1, "Invalid pcb number");
    EXPECT_STREQ(GuiVar_InfoScreenLine2, "Please contact ZELM Int.");
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "");
    // The return screen stays recorded: a second call goes there again.
    nav.menu = InfoMenu;
    out = printed(BackToOldMenu);
    EXPECT_TRUE(has(out, "BackToOldMenu: back to invalid PCB menu.\n"));
    EXPECT_EQ(nav.menu, InvalidPCB);
}

TEST_F(Navigation, AnUnknownReturnScreenFallsBackToTheUltrasoundScreen)
{
    // Having a screen is not enough to be a way back: 0 and 27 are real screens, 16 and 99 are
    // not, and all four take the fallback.
    for (int32_t old : {0, 27, 16, 99}) {
        set_return_menu(old, 2);
        nav.menu = InfoMenu;
        std::string out = printed(BackToOldMenu);
        EXPECT_TRUE(has(out, "BackToOldMenu: unknown return menu, going back to internal sensor US menu\n")) << old;
        EXPECT_EQ(nav.menu, SensorUSMenu);
        EXPECT_EQ(nav.smenu, StatiqueSMenu);
        EXPECT_EQ(sensorus_current_channel, 1);
    }
}

TEST_F(Navigation, BackToTheSignalModeMenuOfAMeasurementScreen)
{
    // Sub-screen 9 is the signal-mode menu of the screen it was shown
    // over: type 3 over ultrasound, type 4 over the accelerometer.
    uint8_t style = user_menu_style;
    // With icon menus, IconMenu_SelectedEntry tells which entry is marked. The style is a global,
    // so the old value is written back at the end.
    user_menu_style = 1;
    struct Case {
        int32_t menu;
        int type;
    } cases[] = {{SensorUSMenu, 3}, {SensorAccelMenu, 4}};
    for (const Case& c : cases) {
        nav.menu = InfoMenu;
        nav.preview_menu = static_cast<MenuId>(c.menu);
        set_return_menu(c.menu, IconModeSMenu);
        printed(BackToOldMenu);
        EXPECT_EQ(iconmenu_type, c.type) << c.menu;
        EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Static);
        EXPECT_EQ(nav.menu, static_cast<MenuId>(c.menu));
        EXPECT_EQ(nav.smenu, IconSMenu);
        // The recorded submenu ends up in preview_smenu, while smenu itself becomes IconSMenu
        // because the icon menu is on show.
        EXPECT_EQ(nav.preview_smenu, IconModeSMenu);
    }
    user_menu_style = style;
}

TEST_F(Navigation, BackToTheMainMenuOverAMeasurementScreen)
{
    uint8_t style = user_menu_style;
    user_menu_style = 1;
    for (int32_t m : {SensorUSMenu, SensorAccelMenu}) {
        nav.menu = InfoMenu;
        // The preview screen differs from the recorded one on purpose: nav.menu must end as the
        // recorded screen m, so it cannot have been taken from here.
        nav.preview_menu = InfoMenu;
        set_return_menu(m, IconSMenu);
        printed(BackToOldMenu);
        EXPECT_EQ(iconmenu_type, 1);
        EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_setting2) << m;
        EXPECT_EQ(nav.menu, static_cast<MenuId>(m));
        EXPECT_EQ(nav.smenu, IconSMenu);
    }
    user_menu_style = style;
}

TEST_F(Navigation, PrintReturnMenu)
{
    set_return_menu(31, 3);
    EXPECT_EQ(printed(print_return_menu), "print_return_menu: old_menu  : 31\nprint_return_menu: old_smenu : 3\n");
}

TEST_F(Navigation, SetReturnMenuTracesAboveLevelZero)
{
    navigation_trace_level = 1;
    std::string out = printed([] { set_return_menu(38, 2); });
    // Lowered before the comparison, so that later set_return_menu calls are quiet again even when
    // the check fails.
    navigation_trace_level = 0;
    EXPECT_EQ(out,
              "IN: set_return_menu(return_menu: 38, return_smenu: 2\n"
              "OUT: set_return_menu return void [old_menu: 38, old_smenu: 2]\n");
}

TEST_F(Navigation, MenuTracerNamesTheMenuAndSubmenuAtLevelThousand)
{
    // The name and the arrow are independent: menu 10 has no name but still prints its submenu
    // after the arrow, while submenus 6 and 21 have no name and drop the arrow altogether.
    struct Case {
        int32_t menu, smenu;
        const char* printed;
    } cases[] = {
        {31, 3, "gui/gui.f.7.SensorUSMenu -> FFTSMenu: ScrollLine: -1\n"},
        {27, 0, "gui/gui.f.7.InfoMenu: ScrollLine: -1\n"},
        {58, 6, "gui/gui.f.7.SensorAccelMenu: ScrollLine: -1\n"},  // 6 names no submenu
        {10, 20, "gui/gui.f.7. -> QvkPseudoDynamiqueSMenu: ScrollLine: -1\n"},
        {71, 21, "gui/gui.f.7.InvalidDatabaseMenu: ScrollLine: -1\n"},
    };
    nav.gui_debug_level = 1000;
    GuiLib_ScrollActiveLine = -1;  // no scroll list on show
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] { menu_tracer("gui/gui", "f", 7, c.menu, c.smenu); }), c.printed);
    // One below the limit: 1000 prints and 999 must print nothing.
    nav.gui_debug_level = 999;
    EXPECT_EQ(printed([] { menu_tracer("gui/gui", "f", 7, 31, 3); }), "");
}

TEST_F(Navigation, DispatchersCallTheTracerWithTheirOwnName)
{
    nav.gui_debug_level = 1000;
    GuiLib_ScrollActiveLine = -1;
    nav.menu = InfoMenu;
    nav.smenu = 2;
    std::string out = printed(Gui_HandleBtnArrowRightDown);
    // rfind with position 0 is a starts-with test. The number that follows the name is the
    // caller's source line, which moves with edits, so only the text on both sides of it is
    // checked.
    EXPECT_TRUE(out.rfind("gui/gui.Gui_HandleBtnArrowRightDown.", 0) == 0) << out;
    EXPECT_TRUE(has(out, ".InfoMenu -> StatiqueSMenu: ScrollLine: -1\n"));
}

}  // namespace

namespace {

// Enter on the list-style screens goes by the screen and its active line.
TEST(NavigateMenuTest, ByScreenAndActiveLine)
{
    struct Case {
        MenuId menu;
        int16_t line;
        MenuId then;  // the screen on show afterwards
        const char* printed;  // a line it prints, or ""
    } cases[] = {
        {SettingsMenu, 2, TimeDateMenu, ""},
        {SettingsMenu, 9, SettingsMenu, "NavigateMenu: unhandled scroll line 9 for Navigating Settings.\n"},
        {MainMenu, 7, MainMenu, "NavigateMenu: unhandled scroll line 7 for Main.\n"},
        {27, 0, 27, "NavigateMenu: unhandled menu case 27\n"},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, since the first one moves nav.menu to another screen.
        nav = NavigationState{};
        nav.menu = c.menu;
        GuiLib_ScrollActiveLine = c.line;
        testing::internal::CaptureStdout();
        NavigateMenu();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(nav.menu, c.then) << c.menu << " line " << c.line;
        // An empty text is found at position 0 of any output, so for the first case only the
        // resulting screen is really checked.
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    }
    // The language screen: line 8 is language 6, then the settings menu.
    nav = NavigationState{};
    nav.menu = LanguageMenu;
    nav.preview_menu = SettingsMenu;
    GuiLib_ScrollActiveLine = 8;
    testing::internal::CaptureStdout();
    NavigateMenu();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GuiLib_LanguageIndex, 6);
    // Language and active line are globals that no fixture resets here; left as they are, they
    // would reach the tests that run afterwards.
    GuiLib_SelectLanguage(0);
    GuiLib_ScrollActiveLine = -1;
}

}  // namespace

namespace {

// Every menu number that names a screen has one record, under its own
// number and with the tracer's name; the numbers that name no screen have
// none.
TEST(ScreenTableTest, OneRecordPerMenuNumberUnderItsName)
{
    struct Case {
        MenuId menu;
        const char* name;  // nullptr: no screen
    } cases[] = {
        {0, "Main"},
        {3, "TimeDate"},
        {10, nullptr},
        {16, nullptr},
        {21, "LowBatteryMenu"},
        {31, "SensorUSMenu"},
        {53, nullptr},
        {61, "NodeTreeMenuList"},
        {69, nullptr},
        {71, "InvalidDatabaseMenu"},
        {72, nullptr},
    };
    for (const Case& c : cases) {
        const ScreenRecord* s = screen_of(c.menu);
        if (c.name == nullptr) {
            EXPECT_EQ(s, nullptr) << c.menu;
            continue;
        }
        // Must be fatal, because the next lines read through the pointer.
        ASSERT_NE(s, nullptr) << c.menu;
        EXPECT_EQ(s->menu, c.menu);
        EXPECT_STREQ(s->name, c.name);
    }
    int records = 0;
    // Walks past the highest number in use, so a record filed under a wrong number shows up here,
    // and the count below catches one that was added or lost.
    for (MenuId m = 0; m < 100; ++m) {
        if (const ScreenRecord* s = screen_of(m)) {
            EXPECT_EQ(s->menu, m);
            ++records;
        }
    }
    EXPECT_EQ(records, 59);  // the screens of the navigation state's table
}

}  // namespace
