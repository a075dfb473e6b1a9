// briselnav.cpp: the navigation, emitter and custom placement screens of
// the hatch test (see briselnav.h).
#include "hatch/briselnav.h"

#include "core/checkedcast.h"
#include "hatch/briseluserentry.h"

#include "core/userparams.h"
#include "db/brisel_survey.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "state/briselstate.h"
#include "hatch/briselsurvey.h"

#include <cstdio>

BriselNavState brisel_nav{};
int briselnav_verbose = 0;

namespace {

constexpr int16_t CURSOR_FIELD = 0;
constexpr uint8_t SET = 1, CLEAR = 0;
constexpr int32_t S = brisel_hatch_outline.step;
constexpr int32_t PANEL_SPAN = 100;  // the panel arithmetic's fixed width
constexpr int32_t CUST_LEFT = BRISEL_OL - 2, CUST_RIGHT = BRISEL_OR + 2;

// The type menu's icon of each type; the custom screen goes back to it for
// the types it places.
struct TypeIcon {
    int32_t type;
    int32_t icon;
    bool custom;
};
constexpr TypeIcon type_icons[] = {
    {BRISEL_OPEN_HATCH_IN, Icon_Menu_Brisel_OpenHatch_in, true},   {BRISEL_SPOT_LEAK, Icon_Menu_Brisel_SpotLeak, false},
    {BRISEL_LINEAR_LEAK, Icon_Menu_Brisel_LinearLeak, false},      {BRISEL_DRAIN, Icon_Menu_Brisel_Drain, false},
    {BRISEL_OPEN_HATCH_OUT, Icon_Menu_Brisel_OpenHatch_out, true}, {BRISEL_VENTILATION, Icon_Menu_Brisel_Ventilo, true},
    {BRISEL_LOADING_PORT, Icon_Menu_Brisel_LoadingPort, true},
};

// The type menu with its cursor on the icon of the measurement's type;
// false (nothing shown) for a type without one.
bool type_menu_on_type(bool custom_only)
{
    for (const TypeIcon& t : type_icons)
        if (t.type == current_brisel_measurement.type && (t.custom || !custom_only)) {
            nav.menu = BriselMeasTypeMenu;
            key_lock = 1;
            IconMenu_CreateMenu(MENU_TYPE_HATCH_LEAK, t.icon, user_menu_style);
            GuiLib_RefreshScreen();
            return true;
        }
    return false;
}

void show() { GuiLib_RefreshScreen(); }

// The level shown: tenths of dBuV cut to an integer, in float as the
// read-out computes it.
int16_t tenths(float level) { return clip_int<int16_t>(level * 10.0f); }

// The bottom row's values from the measurement on hand, set before the
// structure is presented: its variable items are drawn from them then, and
// never from the values another screen left.
void bottom_row(float level)
{
    GuiVar_BriselNav_Hold = static_cast<int16_t>(current_brisel_measurement.hold);
    GuiVar_BriselNav_Hatch = static_cast<int16_t>(current_brisel_measurement.hatch);
    GuiVar_BriselNav_SubHatch = static_cast<int16_t>(current_brisel_measurement.subhatch);
    GuiVar_BriselNav_Level = tenths(level);
    GuiVar_BriselNav_Amplification = static_cast<int16_t>(current_brisel_measurement.amplification);
}

void dot(int32_t x, int32_t y, uint8_t colour)
{
    GuiLib_FillArea(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), static_cast<int16_t>(x + 1),
                    static_cast<int16_t>(y + 1), colour);
}

void cross(int32_t x, int32_t y, uint8_t colour)
{
    for (int32_t d = -2; d <= 2; ++d) {
        GuiLib_SetPixel(static_cast<int16_t>(x + d), static_cast<int16_t>(y), colour);
        GuiLib_SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y + d), colour);
    }
}

void draw_bow(int32_t side, int32_t bottom)
{
    if (side < 0 || side > 3)
        return;
    const BriselBowPixels p = BriselHatch_BowPixels(side, bottom);
    for (int i = 0; i < 5; ++i)
        GuiLib_SetPixel(p.x[i], p.y[i], SET);
}

// ---- The cross screens ----

// How a cross moves: its step and the columns it stops at; rows stop at
// the panel area's top and bottom.
struct CrossMoves {
    int32_t step, left, right;
};
constexpr CrossMoves octavon_moves = {S, BRISEL_OL, BRISEL_OR};
constexpr CrossMoves cust_moves = {brisel_custom_step, CUST_LEFT, CUST_RIGHT};

