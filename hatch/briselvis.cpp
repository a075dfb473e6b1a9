// briselvis.cpp: the hatch visualisation (see briselvis.h).
#include "hatch/briselvis.h"

#include "core/checkedcast.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "hatch/briselnav.h"
#include "state/briselstate.h"
#include "hatch/briselsurvey.h"
#include "hatch/briselview.h"

#include <cstdio>

// Draws one hatch position of the loaded survey with its measurements as marks, and lets the keys
// step through marks and positions. All state is in brisel_vis: panelIndex picks a row of
// brisel_panelinfo_list, and that row's hold, hatch and sub-hatch pick the matching rows of
// brisel_measurement_list. Changing position runs the whole chain of load, outline, build, draw
// and select; moving the selection redraws from the points already built. Both lists must be
// filled before the screen is opened.
BriselVisState brisel_vis{};
int briselvis_verbose = 0;

namespace {

// The outline the stored coordinates are scaled to.
struct VisOutline {
    int32_t sourceHeight, sourceWidth, x0, y0, width, height, margin, bandInset;
};
constexpr VisOutline vis_outline = {50, 100, 8, 4, 100, 48, 5, 5};
// Stands in hold, hatch and sub-hatch while no position is loaded, so that 0, which is a usable
// sub-hatch number, is not mistaken for one.
constexpr int32_t NOT_LOADED = 1000;
constexpr int16_t CURSOR_FIELD = 0;
constexpr uint8_t SET = 1;
constexpr int16_t GLYPH_FONT = 21;

// The bottom row's boxes (structure 198): the position, and the level
// with the amplification.
constexpr int16_t ROW_TOP = 57, ROW_BOTTOM = 63, POSITION_RIGHT = 55, VALUES_LEFT = 56;

struct TypeGlyph {
    int32_t type;
    uint8_t glyph;
};
constexpr TypeGlyph type_glyphs[] = {
    {BRISEL_OPEN_HATCH_IN, 32}, {BRISEL_DRAIN, 39},        {BRISEL_OPEN_HATCH_OUT, 33},
    {BRISEL_VENTILATION, 47},   {BRISEL_LOADING_PORT, 55},
};
constexpr uint8_t OTHER_TYPE_GLYPH = 54;

int32_t scale_x(int32_t x)
{
    // Works in tenths of a pixel and adds 5 before dividing, which rounds to the nearest pixel
    // instead of cutting off. For x 30: 30 * 100 * 10 / 100 is 300, plus 5 over 10 is 30, plus the
    // left edge 8 gives 38.
    return ((x * vis_outline.width * 10) / vis_outline.sourceWidth + 5) / 10 + vis_outline.x0;
}
int32_t scale_y(int32_t y)
{
    // For y 12: 12 * 48 * 10 / 50 is 115, plus 5 over 10 is 12, plus the top edge 4 gives 16;
    // without the rounding it would be 15.
    return ((y * vis_outline.height * 10) / vis_outline.sourceHeight + 5) / 10 + vis_outline.y0;
}

int16_t s16(int32_t v) { return static_cast<int16_t>(v); }

bool has_position() { return brisel_panelinfo_list.count > 0; }

// Comes first in every redraw, since the outline, marks and frame are drawn on top of this
// structure.
void present()
{
    GuiLib_PresentStructure(GuiStruct_BriselNavigationScreen, CURSOR_FIELD, 1);
    nav.menu = BriselHatchVisualisationMenu;
}

// The whole screen with the position loaded and its first point selected.
void show_position()
{
    // The order is fixed: the outline needs the panels and side that LoadPanel sets, and
    // BuildPoints needs its hold, hatch and sub-hatch to choose measurements.
    present();
    BriselHatchVisualisation_LoadPanel();
    BriselHatchVisualisation_DrawOutline();
    BriselHatchVisualisation_BuildPoints();
    BriselHatchVisualisation_DrawPoints();
    // BuildPoints selects a point only when it found one; this also brings the index back to 0 for
    // a position without points.
    brisel_vis.selected = 0;
    BriselHatchVisualisation_DrawSelection();
}

// The whole screen with the selection moved.
void show_selection()
{
    present();
    BriselHatchVisualisation_DrawOutline();
    BriselHatchVisualisation_DrawPoints();
    BriselHatchVisualisation_DrawSelection();
}

// The index and the copied coordinates must change together, because the frame is placed by the
// copies while its shape comes from the indexed point. The index must be below pointCount; callers
// check this first.
void select(int index)
{
    brisel_vis.selected = index;
    brisel_vis.selectedX = brisel_vis.points[index].XCoor;
    brisel_vis.selectedY = brisel_vis.points[index].YCoor;
}

void open(int64_t index) { BriselHatchVisualisation_Show(static_cast<int>(index)); }
// After a picture: the position and the selection as they were.
void back() { show_selection(); }

}  // namespace

