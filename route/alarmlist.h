// alarmlist.h: the alarm list (menu 32), every alarm defined for the
// survey point on hand, one line each.
//
// F2 on the survey screen opens it for the point.  The lines are built
// once, when the screen opens, from the point's alarm headers (the headers
// of safe zones first, then of absolute thresholds, then of relative
// limits): within a header its absolute thresholds, its safe zone and its
// relative limits (a warning and a danger line, never one without the
// other), with the thresholds in the unit the operator chose (Fahrenheit
// on a temperature point when the unit is not Celsius, inches per second
// on an accelerometer point).  The screen shows each definition whole: one
// too wide for the list's frame goes on, indented, on the lines below it,
// and the highlight covers all its lines.  Up and Down move the highlight
// from definition to definition; F1, F2, F3 and
// Enter go back to the survey screen.  A point without any alarm line
// gives the "No alarms defined" box, which closes back to the survey.
#pragma once

#include "gui/screen.h"

#include <cstdint>

constexpr int ALARM_LIST_LINES = 20;
constexpr int ALARM_LIST_LINE_SIZE = 30;  // 29 characters and the terminator
// The lines on show: each of the definitions on as many lines as it needs.
constexpr int ALARM_LIST_SHOWN_LINES = 3 * ALARM_LIST_LINES;

[[nodiscard]] int32_t AlarmList_CreateMenu(int64_t node_id);
// Fills at most maximum lines of size bytes each (lines[i * size]) for the
// node: 0; *count the number of lines.
[[nodiscard]] int BuildAlarmListForNodeID(int64_t node_id, int32_t* count, int32_t maximum, int32_t size, char* lines,
                                          const char* path);
void ScrollAlarmListTreeLineStrings(int16_t line);
void AlarmList_HandleBtnFunction1();
void AlarmList_HandleBtnFunction2();
void AlarmList_HandleBtnFunction3();
void AlarmList_HandleBtnEnter();
void AlarmList_InitLines();
[[nodiscard]] int AlarmList_PrintLines();
// The lines of the list on show, for the screen's tests.
int32_t AlarmList_Count();
const char* AlarmList_Line(int line);
void AlarmList_Reset();

extern const ScreenRecord alarm_list_screen;
