// gui.cpp: the main loop, the key-enable mask, the key lock and the
// shutdown request.
#include "gui/gui.h"

#include "gui/brisel_switch.h"
#include "gui/connection.h"

#include "board/board.h"
#include "core/event.h"
#include "core/process.h"
#include "core/userparams.h"
#include "display/guilib.h"
#include "display/lcd_bar.h"
#include "display/lcd_font.h"
#include "display/lcd_properties.h"
#include "display/structure.h"
#include "drivers/dds.h"
#include "drivers/rpm.h"
#include "core/deviceblock.h"
#include "core/userparams.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "gui/notices.h"
#include "gui/popup.h"
#include "gui/powerdown.h"
#include "gui/screen_table.h"
#include "gui/statusbar.h"
#include "gui/volume.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fcntl.h>

uint32_t exit_reason = 0;
int32_t exit_confirm = 0;
uint32_t key_lock = 0;
void (*gui_loop_service)() = nullptr;
uint32_t key_enable_mask = 0;
uint32_t connection_bits = 0;

namespace {

int key_fd = -1;

constexpr uint64_t PASS_SLEEP_US = 10000;  // 10 ms per pass
constexpr int32_t DEVICE_FAILURE_PASSES = 800;

bool is_release(uint32_t code) { return code >= KEY_RELEASE_FIRST && code <= KEY_RELEASE_LAST; }
bool is_plug(uint32_t code) { return code >= KEY_PLUG_FIRST && code <= KEY_PLUG_LAST; }
bool is_unplug(uint32_t code) { return code >= KEY_UNPLUG_FIRST && code <= KEY_UNPLUG_LAST; }

// Mask bit of a key code; 0 for the codes that the mask does not cover.
uint32_t mask_bit(uint32_t code)
{
    if (code >= KEY_F1 && code <= KEY_ENTER)
        return 1u << (code - 1);
    if (code == KEY_ON)
        return KEYMASK_ON;
    if (code == KEY_F3_UP || code == KEY_SAVE_UP || code == KEY_MEASURE_UP)
        return 1u << (code - KEY_RELEASE_FIRST - 1);
    return 0;
}

// The screen keys of the codes KEY_F1 to KEY_ENTER, in code order.
constexpr ScreenKey SCREEN_KEY_OF_CODE[] = {ScreenKeyF1, ScreenKeyF2,   ScreenKeyF3,   ScreenKeySave,  ScreenKeyMeasure,
                                            ScreenKeyUp, ScreenKeyDown, ScreenKeyLeft, ScreenKeyRight, ScreenKeyEnter};
static_assert(std::size(SCREEN_KEY_OF_CODE) == KEY_ENTER - KEY_F1 + 1);

// Whether the screen on show takes the key (KEY_F1 to KEY_ENTER) while a
// timed picture is on show.
bool takes_under_picture(uint32_t code)
{
    const ScreenRecord* screen = screen_of(nav.menu);
    return screen != nullptr && (screen->picture_keys & screen_key_bit(SCREEN_KEY_OF_CODE[code - KEY_F1])) != 0;
}

// One whole record, or nothing: an unreadable or short record is ignored.
bool read_key(KeyEvent* ev)
{
    ssize_t n = board_read(key_fd, ev, sizeof *ev);
    return n == static_cast<ssize_t>(sizeof *ev);
}

// Instruments with the hatch test mode open the ON-key menu instead; the
// main loop leaves the screen on show first.  (Cursor 60 in the hatch test
// mode comes with that mode.)
void handle_on_key(bool leave_screen)
{
    printf("KB ON!!!!! ");
    fflush(stdout);
    if (!hasDeviceVariant(DeviceVariant::HatchTestMode)) {
        Gui_HandleBtnPowerOnDown();
        return;
    }
    // A picture's timed close would take the menu away again.
    Popup_Dismiss();
    if (leave_screen)
        ExitCurrentMenu();
    IconMenu_CreateMenu(MENU_TYPE_ON_KEY, hatch_mode_on() ? Icon_Menu_Brisel : Icon_Menu_MeasMode, user_menu_style);
}

// Codes 1 to 10 to the dispatcher of their key; false for another code.
bool dispatch_key(uint32_t code)
{
    switch (code) {
    case KEY_F1: Gui_HandleBtnFuction1Down(); return true;
    case KEY_F2: Gui_HandleBtnFuction2Down(); return true;
    case KEY_F3: Gui_HandleBtnFuction3Down(); return true;
    case KEY_SAVE: Gui_HandleBtnSaveDown(); return true;
    case KEY_MEASURE: Gui_HandleBtnMeasureDown(); return true;
    case KEY_UP: Gui_HandleBtnArrowUpDown(); return true;
    case KEY_DOWN: Gui_HandleBtnArrowDownDown(); return true;
    case KEY_LEFT: Gui_HandleBtnArrowLeftDown(); return true;
    case KEY_RIGHT: Gui_HandleBtnArrowRightDown(); return true;
    case KEY_ENTER: Gui_HandleBtnEnterDown(); return true;
    default: return false;
    }
}

// Dispatch of one key in the main loop; false for an unhandled code.
bool dispatch_main(uint32_t code)
{
    uint32_t bit = mask_bit(code);
    if (bit && !Gui_IsKeyEnabled(bit))
        return true;  // masked: dropped, but the pass goes on
    // Under a timed picture the screen is hidden: a key press there would
    // act on what the operator cannot see (Enter on the route tree under
    // "stored" stores the reading a second time).  The picture goes by
    // itself; ON still opens its menu or the shutdown question, and a
    // screen that answers its picture (the low-battery screen) takes the
    // keys its record names.
    if (code >= KEY_F1 && code <= KEY_ENTER && Popup_OnShow() && !takes_under_picture(code))
        return true;
    if (dispatch_key(code))
        return true;
    switch (code) {
    case KEY_BACKLIGHT: lcd_cycle_backlight(); return true;
    case KEY_ON: handle_on_key(true); return true;
    case KEY_F3_UP: Gui_HandleBtnFuction3Up(); return true;
    case KEY_SAVE_UP: Gui_HandleBtnSaveUp(); return true;
    case KEY_MEASURE_UP: Gui_HandleBtnMeasureUp(); return true;
    default: break;
    }
    if (is_plug(code)) {
        Gui_ConnectionPlugged(1u << (code - KEY_PLUG_FIRST));
        return true;
    }
    if (is_unplug(code)) {
        Gui_ConnectionUnplugged(1u << (code - KEY_UNPLUG_FIRST));
        return true;
    }
    return false;
}

// The invalid-database notice, else the invalid-board notice, else the
// first screen: the operator logon, which opens the start screen.
void show_first_screen()
{
    if (invalid_database) {
        InvalidDatabase_CreateMenu();
    } else if (PcbNr == INVALID_PCB_NUMBER) {
        InvalidPcb_CreateMenu();
    } else if (gui_first_screen != nullptr) {
        gui_first_screen();
    } else {
        GuiLib_ClearLcd();
    }
    GuiLib_RefreshScreen();
}

}  // namespace

