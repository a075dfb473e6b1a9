// popup.h: timed pop-ups.
//
// A pop-up shows one full-screen picture for one to three seconds on timer
// slot 10 and then goes back to the screen it covered.  Pop-ups that save
// the timers run save_events and stop_all_events before the picture; their
// close restores them.
#pragma once

// Picture 102 for 3 s: the operator confirms the shutdown with Enter.
void Popup_ConfirmShutdown();
// Slot-10 close: stops slot 10, restores the timers, disarms the shutdown
// request and goes back to the recorded screen.
void Popup_Close();