// 0 means the type is drawn as a dot or lines instead of a glyph; the selection frame uses the
// same answer to choose its size. A type missing from the table gets the general glyph.
uint8_t BriselHatchVisualisation_TypeGlyph(int32_t type)
{
    if (type == BRISEL_SPOT_LEAK || type == BRISEL_LINEAR_LEAK)
        return 0;
    for (const TypeGlyph& g : type_glyphs)
        if (g.type == type)
            return g.glyph;
    return OTHER_TYPE_GLYPH;
}

// Any index may be passed: LoadPanel brings it into range before it is used.
void BriselHatchVisualisation_Show(int panelIndex)
{
    brisel_vis.panelIndex = panelIndex;
    show_position();
}

void BriselHatchVisualisation_LoadPanel()
{
    if (!has_position()) {
        // With these numbers BuildPoints finds no ordinary measurement, and side -1 stands for no
        // bow side.
        brisel_vis.hold = brisel_vis.hatch = brisel_vis.subhatch = NOT_LOADED;
        brisel_vis.panels = 0;
        brisel_vis.side = -1;
        return;
    }
    // With three positions loaded, -1 becomes 0 and 5 becomes 2. The corrected index is stored, so
    // Up and Down continue from a valid row.
    if (brisel_vis.panelIndex < 0)
        brisel_vis.panelIndex = 0;
    if (brisel_vis.panelIndex > brisel_panelinfo_list.count - 1)
        brisel_vis.panelIndex = brisel_panelinfo_list.count - 1;
    const BriselPanelInfoItem& p = brisel_panelinfo_list.rows[brisel_vis.panelIndex];
    brisel_vis.hold = p.nrOfHold;
    brisel_vis.hatch = p.nrOfHatch;
    brisel_vis.subhatch = p.nrOfSubHatch;
    brisel_vis.panels = p.nrOfPanels;
    // The bow side is carried in the row's spare1 field.
    brisel_vis.side = p.spare1;
}

void BriselHatchVisualisation_DrawOutline()
{
    BriselHatch_DrawOutline(vis_outline.height, brisel_vis.panels, brisel_vis.side);
}

void BriselHatchVisualisation_DrawBowMarker(int32_t side)
{
    // Sides run from 0 to 3; others, such as the -1 of an unloaded position, draw nothing.
    if (side < 0 || side > 3)
        return;
    const BriselBowPixels p = BriselHatch_BowPixels(side, vis_outline.y0 + vis_outline.height);
    for (int i = 0; i < 5; ++i)
        GuiLib_SetPixel(p.x[i], p.y[i], SET);
}

void BriselHatchVisualisation_BuildPoints()
{
    brisel_vis.pointCount = 0;
    // Stops when the point table is full, so further measurements of the position are not shown.
    // The survey id is not compared, as the list holds a single survey's rows.
    for (int i = 0; i < brisel_measurement_list.count && brisel_vis.pointCount < BRISEL_POINT_ROWS; ++i) {
        const BriselMeasurementItem& m = brisel_measurement_list.rows[i];
        if (m.hold != brisel_vis.hold || m.hatch != brisel_vis.hatch || m.subhatch != brisel_vis.subhatch)
            continue;
        BriselHatchPoint& p = brisel_vis.points[brisel_vis.pointCount++];
        // Coordinates are scaled once here; everything that draws or selects afterwards works in
        // screen pixels.
        p = {m.id, scale_x(m.x), scale_y(m.y), scale_x(m.x2), scale_y(m.y2), m.rms, m.maxrms, m.amplification, m.type};
        if (briselvis_verbose > 0)
            printf("Point %d.\nXCoor %d.\nYCoor %d.\n", brisel_vis.pointCount - 1, p.XCoor, p.YCoor);
    }
    if (brisel_vis.pointCount > 0)
        select(0);
}

