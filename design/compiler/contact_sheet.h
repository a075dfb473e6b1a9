// contact_sheet.h: pictures of the panel laid out on one grey page for a
// person to review, each under a label the engine draws: the design
// sheet of design_render and the screen tour's sheets (tools/tour_sheet)
// are made of these pieces.  A review tool: it allocates freely.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "display/guilib.h"

constexpr uint8_t SHEET_DARK = 0x22, SHEET_LIGHT = 0xD8, SHEET_PAPER = 0xFF, SHEET_FRAME = 0x90;
// One label line's height on the panel (font 3).
constexpr int SHEET_LABEL_LINE = 9;

// A grey page, one byte a pixel, started as paper.
struct SheetImage {
    int w, h;
    std::vector<uint8_t> px;
    SheetImage(int width, int height);
    void set(int x, int y, uint8_t v);  // nothing outside the page
};

// Copies the first rows of a page-organised panel image (1024 bytes) to
// (ox, oy), each pixel scale x scale, dark and light.
void sheet_picture(SheetImage& img, const uint8_t* picture, int ox, int oy, int scale,
                   int rows = GuiConst_DISPLAY_HEIGHT);
// The label lines drawn by the engine in font 3, one under the other, at
// (ox, oy), scaled, dark on the paper.  Starts the engine afresh: its
// display image is left holding the label.
void sheet_label(SheetImage& img, int ox, int oy, int scale, std::initializer_list<const char*> lines);
void sheet_label(SheetImage& img, int ox, int oy, int scale, const std::vector<std::string>& lines);
// A label text broken into lines of at most width panel pixels in the
// label's font, each break before a capital, a digit run or after an
// underscore where one falls in the line, else where the width ends.
std::vector<std::string> sheet_label_lines(const std::string& text, int width);
// A frame of width pixels in the frame's grey around the box (ox, oy) of
// w x h pixels (outside it).
void sheet_frame(SheetImage& img, int ox, int oy, int w, int h, int width);
// Writes the page as an 8-bit grey PNG; false (with the reason on standard
// error) when it cannot.
[[nodiscard]] bool sheet_write_png(const std::string& path, const SheetImage& img);