void init_gui() { key_enable_mask = 0; }

void Gui_ResetState()
{
    exit_flag = 0;
    exit_reason = 0;
    exit_confirm = 0;
    key_lock = 0;
    key_enable_mask = 0;
    connection_bits = 0;
    questionYes = 0;
    questionNo = 0;
}
void Gui_DisableAllKeys() { key_enable_mask = 0; }
void Gui_EnableAllKeys() { key_enable_mask = KEYMASK_ALL; }
void Gui_SetEnabledKeys(uint32_t mask) { key_enable_mask = mask; }
int Gui_IsKeyEnabled(uint32_t mask) { return (key_enable_mask & mask) == mask ? 1 : 0; }

void Gui_ConnectionPlugged(uint32_t bit)
{
    connection_bits |= bit;
    ReportConnectionChange();
}
void Gui_ConnectionUnplugged(uint32_t bit)
{
    connection_bits &= ~bit;
    ReportConnectionChange();
}

void Gui_PowerOnDownRequest(int wantsToExit)
{
    if (wantsToExit == 0) {
        exit_confirm = 0;
        return;
    }
    printf("exit application qordax : %d \n", exit_confirm);
    if (exit_confirm >= 1) {
        exit_reason = EXIT_OPERATOR;
        exit_flag = 1;
        return;
    }
    exit_confirm = 1;
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    Popup_ConfirmShutdown();
}

