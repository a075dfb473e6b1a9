// tallowin_course.cpp: the lubrication assistant's course, by its tables.
#include "route/tallowin_course.h"

#include "display/structure.h"
#include "route/tallowin.h"
#include "route/tallowin_process.h"

namespace {

// Reads the process record at the moment of the move, so a flag set by the last procedure counts
// at once.
bool holds(TallowinWhen when)
{
    const TallowinProcess& p = tallowin_process;
    switch (when) {
    case TallowinWhen::Always: return true;
    case TallowinWhen::NoAlarmAssigned: return p.alarm_assigned == 0;
    case TallowinWhen::AlarmTriggered: return p.alarm_triggered != 0;
    case TallowinWhen::MessageRequest: return p.message_request != 0;
    case TallowinWhen::Finished: return p.finished != 0;
    case TallowinWhen::Aborted: return p.aborted != 0;
    }
    return false;
}

}  // namespace

// Row order matters: a conditional row must stand before the Always row of its state, or it is
// never reached. The result refers into the table, which must outlive the move.
const TallowinMove& tallowin_next_move(std::span<const TallowinMove> course)
{
    const int32_t action = tallowin_process.action;
    for (const TallowinMove& move : course)
        if ((move.state == action || move.state == TallowinAnyAction) && holds(move.when))
            return move;
    return tallowin_move_start_again;
}

void tallowin_take_move(const TallowinMove& move)
{
    // The action is set first because the procedure may draw it (tallowin_show_action) or move on
    // again from it.
    tallowin_process.action = move.next;
    move.procedure();
}

void tallowin_show_action()
{
    tallowin_show_action_structure(tallowin_process.action);
    GuiLib_RefreshScreen();
}

void tallowin_show_action_after_message()
{
    tallowin_process.message_request = 0;
    tallowin_show_action();
}
