// guilib.h: the display image of the 128 x 64 panel and its drawing
// primitives.
//
// The engine draws into GuiDisplayBuffer, never into a device.  The buffer
// has the controller's page layout: the byte of column x (0..127) in page p
// (0..7) is at p * 128 + x and its bit b is row 8p + b, bit 0 on top; a set
// bit is a dark pixel.  Colour arguments: 1 sets pixels, 0 clears them.
//
// Every primitive orders its ends, clips to the clip box and widens the
// changed span of each page it touches; GuiLib_FlushDisplay sends only those
// spans through GuiLib_LcdWrite.  The byte interface of the controller is a
// sink installed by the LCD layer (GuiLib_SetLcdSink); without one the bytes
// are dropped, so the engine runs without a device.
//
// Callers: the structure interpreter, the text drawing and screens that
// draw free graphics after presenting their structure.  One thread.
#pragma once

#include <cstdint>

constexpr int GuiConst_DISPLAY_WIDTH = 128;
constexpr int GuiConst_DISPLAY_HEIGHT = 64;
constexpr int GuiConst_DISPLAY_PAGES = 8;
constexpr int GuiConst_DISPLAY_BYTES = GuiConst_DISPLAY_WIDTH * GuiConst_DISPLAY_PAGES;

extern uint8_t GuiDisplayBuffer[GuiConst_DISPLAY_BYTES];

// Changed span of one page: columns first..last; last = -1 means clean.
struct GuiPageSpan {
    int16_t first;
    int16_t last;
};
extern GuiPageSpan GuiLib_DisplayChanged[GuiConst_DISPLAY_PAGES];

// The clip box in force and what the glyph drawing needs of it.
struct GuiClipBox {
    int16_t x1, y1, x2, y2;
    bool empty;  // x1 > x2 or y1 > y2
    bool full_width;  // x1 = 0 and x2 = 127
    bool full_height;  // y1 = 0 and y2 = 63
    uint8_t page_mask[GuiConst_DISPLAY_PAGES];  // rows of each page inside y1..y2
    // The same by page + 1, with no rows on the pages just off the display
    // (-1 and 8): where a glyph's column looks for its rows.
    uint8_t framed_mask[GuiConst_DISPLAY_PAGES + 2];
};
extern GuiClipBox GuiLib_Clip;

// Row masks by row within the page: bits r..7 and bits 0..r.
extern const uint8_t GuiLib_TopMask[8];
extern const uint8_t GuiLib_BottomMask[8];

// ---- Primitives ------------------------------------------------------------
void GuiLib_SetPixel(int16_t x, int16_t y, uint8_t colour);
void GuiLib_DrawHorizontalLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour);
void GuiLib_DrawVerticalLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour);
void GuiLib_DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void GuiLib_DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void GuiLib_FillArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void GuiLib_InvertArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Bitmap number 0..61 of GuiBitmapTable; an empty or unknown number draws
// nothing.
void GuiLib_DrawBitmap(uint8_t bitmap, int16_t x, int16_t y);
void GuiLib_MarkAreaDirty(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ---- Clipping --------------------------------------------------------------
void GuiLib_SetClipBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GuiLib_ClearClipBox();
// Clips a box (ends ordered) to the clip box; false when nothing is left.
[[nodiscard]] bool GuiLib_ClipBox(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
// Widens the changed spans by a box that lies on the screen.
void GuiLib_WidenChanged(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ---- Screen and controller -------------------------------------------------
// Clears the image and the screen state: no current structure, auto-redraw
// records invalid, cursor fields disabled, no scroll elements.
void GuiLib_ClearDisplay();
// Engine start-up: controller initialisation bytes, clipping, clean spans,
// a cleared display and the default engine state.
void GuiLib_Startup();
// Sends every changed span to the controller and marks the pages clean.
void GuiLib_FlushDisplay();
// One byte to the controller: data flag 0 a command, otherwise data.
void GuiLib_LcdWrite(uint8_t data_flag, uint8_t byte);
// The controller's byte interface; nullptr drops the bytes.
using GuiLcdSink = void (*)(uint8_t data_flag, uint8_t byte);
void GuiLib_SetLcdSink(GuiLcdSink sink);
// The same interface a span at a time: the three address commands of page
// p and column first, then the data bytes of columns first..last, as one
// call, with the same effect on the controller as those bytes one by one.
// GuiLib_FlushDisplay uses it where one is installed; GuiLib_SetLcdSink
// removes it (a byte sink installed alone sees every byte).
using GuiLcdSpanSink = void (*)(int page, int first, int last, const uint8_t* bytes);
void GuiLib_SetLcdSpanSink(GuiLcdSpanSink sink);
// The panel's refresh, installed by the LCD layer beside the byte sink:
// GuiLib_RefreshScreen hands the updated screen to it; nullptr hands it to
// nobody.
using GuiRefreshSink = void (*)();
void GuiLib_SetRefreshSink(GuiRefreshSink sink);
void GuiLib_HandToLcd();
// The panel's own clear, installed by the LCD layer beside the refresh:
// GuiLib_ClearLcd empties the panel's memory and has the next refresh send
// every byte again (what a screen calls when it starts a new picture beside
// GuiLib_ClearDisplay); nullptr clears nothing.  The hold-back below does
// not hold it: it hands nothing to the panel.
using GuiLcdClearSink = void (*)();
void GuiLib_SetLcdClearSink(GuiLcdClearSink sink);
void GuiLib_ClearLcd();
// While held, GuiLib_HandToLcd hands nothing to the panel: a picture drawn
// only to be drawn over in the same key goes with the next refresh.
// Returns whether it was held, for the caller to put back.
bool GuiLib_HoldHandToLcd(bool hold);

// Access hooks around every presentation and flush; empty on this system.
void GuiLib_BeginAccess();
void GuiLib_EndAccess();

// Draws the fixed test figure of the controller bring-up (no caller).
void GuiLib_TestPattern();
