// popup.h: timed pop-ups and the question boxes.
//
// A pop-up shows one full-screen picture for one to three seconds on timer
// slot 10 and then runs its close callback.  Pop-ups that save the timers
// run save_events and stop_all_events before the picture; their close
// restores them.  The caller records the screen to come back to with
// set_return_menu before the pop-up, where it wants to come back.  Slot 10
// is shared: a pop-up started while one is on show replaces its time and
// close.
//
// The question boxes wait in a key loop of their own (key_press_check)
// until F2 (yes) or Enter (no); meanwhile no timer callback runs.
#pragma once

#include "core/event.h"

#include <cstdint>

void Popup_Stored();  // 88, 1 s
void Popup_AnswerNo();  // 89, 1 s, timers not saved
void Popup_NoRoute();  // 86, 1 s
void Popup_BatteryLow();  // 81, 2 s; LowBattery_Close gives back the screen
// 80 drawn now, timers kept; shutdown_system after 3 s on slot 8.
void Popup_BatteryEmpty();
void Popup_ConfirmShutdown();  // 102, 3 s
// A picture of a screen module's own for ms milliseconds, drawn now, with
// the timers saved; close runs on slot 10.
void Popup_ShowWithTimersSaved(uint16_t structure, uint32_t ms, EventCallback close);
// The point cannot take the measurement, or no single point can be chosen
// under the node: 2 s, timers kept, then the route tree (choosing a point).
void Popup_WrongEndpointType();  // 112
void Popup_MultiChildNode();  // 94
void Popup_Structure113();  // 113, which nothing shows
void BriselPopup_TakeOhvFirst();  // 95
void BriselPopup_StoredOpenHatchOut();  // 100
void BriselPopup_StoredVentilo();  // 111, drawn at the next redraw
void BriselPopup_StoredLoadingPort();  // 93, drawn at the next redraw
void BriselPopup_StoredType8();  // 83
void BriselPopup_PanelExists();  // 98, drawn at the next redraw
void BriselPopup_OperatorExists();  // 82, drawn at the next redraw
void BriselPopup_StoredLinearLeak();  // 92
void BriselPopup_StoredSpotLeak();  // 108
void BriselPopup_StoredOpenHatchIn();  // 99
void BriselPopup_StoredDrain();  // 87
void BriselPopup_SamePanel();  // 106

// True while a timed pop-up's picture is on show: its slot runs and no
// screen has been drawn over it since.  The screen under the picture is
// hidden, so the main loop gives it no key press.
bool Popup_OnShow();
void Popup_Reset();

// Slot-10 close: stops slot 10, restores the timers, disarms the shutdown
// request and goes back to the recorded screen.
void Popup_Close();
// A timed pop-up still on show whose close is Popup_Close is given up for a
// screen the operator opens over it: slot 10 stopped, the timers back, the
// shutdown request disarmed, and no way back taken; the low-battery
// picture likewise (LowBattery_Dismiss).  Otherwise nothing.
void Popup_Dismiss();
// Slot-10 close of the route tree's pop-ups: stops slot 10 and opens the
// route tree with mode 0; the timers are not restored.
void PopupNodeTree_Close();

// Question after a stored measurement that triggered an alarm: text1 and
// text2 on structure 90 (each cut to 99 characters), text2 too wide for its
// line broken at its last blank that leaves a start which fits, the rest on
// the line below.  Yes restores the
// timers; No shows the "no" picture, whose close restores them and goes
// back to the recorded screen.
void Popup_Question(const char* text1, const char* text2, int64_t node);
// Structure 101 until yes or no; the caller reads questionYes/questionNo.
void Popup_WaitAnswer();
