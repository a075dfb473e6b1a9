// briselnav.h: the placement screens of the hatch test, one family on one
// drawing of the hatch cover: the outline split into its panels, the outer
// band around it and an arrow on the screen border at the bow side.
//
// - The navigation screen (menu 47) places spot leaks, linear leaks and
//   drains with a dot that moves along the outline's lines: the panel
//   dividers and the outer edges in the interior rows (Left and Right jump
//   from divider to divider), 3 pixels at a time along the edge rows.  A
//   linear leak takes two Enters, its second end on the row or the column
//   of its first.  Enter stores the dot into the measurement on hand and
//   goes on to its comment.
// - The emitter screen (menu 62) places the eight-channel emitter of a new
//   position with a cross moving 3 pixels; Enter makes the position
//   current, stores its panel info and the emitter position, and starts the
//   open-hatch measurement.
// - The custom screen (menu 50) places the measurements that are not leaks
//   (open hatch in and out, ventilation, loading port) pixel by pixel,
//   also just outside the band; Enter goes on to the comment step.
//
// Stored coordinates are relative to the outline's origin (x0, y0) = (8,
// 4).  The position remembered (the last one stored, the first end of a
// linear leak, the emitter's start) is shared by the three screens and
// lives for the whole process, so the next placement can start where the
// last one ended.  Each screen opens from brisel_placement through its
// record's open (Screen_Open), or by its create routine.
#pragma once

#include "gui/screen.h"

#include <cstdint>

// The outline's constants, display pixels.
struct BriselHatchOutline {
    int32_t x0;  // left end of the outer band; stored x counts from here
    int32_t y0;  // top of the panels; stored y counts from here
    int32_t width;  // of the panel area
    int32_t height;  // of the panel area
    int32_t margin;  // horizontal inset of the panel area from x0
    int32_t bandInset;  // vertical inset of the outer band
    int32_t step;  // cursor step along an edge line
};
constexpr BriselHatchOutline brisel_hatch_outline = {8, 4, 100, 50, 5, 5, 3};

// The outline's lines: the panel area (left, right, top, bottom) and the
// outer band (left, right, top, bottom).
constexpr int32_t BRISEL_L = brisel_hatch_outline.x0 + brisel_hatch_outline.margin;
constexpr int32_t BRISEL_R = BRISEL_L + brisel_hatch_outline.width;
constexpr int32_t BRISEL_T = brisel_hatch_outline.y0;
constexpr int32_t BRISEL_B = brisel_hatch_outline.y0 + brisel_hatch_outline.height;
constexpr int32_t BRISEL_OL = brisel_hatch_outline.x0;
constexpr int32_t BRISEL_OR = brisel_hatch_outline.x0 + brisel_hatch_outline.width + 2 * brisel_hatch_outline.margin;
constexpr int32_t BRISEL_OT = BRISEL_T + brisel_hatch_outline.bandInset;
constexpr int32_t BRISEL_OB = BRISEL_B - brisel_hatch_outline.bandInset;
// The custom screen's step.
constexpr int32_t brisel_custom_step = 1;
// Start positions a caller passes: the corner (L, T) and the remembered one.
constexpr int32_t BRISEL_PLACE_CORNER = 0;
constexpr int32_t BRISEL_PLACE_REMEMBERED = 999;

// The five pixels of a bow marker.
struct BriselBowPixels {
    int16_t x[5];
    int16_t y[5];
};
// The bow markers by side (0 right, 1 left, 2 up, 3 down) of a drawing
// whose panel area ends at bottom; the placement screens' bottom is 54.
BriselBowPixels BriselHatch_BowPixels(int32_t side, int32_t bottom);
// Draws the outline of a panel area height pixels high with its dividers,
// and the bow marker of side (none for a side outside 0..3).
void BriselHatch_DrawOutline(int32_t height, int32_t panels, int32_t side);

// A cross cursor of the emitter or the custom screen.
struct BriselCross {
    int32_t x, y;
    int32_t oldX, oldY;
    int32_t panels, side;
};

// The family's state, one record.
struct BriselNavState {
    // Navigation screen: the dot, where it was last drawn, the remembered
    // position (shared), the second end of a linear leak pending, and the
    // panel count and bow side shown.
    int32_t Xcoor, Ycoor;
    int32_t oldXcoor, oldYcoor;
    int32_t nextXcoor, nextYcoor;
    int secondPointPending;
    int32_t panels, side;
    // The emitter and the custom screen: each its cross, where it was last
    // drawn, its panels and its side.
    BriselCross octavon, cust;
};
extern BriselNavState brisel_nav;
// Above 0 the handlers print the positions.
extern int briselnav_verbose;

// ---- Navigation screen (menu 47) ----
// x or y 0: the corner; 999: the remembered position; another pair: that
// position, remembered from now.
void BriselHatchNavigation_CreateMenu(int32_t panels, int32_t side, int32_t x, int32_t y);
void BriselHatchNavigation_HandleBtnLeft();
void BriselHatchNavigation_HandleBtnRight();
void BriselHatchNavigation_HandleBtnUp();
void BriselHatchNavigation_HandleBtnDown();
void BriselHatchNavigation_HandleBtnEnter();
// Cancel: the measurement unplaced, back to the type menu on its type.
void BriselHatchNavigation_HandleBtnFunction1();
void BriselHatchNavigation_DrawCursor();
void BriselHatchNavigation_DrawOutline();
void BriselHatchNavigation_DrawBowMarker(int32_t side);

// ---- Emitter screen (menu 62) ----
// The remembered position becomes (x, y); the cross starts there, at the
// corner when x or y is 0; the bow side is the measurement's spare1.
void BriselHatchNavigationOctavon_CreateMenu(int32_t panels, int32_t x, int32_t y);
void BriselHatchNavigationOctavon_HandleBtnLeft();
void BriselHatchNavigationOctavon_HandleBtnRight();
void BriselHatchNavigationOctavon_HandleBtnUp();
void BriselHatchNavigationOctavon_HandleBtnDown();
void BriselHatchNavigationOctavon_HandleBtnEnter();
// Back to the form's hold number.
void BriselHatchNavigationOctavon_HandleBtnFunction1();
void BriselHatchNavigationOctavon_DrawOutline();
void BriselHatchNavigationOctavon_DrawBowMarker(int32_t side);
void BriselHatchNavigationOctavon_DrawCursor();

// ---- Custom screen (menu 50) ----
// Start positions as the navigation screen's.
void BriselHatchNavigationCUST_CreateMenu(int32_t panels, int32_t side, int32_t x, int32_t y);
void BriselHatchNavigationCUST_HandleBtnLeft();
void BriselHatchNavigationCUST_HandleBtnRight();
void BriselHatchNavigationCUST_HandleBtnUp();
void BriselHatchNavigationCUST_HandleBtnDown();
void BriselHatchNavigationCUST_HandleBtnEnter();
// During the open-hatch step back to the ultrasound screen, else the type
// menu on the measurement's type.
void BriselHatchNavigationCUST_HandleBtnFunction1();
void BriselHatchNavigationCUST_DrawOutline();
void BriselHatchNavigationCUST_DrawBowMarker(int32_t side);
void BriselHatchNavigationCUST_DrawCursor();

// Every position back to 0 and nothing pending.
void BriselNav_Reset();

extern const ScreenRecord brisel_navigation_screen;
extern const ScreenRecord brisel_navigation_octavon_screen;
extern const ScreenRecord brisel_navigation_cust_screen;
