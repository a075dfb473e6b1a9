// lcd.cpp: controller emulation, refresh and mirror stream.
#include "display/lcd.h"

#include "board/board.h"
#include "display/guilib.h"
#include "display/lcd_font.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr uint32_t FPGA_WINDOW_PHYS = 0x10000000u;
constexpr size_t FPGA_WINDOW_SIZE = 4096;
constexpr int FULL_REFRESH_AFTER = 19;  // a full refresh every 21st call
constexpr uint64_t TRANSFER_PAUSE_ROUNDS = 10000;  // the panel's pause between two transfers

std::array<uint8_t, LCD_BYTES> LcdShadowBuffer;
// The sent copy: each byte as last transferred, and its send flag (1: to
// be sent whatever it holds).  Apart, so that a refresh compares eight
// columns at a time.
std::array<uint8_t, LCD_BYTES> sent_byte;
std::array<uint8_t, LCD_BYTES> sent_flag;
int32_t cursor = 0;
int32_t refresh_count = 0;
// The columns of each page where the shadow may differ from the sent copy,
// or a send flag may be set, since the last refresh (a byte written, the
// buffers cleared): first..last, none when first > last.  A refresh
// compares and sends within them only; after it the sent copy equals the
// shadow and no flag is set.
struct PageSpan {
    int16_t first, last;
};
constexpr PageSpan WHOLE_PAGE = {0, LCD_BYTES / 8 - 1};
constexpr PageSpan NO_COLUMN = {LCD_BYTES / 8, -1};
std::array<PageSpan, 8> touched = {WHOLE_PAGE, WHOLE_PAGE, WHOLE_PAGE, WHOLE_PAGE,
                                   WHOLE_PAGE, WHOLE_PAGE, WHOLE_PAGE, WHOLE_PAGE};

void touch_all() { touched.fill(WHOLE_PAGE); }

std::array<uint16_t, LCD_MIRROR_WORDS> mirror_ring;
int mirror_count = 0;

int mirror_fd = -1;
int mem_fd = -1;
int lcd_fd = -1;
BoardWindow* window = nullptr;

void report(const char* message)
{
    int err = errno;
    fprintf(stderr, "%s%s\n", message, strerror(err));
}

// One byte to the panel: the core's register and the mirror word.
void send(uint8_t b, bool command)
{
    if (window)
        board_reg_write(window, command ? LCD_REG_COMMAND : LCD_REG_DATA, b);
    if (mirror_count < LCD_MIRROR_WORDS)
        mirror_ring[mirror_count++] = static_cast<uint16_t>(b | (command ? LCD_MIRROR_COMMAND : 0));
}

// A run of consecutive bytes of the shadow to the panel: one write of them
// all to the data register, their mirror words, the sent copy.  A single
// byte (a scattered change) goes by itself: the run's way costs it more.
void send_run(int pos, int count)
{
    const uint8_t* bytes = LcdShadowBuffer.data() + pos;
    if (count == 1) {
        send(bytes[0], false);
        sent_byte[static_cast<size_t>(pos)] = bytes[0];
        sent_flag[static_cast<size_t>(pos)] = 0;
        return;
    }
    if (window)
        board_reg_write_bytes(window, LCD_REG_DATA, bytes, static_cast<size_t>(count));
    const int room = std::min(count, LCD_MIRROR_WORDS - mirror_count);
    for (int i = 0; i < room; ++i)
        mirror_ring[static_cast<size_t>(mirror_count + i)] = bytes[i];
    mirror_count += room;
    memcpy(sent_byte.data() + pos, bytes, static_cast<size_t>(count));
    memset(sent_flag.data() + pos, 0, static_cast<size_t>(count));
}

// Whether the byte at pos goes in this refresh: it differs from the one
// sent last, or its send flag is set.
bool pending(int pos)
{
    const auto at = static_cast<size_t>(pos);
    return sent_flag[at] != 0 || sent_byte[at] != LcdShadowBuffer[at];
}

// Eight columns from pos: a byte of the word is non-zero where its column
// is pending (the lowest byte the first column).
uint64_t pending8(int pos)
{
    uint64_t shadow, sent, flags;
    memcpy(&shadow, LcdShadowBuffer.data() + pos, 8);
    memcpy(&sent, sent_byte.data() + pos, 8);
    memcpy(&flags, sent_flag.data() + pos, 8);
    return (shadow ^ sent) | flags;
}

