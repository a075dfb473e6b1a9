// The icon menus: layouts, selection moves with the inverted box, the
// entries whose screens exist, and the keys of a menu over a screen.
#include "board/sim/sim.h"
#include "core/event.h"
#include "display/guilib.h"
#include "drivers/headphone.h"
#include "core/userparams.h"
#include "gui/IconMenu.h"
#include "gui/frame_fixture.h"

#include <array>

namespace {

// Opens icon menus over a measurement screen and checks the layout, the selected index, the pixels
// and the navigation state that result. The fixture places the ultrasound screen in nav and forces
// the icon style. Some tests then call the menu's handlers directly with stdout captured, while
// others run the main loop with timed key lines. nav, iconmenu_layout, iconmenu_selected and the
// display buffer are globals shared with the menu code, so a check sees whatever the last opening
// or key left there.
constexpr uint8_t ICON = 1;

// Returns a copy, so a picture taken before further drawing can still be compared afterwards.
std::array<uint8_t, 1024> image()
{
    std::array<uint8_t, 1024> a{};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = GuiDisplayBuffer[i];
    return a;
}

class IconMenu : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A menu over the ultrasound screen in its free-running mode.
        nav.menu = SensorUSMenu;
        // The layout follows preview_menu, not just the type: with NoSensorMenu here type 1 has
        // three icons instead of seven.
        nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        // The style is a global that outlives the test, so TearDown puts it back.
        saved_style = user_menu_style;
        user_menu_style = ICON;
    }
    void TearDown() override { user_menu_style = saved_style; }
    uint8_t saved_style = 0;
    static void open(int type, int cursor)
    {
        // Googletest allows one stdout capture at a time and aborts on a second, so open() must
        // not be called while a capture is running.
        testing::internal::CaptureStdout();
        IconMenu_CreateMenu(type, cursor, ICON);
        testing::internal::GetCapturedStdout();
    }
    static std::array<uint8_t, 1024> picture_of(int type, int cursor)
    {
        // Opening a menu rewrites nav, so it is put back for the caller. The display buffer, the
        // layout and iconmenu_selected stay those of the menu opened here.
        NavigationState keep = nav;
        open(type, cursor);
        std::array<uint8_t, 1024> a = image();
        nav = keep;
        return a;
    }
};

TEST_F(IconMenu, OpensOverTheScreenAndKeepsItUnderneath)
{
    std::string out = printed([] { IconMenu_CreateMenu(1, Icon_Menu_QORDA, ICON); });
    // The trace is printed before nav changes: smenu is still 2, StatiqueSMenu, although IconSMenu
    // is set when the call returns.
    EXPECT_TRUE(has(out,
                    "IN: IconMenu_CreateMenu(Menu_type: 1, Menu_cursor: 59, Menu_style: 1)  menu:31  smenu:2 "
                    "preview_menu:31\n"));
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(nav.preview_smenu, StatiqueSMenu);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_QORDA);
    // A second menu over the first keeps the sub-screen underneath.
    open(2, Icon_Menu_Language);
    // At the second opening nav.smenu is already IconSMenu. Recording that would make the way back
    // lead to a menu instead of the measurement screen.
    EXPECT_EQ(nav.preview_smenu, StatiqueSMenu);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Language);
}

TEST_F(IconMenu, MainMenuPicture)
{
    open(1, Icon_Menu_nodetree);
    EXPECT_EQ(compare_golden("icon_main_menu"), "");
    // The selected icon, first of row 1 at (0, 32), is inverted: its frame
    // is light and its inside dark.
    EXPECT_EQ(pixel(0, 40), 0);
    EXPECT_EQ(pixel(3, 60), 1);
    EXPECT_EQ(pixel(32, 40), 1);  // the frame of the next icon, not selected
}

