// The settings screens (LCD, network, power-down, language) by their keys
// through the dispatchers, on the simulated panel.
#include "board/sim/sim_lcd.h"
#include "core/rtc.h"
#include "core/userparams.h"
#include "display/font.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/lcd.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/frame_fixture.h"
#include "gui/settings.h"
#include "gui/timedate.h"

namespace {

// Sends keys through the general dispatchers to the settings screens and checks the values on
// show, the parameters behind them and the simulated panel. A test opens a screen with its create
// routine, places the cursor with field() and then presses with key(). The order matters, since
// the dispatchers go by nav.menu and the screens by the active field. SetUp opens the panel and
// chooses icon menus; TearDown closes the panel and returns to language 0, because some tests
// switch it.
class SettingsScreens : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(lcd_open(), 0);
        user_menu_style = 1;  // icon menus: the settings menu's selected entry is readable
        GuiVar_GraphicModeSelect = 1;
    }
    void TearDown() override
    {
        (void)lcd_close();
        GuiLib_SelectLanguage(0);
    }
    // Writing the flag file alone changes nothing in the running program; the load call that
    // follows makes the new flags count.
    static void variant(const char* flags)
    {
        write_file(board_path("/uboot/qordavariant"), flags);
        load_device_variant();
    }
    static void field(int n) { GuiLib_CursorSelectField(static_cast<int16_t>(n)); }
    // Captures what the dispatcher prints and drops it, because these tests judge by state and not
    // by output.
    static void key(void (*dispatcher)()) { (void)printed(dispatcher); }
};

TEST_F(SettingsScreens, LcdValuesStopAtTheirLimitsAndTheContrastReachesThePanelAtOnce)
{
    // Field 0 is the contrast, from 0 to 100, and field 1 the backlight time, from 10 to 100. Each
    // key moves by one and stops at the limit: 99 goes up to 100, and 100 stays there.
    struct Case {
        int field;
        int start;
        void (*dispatcher)();
        int expected;
    } cases[] = {
        {0, 100, Gui_HandleBtnArrowUpDown, 100}, {0, 0, Gui_HandleBtnArrowDownDown, 0},
        {0, 99, Gui_HandleBtnArrowUpDown, 100},  {0, 1, Gui_HandleBtnArrowDownDown, 0},
        {0, 50, Gui_HandleBtnArrowUpDown, 51},   {1, 10, Gui_HandleBtnArrowDownDown, 10},
        {1, 100, Gui_HandleBtnArrowUpDown, 100}, {1, 11, Gui_HandleBtnArrowDownDown, 10},
        {1, 40, Gui_HandleBtnArrowUpDown, 41},
    };
    for (const Case& c : cases) {
        // Both values start inside their ranges, so the field that is not under test never carries
        // a limit over from the case before.
        GuiVar_Contrast = 50;
        GuiVar_BacklightTime = 30;
        if (c.field == 0)
            GuiVar_Contrast = static_cast<uint8_t>(c.start);
        else
            GuiVar_BacklightTime = static_cast<int8_t>(c.start);
        LcdMenu_CreateMenu();
        ASSERT_EQ(nav.menu, LcdMenu);
        field(c.field);
        key(c.dispatcher);
        const int value = c.field == 0 ? GuiVar_Contrast : GuiVar_BacklightTime;
        EXPECT_EQ(value, c.expected) << c.field << " from " << c.start;
        // Only the contrast is compared with the panel; the backlight time is checked by its
        // variable alone.
        if (c.field == 0) {
            EXPECT_EQ(sim_lcd_panel().contrast, c.expected) << "the panel has the contrast on show";
        }
    }
}

TEST_F(SettingsScreens, MenuStyleFollowsTheSensorGroups)
{
    // With both sensor groups, Up selects icons (1) and Down text (0). Without group 1 the style
    // stays at text, even on Up; without group 2 it stays at icons, even on Down.
    struct Case {
        const char* variant;
        int start;
        void (*dispatcher)();
        int expected;
    } cases[] = {
        {"", 0, Gui_HandleBtnArrowUpDown, 1},
        {"", 1, Gui_HandleBtnArrowDownDown, 0},
        {"sensor_group1_absent\n", 0, Gui_HandleBtnArrowUpDown, 0},
        {"sensor_group1_absent\n", 1, Gui_HandleBtnArrowDownDown, 0},
        {"sensor_group2_absent\n", 1, Gui_HandleBtnArrowDownDown, 1},
        {"sensor_group2_absent\n", 0, Gui_HandleBtnArrowUpDown, 1},
    };
    for (const Case& c : cases) {
        variant(c.variant);
        GuiVar_GraphicModeSelect = static_cast<uint8_t>(c.start);
        LcdMenu_CreateMenu();
        field(2);
        key(c.dispatcher);
        EXPECT_EQ(GuiVar_GraphicModeSelect, c.expected) << c.variant << c.start;
        EXPECT_EQ(user_menu_style, c.expected) << "the next menu opens in the style on show";
        EXPECT_STREQ(GuiVar_MenuStyleText, c.expected ? "Icon" : "Text");
    }
}

