// trigger.cpp: the trigger screen.
#include "measure/trigger.h"

#include "board/board.h"
#include "core/exitflag.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/dcadc.h"
#include "drivers/recording.h"
#include "gui/FunctionMenu.h"
#include "gui_vars.h"
#include "measure/extdetect.h"
#include "measure/sensorus_screen.h"
#include "measure/sensorus_timed.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float LSB_SOCKET2 = 0.012941176f;  // volts per threshold step
constexpr float LSB_SOCKET3 = 0.14235294f;
constexpr int32_t LEVEL_MIN = 1;
constexpr int32_t LEVEL_MAX_SOCKET2 = 33;
constexpr int32_t LEVEL_MAX_SOCKET3 = 99;
constexpr int32_t THRESHOLD_TOP = 255;

// DC converter inputs of the sockets' trigger lines.
constexpr uint32_t TRIGGER_INPUT_SOCKET2 = 1;
constexpr uint32_t TRIGGER_INPUT_SOCKET3 = 6;
constexpr uint64_t TRIGGER_INPUT_SETTLE_US = 100;

// What the trigger test returns.
constexpr int TEST_TRIGGERED = 1;
constexpr int TEST_CANCELLED = 2;

struct TriggerState {
    int32_t channel = 3;
    bool waiting = false;  // a trigger test runs
    bool switch_after_wait = false;  // F1 came during the test
};
TriggerState ts;

float lsb_of(int32_t channel) { return channel == 2 ? LSB_SOCKET2 : LSB_SOCKET3; }
int32_t level_max(int32_t channel) { return channel == 3 ? LEVEL_MAX_SOCKET3 : LEVEL_MAX_SOCKET2; }

void show_status(const char* status) { snprintf(GuiVar_TriggerStatus, sizeof GuiVar_TriggerStatus, "%s", status); }

void set_trigger_mode(int mode)
{
    acadc_properties.trigger = static_cast<uint16_t>(mode);
    (void)update_acadc_properties();
}

void show() { GuiLib_RefreshScreen(); }

void set_shown_level(int32_t level)
{
    GuiVar_TriggerLevel = static_cast<int16_t>(level);
    Trigger_SetLevel(level, ts.channel);
    show();
}

// The screen's picture with the level and state on hand.
void draw()
{
    GuiLib_PresentStructure(GuiStruct_TriggerScreen, -1, 1);
    FunctionMenu_ShowIcons(ts.waiting ? FKEYS_TRIGGER_WAITING : FKEYS_TRIGGER_READY);
    (void)ExternalDetection_DrawChannelBar(ts.channel, -1);
    show();
}

void trigger_open(int64_t channel) { Trigger_CreateMenu(static_cast<int32_t>(channel)); }
// The level, the last test's state and the converter's set-up stay as
// they were under the picture.
void trigger_redraw()
{
    nav.menu = nav.preview_menu = TriggerMenu;
    draw();
}

// F1 acts as on the measurement screen: by the submenu, on the
// function-key bar.  During a trigger test it ends the wait first and
// acts once the screen shows the test's end.
void f1_key()
{
    if (ts.waiting) {
        ts.switch_after_wait = true;
        acadc_cancel_recording();
        return;
    }
    sensorus_screen.keys.f1();
}

}  // namespace

extern const ScreenRecord trigger_screen = {
    .menu = TriggerMenu,
    .name = "TriggerMenu",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys = {.up = Trigger_IncrementLevel,
             .down = Trigger_DecrementLevel,
             .f1 = f1_key,
             .f3 = FunctionMenu_HandleBtnFunction3},
    .open = trigger_open,
    .redraw = trigger_redraw,
};

uint16_t Trigger_Threshold(int32_t level, int32_t channel)
{
    const float steps = static_cast<float>(level) / (lsb_of(channel) * 10.0f);
    return static_cast<uint16_t>(THRESHOLD_TOP - static_cast<int32_t>(steps));
}

void Trigger_SetLevel(int32_t level, int32_t channel)
{
    const uint16_t threshold = Trigger_Threshold(level, channel);
    acadc_properties.trigger_level = threshold;
    (void)update_acadc_properties();
    printf("Trigger Value : %d \n", threshold);
    printf("LSB trigger : %f \n", static_cast<double>(lsb_of(channel)));
}

void Trigger_SetLevelOfChannel(int channel) { Trigger_SetLevel(GuiVar_TriggerLevel, channel); }

void Trigger_CreateMenu(int32_t channel)
{
    nav.menu = nav.preview_menu = TriggerMenu;
    ts.channel = channel;
    (void)acadc_select_channel(static_cast<uint32_t>(channel));
    set_trigger_mode(TRIGGER_LEVEL);
    show_status("Stopped");
    draw();
    ExternalDetection_Start();
}

void Trigger_IncrementLevel() { set_shown_level(std::min(GuiVar_TriggerLevel + 1, level_max(ts.channel))); }

void Trigger_DecrementLevel() { set_shown_level(std::max(GuiVar_TriggerLevel - 1, LEVEL_MIN)); }

void Trigger_Start()
{
    ExternalDetection_Stop();
    Trigger_SetLevel(GuiVar_TriggerLevel, ts.channel);
    (void)dcadc_select_channel(ts.channel == 2 ? TRIGGER_INPUT_SOCKET2 : TRIGGER_INPUT_SOCKET3);
    board_sleep_us(TRIGGER_INPUT_SETTLE_US);
    set_trigger_mode(TRIGGER_LEVEL);
    FunctionMenu_ShowIcons(FKEYS_TRIGGER_WAITING);
    show_status("Waiting");
    show();
    ts.waiting = true;
    ts.switch_after_wait = false;
    const int rc = SensorUS_StartTriggerTest();
    ts.waiting = false;
    // The instrument stopping ends the wait with no result to show.
    if (exit_flag.load() == 0) {
        GuiLib_FillArea(0, 47, 127, 63, 0);
        FunctionMenu_ShowIcons(FKEYS_TRIGGER_READY);
        show_status(rc == TEST_TRIGGERED ? "Triggered" : rc == TEST_CANCELLED ? "Stopped" : "Error");
        show();
        ExternalDetection_Start();
    }
    set_trigger_mode(TRIGGER_FREE_RUN);
    if (ts.switch_after_wait && exit_flag.load() == 0) {
        ts.switch_after_wait = false;
        f1_key();
    }
}

void Trigger_Reset() { ts = TriggerState{}; }