TEST_F(IconMenu, LayoutsOfEveryType)
{
    // The icons are listed row 0 first, then row 1, so row0 + row1 is their number: type 1 has 3 +
    // 4 = 7. A menu with a single row, such as type 4, gets y_offset 16, which puts a 32-pixel
    // icon in the middle of the height of two rows.
    struct Case {
        int type;
        std::vector<int32_t> icons;
        int row0, row1, y_offset;
    } cases[] = {
        {1, {50, 43, 59, 93, 90, 86, 36}, 3, 4, 0},
        {2, {47, 95, 87, 89, 85, 48, 88}, 3, 4, 0},
        {3, {91, 53, 92}, 1, 2, 0},
        {4, {91, 53}, 2, 0, 16},
        {6, {74, 71, 69, 70, 73, 72, 96, 97}, 4, 4, 0},
        {7, {78, 77, 82, 75}, 2, 2, 0},
        {8, {84, 60, 83}, 2, 1, 0},
        {9, {}, 0, 0, 0},  // only on a tank test instrument
    };
    for (const Case& c : cases) {
        create_Icon_menu_content(c.type);
        // There is one global layout, overwritten by each call, so it has to be checked before the
        // next type is built.
        const IconMenuLayout& l = iconmenu_layout;
        EXPECT_EQ(std::vector<int32_t>(l.icons, l.icons + l.count), c.icons) << c.type;
        EXPECT_EQ(l.row_count[0], c.row0) << c.type;
        EXPECT_EQ(l.row_count[1], c.row1) << c.type;
        EXPECT_EQ(l.y_offset, c.y_offset) << c.type;
    }
    // Over NoSensorMenu only the first three icons of type 1 remain. They fit in one row, hence
    // the offset of 16 below.
    nav.preview_menu = NoSensorMenu;
    create_Icon_menu_content(1);
    EXPECT_EQ(std::vector<int32_t>(iconmenu_layout.icons, iconmenu_layout.icons + iconmenu_layout.count),
              (std::vector<int32_t>{50, 43, 59}));
    EXPECT_EQ(iconmenu_layout.y_offset, 16);
}

TEST_F(IconMenu, VariantsChangeTheSettingsAndTankMenus)
{
    // The file takes effect through load_device_variant(), which therefore comes before any layout
    // is built. With these two words type 2 goes from seven icons to six, and type 9, empty
    // without them, holds three.
    write_file(board_path("/uboot/qordavariant"), "sensor_group1_absent\ntank_test\n");
    load_device_variant();
    create_Icon_menu_content(2);
    ASSERT_EQ(iconmenu_layout.count, 6);
    EXPECT_EQ(iconmenu_layout.icons[5], Icon_Menu_Factory);
    EXPECT_EQ(iconmenu_layout.row_count[1], 3);
    create_Icon_menu_content(9);
    EXPECT_EQ(std::vector<int32_t>(iconmenu_layout.icons, iconmenu_layout.icons + iconmenu_layout.count),
              (std::vector<int32_t>{101, 100, 103}));
}

TEST_F(IconMenu, CursorMoves)
{
    // The index counts through both rows. In type 1 row 0 holds 0 to 2 and row 1 holds 3 to 6, so
    // Down from 59, index 2 in column 2, gives 3 + 2 = 5, and Up from 36 in column 3 is held at
    // index 2.
    struct Case {
        int type, cursor;
        void (*key)();
        int32_t index;
    } cases[] = {
        {1, 59, IconMenu_HandleBtnDown, 5},  // third of row 0 to third of row 1
        {1, 36, IconMenu_HandleBtnUp, 2},  // row 0 has no fourth column: its last
        {1, 36, IconMenu_HandleBtnRight, 6},  // the end: unchanged
        {1, 50, IconMenu_HandleBtnLeft, 0},  // the start: unchanged
        {1, 59, IconMenu_HandleBtnRight, 3},  // the end of row 0 goes on in row 1
        {1, 90, IconMenu_HandleBtnDown, 6},  // the last row: the last icon
        {1, 43, IconMenu_HandleBtnUp, 0},  // row 0: the first icon
        {3, 91, IconMenu_HandleBtnDown, 1},  // "Static" to "Dynamic"
        {2, 88, IconMenu_HandleBtnUp, 2},    {6, 96, IconMenu_HandleBtnUp, 2},
        {4, 91, IconMenu_HandleBtnDown, 1},  // one row: Down goes to the last
    };
    for (const Case& c : cases) {
        open(c.type, c.cursor);
        testing::internal::CaptureStdout();
        c.key();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(iconmenu_selected, c.index) << c.type << "/" << c.cursor;
    }
}

