// extredirect.h: what the screens do when the external detection decides.
//
// The decisions of measure/extdetect.h return plans; this module carries
// them out on the screens.  The ultrasound screen opens directly; every
// other screen a plan names opens through its record in the screen table
// (Screen_Open), so a screen not built yet leaves the display as it is.
//
// A plan is carried out in the order of measure/extdetect.h: the default
// headphone volume, the AC converter's channel, the hatch-test channel
// check (the F2 key itself before a socket's ultrasound screen, the F2
// flag before the internal one), 50 dB, the internal ultrasound screen
// first, then the screen.
#pragma once

#include "measure/extdetect.h"

// Opens the screen that fits the sensor on the channel: a sensor not
// allowed there gets its picture and the not-allowed wait first; when the
// stop flag ends that wait the picture stays and nothing opens.
void ExternalDetection_RedirectMenuChannel(int channel);
// Leaves the measurement screen on show (the leave routine of menus 7, 8,
// 31, 39, 51, 55 and 60) and falls back.
void ExternalDetection_ExitExternalMenu();
// The status display the detection cycle ends with: acts on a change of
// either socket's active flag.
void ExternalDetection_DisplaySensorStatus();
// Carries out a plan of the redirect or of leaving.
void ExternalDetection_CarryOut(const ExternalPlan& plan);
// The channel of a triggered recording's level trigger.
int ExternalDetection_TriggerChannel();
