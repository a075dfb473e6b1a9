// golden.h: compares a 1024-byte panel or display image with a committed
// PBM under tests/display/golden.  On a difference the actual image is written
// under the build folder as golden-actual/NAME.actual.pbm for review (the
// source tree is not written); with QORDA_UPDATE_GOLDEN=1 in the
// environment the golden file itself is (re)written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Empty when the image matches, else what differs.
std::string golden_compare(const std::string& name, const std::array<uint8_t, 1024>& image);
// Dark pixels of a panel picture in a box (page layout: byte x + 128 * (y / 8)).
int picture_dark_pixels(const std::array<uint8_t, 1024>& picture, int x1, int y1, int x2, int y2);
// The panel pictures of a saved LCD mirror stream, one after each refresh.
std::vector<std::array<uint8_t, 1024>> mirror_pictures(const std::string& mirror_path);
// The last picture of a run's mirror stream before its farewell screen (a
// blank one when the stream holds fewer than two).
std::array<uint8_t, 1024> mirror_picture_before_farewell(const std::string& mirror_path);
// The pixel (x, y) of a panel image (1 dark).
int panel_pixel(const std::array<uint8_t, 1024>& image, int x, int y);

// The committed golden image NAME; false when there is none.
bool golden_image(const std::string& name, std::array<uint8_t, 1024>* image);
