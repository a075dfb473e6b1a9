// The hatch test's placement screens on the navigation frame with a real
// hatch test database: the navigation screen's snapping dot and its
// permission for a linear leak's second end, the emitter and custom
// screens' crosses, what Enter stores and where F1 goes.
#include "hatch_fixture.h"

#include "design_ids.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "hatch/briselnav.h"
#include "hatch/briselselection.h"
#include "hatch/briselsurvey.h"
#include "hatch/briseluserentry.h"
#include "measure/sensorus.h"

#include <string>
#include <vector>

namespace {

// Opens the hatch placement screens, presses their keys and checks the cursor, the stored
// coordinates, the next screen and the drawn picture. A test puts a measurement on hand, opens a
// screen with a panel count and a start position, calls key handlers and then reads the shared
// globals brisel_nav, current_brisel_measurement and nav. Cursors are in screen pixels; stored
// coordinates are relative to the outline, 8 less in x and 4 less in y, so a cursor at (38, 30) is
// stored as (30, 26). Later steps in a test build on what earlier ones left in those globals, so
// their order matters.
class Placement : public HatchScreenTest {
protected:
    // The measurement on hand at hold 2, hatch 3 of survey 1, unplaced.
    void measurement(int type)
    {
        current_brisel_survey.id = 1;
        // Starts from an empty item so that nothing set by an earlier step survives. A caller that
        // wants another field, such as spare1 or x, must set it after this call.
        current_brisel_measurement = BriselMeasurementItem{};
        current_brisel_measurement.surveyId = 1;
        current_brisel_measurement.hold = 2;
        current_brisel_measurement.hatch = 3;
        // The two levels differ on purpose: the navigation screen is expected to show rms and the
        // custom screen maxrms, so a mix-up between them fails a test.
        current_brisel_measurement.rms = 71.36f;
        current_brisel_measurement.maxrms = 87.6f;
        current_brisel_measurement.amplification = 30;
        current_brisel_measurement.type = type;
        // -1 marks an end as unplaced. 0 cannot serve for that, since it is a real stored
        // coordinate: the panel area's top edge is stored as y 0.
        current_brisel_measurement.x = current_brisel_measurement.y = -1;
        current_brisel_measurement.x2 = current_brisel_measurement.y2 = -1;
    }
    void navigation(int panels, int x, int y, int type = BRISEL_SPOT_LEAK, int side = 0)
    {
        measurement(type);
        // The side comes second here but last in navigation(), where it has a default. A start of
        // (0, 0) puts the dot on the panel area's corner, (13, 4).
        printed([&] { BriselHatchNavigation_CreateMenu(panels, side, x, y); });
    }
    static std::pair<int, int> dot() { return {brisel_nav.Xcoor, brisel_nav.Ycoor}; }
    // The dot's positions after each key of keys ("L", "R", "U", "D").
    static std::vector<std::pair<int, int>> walk(const std::string& keys)
    {
        // The walk goes on from wherever the dot stands; it does not open the screen or reset the
        // position, so a test can call it in the middle of a placement.
        std::vector<std::pair<int, int>> at;
        for (char k : keys) {
            switch (k) {
            case 'L': BriselHatchNavigation_HandleBtnLeft(); break;
            case 'R': BriselHatchNavigation_HandleBtnRight(); break;
            case 'U': BriselHatchNavigation_HandleBtnUp(); break;
            // Any letter other than L, R and U counts as Down, so a mistyped key string still
            // moves the dot.
            default: BriselHatchNavigation_HandleBtnDown(); break;
            }
            // One entry per key, the start position left out. Intermediate stops are compared too,
            // not just where the dot ends up.
            at.push_back(dot());
        }
        return at;
    }
    // A 3 x 3 dot is set at (x, y).
    static bool dot_at(int x, int y)
    {
        // Checks all nine pixels around the centre, for (38, 30) those from (37, 29) to (39, 31).
        // It asks only that they are set, so a larger filled area passes as well.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!panel_pixel(image(), x + dx, y + dy))
                    return false;
        return true;
    }
};

using Walk = std::vector<std::pair<int, int>>;

// With 4 panels the dividers lie 25 pixels apart from the area's left edge at 13: 38, 63 and 88,
// with the right edge at 113. The band around them spans x 8 to 118 and y 9 to 49, and the panel
// area y 4 to 54.
TEST_F(Placement, TheDotFollowsTheOutlinesLines)
{
    struct Case {
        const char* what;
        // The panel count decides where the dividers are, and so how far Left and Right go: from x
        // 13, Right reaches 38 with 4 panels but 113 with a count of 0.
        int panels, x, y;
        const char* keys;
        // Must hold as many positions as keys has letters, since the two vectors are compared
        // whole. A position listed twice in a row means that the key was pressed but the dot held.
        Walk expected;
    } cases[] = {
        {"4 panels: divider to divider, the band's right column, back to the edge",
         4,
         13,
         30,
         "RRRRRL",
         {{38, 30}, {63, 30}, {88, 30}, {113, 30}, {118, 30}, {113, 30}}},
        {"left of the panel area in a band row: the band's left column", 4, 13, 30, "L", {{8, 30}}},
        {"above the band the panel area's edge holds", 4, 13, 6, "L", {{13, 6}}},
        {"up a divider: onto the band's top line, then the top", 4, 38, 12, "UUU", {{38, 9}, {38, 6}, {38, 4}}},
        {"up from below the band stops on its bottom line", 4, 38, 51, "U", {{38, 49}}},
        {"down to the band's top line and on to the bottom", 4, 38, 6, "DD", {{38, 9}, {38, 12}}},
        {"an edge row moves by 3 and the next Down snaps to the nearest divider",
         4,
         13,
         4,
         "RRRRRD",
         {{16, 4}, {19, 4}, {22, 4}, {25, 4}, {28, 4}, {38, 7}}},
        {"30 panels: past the last divider to 116, where Left holds", 30, 113, 30, "RL", {{116, 30}, {116, 30}}},
        {"25 panels: left to 9, then the band's column, then the panel area",
         25,
         13,
         30,
         "LRR",
         {{9, 30}, {8, 30}, {13, 30}}},
        {"the band's left column moves 3 up to its top line and no further",
         4,
         8,
         14,
         "UUU",
         {{8, 11}, {8, 9}, {8, 9}}},
        {"a position stored without a panel count is one panel", 0, 13, 30, "RLU", {{113, 30}, {13, 30}, {13, 27}}},
    };
    for (const Case& c : cases) {
        // Reopens the screen for each case, so no walk depends on where the one before it ended.
        navigation(c.panels, c.x, c.y);
        EXPECT_EQ(walk(c.keys), c.expected) << c.what;
    }
}

// The second end moves in plain steps of 3 and does not snap. Up from y 51 would give 48, past the
// band's line at 49, and is refused, while 52 gives exactly 49 and is allowed. For a first end the
// same Up from (38, 51) snaps to 49.
TEST_F(Placement, ALinearLeaksSecondEndStaysOnItsFirstEndsRowOrColumn)
{
    struct Case {
        const char* what;
        int x, y;  // the first end, where the second starts
        const char* keys;
        Walk expected;
    } cases[] = {
        {"(38, 51): Up would pass the band's line, Down reach the bottom", 38, 51, "UD", {{38, 51}, {38, 51}}},
        {"(38, 52) moves up onto the band's line", 38, 52, "U", {{38, 49}}},
        {"along a column: Left and Right do not leave it", 38, 30, "DLR", {{38, 33}, {38, 33}, {38, 33}}},
        {"along an edge row: Up and Down do not leave it", 38, 9, "LUD", {{35, 9}, {35, 9}, {35, 9}}},
        {"a column between dividers is kept as it moves", 40, 9, "DD", {{40, 12}, {40, 15}}},
    };
    for (const Case& c : cases) {
        // The type has to be the linear leak: it is the one for which Enter keeps the screen open
        // and waits for a second end.
        navigation(4, c.x, c.y, BRISEL_LINEAR_LEAK);
        printed([] { BriselHatchNavigation_HandleBtnEnter(); });
        // Stops the test here if no second end is pending, because the walk below would then be
        // checking the free movement of a first end.
        ASSERT_EQ(brisel_nav.secondPointPending, 1) << c.what;
        ASSERT_EQ(dot(), std::make_pair(c.x, c.y)) << c.what;
        EXPECT_EQ(walk(c.keys), c.expected) << c.what;
    }
}

TEST_F(Placement, EnterStoresTheDotRelativeToTheOutlineAndGoesOnToTheComment)
{
    // Zero start coordinates stand for no position, which the check of the dot below shows as the
    // corner (13, 4).
    navigation(4, 0, 0);
    EXPECT_EQ(nav.menu, BriselHatchNavigationMenu);
    EXPECT_EQ(dot(), std::make_pair(13, 4));
    printed([] { BriselHatchNavigation_HandleBtnEnter(); });
    // The corner (13, 4) less the outline's offset (8, 4) gives (5, 0).
    EXPECT_EQ(current_brisel_measurement.x, 5);
    EXPECT_EQ(current_brisel_measurement.y, 0);
    // The remembered position stays in screen pixels, unlike the stored one, so it can be used
    // directly as the start of the next placement.
    EXPECT_EQ(std::make_pair(brisel_nav.nextXcoor, brisel_nav.nextYcoor), std::make_pair(13, 4));

    // A linear leak: the first Enter keeps the dot for its second end, the
    // second stores that end; the path stays drawn.
    navigation(4, 38, 30, BRISEL_LINEAR_LEAK, 1);
    printed([] { BriselHatchNavigation_HandleBtnEnter(); });
    EXPECT_EQ(current_brisel_measurement.x, 30);
    EXPECT_EQ(current_brisel_measurement.y, 26);
    EXPECT_EQ(nav.menu, BriselHatchNavigationMenu);
    (void)walk("DDD");
    // Three Downs take the dot from y 30 over 33 and 36 to 39. The first end, a step on the way
    // and the current end must all still be drawn.
    EXPECT_TRUE(dot_at(38, 30));
    EXPECT_TRUE(dot_at(38, 33));
    EXPECT_TRUE(dot_at(38, 39));
    EXPECT_EQ(golden_compare("hatch_navigation_linear_leak", image()), "");
    // The same key now takes the other branch because secondPointPending is set: it fills x2 and
    // y2 and clears the flag.
    printed([] { BriselHatchNavigation_HandleBtnEnter(); });
    EXPECT_EQ(brisel_nav.secondPointPending, 0);
    EXPECT_EQ(current_brisel_measurement.x2, 30);
    // The dot's y 39 less 4.
    EXPECT_EQ(current_brisel_measurement.y2, 35);
    EXPECT_EQ(std::make_pair(brisel_nav.nextXcoor, brisel_nav.nextYcoor), std::make_pair(38, 39));
    // The next leak of the type menu starts where this one ended.
    measurement(BRISEL_DRAIN);
    // The type menu's handler is given only the icon, so the panel count has to be in the current
    // panel info before it is called.
    current_brisel_panelinfo.nrOfPanels = 4;
    printed([] { EXPECT_TRUE(BriselMeasTypeSelectionICON_HandleBtnEnter(Icon_Menu_Brisel_Drain)); });
    EXPECT_EQ(nav.menu, BriselHatchNavigationMenu);
    // This is the linear leak's second end, not its first at (38, 30) and not the corner.
    EXPECT_EQ(dot(), std::make_pair(38, 39));
}

TEST_F(Placement, APlacementBeforeAnythingIsRememberedStartsAtTheCorner)
{
    // A resumed survey's first leak: no emitter placed, no point stored.
    current_brisel_panelinfo.nrOfPanels = 4;
    struct Case {
        int type;
        int32_t icon;
        MenuId screen;
        // Pointers into brisel_nav, because each screen keeps its cursor in a field of its own:
        // the dot in Xcoor and Ycoor, the custom cross in cust.
        const int32_t* x;
        const int32_t* y;
    } cases[] = {
        {BRISEL_SPOT_LEAK, Icon_Menu_Brisel_SpotLeak, BriselHatchNavigationMenu, &brisel_nav.Xcoor, &brisel_nav.Ycoor},
        {BRISEL_VENTILATION, Icon_Menu_Brisel_Ventilo, BriselHatchNavigationCUSTMenu, &brisel_nav.cust.x,
         &brisel_nav.cust.y}};
    for (const Case& c : cases) {
        measurement(c.type);
        printed([&] { EXPECT_TRUE(BriselMeasTypeSelectionICON_HandleBtnEnter(c.icon)); });
        EXPECT_EQ(nav.menu, c.screen);
        // With nothing remembered both screens fall back to the same corner, although their
        // cursors move within different limits afterwards.
        EXPECT_EQ(std::make_pair(*c.x, *c.y), std::make_pair(13, 4)) << c.type;
    }
}

TEST_F(Placement, TheNavigationScreenShowsTheOutlineTheBowAndTheMeasurement)
{
    navigation(4, 0, 0);
    (void)walk("RD");
    EXPECT_STREQ(GuiLib_StructureText(GuiText_BriselEmitterLabel), "Octavon ");
    // The level is in tenths and cut off, not rounded: an rms of 71.36 gives 713, where rounding
    // would give 714.
    EXPECT_EQ(GuiVar_BriselNav_Level, 713);
    EXPECT_EQ(GuiVar_BriselNav_Amplification, 30);
    EXPECT_EQ(golden_compare("hatch_navigation", image()), "");
    // The bow markers by side; another side draws none.
    struct Bow {
        // One pixel for each marker: side 0 at the right edge of the screen, 1 at the left, 2 at
        // the top and 3 below the outline.
        int side, x, y;
    } bows[] = {{0, 127, 31}, {1, 0, 31}, {2, 63, 0}, {3, 63, 57}};
    for (const Bow& b : bows) {
        navigation(4, 0, 0, BRISEL_SPOT_LEAK, b.side);
        EXPECT_TRUE(panel_pixel(image(), b.x, b.y)) << b.side;
    }
    // Side 4 comes straight after side 3 was drawn, so the checks below also show that opening the
    // screen clears the earlier marker.
    navigation(4, 0, 0, BRISEL_SPOT_LEAK, 4);
    for (const Bow& b : bows)
        EXPECT_FALSE(panel_pixel(image(), b.x, b.y)) << b.side;
}

TEST_F(Placement, F1CancelsThePlacementForTheTypeMenuOnItsType)
{
    struct Case {
        int type;
        int32_t icon;
    } cases[] = {
        {BRISEL_OPEN_HATCH_IN, Icon_Menu_Brisel_OpenHatch_in},   {BRISEL_SPOT_LEAK, Icon_Menu_Brisel_SpotLeak},
        {BRISEL_LINEAR_LEAK, Icon_Menu_Brisel_LinearLeak},       {BRISEL_DRAIN, Icon_Menu_Brisel_Drain},
        {BRISEL_OPEN_HATCH_OUT, Icon_Menu_Brisel_OpenHatch_out}, {BRISEL_VENTILATION, Icon_Menu_Brisel_Ventilo},
        {BRISEL_LOADING_PORT, Icon_Menu_Brisel_LoadingPort}};
    for (const Case& c : cases) {
        navigation(4, 38, 30, c.type);
        // Puts the measurement by hand into the state after a first Enter, for each type alike. F1
        // has to undo both the coordinate and the pending flag.
        current_brisel_measurement.x = 30;
        brisel_nav.secondPointPending = 1;
        // Cleared in each pass, so that the value left by the case before cannot satisfy the check
        // below.
        iconmenu_type = 0;
        printed([] { BriselHatchNavigation_HandleBtnFunction1(); });
        EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_LEAK) << c.type;
        // The menu opens with its cursor on the type just cancelled, so each type needs its own
        // icon here.
        EXPECT_EQ(IconMenu_SelectedEntry(), c.icon) << c.type;
        EXPECT_EQ(current_brisel_measurement.x, -1);
        EXPECT_EQ(brisel_nav.secondPointPending, 0);
    }
}

