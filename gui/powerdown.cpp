// powerdown.cpp: the automatic power-down.
#include "gui/powerdown.h"
#include "design_ids.h"

#include "board/board.h"
#include "core/event.h"
#include "core/userparams.h"
#include "core/usbshare.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "gui/screen_table.h"

#include <cstdio>

// Drives the idle shutdown as a chain on one timer slot: trigger_auto_power_down arms the long
// period, its callback shows the warning and arms the short one, and the last callback only raises
// the exit flags. warning_shown links the stages, telling the cancel whether saved timers and a
// covered screen are waiting to be given back.
int powerdown_debug_level = 0;

namespace {

constexpr uint32_t MINUTE_MS = 60000;

// Set after save_events and cleared before restore_events, so a second cancel cannot restore
// twice.
bool warning_shown = false;

}  // namespace

bool AutoPowerDown_WarningShown() { return warning_shown; }

void AutoPowerDown_CancelWarning()
{
    if (!warning_shown)
        return;
    warning_shown = false;
    restore_events();
    Screen_ShowAgain();
}

void trigger_auto_power_down()
{
    // Must precede the stop_event below: the restore may bring EVENT_POWER_DOWN back, and that
    // copy has to be stopped too.
    AutoPowerDown_CancelWarning();
    (void)stop_event(EVENT_POWER_DOWN);
    if (powerdown_debug_level > 0)
        printf("%s() entering.\n", __func__);
    // While the storage is lent the power-down waits; the user's setting
    // stays as it is.
    if (AutoPowerDown == 0 || usb_powerdown_suspended()) {
        if (powerdown_debug_level > 1)
            printf("Auto down disabled.");
        // The slot is already stopped here, so no countdown runs until a later call finds both
        // conditions gone.
        return;
    }
    // Zero has returned above, so only a negative setting is raised to 1; a setting of 5 gives
    // 300000 ms.
    uint32_t minutes = AutoPowerDown < 1 ? 1u : static_cast<uint32_t>(AutoPowerDown);
    (void)start_event(EVENT_POWER_DOWN, MINUTE_MS * minutes, 0, WarningAutoPowerDownEvent);
}

void WarningAutoPowerDownEvent()
{
    if (powerdown_debug_level > 0)
        printf("%s() entering at %ld.\n", __func__, static_cast<long>(board_time()));
    printf(" AutoPowerDown Menu/smenu : %d,%d \n", static_cast<int>(nav.menu), nav.smenu);
    // Has to come before set_return_menu, which overwrites the covered screen's own return screen.
    Screen_Cover();
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    save_events();
    (void)stop_all_events();
    warning_shown = true;
    GuiLib_PresentStructure(GuiStruct_PowerDown, 0, 1);
    // Timer callbacks run between keys, and the main loop redraws only
    // after a key: the warning shows itself.
    GuiLib_RefreshScreen();
    (void)start_event(EVENT_POWER_DOWN, POWERDOWN_WARNING_MS, 0, AutoPowerDownEvent);
}

void AutoPowerDownEvent()
{
    printf("%s!!!!\n", __func__);
    exit_reason = EXIT_AUTO_POWERDOWN;
    exit_flag = 1;
}

// Only forgets the warning: unlike the cancel, it restores no timers and redraws nothing.
void AutoPowerDown_Reset() { warning_shown = false; }