void BriselHatchVisualisation_DrawPoints()
{
    for (int i = 0; i < brisel_vis.pointCount; ++i) {
        const BriselHatchPoint& p = brisel_vis.points[i];
        BriselHatchVisualisation_DrawPoint(p.XCoor, p.YCoor, p.x2, p.y2, p.type, SET);
    }
}

void BriselHatchVisualisation_DrawPoint(int32_t x, int32_t y, int32_t x2, int32_t y2, int32_t type, uint8_t colour)
{
    if (type == BRISEL_SPOT_LEAK) {
        BriselHatchVisualisation_DrawDot(x, y);
        return;
    }
    if (type == BRISEL_LINEAR_LEAK) {
        BriselHatchVisualisation_DrawLine(x, y, x2, y2);
        return;
    }
    const uint8_t glyph = BriselHatchVisualisation_TypeGlyph(type);
    if (glyph == 0)
        return;
    const char text[2] = {static_cast<char>(glyph), '\0'};
    // The offsets centre the mark on its point: for x 38 it starts at 35 and reaches 41.
    GuiLib_PutText({.x = s16(x - 3),
                    .y = s16(y + 3),
                    .font = GLYPH_FONT,
                    .char_range = 0,
                    .spacing = GuiLib_PS_OFF,
                    .transparent = 1,
                    .foreground = colour},
                   text);
}

void BriselHatchVisualisation_DrawDot(int32_t x, int32_t y)
{
    // A square of three by three pixels: a point at 38, 28 fills 37 to 39 and 27 to 29.
    GuiLib_FillArea(s16(x - 1), s16(y - 1), s16(x + 1), s16(y + 1), SET);
}

// Draws a pair of parallel lines with one pixel free between them, where the leak itself runs.
// Equal x values make it upright; otherwise it lies along the row of y.
void BriselHatchVisualisation_DrawLine(int32_t x, int32_t y, int32_t x2, int32_t y2)
{
    if (x == x2) {
        GuiLib_DrawVerticalLine(s16(x - 1), s16(y), s16(y2), SET);
        GuiLib_DrawVerticalLine(s16(x + 1), s16(y), s16(y2), SET);
        return;
    }
    GuiLib_DrawHorizontalLine(s16(x), s16(x2), s16(y - 1), SET);
    GuiLib_DrawHorizontalLine(s16(x), s16(x2), s16(y + 1), SET);
}

void BriselHatchVisualisation_DrawSelection()
{
    const bool selected = brisel_vis.pointCount > 0;
    if (selected) {
        const BriselHatchPoint& p = brisel_vis.points[brisel_vis.selected];
        const int32_t x = brisel_vis.selectedX, y = brisel_vis.selectedY, x2 = p.x2, y2 = p.y2;
        if (p.type != BRISEL_LINEAR_LEAK) {
            // A mark drawn as a glyph fills x - 3 to x + 3: its frame lies a
            // pixel outside it, or it would be drawn on the glyph's own edge
            // and the selected mark would look like any other.
            const int32_t m = BriselHatchVisualisation_TypeGlyph(p.type) != 0 ? 4 : 3;
            GuiLib_DrawFrame(s16(x - m), s16(y - m), s16(x + m), s16(y + m), SET);
        } else if (y == y2) {
            // Along a row: the frame's sides two pixels beyond the ends.
            const int32_t left = x >= x2 ? x2 - 2 : x - 2, right = x >= x2 ? x + 2 : x2 + 2;
            GuiLib_DrawFrame(s16(left), s16(y - 3), s16(right), s16(y + 3), SET);
        } else {
            // The same for an upright leak: y 30 to 10 gives 8 to 32. Three pixels to each side
            // clear the lines, which lie one pixel from x.
            const int32_t top = y >= y2 ? y2 - 2 : y - 2, bottom = y >= y2 ? y + 2 : y2 + 2;
            GuiLib_DrawFrame(s16(x - 3), s16(top), s16(x + 3), s16(bottom), SET);
        }
        // The level is handed over in tenths, so 2.5 becomes 25. A plain cast of a float outside
        // the int16_t range would be undefined behaviour.
        GuiVar_BriselNav_Level = clip_int<int16_t>(p.maxrms * 10.0f);
        GuiVar_BriselNav_Amplification = static_cast<int16_t>(p.amplification);
    }
    GuiVar_BriselNav_Hold = s16(brisel_vis.hold);
    GuiVar_BriselNav_Hatch = s16(brisel_vis.hatch);
    GuiVar_BriselNav_SubHatch = s16(brisel_vis.subhatch);
    // Draws the variables set above into the bottom row. The clearing has to follow it, or the
    // update would put the numbers back.
    GuiLib_UpdateScreen();
    // Nothing to show: the values stay empty.
    if (!selected)
        GuiLib_FillArea(VALUES_LEFT, ROW_TOP, 127, ROW_BOTTOM, 0);
    // Blanks the position box, which would otherwise show the placeholder 1000 for hold, hatch and
    // sub-hatch.
    if (!has_position())
        GuiLib_FillArea(0, ROW_TOP, POSITION_RIGHT, ROW_BOTTOM, 0);
    GuiLib_RefreshScreen();
}