constexpr bool WORDWISE = std::endian::native == std::endian::little;
constexpr uint64_t LOW_BITS = 0x0101010101010101u;
constexpr uint64_t HIGH_BITS = 0x8080808080808080u;

// The first pending column of page_base + c .. page_base + end, or end + 1.
int next_pending(int page_base, int c, int end)
{
    if constexpr (WORDWISE) {
        for (; c + 7 <= end; c += 8)
            if (const uint64_t x = pending8(page_base + c); x != 0)
                return c + std::countr_zero(x) / 8;
    }
    while (c <= end && !pending(page_base + c))
        ++c;
    return c;
}

// The first column of page_base + c .. page_base + end that is not
// pending, or end + 1.
int next_settled(int page_base, int c, int end)
{
    if constexpr (WORDWISE) {
        for (; c + 7 <= end; c += 8) {
            const uint64_t x = pending8(page_base + c);
            // The lowest zero byte is found exactly (a borrow only marks
            // bytes above it).
            if (const uint64_t zero = (x - LOW_BITS) & ~x & HIGH_BITS; zero != 0)
                return c + std::countr_zero(zero) / 8;
        }
    }
    while (c <= end && pending(page_base + c))
        ++c;
    return c;
}

// The engine's flush and the driver's text output reach the controller
// through the emulation.
void engine_sink(uint8_t data_flag, uint8_t byte)
{
    if (data_flag)
        lcd_write_data(byte);
    else
        lcd_write_command(byte);
}
// The engine's flush of one page span, with the effect of its address
// commands and data bytes one by one (the shadow, the touched columns and
// the cursor after the last byte), compared in one pass.
void engine_span_sink(int page, int first, int last, const uint8_t* bytes)
{
    lcd_write_command(static_cast<uint8_t>(0xB0 + page));
    lcd_write_command(static_cast<uint8_t>(0x10 + first / 16));
    lcd_write_command(static_cast<uint8_t>(first % 16));
    const int count = last - first + 1;
    if (count <= 0)
        return;
    if (cursor != page * 128 + first || cursor + count > LCD_BYTES) {
        for (int i = 0; i < count; ++i)
            lcd_write_data(bytes[i]);
        return;
    }
    uint8_t* shadow = LcdShadowBuffer.data() + cursor;
    cursor += count;
    // Mostly the page is as it was; else the bytes from the first to the
    // last that differ are taken (those between that are equal stay so).
    if (memcmp(shadow, bytes, static_cast<size_t>(count)) == 0)
        return;
    int from = 0, to = count - 1;
    while (shadow[from] == bytes[from])
        ++from;
    while (shadow[to] == bytes[to])
        --to;
    memcpy(shadow + from, bytes + from, static_cast<size_t>(to - from + 1));
    PageSpan& span = touched[static_cast<size_t>(page)];
    if (first + from < span.first)
        span.first = static_cast<int16_t>(first + from);
    if (first + to > span.last)
        span.last = static_cast<int16_t>(first + to);
}
constexpr LcdControllerPort controller_port = {lcd_write_command, lcd_write_data, lcd_read_data};

void close_fd(int* fd)
{
    if (*fd >= 0)
        (void)board_close(*fd);
    *fd = -1;
}

}  // namespace

int lcd_open()
{
    mirror_fd = board_open("/dev/lcdmirror", O_RDWR);
    if (mirror_fd < 0) {
        report("Error opening lcd mirror device.\n");
        return -1;
    }
    mem_fd = board_open("/dev/mem", O_RDWR | O_SYNC);
    if (mem_fd < 0) {
        report("Error opening mem device.\n");
        close_fd(&mirror_fd);
        return -1;
    }
    window = board_map_window(mem_fd, FPGA_WINDOW_PHYS, FPGA_WINDOW_SIZE);
    if (!window) {
        perror("mmap()");
        exit(1);
    }
    lcd_fd = board_open("/dev/lcd", O_RDWR | O_SYNC);
    if (lcd_fd < 0) {
        report("Error opening lcd device.\n");
        board_unmap_window(window);
        window = nullptr;
        close_fd(&mem_fd);
        close_fd(&mirror_fd);
        return -1;
    }
    GuiLib_SetLcdSink(engine_sink);
    GuiLib_SetLcdSpanSink(engine_span_sink);
    GuiLib_SetRefreshSink(lcd_refresh);
    GuiLib_SetLcdClearSink(lcd_clear_screen);
    lcd_text_attach(&controller_port);
    lcd_select_font_6x8();
    return 0;
}

