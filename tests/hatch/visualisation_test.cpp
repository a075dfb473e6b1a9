// The hatch visualisation on the navigation frame: stored places scaled to
// its outline, the symbols of the types, the selection frame, the keys
// through positions and measurements, and the ways in from the survey
// overview and the survey menu and back out.
#include "hatch_fixture.h"

#include "display/structure.h"
#include "gui/IconMenu.h"
#include "hatch/briselnav.h"
#include "hatch/briselsurvey.h"
#include "hatch/briselview.h"
#include "hatch/briselvis.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class Visualisation : public HatchScreenTest {
protected:
    void position(int hold, int hatch, int panels = 4, int side = 0)
    {
        BriselPanelInfoItem& p = brisel_panelinfo_list.rows[brisel_panelinfo_list.count++];
        p = BriselPanelInfoItem{};
        p.surveyId = 1;
        p.nrOfHold = hold;
        p.nrOfHatch = hatch;
        p.nrOfPanels = panels;
        p.spare1 = side;
    }
    void point(int hold, int hatch, int type, int x, int y, int x2 = -1, int y2 = -1, float maxrms = 80.0f,
               int amplification = 20)
    {
        BriselMeasurementItem& m = brisel_measurement_list.rows[brisel_measurement_list.count++];
        m = BriselMeasurementItem{};
        m.id = brisel_measurement_list.count;
        m.surveyId = 1;
        m.hold = hold;
        m.hatch = hatch;
        m.type = type;
        m.x = x;
        m.y = y;
        m.x2 = x2;
        m.y2 = y2;
        m.maxrms = maxrms;
        m.amplification = amplification;
    }
    void show(int index = 0)
    {
        printed([&] { BriselHatchVisualisation_Show(index); });
    }
    static std::pair<int, int> at(int i) { return {brisel_vis.points[i].XCoor, brisel_vis.points[i].YCoor}; }
    // Dark pixels of the bottom row's level and amplification.
    static int values_ink() { return picture_dark_pixels(image(), 56, 57, 127, 63); }
};

TEST_F(Visualisation, StoredPlacesAreScaledToTheLowerOutline)
{
    struct Case {
        int x, y;
        std::pair<int, int> drawn;
    } cases[] = {{5, 0, {13, 4}}, {5, 50, {13, 52}}, {30, 25, {38, 28}}, {110, 1, {118, 5}}, {0, 13, {8, 16}}};
    position(2, 3);
    for (const Case& c : cases)
        point(2, 3, BRISEL_SPOT_LEAK, c.x, c.y);
    point(1, 3, BRISEL_SPOT_LEAK, 60, 20);  // another position's
    show();
    ASSERT_EQ(brisel_vis.pointCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i), cases[i].drawn) << cases[i].x << ", " << cases[i].y;
    EXPECT_EQ(nav.menu, BriselHatchVisualisationMenu);
    // The outline is 48 pixels high: its bottom at 52, the band's at 47.
    EXPECT_TRUE(panel_pixel(image(), 60, 52));
    EXPECT_TRUE(panel_pixel(image(), 60, 47));
    EXPECT_FALSE(panel_pixel(image(), 60, 54));
}

