// briselvis.h: the hatch visualisation (menu 49): a stored survey shown on
// the drawing of the hatch cover, one tested position (hold, hatch,
// sub-hatch) at a time.  The outline is the placement screens' drawn 48
// pixels high; each measurement of the position is a symbol at its stored
// place scaled to it (a dot for a spot leak, a double line for a linear
// leak, a glyph of font 21 for the other types), the selected one framed,
// and the bottom row shows the position with the selected measurement's
// level and amplification.  Up and Down step through the positions, Left
// and Right through the position's measurements; every key draws the whole
// screen again.  F1 goes back to the survey overview, or to the survey
// menu while a survey step is under way.
//
// It reads the lists the survey overview loads (brisel_panelinfo_list,
// brisel_measurement_list) and changes neither.  A position without
// measurements shows its outline with no frame and empty values; a survey
// without positions an empty outline, where Up and Down do nothing.
#pragma once

#include "gui/screen.h"

#include <cstdint>

constexpr int BRISEL_POINT_ROWS = 1000;

struct BriselHatchPoint {
    int32_t id;  // the measurement's
    int32_t XCoor, YCoor;  // screen position of the (first) point
    int32_t x2, y2;  // of the second point of a linear leak
    float rms;
    float maxrms;
    int32_t amplification;
    int32_t type;  // BriselMeasurementType
};

// The font 21 glyph of a type drawn as a glyph (open hatch in and out,
// drain, ventilation, loading port, and a type outside the seven named);
// 0 for a spot or linear leak, which are drawn as lines.
uint8_t BriselHatchVisualisation_TypeGlyph(int32_t type);

struct BriselVisState {
    int panelIndex;  // the shown entry of brisel_panelinfo_list
    int32_t hold, hatch, subhatch;  // the shown position; 1000 before one is loaded
    int32_t panels;
    int32_t side;
    int pointCount;
    int selected;  // index of the selected point
    int32_t selectedX, selectedY;
    BriselHatchPoint points[BRISEL_POINT_ROWS];
};
extern BriselVisState brisel_vis;
extern int briselvis_verbose;

// Shows the position of that index of brisel_panelinfo_list with its first
// measurement selected.
void BriselHatchVisualisation_Show(int panelIndex);
void BriselHatchVisualisation_HandleBtnLeft();
void BriselHatchVisualisation_HandleBtnRight();
void BriselHatchVisualisation_HandleBtnUp();
void BriselHatchVisualisation_HandleBtnDown();
void BriselHatchVisualisation_HandleBtnFunction1();
void BriselHatchVisualisation_LoadPanel();
void BriselHatchVisualisation_DrawOutline();
void BriselHatchVisualisation_DrawBowMarker(int32_t side);
void BriselHatchVisualisation_BuildPoints();
void BriselHatchVisualisation_DrawPoints();
void BriselHatchVisualisation_DrawPoint(int32_t x, int32_t y, int32_t x2, int32_t y2, int32_t type, uint8_t colour);
void BriselHatchVisualisation_DrawDot(int32_t x, int32_t y);
void BriselHatchVisualisation_DrawLine(int32_t x, int32_t y, int32_t x2, int32_t y2);
void BriselHatchVisualisation_DrawSelection();

// Nothing shown, the position not loaded.
void BriselVis_Reset();

extern const ScreenRecord brisel_visualisation_screen;
