// mirror.h: the pictures that a saved LCD mirror stream (the scenario's
// lcd_mirror_file) carried out of a whole-program run, one 1024-byte panel
// image per refresh, in order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::array<uint8_t, 1024>> mirror_pictures(const std::string& mirror_path);
// The pixel (x, y) of a panel image (1 dark).
int panel_pixel(const std::array<uint8_t, 1024>& image, int x, int y);
