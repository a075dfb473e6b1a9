// tallowin_process.cpp: the lubrication process record and its histories.
#include "route/tallowin_process.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Keeps one global process record and offers the calls that reset it, append deltas and levels,
// read the newest entries back and turn codes and lists into text. ResetProcess must run before a
// process begins, since an all-zero record would read as LubeSuccess. The appending calls advance
// the counts that the look-back, the full check and the formatting rely on.
TallowinProcess tallowin_process;

namespace {

struct ActionText {
    int32_t action;
    const char* text;
};
constexpr ActionText action_texts[] = {
    {TallowinInitialState, "Initial state"},
    {TallowinRecordInitial, "Record initial"},
    {TallowinSaveInitial, "Save initial"},
    {TallowinShowMeasure, "Show measure"},
    {TallowinAddGrease, "Add grease"},
    {TallowinWait, "Wait"},
    {TallowinEnd, "End"},
    {TallowinLastMeasure, "Last measure"},
    {TallowinSaveLastMeasure, "Save last measure"},
    {TallowinStop, "Stop"},
    {TallowinUserStop, "User stop"},
    {TallowinAlarmNotAssigned, "Alarm not assigned"},
    {TallowinAlarmTriggered, "Alarm triggered"},
    {TallowinAlarmTriggeredExit, "Alarm triggered exit"},
    {TallowinAlarmNotTriggered, "Alarm not triggered"},
    {TallowinAlarmNotTriggered2, "Alarm not triggered 2"},
    {TallowinFreeMode, "Free mode"},
    {TallowinProcessAborted, "Process Aborted"},
    {TallowinRecordCurrent, "Record current"},
};

constexpr ActionText status_texts[] = {
    {LubeSuccess, "lubrication success"},
    {LubeFailure, "lubrication failure"},
    {LubeBearingFailure, "suspected bearing failure"},
    {LubeOverLubrication, "over lubrication"},
    {LubeFreeSuccess, "lubrication success F"},
    {LubeFreeOverLubrication, "over lubrication F"},
    {LubeFreeFailure, "lubrication failure F"},
    {LubeAborted, "process aborted"},
};

// Linear search, so the table order is free; a value without an entry, such as LubeInitialReading,
// gets the unknown text, and both lookups return printable text.
const char* text_of(const ActionText* begin, const ActionText* end, int32_t value, const char* unknown)
{
    for (const ActionText* t = begin; t != end; ++t)
        if (t->action == value)
            return t->text;
    return unknown;
}

// One buffer serves both lists: each format call overwrites the text the previous one returned, so
// use or copy it first.
char list_text[8192];

const char* format_list(const float* list, int32_t count)
{
    size_t used = 0;
    list_text[0] = '\0';
    for (int32_t i = 0; i < count && used < sizeof list_text; ++i) {
        // The comma goes between entries only: 1.5 and 2 become "1.50,2.00".
        const int n = snprintf(list_text + used, sizeof list_text - used, i + 1 < count ? "%.2f," : "%.2f",
                               static_cast<double>(list[i]));
        if (n < 0)
            break;
        // snprintf returns the length the full text needs, so used can pass the buffer size; the
        // loop condition then stops before the subtraction above wraps.
        used += static_cast<size_t>(n);
    }
    return list_text;
}

}  // namespace

void ResetProcess()
{
    TallowinProcess& p = tallowin_process;
    p = TallowinProcess{};
    p.action = TallowinInitialState;
    // Zero would mean LubeSuccess, so the status and every history slot get LubeNoStatus
    // explicitly.
    p.status = LubeNoStatus;
    for (int32_t& s : p.status_history)
        s = LubeNoStatus;
    p.mmin = 999.0f;
    // Low enough that the first ordinary level replaces it in addValue.
    p.highest_level = -9999.0f;
    p.guided = 1;
    p.free_mode = 0;
}

const char* GetCurrentActionText(int32_t action)
{
    return text_of(std::begin(action_texts), std::end(action_texts), action, "! Unknown current action !");
}

const char* GetStatusText(int32_t status)
{
    return text_of(std::begin(status_texts), std::end(status_texts), status, "! Unknown status !");
}

void addDeltaX(float delta)
{
    TallowinProcess& p = tallowin_process;
    if (p.delta_count < TALLOWIN_HISTORY)
        p.delta_list[p.delta_count++] = delta;
}

void addValue(float level)
{
    TallowinProcess& p = tallowin_process;
    if (p.level_count < TALLOWIN_HISTORY)
        p.level_list[p.level_count++] = level;
    // Runs even when the list is full, so a dropped level still counts towards the highest.
    if (level > p.highest_level)
        p.highest_level = level;
}

bool tallowin_history_full()
{
    const TallowinProcess& p = tallowin_process;
    return p.status_count >= TALLOWIN_HISTORY || p.delta_count >= TALLOWIN_HISTORY || p.level_count >= TALLOWIN_HISTORY;
}

std::optional<float> tallowin_delta_back(int n)
{
    const TallowinProcess& p = tallowin_process;
    // With three deltas, n = 0 gives index 2 and n = 3 gives -1, hence no value; n must not be
    // negative.
    const int index = p.delta_count - 1 - n;
    if (index < 0)
        return std::nullopt;
    return p.delta_list[index];
}

int32_t tallowin_status_back(int n)
{
    const TallowinProcess& p = tallowin_process;
    const int index = p.status_count - 1 - n;
    return index < 0 ? static_cast<int32_t>(LubeNoStatus) : p.status_history[index];
}

const char* FormatDeltaList() { return format_list(tallowin_process.delta_list, tallowin_process.delta_count); }
const char* FormatValueList() { return format_list(tallowin_process.level_list, tallowin_process.level_count); }
