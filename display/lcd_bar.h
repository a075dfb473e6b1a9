// lcd_bar.h: level bar graphs written straight into the LCD controller
// emulation, column by column, many times a second, without the structure
// interpreter; the small battery-style level gauge drawn with the engine's
// primitives; and the backlight functions of the key presses.
//
// Bar state (one bar at a time): minimum, maximum and the current length in
// columns (0..126).  A value is limited to the range; a range that is empty
// or reversed gives a bar of length 0.
//
// The page-7 bar takes the whole bottom page (end marks FF, filled columns
// FF, empty ones 81) and leaves the engine's display image alone.  The
// framed bar takes rows 2 to 6 of its page (end marks and filled columns 7C,
// empty columns 44, the frame lines) and keeps the other rows' pixels; it is
// written into the display image as well, so that a later flush of the
// engine keeps it.
#pragma once

#include <cstdint>

int32_t lcd_bar_length(int32_t value);  // of the stored range
void lcd_page7_bar_init(int32_t minimum, int32_t value, int32_t maximum);
void lcd_page7_bar_update(int32_t value);
// The framed bar on the page of pixel row y ((y + 1) / 8); the fifth
// argument is not used (callers pass 5).
void lcd_page_bar_init(int32_t minimum, int32_t value, int32_t maximum, int32_t y, int32_t unused);
void lcd_page6_bar_update(int32_t value);
// The same framed bar, five rows from any pixel row (0..59), straddling two
// pages when the row is not a page boundary; at a page boundary the page-7
// bar is drawn instead.  Nothing in the program calls them.
void lcd_bar_init_at_row(int32_t minimum, int32_t value, int32_t maximum, int32_t row);
void lcd_bar_update_at_row(int32_t value, int32_t row);

// A battery-style gauge whose right end is (x, y): a terminal, a body 21
// pixels wide and 7 high and, inside a blank ring, its filling of percent
// (0..100) from the right.
void lcd_draw_level_gauge(int32_t percent, int32_t x, int32_t y);

// Re-applies the operator's backlight timeout (GuiVar_BacklightTime) to the
// LCD driver; called on every key record.
void lcd_restore_backlight();
// The backlight key: on at 20 %, on at 40 %, off, and round again; the
// backlight mode becomes automatic with the operator's timeout.
void lcd_cycle_backlight();
int32_t lcd_backlight_step();  // 0, 1 or 2
// The bar graphs' range and length and the backlight step as at power-on.
void lcd_bar_reset();
