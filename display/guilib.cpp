// guilib.cpp: the display image, clipping, the changed spans and the
// drawing primitives.  See guilib.h.
#include "display/guilib.h"

#include "display/design_tables.h"
#include "display/language.h"
#include "display/layout_record.h"
#include "display/structure.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Draws into a page-organised memory image and later sends the changed columns to the panel. The
// line, fill and bitmap code orders or computes its corners, cuts them to the clip box, changes
// bits through row masks and widens a column span for the pages it touches. The flush walks those
// spans, passes the bytes to whichever sink is installed and marks the pages clean again. The
// image, the spans and the clip box are shared globals, so start-up has to run before drawing: a
// zeroed clip box lets through nothing but the pixel at 0, 0.
uint8_t GuiDisplayBuffer[GuiConst_DISPLAY_BYTES];
GuiPageSpan GuiLib_DisplayChanged[GuiConst_DISPLAY_PAGES];
GuiClipBox GuiLib_Clip;

const uint8_t GuiLib_TopMask[8] = {0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80};
const uint8_t GuiLib_BottomMask[8] = {0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

static GuiLcdSink lcd_sink = nullptr;
static GuiLcdSpanSink lcd_span_sink = nullptr;
static GuiRefreshSink refresh_sink = nullptr;
static bool hand_held = false;
static GuiLcdClearSink clear_sink = nullptr;

// Controller initialisation: the bias, power and contrast settings of the
// panel's controller, then display start line 0.  Must match the panel.
static const uint8_t controller_init[] = {
    0xE2,  // reset
    0x24,  // regulator resistor ratio
    0x2F,  // booster, regulator and follower on
    0x81,  // electronic volume mode
    0x24,  // electronic volume value
    0x40,  // display start line 0
};

static void order(int16_t& a, int16_t& b)
{
    if (a > b)
        std::swap(a, b);
}

// Changes the masked rows of one byte and keeps its other rows. The index is not checked, so
// callers must pass positions that were clipped first.
static void put_byte(int index, uint8_t mask, uint8_t colour)
{
    if (GuiLib_LayoutRecord != nullptr)
        layout_note_write(index, mask, colour);
    if (colour)
        GuiDisplayBuffer[index] |= mask;
    else
        GuiDisplayBuffer[index] &= static_cast<uint8_t>(~mask);
}

bool GuiLib_ClipBox(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2)
{
    const GuiClipBox& c = GuiLib_Clip;
    if (c.empty || x2 < c.x1 || x1 > c.x2 || y2 < c.y1 || y1 > c.y2)
        return false;
    if (x1 < c.x1)
        x1 = c.x1;
    if (x2 > c.x2)
        x2 = c.x2;
    if (y1 < c.y1)
        y1 = c.y1;
    if (y2 > c.y2)
        y2 = c.y2;
    return true;
}

// A page holds a single span, so separate drawings merge: columns 5..10 and then 100..110 give
// 5..110, and the flush also sends the untouched columns between. Columns are not limited here.
void GuiLib_WidenChanged(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    for (int p = y1 / 8; p <= y2 / 8 && p < GuiConst_DISPLAY_PAGES; ++p) {
        if (p < 0)
            continue;
        GuiPageSpan& s = GuiLib_DisplayChanged[p];
        // A clean page is stored as first 0, last -1. Without the test for -1 the first column
        // would stay 0, and a small change far to the right would be sent from the left edge.
        if (s.last == -1 || s.first > x1)
            s.first = x1;
        if (s.last < x2)
            s.last = x2;
    }
}

// Sets or clears rows y1..y2 of column x (already clipped).
static void column_run(int16_t x, int16_t y1, int16_t y2, uint8_t colour)
{
    const int p1 = y1 / 8, p2 = y2 / 8;
    // With both ends in one page the masks must be combined before writing. Rows 10..13 lie in
    // page 1 as bits 2..5: 0xFC & 0x3F = 0x3C. Two separate writes would change the whole byte.
    if (p1 == p2) {
        put_byte(p1 * 128 + x, GuiLib_TopMask[y1 % 8] & GuiLib_BottomMask[y2 % 8], colour);
        return;
    }
    // Across pages the ends get partial masks and the pages between get full bytes. Rows 6..17
    // write 0xC0 in page 0, 0xFF in page 1 and 0x03 in page 2.
    put_byte(p1 * 128 + x, GuiLib_TopMask[y1 % 8], colour);
    for (int p = p1 + 1; p < p2; ++p)
        put_byte(p * 128 + x, 0xFF, colour);
    put_byte(p2 * 128 + x, GuiLib_BottomMask[y2 % 8], colour);
}

void GuiLib_SetPixel(int16_t x, int16_t y, uint8_t colour)
{
    // The scope object takes the coordinates as the caller gave them, so it has to be built before
    // clipping changes them; it lives until the function returns.
    const GuiLayoutFreeScope layout(GuiLayout_LINE, x, y, x, y);
    int16_t x2 = x, y2 = y;
    if (!GuiLib_ClipBox(x, y, x2, y2))
        return;
    put_byte((y / 8) * 128 + x, static_cast<uint8_t>(1u << (y % 8)), colour);
    GuiLib_WidenChanged(x, y, x, y);
}

void GuiLib_DrawHorizontalLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour)
{
    const GuiLayoutFreeScope layout(GuiLayout_LINE, x1, y, x2, y);
    order(x1, x2);
    int16_t y2 = y;
    if (!GuiLib_ClipBox(x1, y, x2, y2))
        return;
    const uint8_t mask = static_cast<uint8_t>(1u << (y % 8));
    for (int x = x1; x <= x2; ++x)
        put_byte((y / 8) * 128 + x, mask, colour);
    GuiLib_WidenChanged(x1, y, x2, y);
}

