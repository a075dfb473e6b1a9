// tallowin_course.h: the lubrication assistant's course as tables.
//
// Each mode's course is one const table of moves: from the action in force
// (state), when a condition holds, to the next action, by a procedure.  An
// Enter (TallowinMenu_HandleBtnEnter, or the assistant moving itself on by
// TallowinMenu_NextStep) takes the first row of the mode's table whose
// state is the action in force and whose condition holds: the action
// becomes the row's next, then the row's procedure runs (what the move
// itself does, such as counting the step's shots or clearing the message
// request, and then the new action's work).  The last row of each table,
// for any state, goes back to the initial state.
//
// The rows both modes take alike are named here and stand in both tables
// (route/tallowin.cpp guided, route/tallowin_free.cpp free).
#pragma once

#include "route/tallowin_process.h"

#include <cstdint>
#include <span>

enum class TallowinWhen : uint8_t {
    Always,
    NoAlarmAssigned,  // the point has no Alert threshold
    AlarmTriggered,  // M0 exceeds it
    MessageRequest,  // the Measure key opened the narrative list
    Finished,  // the step decisions ended the process
    Aborted,  // F1 during Add grease
};

// The state of the row that serves any action no other row names.
constexpr int32_t TallowinAnyAction = -1;

struct TallowinMove {
    int32_t state;
    TallowinWhen when;
    int32_t next;
    void (*procedure)();
};

// The row of the course that the action in force and the process take.
const TallowinMove& tallowin_next_move(std::span<const TallowinMove> course);
// Takes a move: the action becomes its next, then its procedure runs.
void tallowin_take_move(const TallowinMove& move);

// The procedures both modes share.
// The maximum level reset, then the measurement screen for the initial
// reading ("Take Initial Reading").
void tallowin_to_show_measure();
// The new action's structure on a cleared display, refreshed.
void tallowin_show_action();
// The message request cleared, then the new action's structure.
void tallowin_show_action_after_message();

// The rows both modes share.
inline constexpr TallowinMove tallowin_move_take_reading = {TallowinInitialState, TallowinWhen::Always,
                                                            TallowinShowMeasure, tallowin_to_show_measure};
inline constexpr TallowinMove tallowin_move_no_alarm = {TallowinSaveInitial, TallowinWhen::NoAlarmAssigned,
                                                        TallowinAlarmNotAssigned, tallowin_show_action};
inline constexpr TallowinMove tallowin_move_alarm_triggered = {TallowinSaveInitial, TallowinWhen::AlarmTriggered,
                                                               TallowinAlarmTriggered, tallowin_show_action};
inline constexpr TallowinMove tallowin_move_alarm_not_triggered = {TallowinSaveInitial, TallowinWhen::Always,
                                                                   TallowinAlarmNotTriggered, tallowin_show_action};
inline constexpr TallowinMove tallowin_move_no_alarm_message = {TallowinAlarmNotAssigned, TallowinWhen::MessageRequest,
                                                                TallowinAlarmNotAssigned,
                                                                tallowin_show_action_after_message};
inline constexpr TallowinMove tallowin_move_triggered_exit = {TallowinAlarmTriggered, TallowinWhen::MessageRequest,
                                                              TallowinAlarmTriggeredExit,
                                                              tallowin_show_action_after_message};
inline constexpr TallowinMove tallowin_move_not_triggered_message = {
    TallowinAlarmNotTriggered, TallowinWhen::Always, TallowinAlarmNotTriggered2, tallowin_show_action_after_message};
inline constexpr TallowinMove tallowin_move_start_again = {TallowinAnyAction, TallowinWhen::Always,
                                                           TallowinInitialState, tallowin_show_action};
