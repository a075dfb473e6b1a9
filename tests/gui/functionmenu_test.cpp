// The function-key bar: the glyphs of each context, their places, and the
// keys acting on the glyph shown.
#include "core/userparams.h"
#include "core/event.h"
#include "display/guilib.h"
#include "drivers/acadc.h"
#include "drivers/rpm.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/frame_fixture.h"
#include "state/briselstate.h"
#include "state/channels.h"
#include "measure/sensorus.h"
#include "support/instrument_run.h"
#include "state/surveystate.h"

#include <array>

namespace {

// Returns a copy of the three glyph codes for F1, F2 and F3, so that a whole bar can be compared
// in one expectation and a later redraw does not change a saved value.
std::array<uint8_t, 3> shown() { return {IconFunctionDisplay[0], IconFunctionDisplay[1], IconFunctionDisplay[2]}; }

// The bar's band: rows 49 to 63, page 6 and 7 bytes of the columns x..x+31.
std::vector<uint8_t> key_picture(int key)
{
    // One entry per pixel, row by row: 15 rows of 32 columns give 480 entries. Two keys can be
    // compared although they start at different columns, since positions are relative to the key's
    // left edge.
    std::vector<uint8_t> v;
    for (int y = 49; y < 64; ++y)
        for (int x = FUNCTION_KEY_X[key]; x < FUNCTION_KEY_X[key] + 32; ++x)
            v.push_back(static_cast<uint8_t>(pixel(x, y)));
    return v;
}

class FunctionKeys : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The menu style is a global that outlives the test, so it is kept here and put back in
        // TearDown.
        saved_style = user_menu_style;
        user_menu_style = 1;
        battery_logger_running = 0;
        // Supply off and logger stopped are the starting state the expected glyphs rely on: with
        // the supply on, the speed bar shows '6' in place of '-'.
        rpm_sensor_off = 1;
        // Some bars depend on the screen on show, and the F2 handler picks its menu from nav.menu
        // and nav.smenu, so each test starts from the static mode of a known measurement screen.
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
    }
    void TearDown() override { user_menu_style = saved_style; }
    uint8_t saved_style = 0;
};

TEST_F(FunctionKeys, GlyphsOfTheContexts)
{
    // Contexts 1 to 31 each have a row. The values 0, 32 and -4 lie outside that range and must
    // all give the default bar, '!' with two blank keys. '*' stands for a blank key, and codes
    // that are not plain characters are written as numbers.
    struct Case {
        int context;
        std::array<uint8_t, 3> glyphs;
    } cases[] = {
        {1, {'!', '0', '%'}},  {2, {')', '0', '('}},  {9, {')', '0', '('}},  {3, {'!', '*', '%'}},
        {4, {'!', '*', '*'}},  {5, {'!', '0', '%'}},  {6, {155, '0', '%'}},  {7, {'!', '-', '*'}},
        {8, {'7', 147, '.'}},  {10, {'.', '*', '7'}}, {11, {'.', ':', '9'}}, {12, {'3', ':', '*'}},
        {13, {'!', '*', '='}}, {14, {'!', '*', '['}}, {15, {'*', '*', '['}}, {16, {'.', 139, '*'}},
        {17, {'.', '*', '*'}}, {29, {'.', '*', '*'}}, {18, {'.', 145, '*'}}, {19, {'.', 146, '*'}},
        {20, {'.', 146, 32}},  {21, {'.', 146, '2'}}, {22, {'!', '*', '%'}}, {23, {'!', '0', '%'}},
        {24, {'!', '-', '%'}}, {25, {'!', '-', '*'}}, {26, {'*', '9', '*'}}, {27, {'.', '5', '*'}},
        {28, {'!', '*', '*'}}, {30, {'!', '*', '%'}}, {31, {'.', '.', '*'}}, {0, {'!', '*', '*'}},
        {32, {'!', '*', '*'}}, {-4, {'!', '*', '*'}},
    };
    for (const Case& c : cases) {
        FunctionMenu_ShowIcons(c.context);
        EXPECT_EQ(shown(), c.glyphs) << c.context;
    }
    // On SensorUSMenu no context in the table gives '.', '-', '%'. Here the screen changes the
    // bar, so nav.menu is set before the icons are asked for.
    nav.menu = TempMenu;
    FunctionMenu_ShowIcons(FKEYS_LUBRICATION);
    EXPECT_EQ(shown(), (std::array<uint8_t, 3>{'.', '-', '%'}));
}