TEST_F(Placement, TheEmitterCrossMovesBy3WithinTheBand)
{
    measurement(0);
    printed([] { BriselHatchNavigationOctavon_CreateMenu(4, 64, 32); });
    EXPECT_EQ(nav.menu, BriselHatchNavigationOctavonMenu);
    // 18 steps of 3 take x from 64 to 10.
    for (int i = 0; i < 18; ++i)
        BriselHatchNavigationOctavon_HandleBtnLeft();
    EXPECT_EQ(brisel_nav.octavon.x, 10);
    BriselHatchNavigationOctavon_HandleBtnLeft();
    // A full step from 10 would give 7, outside the band, so the cross stops on the band's left
    // column at 8 instead of staying at 10.
    EXPECT_EQ(brisel_nav.octavon.x, 8);
    for (int i = 0; i < 40; ++i)
        BriselHatchNavigationOctavon_HandleBtnRight();
    // 40 steps would carry the cross from 8 to 128; it is held at the band's right column.
    EXPECT_EQ(brisel_nav.octavon.x, 118);
    // Starts less than a full step from the limit: 6 - 3 = 3 is raised to 4, and 52 + 3 = 55 is
    // lowered to 54.
    struct Case {
        int y;
        void (*key)();
        int expected;
    } cases[] = {{6, BriselHatchNavigationOctavon_HandleBtnUp, 4},
                 {52, BriselHatchNavigationOctavon_HandleBtnDown, 54}};
    for (const Case& c : cases) {
        printed([&] { BriselHatchNavigationOctavon_CreateMenu(4, 64, c.y); });
        c.key();
        EXPECT_EQ(brisel_nav.octavon.y, c.expected);
    }
    // 0 for either start coordinate: the panel area's corner.
    printed([] { BriselHatchNavigationOctavon_CreateMenu(4, 0, 32); });
    // Only x was given as 0, yet y goes from 32 to 4 as well: the two coordinates are replaced
    // together.
    EXPECT_EQ(std::make_pair(brisel_nav.octavon.x, brisel_nav.octavon.y), std::make_pair(13, 4));
    // F1 goes back to the form's hold and hatch entry.
    printed([] { BriselHatchNavigationOctavon_HandleBtnFunction1(); });
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(BriselUserEntry_GetCurrentMode(), BRISEL_ENTRY_HOLD_NR);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselHoldHatch);
}

