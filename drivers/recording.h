// recording.h: the recording loop.
//
// A recording takes a fixed number of samples of the conditioned signal
// through the AC converter into one 5 MB buffer while the screen that asked
// for it shows progress.  The loop starts the driver in free-run or
// triggered mode, polls the recorded count every 50 ms, ends a recording
// that stops growing (a free-running one that never counts a sample too;
// a triggered one waits for its trigger with a count of 0), reads the
// samples, removes their mean, filters
// accelerometer recordings in software and hands the samples on: to the
// WAV writer, to the spectrum or to the accelerometer post-processing.
// The periodic timers are suspended meanwhile and restored exactly once.
//
// The screens reach in through the hooks below; a hook left empty is not
// called, so nothing here depends on a screen.  The screen that starts a
// recording sets what is its own first: its end handler, its key poll,
// whether it is the accelerometer screen and its menu identifier.
//
// Results of acadc_record_log and acadc_record_triggered: 0 done; 1
// cancelled or incomplete; -1 no memory; a negative driver code.
#pragma once

#include <cstdint>

// What the recording is for (record_status).
constexpr int RECORD_WAVE = 0;  // record and write a WAV file
constexpr int RECORD_SPECTRUM = 1;
constexpr int RECORD_ACCEL_ONLY = 2;  // the accelerometer post-calculation only

// Trigger sources of the recording options.
constexpr int TRIGGER_FREE_RUN = 0, TRIGGER_HARDWARE = 1, TRIGGER_LEVEL = 2;

// Function-key bar contexts the loop shows.
constexpr int RECORDING_BAR_TRIGGERED = 15, RECORDING_BAR_CANCELLED = 5;

struct RecordingHooks {
    int (*trigger_source)();  // 0 free run, 1 hardware, 2 level
    int (*trigger_channel)();  // channel of the level trigger, 2 or 3
    void (*set_trigger_level)(int channel);  // the threshold from the trigger level setting
    void (*show_bar)(int context);  // clears rows 47-63 and shows the function keys
    void (*accel_readout)();  // slot-1 read-out of the accelerometer screen
    void (*finished)();  // the starting screen's end of a timed recording
    void (*counts)(uint32_t recorded, uint32_t requested);  // into the recording screen's variables
    void (*spectrum)(const int16_t* samples, uint32_t n);
    int (*poll_keys)();  // reads and dispatches a waiting key (the frame's
        // key_press_check), while a trigger is awaited
    bool accelerometer;  // started by the accelerometer screen: the marker, its
        // read-out, the software filter and the post-calculation
    uint32_t menu;  // menu identifier of the starting screen (trace line)
};
extern RecordingHooks recording_hooks;
// The largest sample of the last recording read back, less the
// recording's mean, in converter steps.
extern int32_t acadc_sample_peak;
// Why the last recording's WAV file could not be written (errno, ENOSPC a
// full disk); 0 when it was written or none was asked for.  Each
// recording starts it at 0.
extern int acadc_wave_errno;

[[nodiscard]] int acadc_record_log(uint32_t reqsamples, const char* filename, int record_status);
[[nodiscard]] int acadc_record_triggered(uint32_t n, const char* filename);
[[nodiscard]] int acadc_trigger_test(int32_t n);
void acadc_cancel_recording();
void acadc_report_progress(int percent);

// The recording loop as at power-on: no hooks, no peak, no file error.
void Recording_Reset();