TEST_F(IconMenu, AMoveRestoresTheOldBoxAndInvertsTheNew)
{
    // The three starts cover a move inside row 0 (50 to 43), one across the rows (59 to 93) and
    // one inside row 1 (93 to 90). A menu opened afresh on the target is the reference, so a box
    // left inverted would show as a difference.
    for (int32_t from : {50, 59, 93}) {
        open(1, from);
        IconMenu_HandleBtnRight();
        int32_t to = IconMenu_SelectedEntry();
        EXPECT_EQ(image(), picture_of(1, to)) << from << " -> " << to;
    }
}

TEST_F(IconMenu, ACursorTheMenuDoesNotHoldSelectsTheFirstIcon)
{
    for (int type : {1, 3, 4}) {
        open(type, Icon_Menu_FFT);
        EXPECT_EQ(iconmenu_selected, 0) << type;
    }
    // Type 1 holds Icon_Menu_setting2 but not Icon_Menu_setting, so this cursor too falls back to
    // index 0.
    open(1, Icon_Menu_setting);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Return1);
}

TEST_F(IconMenu, OpeningMutesTheHeadphonesAndStopsTheSonarSlot)
{
    // The headphone word is mapped first so that the mute shows in the simulator's journal, and
    // unmapped at the end of the test.
    ASSERT_EQ(headphone_fpgamap(), 0);
    (void)start_event(EVENT_SONAR, 100, 0, [] {});
    open(3, Icon_Menu_Static);
    EXPECT_FALSE(sim_event_slot_running(EVENT_SONAR));
    EXPECT_TRUE(has(sim_journal_lines().back(), "headphone word 0x0200"));
    (void)headphone_fpgaunmap();
}

TEST_F(IconMenu, EnterOnSettingsAndReturnOpensTheOtherMenu)
{
    open(1, Icon_Menu_setting2);
    testing::internal::CaptureStdout();
    // The first Enter lands on the return entry of type 2, so the second one leads straight back
    // to the icon that was left.
    IconMenu_HandleBtnEnter();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(iconmenu_type, 2);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Return);
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(key_lock, 1u);
    testing::internal::CaptureStdout();
    IconMenu_HandleBtnEnter();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(iconmenu_type, 1);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_setting2);
    // Two more menus were opened since the first, yet the sub-screen recorded is still the
    // measurement screen's.
    EXPECT_EQ(nav.preview_smenu, StatiqueSMenu);
}

TEST_F(IconMenu, TraceLevelNamesTheEntryOnEnter)
{
    open(3, Icon_Menu_Var_Mixer);
    iconmenu_debug_level = 1000;
    std::string out = printed(IconMenu_HandleBtnEnter);
    // The level is a global and would make later tests print the trace as well.
    iconmenu_debug_level = 0;
    EXPECT_TRUE(out.rfind("gui/IconMenu.IconMenu_HandleBtnEnter_Icon.", 0) == 0) << out;
    EXPECT_TRUE(has(out, ".Icon_Menu_Var_Mixer: ScrollLine: -1\n"));
}

TEST_F(IconMenu, ReturnGoesBackToTheScreenUnderneath)
{
    open(1, Icon_Menu_Return1);
    std::string out = printed(IconMenu_HandleBtnEnter);
    // Leaving hands the screen recorded at opening to old_menu and old_smenu; the 31,2 printed
    // below are the same pair.
    EXPECT_EQ(nav.old_menu, SensorUSMenu);
    EXPECT_EQ(nav.old_smenu, StatiqueSMenu);
    EXPECT_TRUE(has(out, " smenu return 2 \nBack to menu/smenu : 31,2."));
}

TEST_F(IconMenu, KeysOverAMeasurementScreenReachTheMenu)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { IconMenu_CreateMenu(1, Icon_Menu_Return1, ICON); });
    // The callbacks capture nothing, so they pass results out through static storage.
    static int32_t after[2];
    (void)start_event(EVENT_PLAYBACK, 1250, 1, [] {
        after[0] = iconmenu_selected;
        after[1] = nav.smenu;
    });
    // The menu opens at 0.5 s on index 0. RIGHT gives 1, DOWN keeps column 1 and gives 3 + 1 = 4,
    // LEFT gives 3. The sample at 1.25 s falls between LEFT and F1, while the menu is still on
    // show.
    std::string out = run("1.0 RIGHT\n1.1 DOWN\n1.2 LEFT\n1.5 F1\n2.0 signal INT\n");
    EXPECT_EQ(after[0], 3);  // 0, 1, 4, 3
    EXPECT_EQ(after[1], IconSMenu);
    EXPECT_TRUE(has(out, "Gui_HandleBtnFuction1Down: ExternalTriggerMenu, submenu=5\n"));
    EXPECT_EQ(nav.smenu, StatiqueSMenu);  // F1 left the menu
    EXPECT_EQ(nav.old_menu, SensorUSMenu);
}