TEST_F(Placement, TheEmitterPositionIsStoredWithItsPanelInfoAndStartsTheOpenHatchStep)
{
    survey_row("9505821", 0);
    measurement(0);
    // The position as the form's hold and hatch entry hands it over: the
    // bow up in the measurement's spare1, the panel info and its count.
    current_brisel_measurement.spare1 = 2;
    // Hatch 3 comes before hold 2 in this list, while the query further down reads the hold first.
    // Different values for the two make a swap show up.
    briseluserentry_panelinfo = BriselPanelInfoItem{0, 1, 0, 3, 2, 6, 2, 0, 0, 1};
    GuiVar_Brisel_PanelCount = 6;
    printed([] { BriselHatchNavigationOctavon_CreateMenu(6, 64, 32); });
    EXPECT_EQ(GuiVar_BriselNav_Hold, 2);
    EXPECT_EQ(golden_compare("hatch_emitter", image()), "");
    printed([] { BriselHatchNavigationOctavon_HandleBtnEnter(); });
    // The cross at (64, 32) less (8, 4).
    EXPECT_EQ(current_brisel_measurement.x, 56);
    EXPECT_EQ(current_brisel_measurement.y, 28);
    // Joins the columns into one string so that a single comparison covers the whole row. The
    // emitter goes to a table of its own, not to tbl_measurement.
    EXPECT_EQ(htext("select surveyId || ',' || x_coordinate || ',' || y_coordinate || ',' || hold || ',' || hatch || "
                    "',' || subhatch from tbl_emmitter_coord;"),
              "1,56,28,2,3,0");
    EXPECT_EQ(htext("select surveyId || ',' || nrOfHold || ',' || nrOfHatch || ',' || nrOfSubHatch || ',' || "
                    "nrOfPanels || ',' || spare1 from tbl_panelinfo;"),
              "1,2,3,0,6,2");
    // From here on the panel info entered in the form is the current one, and the working hold,
    // hatch and panel numbers follow it.
    EXPECT_EQ(current_brisel_panelinfo.nrOfPanels, 6);
    EXPECT_EQ(brisel_hold_nr, 2);
    EXPECT_EQ(brisel_hatch_nr, 3);
    EXPECT_EQ(brisel_panel_nr, 6);
    // Step 1 is the open-hatch measurement and step 2 the leak search; the value decides what the
    // following screens do with a reading.
    EXPECT_EQ(briselsurvey, 1);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.old_menu, BriselSurveyMenu);
}