void GuiLib_DrawVerticalLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour)
{
    const GuiLayoutFreeScope layout(GuiLayout_LINE, x, y1, x, y2);
    order(y1, y2);
    int16_t xe = x;
    if (!GuiLib_ClipBox(x, y1, xe, y2))
        return;
    column_run(x, y1, y2, colour);
    GuiLib_WidenChanged(x, y1, x, y2);
}

// Straight lines go to the simpler routines; the rest step one pixel at a time along the longer
// axis and compute the other coordinate from a slope scaled by 10000.
void GuiLib_DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour)
{
    const GuiLayoutFreeScope layout(GuiLayout_LINE, x1, y1, x2, y2);
    // Taking vertical lines out first also keeps dx from being 0 in the division below.
    if (x1 == x2) {
        GuiLib_DrawVerticalLine(x1, y1, y2, colour);
        return;
    }
    if (y1 == y2) {
        GuiLib_DrawHorizontalLine(x1, x2, y1, colour);
        return;
    }
    int32_t dy = y2 - y1, dx = x2 - x1;
    if (dy < 0)
        dy = -dy;
    if (dx < 0)
        dx = -dx;
    // The slope is rise over run times 10000. For dx 4 and dy 2 it is 5000, and the rounded
    // offsets at steps 0..4 are 0, 1, 1, 2, 2. Above 10000 the line is steep and steps by rows
    // instead, so that no row is left without a pixel.
    const int32_t s = 10000 * dy / dx;
    if (s > 10000) {
        if (y1 > y2) {
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        // Only the rows inside the clip box: a line far off the display costs
        // no time.
        const int32_t first = std::max<int32_t>(0, GuiLib_Clip.y1 - y1),
                      last = std::min<int32_t>(y2 - y1, GuiLib_Clip.y2 - y1);
        // From row -1000 to row 1000 under a full clip box, i runs from 1000 to 1063, which is 64
        // steps. Columns are still clipped pixel by pixel in GuiLib_SetPixel.
        for (int32_t i = first; i <= last; ++i) {
            const int32_t d = (10000 * i + s / 2) / s;
            const int32_t x = x1 >= x2 ? x1 - d : x1 + d;
            GuiLib_SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y1 + i), colour);
        }
    } else {
        // After the swap x1 is the left end, so i counts columns to the right while y may go
        // either way.
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int32_t first = std::max<int32_t>(0, GuiLib_Clip.x1 - x1),
                      last = std::min<int32_t>(x2 - x1, GuiLib_Clip.x2 - x1);
        for (int32_t i = first; i <= last; ++i) {
            const int32_t d = (s * i + 5000) / 10000;
            const int32_t y = y1 >= y2 ? y1 - d : y1 + d;
            GuiLib_SetPixel(static_cast<int16_t>(x1 + i), static_cast<int16_t>(y), colour);
        }
    }
}

