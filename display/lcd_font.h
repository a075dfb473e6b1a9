// lcd_font.h: the LCD driver's own text fonts and character output.
//
// Besides the engine's fonts the LCD driver keeps a text font of its own
// for writing characters straight into the controller: a cell size, a
// width and a glyph offset for every code, and the glyph bytes (one byte
// per column for cells up to 8 rows, two for cells up to 16, the top rows
// in the first).  The glyph bytes come from the design data
// (design/fonts/fonts.txt, "lcdfont" lines).
//
// Character output merges each glyph into the controller memory by read,
// modify and write through the controller's byte interface, which the LCD
// layer attaches (lcd_text_attach); until then characters only move the
// text cursor.  The output has no caller on the instrument; it serves
// bring-up and diagnostics.
#pragma once

#include <cstdint>

struct LcdTextFont {
    uint8_t cell_width;
    uint8_t cell_height;  // at most 16
    const uint8_t* widths;  // 256 advances, 0 for a code without a glyph
    const uint16_t* offsets;  // 256 offsets into bytes
    const uint8_t* bytes;
};

extern const LcdTextFont LcdFont6x8;
extern const LcdTextFont LcdFont8x14;

// The controller's byte interface: a command, a data byte (the cursor
// advances) and a read of the byte at the cursor (the cursor stays).
struct LcdControllerPort {
    void (*command)(uint8_t byte);
    void (*data)(uint8_t byte);
    uint8_t (*read)();
};
void lcd_text_attach(const LcdControllerPort* port);

void lcd_set_font(const LcdTextFont* font);
void lcd_select_font_6x8();
void lcd_select_font_8x14();
// The text cursor, in pixels from the top left corner.
void lcd_text_home();
void lcd_text_position(int* x, int* y);
// One character: newline goes to column 0 one cell lower, carriage return
// to column 0; a character that does not fit the 128 columns starts a new
// line; a line below row 64 starts again at the top.
void lcd_put_char(char c);
void lcd_put_string(const char* text);
// The 6 x 8 font, no controller and the text position at the top left, as
// at power-on.
void lcd_text_reset();
