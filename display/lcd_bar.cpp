// lcd_bar.cpp: level bar graphs.
#include "display/lcd_bar.h"

#include "display/guilib.h"
#include "display/lcd.h"
#include "display/lcd_properties.h"
#include "gui_vars.h"

#include <algorithm>
#include <cstdio>

namespace {

// The inner columns, 1 to 126; columns 0 and 127 are the bar's ends, which makes up the 128 of a
// page. An inner column c is filled exactly when c <= length.
constexpr int32_t BAR_COLUMNS = 126;
// 0x81 keeps only bits 0 and 7, the top and bottom rows of page 7 (rows 56 and 63), so an empty
// column still shows the frame.
constexpr uint8_t PAGE7_END = 0xFF, PAGE7_FILLED = 0xFF, PAGE7_EMPTY = 0x81;
// The framed bar in its page: rows 2 to 6 at the ends and where filled, the
// frame lines (rows 2 and 6) where empty; emptying clears rows 3 to 5.
constexpr uint8_t FRAMED_FULL = 0x7C, FRAMED_EMPTY = 0x44, FRAMED_INSIDE = 0x38;
// The five rows of the framed bar from its top row, and its two frame lines.
constexpr uint16_t ROW_BAR_FULL = 0x1F, ROW_BAR_FRAME = 0x11;

// One scale and one length serve the page 7, framed and at-row bars alike. An update draws only
// the difference from bar_length, so it must follow the init of the same bar, with no other bar's
// init or update in between.
int32_t bar_minimum = 0;
int32_t bar_maximum = 0;
int32_t bar_length = 0;

// Moves within the cursor's current page. Column 100 goes as 0x16 and 0x04: 6 * 16 + 4.
void address_column(int32_t column)
{
    lcd_write_command(static_cast<uint8_t>(0x10 + column / 16));
    lcd_write_command(static_cast<uint8_t>(column % 16));
}

// Read, modify, write of the controller byte at the cursor (the read does
// not advance, the write does), with the same bits in the display image.
void merge_column(int32_t page, int32_t column, uint8_t set, uint8_t clear, bool image)
{
    // Relies on the cursor already standing at this column; page and column only locate the image
    // byte. Since the write advances the cursor, callers address once and then walk consecutive
    // columns.
    uint8_t b = lcd_read_data();
    lcd_write_data(static_cast<uint8_t>((b | set) & ~clear));
    if (image) {
        uint8_t& m = GuiDisplayBuffer[page * GuiConst_DISPLAY_WIDTH + column];
        m = static_cast<uint8_t>((m | set) & ~clear);
    }
}

void address_page(int32_t page, int32_t column)
{
    // The page goes first: after the last byte of page 7 the cursor is 1024, and a column command
    // there would reset it to 0 and lose the upper column bits.
    lcd_write_command(static_cast<uint8_t>(0xB0 + page));
    address_column(column);
}

// Row masks of the at-row bar in the page of its top row and in the next.
struct RowMasks {
    int32_t page;
    uint8_t full[2], frame[2];
};

// Row 38 gives page 4 and k = 6: full is 0xC0 (rows 38 and 39) and 0x07 (rows 40 to 42), frame is
// 0x40 and 0x04 (rows 38 and 42). Up to k = 3 the five rows fit one page and the second masks are
// 0.
RowMasks row_masks(int32_t row)
{
    const int32_t k = row % 8;
    RowMasks m{row / 8, {}, {}};
    m.full[0] = static_cast<uint8_t>(ROW_BAR_FULL << k);
    m.frame[0] = static_cast<uint8_t>(ROW_BAR_FRAME << k);
    m.full[1] = static_cast<uint8_t>(ROW_BAR_FULL >> (8 - k));
    m.frame[1] = static_cast<uint8_t>(ROW_BAR_FRAME >> (8 - k));
    return m;
}

// The bar is five rows high, so on 64 rows the last top row is 59. This also keeps row % 8 from
// going negative in the shifts of row_masks.
bool row_in_range(int32_t row) { return row >= 0 && row <= GuiConst_DISPLAY_HEIGHT - 5; }

int32_t backlight_step = 0;

}  // namespace

