// mirror2png: turns a saved LCD mirror stream into one PNG per refresh, so
// that a recorded run of the screen can be replayed.
//
//   mirror2png STREAM PREFIX     writes PREFIX-0001.png, PREFIX-0002.png, ...
//
// A stream is saved by the scenario setting "lcd_mirror_file PATH".
#include "board/sim/sim_lcd.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mirror2png STREAM PREFIX\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "mirror2png: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    int n = 0, failed = 0;
    (void)sim_mirror_replay(words, [&](const std::array<uint8_t, 1024>& image) {
        char name[512];
        snprintf(name, sizeof name, "%s-%04d.png", argv[2], ++n);
        if (sim_write_png(name, image) != 0)
            ++failed;
    });
    printf("%d frames\n", n);
    return failed ? 1 : 0;
}