TEST_F(Placement, TheCustomCrossReachesJustOutsideTheBand)
{
    measurement(BRISEL_VENTILATION);
    printed([] { BriselHatchNavigationCUST_CreateMenu(4, 0, 64, 32); });
    EXPECT_EQ(nav.menu, BriselHatchNavigationCUSTMenu);
    // This screen takes maxrms, 87.6, where the navigation screen shows 713 from rms for the same
    // measurement.
    EXPECT_EQ(GuiVar_BriselNav_Level, 876);
    EXPECT_EQ(golden_compare("hatch_custom", image()), "");
    // The cross moves by 1 here, so 70 and 40 presses are more than enough: from (64, 32) the
    // limits are 58 steps to the left, 56 to the right, 28 up and 22 down.
    struct Case {
        void (*key)();
        int times;
        int x, y;  // where the cross stops
        // The limit at x 6 lies two pixels left of the band's column at 8, so the stored x becomes
        // negative: 6 - 8 = -2.
        int stored_x;
    } cases[] = {{BriselHatchNavigationCUST_HandleBtnLeft, 70, 6, 32, -2},
                 {BriselHatchNavigationCUST_HandleBtnRight, 70, 120, 32, 112},
                 {BriselHatchNavigationCUST_HandleBtnUp, 40, 64, 4, 56},
                 {BriselHatchNavigationCUST_HandleBtnDown, 40, 64, 54, 56}};
    for (const Case& c : cases) {
        // Back to the middle for each case, so that only the direction under test reaches its
        // limit.
        printed([] { BriselHatchNavigationCUST_CreateMenu(4, 0, 64, 32); });
        for (int i = 0; i < c.times; ++i)
            c.key();
        EXPECT_EQ(std::make_pair(brisel_nav.cust.x, brisel_nav.cust.y), std::make_pair(c.x, c.y));
        printed([] { BriselHatchNavigationCUST_HandleBtnEnter(); });
        EXPECT_EQ(current_brisel_measurement.x, c.stored_x);
        EXPECT_EQ(std::make_pair(brisel_nav.nextXcoor, brisel_nav.nextYcoor), std::make_pair(c.x, c.y));
    }
    // The remembered position starts the next ventilation.
    printed([] { BriselHatchNavigationCUST_CreateMenu(4, 0, 999, 999); });
    // 999 for both coordinates asks for the remembered position, here the last case's stop at the
    // lower limit, (64, 54).
    EXPECT_EQ(std::make_pair(brisel_nav.cust.x, brisel_nav.cust.y), std::make_pair(64, 54));
}

