// screen.h: the record of a screen, as the frame reads it.
//
// Every menu number has one const record, defined by the screen's own
// module beside its handlers and listed once in the screen table
// (gui/screen_table).  The key dispatchers, ExitCurrentMenu, BackToOldMenu,
// NavigateMenu and the menu tracer look the screen on show up and do what
// its record says; the frame keeps only what is its own (the key lock, an
// icon or text menu over a screen, the message box, the question boxes,
// the shutdown request).
//
// A null key handler means the frame's default for that key: its
// dispatcher's unhandled line (Up and Down scroll the scroll box one line
// unless the screen lists them; ON asks for the shutdown and prints its
// line).  A handler that is called may still fall back to the default with
// Screen_Unhandled for the submenus it does not serve.
#pragma once

#include "gui/FunctionMenu.h"
#include "gui/navigation.h"

#include <cstdint>
#include <initializer_list>
#include <span>

using ScreenHandler = void (*)();

// The keys of the dispatchers, in the dispatchers' order.
enum ScreenKey : uint8_t {
    ScreenKeyEnter,
    ScreenKeySave,
    ScreenKeySaveUp,
    ScreenKeyMeasure,
    ScreenKeyMeasureUp,
    ScreenKeyUp,
    ScreenKeyDown,
    ScreenKeyLeft,
    ScreenKeyRight,
    ScreenKeyF1,
    ScreenKeyF2,
    ScreenKeyF3,
    ScreenKeyF3Up,
    ScreenKeyOn,
    SCREEN_KEY_COUNT,
};
constexpr uint32_t screen_key_bit(ScreenKey key) { return 1u << key; }

// The key handlers of a screen (null: the frame's default).
struct ScreenKeys {
    ScreenHandler enter = nullptr, save = nullptr, save_up = nullptr, measure = nullptr, measure_up = nullptr;
    ScreenHandler up = nullptr, down = nullptr, left = nullptr, right = nullptr;
    ScreenHandler f1 = nullptr, f2 = nullptr, f3 = nullptr, f3_up = nullptr, on = nullptr;
};

enum ScreenFlag : uint32_t {
    ScreenCarriesMenu = 1u << 0,  // an icon or text menu can be shown over it
    ScreenFunctionKeyBar = 1u << 1,  // F2 and F3 act on the function-key bar
    ScreenUpListed = 1u << 2,  // Up without a handler does nothing (else it scrolls)
    ScreenDownListed = 1u << 3,  // Down likewise
    ScreenQuietLeave = 1u << 4,  // leaving it needs no routine (else the leave's unhandled line)
    ScreenKeepsReturn = 1u << 5,  // leaving it keeps the recorded return screen
    ScreenSensorSettings = 1u << 6,  // Enter on its sensor settings (submenu 8) takes F3's glyph
    ScreenStatusLine = 1u << 7,  // the status line runs on it (not under a menu or its settings page)
    ScreenSpectrumMode = 1u << 8,  // F2 '0' on its spectrum (submenu 3) ends the live view
    // On the lubrication instrument: its bar shows the supply key and the
    // settings, and its back glyph goes back to a running survey.
    ScreenLubeSupplyKey = 1u << 9,
};

// The bits of submenus, for a field that lists submenus (submenus 0 to 31).
constexpr SMenuId SMENU_BITS = 32;
constexpr uint32_t smenu_bits(std::initializer_list<SMenuId> list)
{
    uint32_t bits = 0;
    for (SMenuId s : list)
        bits |= 1u << s;
    return bits;
}
// The submenu is one of the bits.
constexpr bool smenu_listed(uint32_t bits, SMenuId smenu)
{
    return smenu >= 0 && smenu < SMENU_BITS && (bits & (1u << smenu)) != 0;
}

// The signal-mode menu F2 '0' opens over a submenu of the screen: the menu
// type (IconMenuType) and the entry it opens on (IconMenuEntry).
struct ScreenModeMenu {
    SMenuId smenu;
    int menu_type;
    int32_t cursor;
};

struct ScreenRecord {
    MenuId menu = 0;
    const char* name = nullptr;  // as the menu tracer prints it
    uint32_t flags = 0;
    uint32_t menu_keys = 0;  // keys the menu over it takes while the menu is shown (submenu 5)
    uint32_t mode_menu_keys = 0;  // keys the signal-mode menu over it takes (submenu 9)
    // Keys it takes while a timed picture is on show (screen_key_bit); the
    // frame drops every other key of F1 to Enter then.  A screen that exists
    // only under its picture names the keys that answer the picture.
    uint32_t picture_keys = 0;
    ScreenKeys keys = {};
    // The function-key bar (ScreenFunctionKeyBar): the submenus in which F2
    // acts on it (smenu_bits); the signal-mode menus of its F2 '0', by
    // submenu; the screen's own F1 on the back glyph, true when it took
    // it (null or false: the bar's default); the bar's context once its
    // supply key has switched the sensor supply.
    uint32_t bar_f2_submenus = 0;
    std::span<const ScreenModeMenu> mode_menus = {};
    bool (*bar_back)(const char* caller) = nullptr;
    FunctionKeyContext supply_context = FKEYS_READOUT_VARIANT;
    ScreenHandler leave = nullptr;  // ExitCurrentMenu's leave routine; null: see ScreenQuietLeave
    ScreenHandler back = nullptr;  // BackToOldMenu's way back, by old_smenu; null: the start screen
    ScreenHandler navigate = nullptr;  // NavigateMenu on it; null: NavigateMenu's unhandled line
    void (*open)(int64_t arg) = nullptr;  // opened from a menu line or a pop-up; null: not built yet
    ScreenHandler redraw = nullptr;  // shows it again as it was, with its state, after a picture
        // covered it; null: BackToOldMenu's way back
    ScreenHandler resume = nullptr;  // back to it from a screen it called to measure for it
        // (nav.fcalling_menu names it), which leaves its results to it
    ScreenHandler keep = nullptr;  // the instrument is about to switch off: puts on record the
        // operator's work it holds that no stored row holds yet, whatever screen is on show
};

// Opens the screen of menu from a menu line or a pop-up: false, and
// nothing done, when the screen is not built yet.
[[nodiscard]] bool Screen_Open(MenuId menu, int64_t arg);

// A picture is about to cover the screen on show without leaving it: keeps
// what the picture's own structure takes from the display engine (the
// active cursor field), for the screen's redraw, and the screen's own
// return screen (nav.old_menu and old_smenu), which the picture's
// set_return_menu replaces.  Called before that set_return_menu.
void Screen_Cover();
// The cursor field that was active when the screen on show was covered
// (-1 none).
int16_t Screen_CoveredCursorField();

// The screen on show (nav.menu and nav.smenu), which a picture covered
// without leaving it, drawn again as it was: a menu over a screen with its
// selection, a screen by its record's redraw, with its own return screen
// again after either; else re-created by its way back (BackToOldMenu).
void Screen_ShowAgain();

// The frame's default for a key on the screen on show.
void Screen_Unhandled(ScreenKey key);
