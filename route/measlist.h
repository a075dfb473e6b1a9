// measlist.h: the measurements stored under one measurement point (menu
// 61), opened from the route tree by Right on a point.
//
// One line per stored row, in the order of its table module: the date and
// time of the measurement, and "(" when its recording is on file.  Enter
// opens the detail of the measurement and closes it again, F1 goes back to
// the route tree, F2 twice within one second deletes the measurement (with
// the recording file of an ultrasound recording), F3 plays or stops a
// recording, Right and Left set the headphone volume.
#pragma once

#include "gui/screen.h"
#include "store/postree.h"

#include <cstdint>

constexpr int32_t MEAS_LIST_SIZE = 10000;
constexpr int32_t MEAS_WAVE_NAME_SIZE = 50;

struct MeasListEntry {
    int64_t mes_id;
    float value1;  // rms, temperature, speed, mass flow or dry temperature
    float value2;  // peak
    float value3;  // real peak
    float velocity;  // accelerometer speed value
    int32_t mixer;
    int32_t resonant;
    int32_t recordtime;
    int32_t filter;
    int32_t samplerate;  // of the read-out
    int32_t sensitivity;
    int32_t humidity;  // relative humidity
    int64_t time;  // measurement date-time in seconds
    char wave_name[MEAS_WAVE_NAME_SIZE];
    int32_t wave_samplerate;
    float emissivity;
    uint8_t has_recording;  // the file opened when the line was last drawn
    int32_t softid;
    uint8_t flag;
    int64_t node_id;
};

extern MeasListEntry measList[MEAS_LIST_SIZE];
extern int32_t measListCount;
extern int64_t measListNodeId;
extern uint8_t playactive;  // 1 while a recording plays
extern int measlist_verbose;  // 0; above 1 the dumps print

// Fills measList with the rows of the point by its sensor type.  0; -1 no
// settings row; the settings read's result for a kind without a list.
[[nodiscard]] int32_t NodeTreeMenuList_CreateListForNode(int64_t node_id, const char* path);
// Opens the list of the point of a route tree row (Right on a point).
// 0 shown; otherwise "No type found" on the tree screen.
[[nodiscard]] int32_t NodeTreeMenuList_CreateMenu(const PositionTreeNode& row);
// Shows the list anew with the cursor on line 0.
void NodeTreeMenuList_ShowList();
void NodeTreeMenuList_DumpList();
void NodeTreeMenuList_GetLatestTime(char* out);
void NodeTree_ScrollMeasTreeLineStrings(int16_t line);
void NodeTreeMenuList_ClearDeleteConfirmation();
// Whether the notice of a point without a list was on show over the tree
// (drawn by Right on the point); a second call answers false.
bool NodeTreeMenuList_TakeNotice();

// Back to the power-on state: no list, no detail, no playback.
void NodeTreeMenuList_Reset();

// Keys of menu 61.
void NodeTreeMenuList_HandleBtnEnter();
void NodeTreeMenuList_HandleBtnUp();
void NodeTreeMenuList_HandleBtnDown();
void NodeTreeMenuList_HandleBtnRight();
void NodeTreeMenuList_HandleBtnLeft();
void NodeTreeMenuList_HandleBtnFunction1Down();
void NodeTreeMenuList_HandleBtnFunction2Down();
void NodeTreeMenuList_HandleBtnFunction3Down();

extern const ScreenRecord measlist_screen;