// The outline of a cross screen, updated and sent to the LCD.
void draw_cross_outline(const BriselCross& c)
{
    BriselHatch_DrawOutline(brisel_hatch_outline.height, c.panels, c.side);
    show();
}

void draw_cross_cursor(BriselCross& c)
{
    cross(c.oldX, c.oldY, CLEAR);
    draw_cross_outline(c);
    cross(c.x, c.y, SET);
    c.oldX = c.x;
    c.oldY = c.y;
    show();
}

void move_cross(BriselCross& c, const CrossMoves& m, int dx, int dy)
{
    c.x += dx * m.step;
    c.y += dy * m.step;
    if (dx < 0 && c.x <= m.left)
        c.x = m.left;
    if (dx > 0 && c.x >= m.right)
        c.x = m.right;
    if (dy < 0 && c.y <= BRISEL_T)
        c.y = BRISEL_T;
    if (dy > 0 && c.y >= BRISEL_B)
        c.y = BRISEL_B;
    draw_cross_cursor(c);
}

// ---- Navigation: the snapping rules ----

// A panel count below 1 (a position stored without one) counts as one
// panel, so no position divides by 0.
int32_t panel_count(int32_t n) { return n < 1 ? 1 : n; }
// The divider position of index j with n panels.
int32_t divider(int32_t j, int32_t n) { return BRISEL_L + (j * PANEL_SPAN) / panel_count(n); }
// The divider nearest to the dot.
int32_t snap_index()
{
    return ((brisel_nav.Xcoor - BRISEL_L) * panel_count(brisel_nav.panels) * 10 / PANEL_SPAN + 5) / 10;
}
bool edge_row(int32_t y) { return y == BRISEL_T || y == BRISEL_OT || y == BRISEL_OB || y == BRISEL_B; }
bool linear_leak() { return current_brisel_measurement.type == BRISEL_LINEAR_LEAK; }
bool first_point_set() { return current_brisel_measurement.x != -1; }
// The second end of a linear leak is being placed.
bool second_end() { return linear_leak() && first_point_set(); }
// A second end moves only along the row (Left, Right) or the column (Up,
// Down) of its first end.
bool may_move_along_row() { return !second_end() || brisel_nav.Ycoor == brisel_nav.nextYcoor; }
bool may_move_along_column() { return !second_end() || brisel_nav.Xcoor == brisel_nav.nextXcoor; }

void trace_position(const char* when)
{
    if (briselnav_verbose > 0)
        printf(when, brisel_nav.Xcoor, brisel_nav.Ycoor);
}

// Nothing has been remembered yet (a resumed survey places its first leak
// before any emitter or point): the corner stands for it, so the cursor
// starts on the drawing.
bool nothing_remembered() { return brisel_nav.nextXcoor == 0 && brisel_nav.nextYcoor == 0; }
bool starts_at_corner(int32_t x, int32_t y)
{
    return x == BRISEL_PLACE_CORNER || y == BRISEL_PLACE_CORNER ||
        ((x == BRISEL_PLACE_REMEMBERED || y == BRISEL_PLACE_REMEMBERED) && nothing_remembered());
}

// A cursor of the navigation or the custom screen where its screen was
// opened for: the corner, the remembered position, or the given one (then
// remembered).
void place_cursor(int32_t* cx, int32_t* cy, int32_t x, int32_t y)
{
    if (starts_at_corner(x, y)) {
        *cx = BRISEL_L;
        *cy = BRISEL_T;
    } else if (x == BRISEL_PLACE_REMEMBERED || y == BRISEL_PLACE_REMEMBERED) {
        *cx = brisel_nav.nextXcoor;
        *cy = brisel_nav.nextYcoor;
    } else {
        *cx = brisel_nav.nextXcoor = x;
        *cy = brisel_nav.nextYcoor = y;
    }
}

// Up and Down on the navigation screen, each the other's mirror: the
// direction (-1 up, +1 down), the row it ends at and the band's row on its
// side.
struct VerticalMove {
    int32_t d;
    int32_t end, band_end;
};
constexpr VerticalMove move_up = {-1, BRISEL_T, BRISEL_OT};
constexpr VerticalMove move_down = {1, BRISEL_B, BRISEL_OB};

// a has not yet reached row in the move's direction; a is past it.
bool before(const VerticalMove& m, int32_t a, int32_t row) { return m.d < 0 ? a > row : a < row; }
bool past(const VerticalMove& m, int32_t a, int32_t row) { return m.d < 0 ? a < row : a > row; }