TEST_F(Visualisation, EachTypeHasItsSymbolAndTheSelectedOneAFrame)
{
    position(2, 3, 4, 3);
    point(2, 3, BRISEL_LINEAR_LEAK, 30, 10, 30, 40, 91.2f, 40);
    point(2, 3, BRISEL_SPOT_LEAK, 55, 20, -1, -1, 77.7f, 30);
    point(2, 3, BRISEL_LINEAR_LEAK, 60, 45, 90, 45);
    point(2, 3, BRISEL_OPEN_HATCH_IN, 0, 1);
    point(2, 3, BRISEL_DRAIN, 80, 10);
    point(2, 3, BRISEL_OPEN_HATCH_OUT, 0, 10);
    point(2, 3, BRISEL_VENTILATION, 100, 20);
    point(2, 3, BRISEL_LOADING_PORT, 100, 35);
    point(2, 3, 8, 70, 30);
    show();
    EXPECT_EQ(GuiVar_BriselNav_Level, 912);
    EXPECT_EQ(GuiVar_BriselNav_Amplification, 40);
    EXPECT_EQ(GuiVar_BriselNav_Hold, 2);
    EXPECT_EQ(golden_compare("hatch_visualisation", image()), "");
    // The loading port's square is centred on its place, (108, 38).
    EXPECT_TRUE(panel_pixel(image(), 105, 35));
    EXPECT_TRUE(panel_pixel(image(), 111, 41));
    EXPECT_FALSE(panel_pixel(image(), 108, 38));
    printed([] { BriselHatchVisualisation_HandleBtnRight(); });
    EXPECT_EQ(GuiVar_BriselNav_Level, 777);
    EXPECT_EQ(golden_compare("hatch_visualisation_spot", image()), "");
    EXPECT_EQ(BriselHatchVisualisation_TypeGlyph(BRISEL_SPOT_LEAK), 0);
    EXPECT_EQ(BriselHatchVisualisation_TypeGlyph(12), 54);
}

TEST_F(Visualisation, AVerticalLeakDrawnUpwardIsFramedAsOneDrawnDownward)
{
    position(2, 3);
    point(2, 3, BRISEL_LINEAR_LEAK, 30, 10, 30, 40);
    show();
    const auto downward = image();
    brisel_measurement_list.count = 0;
    point(2, 3, BRISEL_LINEAR_LEAK, 30, 40, 30, 10);
    show();
    EXPECT_EQ(image(), downward);
    // Along a row likewise, drawn right to left.
    brisel_measurement_list.count = 0;
    point(2, 3, BRISEL_LINEAR_LEAK, 20, 30, 70, 30);
    show();
    const auto rightward = image();
    brisel_measurement_list.count = 0;
    point(2, 3, BRISEL_LINEAR_LEAK, 70, 30, 20, 30);
    show();
    EXPECT_EQ(image(), rightward);
    // The frame closes two pixels beyond both ends.
    EXPECT_TRUE(panel_pixel(image(), 26, 33));
    EXPECT_TRUE(panel_pixel(image(), 80, 33));
    EXPECT_TRUE(panel_pixel(image(), 50, 30));
    EXPECT_TRUE(panel_pixel(image(), 50, 36));
}

TEST_F(Visualisation, TheKeysStopAtTheEndsAndRedrawTheWholeScreen)
{
    position(1, 1);
    position(1, 2);
    point(1, 1, BRISEL_SPOT_LEAK, 20, 20, -1, -1, 70.0f);
    point(1, 1, BRISEL_SPOT_LEAK, 50, 20, -1, -1, 71.0f);
    point(1, 1, BRISEL_DRAIN, 80, 20, -1, -1, 72.0f);
    point(1, 2, BRISEL_SPOT_LEAK, 40, 40, -1, -1, 73.0f);
    show();
    struct Case {
        void (*key)();
        int index, selected;
        int16_t level;
    } cases[] = {
        {BriselHatchVisualisation_HandleBtnLeft, 0, 0, 700},  {BriselHatchVisualisation_HandleBtnRight, 0, 1, 710},
        {BriselHatchVisualisation_HandleBtnRight, 0, 2, 720}, {BriselHatchVisualisation_HandleBtnRight, 0, 2, 720},
        {BriselHatchVisualisation_HandleBtnUp, 0, 0, 700},    {BriselHatchVisualisation_HandleBtnDown, 1, 0, 730},
        {BriselHatchVisualisation_HandleBtnDown, 1, 0, 730},  {BriselHatchVisualisation_HandleBtnRight, 1, 0, 730},
    };
    for (const Case& c : cases) {
        printed([&] { c.key(); });
        EXPECT_EQ(brisel_vis.panelIndex, c.index);
        EXPECT_EQ(brisel_vis.selected, c.selected);
        EXPECT_EQ(GuiVar_BriselNav_Level, c.level);
    }
    EXPECT_EQ(GuiVar_BriselNav_Hatch, 2);
    // A picture over it: back to the same position and selection.
    printed([] {
        set_return_menu(BriselHatchVisualisationMenu, 0);
        BackToOldMenu();
    });
    EXPECT_EQ(nav.menu, BriselHatchVisualisationMenu);
    EXPECT_EQ(brisel_vis.panelIndex, 1);
    EXPECT_EQ(GuiVar_BriselNav_Level, 730);
    // Only the new position's point and its frame are on show.
    EXPECT_FALSE(panel_pixel(image(), 25, 23));
    EXPECT_TRUE(panel_pixel(image(), 45, 42));
}

