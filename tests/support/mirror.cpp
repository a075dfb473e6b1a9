// mirror.cpp: see mirror.h.
#include "support/mirror.h"

#include "board/sim/sim_lcd.h"
#include "support/instrument_run.h"

// Joins bytes into 16-bit words, low byte first: 0x34, 0x12 gives 0x1234. An odd last byte is
// dropped.
std::vector<std::array<uint8_t, 1024>> mirror_pictures(const std::string& mirror_path)
{
    const std::string bytes = read_file(mirror_path);
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    std::vector<std::array<uint8_t, 1024>> pictures;
    sim_mirror_replay(words, [&](const std::array<uint8_t, 1024>& frame) { pictures.push_back(frame); });
    return pictures;
}

// Each byte holds eight pixels down, lowest bit uppermost: (5, 10) is bit 2 of byte 133.
int panel_pixel(const std::array<uint8_t, 1024>& image, int x, int y) { return (image[(y / 8) * 128 + x] >> (y % 8)) & 1; }
