// tour_sheet: the screen tour's pictures as one contact sheet per language,
// for a person to review every screen at a glance.
//
//   tour_sheet DIR OUT_PREFIX
//
// DIR holds what the tour leaves with QORDA_SCREEN_TOUR_PICTURES=DIR: a
// folder per language ("0" English to "10"), in it a picture file per row,
// "NNN_ROW_FINDINGS.pic" (the 1024-byte page-organised panel image).  Each
// language with pictures becomes OUT_PREFIX-<code>.png: the pictures twice
// their size in the tour's order, four to a line, each under its row's whole
// name (broken into lines of the picture's width) and its number of layout
// findings, 0 included; a picture with findings has a grey frame.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "design/compiler/contact_sheet.h"

namespace {

constexpr int W = GuiConst_DISPLAY_WIDTH, H = GuiConst_DISPLAY_HEIGHT;
constexpr int SCALE = 2, COLUMNS = 4, GAP = 10;
constexpr int CELL_W = W * SCALE + GAP;
constexpr const char* CODES[11] = {"en", "nl", "fr", "de", "it", "es", "ru", "fi", "da", "pt", "sv"};

struct Shot {
    std::string row;
    int findings = 0;
    std::array<uint8_t, 1024> picture{};
};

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

// A shot's label: its row's whole name, broken into lines of the picture's
// width, and its number of findings, 0 included.
std::vector<std::string> label_of(const Shot& s)
{
    std::vector<std::string> lines = sheet_label_lines(s.row, W);
    lines.push_back(std::to_string(s.findings) + " finding(s)");
    return lines;
}

// The height of a cell: the longest label of the sheet over its picture.
int cell_height(const std::vector<Shot>& shots)
{
    size_t lines = 2;
    for (const Shot& s : shots)
        lines = std::max(lines, label_of(s).size());
    return static_cast<int>(lines) * SHEET_LABEL_LINE * SCALE + 2 + H * SCALE + GAP;
}

void draw_sheet(const std::vector<Shot>& shots, SheetImage& img)
{
    const int cell_h = cell_height(shots);
    const int label_h = cell_h - 2 - H * SCALE - GAP;
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& s = shots[i];
        const int ox = GAP + static_cast<int>(i % COLUMNS) * CELL_W, oy = GAP + static_cast<int>(i / COLUMNS) * cell_h;
        sheet_label(img, ox, oy, SCALE, label_of(s));
        const int py = oy + label_h + 2;
        if (s.findings)
            sheet_frame(img, ox, py, W * SCALE, H * SCALE, 3);
        sheet_picture(img, s.picture.data(), ox, py, SCALE);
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
        SheetImage img(GAP + COLUMNS * CELL_W, GAP + lines * cell_height(shots));
        draw_sheet(shots, img);
        const std::string out = std::string(argv[2]) + "-" + CODES[language] + ".png";
        if (!sheet_write_png(out, img))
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
