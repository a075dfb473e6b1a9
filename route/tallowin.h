// tallowin.h: the lubrication assistant (menu 41).
//
// The assistant guides the greasing of one bearing, a survey point
// measured with the lubrication sensor on socket 2 (0x0222 free-running,
// 0x0322 timed with a recording).  It takes and stores an initial level M0
// and compares it with the point's Alert threshold; in the guided mode it
// then tells the operator how many shots to add, waits the churning time
// on slot EVENT_LUBE_COUNTDOWN, measures again and decides from the fall of
// the level (tallowin_decide) whether to go on or to stop with a verdict.
// The last level is stored with the total shots and the verdict, the key
// LED shows the verdict and the survey steps on.  In the free mode
// (tallowin_free) the operator counts the shots himself.
//
// The measurement screens it opens carry calling menu 41 and come back with
// TallowinMenu_ReturnToMenu(0); BackToOldMenu comes back with (1).  The
// assistant keeps the menu it restores at its close in its own record, so
// the narrative list and the measurement screens cannot spoil it.
#pragma once

#include "db/measnode.h"
#include "db/units.h"
#include "gui/screen.h"
#include "route/tallowin_course.h"

#include <cstdint>

// The keys IsKeyEnabled knows.
enum TallowinKey : int {
    TallowinKeyF1 = 1,
    TallowinKeyF2 = 2,
    TallowinKeyF3 = 3,
    TallowinKeySave = 4,
    TallowinKeyMeasure = 5,
    TallowinKeyEnter = 6,
};

struct TallowinScreen {
    int32_t channel;
    int64_t node_id;
    int32_t submenu;  // StatiqueSMenu free-running, DynamiqueSMenu timed
    LubMeasureNode lube;
    UnitSetting unit;
    int32_t restore_menu;
    int32_t restore_smenu;
    int32_t countdown;
    int32_t recording;  // a recording for the assistant has run and is not saved yet
    int32_t sensivity;
    int verbose;
};
extern TallowinScreen tallowin_menu_state;

void TallowinMenu_Reset();

// Opens the assistant for a point: 0 opened; -1 the point's greasing
// settings did not load (the message box returns to the survey).
[[nodiscard]] int32_t TallowinMenu_CreateMenu(int32_t channel, int64_t node_id, int32_t submenu);
void TallowinMenu_HandleBtnEnter();
void TallowinMenu_HandleBtnFunction1();
void TallowinMenu_HandleBtnFunction2();
void TallowinMenu_HandleBtnFunction3Down();
void TallowinMenu_HandleBtnFunction3Up();
void TallowinMenu_HandleBtnMeasureDown();
void TallowinMenu_HandleBtnMeasureUp();
void TallowinMenu_HandleBtnPowerOnDown();
void TallowinMenu_ReturnToMenu(int32_t fromPeakScreen);
void TallowinMenu_NextStep();
int IsKeyEnabled(int key);

// The guided course's move from the action in force (route/tallowin_course.h).
const TallowinMove& NextAction();
int32_t GetNbShotsForStep();
void SetAlarmStatus(float level);
void CreateAutomaticMessage(int32_t id);
void ShowStatusText();
void ShowAddGreaseText();
void ShowQuantityTexts();
void ShowResult();
void ShowResultLed();
void WaitTimerTick();
void WaitLoop();
void PrepareLastWave();
// Mode 0 initial, 1 wait start (no record), 2 current.
void RecordStepMeasure(int mode);
void CloseLubeFiles();
// Every key's first test: without a sensor on socket 2 the assistant
// returns to the survey (true).
bool tallowin_left_without_sensor();
// Leaves to the survey screen (stays on the point unless a store asked to step on).
void tallowin_leave_to_survey();
// The point the process's basic rows go under: the point itself, or for a
// timed point its 0x0222 sibling, which holds the basic copies and the
// alarms; -1 when a timed point has none.
int64_t tallowin_basic_node();
// Starts the recording of a step.
void tallowin_record_current();
// The churning wait of a step: countdown, slot, wait loop.
void tallowin_wait_step();
// Clears the display and shows the structure of an action.
void tallowin_show_action_structure(int32_t action);

extern const ScreenRecord tallowin_menu_screen;