void GuiLib_DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour)
{
    const GuiLayoutFreeScope layout(GuiLayout_LINE, x1, y1, x2, y2);
    order(x1, x2);
    order(y1, y2);
    // The clipped copies serve the visibility test and the changed span. The sides are drawn from
    // the uncut corners, because cut ones would put a false edge along the clip box.
    int16_t cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    if (!GuiLib_ClipBox(cx1, cy1, cx2, cy2))
        return;
    GuiLib_DrawVerticalLine(x1, y1, y2, colour);
    GuiLib_DrawVerticalLine(x2, y1, y2, colour);
    // The vertical sides already contain the corners. For a frame one column wide the ends x1 + 1
    // and x2 - 1 would be reversed, and GuiLib_DrawHorizontalLine would reorder them and draw
    // beside the frame.
    if (x2 - x1 > 1) {
        GuiLib_DrawHorizontalLine(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(x2 - 1), y1, colour);
        GuiLib_DrawHorizontalLine(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(x2 - 1), y2, colour);
    }
    GuiLib_WidenChanged(cx1, cy1, cx2, cy2);
}

void GuiLib_FillArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour)
{
    const GuiLayoutFreeScope layout(GuiLayout_FILL, x1, y1, x2, y2);
    order(x1, x2);
    order(y1, y2);
    if (!GuiLib_ClipBox(x1, y1, x2, y2))
        return;
    GuiLib_WidenChanged(x1, y1, x2, y2);
    // A page row at a time: most fills are back boxes and clears of whole
    // pages, a plain run of bytes each.
    const int p1 = y1 / 8, p2 = y2 / 8;
    const auto width = static_cast<size_t>(x2 - x1 + 1);
    for (int p = p1; p <= p2; ++p) {
        // Both masks apply when the area starts and ends in the same page, which leaves the rows
        // above and below it alone.
        uint8_t mask = 0xFF;
        if (p == p1)
            mask &= GuiLib_TopMask[y1 % 8];
        if (p == p2)
            mask &= GuiLib_BottomMask[y2 % 8];
        uint8_t* row = GuiDisplayBuffer + p * 128;
        // The fill writes the buffer without put_byte, so the layout record has to be told here.
        if (GuiLib_LayoutRecord != nullptr)
            for (int x = x1; x <= x2; ++x)
                layout_note_write(p * 128 + x, mask, colour);
        if (mask == 0xFF)
            std::memset(row + x1, colour ? 0xFF : 0x00, width);
        else if (colour)
            for (int x = x1; x <= x2; ++x)
                row[x] |= mask;
        else
            for (int x = x1; x <= x2; ++x)
                row[x] &= static_cast<uint8_t>(~mask);
    }
}

void GuiLib_InvertArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    const GuiLayoutFreeScope layout(GuiLayout_INVERT, x1, y1, x2, y2);
    order(x1, x2);
    order(y1, y2);
    if (!GuiLib_ClipBox(x1, y1, x2, y2))
        return;
    GuiLib_WidenChanged(x1, y1, x2, y2);
    const int p1 = y1 / 8, p2 = y2 / 8;
    for (int x = x1; x <= x2; ++x) {
        // One combined mask is essential with XOR. For bits 2..5, separate passes with 0xFC and
        // 0x3F would flip bits 2..5 twice and leave bits 0, 1, 6 and 7 inverted instead.
        if (p1 == p2) {
            GuiDisplayBuffer[p1 * 128 + x] ^= GuiLib_TopMask[y1 % 8] & GuiLib_BottomMask[y2 % 8];
            continue;
        }
        GuiDisplayBuffer[p1 * 128 + x] ^= GuiLib_TopMask[y1 % 8];
        for (int p = p1 + 1; p < p2; ++p)
            GuiDisplayBuffer[p * 128 + x] ^= 0xFF;
        GuiDisplayBuffer[p2 * 128 + x] ^= GuiLib_BottomMask[y2 % 8];
    }
}

