// lcd_font.cpp: the LCD driver's text fonts and character output.  See
// lcd_font.h.
#include "display/lcd_font.h"

// Draws characters straight into the LCD controller at a text cursor kept in file-wide state.
// lcd_put_string feeds lcd_put_char, which looks up the glyph in the current font, shifts its
// columns to the cursor's row, passes them to merge page by page and advances the cursor. Only the
// pointer given to lcd_text_attach is kept, so that port must outlive its use.
static const LcdTextFont* font = &LcdFont6x8;
static const LcdControllerPort* controller = nullptr;
static int text_x = 0, text_y = 0;

constexpr int COLUMNS = 128, ROWS = 64;

void lcd_text_attach(const LcdControllerPort* port) { controller = port; }
void lcd_set_font(const LcdTextFont* f)
{
    if (f != nullptr)
        font = f;
}
void lcd_select_font_6x8() { lcd_set_font(&LcdFont6x8); }
void lcd_select_font_8x14() { lcd_set_font(&LcdFont8x14); }
void lcd_text_home() { text_x = text_y = 0; }
void lcd_text_position(int* x, int* y)
{
    if (x)
        *x = text_x;
    if (y)
        *y = text_y;
}

// ORs bits into the controller byte of page p, column x.
static void merge(int page, int x, uint8_t bits)
{
    if (bits == 0 || page < 0 || page > 7 || x < 0 || x >= COLUMNS)
        return;
    controller->command(static_cast<uint8_t>(0xB0 + page));
    controller->command(static_cast<uint8_t>(0x10 + (x >> 4)));
    controller->command(static_cast<uint8_t>(x & 0x0F));
    const uint8_t old = controller->read();
    controller->data(static_cast<uint8_t>(old | bits));
}

static void new_line()
{
    text_x = 0;
    text_y += font->cell_height;
    // With a 14-row cell the lines start at 0, 14, 28 and 42; the next would end at 56 + 14 = 70,
    // beyond 64, so it wraps to 0.
    if (text_y + font->cell_height > ROWS)
        text_y = 0;
}

void lcd_put_char(char ch)
{
    // Unsigned, so that codes above 127 index the 256-entry tables instead of going negative.
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c == '\n') {
        new_line();
        return;
    }
    if (c == '\r') {
        text_x = 0;
        return;
    }
    const int w = font->widths[c];
    if (w == 0)
        return;
    if (text_x + w > COLUMNS)
        new_line();
    if (controller != nullptr) {
        const int bytes_per_column = (font->cell_height + 7) / 8;
        const uint8_t* glyph = font->bytes + font->offsets[c];
        const int page = text_y / 8, shift = text_y % 8;
        for (int j = 0; j < w; ++j) {
            uint32_t column = 0;
            for (int b = 0; b < bytes_per_column; ++b)
                column |= static_cast<uint32_t>(glyph[j * bytes_per_column + b]) << (8 * b);
            column <<= shift;
            // One page more than the glyph's own bytes: 14 rows at text_y 14 have shift 6 and
            // reach into a third page.
            for (int p = 0; p <= bytes_per_column; ++p)
                merge(page + p, text_x + j, static_cast<uint8_t>(column >> (8 * p)));
        }
    }
    text_x += w;
}

void lcd_put_string(const char* text)
{
    if (text == nullptr)
        return;
    while (*text != '\0')
        lcd_put_char(*text++);
}

void lcd_text_reset()
{
    font = &LcdFont6x8;
    controller = nullptr;
    text_x = text_y = 0;
}