TEST_F(SettingsScreens, NetworkBytesWrapAndFieldEightTogglesTheLan)
{
    NetworkMenu_CreateMenu();
    ASSERT_EQ(nav.menu, NetworkMenu);
    // Address bytes have no stop: 255 goes up to 0, and below, 0 goes down to 255. Field 3 is the
    // last address byte and field 4 the first gateway byte.
    GuiVar_LanIp4 = 255;
    field(3);
    key(Gui_HandleBtnArrowUpDown);
    EXPECT_EQ(GuiVar_LanIp4, 0);
    GuiVar_LanGateway1 = 0;
    field(4);
    key(Gui_HandleBtnArrowDownDown);
    EXPECT_EQ(GuiVar_LanGateway1, 255);
    // Right steps the fields: from field 7 to the LAN switch.
    field(7);
    key(Gui_HandleBtnArrowRightDown);
    // Fatal, because the next keys act on whichever field is active and would otherwise change a
    // gateway byte.
    ASSERT_EQ(GuiLib_ActiveCursorFieldNo, 8);
    GuiVar_StringOnOff = 0;
    key(Gui_HandleBtnArrowUpDown);
    EXPECT_EQ(GuiVar_StringOnOff, 1);
    EXPECT_STREQ(GuiVar_LanEnabledText, "YES");
    key(Gui_HandleBtnArrowDownDown);
    EXPECT_EQ(GuiVar_StringOnOff, 0);
    EXPECT_STREQ(GuiVar_LanEnabledText, "NO");
    // The switch sits after its label.
    EXPECT_EQ(GuiVar_NetworkLabelOffset, GuiLib_TextWidthPixels("LAN enabled: ", GuiLib_FontRecord(4), 2) + 3);
}

TEST_F(SettingsScreens, PowerDownTextOnlyWhenOpenedAtZeroOrByLeft)
{
    GuiVar_AutoPowerDown = 1;
    PowerDownMenu_CreateMenu();
    ASSERT_EQ(nav.menu, PowerDownMenu);
    EXPECT_STREQ(GuiVar_PowerDownText, "");
    key(Gui_HandleBtnArrowDownDown);
    EXPECT_EQ(GuiVar_AutoPowerDown, 0);
    EXPECT_EQ(AutoPowerDown, 0) << "the next key re-arms the power-down with it";
    // Counting down to zero does not bring up the text. It appears when the screen is opened at
    // zero, as below, or when Left sets zero.
    EXPECT_STREQ(GuiVar_PowerDownText, "");
    key(Gui_HandleBtnArrowDownDown);
    EXPECT_EQ(GuiVar_AutoPowerDown, 0);
    PowerDownMenu_CreateMenu();
    EXPECT_STREQ(GuiVar_PowerDownText, "No auto power down");
    key(Gui_HandleBtnArrowUpDown);
    EXPECT_EQ(GuiVar_AutoPowerDown, 1);
    EXPECT_STREQ(GuiVar_PowerDownText, "");
    // The upper limit: one more Up keeps 100, and Left then goes to zero in a single step.
    GuiVar_AutoPowerDown = 100;
    key(Gui_HandleBtnArrowUpDown);
    EXPECT_EQ(GuiVar_AutoPowerDown, 100);
    key(Gui_HandleBtnArrowLeftDown);
    EXPECT_EQ(GuiVar_AutoPowerDown, 0);
    EXPECT_STREQ(GuiVar_PowerDownText, "No auto power down");
}

TEST_F(SettingsScreens, EnterReturnsToTheSettingsMenuOnTheScreensEntry)
{
    struct Case {
        void (*create)();
        int entry;
    } cases[] = {
        {LcdMenu_CreateMenu, Icon_Menu_Lcd},
        {NetworkMenu_CreateMenu, Icon_Menu_Network},
        {PowerDownMenu_CreateMenu, Icon_Menu_PowerDown},
        {LanguageMenu_CreateMenu, Icon_Menu_Language},
        {TimeDate_CreateMenu, Icon_Menu_Time},
    };
    for (const Case& c : cases) {
        // Enter and F1 have to behave alike, so each screen is opened afresh and left once with
        // each key.
        for (void (*k)() : {Gui_HandleBtnEnterDown, Gui_HandleBtnFuction1Down}) {
            nav.preview_menu = SettingsMenu;
            c.create();
            key(k);
            EXPECT_EQ(nav.smenu, IconSMenu) << c.entry;
            EXPECT_EQ(iconmenu_type, MENU_TYPE_SETTINGS) << c.entry;
            // The settings menu comes back with the entry of the screen just left marked, not with
            // its first entry.
            EXPECT_EQ(IconMenu_SelectedEntry(), c.entry);
        }
    }
}

