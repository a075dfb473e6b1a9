// connection.cpp: the connection change report.
#include "gui/connection.h"

#include "core/event.h"
#include "design_ids.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen_table.h"
#include "gui_vars.h"

#include <cstdio>

namespace {

constexpr uint32_t REPORT_MS = 1000;
constexpr int CONNECTIONS = 5;

// The screens that are left before the report is shown.
constexpr MenuId measurement_screens[] = {SensorUSMenu, TempMenu, RpmMenu};

char* const state_texts[CONNECTIONS] = {GuiVar_ConnectionState0, GuiVar_ConnectionState1, GuiVar_ConnectionState2,
                                        GuiVar_ConnectionState3, GuiVar_ConnectionState4};

int debug_level = 0;

void leave_measurement_screen()
{
    for (MenuId m : measurement_screens) {
        if (nav.menu != m)
            continue;
        const ScreenRecord* s = screen_of(m);
        if (s != nullptr && s->leave != nullptr)
            s->leave();
        return;
    }
}

// The report with its lines, for its second.
void show_report()
{
    GuiLib_PresentStructure(GuiStruct_ConnectionStatus, 0, 1);
    GuiLib_RefreshScreen();
    nav.menu = ConnectionStatusMenu;
    (void)start_event(EVENT_CONNECTION_RETURN, REPORT_MS, 1, ReturnConnectionEvent);
}

}  // namespace

// After a picture the report shows its second again: the picture's
// stopping of the timers ended the one-shot return.
extern const ScreenRecord connection_status_screen = {
    .menu = ConnectionStatusMenu,
    .name = "ConnectionStatusMenu",
    .redraw = show_report,
};

void ReportConnectionChange()
{
    if (debug_level > 0)
        printf("%s() entering.\n", __func__);
    leave_measurement_screen();
    for (int n = 0; n < CONNECTIONS; ++n) {
        const GuiTextRef text =
            (connection_bits >> n) & 1u ? GuiText_ConnectionLoggedOn : GuiText_ConnectionNotConnected;
        snprintf(state_texts[n], sizeof GuiVar_ConnectionState0, "%s", GuiLib_StructureText(text));
    }
    show_report();
}

void ReturnConnectionEvent()
{
    if (debug_level > 0)
        printf("%s() entering.\n", __func__);
    Screen_ShowStartScreen();
}
