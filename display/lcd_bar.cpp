// lcd_bar.cpp: level bar graphs.
#include "display/lcd_bar.h"

#include "display/lcd.h"

#include <algorithm>

namespace {

constexpr int32_t BAR_COLUMNS = 126;
constexpr uint8_t PAGE7_END = 0xFF, PAGE7_FILLED = 0xFF, PAGE7_EMPTY = 0x81;

int32_t bar_minimum = 0;
int32_t bar_maximum = 0;
int32_t bar_length = 0;

void address_column(int32_t column)
{
    lcd_write_command(static_cast<uint8_t>(0x10 + column / 16));
    lcd_write_command(static_cast<uint8_t>(column % 16));
}

}  // namespace

int32_t lcd_bar_length(int32_t value)
{
    if (bar_maximum <= bar_minimum)
        return 0;
    int64_t v = std::clamp(value, bar_minimum, bar_maximum);
    int64_t scaled = (v - bar_minimum) * 10000 / (static_cast<int64_t>(bar_maximum) - bar_minimum);
    return static_cast<int32_t>(scaled * BAR_COLUMNS / 10000);
}

void lcd_page7_bar_init(int32_t minimum, int32_t value, int32_t maximum)
{
    bar_minimum = minimum;
    bar_maximum = maximum;
    int32_t length = lcd_bar_length(value);
    lcd_write_command(0xB7);
    lcd_write_command(0x10);
    lcd_write_command(0x00);
    lcd_write_data(PAGE7_END);
    for (int32_t i = 0; i < BAR_COLUMNS; ++i)
        lcd_write_data(i >= length ? PAGE7_EMPTY : PAGE7_FILLED);
    lcd_write_data(PAGE7_END);
    bar_length = length;
}

void lcd_page7_bar_update(int32_t value)
{
    int32_t next = lcd_bar_length(value);
    lcd_write_command(0xB7);
    if (bar_length > next) {
        address_column(next + 1);
        for (int32_t c = next + 1; c <= bar_length; ++c)
            lcd_write_data(PAGE7_EMPTY);
    } else if (bar_length < next) {
        address_column(bar_length);
        for (int32_t c = bar_length; c <= next; ++c)
            lcd_write_data(PAGE7_FILLED);
    }
    bar_length = next;
}
