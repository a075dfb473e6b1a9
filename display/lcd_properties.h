// lcd_properties.h: contrast, backlight and on/off state of the panel,
// held by the LCD driver behind "/dev/lcd" as one properties record.
//
// Request -100 reads the whole record, -101 writes it back whole, -102
// initialises the display.  Each setter reads the record, changes one field
// and writes it back.  Results: 0, or the negative result of the failed
// request after a message on standard error with the system error text.
#pragma once

#include <cstdint>

// The driver's record, 14 little-endian 16-bit fields (must match the driver).
struct LcdProperties {
    uint16_t driver_version;  // version x 100
    uint16_t core_version;  // major in the high byte, minor in the low byte
    uint16_t activate;  // 1 panel on
    uint16_t contrast;  // percent
    uint16_t backlight_state;  // 1 on
    uint16_t backlight_intensity;  // percent
    uint16_t backlight_timeout;  // the operator's backlight timeout setting
    uint16_t backlight_mode;  // 1 automatic, 0 manual
    uint16_t all_pixels;
    uint16_t inverse;
    uint16_t mirror;
    int16_t status;  // LcdDriverStatus
    uint16_t reserved[2];
};
static_assert(sizeof(LcdProperties) == 28);

constexpr long LCD_GET_PROPERTIES = -100;
constexpr long LCD_SET_PROPERTIES = -101;
constexpr long LCD_INIT_DEVICE = -102;

// LcdDriverStatus
constexpr int LCD_STATUS_PRESENT = 0, LCD_STATUS_LOCKED = -200, LCD_STATUS_UNLOCKED = -201, LCD_STATUS_NO_LCD = -202,
              LCD_STATUS_NO_CORE = -212, LCD_STATUS_IOREMAP = -213;

[[nodiscard]] int lcd_get_properties(LcdProperties* out);
[[nodiscard]] int lcd_set_properties(const LcdProperties* in);
[[nodiscard]] int lcd_set_contrast(int32_t percent);
[[nodiscard]] int lcd_activate(int32_t on);
[[nodiscard]] int lcd_set_backlight_state(int32_t on);
[[nodiscard]] int lcd_set_backlight_intensity(int32_t percent);
[[nodiscard]] int lcd_set_mirror_mode(int32_t on);
[[nodiscard]] int lcd_set_all_pixels(int32_t on);
[[nodiscard]] int lcd_set_inverse(int32_t on);
[[nodiscard]] int lcd_init_device();
[[nodiscard]] int lcd_print_properties();
void lcd_print_status(int32_t code);
// The properties record as at power-on.
void lcd_properties_reset();
