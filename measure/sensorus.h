// sensorus.h: the ultrasound measurement screen (menu 31).
//
// The screen opens for one measuring channel (1 the internal sensor, 2 and
// 3 the external sockets), sets the signal chain for the sensor on hand
// (input amplifier, mixer, band filter, sample rate, clip level and the
// amplification limits), shows itself in a mode (smenu 2 free-running, 4
// variable mixer) and reads the RMS core on timer slot 1 every 200 ms.
// Levels are kept in signed tenths of dBuV in the GUI variables
// GuiVar_SensorUS_Level, _MaxLevel and _RealPeak; the Save key turns them
// into the measurement record (measure/save.h).
//
// The modules, one file pair each: sensorus (opening and modes, the
// screen state), sensorus_mixer (mixer, filter, input multiplexer),
// readout (the read-outs and the signal indicator), sensorus_keys (the key
// handlers) and save (SaveMeasurement); this header brings them all, with
// the amplification and stage compensation as digital gain
// (store/amplification) and the measuring channel (state/measuring) that
// the survey, the lubrication assistant and the hatch test set and read too.
#pragma once

#include "state/briselstate.h"
#include "state/measuring.h"

#include <cstdint>

// ---- Screen state -----------------------------------------------------------
// The measuring channel, its sensor type, the amplification and its limits
// are state/measuring.h's.
extern int32_t sensorus_hold;  // 1 while the read-out is frozen
extern int32_t MeasurementMode;  // 0 normal; 1, 2, 3 tank test static, dynamic, pseudo-dynamic
extern int32_t sensorus_info_toggle;
extern int32_t sensorus_channel_bar;

// Sensor type groups (the accelerometers and the plus-30 group are
// state/measuring.h's).
bool SensorUS_IsFilter218Type(int32_t type);
// The status line's hatch half (every tick while a hatch-test step runs
// in the hatch test mode): the position text and the sensor name by turns.
void SensorUS_DrawHatchHeader();
constexpr int32_t SENSOR_TYPE_UNCTOR5 = 63;  // the lubrication sensor
// The lubrication sensor Unctor5 measures on socket 2 during a survey: the
// lubrication assistant's own measurement.
bool SensorUS_IsLubricationSurveyPoint();

// ---- Opening and modes (sensorus.cpp) ------------------------------------
// Opens the measurement screen of a channel (1 internal sensor, 2 and 3
// the sockets) in a mode (0 its first mode), without a calling menu.
void SensorUS_CreateMenu(int32_t channel, int32_t mode);
// The same with the menu that opens it (41 the lubrication assistant).
void SensorUS_CreateMenuWithCaller(int32_t channel, int32_t mode, int32_t calling_menu);
void CreateMenu(int32_t channel, int32_t mode, int32_t calling_menu);
// The free-running read-out mode; 1, 2, 3 select that channel, 4 the
// converter's channel 4 with socket 2's sensor, 9 keeps the channel.
void SensorUS_SetupFreeRMS(int32_t channel_code);
// Runs open (an opening that may set the free-running read-out up) for a
// caller that sets it up again right after, which presents the screen anew
// and sends the picture the panel keeps: open's set-ups of the read-out do
// all their work but the drawing, and nothing open draws is handed to the
// panel (its clears are).
void SensorUS_OpenBeforeFreeRMS(void (*open)());
// The channel of a channel code (as above) and its sensor type, with the
// input amplifier of the socket.
void SensorUS_SelectChannelSensor(int32_t channel_code);
// The variable mixer mode.
void SensorUS_SetupVarMixer(int32_t channel_code);
// The factory functional test of socket 2.
void SensorUS_CreateFunctionalTestMenu();
int32_t SensorUS_ResetHold();
// What the screen's last opening left (the plus-30 group, the redirect
// under way) back to that of a new process.
void SensorUS_ResetOpening();
// Ends the screen's read-out (timer slot 1).
void SensorUS_ExitMenu();
// The static time in force (sensor settings; the tank test's in mode 1).
int32_t SensorUS_GetStaticMeasureTime();
int32_t SensorUS_GetTimedMeasureTime();

// The screen's other modules.
#include "store/amplification.h"
#include "measure/readout.h"
#include "measure/save.h"
#include "measure/sensorus_keys.h"
#include "measure/sensorus_mixer.h"
