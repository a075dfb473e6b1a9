// lcd_bar.h: level bar graphs written straight into the LCD controller
// emulation, column by column, many times a second, without the structure
// interpreter.
//
// Bar state: minimum, maximum and the current length in columns (0..126).
// A range that is empty or reversed gives a bar of length 0.
#pragma once

#include <cstdint>

int32_t lcd_bar_length(int32_t value);   // of the stored range
void lcd_page7_bar_init(int32_t minimum, int32_t value, int32_t maximum);
void lcd_page7_bar_update(int32_t value);
