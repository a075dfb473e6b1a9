/*
 * Compares 1024-byte panel pictures bit by bit with stored PBM images, and replays recorded mirror
 * streams into such pictures. The pixel readers share one layout: 8 pages of 128 bytes, each byte
 * holding eight rows with the top one in bit 0. A failed comparison saves the actual picture
 * before it returns its message.
 */
#include "support/golden.h"

#include "board/sim/sim_lcd.h"
#include "support/instrument_run.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Where a differing image goes: the build folder's golden-actual folder.
std::string actual_path_of(const std::string& name)
{
    const std::string dir = std::string(QORDA_BINARY_DIR) + "/golden-actual";
    ::mkdir(dir.c_str(), 0755);
    return dir + "/" + name + ".actual.pbm";
}

}  // namespace

std::string golden_compare(const std::string& name, const std::array<uint8_t, 1024>& image)
{
    std::string path = std::string(QORDA_SOURCE_DIR) + "/tests/display/golden/" + name + ".pbm";
    std::string actual = sim_image_pbm(image);
    const char* update = getenv("QORDA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        // Update mode returns before any comparison, so the result is empty whatever the picture
        // holds.
        write_file(path, actual);
        return "";
    }
    std::array<uint8_t, 1024> want{};
    // A golden file that cannot be parsed is reported just like a missing one.
    if (!file_exists(path) || sim_read_pbm(read_file(path), &want) != 0) {
        write_file(actual_path_of(name), actual);
        return "no golden image " + path + "; see " + actual_path_of(name);
    }
    int differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (((want[(y / 8) * 128 + x] ^ image[(y / 8) * 128 + x]) >> (y % 8)) & 1)
                ++differ;
    if (differ == 0)
        return "";
    const std::string actual_path = actual_path_of(name);
    write_file(actual_path, actual);
    return std::to_string(differ) + " pixels differ from " + path + "; see " + actual_path;
}

std::vector<std::array<uint8_t, 1024>> mirror_pictures(const std::string& mirror_path)
{
    const std::string bytes = read_file(mirror_path);
    std::vector<uint16_t> words;
    // Words are stored low byte first, so bytes 0x34 0x12 give 0x1234; an odd last byte is
    // dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    std::vector<std::array<uint8_t, 1024>> frames;
    (void)sim_mirror_replay(words, [&](const std::array<uint8_t, 1024>& frame) { frames.push_back(frame); });
    return frames;
}

std::array<uint8_t, 1024> mirror_picture_before_farewell(const std::string& mirror_path)
{
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror_path);
    // Of three pictures, index 1 is returned; the size check keeps the unsigned subtraction from
    // wrapping.
    return pictures.size() >= 2 ? pictures[pictures.size() - 2] : std::array<uint8_t, 1024>{};
}

int picture_dark_pixels(const std::array<uint8_t, 1024>& picture, int x1, int y1, int x2, int y2)
{
    int n = 0;
    // Both corners are included and nothing is clipped, so the box must lie within 0..127 by
    // 0..63.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += (picture[static_cast<size_t>(x + 128 * (y / 8))] >> (y % 8)) & 1;
    return n;
}

int panel_pixel(const std::array<uint8_t, 1024>& image, int x, int y)
{
    // Pixel (5, 10) is bit 2 of byte 133.
    return (image[(y / 8) * 128 + x] >> (y % 8)) & 1;
}

bool golden_image(const std::string& name, std::array<uint8_t, 1024>* image)
{
    const std::string path = std::string(QORDA_SOURCE_DIR) + "/tests/display/golden/" + name + ".pbm";
    return file_exists(path) && sim_read_pbm(read_file(path), image) == 0;
}