TEST_F(Placement, TheOpenHatchValueIsPlacedAtItsPlaceAndF1GoesBackToMeasuring)
{
    survey_row("9505821", 0);
    panel_row(1, 2, 3, 4, 0, "2025-12-10 09:00:00");
    current_brisel_survey.id = 1;
    current_brisel_panelinfo = BriselPanelInfoItem{1, 1, 0, 3, 2, 4, 0, 0, 0, 1};
    // Has to be set before the reading is handed over: in step 1 it is taken as the open hatch
    // value and goes straight to the custom screen, with no type menu between.
    briselsurvey = 1;
    BriselMeasurementItem reading{};
    reading.maxrms = 104.6f;
    reading.amplification = 10;
    printed([&] { BriselSurvey_PrepareMeasurement(reading); });
    EXPECT_EQ(nav.menu, BriselHatchNavigationCUSTMenu);
    // The fixed start for an open hatch value is on the band's left column, one pixel below the
    // outline's top. It is stored as (0, 1).
    EXPECT_EQ(std::make_pair(brisel_nav.cust.x, brisel_nav.cust.y), std::make_pair(8, 5));
    printed([] { BriselHatchNavigationCUST_HandleBtnEnter(); });
    EXPECT_EQ(current_brisel_measurement.x, 0);
    EXPECT_EQ(current_brisel_measurement.y, 1);
    // An open hatch value asks no comment: it is stored at once and the
    // leak step begins.
    EXPECT_EQ(htext("select x_coordinate || ',' || y_coordinate || ',' || type || ',' || comment from "
                    "tbl_measurement;"),
              "0,1,1, ");
    EXPECT_EQ(briselsurvey, 2);

    // F1 during the open-hatch step: the ultrasound screen, the place kept.
    briselsurvey = 1;
    printed([] { BriselHatchNavigationCUST_CreateMenu(4, 0, 999, 999); });
    // Moves the cross to show that F1 does not store it: the coordinates checked below are still
    // those of the Enter before.
    BriselHatchNavigationCUST_HandleBtnRight();
    printed([] { BriselHatchNavigationCUST_HandleBtnFunction1(); });
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(current_brisel_measurement.x, 0);
    EXPECT_EQ(current_brisel_measurement.y, 1);

    // In the leak step F1 goes back to the type menu on the type placed
    // here; a leak's type has no way back from this screen.
    briselsurvey = 2;
    struct Case {
        int type;
        // The open hatch and loading port types are placed on this screen and so lead back to the
        // type menu; the spot leak stands for the types that are not.
        int32_t icon;  // 0: nothing happens
    } cases[] = {{BRISEL_OPEN_HATCH_OUT, Icon_Menu_Brisel_OpenHatch_out},
                 {BRISEL_LOADING_PORT, Icon_Menu_Brisel_LoadingPort},
                 {BRISEL_SPOT_LEAK, 0}};
    for (const Case& c : cases) {
        current_brisel_measurement.type = c.type;
        printed([] { BriselHatchNavigationCUST_CreateMenu(4, 0, 999, 999); });
        // Needed above all for the case where F1 does nothing: a value left by the pass before
        // would look like an opened menu.
        iconmenu_type = 0;
        printed([] { BriselHatchNavigationCUST_HandleBtnFunction1(); });
        if (c.icon == 0) {
            EXPECT_EQ(nav.menu, BriselHatchNavigationCUSTMenu);
            EXPECT_EQ(iconmenu_type, 0);
        } else {
            EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_LEAK);
            EXPECT_EQ(IconMenu_SelectedEntry(), c.icon);
        }
    }
}