void GuiLib_DrawBitmap(uint8_t bitmap, int16_t x, int16_t y)
{
    const GuiLayoutFreeScope layout(GuiLayout_BITMAP, x, y, x, y);
    if (bitmap >= GuiConst_BITMAP_COUNT || GuiBitmapTable[bitmap] == nullptr)
        return;
    const uint8_t* b = GuiBitmapTable[bitmap];
    // A bitmap starts with width and height, two bytes apiece, low byte first. Its columns follow,
    // each padded to whole bytes with the top row in bit 0. At height 10 a column takes 2 bytes,
    // so column 3, row 9 is bit 1 of data byte 7.
    const int w = b[0] | (b[1] << 8), h = b[2] | (b[3] << 8);
    if (w == 0 || h == 0)
        return;
    const int bytes_per_column = (h + 7) / 8;
    const uint8_t* columns = b + 4;
    int16_t x1 = x, y1 = y;
    int16_t x2 = static_cast<int16_t>(x + w - 1), y2 = static_cast<int16_t>(y + h - 1);
    if (!GuiLib_ClipBox(x1, y1, x2, y2))
        return;
    GuiLib_WidenChanged(x1, y1, x2, y2);
    for (int dx = x1; dx <= x2; ++dx) {
        // Source positions count from the uncut origin, so a bitmap at x = -3 shows its column 3
        // in display column 0 instead of sliding right.
        const int c = dx - x;
        for (int dy = y1; dy <= y2; ++dy) {
            const int r = dy - y;
            const uint8_t bit = (columns[c * bytes_per_column + r / 8] >> (r % 8)) & 1;
            // Clear bits are written too, so a bitmap replaces what was under it.
            put_byte((dy / 8) * 128 + dx, static_cast<uint8_t>(1u << (dy % 8)), bit);
        }
    }
}

// Changes no pixels. Code that writes GuiDisplayBuffer directly needs it, because the flush looks
// at the spans and not at the bytes.
void GuiLib_MarkAreaDirty(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    order(x1, x2);
    order(y1, y2);
    if (!GuiLib_ClipBox(x1, y1, x2, y2))
        return;
    GuiLib_WidenChanged(x1, y1, x2, y2);
}

// Unlike the drawing calls, this does not order the ends: reversed ends make an empty box. A box
// starting at column 200 also ends up empty, since x2 is held at 127.
void GuiLib_SetClipBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    GuiClipBox& c = GuiLib_Clip;
    if (x1 < 0)
        x1 = 0;
    if (y1 < 0)
        y1 = 0;
    if (x2 > GuiConst_DISPLAY_WIDTH - 1)
        x2 = GuiConst_DISPLAY_WIDTH - 1;
    if (y2 > GuiConst_DISPLAY_HEIGHT - 1)
        y2 = GuiConst_DISPLAY_HEIGHT - 1;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.empty = x1 > x2 || y1 > y2;
    c.full_width = x1 == 0 && x2 == GuiConst_DISPLAY_WIDTH - 1;
    c.full_height = y1 == 0 && y2 == GuiConst_DISPLAY_HEIGHT - 1;
    // For rows 10..20, page 1 gets 0xFC, page 2 gets 0x1F and the other pages get 0.
    for (int p = 0; p < GuiConst_DISPLAY_PAGES; ++p) {
        // An empty box (y2 < y1) may leave y2 below 0; no page is inside it.
        if (c.full_height)
            c.page_mask[p] = 0xFF;
        else if (c.empty || p < y1 / 8 || p > y2 / 8)
            c.page_mask[p] = 0;
        else if (p == y1 / 8 && p == y2 / 8)
            c.page_mask[p] = GuiLib_TopMask[y1 % 8] & GuiLib_BottomMask[y2 % 8];
        else if (p == y1 / 8)
            c.page_mask[p] = GuiLib_TopMask[y1 % 8];
        else if (p == y2 / 8)
            c.page_mask[p] = GuiLib_BottomMask[y2 % 8];
        else
            c.page_mask[p] = 0xFF;
        c.framed_mask[p + 1] = c.page_mask[p];
    }
    c.framed_mask[0] = c.framed_mask[GuiConst_DISPLAY_PAGES + 1] = 0;
}

void GuiLib_ClearClipBox() { GuiLib_SetClipBox(0, 0, GuiConst_DISPLAY_WIDTH - 1, GuiConst_DISPLAY_HEIGHT - 1); }

// Writes the buffer directly, so the clip box does not limit it, and marks all columns changed:
// the next flush resends the whole image.
void GuiLib_ClearDisplay()
{
    if (GuiLib_LayoutRecord != nullptr)
        GuiLib_LayoutRestart();
    for (uint8_t& b : GuiDisplayBuffer)
        b = 0;
    for (GuiPageSpan& s : GuiLib_DisplayChanged) {
        s.first = 0;
        s.last = GuiConst_DISPLAY_WIDTH - 1;
    }
    GuiLib_ResetScreenState();
}