TEST_F(IconMenu, ShutdownEntrySwitchesOffAtOnce)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { IconMenu_CreateMenu(8, Icon_Menu_Shutdown, ICON); });
    // The start value differs from the expected 1, so a code that was not written would be
    // noticed.
    uint32_t code = 99;
    run("1.0 ENTER\n2.0 signal INT\n", &code);
    EXPECT_EQ(code, 1u);
    // The run has to end at the key, not at the signal one second later.
    EXPECT_NEAR(sim_now_us() / 1e6, 1.0, 0.02);
}

TEST_F(IconMenu, InvalidBoardNoticeEnterOpensTheMainMenu)
{
    PcbNr = 271990000;
    nav.preview_menu = 0;
    run("1.0 ENTER\n2.0 signal INT\n");
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(iconmenu_type, 1);
}

TEST_F(IconMenu, OnKeyOfAHatchTestInstrumentOpensItsMenu)
{
    write_file(board_path("/uboot/qordavariant"), "hatch_test\n");
    load_device_variant();
    std::string out = run("1.0 ON\n2.0 signal INT\n");
    EXPECT_TRUE(has(out, "KB ON!!!!! ExitCurrentMenu: exiting\n"));  // the read-out ends
    EXPECT_TRUE(has(out, "IN: IconMenu_CreateMenu(Menu_type: 8, Menu_cursor: 84, Menu_style: 1)"));
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_MeasMode);
    // On other instruments ON sets exit_confirm to 1 and asks before switching off.
    EXPECT_EQ(exit_confirm, 0);  // no shutdown request
}

TEST_F(IconMenu, F1OnALubricationInstrumentGoesToTheMainMenu)
{
    write_file(board_path("/uboot/qordavariant"), "lubrication\n");
    load_device_variant();
    open(3, Icon_Menu_Static);
    // Called directly in place of the F1 key. On this variant it opens type 1 instead of going
    // back to the measurement screen.
    printed(Exit_icon_menu);
    EXPECT_EQ(iconmenu_type, 1);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_survey);
    EXPECT_EQ(key_lock, 1u);
}

TEST_F(IconMenu, DrawFrameCutsItsCorners)
{
    // The display must be empty, as the cut corners and the count below take every dark pixel for
    // the frame's.
    GuiLib_ClearDisplay();
    IconMenu_DrawFrame(10, 10, 1);
    EXPECT_EQ(pixel(10, 10), 0);
    EXPECT_EQ(pixel(11, 11), 1);
    EXPECT_EQ(pixel(12, 10), 1);
    EXPECT_EQ(pixel(41, 41), 0);
    EXPECT_EQ(pixel(10, 20), 1);
    // The frame spans 10 to 41 both ways. Each side runs from 12 to 39, which is 28 pixels, and
    // each corner adds one diagonal pixel such as (11, 11): 112 + 4 = 116.
    EXPECT_EQ(dark_pixels(10, 10, 41, 41), 4 * 28 + 4);  // each cut shares its ends with the sides
}

}  // namespace

namespace {

// An icon whose screen is not built yet keeps the menu on show with the
// keys, its selection unchanged.
// A screen that cannot be opened from a line (the question box opens only
// from the store) leaves the menu as it was.
TEST_F(IconMenu, AScreenWithoutAnOpeningKeepsTheMenu)
{
    open(1, Icon_Menu_QORDA);
    // Read before the refused opening, so that the comparison shows the call left the selection
    // alone.
    const int32_t selected = iconmenu_selected;
    EXPECT_FALSE(Screen_Open(QuestionMenu, 0));
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(iconmenu_selected, selected);
}

}  // namespace
