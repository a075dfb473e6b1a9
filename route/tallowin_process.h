// tallowin_process.h: the record of one lubrication process, its actions
// and verdicts, and the histories the step decisions read.
//
// The lubrication assistant greases one bearing at a time; its whole state
// is tallowin_process, reset by ResetProcess when the assistant opens and
// when it ends.  The three histories hold TALLOWIN_HISTORY entries each and
// never grow past them: a push into a full history is dropped, and the
// decisions end the process before that happens (tallowin_history_full).
#pragma once

#include <cstdint>
#include <optional>

constexpr int TALLOWIN_HISTORY = 64;

enum TallowinAction : int32_t {
    TallowinInitialState = 0,
    TallowinRecordInitial = 1,
    TallowinSaveInitial = 2,
    TallowinShowMeasure = 3,
    TallowinAddGrease = 4,
    TallowinWait = 5,
    TallowinEnd = 6,
    TallowinLastMeasure = 7,
    TallowinSaveLastMeasure = 8,
    TallowinStop = 9,
    TallowinUserStop = 10,
    TallowinAlarmNotAssigned = 11,
    TallowinAlarmTriggered = 12,
    TallowinAlarmTriggeredExit = 13,
    TallowinAlarmNotTriggered = 14,
    TallowinAlarmNotTriggered2 = 15,
    TallowinFreeMode = 16,
    TallowinProcessAborted = 17,
    TallowinRecordCurrent = 18,
};

enum TallowinStatus : int32_t {
    LubeSuccess = 0,
    LubeFailure = 1,
    LubeBearingFailure = 2,
    LubeOverLubrication = 3,
    LubeSuccessOverQuantity = 4,  // success, but TAQ at least 1.4 x CQ
    LubeInitialReading = 5,  // the initial reading of the guided mode
    LubeFreeSuccess = 6,
    LubeFreeOverLubrication = 7,
    LubeFreeFailure = 8,
    LubeAborted = 9,
    LubeFreeStep = 13,  // the intermediate rows of the free mode
    LubeNoChange = 100,  // no change, safety on (history entries)
    LubeNoStatus = 998,
};

struct TallowinProcess {
    int32_t action;
    int32_t status;
    int32_t status_history[TALLOWIN_HISTORY];
    int32_t status_count;
    float delta_list[TALLOWIN_HISTORY];
    int32_t delta_count;
    float level_list[TALLOWIN_HISTORY];
    int32_t level_count;
    int32_t step;
    int32_t total_shots;
    int32_t step_shots;
    float taq;  // total grease added, in the display unit
    float step_quantity;
    double grease_per_shot;
    float m0, m1, m2, m3, mn;
    float d1, d2, d3;
    float last_level;
    float previous_level;
    float mmin;
    float highest_level;
    int32_t alarm_assigned;
    int32_t alarm_triggered;
    float alarm_level;
    int32_t finished;
    int32_t aborted;
    int32_t bearing_suspected;
    int32_t guided;
    int32_t free_mode;
    int32_t f2_request;
    int32_t f3_request;
    int32_t message_request;
    int32_t bearing_display;
    int32_t free_step_recorded;
    float cq;  // the point's maximum grease quantity, as stored
};

extern TallowinProcess tallowin_process;

void ResetProcess();

// "! Unknown current action !" / "! Unknown status !" for other values.
const char* GetCurrentActionText(int32_t action);
const char* GetStatusText(int32_t status);

// Appends to a history (dropped when it is full).
void addDeltaX(float delta);
void addValue(float level);  // raises the highest level
// True once any history is full: no further step can be recorded.
bool tallowin_history_full();

// The delta n entries before the newest (0 the newest); none before the
// first entry.
std::optional<float> tallowin_delta_back(int n);
// The status history entry n before the newest; LubeNoStatus before the first.
int32_t tallowin_status_back(int n);

// The lists as the log writes them: "%.2f," each, the last "%.2f".
const char* FormatDeltaList();
const char* FormatValueList();