int lcd_close()
{
    GuiLib_SetLcdSink(nullptr);
    GuiLib_SetRefreshSink(nullptr);
    GuiLib_SetLcdClearSink(nullptr);
    lcd_text_attach(nullptr);
    board_unmap_window(window);
    window = nullptr;
    close_fd(&mirror_fd);
    close_fd(&mem_fd);
    close_fd(&lcd_fd);
    return 0;
}

int lcd_device_fd() { return lcd_fd; }

void lcd_write_command(uint8_t b)
{
    int column = cursor % 128;
    int page = cursor / 128;
    switch (b & 0xF0) {
    case 0xB0:  // page address
        cursor = column + 128 * (b & 0x0F);
        break;
    case 0x10:  // column address, bits 4-6
        cursor = page * 128 + (column & 0x0F) + ((b & 0x07) << 4);
        break;
    case 0x00:  // column address, bits 0-3
        cursor = page * 128 + (column & 0x70) + (b & 0x0F);
        break;
    default:  // display on, contrast, bias and the rest: no change here
        break;
    }
    if (cursor > LCD_BYTES - 1)
        cursor = 0;
}

void lcd_write_data(uint8_t b)
{
    if (cursor >= LCD_BYTES) {
        // The byte after the last of page 7 has no place: it is dropped.
        printf("lcd buffer overflow.\n");
        cursor = 0;
        return;
    }
    if (LcdShadowBuffer[cursor] != b) {
        LcdShadowBuffer[cursor] = b;
        PageSpan& span = touched[static_cast<size_t>(cursor / 128)];
        const auto column = static_cast<int16_t>(cursor % 128);
        if (column < span.first)
            span.first = column;
        if (column > span.last)
            span.last = column;
    }
    ++cursor;
}

uint8_t lcd_read_data()
{
    if (cursor > LCD_BYTES - 1) {
        printf("read_data overflow\n");
        cursor = 0;
    }
    return LcdShadowBuffer[cursor];
}

void lcd_refresh()
{
    // A full refresh sends every byte; else a byte goes when it differs
    // from the one sent last or its send flag is set.
    const bool full = refresh_count > FULL_REFRESH_AFTER;
    if (full) {
        refresh_count = 0;
        touch_all();
    } else {
        ++refresh_count;
    }
    // The panel wants a moment between two transfers.
    board_spin(TRANSFER_PAUSE_ROUNDS);

    int last = -2;  // nothing sent yet in this refresh
    for (int p = 0; p < 8; ++p) {
        send(static_cast<uint8_t>(0xB0 + p), true);
        send(0x10, true);
        send(0x00, true);
        const int end = touched[p].last;
        const int base = p * 128;
        for (int c = touched[p].first; c <= end;) {
            if (!full)
                c = next_pending(base, c, end);
            if (c > end)
                break;
            const int stop = full ? end + 1 : next_settled(base, c + 1, end);
            const int pos = base + c;
            if (pos - 1 != last) {
                send(static_cast<uint8_t>(0xB0 + p), true);
                send(static_cast<uint8_t>(0x10 + c / 16), true);
                send(static_cast<uint8_t>(c % 16), true);
            }
            send_run(pos, stop - c);
            last = pos + stop - c - 1;
            c = stop + 1;  // the column that ended the run is not sent
        }
    }
    touched.fill(NO_COLUMN);
    lcd_flush_mirror();
}