void BriselHatchVisualisation_HandleBtnLeft()
{
    // The selection stops at either end without wrapping round; the screen is redrawn even when
    // nothing moved.
    if (brisel_vis.selected > 0)
        select(brisel_vis.selected - 1);
    show_selection();
}

void BriselHatchVisualisation_HandleBtnRight()
{
    // With no points the limit is -1, so the selection stays at 0 and select never reads an empty
    // table.
    if (brisel_vis.selected < brisel_vis.pointCount - 1)
        select(brisel_vis.selected + 1);
    show_selection();
}

void BriselHatchVisualisation_HandleBtnUp()
{
    if (!has_position())
        return;
    // At the first position the index stays, but the screen is still built anew, which puts the
    // selection back on the first point.
    if (brisel_vis.panelIndex > 0)
        --brisel_vis.panelIndex;
    show_position();
}

void BriselHatchVisualisation_HandleBtnDown()
{
    if (!has_position())
        return;
    if (brisel_vis.panelIndex < brisel_panelinfo_list.count - 1)
        ++brisel_vis.panelIndex;
    show_position();
}

void BriselHatchVisualisation_HandleBtnFunction1()
{
    printf("debug briselactive %d\n", briselsurvey);
    // 0 means the drawing was reached without a running survey. The active line is passed by value
    // before the list is set up again, so the rebuilt list returns to the same row.
    if (briselsurvey == 0) {
        key_lock = 1;
        BriselViewSurvey_CreateMenu(GuiLib_ScrollActiveLine);
        return;
    }
    printf("debug ");
    BriselSurvey_CreateMenu();
}

// Returns to the state of no loaded position; the lists of positions and measurements are not
// touched here.
void BriselVis_Reset()
{
    brisel_vis = BriselVisState{};
    brisel_vis.panelIndex = 0;
    brisel_vis.hold = brisel_vis.hatch = brisel_vis.subhatch = NOT_LOADED;
    brisel_vis.panels = 0;
    brisel_vis.side = -1;
    brisel_vis.pointCount = 0;
    brisel_vis.selected = 0;
    brisel_vis.selectedX = brisel_vis.selectedY = 0;
}

extern const ScreenRecord brisel_visualisation_screen = {
    .menu = BriselHatchVisualisationMenu,
    .name = "BriselHatchVisualisationMenu",
    .flags = ScreenQuietLeave,
    .keys = {.up = BriselHatchVisualisation_HandleBtnUp,
             .down = BriselHatchVisualisation_HandleBtnDown,
             .left = BriselHatchVisualisation_HandleBtnLeft,
             .right = BriselHatchVisualisation_HandleBtnRight,
             .f1 = BriselHatchVisualisation_HandleBtnFunction1},
    .back = back,
    .open = open,
};
