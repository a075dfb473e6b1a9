// lcd_properties.cpp: the properties record of "/dev/lcd".
#include "display/lcd_properties.h"

#include "board/board.h"
#include "display/lcd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reads and writes the LCD driver's settings through board_ioctl, with one shared record as the
// buffer of every request. The single-field setters go through set_field, which refreshes the
// record before changing it, while the get and set functions copy the whole record out or in. A
// failed request goes through failed, which prints the reason and hands the driver's result back.
LcdProperties properties;

int failed(int rc, const char* message)
{
    // Saved first, because fprintf may itself change errno.
    int err = errno;
    fprintf(stderr, "%s%s\n", message, strerror(err));
    return rc;
}

// Read the record, change one field, write it back.
int set_field(uint16_t LcdProperties::*field, int32_t value, const char* message)
{
    // The driver takes the record only as a whole, so it is read afresh here; otherwise the write
    // would put back old values of the other fields.
    int rc = board_ioctl(lcd_device_fd(), LCD_GET_PROPERTIES, &properties);
    if (rc < 0)
        return failed(rc, "Unable to retrieve lcd properties.\n");
    properties.*field = static_cast<uint16_t>(value);
    rc = board_ioctl(lcd_device_fd(), LCD_SET_PROPERTIES, &properties);
    if (rc < 0)
        return failed(rc, message);
    return 0;
}

const char* on_off(uint16_t v) { return v ? "on" : "off"; }

}  // namespace

// Copies to out only after a successful read; on failure the caller's record stays as it was.
int lcd_get_properties(LcdProperties* out)
{
    int rc = board_ioctl(lcd_device_fd(), LCD_GET_PROPERTIES, &properties);
    if (rc < 0)
        return failed(rc, "Unable to retrieve/transfer lcd properties information.\n");
    *out = properties;
    return 0;
}

int lcd_set_properties(const LcdProperties* in)
{
    // The shared record takes the caller's values before the request, so it holds them even when
    // the driver refuses.
    properties = *in;
    int rc = board_ioctl(lcd_device_fd(), LCD_SET_PROPERTIES, &properties);
    if (rc < 0)
        return failed(rc, "Unable to retrieve/transfer lcd properties information.\n");
    return 0;
}

int lcd_set_contrast(int32_t percent)
{
    return set_field(&LcdProperties::contrast, percent, "Unable to set lcd contrast information.\n");
}

int lcd_activate(int32_t on) { return set_field(&LcdProperties::activate, on, "Unable to activate lcd.\n"); }

int lcd_set_backlight_state(int32_t on)
{
    return set_field(&LcdProperties::backlight_state, on, "Unable to set backlight state.\n");
}

int lcd_set_backlight_intensity(int32_t percent)
{
    return set_field(&LcdProperties::backlight_intensity, percent, "Unable to set backlight intensity.\n");
}

int lcd_set_mirror_mode(int32_t on) { return set_field(&LcdProperties::mirror, on, "Unable to set mirror mode.\n"); }

int lcd_set_all_pixels(int32_t on)
{
    return set_field(&LcdProperties::all_pixels, on, "Unable to set all pixels mode.\n");
}

int lcd_set_inverse(int32_t on) { return set_field(&LcdProperties::inverse, on, "Unable to set inverse mode.\n"); }

int lcd_init_device()
{
    int rc = board_ioctl(lcd_device_fd(), LCD_INIT_DEVICE, &properties);
    if (rc < 0)
        return failed(rc, "Unable to initialise lcd.\n");
    return 0;
}

int lcd_print_properties()
{
    int rc = board_ioctl(lcd_device_fd(), LCD_GET_PROPERTIES, &properties);
    if (rc < 0)
        return failed(rc, "Unable to retrieve/transfer lcd properties information.\n");
    const LcdProperties& p = properties;
    printf("contrast = %d%%\n", p.contrast);
    printf("backlight state = %s\n", on_off(p.backlight_state));
    printf("backlight intensity = %d%%\n", p.backlight_intensity);
    printf("backlight mode = %s\n", p.backlight_mode ? "automatic" : "manual");
    printf("all pixel mode = %s\n", on_off(p.all_pixels));
    printf("mirror mode = %s\n", on_off(p.mirror));
    printf("inverse mode = %s\n", on_off(p.inverse));
    // A version of 205 prints as 2.05: 205 / 100 is 2, and the remainder 5 is padded to two
    // digits.
    printf("driver version\t= %d.%02d\n", p.driver_version / 100, p.driver_version % 100);
    // 0x0103 prints as v1.03, the high byte before the point and the low byte after it.
    printf("core version = v%d.%02d\n", p.core_version >> 8, p.core_version & 0xFF);
    // No newline here: lcd_print_status finishes the line.
    printf("status\t\t= ");
    lcd_print_status(p.status);
    return 0;
}

void lcd_print_status(int32_t code)
{
    switch (code) {
    case LCD_STATUS_PRESENT: printf("lcd present\n"); break;
    case LCD_STATUS_LOCKED: printf("locked.\n"); break;
    case LCD_STATUS_UNLOCKED: printf("unlocked.\n"); break;
    case LCD_STATUS_NO_LCD: printf("no lcd connected!\n"); break;
    case LCD_STATUS_NO_CORE: printf("no lcd fpga core found!\n"); break;
    case LCD_STATUS_IOREMAP: printf("ioremap error\n"); break;
    default: printf("unknown error (code = %d).\n", properties.status); break;
    }
}

// Clears the program's copy only; the driver gets no request.
void lcd_properties_reset() { properties = LcdProperties{}; }