int32_t lcd_bar_length(int32_t value)
{
    // An empty or reversed range counts as length 0; the test also keeps the divisor above zero
    // and the limits of clamp in order.
    if (bar_maximum <= bar_minimum)
        return 0;
    int64_t v = std::clamp(value, bar_minimum, bar_maximum);
    int64_t scaled = (v - bar_minimum) * 10000 / (static_cast<int64_t>(bar_maximum) - bar_minimum);
    return static_cast<int32_t>(scaled * BAR_COLUMNS / 10000);
}

void lcd_page7_bar_init(int32_t minimum, int32_t value, int32_t maximum)
{
    // The limits are set before the length is taken, because lcd_bar_length reads them.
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
        // Going from 66 to 63 empties columns 64 to 66; column 63 remains filled.
        address_column(next + 1);
        for (int32_t c = next + 1; c <= bar_length; ++c)
            lcd_write_data(PAGE7_EMPTY);
    } else if (bar_length < next) {
        // Starts on a column that is already filled, or on the end column when the length was 0,
        // so rewriting it changes nothing.
        address_column(bar_length);
        for (int32_t c = bar_length; c <= next; ++c)
            lcd_write_data(PAGE7_FILLED);
    }
    bar_length = next;
}

void lcd_page_bar_init(int32_t minimum, int32_t value, int32_t maximum, int32_t y, int32_t)
{
    // A y of 47 to 54 selects page 6, the page lcd_page6_bar_update works on.
    const int32_t page = (y + 1) / 8;
    if (page < 0 || page >= GuiConst_DISPLAY_PAGES)
        return;
    bar_minimum = minimum;
    bar_maximum = maximum;
    const int32_t length = lcd_bar_length(value);
    address_page(page, 0);
    lcd_write_data(FRAMED_FULL);
    GuiDisplayBuffer[page * GuiConst_DISPLAY_WIDTH] |= FRAMED_FULL;
    // Bits are only added here, so the other rows of the page survive, but so does any old
    // filling: the bar's inside must be blank beforehand.
    for (int32_t c = 1; c <= BAR_COLUMNS; ++c)
        merge_column(page, c, c <= length ? FRAMED_FULL : FRAMED_EMPTY, 0, true);
    merge_column(page, BAR_COLUMNS + 1, FRAMED_FULL, 0, true);
    bar_length = length;
}

void lcd_page6_bar_update(int32_t value)
{
    constexpr int32_t page = 6;
    const int32_t next = lcd_bar_length(value);
    lcd_write_command(0xB0 + page);
    if (bar_length > next) {
        address_column(next + 1);
        for (int32_t c = next + 1; c <= bar_length; ++c)
            merge_column(page, c, 0, FRAMED_INSIDE, true);
    } else if (bar_length < next) {
        address_column(bar_length);
        for (int32_t c = bar_length; c <= next; ++c) {
            if (c > BAR_COLUMNS) {
                printf("!!!!!!!! i = %d\n", static_cast<int>(c));
                break;
            }
            merge_column(page, c, FRAMED_FULL, 0, true);
        }
    }
    bar_length = next;
}

void lcd_bar_init_at_row(int32_t minimum, int32_t value, int32_t maximum, int32_t row)
{
    if (!row_in_range(row))
        return;
    // Init and update make the same test, so a bar is updated in the style it was drawn in.
    if (row % 8 == 0) {
        lcd_page7_bar_init(minimum, value, maximum);
        return;
    }
    bar_minimum = minimum;
    bar_maximum = maximum;
    const int32_t length = lcd_bar_length(value);
    const RowMasks m = row_masks(row);
    for (int i = 0; i < 2; ++i) {
        // Nothing of the bar lies in the next page. For rows 57 to 59 that page would be 8, past
        // the end of the display.
        if (m.full[i] == 0)
            continue;
        address_page(m.page + i, 0);
        for (int32_t c = 0; c <= BAR_COLUMNS + 1; ++c) {
            const bool full = c == 0 || c == BAR_COLUMNS + 1 || c <= length;
            merge_column(m.page + i, c, full ? m.full[i] : m.frame[i], 0, false);
        }
    }
    bar_length = length;
}

