// extdetect.h: the external detection on sockets 2 and 3.
//
// While a measurement screen is open, timer slot 7 runs one detection
// cycle every 200 ms: each socket's identification resistor is measured
// and classified, a smart sensor's memory is read, the channel record
// (resistor_sensor2 / resistor_sensor3, state/channels.h) gets its type,
// name and sensor type code, and the socket's active flag says whether it
// holds a usable sensor.  When an active flag changes, the screen on show
// is left and the screen that fits the sensor opens, or the internal
// measurement comes back.
//
// The cycle is ExternalDetection_MeasureSockets followed by the status
// display.  The screen work is split into decisions that return what the
// screen must do; they change only the detection state and the records:
//
//   ExternalDetection_RedirectMenuChannel(channel):
//     1. ExternalDetection_RedirectPrepare(channel) (stops the detection,
//        fills the record); false: the sensor is not allowed there, so
//        ExternalDetection_showPop_up(channel) and
//        ExternalDetection_WaitUntilAllowed(channel);
//     2. ExternalDetection_RedirectPlan(channel), then carry out the plan.
//   ExternalDetection_ExitExternalMenu():
//     the leave routine of the screen on show, then ExternalDetection_ExitPlan().
//   ExternalDetection_DisplaySensorStatus():
//     nothing but a redraw while ExternalDetection_StatusOnlyRedraws();
//     else ExternalDetection_SocketStatus(2, menu), carried out, then
//     ExternalDetection_SocketStatus(3, menu) with the menu then on show;
//     a redraw and refresh when either changed.
//
// A plan is carried out in this order: the headphone volume to its
// default (default_volume), the AC converter's channel (acadc_channel),
// the hatch-test channel check (hatch_check: structure 109 until F2 or the
// stop flag, while BriselSurvey_ChannelChanged answers nonzero), the
// amplification to 50 dB (amplification_50), the internal ultrasound
// screen first (internal_ultrasound_first), then the screen.
//
// A sensor replaced by another, whatever their classes (a smart sensor by
// another smart one is told by the type and serial number in its memory),
// leaves the socket empty for one cycle, so that the screen of the sensor
// gone is left; the next cycle identifies the new sensor, whose screen then
// opens.  The not-allowed wait goes on through that cycle.
//
// Socket 3 is measured only on a device with sensor groups 1 and 2 and no
// lubrication instrument.  A reading in no band leaves the socket's record,
// its active flag and its previous class as they were.
#pragma once

#include <cstdint>

#include "state/channels.h"

// What the detection remembers of a socket (its record and active flag are
// in state/channels.h).
struct ExtDetectSocket {
    uint32_t old_active;  // the value the status display last acted on
    uint8_t old_class;  // the class letter at the previous cycle
    // The sensor was replaced by another: the socket reads empty for this
    // cycle, and the next one identifies the new sensor.
    bool replacing;
};
// Detection state: one entry per socket, indexed as the sockets' state
// (socket_index).
struct ExtDetectState {
    ExtDetectSocket socket[SOCKET_COUNT];
    int verbose;  // 0 silent; 1 to 999 diagnostics
};
extern ExtDetectState extdetect;
// The long-standing names, references into the array.
extern uint32_t& old_sensor2_active;
extern uint32_t& old_sensor3_active;
extern uint8_t& old_sensor2_class;
extern uint8_t& old_sensor3_class;
// The channel of the external screen opened by the redirect (1 at start);
// the trigger screen and triggered recordings take their channel from it.
extern uint32_t external_sensor_channel;
// Back to the start: both records zero, sockets inactive, previous classes
// 'd', external_sensor_channel 1.
void extdetect_reset();

constexpr uint32_t EXTDETECT_PERIOD_MS = 200;

// The detection slot (EVENT_DETECTION): stopped and started again every 200 ms with
// ExternalDetection_MeasureChannels; stopped.
void ExternalDetection_Start();
// A sensor was plugged into a socket: picture 109 for 2 s, and the
// detection runs meanwhile (started after the timers were saved).
void Popup_SensorDetected();
void ExternalDetection_Stop();

// One detection cycle of both sockets, without the status display.
void ExternalDetection_MeasureSockets();
// The status display the cycle ends with; null until the screens are wired.
extern void (*extdetect_display_status)();
// One detection cycle: ExternalDetection_MeasureSockets, then the status
// display.
void ExternalDetection_MeasureChannels();
// The sensor on socket 2 identified again at once (the command server's
// "load"): socket 2 measured as if it had been empty, then the status
// display.  A running detection slot starts its period anew, so that its
// own cycle does not follow in the same pass of the main loop.
void ExternalDetection_IdentifySocket2Again();

