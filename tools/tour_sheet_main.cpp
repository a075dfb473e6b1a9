// tour_sheet: the screen tour's pictures as one contact sheet per language,
// for a person to review every screen at a glance.
//
//   tour_sheet DIR OUT_PREFIX
//
// DIR holds what the tour leaves with QORDA_SCREEN_TOUR_PICTURES=DIR: a
// folder per language ("0" English to "10"), in it a picture file per row,
// "NNN_ROW_FINDINGS.pic" (the 1024-byte page-organised panel image).  Each
// language with pictures becomes OUT_PREFIX-<code>.png: the pictures twice
// their size in the tour's order, four to a line, each under its row's name
// and its number of layout findings; a picture with findings has a grey
// frame.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "display/font.h"
#include "display/guilib.h"

namespace {

constexpr int W = GuiConst_DISPLAY_WIDTH, H = GuiConst_DISPLAY_HEIGHT;
constexpr int SCALE = 2, COLUMNS = 4, LABEL_H = 36, GAP = 10;
constexpr int CELL_W = W * SCALE + GAP, CELL_H = LABEL_H + 2 + H * SCALE + GAP;
constexpr uint8_t DARK = 0x22, LIGHT = 0xD8, PAPER = 0xFF, FRAME = 0x90;
constexpr const char* CODES[11] = {"en", "nl", "fr", "de", "it", "es", "ru", "fi", "da", "pt", "sv"};

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), PAPER) {}
    void set(int x, int y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<size_t>(y * w + x)] = v;
    }
};

struct Shot {
    std::string row;
    int findings = 0;
    std::array<uint8_t, 1024> picture{};
};

int pixel(const uint8_t* image, int x, int y) { return (image[(y / 8) * W + x] >> (y % 8)) & 1; }

bool write_png(const std::string& path, const Image& img)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.w), static_cast<png_uint_32>(img.h), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.h; ++y)
        png_write_row(png, const_cast<png_bytep>(&img.px[static_cast<size_t>(y * img.w)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// The pictures of one language's folder, in the tour's order.
std::vector<Shot> read_shots(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pic") == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<Shot> shots;
    for (const std::string& n : names) {
        const size_t first = n.find('_'), last = n.rfind('_');
        if (first == std::string::npos || last == first)
            continue;
        Shot s;
        s.row = n.substr(first + 1, last - first - 1);
        s.findings = std::atoi(n.c_str() + last + 1);
        FILE* f = std::fopen((dir + "/" + n).c_str(), "rb");
        if (!f)
            continue;
        const size_t got = std::fread(s.picture.data(), 1, s.picture.size(), f);
        std::fclose(f);
        if (got == s.picture.size())
            shots.push_back(s);
    }
    return shots;
}

void draw_sheet(const std::vector<Shot>& shots, Image& img)
{
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& s = shots[i];
        const int ox = GAP + static_cast<int>(i % COLUMNS) * CELL_W, oy = GAP + static_cast<int>(i / COLUMNS) * CELL_H;
        // The label, the row's name and its findings, drawn by the engine
        // itself in font 3, twice its size.
        GuiLib_Startup();
        char count[32] = "";
        if (s.findings)
            std::snprintf(count, sizeof count, "%d finding(s)", s.findings);
        GuiLib_PutText(0, 7, 3, 0, s.row.c_str(), 1, 2, 1, 0, 0, 0, 0, 0, 1, 0);
        GuiLib_PutText(0, 16, 3, 0, count, 1, 2, 1, 0, 0, 0, 0, 0, 1, 0);
        for (int y = 0; y < LABEL_H / SCALE; ++y)
            for (int x = 0; x < W; ++x)
                if (pixel(GuiDisplayBuffer, x, y))
                    for (int dy = 0; dy < SCALE; ++dy)
                        for (int dx = 0; dx < SCALE; ++dx)
                            img.set(ox + x * SCALE + dx, oy + y * SCALE + dy, DARK);
        const int py = oy + LABEL_H + 2;
        if (s.findings)
            for (int d = 1; d <= 3; ++d) {
                for (int x = -d; x < W * SCALE + d; ++x) {
                    img.set(ox + x, py - d, FRAME);
                    img.set(ox + x, py + H * SCALE - 1 + d, FRAME);
                }
                for (int y = -d; y < H * SCALE + d; ++y) {
                    img.set(ox - d, py + y, FRAME);
                    img.set(ox + W * SCALE - 1 + d, py + y, FRAME);
                }
            }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int dy = 0; dy < SCALE; ++dy)
                    for (int dx = 0; dx < SCALE; ++dx)
                        img.set(ox + x * SCALE + dx, py + y * SCALE + dy, pixel(s.picture.data(), x, y) ? DARK : LIGHT);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tour_sheet DIR OUT_PREFIX\n");
        return 2;
    }
    int sheets = 0;
    for (int language = 0; language < 11; ++language) {
        const std::vector<Shot> shots = read_shots(std::string(argv[1]) + "/" + std::to_string(language));
        if (shots.empty())
            continue;
        const int lines = static_cast<int>((shots.size() + COLUMNS - 1) / COLUMNS);
        Image img(GAP + COLUMNS * CELL_W, GAP + lines * CELL_H);
        draw_sheet(shots, img);
        const std::string out = std::string(argv[2]) + "-" + CODES[language] + ".png";
        if (!write_png(out, img))
            return 1;
        std::printf("tour_sheet: %s, %zu screens\n", out.c_str(), shots.size());
        ++sheets;
    }
    if (sheets == 0) {
        std::fprintf(stderr, "tour_sheet: no pictures in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