void move_vertically(const VerticalMove& m)
{
    int32_t& x = brisel_nav.Xcoor;
    int32_t& y = brisel_nav.Ycoor;
    const bool still = y == m.end || (y == m.band_end && x > BRISEL_R);
    if (may_move_along_column() && !still) {
        if (x < BRISEL_L || x > BRISEL_R) {
            if (x == BRISEL_OL || x == BRISEL_OR) {
                y += m.d * S;
                if (!before(m, y, m.band_end))
                    y = m.band_end;
            }
        } else {
            // A second end keeps its column: it moves along it.
            if (!second_end())
                x = divider(snap_index(), brisel_nav.panels);
            const int32_t next = y + m.d * S;
            int32_t stop = -1;
            if (before(m, y, BRISEL_OB) && past(m, next, BRISEL_OB))
                stop = BRISEL_OB;
            else if (before(m, y, BRISEL_OT) && past(m, next, BRISEL_OT))
                stop = BRISEL_OT;
            else if (!before(m, next, m.end))
                stop = m.end;
            // A second end does not cross a line: it keeps its row.
            if (stop < 0)
                y = next;
            else if (!second_end())
                y = stop;
        }
    }
    trace_position(" Xcoor : %d \n Ycoor : %d \n");
    BriselHatchNavigation_DrawCursor();
}

void remember(int32_t x, int32_t y)
{
    brisel_nav.nextXcoor = x;
    brisel_nav.nextYcoor = y;
    if (briselnav_verbose > 0)
        printf("nextXcoor %d \nnextYcoor %d \n", x, y);
}

// The navigation screen's structure with the measurement's values and the
// outline of panels with the bow at side.
void present_navigation(int32_t panels, int32_t side)
{
    bottom_row(current_brisel_measurement.rms);
    GuiLib_PresentStructure(GuiStruct_BriselNavigationScreen, CURSOR_FIELD, 1);
    brisel_nav.panels = panels;
    brisel_nav.side = side;
    BriselHatchNavigation_DrawOutline();
}

// The position entered on the form becomes the current one and its panel
// info is stored: the measurement's position, the screen's panel count and
// the bow side the form put into the measurement's spare1.
// ---- Records' ways in ----

void open_navigation(int64_t)
{
    BriselHatchNavigation_CreateMenu(brisel_placement.panels, brisel_placement.side, brisel_placement.x,
                                     brisel_placement.y);
}
void open_octavon(int64_t)
{
    BriselHatchNavigationOctavon_CreateMenu(brisel_placement.panels, brisel_placement.x, brisel_placement.y);
}
void open_cust(int64_t)
{
    BriselHatchNavigationCUST_CreateMenu(brisel_placement.panels, brisel_placement.side, brisel_placement.x,
                                         brisel_placement.y);
}
// After a picture: the screen again, its cursor where it was and the
// remembered position kept.
template <typename F>
void keeping_remembered(F reopen)
{
    const int32_t x = brisel_nav.nextXcoor, y = brisel_nav.nextYcoor;
    reopen();
    brisel_nav.nextXcoor = x;
    brisel_nav.nextYcoor = y;
}
void back_to_navigation()
{
    present_navigation(brisel_nav.panels, brisel_nav.side);
    BriselHatchNavigation_DrawCursor();
    nav.menu = BriselHatchNavigationMenu;
}
void back_to_octavon()
{
    keeping_remembered([] {
        BriselHatchNavigationOctavon_CreateMenu(brisel_nav.octavon.panels, brisel_nav.octavon.x, brisel_nav.octavon.y);
    });
}
void back_to_cust() { open_cust(0); }

}  // namespace

BriselBowPixels BriselHatch_BowPixels(int32_t side, int32_t bottom)
{
    // Right, left and up on the screen's border; down below the drawing.
    static constexpr BriselBowPixels on_border[] = {
        {{127, 126, 126, 125, 125}, {31, 30, 32, 29, 33}},
        {{0, 1, 1, 2, 2}, {31, 30, 32, 29, 33}},
        {{63, 62, 64, 65, 61}, {0, 1, 1, 2, 2}},
    };
    if (side >= 0 && side < 3)
        return on_border[side];
    BriselBowPixels down = {{63, 62, 64, 65, 61}, {3, 2, 2, 1, 1}};
    for (int16_t& y : down.y)
        y = static_cast<int16_t>(y + bottom);
    return down;
}

