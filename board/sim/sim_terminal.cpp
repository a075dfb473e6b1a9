// sim_terminal.cpp: the keypad of the simulated board at a terminal.
//
// While a person drives the board, what they type becomes key records:
// each key gives its press and, 100 ms later, its release (0x80 + code).
// The terminal is put in non-canonical mode without echo; Ctrl-C stays a
// signal (SIGINT), so the program shuts down through its own handler.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <cstdio>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace {

bool raw_mode = false;
termios saved{};
int escape_state = 0;   // 0 none, 1 after ESC, 2 after ESC [

struct TermKey {
    char ch;
    uint32_t code;
    const char* name;
};
// The keypad at the terminal, listed by the README.
constexpr TermKey term_keys[] = {
    {'1', 1, "F1"}, {'2', 2, "F2"}, {'3', 3, "F3"},
    {'s', 4, "Save"}, {'m', 5, "Measure"},
    {'\r', 10, "Enter"}, {'\n', 10, "Enter"},
    {'l', 11, "backlight"}, {'o', 12, "ON"},
    {'q', 0x10, "plug 1"}, {'w', 0x11, "plug 2"}, {'e', 0x12, "plug 3"}, {'r', 0x13, "plug 4"}, {'t', 0x14, "plug 5"},
    {'Q', 0x90, "unplug 1"}, {'W', 0x91, "unplug 2"}, {'E', 0x92, "unplug 3"}, {'R', 0x93, "unplug 4"}, {'T', 0x94, "unplug 5"},
};

void restore_terminal()
{
    if (raw_mode)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    raw_mode = false;
}

void enter_raw()
{
    if (raw_mode || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios t = saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) {
        raw_mode = true;
        atexit(restore_terminal);
    }
}

void press(uint32_t code, const char* name)
{
    uint64_t now = sim_now_us();
    fprintf(stderr, "[board] key %s (0x%x)\n", name, code);
    sim_keypad_push(now, code);
    if (code < 0x10)
        sim_keypad_push(now + 100000, 0x80 + code);
}

}  // namespace

void sim_terminal_poll()
{
    if (!sim_terminal())
        return;
    enter_raw();
    unsigned char c;
    while (read(STDIN_FILENO, &c, 1) == 1) {
        if (escape_state == 1) {
            escape_state = c == '[' ? 2 : 0;
            continue;
        }
        if (escape_state == 2) {
            escape_state = 0;
            switch (c) {
            case 'A': press(6, "Up"); break;
            case 'B': press(7, "Down"); break;
            case 'C': press(9, "Right"); break;
            case 'D': press(8, "Left"); break;
            default: break;
            }
            continue;
        }
        if (c == 27) {
            escape_state = 1;
            continue;
        }
        for (const TermKey& k : term_keys)
            if (k.ch == static_cast<char>(c))
                press(k.code, k.name);
    }
}