TEST_F(Visualisation, APositionWithoutMeasurementsShowsNoFrameAndNoValues)
{
    position(1, 1);
    position(1, 2);
    point(1, 1, BRISEL_SPOT_LEAK, 20, 20, -1, -1, 70.0f, 30);
    show();
    EXPECT_GT(values_ink(), 0);
    printed([] { BriselHatchVisualisation_HandleBtnDown(); });
    EXPECT_EQ(brisel_vis.pointCount, 0);
    EXPECT_EQ(values_ink(), 0);
    EXPECT_EQ(GuiVar_BriselNav_Hatch, 2);
    EXPECT_GT(picture_dark_pixels(image(), 0, 57, 55, 63), 0);
    // No frame where the earlier position's point was.
    EXPECT_FALSE(panel_pixel(image(), 25, 21));

    // A survey without positions: an empty outline, Up and Down do nothing.
    brisel_panelinfo_list.count = 0;
    brisel_measurement_list.count = 0;
    show(0);
    EXPECT_EQ(brisel_vis.panelIndex, 0);
    EXPECT_EQ(picture_dark_pixels(image(), 0, 57, 127, 63), 0);
    EXPECT_TRUE(panel_pixel(image(), 13, 30));
    EXPECT_FALSE(panel_pixel(image(), 63, 30));
    printed([] {
        BriselHatchVisualisation_HandleBtnUp();
        BriselHatchVisualisation_HandleBtnDown();
        BriselHatchVisualisation_HandleBtnLeft();
    });
    EXPECT_EQ(brisel_vis.panelIndex, 0);
    EXPECT_EQ(brisel_vis.selected, 0);
}

TEST_F(Visualisation, TheOverviewAndTheSurveyMenuShowASurveyAndF1GoesBack)
{
    survey_row("9505821", 1);
    survey_row("9505822", 0);
    panel_row(1, 1, 1, 4, 30, "2025-12-10 09:00:00");
    panel_row(2, 1, 1, 5, 30, "2025-12-11 09:00:00");
    panel_row(2, 2, 1, 6, 30, "2025-12-11 10:00:00");
    measurement_row(2, 2, 1, BRISEL_DRAIN, 81.0);
    // F3 on the overview's ended survey (its second line): its first
    // position.
    printed([] { BriselViewSurvey_CreateMenu(1); });
    printed([] { BriselViewSurvey_HandleBtnFucntion3(); });
    EXPECT_EQ(nav.menu, BriselHatchVisualisationMenu);
    EXPECT_EQ(brisel_vis.panels, 4);
    EXPECT_EQ(brisel_vis.pointCount, 0);
    // F1 with no step under way: the overview on the same line.
    printed([] { BriselHatchVisualisation_HandleBtnFunction1(); });
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 1);

    // "Show" on the survey menu of the open survey: its last position.
    current_brisel_survey.id = 2;
    briselsurvey = 2;
    printed([] { EXPECT_TRUE(BriselSurvey_MenuEntry(Icon_Menu_Brisel_ViewSurvey)); });
    EXPECT_EQ(nav.menu, BriselHatchVisualisationMenu);
    EXPECT_EQ(brisel_vis.hold, 2);
    EXPECT_EQ(brisel_vis.panels, 6);
    EXPECT_EQ(brisel_vis.pointCount, 1);
    EXPECT_EQ(GuiVar_BriselNav_Level, 810);
    // F1 during a step: the survey menu.
    printed([] { BriselHatchVisualisation_HandleBtnFunction1(); });
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
}

}  // namespace