void BriselHatch_DrawOutline(int32_t height, int32_t panels, int32_t side)
{
    const int16_t l = BRISEL_L, r = BRISEL_R, t = BRISEL_T, ol = BRISEL_OL, orr = BRISEL_OR;
    const int16_t b = static_cast<int16_t>(BRISEL_T + height);
    const int16_t ot = static_cast<int16_t>(t + brisel_hatch_outline.bandInset);
    const int16_t ob = static_cast<int16_t>(b - brisel_hatch_outline.bandInset);
    GuiLib_DrawVerticalLine(l, t, b, SET);
    GuiLib_DrawVerticalLine(r, t, b, SET);
    GuiLib_DrawHorizontalLine(l, r, t, SET);
    GuiLib_DrawHorizontalLine(l, r, b, SET);
    GuiLib_DrawVerticalLine(ol, ot, ob, SET);
    GuiLib_DrawVerticalLine(orr, ot, ob, SET);
    GuiLib_DrawHorizontalLine(ol, orr, ot, SET);
    GuiLib_DrawHorizontalLine(ol, orr, ob, SET);
    for (int32_t i = 1; i < panels; ++i)
        GuiLib_DrawVerticalLine(static_cast<int16_t>(divider(i, panels)), t, b, SET);
    draw_bow(side, b);
}

// ---- Navigation screen ------------------------------------------------------------------

void BriselHatchNavigation_CreateMenu(int32_t panels, int32_t side, int32_t x, int32_t y)
{
    present_navigation(panels, side);
    place_cursor(&brisel_nav.Xcoor, &brisel_nav.Ycoor, x, y);
    BriselHatchNavigation_DrawCursor();
    nav.menu = BriselHatchNavigationMenu;
}

void BriselHatchNavigation_DrawOutline()
{
    BriselHatch_DrawOutline(brisel_hatch_outline.height, brisel_nav.panels, brisel_nav.side);
}

void BriselHatchNavigation_DrawBowMarker(int32_t side) { draw_bow(side, BRISEL_B); }

void BriselHatchNavigation_DrawCursor()
{
    if (!brisel_nav.secondPointPending) {
        if (briselnav_verbose > 0)
            printf("erase DOT %d \n", brisel_nav.oldXcoor);
        dot(brisel_nav.oldXcoor, brisel_nav.oldYcoor, CLEAR);
    }
    BriselHatchNavigation_DrawOutline();
    dot(brisel_nav.Xcoor, brisel_nav.Ycoor, SET);
    if (linear_leak() && brisel_nav.secondPointPending && brisel_nav.nextXcoor != 0 && brisel_nav.nextYcoor != 0)
        dot(brisel_nav.nextXcoor, brisel_nav.nextYcoor, SET);
    brisel_nav.oldXcoor = brisel_nav.Xcoor;
    brisel_nav.oldYcoor = brisel_nav.Ycoor;
    show();
}

void BriselHatchNavigation_HandleBtnLeft()
{
    trace_position("Xcoor && Ycoor before: %d / %d");
    if (may_move_along_row()) {
        int32_t& x = brisel_nav.Xcoor;
        const int32_t y = brisel_nav.Ycoor;
        if (x != BRISEL_OL) {
            if (edge_row(y))
                x -= S;
            else if (x == BRISEL_OR)
                x = BRISEL_R;
            else if (x <= BRISEL_R && !first_point_set())
                x = divider(snap_index() - 1, brisel_nav.panels);
        }
        trace_position("Xcoor && Ycoor after 1: %d / %d \n");
        if (x < BRISEL_L && (y < BRISEL_OT || y > BRISEL_OB))
            x = BRISEL_L;
        else if (x < BRISEL_OL)
            x = BRISEL_OL;
        trace_position("Xcoor && Ycoor after 2: %d / %d \n");
    }
    BriselHatchNavigation_DrawCursor();
}

void BriselHatchNavigation_HandleBtnRight()
{
    trace_position("Xcoor && Ycoor before: %d / %d");
    if (may_move_along_row()) {
        int32_t& x = brisel_nav.Xcoor;
        const int32_t y = brisel_nav.Ycoor;
        if (x != BRISEL_OR) {
            if (edge_row(y))
                x += S;
            else if (x == BRISEL_OL)
                x = BRISEL_L;
            else if (x < BRISEL_L)
                x = (y < BRISEL_OT || y > BRISEL_B) ? BRISEL_L : BRISEL_OL;
            else if (!first_point_set())
                x = divider(snap_index() + 1, brisel_nav.panels);
        }
        trace_position("Xcoor && Ycoor after 1: %d / %d \n");
        if (x > BRISEL_R && (y < BRISEL_OT || y > BRISEL_OB))
            x = BRISEL_R;
        else if (x > BRISEL_OR)
            x = BRISEL_OR;
        trace_position("Xcoor && Ycoor after 2: %d / %d \n");
    }
    BriselHatchNavigation_DrawCursor();
}

