// sensorus_timed.h: the timed measurement of the ultrasound screen
// (submenu 1, or 19 in the tank test): its set-up, the recording-time keys,
// the recording into a numbered WAV file and its results, the static
// record of the free-running screen, and the results screen (menu 56).
//
// Set-up: SensorUS_SetupTimedRMS leaves the screen waiting with the
// read-out on timer slot 1 and timed_measurement_done 0.  The Measure key
// starts USStartRecording: the recording loop (drivers/recording) keeps
// control with this module's end handler, key poll and progress; at the
// end the levels are in GuiVar_SensorUS_Level, _MaxLevel, _RealPeak and
// _Crest (signed tenths: of dBuV, and of the crest factor), current_wave
// names the file and the results screen opens.  Save stores them.
//
// The recording time shown never exceeds what the free space of "/home"
// or the 5 MB recording buffer hold at the rate.  Every level is finite:
// voltages below 7.6e-05 V count as that.
#pragma once

#include "display/language.h"
#include "measure/readout.h"

#include <cstddef>
#include <cstdint>

extern int32_t sensorus_max_record_time;  // seconds the free space allows (the tank test's own limit
    // in the pseudo-dynamic mode)

// The set-ups; channel codes as SensorUS_SetupFreeRMS.
void SensorUS_SetupTimedRMS(int32_t channel_code);
void SensorUS_SetupTimedPseudoRMS(int32_t channel_code);
// The recording loop's progress, percent.
void SensorUS_TimedRMSProgress(int percent);
void SensorUS_IncreaseMeasureTime();
void SensorUS_DecreaseMeasureTime();

// Starts a recording: 1 when one was made or tried, 0 when the wave table
// could not be read.  fixedName names it "/home/recording.wav";
// showPrompt opens the results screen after a good recording.
[[nodiscard]] int USStartRecording(int callingMenu, int fixedName, int showPrompt);
void SensorUS_StartTimedRecording();
void SensorUS_StartRecordingForMenu(int callingMenu, int fixedName, int showPrompt);
// The recording of a trigger mode (1 the tachometer, 2 a DC level): one
// second into the numbered file once the trigger comes, F3 cancels the
// wait.  It computes no results, so it leaves nothing to save.
void SensorUS_StartTriggeredRecording();
// The recording loop's end handler on menus 31 and 41.
void SensorUS_TimedRMSFinished();

// The static record of the free-running screen.
void StatiqueStartRecord(int callingMenu, int showResults);
void SensorUS_StartStaticRecord();
void SensorUS_StartStaticRecordForMenu(int callingMenu, int showResults);

// The tank test's interval read-out (timer slot 1, every 200 ms, on
// submenu 20): a window of five readings a second, until the pseudo-
// dynamic time has run out (at once when it is 0) or escape is asked.
void SensorUS_ReadOutInterval();
// The trigger test of the trigger screen: 1 reached, 2 cancelled, -1
// stopped otherwise.
[[nodiscard]] int SensorUS_StartTriggerTest();
// The converter's DC offset calibration.
[[nodiscard]] int SensorUS_CalibrateDcOffset();

// The message line of the timed screens (y 38 to 48): a text of the design
// data centred at (63, 46).
void SensorUS_ShowMessage(GuiTextRef text);
// The same drawn into the display image alone, for a screen that refreshes
// once it is whole.
void SensorUS_DrawMessage(GuiTextRef text);
// The trigger source back to free run when both sockets hold a usable
// sensor and neither is the trigger sensor.
void SensorUS_ResetTriggerSource();
// The waiting state's limits, common to the timed set-ups: the longest
// recording at the rate (free space and buffer), the recording time lowered
// to it, the rate in kHz; then true for a hint to show, or false once the
// triggered recording of a trigger mode was started.
bool SensorUS_TimedLimits();
// The hint of a waiting timed screen, which says what the Measure key
// will do there: with a recording time of 0 (a recording needs one, the
// interval test does not) that the length must grow or that the space is
// full; else that it starts, or (under range, on the ultrasound screens)
// that the amplification should grow.  Shown on the message line.
GuiTextRef SensorUS_TimedHint(bool under_range);
void SensorUS_ShowTimedHint(bool under_range);

// The results screen (menu 56); icons 0 shows the back key alone.
void SensorUS_ShowTimedResults(int icons);
// The results screen again as it was shown (its structure, levels and
// function keys), after a picture covered it.
void SensorUS_RedrawTimedResults();

// The level arithmetic of the end operation, in volts at the converter,
// with the gain A (not in dB) and the compensation in dB.
struct TimedLevels {
    LevelReadout level, max_level;
    float level_db;
    bool too_low;
};
TimedLevels SensorUS_TimedLevels(float total, float max, double gain, float compensation);
// The real peak (tenths) of a peak voltage and the crest factor of it over
// the level in tenths.
LevelReadout SensorUS_RealPeakTenths(double peak_volts, double gain, float* peak_db);
LevelReadout SensorUS_CrestFactor(LevelReadout real_peak, LevelReadout level);

// The interval read-out's maxima, volts: since the start (cleared by the
// start key) and of the running window.
extern double sensorus_interval_max;
extern double sensorus_window_max;

// Back to power-on.
void SensorUS_ResetTimed();