void lcd_flush_mirror()
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(mirror_ring.data());
    size_t left = static_cast<size_t>(mirror_count) * 2;
    size_t done = 0;
    // One write per refresh; a partial write is carried on so that no word is lost.
    while (mirror_fd >= 0 && done < left) {
        ssize_t n = board_write(mirror_fd, bytes + done, left - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    mirror_count = 0;
}

void lcd_clear_screen()
{
    LcdShadowBuffer.fill(0);
    sent_byte.fill(0xFF);
    sent_flag.fill(1);
    touch_all();
    lcd_text_home();
}

void lcd_clear_buffers()
{
    LcdShadowBuffer.fill(0);
    sent_byte.fill(0);
    sent_flag.fill(0);
    touch_all();
}

const std::array<uint8_t, LCD_BYTES>& lcd_shadow() { return LcdShadowBuffer; }
int lcd_cursor() { return cursor; }

// ---- Diagnostics ----------------------------------------------------------------

namespace {

void address(int page, int column)
{
    lcd_write_command(static_cast<uint8_t>(0xB0 + page));
    lcd_write_command(static_cast<uint8_t>(0x10 + column / 16));
    lcd_write_command(static_cast<uint8_t>(column % 16));
}

}  // namespace

void lcd_set_pixel(int x, int y, int on)
{
    if (x < 0 || x > 127 || y < 0 || y > 63)
        return;
    address(y / 8, x);
    uint8_t b = lcd_read_data();
    uint8_t bit = static_cast<uint8_t>(1u << (y % 8));
    lcd_write_data(on ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit));
}

void lcd_pixel_test()
{
    lcd_set_pixel(3, 3, 1);
    lcd_set_pixel(5, 5, 1);
    lcd_set_pixel(8, 8, 1);
    lcd_set_pixel(10, 10, 1);
}

void lcd_fill_band(int x1, int y1, int x2, int y2, int on)
{
    if (y1 < 0 || y2 > 63 || y1 > y2)
        return;
    for (int page = y1 / 8; page <= y2 / 8; ++page) {
        int top = page == y1 / 8 ? y1 % 8 : 0;
        int bottom = page == y2 / 8 ? y2 % 8 : 7;
        uint8_t mask = static_cast<uint8_t>(((0xFFu << top) & (0xFFu >> (7 - bottom))) & 0xFF);
        printf(page == y1 / 8 ? "mask1 = 0x%02X\n" : "mask2 = 0x%02X\n", mask);
        for (int x = x1; x < x2 && x < 128; ++x) {
            if (x < 0)
                continue;
            address(page, x);
            uint8_t b = lcd_read_data();
            lcd_write_data(on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask));
        }
    }
}

void lcd_band_test()
{
    for (int x = 1; x <= 128; ++x) {
        lcd_fill_band(0, 1, x, 5, 1);
        lcd_refresh();
    }
    for (int x = 128; x >= 0; --x) {
        lcd_fill_band(x, 1, 128, 5, 0);
        lcd_refresh();
    }
}

void lcd_draw_line(int x1, int y1, int x2, int y2)
{
    int dx = abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        lcd_set_pixel(x1, y1, 1);
        if (x1 == x2 && y1 == y2)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void lcd_line_test() { lcd_draw_line(0, 0, 10, 63); }

void lcd_line_fan_test()
{
    for (int x = 10; x <= 120; x += 10)
        lcd_draw_line(0, 0, x, 63);
}

int lcd_core_memory_test()
{
    if (!window)
        return -1;
    static constexpr uint8_t pattern[4] = {0x12, 0x34, 0x56, 0x78};
    board_reg_write(window, LCD_REG_COMMAND, 0xB0);
    board_reg_write(window, LCD_REG_COMMAND, 0x10);
    board_reg_write(window, LCD_REG_COMMAND, 0x00);
    for (uint8_t b : pattern)
        board_reg_write(window, LCD_REG_DATA, b);
    board_reg_write(window, LCD_REG_COMMAND, 0xB0);
    board_reg_write(window, LCD_REG_COMMAND, 0x10);
    board_reg_write(window, LCD_REG_COMMAND, 0x00);
    int rc = 0;
    for (int i = -1; i < 4; ++i) {
        board_reg_write(window, LCD_REG_READ, 1);
        board_sleep_us(10);
        uint8_t got = static_cast<uint8_t>(board_reg_read(window, LCD_REG_READ));
        if (i < 0)
            continue;  // the controller's first read is a dummy
        if (got != pattern[i]) {
            printf("data 0x%x (should be 0x%x)\n", got, pattern[i]);
            rc = -1;
        }
    }
    return rc;
}

void lcd_print_core_status()
{
    if (window)
        printf("status = 0x%x.\n", board_reg_read(window, LCD_REG_STATUS));
}

void lcd_reset()
{
    LcdShadowBuffer.fill(0);
    sent_byte.fill(0);
    sent_flag.fill(0);
    cursor = 0;
    refresh_count = 0;
    touch_all();
    mirror_ring.fill(0);
    mirror_count = 0;
}