void BriselHatchNavigation_HandleBtnUp() { move_vertically(move_up); }

void BriselHatchNavigation_HandleBtnDown() { move_vertically(move_down); }

void BriselHatchNavigation_HandleBtnEnter()
{
    const int32_t x = brisel_nav.Xcoor - brisel_hatch_outline.x0;
    const int32_t y = brisel_nav.Ycoor - brisel_hatch_outline.y0;
    if (linear_leak() && !first_point_set()) {
        current_brisel_measurement.x = x;
        current_brisel_measurement.y = y;
        brisel_nav.secondPointPending = 1;
        remember(brisel_nav.Xcoor, brisel_nav.Ycoor);
        BriselHatchNavigation_CreateMenu(brisel_nav.panels, brisel_nav.side, BRISEL_PLACE_REMEMBERED,
                                         BRISEL_PLACE_REMEMBERED);
        return;
    }
    if (linear_leak()) {
        brisel_nav.secondPointPending = 0;
        current_brisel_measurement.x2 = x;
        current_brisel_measurement.y2 = y;
    } else {
        current_brisel_measurement.x = x;
        current_brisel_measurement.y = y;
    }
    remember(brisel_nav.Xcoor, brisel_nav.Ycoor);
    BriselSurvey_EnterComment();
}

void BriselHatchNavigation_HandleBtnFunction1()
{
    if (briselnav_verbose > 0)
        printf("button F1 press ");
    brisel_nav.secondPointPending = 0;
    current_brisel_measurement.x = -1;
    (void)type_menu_on_type(false);
}

// ---- Emitter screen ------------------------------------------------------------------------

void BriselHatchNavigationOctavon_CreateMenu(int32_t panels, int32_t x, int32_t y)
{
    BriselCross& c = brisel_nav.octavon;
    brisel_nav.nextXcoor = x;
    brisel_nav.nextYcoor = y;
    bottom_row(0.0f);
    GuiLib_PresentStructure(GuiStruct_BriselEmitterScreen, CURSOR_FIELD, 1);
    c.panels = panels;
    c.side = current_brisel_measurement.spare1;
    BriselHatchNavigationOctavon_DrawOutline();
    const bool corner = x == BRISEL_PLACE_CORNER || y == BRISEL_PLACE_CORNER;
    c.x = corner ? BRISEL_L : x;
    c.y = corner ? BRISEL_T : y;
    BriselHatchNavigationOctavon_DrawCursor();
    nav.menu = BriselHatchNavigationOctavonMenu;
}

void BriselHatchNavigationOctavon_DrawOutline() { draw_cross_outline(brisel_nav.octavon); }

void BriselHatchNavigationOctavon_DrawBowMarker(int32_t side) { draw_bow(side, BRISEL_B); }

void BriselHatchNavigationOctavon_DrawCursor() { draw_cross_cursor(brisel_nav.octavon); }

void BriselHatchNavigationOctavon_HandleBtnLeft() { move_cross(brisel_nav.octavon, octavon_moves, -1, 0); }
void BriselHatchNavigationOctavon_HandleBtnRight() { move_cross(brisel_nav.octavon, octavon_moves, 1, 0); }
void BriselHatchNavigationOctavon_HandleBtnUp() { move_cross(brisel_nav.octavon, octavon_moves, 0, -1); }
void BriselHatchNavigationOctavon_HandleBtnDown() { move_cross(brisel_nav.octavon, octavon_moves, 0, 1); }

void BriselHatchNavigationOctavon_HandleBtnEnter()
{
    current_brisel_measurement.x = brisel_nav.octavon.x - brisel_hatch_outline.x0;
    current_brisel_measurement.y = brisel_nav.octavon.y - brisel_hatch_outline.y0;
    BriselUserEntry_CreatePanelInfo();
    BriselSurvey_StoreEmitterCoord();
    BriselSurvey_StartOhvMeasurement();
}

void BriselHatchNavigationOctavon_HandleBtnFunction1() { (void)Screen_Open(BriselUserEntryMenu, BRISEL_ENTRY_HOLD_NR); }

// ---- Custom screen ---------------------------------------------------------------------------

