// recordingtest.h: the recording test screen (menu 64, no key reaches it).
//
// F2 (StartRecordingTest) sets the converter to 128 kHz and runs up to
// twenty back-to-back recordings of 256000 samples without a file, showing
// the loop number and the recording loop's two counters (recorded and
// requested); it stops after the first loop whose counters differ.  The
// converter stays at 128 kHz afterwards.  Left opens the system
// information.  The screen also holds a length (1..10 s, cursor field 0)
// and a file number (1..99, field 1) for a recording to the memory card,
// "/mnt/mmc/testwave<n>.wav" at the current rate (rawrec_start_recording,
// which acts on this screen).
#pragma once

#include "gui/screen.h"

#include <cstdint>

constexpr int RECORDING_TEST_LOOPS = 20;
constexpr uint32_t RECORDING_TEST_SAMPLES = 256000;
constexpr int RECORDING_TEST_RATE = 128000;

// 3 asks RecordingTest_HandleStart for a recording to the card; nothing
// sets it.
extern int rawrec_state;
// Set while a recording of this screen runs.
extern int rawrec_busy;

void RecordingTest_CreateMenu();
void StartRecordingTest();
void IncrementRawRecording();
void DecrementRawRecording();
void rawrec_start_recording();
void rawrec_logging(int percent);
void rawrec_store_logging(int percent);
void RecordingTest_HandleStart();
void RecordingTest_Leave();
// The loops the last test ran.
int RecordingTest_LoopsRun();

void RecordingTest_Reset();

extern const ScreenRecord recording_test_screen;