void lcd_bar_update_at_row(int32_t value, int32_t row)
{
    if (!row_in_range(row))
        return;
    if (row % 8 == 0) {
        lcd_page7_bar_update(value);
        return;
    }
    const int32_t next = lcd_bar_length(value);
    const RowMasks m = row_masks(row);
    for (int i = 0; i < 2; ++i) {
        if (m.full[i] == 0)
            continue;
        // The rows between the frame lines; for row 38 these are 0x80 and 0x03. Clearing just
        // these leaves the frame standing.
        const uint8_t inside = static_cast<uint8_t>(m.full[i] & ~m.frame[i]);
        lcd_write_command(static_cast<uint8_t>(0xB0 + m.page + i));
        if (bar_length > next) {
            address_column(next + 1);
            for (int32_t c = next + 1; c <= bar_length; ++c)
                merge_column(m.page + i, c, 0, inside, false);
        } else if (bar_length < next) {
            address_column(bar_length);
            for (int32_t c = bar_length; c <= next; ++c)
                merge_column(m.page + i, c, m.full[i], 0, false);
        }
    }
    // Stored after both pages are done, since the second page needs the old length too.
    bar_length = next;
}

// x and y are the right and bottom edges. The body spans x - 20 to x, with a small cap to its
// left. Nothing here erases an earlier, higher level.
void lcd_draw_level_gauge(int32_t percent, int32_t x, int32_t y)
{
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int32_t p = std::clamp(percent, 0, 100);
    auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
    GuiLib_DrawFrame(i16(x - 22), i16(y - 5), i16(x - 20), i16(y - 1), 1);
    GuiLib_DrawFrame(i16(x - 20), i16(y - 6), i16(x), i16(y), 1);
    // The level fills the body from the right inside a blank ring, so that
    // the outline reads whole at every level (a full pack is not a black
    // bar).
    constexpr int32_t FILL_COLUMNS = 17;
    // Rounded to the nearest column: 50 percent gives 9, columns x - 10 to x - 2, while 2 percent
    // gives 0 and draws no filling.
    const int32_t filled = (p * FILL_COLUMNS + 50) / 100;
    if (filled > 0)
        GuiLib_FillArea(i16(x - 1 - filled), i16(y - 4), i16(x - 2), i16(y - 2), 1);
}

void lcd_restore_backlight()
{
    LcdProperties p{};
    // The properties are read first so that those not changed here go back as they were; if the
    // read fails, nothing is set.
    if (lcd_get_properties(&p) != 0)
        return;
    p.backlight_timeout = static_cast<uint16_t>(GuiVar_BacklightTime);
    (void)lcd_set_properties(&p);
}

void lcd_cycle_backlight()
{
    LcdProperties p{};
    if (lcd_get_properties(&p) != 0)
        return;
    // Successive calls give intensity 20, intensity 40, then state 0, and start again. A failed
    // read returns before this, so the step is kept for the next call.
    switch (backlight_step) {
    case 0:
        p.backlight_state = 1;
        p.backlight_intensity = 20;
        backlight_step = 1;
        break;
    case 1:
        p.backlight_state = 1;
        p.backlight_intensity = 40;
        backlight_step = 2;
        break;
    case 2:
        p.backlight_state = 0;
        backlight_step = 0;
        break;
    default:
        p.backlight_state = 0;
        p.backlight_intensity = 50;
        backlight_step = 0;
        printf("qordaapp(lcd): unknown backlight_state()");
        break;
    }
    p.backlight_mode = 1;
    p.backlight_timeout = static_cast<uint16_t>(GuiVar_BacklightTime);
    (void)lcd_set_properties(&p);
}

int32_t lcd_backlight_step() { return backlight_step; }

// With both limits 0, lcd_bar_length returns 0, so an update before the next init draws no column.
void lcd_bar_reset()
{
    bar_minimum = bar_maximum = bar_length = 0;
    backlight_step = 0;
}
