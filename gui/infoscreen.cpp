// infoscreen.cpp: the message box.
#include "gui/infoscreen.h"
#include "design_ids.h"

#include "core/event.h"
#include "gui/screen.h"
#include "core/kbled.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"
#include "gui_vars.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int infoscreen_debug_level = 0;
uint32_t infoscreen_right_count = 0;

namespace {

constexpr uint32_t RIGHT_PRESSES_BEFORE_CLOSE = 5;

char* line_buffer(int line) { return line >= 1 && line <= INFOSCREEN_LINES ? InfoScreenLines[line - 1] : nullptr; }

// The screen InfoScreen_ExitPreviousMenu left, for InfoScreen_BackToOldMenu.
struct PreviousMenu {
    int32_t menu = -1;
    int32_t smenu = 0;
};
PreviousMenu previous;

// The box on show closes by itself (stay 0).
bool closes_itself = false;

// The screens the pair leaves, and those it re-creates.
constexpr MenuId LEFT_MENUS[] = {TempMenu, RpmMenu, RawBatteryMenu, SensorUSMenu, HumidityMenu, MassFlowMenu};
constexpr MenuId RECREATED_MENUS[] = {MainMenu,     TempMenu,         RpmMenu,      RawBatteryMenu,
                                      NodeTreeMenu, SurveyMenu,       SensorUSMenu, InvalidPCB,
                                      HumidityMenu, BriselSurveyMenu, MassFlowMenu};

template <size_t N>
bool listed(const MenuId (&menus)[N], int32_t menu)
{
    for (MenuId m : menus)
        if (static_cast<int32_t>(m) == menu)
            return true;
    return false;
}

// A screen that is part of the program has a way back.
bool built(int32_t menu)
{
    const ScreenRecord* s = menu >= 0 ? screen_of(static_cast<MenuId>(menu)) : nullptr;
    return s != nullptr && s->back != nullptr;
}

constexpr int MESSAGE_LINES = 6;
constexpr int MESSAGE_FONT = 6;  // the message box's lines
constexpr uint16_t MESSAGE_WIDTH = 126;  // centred within the panel

bool fits(const char* text)
{
    return text[0] == '\0' ||
        GuiLib_TextWidthPixels(text, GuiLib_FontRecord(MESSAGE_FONT), GuiLib_PS_ON) <= MESSAGE_WIDTH;
}

bool fits(const std::string& text) { return fits(text.c_str()); }

// A line wider than the panel, broken at its spaces into lines that fit.
void wrap_into(const std::string& line, std::vector<std::string>* out)
{
    std::string rest = line;
    while (!fits(rest)) {
        size_t cut = rest.rfind(' ');
        while (cut != std::string::npos && cut > 0 && !fits(rest.substr(0, cut)))
            cut = rest.rfind(' ', cut - 1);
        if (cut == std::string::npos || cut == 0)
            break;
        out->push_back(rest.substr(0, cut));
        rest = rest.substr(cut + 1);
    }
    out->push_back(rest);
}

// The box's lines with each that is wider than the panel broken where it
// can be, as long as all of them still have a line of the box.
std::vector<std::string> box_lines(const char* const lines[MESSAGE_LINES])
{
    std::vector<std::string> wrapped;
    for (int i = 0; i < MESSAGE_LINES; ++i)
        wrap_into(lines[i] ? lines[i] : "", &wrapped);
    while (wrapped.size() > MESSAGE_LINES && wrapped.back().empty())
        wrapped.pop_back();
    if (wrapped.size() > MESSAGE_LINES) {
        wrapped.clear();
        for (int i = 0; i < MESSAGE_LINES; ++i)
            wrapped.emplace_back(lines[i] ? lines[i] : "");
    }
    return wrapped;
}

}  // namespace

char* const InfoScreenLines[INFOSCREEN_LINES] = {GuiVar_InfoScreenLine1, GuiVar_InfoScreenLine2,
                                                 GuiVar_InfoScreenLine3, GuiVar_InfoScreenLine4,
                                                 GuiVar_InfoScreenLine5, GuiVar_InfoScreenLine6};

void InfoScreen_SetLine(int line, const char* text)
{
    char* buf = line_buffer(line);
    if (!buf)
        return;
    // The text, cut, and the rest of the line cleared.
    constexpr size_t size = sizeof GuiVar_InfoScreenLine1;
    const size_t n = strnlen(text, size - 1);
    memcpy(buf, text, n);
    memset(buf + n, 0, size - n);
}