TEST_F(Placement, AfterAPictureTheDrawingComesBackAsItWas)
{
    // The second end of a linear leak under way: its dot, its first end and
    // the remembered first end stay.
    navigation(4, 38, 30, BRISEL_LINEAR_LEAK);
    printed([] { BriselHatchNavigation_HandleBtnEnter(); });
    (void)walk("DD");
    // Stands in for a screen laid over this one and closed again: the return menu is set and
    // followed at once, without opening anything between.
    printed([] {
        set_return_menu(BriselHatchNavigationMenu, 0);
        BackToOldMenu();
    });
    EXPECT_EQ(nav.menu, BriselHatchNavigationMenu);
    EXPECT_EQ(dot(), std::make_pair(38, 36));
    // The remembered position is still the first end although the dot has moved on to y 36.
    // Returning must not overwrite one with the other.
    EXPECT_EQ(std::make_pair(brisel_nav.nextXcoor, brisel_nav.nextYcoor), std::make_pair(38, 30));
    EXPECT_TRUE(dot_at(38, 30));
    EXPECT_TRUE(dot_at(38, 36));
    // The emitter's cross likewise.
    measurement(0);
    printed([] { BriselHatchNavigationOctavon_CreateMenu(4, 64, 32); });
    BriselHatchNavigationOctavon_HandleBtnLeft();
    printed([] {
        set_return_menu(BriselHatchNavigationOctavonMenu, 0);
        BackToOldMenu();
    });
    EXPECT_EQ(nav.menu, BriselHatchNavigationOctavonMenu);
    EXPECT_EQ(std::make_pair(brisel_nav.octavon.x, brisel_nav.octavon.y), std::make_pair(61, 32));
    // The emitter screen remembers the position it was opened with, without an Enter; the step to
    // x 61 does not change it.
    EXPECT_EQ(std::make_pair(brisel_nav.nextXcoor, brisel_nav.nextYcoor), std::make_pair(64, 32));
}