namespace {

// The main loop's key: one key record read, if there is one, and served:
// its dispatch, then the redraw and the power-down's re-arm.  False for a
// code nobody handles: the pass then starts over.  Kept out of line so that
// a profile can tell a key's own handling from the rest of the pass (the
// key-cost benchmark counts it by this name).
[[gnu::noinline]] bool serve_key()
{
    KeyEvent ev{};
    if (!read_key(&ev))
        return true;
    if (exit_confirm < 1) {
        if (key_lock) {
            if (is_release(ev.code))
                key_lock = 0;
        } else {
            lcd_restore_backlight();
            // A key during the power-down warning brings the
            // interrupted screen back first; the key acts on it, and the
            // picture goes to the panel with the key's own refresh.
            const bool held = GuiLib_HoldHandToLcd(true);
            AutoPowerDown_CancelWarning();
            (void)GuiLib_HoldHandToLcd(held);
            if (!dispatch_main(ev.code)) {
                printf("%s: UNHANDLED keyboard code 0x%x\n", "open_gui", ev.code);
                return false;
            }
        }
    } else if (ev.code == KEY_F1) {
        Popup_Close();
    } else if (ev.code == KEY_ENTER) {
        printf("je quitte le variable mixer 2\n");
        printf("Confirm !!!!! ");
        fflush(stdout);
        dds_reg31c_clear();
        Gui_PowerOnDownRequest(1);
        key_lock = 1;
    }
    GuiLib_RefreshScreen();
    trigger_auto_power_down();
    return true;
}

}  // namespace

uint32_t open_gui()
{
    key_fd = board_open("/dev/keyboard", O_RDWR | O_NONBLOCK);
    if (key_fd < 0) {
        printf("ERROR: %s: Unable to open /dev/keyboard", __func__);
        fflush(stdout);
        exit(1);
    }

    lcd_select_font_6x8();
    detection_work.sockets_empty();
    rpm_stop();
    rpm_set_cfg_field(RPM_FIELD_IDLE);

    // The first screen sets the key lock as every screen does; the lock is
    // cleared after it, so that the first key of the operator is taken.
    show_first_screen();
    key_lock = 0;
    (void)lcd_set_contrast(GuiVar_Contrast);
    SetDefaultVolume();
    srand(static_cast<unsigned>(board_time()));
    Gui_EnableAllKeys();
    escape_request = 0;

    while (exit_flag == 0) {
        if (gui_loop_service != nullptr)
            gui_loop_service();
        report_signals();
        poll_events();

        if (!serve_key())
            continue;
        // A key, a plug or a timer may have left a screen that stopped the
        // status line's tick; the screen that followed runs it again.
        StatusBar_KeepTicking();

        board_sleep_us(PASS_SLEEP_US);

        if (device_failure_count != 0) {
            ++device_failure_count;
            if (device_failure_count > DEVICE_FAILURE_PASSES) {
                exit_reason = EXIT_DEVICE_FAILED;
                exit_flag = 1;
            }
        }
    }
    report_signals();

    (void)board_close(key_fd);
    key_fd = -1;
    return exit_reason <= EXIT_DEVICE_FAILED ? exit_reason : EXIT_OPERATOR;
}

int key_press_check()
{
    KeyEvent ev{};
    if (!read_key(&ev))
        return 0;
    if (exit_confirm >= 1) {
        Gui_PowerOnDownRequest(ev.code == KEY_ENTER ? 1 : 0);
        return 0;
    }
    if (key_lock && ev.code != KEY_ON) {
        if (is_release(ev.code))
            key_lock = 0;
        return 0;
    }
    lcd_restore_backlight();
    if (dispatch_key(ev.code))
        return 1;
    switch (ev.code) {
    case KEY_SAVE_UP: Gui_HandleBtnSaveUp(); return 1;
    case KEY_MEASURE_UP: Gui_HandleBtnMeasureUp(); return 1;
    case KEY_BACKLIGHT: lcd_cycle_backlight(); return 1;
    case KEY_ON: handle_on_key(false); return 1;
    default: break;
    }
    if (is_plug(ev.code)) {
        Gui_ConnectionPlugged(1u << (ev.code - KEY_PLUG_FIRST));
        return 1;
    }
    if (is_unplug(ev.code)) {
        Gui_ConnectionUnplugged(1u << (ev.code - KEY_UNPLUG_FIRST));
        return 1;
    }
    printf("%s: UNHANDLED keyboard code 0x%x\n", __func__, ev.code);
    return 0;
}

int key_press_check_key(uint32_t code) { return key_press_read() == static_cast<int64_t>(code) ? 1 : 0; }

int64_t key_press_read()
{
    key_lock = 1;
    KeyEvent ev{};
    bool got = read_key(&ev);
    key_lock = 0;
    if (!got)
        return -1;
    lcd_restore_backlight();
    return ev.code;
}
