// Helpers of the display engine tests: pixels of the display image, the
// image as a plain PBM, golden images and the test structure set.
#pragma once

#include <cstdint>
#include <string>

// The pixel at (x, y) of GuiDisplayBuffer (1 dark).
int pixel(int x, int y);
// Number of dark pixels in the box (inclusive).
int dark_pixels(int x1, int y1, int x2, int y2);
// The display image as a plain PBM (P1) text.
std::string image_pbm();
// Compares the display image with tests/display/golden/NAME.pbm (see
// support/golden.h): empty on a match, else a description of the difference.
std::string compare_golden(const std::string& name);

// Starts the engine afresh on the design data's tables.
void engine_start();
// Starts the engine afresh on the test structures of tests/design/fixture.
void engine_start_fixture();
// Back to the design data's tables.
void engine_stop_fixture();
