// event.h: the timer service.
//
// Sixteen slots (EventId 0..15) of the event timer driver behind
// "/dev/qordaevent".  A slot is started with a period in milliseconds (kept
// in 10 ms ticks) and a one-shot flag; the driver only marks the slots that
// have fired, and poll_events, called once per pass of the main loop, runs
// their callbacks in the one thread of the program.  Each slot serves one
// group of uses that never run at the same time (EventId below names them).
//
// Transient pictures save the running slots (save_events), stop them all
// but 10, 11 and 12 (stop_all_events) and bring them back afterwards
// (restore_events).  Only slots that the last save_events saved come back.
//
// Results: 0, or -1 for an id of 16 or more ("Maximum events reached.").
// A caller that passes a slot by its name (EventId) is never refused and
// drops the result with (void).
#pragma once

#include <cstddef>
#include <cstdint>

using EventCallback = void (*)();

// The record passed by address with every driver request; little-endian,
// 232 bytes, laid out as the driver expects (must match the driver).
struct EventTimerRecord {
    uint16_t state;  // 1 once the device is opened
    uint8_t reserved0[4];
    uint16_t fired[16];  // driver: non-zero when the slot expired since the last copy
    uint8_t reserved1[32];  // driver's own
    uint16_t oneshot[16];
    uint8_t reserved2[2];
    uint32_t period[16];  // in 10 ms ticks; milliseconds in the backup copy
    uint32_t callback[16];  // callback words; the host keeps the callbacks beside the record
};
static_assert(sizeof(EventTimerRecord) == 232);
static_assert(offsetof(EventTimerRecord, fired) == 6);
static_assert(offsetof(EventTimerRecord, oneshot) == 70);
static_assert(offsetof(EventTimerRecord, period) == 104);
static_assert(offsetof(EventTimerRecord, callback) == 168);

constexpr int EVENT_SLOTS = 16;

// EventId: the sixteen slots by use.  The uses that share a slot never run
// at the same time; starting a slot that runs re-arms it.
enum EventId : int {
    EVENT_STATUS_LINE = 0,  // status line; battery learning-curve logger; raw battery check
    EVENT_READOUT = 1,  // ultrasound, accelerometer, interval and emitter-test read-outs;
    // the recording loop's accelerometer read-out
    EVENT_TEMPERATURE = 2,  // internal and external temperature read-outs
    EVENT_SENSOR_READOUT = 3,  // speed, humidity and mass flow read-outs
    EVENT_POWER_DOWN = 4,  // automatic power-down: the long period, then the warning
    EVENT_UPTIME = 5,  // uptime minute counter of the statistics block
    EVENT_CONNECTION_RETURN = 6,  // one-shot return to the ultrasound screen after a connection change
    EVENT_DETECTION = 7,  // external sensor detection
    EVENT_BATTERY_EMPTY = 8,  // shutdown after the empty-battery picture
    EVENT_SONAR = 9,  // sonar read-out
    EVENT_POPUP = 10,  // pop-ups and the message box's close; the ultrasound screen's
    // volume-bar closer; the measurement list's function-key restore
    EVENT_PLAYBACK = 11,  // playback end check
    EVENT_PLAYBACK_WATCH = 12,  // the measurement list's playback-end watcher
    EVENT_LIST_FLAG = 13,  // the measurement list's flag reset (delete confirmation)
    EVENT_USB_CHECK = 14,  // storage-sharing check
    EVENT_LUBE_COUNTDOWN = 15,  // the lubrication countdown
};

// Driver requests (must match the driver).
constexpr long EVENT_REQ_INIT = 1;
constexpr long EVENT_REQ_READ_FIRED = 3;
constexpr long EVENT_REQ_INIT2 = 4;
constexpr long event_req_start(int id) { return 5 + 2 * id; }
constexpr long event_req_stop(int id) { return 6 + 2 * id; }

[[nodiscard]] int open_event_device();
[[nodiscard]] int start_event(int id, uint32_t period_ms, int oneshot, EventCallback callback);
[[nodiscard]] int stop_event(int id);
void poll_events();
// The same for the slots whose bits are set in the mask only; the other
// slots' firings of this pass are dropped.
void poll_events_of(uint32_t slots);
void save_events();
void restore_events();
[[nodiscard]] int stop_all_events();

// Read access for the status screens and tests.
const EventTimerRecord& event_record();
const EventTimerRecord& event_backup();
EventCallback event_callback(int id);
bool event_repeat_mark(int id);

// The timer service as at power-on: its device closed, no slot running,
// nothing saved.
void Events_Reset();