void InfoScreen_CreateMessageMenu(const char* line1, const char* line2, const char* line3, const char* line4,
                                  const char* line5, const char* line6, int stay)
{
    const char* const given[MESSAGE_LINES] = {line1, line2, line3, line4, line5, line6};
    // Lines that all fit are the box's lines as they are; only a wider one
    // is broken.
    bool all_fit = true;
    for (const char* line : given)
        all_fit = all_fit && fits(line ? line : "");
    std::vector<std::string> lines;
    if (!all_fit)
        lines = box_lines(given);
    for (int i = 0; i < MESSAGE_LINES; ++i) {
        const char* text = all_fit               ? (given[i] ? given[i] : "")
            : i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)].c_str()
                                                 : "";
        InfoScreen_SetLine(i + 1, text);
        if (infoscreen_debug_level >= 2)
            printf("%s: line%d: %s.\n", __func__, i + 1, line_buffer(i + 1));
    }
    closes_itself = stay == 0;
    if (closes_itself)
        (void)start_event(EVENT_POPUP, INFOSCREEN_AUTOCLOSE_MS, 0, InfoScreen_AutoClose);
    InfoScreen_CreateMenu();
}

void InfoScreen_CreateMenu()
{
    key_lock = 0;
    GuiLib_ClearLcd();
    GuiLib_PresentStructure(GuiStruct_MessageBox, -1, 1);
    nav.menu = InfoMenu;
    GuiLib_RefreshScreen();
}

void InfoScreen_AutoClose()
{
    (void)stop_event(EVENT_POPUP);
    kbled_off();
    InfoScreen_ExitMenu();
    BackToOldMenu();
}

void InfoScreen_Close()
{
    // A box closed by a key before its automatic close must not come back
    // over the screen it returned to: stop slot 10 when it still carries
    // this box's close (the slot is shared, so only then).
    if (event_callback(EVENT_POPUP) == InfoScreen_AutoClose)
        (void)stop_event(EVENT_POPUP);
    kbled_off();
    InfoScreen_ExitMenu();
    BackToOldMenu();
}

void InfoScreen_HandleBtnRight()
{
    if (infoscreen_right_count++ >= RIGHT_PRESSES_BEFORE_CLOSE) {
        infoscreen_right_count = 0;
        InfoScreen_Close();
    }
}

void InfoScreen_ExitMenu()
{
    if (infoscreen_debug_level >= 1)
        printf("%s: exiting.\n", __func__);
}

namespace {

// ON closes the box unless the shutdown request is armed.
void on_key()
{
    if (exit_confirm < 1)
        InfoScreen_Close();
}

// The box with its lines after a picture; one that closes by itself has
// its time again (the picture's own close took the shared slot).
void redraw()
{
    if (closes_itself)
        (void)start_event(EVENT_POPUP, INFOSCREEN_AUTOCLOSE_MS, 0, InfoScreen_AutoClose);
    InfoScreen_CreateMenu();
}

}  // namespace

// Every key but Save released, Measure released and F3 released closes the
// box; Right only after a few presses.
extern const ScreenRecord infoscreen_screen = {
    .menu = InfoMenu,
    .name = "InfoMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = InfoScreen_Close,
             .save = InfoScreen_Close,
             .measure = InfoScreen_Close,
             .up = InfoScreen_Close,
             .down = InfoScreen_Close,
             .left = InfoScreen_Close,
             .right = InfoScreen_HandleBtnRight,
             .f1 = InfoScreen_Close,
             .f2 = InfoScreen_Close,
             .f3 = InfoScreen_Close,
             .on = on_key},
    .redraw = redraw,
};

void InfoScreen_ExitPreviousMenu()
{
    const int32_t menu = static_cast<int32_t>(nav.menu);
    if (!listed(LEFT_MENUS, menu) || !built(menu)) {
        printf("%s: unhandled menu case %d\n", __func__, menu);
        return;
    }
    ExitCurrentMenu();
    previous = {menu, nav.smenu};
}

void InfoScreen_BackToOldMenu()
{
    if (!listed(RECREATED_MENUS, previous.menu) || !built(previous.menu)) {
        printf("%s: unhandled menu case %d\n", __func__, previous.menu);
        return;
    }
    set_return_menu(previous.menu, previous.smenu);
    BackToOldMenu();
}

void InfoScreen_Reset()
{
    infoscreen_right_count = 0;
    previous = PreviousMenu{};
    closes_itself = false;
}
