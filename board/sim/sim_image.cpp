// sim_image.cpp: pictures of the panel memory: PNG for people, plain PBM
// for golden images that review as text.
#include "board/sim/sim_lcd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <png.h>
#include <sstream>

namespace {

// A byte holds eight rows of one column: x 5, y 10 reads bit 2 of byte 133. Nothing is
// range-checked, so callers keep x below 128 and y below 64.
bool pixel(const std::array<uint8_t, 1024>& image, int x, int y) { return (image[(y / 8) * 128 + x] >> (y % 8)) & 1; }

}  // namespace

// Takes the highest number found plus one, so gaps stay unfilled; a folder that cannot be opened
// counts as empty. No file is created here: a second call before the picture is written gives the
// same name.
std::string sim_next_screen_name(const std::string& folder)
{
    static constexpr const char* prefix = "qorda-screen-";
    static constexpr const char* suffix = ".png";
    unsigned long highest = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            std::string name = e->d_name;
            size_t p = strlen(prefix), s = strlen(suffix);
            if (name.size() <= p + s || name.compare(0, p, prefix) != 0 ||
                name.compare(name.size() - s, s, suffix) != 0)
                continue;
            std::string digits = name.substr(p, name.size() - p - s);
            // Nine digits at most keep the value and its successor within a 32-bit unsigned long.
            if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
                continue;
            highest = std::max(highest, strtoul(digits.c_str(), nullptr, 10));
        }
        closedir(d);
    }
    char name[64];
    snprintf(name, sizeof name, "%s%03lu%s", prefix, highest + 1, suffix);
    return name;
}

int sim_write_png(const std::string& path, const std::array<uint8_t, 1024>& image)
{
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp)
        return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so failures in the calls below also
    // end here, where both structures and the file are released. The null tests come first because
    // png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(fp);
        return -1;
    }
    // Each panel pixel as a 4 x 4 block, so that the picture reads at a glance.
    constexpr int SCALE = 4;
    png_init_io(png, fp);
    png_set_IHDR(png, info, 128 * SCALE, 64 * SCALE, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[128 * SCALE];
    for (int y = 0; y < 64 * SCALE; ++y) {
        for (int x = 0; x < 128 * SCALE; ++x)
            row[x] = pixel(image, x / SCALE, y / SCALE) ? 0x10 : 0xE8;
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its failure counts as a failed
    // write.
    return fclose(fp) == 0 ? 0 : -1;
}

std::string sim_image_pbm(const std::array<uint8_t, 1024>& image)
{
    std::string s = "P1\n128 64\n";
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x)
            s += pixel(image, x, y) ? '1' : '0';
        s += '\n';
    }
    return s;
}

int sim_read_pbm(const std::string& text, std::array<uint8_t, 1024>* image)
{
    std::istringstream in(text);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    if (magic != "P1" || w != 128 || h != 64)
        return -1;
    // The loop only sets bits, so old content must go first.
    image->fill(0);
    int n = 0;
    char c;
    while (n < 128 * 64 && in.get(c)) {
        if (c == '#') {
            std::string skip;
            std::getline(in, skip);
            continue;
        }
        if (c != '0' && c != '1')
            continue;
        // The inverse of pixel(): n 1285 is row 10, column 5, hence bit 2 of byte 133.
        if (c == '1')
            (*image)[(n / 128 / 8) * 128 + n % 128] |= static_cast<uint8_t>(1u << ((n / 128) % 8));
        ++n;
    }
    // Too few pixels fail with the image partly filled; text after the last pixel is not read.
    return n == 128 * 64 ? 0 : -1;
}
