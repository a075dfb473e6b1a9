// contact_sheet.cpp: the pieces of a review sheet (contact_sheet.h).
#include "design/compiler/contact_sheet.h"

#include <png.h>

#include <cstdio>

#include "display/font.h"

namespace {

// Builds a grey page from panel pictures and saves it as a PNG. Pictures and labels both read
// one-bit panel images through pixel and enlarge them with put_scaled, and all drawing ends in
// SheetImage::set, which clips at the page's edges. Labels are first drawn by the panel's engine
// into GuiDisplayBuffer and copied from there, so a picture held in that buffer must be placed
// before a label is made.
int pixel(const uint8_t* picture, int x, int y)
{
    // A byte holds eight pixels of one column, the top one in bit 0: row 10 lies in the second
    // band of bytes, at bit 2.
    return (picture[(y / 8) * GuiConst_DISPLAY_WIDTH + x] >> (y % 8)) & 1;
}

void put_scaled(SheetImage& img, int ox, int oy, int x, int y, int scale, uint8_t v)
{
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
            img.set(ox + x * scale + dx, oy + y * scale + dy, v);
}

}  // namespace

SheetImage::SheetImage(int width, int height)
    : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height), SHEET_PAPER)
{}

void SheetImage::set(int x, int y, uint8_t v)
{
    if (x >= 0 && y >= 0 && x < w && y < h)
        px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
}

void sheet_picture(SheetImage& img, const uint8_t* picture, int ox, int oy, int scale, int rows)
{
    for (int y = 0; y < rows && y < GuiConst_DISPLAY_HEIGHT; ++y)
        for (int x = 0; x < GuiConst_DISPLAY_WIDTH; ++x)
            put_scaled(img, ox, oy, x, y, scale, pixel(picture, x, y) ? SHEET_DARK : SHEET_LIGHT);
}

void sheet_label(SheetImage& img, int ox, int oy, int scale, std::initializer_list<const char*> lines)
{
    std::vector<std::string> all;
    for (const char* line : lines)
        all.emplace_back(line);
    sheet_label(img, ox, oy, scale, all);
}

std::vector<std::string> sheet_label_lines(const std::string& text, int width)
{
    const GuiFontRecord* font = GuiLib_FontRecord(3);
    auto fits = [&](const std::string& t) { return GuiLib_TextWidthPixels(t.c_str(), font, 2) <= width; };
    std::vector<std::string> out;
    std::string rest = text;
    while (!rest.empty()) {
        if (fits(rest)) {
            out.push_back(rest);
            break;
        }
        size_t n = 1;
        // n ends as the longest prefix that fits. It starts at 1 even if one character is too
        // wide, so each pass takes something off rest and the outer loop ends.
        while (n < rest.size() && fits(rest.substr(0, n + 1)))
            ++n;
        // A break at a word's start within the line, if there is one.
        size_t cut = n;
        // Searched backwards from n, so the latest break wins: if six characters of "MainMenu"
        // fit, k stops at 4 on the second M and the line is "Main". k stays above 0, as a break
        // there would give an empty line.
        for (size_t k = n; k > 0; --k) {
            const char c = rest[k], before = rest[k - 1];
            const bool digit = c >= '0' && c <= '9', digit_before = before >= '0' && before <= '9';
            if ((c >= 'A' && c <= 'Z') || before == '_' || (digit && !digit_before)) {
                cut = k;
                break;
            }
        }
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
    }
    return out;
}

void sheet_label(SheetImage& img, int ox, int oy, int scale, const std::vector<std::string>& lines)
{
    GuiLib_Startup();
    int rows = 0;
    for (const std::string& line : lines) {
        // Font 3's baseline lies 7 rows below the top of its line.
        GuiLib_PutText({.x = 0, .y = static_cast<int16_t>(rows + 7), .font = 3, .char_range = 0, .transparent = 1},
                       line.c_str());
        rows += SHEET_LABEL_LINE;
    }
    // Only set pixels are copied, so the page around the letters keeps what it had; lines below
    // the panel's last row are cut off.
    for (int y = 0; y < rows && y < GuiConst_DISPLAY_HEIGHT; ++y)
        for (int x = 0; x < GuiConst_DISPLAY_WIDTH; ++x)
            if (pixel(GuiDisplayBuffer, x, y))
                put_scaled(img, ox, oy, x, y, scale, SHEET_DARK);
}

void sheet_frame(SheetImage& img, int ox, int oy, int w, int h, int width)
{
    // Ring d lies d pixels outside the box: for ox 20 and w 10 the first ring draws columns 19 and
    // 30. The runs start at -d so that the corners close.
    for (int d = 1; d <= width; ++d) {
        for (int x = -d; x < w + d; ++x) {
            img.set(ox + x, oy - d, SHEET_FRAME);
            img.set(ox + x, oy + h - 1 + d, SHEET_FRAME);
        }
        for (int y = -d; y < h + d; ++y) {
            img.set(ox - d, oy + y, SHEET_FRAME);
            img.set(ox + w - 1 + d, oy + y, SHEET_FRAME);
        }
    }
}

bool sheet_write_png(const std::string& path, const SheetImage& img)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it is set before the writing
    // calls; the structs and the file are released on that path.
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
        png_write_row(png, const_cast<png_bytep>(&img.px[static_cast<size_t>(y) * static_cast<size_t>(img.w)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written out only at the close, so its result decides whether the file
    // counts as written.
    const bool written = std::fclose(f) == 0;
    if (!written)
        std::perror(path.c_str());
    return written;
}