// Fills name, type and code of the record from its class and type: 0, -1
// for an invalid record (unchanged), -2 for a channel other than 2 or 3.
[[nodiscard]] int ExternalDetection_UpdateSensorProperties(int channel);
// 1 when the socket holds no active sensor or its type is allowed there,
// else 0 (any channel but 2 and 3: 0).
int ExternalDetection_isSensorWorksOnChannel(int channel);

// ---- Redirect ---------------------------------------------------------------
enum class ExternalScreen : uint8_t {
    Ultrasound,  // SensorUS_CreateMenu(channel, 0)
    UltrasoundPrepared,  // AC converter channel 2, the hatch-test check, then SensorUS_CreateMenu(2, 0)
    MassFlow,  // ExternalMassFlow_CreateMenu(channel)
    Humidity,  // HumidityMenu_CreateMenu(channel)
    Sonar,  // the sonar screen of the channel
    Trigger,  // the trigger screen of the channel
    Accelerometer,  // SensorAccel_SetupFreeRMS (socket 3)
    UnknownSensorNotice,  // stops timer slot 1 and shows structure 110
    SurveyScreen,  // Survey_ReturnToMenu
    InternalTemperature,  // the internal temperature screen
};

struct ExternalPlan {
    ExternalScreen screen;
    int channel;  // the channel the screen opens for
    bool default_volume;  // headphone volume to its default first
    int acadc_channel;  // 0: none; else select it on the AC converter
    bool hatch_check;  // the hatch-test channel check before opening
    bool amplification_50;  // SensorUS_SetAmplification to 50 dB
    bool internal_ultrasound_first;  // SensorUS_CreateMenu(1, 0) before the survey screen
};

// Redirect step 1: stops the detection and fills the record; false when
// the sensor is not allowed on the channel.
[[nodiscard]] bool ExternalDetection_RedirectPrepare(int channel);
// Structure 85 for channel 2, 84 for any other; redrawn and sent.
void ExternalDetection_showPop_up(int channel);
// The not-allowed wait: each pass sleeps 10 ms, reads and drops one key,
// runs the due callbacks of timer slots 0, 4, 5 and 8 only, and every
// 200 ms one cycle without the status display.  Ends when the sensor is
// allowed (an inactive socket is, unless the sensor was replaced by
// another, which the next cycle identifies) or the stop flag is set; returns 1 when
// allowed, 0 on the stop flag.  The detection is stopped at the end.
[[nodiscard]] int ExternalDetection_WaitUntilAllowed(int channel);
// Redirect steps 3 to 5: the screen for the sensor on the channel; sets
// external_sensor_channel and prints the errors.
ExternalPlan ExternalDetection_RedirectPlan(int channel);

// The hatch test's channel check before an ultrasound screen opens: while
// a hatch-test measurement is under way (briselsurvey above 1) and the
// measuring channel is not the one the hatch-test survey remembered,
// structure 109 is shown until F2 or the stop flag.  F2Key reads key
// events without dispatching them until F2 comes; F2Flag dispatches them
// and waits for the flag every F2 sets (questionYes).  The answer is the
// hatch test's BriselSurvey_ChannelChanged; null: no check.  Returns 1 when
// F2 ended the wait, else 0.
enum class HatchWait : uint8_t { F2Key, F2Flag };
extern int (*extdetect_hatch_channel_changed)();
[[nodiscard]] int ExternalDetection_HatchChannelCheck(HatchWait how);

// ---- Leaving ----------------------------------------------------------------
// After the leave routine of the screen on show: where to go; sets
// external_sensor_channel to 1 when the internal sensor takes over.
ExternalPlan ExternalDetection_ExitPlan();

// ---- Status display -----------------------------------------------------------
// While the lubrication assistant's survey runs the display only redraws.
bool ExternalDetection_StatusOnlyRedraws();
struct SocketStatus {
    bool changed;  // the active flag changed since the last display
    bool draw_glyph;  // the socket's status glyph in black first
    bool leave;  // ExternalDetection_ExitExternalMenu
    bool redirect;  // then ExternalDetection_RedirectMenuChannel(socket)
    bool erase_glyph;  // after leaving, the status glyph in white
    bool redraw_sensor_info;  // menu 14: redraw the sensor information
};
// Acts on a change of the socket's active flag (the old flag takes the
// new value) for the screen on show.
SocketStatus ExternalDetection_SocketStatus(int socket, int menu);
// The socket's status glyph: font 1, code 49 at (1, 19) for socket 2, 50
// at (6, 19) for socket 3; colour 1 black, 0 white.
void ExternalDetection_DrawStatusGlyph(int socket, uint8_t colour);

// ---- Channel bar --------------------------------------------------------------
// Draws the channel icons, the measured channel's name and its mark; 3
// for channel 2, 4 for channel 3, else 0.  Highlight -1 none, 1 the
// internal temperature icon, 2 the speed icon.  The TCP server's glyph is
// not drawn here yet.
[[nodiscard]] int ExternalDetection_DrawChannelBar(int channel, int highlight);
