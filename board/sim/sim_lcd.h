// sim_lcd.h: scenario side of the simulated panel, for the terminal view,
// the PNG dump and tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SimPanel {
    std::array<uint8_t, 1024> ram{};  // page x 128 + column, bit 0 the top row
    bool activated = false;  // the driver's activate field
    bool display_on = false;  // the controller's display on command
    uint16_t contrast = 50;  // percent, from the driver record
    uint8_t volume = 0;  // the controller's electronic volume
    bool backlight_on = true;
    uint16_t backlight_intensity = 50;
    uint16_t backlight_timeout = 0;
    bool backlight_automatic = false;
    uint64_t version = 0;  // counts every change
};

const SimPanel& sim_lcd_panel();
inline bool sim_panel_pixel(const SimPanel& p, int x, int y) { return (p.ram[(y / 8) * 128 + x] >> (y % 8)) & 1; }
// The mirror stream's last writes, whole, since the last clear: at most
// twice SIM_LCD_MIRROR_WORDS_KEPT words (then the oldest writes are let go
// until the words kept remain, so that a long run holds its memory flat);
// the whole stream goes to the scenario's lcd_mirror_file as it is written.
constexpr size_t SIM_LCD_MIRROR_WORDS_KEPT = size_t{1} << 16;
const std::vector<uint16_t>& sim_lcd_mirror();
unsigned sim_lcd_mirror_writes();
void sim_lcd_mirror_clear();
const uint16_t* sim_lcd_properties();  // the driver's 14 fields

// A 1024-byte page-organised image as a PNG (black pixels on white).
[[nodiscard]] int sim_write_png(const std::string& path, const std::array<uint8_t, 1024>& image);
// The name of the next panel picture in a folder: "qorda-screen-NNN.png"
// one above the highest number there (001 in a folder without any), so a
// run never overwrites the pictures of an earlier one.
std::string sim_next_screen_name(const std::string& folder);
// The same as a plain PBM (P1), for golden images.
std::string sim_image_pbm(const std::array<uint8_t, 1024>& image);
[[nodiscard]] int sim_read_pbm(const std::string& text, std::array<uint8_t, 1024>* image);

// Replays a mirror stream; calls frame with the panel memory after each
// refresh and returns the number of frames.
[[nodiscard]] int sim_mirror_replay(const std::vector<uint16_t>& words,
                                    const std::function<void(const std::array<uint8_t, 1024>&)>& frame);
