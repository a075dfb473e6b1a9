// The text menus: the menu's structure with its lines in the operator's
// language, the first active line from the cursor, Up and Down through the
// dispatchers, Enter by content and active line.
#include "board/sim/sim.h"
#include "core/userparams.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/frame_fixture.h"

#include <cstring>

namespace {

constexpr uint8_t TEXT = 0;

class TextMenu : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        saved_style = user_menu_style;
        user_menu_style = TEXT;
    }
    void TearDown() override
    {
        user_menu_style = saved_style;
        GuiLib_SelectLanguage(0);
    }
    uint8_t saved_style = 0;
    static void open(int type, int cursor)
    {
        printed([&] { IconMenu_CreateMenu(type, cursor, TEXT); });
    }
    // One more run of the main loop in the same test.
    void keys(const std::string& scenario)
    {
        exit_flag = 0;
        run(scenario);
    }
};

TEST_F(TextMenu, MainMenuPicture)
{
    open(1, Icon_Menu_Return1);
    EXPECT_EQ(compare_golden("text_main_menu"), "");
    EXPECT_EQ(GuiLib_ScrollLineCount, 7);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    EXPECT_EQ(iconmenu_content, 11);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, IconSMenu);
    // The active line is inverted: dark right of its text, the next light.
    EXPECT_EQ(pixel(100, 16), 1);
    EXPECT_EQ(pixel(100, 26), 0);
}

TEST_F(TextMenu, FirstActiveLineFromTheCursor)
{
    struct Case {
        int type, cursor, line;
    } cases[] = {
        {1, Icon_Menu_setting2, 1},
        {1, Icon_Menu_message, 6},
        {1, Icon_Menu_setting, 0},
        {2, Icon_Menu_Network, 5},
        {2, Icon_Menu_Factory, 6},
        {2, Icon_Menu_Return, 0},
        {3, Icon_Menu_Var_Mixer, 1},
        {3, Icon_Menu_Dynamic, 2},
        {3, Icon_Menu_FFT, 0},
        {4, Icon_Menu_Dynamic, 1},
        {4, Icon_Menu_FFT, 0},
        {6, Icon_Menu_Brisel_OpenHatch_out, 2},
        {6, Icon_Menu_Brisel_LoadingPort, 7},
        {7, Icon_Menu_Brisel_SurveyEnd, 3},
        {8, Icon_Menu_Shutdown, 2},
        {9, Icon_Menu_Qvk_Dynamic, 2},
    };
    for (const Case& c : cases) {
        NavigationState keep = nav;
        open(c.type, c.cursor);
        EXPECT_EQ(GuiLib_ScrollActiveLine, c.line) << c.type << "/" << c.cursor;
        nav = keep;
    }
}

TEST_F(TextMenu, SettingsWithoutASensorGroupHaveNoNetworkLine)
{
    write_file(board_path("/uboot/qordavariant"), "sensor_group2_absent\n");
    load_device_variant();
    open(2, Icon_Menu_Factory);
    EXPECT_EQ(GuiLib_ScrollLineCount, 6);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 5);
    // The last line drawn is the sixth, "Factory Restore".
    EXPECT_STREQ(GuiVar_MenuLine, "Factory Restore");
    // Enter on it is the factory menu's line, not an unhandled one.
    EXPECT_EQ(printed(IconMenu_HandleBtnEnter).find("unhandled"), std::string::npos);
}

TEST_F(TextMenu, LinesInTheOperatorsLanguage)
{
    GuiLib_SelectLanguage(3);
    open(3, Icon_Menu_Static);
    EXPECT_STREQ(GuiVar_MenuLine, "Dynamisch");
    open(4, Icon_Menu_Static);
    EXPECT_STREQ(GuiVar_MenuLine, "Dynamisch");
    EXPECT_EQ(GuiLib_ScrollLineCount, 2);
}

// Down and Up move the active line one line, not past either end, whether
// the menu lies over a screen that carries one or over any other screen;
// Left and Right leave it.
TEST_F(TextMenu, UpAndDownMoveTheActiveLine)
{
    open(2, Icon_Menu_Return);
    run("1.0 UP\n1.1 DOWN\n1.2 DOWN\n1.3 DOWN\n1.4 LEFT\n1.5 RIGHT\n1.6 UP\n2.0 signal INT\n");
    EXPECT_EQ(GuiLib_ScrollActiveLine, 2);
    // Over a screen without a menu of its own, the dispatchers scroll.
    nav.menu = nav.preview_menu = InvalidPCB;
    nav.smenu = 0;
    open(2, Icon_Menu_Factory);
    printed(Gui_HandleBtnArrowDownDown);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 6);
    printed(Gui_HandleBtnArrowUpDown);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 5);
}