TEST_F(SettingsScreens, LanguageListAndItsChoice)
{
    LanguageMenu_CreateMenu();
    EXPECT_EQ(nav.menu, LanguageMenu);
    EXPECT_STREQ(LanguageMenu_LineText(0), "English");
    // The hex escape ends before the o, which is not a hex digit, so the literal need not be
    // split.
    EXPECT_STREQ(LanguageMenu_LineText(5), "Espa\xF1ol");  // Windows-1252
    EXPECT_STREQ(LanguageMenu_LineText(6), "") << "Russkiy only on the lubrication instrument";
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    (void)GuiLib_ScrollToLine(3);
    key(Gui_HandleBtnEnterDown);
    EXPECT_EQ(GuiLib_LanguageIndex, 3);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Language);
    variant("lubrication\n");
    // Opened again after the variant change, so that the list is checked as it looks with the new
    // flags.
    LanguageMenu_CreateMenu();
    EXPECT_STREQ(LanguageMenu_LineText(6), "Russkiy");
    (void)GuiLib_ScrollToLine(6);
    key(Gui_HandleBtnEnterDown);
    EXPECT_EQ(GuiLib_LanguageIndex, 6);
}

// Each line of the settings text menu and each icon of the settings icon
// menu opens its screen.
TEST_F(SettingsScreens, SettingsMenuOpensEachScreen)
{
    struct Case {
        int16_t line;
        int entry;
        MenuId menu;
    } cases[] = {
        {1, Icon_Menu_Language, LanguageMenu},   {2, Icon_Menu_Time, TimeDateMenu},   {3, Icon_Menu_Lcd, LcdMenu},
        {4, Icon_Menu_PowerDown, PowerDownMenu}, {5, Icon_Menu_Network, NetworkMenu},
    };
    for (const Case& c : cases) {
        nav.menu = nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        // The last argument chooses the form of the menu: 0 gives the text list, where the active
        // line decides, and 1 the icons, where the entry passed in decides.
        IconMenu_CreateMenu(MENU_TYPE_SETTINGS, Icon_Menu_Return, 0);
        (void)GuiLib_ScrollToLine(c.line);
        key(Gui_HandleBtnEnterDown);
        EXPECT_EQ(nav.menu, c.menu) << "line " << c.line;
        // The first half has left nav.menu on the expected screen. Without this reset the second
        // check would pass even if the icon did nothing.
        nav.menu = nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        IconMenu_CreateMenu(MENU_TYPE_SETTINGS, c.entry, 1);
        key(Gui_HandleBtnEnterDown);
        EXPECT_EQ(nav.menu, c.menu) << "icon " << c.entry;
    }
}

TEST_F(SettingsScreens, ScreensInEveryFilledLanguage)
{
    // Every value on these screens is fixed first, because the pictures are compared with stored
    // ones and a value left by another test would change them.
    GuiVar_Contrast = 64;
    GuiVar_BacklightTime = 30;
    GuiVar_GraphicModeSelect = 0;
    GuiVar_LanIp1 = 192;
    GuiVar_LanIp2 = 168;
    GuiVar_LanIp3 = 1;
    GuiVar_LanIp4 = 20;
    GuiVar_LanGateway1 = 192;
    GuiVar_LanGateway2 = 168;
    GuiVar_LanGateway3 = 1;
    GuiVar_LanGateway4 = 1;
    GuiVar_StringOnOff = 1;
    guivar_set_text(GuiVar_NetworkStatus, "running");
    // Opened at zero, the power-down screen also shows its text, so the picture covers that in
    // each language.
    GuiVar_AutoPowerDown = 0;
    for (int16_t language = 0; language < 7; ++language) {
        GuiLib_SelectLanguage(language);
        const std::string l = std::to_string(language);
        LcdMenu_CreateMenu();
        EXPECT_EQ(compare_golden("lcd_menu_" + l), "");
        NetworkMenu_CreateMenu();
        EXPECT_EQ(compare_golden("network_menu_" + l), "");
        PowerDownMenu_CreateMenu();
        EXPECT_EQ(compare_golden("powerdown_menu_" + l), "");
        LanguageMenu_CreateMenu();
        EXPECT_EQ(compare_golden("language_menu_" + l), "");
    }
}

// Enter on the time and date editor writes the edited time to the clock;
// the hatch form's leave without saving does not.
TEST_F(SettingsScreens, TimeDateEnterWritesTheClock)
{
    ASSERT_EQ(rtc_open(), 0);
    TimeDate_CreateMenu();
    // Only differences from this count are checked, so writes made while the clock and the editor
    // were opened do not matter.
    const unsigned before = sim_rtc_writes();
    TimeDate_LeaveWithoutSaving();
    EXPECT_EQ(sim_rtc_writes(), before);
    key(Gui_HandleBtnEnterDown);
    const unsigned entered = sim_rtc_writes();
    EXPECT_GT(entered, before);  // the time, then the date
    EXPECT_EQ(iconmenu_type, MENU_TYPE_SETTINGS);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Time);
    TimeDate_SaveAndLeave();
    // Saving from the hatch form must write as often as Enter did: if Enter made two writes, two
    // more are expected here.
    EXPECT_EQ(sim_rtc_writes(), entered + (entered - before));
    (void)rtc_close();
}

}  // namespace