TEST_F(FunctionKeys, AHatchTestStepOffersTheWayBackOnTheReadOut)
{
    // Both steps must replace F1 with '3' and blank the other two keys. Back at 0, the same
    // context gives its usual bar again, which also leaves the global clear for later tests.
    for (int step : {1, 2}) {
        briselsurvey = step;
        FunctionMenu_ShowIcons(FKEYS_READOUT);
        EXPECT_EQ(shown(), (std::array<uint8_t, 3>{'3', '*', '*'})) << step;
    }
    briselsurvey = 0;
    FunctionMenu_ShowIcons(FKEYS_READOUT);
    EXPECT_EQ(shown(), (std::array<uint8_t, 3>{'!', '0', '%'}));
}

TEST_F(FunctionKeys, ASurveyAndTheSocketSensorChangeTheBar)
{
    // Each row sets all three flags, so no row depends on the one before. Context 31 shows how
    // they combine: with no flag it is '.', '.', '*'; a sensor on socket 2 alone turns F1 into
    // '!'; with a survey as well F1 is '.' again and F2 goes blank.
    struct Case {
        int survey, lube, socket2, context;
        std::array<uint8_t, 3> glyphs;
    } cases[] = {
        {1, 0, 0, 1, {'3', ':', '*'}},  // back to the survey, the point's alarms
        {1, 1, 0, 1, {'3', '*', '*'}},  // the lubrication assistant's run: no alarms
        {1, 0, 0, 11, {'.', ':', '9'}}, {1, 1, 0, 11, {'.', '*', '9'}}, {1, 0, 0, 28, {'3', '*', '*'}},
        {0, 0, 0, 28, {'!', '*', '*'}}, {0, 0, 1, 31, {'!', '.', '*'}},  // a sensor on socket 2: the channel key
        {1, 0, 1, 31, {'.', '*', '*'}},
    };
    for (const Case& c : cases) {
        survey_active = c.survey;
        tallowin_survey_active = c.lube;
        sensor2_active = static_cast<uint32_t>(c.socket2);
        FunctionMenu_ShowIcons(c.context);
        EXPECT_EQ(shown(), c.glyphs) << c.survey << c.lube << c.socket2 << " context " << c.context;
    }
    // These flags are globals that change the bar of many contexts, so they are cleared before
    // another test draws one.
    survey_active = 0;
    tallowin_survey_active = 0;
    sensor2_active = 0;
}

TEST_F(FunctionKeys, SupplyAndLoggerFollowTheirState)
{
    // The flag is inverted: 0 means the speed sensor's supply is on, which the bar shows as '6'.
    rpm_sensor_off = 0;
    FunctionMenu_ShowIcons(FKEYS_SPEED);
    EXPECT_EQ(IconFunctionDisplay[1], '6');
    battery_logger_running = 1;
    FunctionMenu_ShowIcons(FKEYS_BATTERY_LEARNING);
    EXPECT_EQ(IconFunctionDisplay[1], '4');
}

TEST_F(FunctionKeys, TheBarsPictureAndTheBackToSurveyGlyphDrawnAsBack)
{
    GuiLib_ClearDisplay();
    FunctionMenu_ShowIcons(FKEYS_READOUT);
    EXPECT_EQ(compare_golden("function_keys_context_1"), "");
    GuiLib_ClearDisplay();
    FunctionMenu_ShowIcons(FKEYS_RESULT);
    // The F1 cell of the result bar is the reference picture. The survey bar is then drawn on a
    // cleared display, so equal pixels mean that code '3' is drawn like the back glyph and are not
    // left over from the first drawing.
    std::vector<uint8_t> back = key_picture(0);
    GuiLib_ClearDisplay();
    FunctionMenu_ShowIcons(FKEYS_SURVEY_POINT);
    EXPECT_EQ(IconFunctionDisplay[0], '3');
    EXPECT_EQ(key_picture(0), back);
}

