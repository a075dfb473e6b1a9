// tallowin_decide.h: the decision after each greasing step.
//
// The new level is compared with the initial level M0, the levels of the
// earlier steps and the lowest level of the first wait (Mmin): a fall
// below M0 that grows by 1 dB or more is success and the process goes on;
// one within 1 dB is no change (safety on), and two or three of them in a
// row end the process with the last real verdict; one that shrinks by 1 dB
// or more ends it; a rising level is over lubrication; an Mmin more than
// 3 dB below both M0 and M1 makes the process suspect a bearing failure,
// after which it ends with that verdict.  Levels and deltas are 32-bit
// floats; the comparisons with 1.5 dB are made in 64-bit floats.  Every
// verdict is a line of the lubrication log.
//
// A delta or status read before the first entry of its history counts as
// missing: a test on a missing delta is false, a missing status is
// LubeNoStatus.  When a history is full the process ends with its last
// real status.
#pragma once

#include <cstdint>

void DecideStep();
// 0 no rise; 1 over lubrication; 2 suspected bearing failure (pushed).
int CheckLevelRise();
void DecideStep1();
void DecideStep2();
void DecideStep2AfterBearing();
void DecideStep3();
void DecideStep3AfterBearing();
void DecideStepN();
void DecideStepNAfterBearing();

void PushStatus(int32_t status);
void PushNoChangeBearing();
// The newest history entry that is neither no change nor empty, else fallback.
int32_t LastRealStatus(int32_t fallback);