void BriselHatchNavigationCUST_CreateMenu(int32_t panels, int32_t side, int32_t x, int32_t y)
{
    BriselCross& c = brisel_nav.cust;
    bottom_row(current_brisel_measurement.maxrms);
    GuiLib_PresentStructure(GuiStruct_BriselCustomScreen, CURSOR_FIELD, 1);
    c.panels = panels;
    c.side = side;
    BriselHatchNavigationCUST_DrawOutline();
    place_cursor(&c.x, &c.y, x, y);
    BriselHatchNavigationCUST_DrawCursor();
    nav.menu = BriselHatchNavigationCUSTMenu;
}

void BriselHatchNavigationCUST_DrawOutline() { draw_cross_outline(brisel_nav.cust); }

void BriselHatchNavigationCUST_DrawBowMarker(int32_t side) { draw_bow(side, BRISEL_B); }

void BriselHatchNavigationCUST_DrawCursor()
{
    BriselCross& c = brisel_nav.cust;
    if (c.oldX == 0 && c.oldY == 0) {
        c.oldX = c.x;
        c.oldY = c.y;
    }
    draw_cross_cursor(c);
}

void BriselHatchNavigationCUST_HandleBtnLeft() { move_cross(brisel_nav.cust, cust_moves, -1, 0); }
void BriselHatchNavigationCUST_HandleBtnRight() { move_cross(brisel_nav.cust, cust_moves, 1, 0); }
void BriselHatchNavigationCUST_HandleBtnUp() { move_cross(brisel_nav.cust, cust_moves, 0, -1); }
void BriselHatchNavigationCUST_HandleBtnDown() { move_cross(brisel_nav.cust, cust_moves, 0, 1); }

void BriselHatchNavigationCUST_HandleBtnEnter()
{
    current_brisel_measurement.x = brisel_nav.cust.x - brisel_hatch_outline.x0;
    current_brisel_measurement.y = brisel_nav.cust.y - brisel_hatch_outline.y0;
    if (briselnav_verbose > 0)
        printf("Xcoor CUST : %d \nYcoor CUST : %d \n", brisel_nav.cust.x, brisel_nav.cust.y);
    remember(brisel_nav.cust.x, brisel_nav.cust.y);
    BriselSurvey_EnterComment();
}

void BriselHatchNavigationCUST_HandleBtnFunction1()
{
    if (briselsurvey < 2) {
        set_return_menu(SensorUSMenu, StatiqueSMenu);
        BackToOldMenu();
        return;
    }
    (void)type_menu_on_type(true);
}

void BriselNav_Reset() { brisel_nav = {}; }

extern const ScreenRecord brisel_navigation_screen = {
    .menu = BriselHatchNavigationMenu,
    .name = "BriselHatchNavigationMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = BriselHatchNavigation_HandleBtnEnter,
             .up = BriselHatchNavigation_HandleBtnUp,
             .down = BriselHatchNavigation_HandleBtnDown,
             .left = BriselHatchNavigation_HandleBtnLeft,
             .right = BriselHatchNavigation_HandleBtnRight,
             .f1 = BriselHatchNavigation_HandleBtnFunction1},
    .back = back_to_navigation,
    .open = open_navigation,
};

extern const ScreenRecord brisel_navigation_octavon_screen = {
    .menu = BriselHatchNavigationOctavonMenu,
    .name = "BriselHatchNavigationOctavonMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = BriselHatchNavigationOctavon_HandleBtnEnter,
             .up = BriselHatchNavigationOctavon_HandleBtnUp,
             .down = BriselHatchNavigationOctavon_HandleBtnDown,
             .left = BriselHatchNavigationOctavon_HandleBtnLeft,
             .right = BriselHatchNavigationOctavon_HandleBtnRight,
             .f1 = BriselHatchNavigationOctavon_HandleBtnFunction1},
    .back = back_to_octavon,
    .open = open_octavon,
};

extern const ScreenRecord brisel_navigation_cust_screen = {
    .menu = BriselHatchNavigationCUSTMenu,
    .name = "BriselHatchNavigationCUSTMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = BriselHatchNavigationCUST_HandleBtnEnter,
             .up = BriselHatchNavigationCUST_HandleBtnUp,
             .down = BriselHatchNavigationCUST_HandleBtnDown,
             .left = BriselHatchNavigationCUST_HandleBtnLeft,
             .right = BriselHatchNavigationCUST_HandleBtnRight,
             .f1 = BriselHatchNavigationCUST_HandleBtnFunction1},
    .back = back_to_cust,
    .open = open_cust,
};
