// screen_table.h: the list of every screen's record.
//
// The table is the one place of the frame that knows the screen modules:
// it lists their records, names the first and the start screen, and gives
// the function-key bar what it reads of the work in progress.  A screen is
// added by its own module and one line here.
#pragma once

#include "gui/screen.h"

#include <cstdint>

// The record of a menu number; null for a number that names no screen.
const ScreenRecord* screen_of(MenuId menu);

// The screen a return screen without a way back of its own falls back
// to: the ultrasound screen of the internal sensor.
void Screen_ShowStartScreen();

// Every screen's state back to power-on, the frame's with them.
void Screens_Reset();

// The instrument is about to switch off (the battery empty, the power-down,
// the operator's switch-off): every screen's keep puts on record the work
// it holds that no stored row holds yet.
void Screens_KeepWork();

// What the frame does to the external sensor detection, which it does not
// know: the table fills it.
struct DetectionWork {
    void (*stop)();  // the detection stops (an icon menu, a settings screen)
    void (*sockets_empty)();  // both sockets' records read "no sensor" (the main loop's start)
    void (*start)();  // the detection runs again (a survey begins on the sockets)
    void (*measure_channels)();  // one detection cycle of both sockets, with its status display
    // The picture of a sensor not allowed on the channel, and the wait
    // until it is (1) or the stop flag ends it (0).
    void (*not_allowed_picture)(int channel);
    int (*wait_until_allowed)(int channel);
    void (*redirect)(int channel);  // the screen that fits the sensor on the channel
};
extern const DetectionWork detection_work;

// What the route work and the hatch test ask of the measurement screens
// when they measure for them, which they do not include: the table fills
// it.  Channel codes: 1, 2, 3 that channel, 9 the channel on hand.
struct MeasureWork {
    void (*free_readout)(int32_t channel_code);  // the ultrasound screen, free-running
    void (*timed_readout)(int32_t channel_code);  // its timed measurement, waiting for Measure
    void (*accel_free_readout)();  // the accelerometer screen on socket 3, free-running
    void (*accel_timed_readout)(int32_t channel_code);  // its timed measurement
    // The ultrasound screen of a channel in a mode (0 its first), for the
    // calling screen (-1 none; the lubrication assistant's menu gets its
    // own read-out).
    void (*ultrasound_screen)(int32_t channel, int32_t mode, int32_t calling_menu);
    int32_t (*release_hold)();  // the read-out's hold cleared
    // A recording for the calling screen: timed (into "/home/recording.wav"
    // with fixed_name) or the static record; show_results opens the
    // results screen after it.
    void (*timed_record)(int calling_menu, int fixed_name, int show_results);
    void (*static_record)(int calling_menu, int show_results);
    // The levels on show into the measurement record on hand for the
    // calling screen; keep 0 drops the recording.
    int (*save)(int32_t calling_menu, int32_t keep);
    void (*emitter_test_readout)();  // one tick of the emitter test's read-out
};
extern const MeasureWork measure_work;
