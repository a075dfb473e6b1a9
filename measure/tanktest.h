// tanktest.h: the tank test measurements of the ultrasound screen: the two
// smart probes' set-ups (black type 145 on socket 2, red type 146 on
// socket 3), the Measure keys of the static (submenu 18) and
// pseudo-dynamic (submenu 20) modes, the pending interval rows and the
// interval report (menu 70).
//
// A pseudo-dynamic test: Measure deletes the pending rows of an earlier
// test (node -1000 of the tank test database), saves and stops the timer
// slots, leaves only F1 (escape) working and runs the interval read-out
// every 200 ms; each window of five readings is stored as one pending row
// (SensorUS_SaveQVKMeasurement).  After the pseudo-dynamic time, or on
// escape, the report shows the rows' largest peak, their time span and
// count; saving it attaches the rows to the point the operator picks.
// Failed inserts are reported by the store and do not stop the test: the
// test keeps its readings as measured beside the rows, and when a row
// could not be stored (or the rows of an earlier test could not be
// deleted) the report shows those readings with the line "Readings not
// stored", "Memory full: not stored" when the memory was full.
#pragma once

#include <cstdint>

void SensorUS_SetupQVKBlackSensor();
void SensorUS_SetupQVKRedSensor();
// The set-ups of the probe on the measuring channel (the black probe on
// socket 2, the red one on socket 3); nothing for another sensor.
void SensorUS_SetupQVKProbe();

void SensorUS_StaticQvk_HandleBtnMeasureDown();
void SensorUS_PseudoDynamicQvk_HandleBtnMeasureDown();
// One pending interval row of the measuring channel (1, 2 or 3).
void SensorUS_SaveQVKMeasurement(int channel);

// The interval report (menu 70): icons 0 the back key alone.
void SensorUS_ShowIntervalReport(int icons);
// Save on the interval report: refused, with a box that says why, where none
// of the test's readings is in the database to be stored (every one failed,
// or the pending rows are an earlier test's that could not be deleted);
// false where the store may go on (a test stored in part stores the
// readings that are in the database, as the report told).
bool SensorUS_IntervalReportRefusesSave();
// Back to power-on.
void SensorUS_ResetTankTest();
// The report again as it was shown, after a picture covered it: the
// values it read then, not the pending rows read again.
void SensorUS_RedrawIntervalReport();
// The way back to the report from a box over it: the report drawn again
// with its readings and its own return screen.
void SensorUS_BackToIntervalReport();

// Routines that nothing in the program calls: a red-probe set-up without
// the mixer, and the end of a timed tank-test recording, stored as a
// pending row.
void SensorUS_SetupQVKRedSensorMixerOff();
void SensorUS_TimedQVKFinished();
// A static start of the tank test: the probe on the measuring channel set
// up (another sensor: the static mixer and filter), the reference mode
// (submenu 18) on show and the interval read-out armed, which reads only
// in the pseudo-dynamic mode.
void SensorUS_StartStaticQvk();

// Trace level of the module: 1 or more prints the set-ups' lines.
extern int tanktest_debug_level;