// Drops the span sink as well, so a layer that uses both must install the byte sink first.
void GuiLib_SetLcdSink(GuiLcdSink sink)
{
    lcd_sink = sink;
    lcd_span_sink = nullptr;
}
void GuiLib_SetLcdSpanSink(GuiLcdSpanSink sink) { lcd_span_sink = sink; }
void GuiLib_SetRefreshSink(GuiRefreshSink sink) { refresh_sink = sink; }
void GuiLib_SetLcdClearSink(GuiLcdClearSink sink) { clear_sink = sink; }
void GuiLib_ClearLcd()
{
    if (clear_sink != nullptr)
        clear_sink();
}
// A call made during a hold is lost, not queued; ending the hold does not refresh by itself.
void GuiLib_HandToLcd()
{
    if (refresh_sink != nullptr && !hand_held)
        refresh_sink();
}
// Putting the returned value back lets holds nest: an inner user gets true and restores true, so
// the outer hold stays in force.
bool GuiLib_HoldHandToLcd(bool hold)
{
    const bool was = hand_held;
    hand_held = hold;
    return was;
}

void GuiLib_LcdWrite(uint8_t data_flag, uint8_t byte)
{
    if (lcd_sink != nullptr)
        lcd_sink(data_flag, byte);
}

void GuiLib_BeginAccess() {}
void GuiLib_EndAccess() {}

void GuiLib_FlushDisplay()
{
    GuiLib_BeginAccess();
    for (int p = 0; p < GuiConst_DISPLAY_PAGES; ++p) {
        GuiPageSpan& s = GuiLib_DisplayChanged[p];
        if (s.last == -1)
            continue;
        // GuiLib_WidenChanged does not limit columns, and a larger end would read on into the next
        // page's bytes.
        int last = s.last > GuiConst_DISPLAY_WIDTH - 1 ? GuiConst_DISPLAY_WIDTH - 1 : s.last;
        if (lcd_span_sink != nullptr) {
            // The pointer already stands at column first, so the sink reads last - first + 1 bytes
            // from it.
            lcd_span_sink(p, s.first, last, GuiDisplayBuffer + p * 128 + s.first);
            s.first = 0;
            s.last = -1;
            continue;
        }
        // The address goes out as page, high column nibble and low column nibble. Page 3, column
        // 37 gives 0xB3, 0x12, 0x05.
        GuiLib_LcdWrite(0, static_cast<uint8_t>(0xB0 + p));
        GuiLib_LcdWrite(0, static_cast<uint8_t>(0x10 + s.first / 16));
        GuiLib_LcdWrite(0, static_cast<uint8_t>(s.first % 16));
        for (int x = s.first; x <= last; ++x)
            GuiLib_LcdWrite(1, GuiDisplayBuffer[p * 128 + x]);
        s.first = 0;
        s.last = -1;
    }
    GuiLib_EndAccess();
    if (GuiLib_LayoutRecord != nullptr)
        GuiLib_LayoutFlushed();
}

// The byte sink must be installed before this call, even beside a span sink, or the initialisation
// bytes are dropped.
void GuiLib_Startup()
{
    for (uint8_t command : controller_init)
        GuiLib_LcdWrite(0, command);
    // Zeroes the panel's own memory before the display is switched on, so that its power-on
    // content does not appear.
    for (int p = 0; p < GuiConst_DISPLAY_PAGES; ++p) {
        GuiLib_LcdWrite(0, static_cast<uint8_t>(0xB0 + p));
        GuiLib_LcdWrite(0, 0x10);
        GuiLib_LcdWrite(0, 0x00);
        for (int x = 0; x < GuiConst_DISPLAY_WIDTH; ++x)
            GuiLib_LcdWrite(1, 0);
    }
    GuiLib_LcdWrite(0, 0xAF);  // display on
    GuiLib_ClearClipBox();
    for (GuiPageSpan& s : GuiLib_DisplayChanged) {
        s.first = 0;
        s.last = -1;
    }
    // Marks all pages changed again after the loop above made them clean, so the first flush sends
    // the full image.
    GuiLib_ClearDisplay();
    GuiLib_ResetEngineState();
    GuiLib_SelectLanguage(0);
}

// The lines pass through the clip box and reach the panel with the next flush.
void GuiLib_TestPattern()
{
    GuiLib_DrawHorizontalLine(0, 31, 0, 1);
    GuiLib_DrawHorizontalLine(2, 8, 2, 1);
    GuiLib_DrawHorizontalLine(11, 16, 2, 1);
    GuiLib_DrawVerticalLine(0, 1, 31, 1);
    GuiLib_DrawVerticalLine(4, 4, 10, 1);
    GuiLib_DrawVerticalLine(4, 13, 18, 1);
}