TEST_F(FunctionKeys, TheHatchFormsIndicatorsEachHaveAPictureOfTheirOwn)
{
    // Backspace (139), skip the test (145) and go (146) above F2.
    std::vector<std::vector<uint8_t>> pictures;
    for (int context : {FKEYS_HATCH_FORM, FKEYS_HATCH_FORM_2, FKEYS_HATCH_FORM_3}) {
        GuiLib_ClearDisplay();
        FunctionMenu_ShowIcons(context);
        pictures.push_back(key_picture(1));
        // The sum over the cell must pass 60 of its 480 entries. Without this, a single key drawn
        // blank would still differ from the other two and satisfy the comparisons below.
        int ink = 0;
        for (uint8_t p : pictures.back())
            ink += p;
        EXPECT_GT(ink, 60) << context;
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_NE(pictures[1], pictures[2]);
}

TEST_F(FunctionKeys, SignalModeOpensTheMenuOfTheScreenOnShow)
{
    // The measurement screen decides the menu type, 3 for SensorUSMenu and 4 for SensorAccelMenu,
    // and the mode decides which entry is selected. Dynamic on SensorAccelMenu, for example, must
    // open type 4 on Icon_Menu_Dynamic.
    struct Case {
        MenuId menu;
        SMenuId smenu;
        int type;
        int32_t entry;
    } cases[] = {
        {SensorUSMenu, DynamiqueSMenu, 3, Icon_Menu_Dynamic},  {SensorUSMenu, StatiqueSMenu, 3, Icon_Menu_Static},
        {SensorUSMenu, VarMixerSMenu, 3, Icon_Menu_Var_Mixer}, {SensorAccelMenu, DynamiqueSMenu, 4, Icon_Menu_Dynamic},
        {SensorAccelMenu, StatiqueSMenu, 4, Icon_Menu_Static},
    };
    for (const Case& c : cases) {
        nav.menu = nav.preview_menu = c.menu;
        nav.smenu = c.smenu;
        FunctionMenu_ShowIcons(FKEYS_READOUT);
        std::string out = printed(FunctionMenu_HandleBtnFunction2);
        // This line is expected in every case, not only when the mode on show is VarMixerSMenu.
        EXPECT_TRUE(has(out, "On quitte le variable mixer")) << c.menu << "/" << c.smenu;
        EXPECT_EQ(iconmenu_type, c.type);
        EXPECT_EQ(IconMenu_SelectedEntry(), c.entry);
        EXPECT_EQ(nav.smenu, IconSMenu);
        // The handler overwrites nav.smenu with IconSMenu, so the mode that was on show must
        // survive in preview_smenu.
        EXPECT_EQ(nav.preview_smenu, c.smenu);
    }
}

TEST_F(FunctionKeys, SignalModeOnAnotherScreenPrintsItsErrorAndChangesNothing)
{
    // HumidityMenu is not among the screens that F2 can open a signal menu for. The numbers 38 and
    // 2 in the expected line are this menu and the sub-menu set below.
    nav.menu = HumidityMenu;
    nav.smenu = 2;
    FunctionMenu_ShowIcons(FKEYS_READOUT_VARIANT);
    std::string out = printed(FunctionMenu_HandleBtnFunction2);
    EXPECT_TRUE(has(out, "FunctionMenu_HandleBtnFunction2: error menu redirect menu/smenu : 38, 2/n"));
    EXPECT_EQ(nav.smenu, 2);
}

TEST_F(FunctionKeys, ABlankKeyDoesNothing)
{
    FunctionMenu_ShowIcons(FKEYS_RECORDING_CANCEL);  // '*', '*', '['
    // A copy taken before the keys, as the handlers work on the global nav. F3 is left out because
    // it holds the cancel glyph in this bar.
    NavigationState before = nav;
    std::string out = printed([] {
        FunctionMenu_HandleBtnFunction1();
        FunctionMenu_HandleBtnFunction2();
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(nav.menu, before.menu);
    EXPECT_EQ(nav.smenu, before.smenu);
}

TEST_F(FunctionKeys, CancelGlyphCancelsTheRecording)
{
    // Cleared first so that the non-zero value can only come from F3, and cleared again at the end
    // because the flag is a global.
    acadc_cancel_flag = 0;
    FunctionMenu_ShowIcons(FKEYS_TRIGGER_WAITING);
    FunctionMenu_HandleBtnFunction3();
    EXPECT_NE(acadc_cancel_flag, 0);
    acadc_cancel_flag = 0;
}

TEST_F(FunctionKeys, SupplyKeySwitchesTheSpeedSensorAndRedrawsTheBar)
{
    // The speed sensor is mapped before the supply key is pressed, and unmapped once the test is
    // done with it.
    ASSERT_EQ(rpm_fpgamap(), 0);
    nav.menu = RpmMenu;
    nav.smenu = 2;
    rpm_sensor_off = 1;
    GuiLib_ClearDisplay();
    FunctionMenu_ShowIcons(FKEYS_SPEED);
    FunctionMenu_HandleBtnFunction2();
    EXPECT_EQ(rpm_sensor_off, 0);
    EXPECT_EQ(shown(), (std::array<uint8_t, 3>{'!', '6', '*'}));
    // This picture is taken straight after the key, without clearing the display. The reference is
    // then drawn on a cleared one, so any pixel of the former '-' left under the '6' would make
    // them differ.
    std::vector<uint8_t> after = key_picture(1);
    GuiLib_ClearDisplay();
    FunctionMenu_ShowIcons(FKEYS_SPEED);
    EXPECT_EQ(key_picture(1), after);  // the old glyph was erased
    FunctionMenu_HandleBtnFunction2();
    EXPECT_EQ(rpm_sensor_off, 1);
    EXPECT_EQ(IconFunctionDisplay[1], '-');
    (void)rpm_fpgaunmap();
}

// The bar after the supply key follows the instrument and the screen: the
// read-out of socket 2 on an instrument without sensor group 1 has its own.
TEST_F(FunctionKeys, TheSupplyKeysBarFollowsTheInstrumentAndTheScreen)
{
    ASSERT_EQ(rpm_fpgamap(), 0);
    struct Case {
        const char* variant;
        MenuId menu;
        int32_t channel;
        std::array<uint8_t, 3> bar;  // after the supply went on
    } cases[] = {
        {"sensor_group1_absent\n", SensorUSMenu, 2, {'!', '6', '*'}},
        {"sensor_group1_absent\n", TempMenu, 2, {'!', '6', '*'}},
        {"sensor_group1_absent\n", SensorUSMenu, 1, {'!', '0', '%'}},
        {"", SensorUSMenu, 2, {'!', '0', '%'}},
        {"", RpmMenu, 1, {'!', '6', '*'}},
        {"", TempMenu, 1, {'!', '6', '%'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + std::to_string(c.menu) + " " + std::to_string(c.channel));
        // The variant is read from this file, so it has to be written before load_device_variant
        // for the case to take effect.
        write_file(board_path("/uboot/qordavariant"), c.variant);
        load_device_variant();
        nav.menu = c.menu;
        sensorus_current_channel = c.channel;
        rpm_sensor_off = 1;
        // The handler acts on the stored glyph, so the supply code is put there directly. That
        // makes F2 the supply key in every case, even on screens whose own bar has '0' there.
        IconFunctionDisplay[1] = FKEY_SUPPLY_ON;
        FunctionMenu_HandleBtnFunction2();
        EXPECT_EQ(shown(), c.bar);
    }
    // An empty file and channel 1 put the instrument back to the state the other tests expect.
    write_file(board_path("/uboot/qordavariant"), "");
    load_device_variant();
    sensorus_current_channel = 1;
    (void)rpm_fpgaunmap();
}

TEST_F(FunctionKeys, EscapeOnlyModeAndTheEscapeKey)
{
    FunctionMenu_ShowIcons(FKEYS_READOUT);
    // Set beforehand so that the 0 below shows the call clearing an old request. The display is
    // wiped after the ordinary bar was drawn, so any dark pixel would come from the call itself.
    escape_request = 1;
    GuiLib_ClearDisplay();
    FunctionMenu_SetEscapeOnly();
    EXPECT_EQ(escape_request, 0);
    EXPECT_EQ(key_enable_mask, KEYMASK_F1);
    EXPECT_EQ(IconFunctionDisplay[0], 247);
    EXPECT_EQ(dark_pixels(0, 49, 127, 63), 0);  // stored, not drawn
    // F1 acts on the stored code 247 although nothing was drawn. It raises the request and enables
    // all keys again, which ends the escape-only mode.
    FunctionMenu_HandleBtnFunction1();
    EXPECT_EQ(escape_request, 1);
    EXPECT_EQ(key_enable_mask, KEYMASK_ALL);
}

TEST_F(FunctionKeys, F2OnAMeasurementScreenReachesTheBar)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { FunctionMenu_ShowIcons(FKEYS_READOUT); });
    // The timer puts the bar up at 0.5 s, inside the running loop, so F2 at 1.0 finds the
    // signal-mode glyph. Unlike the direct calls above, this covers the way from key code through
    // the dispatcher to the bar's handler.
    run("1.0 F2\n2.0 signal INT\n");
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(iconmenu_type, 3);
}

}  // namespace
