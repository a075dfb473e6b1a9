// lowbattery.cpp: the battery guard and the low-battery screen.
#include "gui/lowbattery.h"

#include "core/battery.h"
#include "core/event.h"
#include "core/exitflag.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/popup.h"
#include "gui/screen.h"
#include "gui/screen_table.h"

#include <cstdio>

namespace {

constexpr float BATTERY_HIGH_V = 5.15f;
constexpr float BATTERY_LOW_V = 4.72f;
constexpr float BATTERY_SHUTDOWN_V = 4.60f;
constexpr float CHARGING_OFFSET_V = 0.5f;
constexpr double DISCHARGING_MARGIN_V = 0.02;
constexpr float PLAUSIBLE_V = 1.0f;
constexpr float TEMPERATURE_LIMIT_C = 45.0f;
constexpr int LOW_READINGS_BEFORE_NOTICE = 20;

struct GuardState {
    float high = 0, low = 0, step = 0;
    int32_t low_count = 0;
    int32_t last_percent = 0;
    int32_t last_volts = 0;
    // The screen under the low-battery picture, which is not left.
    MenuId covered_menu = 0;
    SMenuId covered_smenu = 0;
};
GuardState guard;

// The covered screen is the one on show again, unless another screen has
// taken over while the picture was up.
bool uncover()
{
    if (nav.menu != LowBatteryMenu)
        return false;
    nav.menu = guard.covered_menu;
    nav.smenu = guard.covered_smenu;
    return true;
}

}  // namespace

void LowBattery_Reset() { guard = GuardState{}; }

int check_battery_condition(float* temperature, float* voltage, int32_t* percent)
{
    const BatteryGaugeRecord& r = battery_gauge;
    if (r.current >= 0) {
        guard.high = BATTERY_HIGH_V + CHARGING_OFFSET_V;
        guard.low = BATTERY_LOW_V + CHARGING_OFFSET_V;
    } else {
        guard.high = BATTERY_HIGH_V;
        guard.low = static_cast<float>(static_cast<double>(BATTERY_LOW_V) - DISCHARGING_MARGIN_V);
    }
    guard.step = (guard.high - guard.low) / 100;

    if (ds2438_read_measurements(0) != 0)
        return -1;

    const float t = static_cast<float>(r.temperature) * 0.00390625f;
    const float current_term = static_cast<float>(r.current) / 4096;
    const float v = static_cast<float>(r.voltage) / 100 - current_term;
    *temperature = t;
    *voltage = v;
    if (v > PLAUSIBLE_V) {
        if (v <= guard.low)
            *percent = 0;
        else if (v >= guard.high)
            *percent = 100;
        else
            *percent = static_cast<int32_t>((v - guard.low) / guard.step);
        if (t > TEMPERATURE_LIMIT_C)
            printf("Battery temperature too high %f.\n", static_cast<double>(t));
        if (v < BATTERY_LOW_V) {
            if (++guard.low_count > LOW_READINGS_BEFORE_NOTICE) {
                guard.low_count = 0;
                LowBattery_ShowLow();
            }
            if (v < BATTERY_SHUTDOWN_V) {
                printf("Battery voltage too low %f, shuting down system.\n", static_cast<double>(v));
                LowBattery_ShowEmpty();
                exit_reason = EXIT_BATTERY_EMPTY;
                exit_flag = 1;
            }
        } else {
            guard.low_count = 0;
        }
        guard.last_percent = *percent;
        guard.last_volts = static_cast<int32_t>(v);
    } else {
        *percent = guard.last_percent;
        *voltage = static_cast<float>(guard.last_volts);
    }
    return 0;
}

void shutdown_system() { exit_flag = 1; }

void LowBattery_CreateMenu()
{
    guard.covered_menu = nav.menu;
    guard.covered_smenu = nav.smenu;
    Screen_Cover();
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    nav.menu = LowBatteryMenu;
    printf("Created low battery menu.\n");
}

// The screen stays as it is under the picture (its read-outs stop with the
// other timers), so that the picture can give it back as it was, whatever
// screen it is.
void LowBattery_ShowLow()
{
    LowBattery_CreateMenu();
    Popup_BatteryLow();
}

void LowBattery_Close()
{
    (void)stop_event(EVENT_POPUP);
    restore_events();
    if (uncover())
        Screen_ShowAgain();
}

void LowBattery_Dismiss()
{
    (void)stop_event(EVENT_POPUP);
    restore_events();
    (void)uncover();
}

void LowBattery_ShowEmpty()
{
    // Leaving the screen may end its work: what it holds goes on record
    // first.
    Screens_KeepWork();
    ExitCurrentMenu();
    LowBattery_CreateMenu();
    Popup_BatteryEmpty();
    GuiLib_RefreshScreen();
}

void LowBattery_HandleBtnFunction()
{
    if (event_callback(EVENT_POPUP) == LowBattery_Close)
        LowBattery_Close();
    else
        BackToOldMenu();
}

namespace {

constexpr ScreenRecord low_battery()
{
    ScreenRecord r{};
    r.menu = LowBatteryMenu;
    r.name = "LowBatteryMenu";
    r.flags = ScreenKeepsReturn;
    r.keys.f1 = r.keys.f2 = r.keys.f3 = LowBattery_HandleBtnFunction;
    // It exists only under its picture, and these keys go straight back.
    r.picture_keys = screen_key_bit(ScreenKeyF1) | screen_key_bit(ScreenKeyF2) | screen_key_bit(ScreenKeyF3);
    return r;
}

}  // namespace

const ScreenRecord low_battery_screen = low_battery();