TEST_F(Placement, ARefusedOpenHatchValueComesBackToItsPlaceOnTheCustomScreen)
{
    survey_row("9505821", 0);
    current_brisel_survey.id = 1;
    current_brisel_panelinfo = BriselPanelInfoItem{1, 1, 0, 3, 2, 4, 1, 0, 0, 1};
    measurement(BRISEL_OPEN_HATCH_IN);
    // Set after measurement(), which would put both back to -1.
    current_brisel_measurement.x = 3;
    current_brisel_measurement.y = 2;
    // Makes the insert into the measurement table fail, so that storing ends on the info screen
    // instead of moving to the next step.
    refuse("insert", "tbl_measurement");
    printed([] { BriselSurvey_StoreMeasurement(" "); });
    ASSERT_EQ(nav.menu, InfoMenu);
    printed([] { BackToOldMenu(); });
    EXPECT_EQ(nav.menu, BriselHatchNavigationCUSTMenu);
    // Storing in reverse: (3, 2) plus the outline's offset (8, 4) gives (11, 6).
    EXPECT_EQ(std::make_pair(brisel_nav.cust.x, brisel_nav.cust.y), std::make_pair(11, 6));
}

TEST_F(Placement, TheKeyDispatchersReachTheScreensHandlers)
{
    // Each placement screen on show, each arrow key through the frame's
    // dispatcher: the cursor of that screen moves.
    struct Case {
        MenuId menu;
        void (*key)();
        const int32_t* coordinate;
        // From (13, 30) the three screens step differently: Right goes to the next divider at 38
        // on the navigation screen, by 3 to 16 for the emitter and by 1 to 14 on the custom
        // screen.
        int32_t expected;
    } cases[] = {
        {BriselHatchNavigationMenu, Gui_HandleBtnArrowRightDown, &brisel_nav.Xcoor, 38},
        {BriselHatchNavigationMenu, Gui_HandleBtnArrowLeftDown, &brisel_nav.Xcoor, 8},
        {BriselHatchNavigationMenu, Gui_HandleBtnArrowUpDown, &brisel_nav.Ycoor, 27},
        {BriselHatchNavigationMenu, Gui_HandleBtnArrowDownDown, &brisel_nav.Ycoor, 33},
        {BriselHatchNavigationOctavonMenu, Gui_HandleBtnArrowRightDown, &brisel_nav.octavon.x, 16},
        {BriselHatchNavigationOctavonMenu, Gui_HandleBtnArrowLeftDown, &brisel_nav.octavon.x, 10},
        {BriselHatchNavigationOctavonMenu, Gui_HandleBtnArrowUpDown, &brisel_nav.octavon.y, 27},
        {BriselHatchNavigationOctavonMenu, Gui_HandleBtnArrowDownDown, &brisel_nav.octavon.y, 33},
        {BriselHatchNavigationCUSTMenu, Gui_HandleBtnArrowRightDown, &brisel_nav.cust.x, 14},
        {BriselHatchNavigationCUSTMenu, Gui_HandleBtnArrowLeftDown, &brisel_nav.cust.x, 12},
        {BriselHatchNavigationCUSTMenu, Gui_HandleBtnArrowUpDown, &brisel_nav.cust.y, 29},
        {BriselHatchNavigationCUSTMenu, Gui_HandleBtnArrowDownDown, &brisel_nav.cust.y, 31},
    };
    for (const Case& c : cases) {
        measurement(BRISEL_SPOT_LEAK);
        // Screen_Open gets no coordinates, so the panel count, side and start position are left
        // here for it, in the order the CreateMenu functions take them.
        brisel_placement = {4, 0, 13, 30};
        printed([&] { ASSERT_TRUE(Screen_Open(c.menu, 0)); });
        printed(c.key);
        EXPECT_EQ(*c.coordinate, c.expected) << c.menu;
        EXPECT_EQ(nav.menu, c.menu);
    }
    // Enter and F1 likewise.
    measurement(BRISEL_SPOT_LEAK);
    brisel_placement = {4, 0, 38, 30};
    printed([] { ASSERT_TRUE(Screen_Open(BriselHatchNavigationMenu, 0)); });
    printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(current_brisel_measurement.x, 30);
    // Enter goes on to the form's comment step; its F1 brings the drawing
    // back from its corner, the measurement unplaced, and F1 there cancels
    // to the type menu.
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(BriselUserEntry_GetCurrentMode(), BRISEL_ENTRY_COMMENT);
    // The way back from the comment step redraws the outline, and its panel count comes from the
    // current panel info.
    current_brisel_panelinfo.nrOfPanels = 4;
    printed(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(nav.menu, BriselHatchNavigationMenu);
    EXPECT_EQ(current_brisel_measurement.x, -1);
    // The dot is on the corner, not on the (38, 30) that was just entered.
    EXPECT_EQ(dot(), std::make_pair(13, 4));
    // The same key now reaches another handler, because the dispatcher goes by the screen on show,
    // which has changed from the form to the drawing.
    printed(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_LEAK);
}

}  // namespace
