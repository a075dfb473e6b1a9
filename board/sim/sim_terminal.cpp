// sim_terminal.cpp: the simulated board at a terminal, for a person.
//
// The panel's memory is drawn with ncurses, each pixel a half character
// cell (or a braille dot on a small terminal), with the panel's on/off,
// contrast and backlight state above it and a legend of the keys below.
// What the program prints scrolls in a window under the legend: standard
// output and error are taken through a pipe while the terminal is in use,
// and the whole log is written to the terminal again when the run ends.
//
// Each key typed gives its key record and, 100 ms later, its release
// (0x80 + code).  Ctrl-C stays a signal (SIGINT), so the program shuts down
// through its own handler.  'x' saves the panel as a PNG.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"
#include "board/sim/sim_lcd.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <ncurses.h>
#include <string>
#include <unistd.h>

namespace {

struct TermKey {
    int ch;
    uint32_t code;
    const char* name;
};
// The keypad at the terminal, listed by the README and the legend.
constexpr TermKey term_keys[] = {
    {'1', 1, "F1"},          {'2', 2, "F2"},          {'3', 3, "F3"},          {'s', 4, "Save"},
    {'m', 5, "Measure"},     {KEY_UP, 6, "Up"},       {KEY_DOWN, 7, "Down"},   {KEY_LEFT, 8, "Left"},
    {KEY_RIGHT, 9, "Right"}, {'\n', 10, "Enter"},     {'\r', 10, "Enter"},     {KEY_ENTER, 10, "Enter"},
    {'l', 11, "backlight"},  {'o', 12, "ON"},         {'q', 0x10, "plug 1"},   {'w', 0x11, "plug 2"},
    {'e', 0x12, "plug 3"},   {'r', 0x13, "plug 4"},   {'t', 0x14, "plug 5"},   {'Q', 0x90, "unplug 1"},
    {'W', 0x91, "unplug 2"}, {'E', 0x92, "unplug 3"}, {'R', 0x93, "unplug 4"}, {'T', 0x94, "unplug 5"},
};

// The key LED's colours on the terminal: the colour pair of each, with an
// eight-colour terminal's nearest colour and a 256-colour terminal's.
struct LedColour {
    const char* name;
    short basic, rich;
};
constexpr LedColour led_colours[] = {
    {"red", COLOR_RED, 196},       {"green", COLOR_GREEN, 46},    {"blue", COLOR_BLUE, 21},
    {"orange", COLOR_YELLOW, 208}, {"yellow", COLOR_YELLOW, 226}, {"magenta", COLOR_MAGENTA, 201},
    {"cyan", COLOR_CYAN, 51},      {"white", COLOR_WHITE, 231},
};
constexpr short LED_PAIR_BASE = 1;

constexpr const char* LEGEND = "1 2 3 F1-F3  s Save  m Measure  arrows  Enter  l backlight  o ON  qwert plug 1-5  "
                               "QWERT unplug  x PNG  Ctrl-C quit";

bool started = false;
bool failed = false;
int log_pipe = -1;
int saved_out = -1, saved_err = -1;
WINDOW* log_win = nullptr;
std::deque<std::string> log_lines;
std::string log_partial;
uint64_t drawn_version = ~0ull;
const char* drawn_led = nullptr;
std::string status_note;

void finish()
{
    if (!started)
        return;
    started = false;
    fflush(stdout);
    fflush(stderr);
    endwin();
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    char buf[4096];
    ssize_t n;
    while ((n = read(log_pipe, buf, sizeof buf)) > 0)
        log_partial.append(buf, static_cast<size_t>(n));
    for (const std::string& l : log_lines)
        printf("%s\n", l.c_str());
    if (!log_partial.empty())
        printf("%s\n", log_partial.c_str());
    fflush(stdout);
}

bool start()
{
    if (failed)
        return false;
    int p[2];
    if (!isatty(STDIN_FILENO) || pipe(p) != 0) {
        failed = true;
        return false;
    }
    setlocale(LC_ALL, "");
    saved_out = dup(STDOUT_FILENO);
    saved_err = dup(STDERR_FILENO);
    FILE* tty_out = fdopen(dup(saved_out), "w");
    FILE* tty_in = fdopen(dup(STDIN_FILENO), "r");
    if (!tty_out || !tty_in || !newterm(nullptr, tty_out, tty_in)) {
        failed = true;
        return false;
    }
    if (has_colors() && start_color() == OK) {
        use_default_colors();
        for (size_t i = 0; i < sizeof led_colours / sizeof led_colours[0]; ++i)
            init_pair(static_cast<short>(LED_PAIR_BASE + i), -1,
                      COLORS >= 256 ? led_colours[i].rich : led_colours[i].basic);
    }
    cbreak();
    noecho();
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    curs_set(0);
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    log_pipe = p[0];
    dup2(p[1], STDOUT_FILENO);
    dup2(p[1], STDERR_FILENO);
    close(p[1]);
    int top = LINES >= 40 && COLS >= 130 ? 37 : 21;  // under the panel, legend and LED line
    log_win = newwin(LINES > top ? LINES - top : 1, COLS, top < LINES ? top : LINES - 1, 0);
    scrollok(log_win, TRUE);
    started = true;
    atexit(finish);
    return true;
}

void add_log(const std::string& line)
{
    log_lines.push_back(line);
    if (log_lines.size() > 2000)
        log_lines.pop_front();
    waddstr(log_win, (line + "\n").c_str());
}

void drain_log()
{
    char buf[4096];
    ssize_t n;
    bool any = false;
    while ((n = read(log_pipe, buf, sizeof buf)) > 0) {
        log_partial.append(buf, static_cast<size_t>(n));
        any = true;
    }
    size_t nl;
    while ((nl = log_partial.find('\n')) != std::string::npos) {
        add_log(log_partial.substr(0, nl));
        log_partial.erase(0, nl + 1);
    }
    if (any)
        wnoutrefresh(log_win);
}

// The key LED as a lit patch in its colour, with its name.
void draw_led(int row)
{
    drawn_led = sim_kbled_colour();
    move(row, 0);
    clrtoeol();
    mvaddstr(row, 0, "LED ");
    short pair = 0;
    for (size_t i = 0; i < sizeof led_colours / sizeof led_colours[0]; ++i)
        if (strcmp(led_colours[i].name, drawn_led) == 0)
            pair = static_cast<short>(LED_PAIR_BASE + i);
    bool coloured = pair && has_colors();
    if (coloured)
        attron(COLOR_PAIR(pair));
    addstr(coloured ? "    " : "[  ]");
    if (coloured)
        attroff(COLOR_PAIR(pair));
    addstr(" ");
    addstr(drawn_led);
}

void draw_panel()
{
    const SimPanel& p = sim_lcd_panel();
    drawn_version = p.version;
    bool lit = p.activated && p.display_on;
    char title[200];
    snprintf(title, sizeof title, " LCD %s, display %s, contrast %d%%, backlight %s %d%%%s, timeout %d   %s",
             p.activated ? "on" : "off", p.display_on ? "on" : "off", p.contrast, p.backlight_on ? "on" : "off",
             p.backlight_intensity, p.backlight_automatic ? " auto" : "", p.backlight_timeout, status_note.c_str());
    move(0, 0);
    clrtoeol();
    mvaddnstr(0, 0, title, COLS);
    bool big = LINES >= 40 && COLS >= 130;
    int rows = big ? 32 : 16, cols = big ? 128 : 64;
    mvaddstr(1, 0, "+");
    for (int c = 0; c < cols; ++c)
        addstr("-");
    addstr("+");
    for (int r = 0; r < rows; ++r) {
        mvaddstr(2 + r, 0, "|");
        for (int c = 0; c < cols; ++c) {
            if (big) {
                bool up = lit && sim_panel_pixel(p, c, 2 * r), down = lit && sim_panel_pixel(p, c, 2 * r + 1);
                addstr(up && down ? "\u2588" : up ? "\u2580" : down ? "\u2584" : " ");
            } else {
                // Braille: dots 1-3 and 7 in the left column, 4-6 and 8 in the right.
                static constexpr int bit_left[4] = {0x01, 0x02, 0x04, 0x40};
                static constexpr int bit_right[4] = {0x08, 0x10, 0x20, 0x80};
                int code = 0;
                for (int k = 0; k < 4 && lit; ++k) {
                    if (sim_panel_pixel(p, 2 * c, 4 * r + k))
                        code |= bit_left[k];
                    if (sim_panel_pixel(p, 2 * c + 1, 4 * r + k))
                        code |= bit_right[k];
                }
                wchar_t w[2] = {static_cast<wchar_t>(0x2800 + code), 0};
                addwstr(w);
            }
        }
        addstr("|");
    }
    mvaddstr(2 + rows, 0, "+");
    for (int c = 0; c < cols; ++c)
        addstr("-");
    addstr("+");
    mvaddnstr(3 + rows, 0, LEGEND, COLS);
    draw_led(4 + rows);
    wnoutrefresh(stdscr);
}

void press(uint32_t code, const char* name)
{
    uint64_t now = sim_now_us();
    sim_journal("terminal key %s", name);
    sim_keypad_push(now, code);
    if (code < 0x10)
        sim_keypad_push(now + 100000, 0x80 + code);
}

void save_png()
{
    std::string name = sim_next_screen_name(".");
    status_note = sim_write_png(name, sim_lcd_panel().ram) == 0 ? "saved " + name : "PNG not saved";
    drawn_version = ~0ull;
}

}  // namespace

void sim_terminal_start()
{
    if (sim_terminal() && !started)
        start();
}

void sim_terminal_poll()
{
    if (!sim_terminal() || (!started && !start()))
        return;
    drain_log();
    int ch;
    while ((ch = getch()) != ERR) {
        if (ch == 'x') {
            save_png();
            continue;
        }
        for (const TermKey& k : term_keys)
            if (k.ch == ch)
                press(k.code, k.name);
    }
    if (sim_lcd_panel().version != drawn_version || sim_kbled_colour() != drawn_led) {
        draw_panel();
        touchwin(log_win);  // the panel's screen lies under the log window
        wnoutrefresh(log_win);
    }
    doupdate();
}
