// lcd.h: the LCD layer: an emulated page-organised 128 x 64 controller,
// its transfer to the panel through the FPGA's LCD core, and the mirror
// stream on "/dev/lcdmirror".
//
// The display engine and the bar graphs write commands and data bytes into
// the emulation (lcd_write_command, lcd_write_data), which keeps a 1024-byte
// shadow of the panel memory (page x 128 + column, bit 0 the top row of the
// page).  lcd_refresh sends the bytes that changed since the last transfer
// (all of them every 21st time) to the panel and the same words to the
// mirror stream, in one write per refresh.  This is the only module that
// reaches the LCD core and the mirror device.
#pragma once

#include <array>
#include <cstdint>

constexpr int LCD_BYTES = 1024;

// A mirror word: bits 0-7 the byte sent to the panel, bit 8 set for a
// command byte (must match the mirror stream's readers).
constexpr uint16_t LCD_MIRROR_COMMAND = 0x100;
// The largest refresh: every other byte changed needs 3 address commands
// and one data byte each, plus 3 page commands per page.
constexpr int LCD_MIRROR_WORDS = 8 * (3 + 64 * 4);
static_assert(LCD_MIRROR_WORDS == 2072);

// LCD core registers in the FPGA window, byte offsets (must match the core).
constexpr uint32_t LCD_REG_READ = 8;
constexpr uint32_t LCD_REG_DATA = 12;
constexpr uint32_t LCD_REG_COMMAND = 16;
constexpr uint32_t LCD_REG_STATUS = 32;

[[nodiscard]] int lcd_open();
[[nodiscard]] int lcd_close();
// The shadow, the sent copy, the cursor, the refresh count and the mirror
// ring as at power-on (the devices closed first).
void lcd_reset();
int lcd_device_fd();  // "/dev/lcd", for the properties

void lcd_write_command(uint8_t b);
void lcd_write_data(uint8_t b);
uint8_t lcd_read_data();
void lcd_refresh();
void lcd_flush_mirror();
void lcd_clear_screen();
void lcd_clear_buffers();

// The emulated panel memory, for the engine's tests and the bar graphs.
const std::array<uint8_t, LCD_BYTES>& lcd_shadow();
int lcd_cursor();

// Diagnostics of the driver; nothing in the program calls them.
void lcd_set_pixel(int x, int y, int on);
void lcd_pixel_test();
void lcd_fill_band(int x1, int y1, int x2, int y2, int on);
void lcd_band_test();
void lcd_draw_line(int x1, int y1, int x2, int y2);
void lcd_line_test();
void lcd_line_fan_test();
[[nodiscard]] int lcd_core_memory_test();
void lcd_print_core_status();
