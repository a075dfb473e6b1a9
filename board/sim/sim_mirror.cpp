// sim_mirror.cpp: replay of an LCD mirror stream into panel pictures.
//
// The stream is what the panel received: 16-bit words, bit 8 set for a
// command.  Replayed through the same page and column addressing, it gives
// the panel's memory after each refresh; a refresh begins with the page 0
// command that follows the page 7 command of the refresh before.
#include "board/sim/sim_lcd.h"

int sim_mirror_replay(const std::vector<uint16_t>& words,
                      const std::function<void(const std::array<uint8_t, 1024>&)>& frame)
{
    std::array<uint8_t, 1024> image{};
    int page = 0, column = 0, last_page_command = -1, frames = 0;
    bool dirty = false;
    for (uint16_t w : words) {
        uint8_t b = static_cast<uint8_t>(w & 0xFF);
        if (w & 0x100) {
            if ((b & 0xF0) == 0xB0) {
                if ((b & 0x0F) == 0 && last_page_command == 7 && dirty) {
                    frame(image);
                    ++frames;
                    dirty = false;
                }
                page = b & 0x0F;
                last_page_command = page;
            } else if ((b & 0xF0) == 0x10) {
                column = (column & 0x0F) | ((b & 0x0F) << 4);
            } else if ((b & 0xF0) == 0x00) {
                column = (column & 0xF0) | (b & 0x0F);
            }
            continue;
        }
        if (page < 8 && column < 128)
            image[page * 128 + column] = b;
        ++column;
        dirty = true;
    }
    if (dirty || frames == 0) {
        frame(image);
        ++frames;
    }
    return frames;
}
