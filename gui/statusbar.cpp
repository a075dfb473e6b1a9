// statusbar.cpp: the status line of the measurement screens.
#include "gui/statusbar.h"

#include "core/event.h"
#include "core/localtime.h"
#include "display/font.h"
#include "display/lcd_bar.h"
#include "gui/lowbattery.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"

int statusbar_phase = 0;
int statusbar_battery_level = 0;

namespace {

constexpr int16_t HEADER_RIGHT = 127;
constexpr int16_t HEADER_BASELINE = 6;
constexpr uint16_t HEADER_FONT = 3;
constexpr uint16_t HEADER_BOX_WIDTH = 42;

bool shows_status_line()
{
    const ScreenRecord* s = screen_of(nav.menu);
    if (s == nullptr || (s->flags & ScreenStatusLine) == 0)
        return false;
    return nav.smenu != IconSMenu && nav.smenu != SensorSettingsSMenu && nav.smenu != IconModeSMenu;
}

// Right-aligned at the header's right end over the cleared back box.
void put_header_text(const char* text)
{
    GuiLib_PutText({.x = HEADER_RIGHT,
                    .y = HEADER_BASELINE,
                    .font = HEADER_FONT,
                    .alignment = GuiLib_ALIGN_RIGHT,
                    .box_width = HEADER_BOX_WIDTH},
                   text);
}

// Draws the field of a phase; the phase to draw next.
int draw_phase(int phase)
{
    char text[20];
    switch (phase) {
    case 1:
        put_header_text(" ");
        lcd_draw_level_gauge(statusbar_battery_level, HEADER_RIGHT, HEADER_BASELINE);
        return 2;
    case 2:
        (void)GetTimeString(text, sizeof text);
        put_header_text(text);
        return 0;
    default:
        (void)GetDateString(text, sizeof text);
        put_header_text(text);
        return 1;
    }
}

}  // namespace

// The battery guard (reading the gauge, acting on a too high temperature
// or a too low voltage, giving the level) runs first on every tick; a level
// it reads becomes the last battery level, otherwise the gauge shows the
// last level.  The hatch test's half of the line follows on every tick.
void StatusBar_UpdateEvent()
{
    float temperature = 0, voltage = 0;
    int32_t percent = 0;
    const bool read = check_battery_condition(&temperature, &voltage, &percent) == 0;
    if (!shows_status_line())
        return;
    if (statusbar_phase == 1 && read)
        statusbar_battery_level = percent;
    statusbar_phase = draw_phase(statusbar_phase);
    statusbar_hatch_half();
}

void StatusBar_Redraw()
{
    if (!shows_status_line())
        return;
    // The phase drawn last is the one before the next.
    const int shown = statusbar_phase == 1 ? 0 : statusbar_phase == 2 ? 1 : 2;
    (void)draw_phase(shown);
    statusbar_hatch_half();
}

void StatusBar_KeepTicking()
{
    // Started repeating and stopped since: stop_event clears the repeat
    // mark and keeps the callback; stop_all_events keeps the mark.
    const bool stopped = event_callback(EVENT_STATUS_LINE) != nullptr &&
        event_record().oneshot[EVENT_STATUS_LINE] == 0 && !event_repeat_mark(EVENT_STATUS_LINE);
    if (stopped)
        (void)start_event(EVENT_STATUS_LINE, STATUSBAR_PERIOD_MS, 0, StatusBar_UpdateEvent);
}

void StatusBar_Reset()
{
    statusbar_phase = 0;
    statusbar_battery_level = 0;
}
