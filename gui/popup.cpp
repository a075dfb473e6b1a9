// popup.cpp: timed pop-ups.
#include "gui/popup.h"

#include "core/event.h"
#include "gui/gui.h"

namespace {

constexpr int POPUP_SLOT = 10;
constexpr uint32_t CONFIRM_SHUTDOWN_MS = 3000;

}  // namespace

void Popup_ConfirmShutdown()
{
    save_events();
    stop_all_events();
    // The picture itself (structure 102) is drawn by the display engine.
    start_event(POPUP_SLOT, CONFIRM_SHUTDOWN_MS, 0, Popup_Close);
}

void Popup_Close()
{
    stop_event(POPUP_SLOT);
    restore_events();
    Gui_PowerOnDownRequest(0);
}