// Menus that have their own Up or Down do not scroll the scroll box.
TEST_F(TextMenu, OnlyUnlistedMenusScrollTheScrollBox)
{
    struct Case {
        MenuId menu;
        const char* key;
        int16_t line;
    } cases[] = {
        {99, "DOWN", 2},
        {99, "UP", 0},
        {BriselHatchNavigationMenu, "DOWN", 1},
        {SurveyMenu, "UP", 1},
        {IntTempOptionsMenu, "DOWN", 2},
        {IntTempOptionsMenu, "UP", 1},
        {ProductionInfoScreen, "DOWN", 2},
        {SystemInfoScreen, "DOWN", 1},
    };
    for (const Case& c : cases) {
        nav.menu = nav.preview_menu = 99;
        nav.smenu = 0;
        open(2, Icon_Menu_Language);
        nav.menu = c.menu;
        nav.smenu = 0;
        keys(std::string("1.0 ") + c.key + "\n2.0 signal INT\n");
        EXPECT_EQ(GuiLib_ScrollActiveLine, c.line) << c.menu << " " << c.key;
    }
}

TEST_F(TextMenu, EnterActsOnTheActiveLine)
{
    open(1, Icon_Menu_setting2);
    printed(IconMenu_HandleBtnEnter);  // "Settings"
    EXPECT_EQ(iconmenu_type, 2);
    EXPECT_EQ(iconmenu_content, 10);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    printed(IconMenu_HandleBtnEnter);  // "Return": the main menu on "Settings"
    EXPECT_EQ(iconmenu_type, 1);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 1);
    EXPECT_EQ(GuiLib_ScrollToFirst(), 1);
    std::string out = printed(IconMenu_HandleBtnEnter);  // "Return": back to the screen underneath
    EXPECT_TRUE(has(out, " smenu return 2 \nBack to menu/smenu : 31,2."));
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
}

TEST_F(TextMenu, TraceLevelNamesTheContentAndLine)
{
    open(3, Icon_Menu_Dynamic);
    iconmenu_debug_level = 1000;
    std::string out = printed(IconMenu_HandleBtnEnter);
    iconmenu_debug_level = 0;
    EXPECT_TRUE(has(out, ".ModeSMenu: ScrollLine: 2\n")) << out;
    nav.gui_debug_level = 1000;
    out = printed([] { menu_tracer("gui/gui", "f", 7, 31, 5); });
    nav.gui_debug_level = 0;
    EXPECT_EQ(out, "gui/gui.f.7.SensorUSMenu -> IconSMenu: ScrollLine: 2\n");
}

TEST_F(TextMenu, OnKeyMenuShutdownLineSwitchesOff)
{
    write_file(board_path("/uboot/qordavariant"), "hatch_test\n");
    load_device_variant();
    uint32_t code = 0;
    run("1.0 ON\n1.2 DOWN\n1.3 DOWN\n1.4 ENTER\n3.0 signal INT\n", &code);
    EXPECT_EQ(iconmenu_content, 15);
    EXPECT_EQ(code, 1u);
}

}  // namespace

namespace {

// Enter on a line whose screen is not built yet keeps the menu on show
// with the keys; a line outside the menu prints the menu's unhandled line
// and keeps it too.
TEST_F(TextMenu, ALineWithoutItsScreenKeepsTheMenu)
{
    struct Case {
        int type, cursor;
        int16_t line;
        const char* printed;  // "" nothing
    } cases[] = {
        {1, Icon_Menu_setting2, 9, "IconMenu_HandleBtnEnter_Text: unhandled scroll line 9 for Main.\n"},
    };
    for (const Case& c : cases) {
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        open(c.type, c.cursor);
        GuiLib_ScrollActiveLine = c.line;
        std::string out = printed(IconMenu_HandleBtnEnter);
        EXPECT_EQ(nav.menu, SensorUSMenu) << c.type << " line " << c.line;
        EXPECT_EQ(nav.smenu, IconSMenu) << c.type << " line " << c.line;
        EXPECT_EQ(iconmenu_type, c.type);
        EXPECT_EQ(has(out, "unhandled"), c.printed[0] != '\0') << out;
        EXPECT_TRUE(has(out, c.printed));
    }
}

}  // namespace
