// event.h: the timer service.
//
// Sixteen slots (EventId 0..15) of the event timer driver behind
// "/dev/qordaevent".  A slot is started with a period in milliseconds (kept
// in 10 ms ticks) and a one-shot flag; the driver only marks the slots that
// have fired, and poll_events, called once per pass of the main loop, runs
// their callbacks in the one thread of the program.  Each slot number
// serves one group of uses that never run at the same time (0 status line
// and battery screens, 1 measurement read-outs, 4 automatic power-down,
// 10 pop-ups and the message box, 14 USB check, ...).
//
// Transient pictures save the running slots (save_events), stop them all
// but 10, 11 and 12 (stop_all_events) and bring them back afterwards
// (restore_events).  Only slots that the last save_events saved come back.
//
// Results: 0, or -1 for an id of 16 or more ("Maximum events reached.").
#pragma once

#include <cstddef>
#include <cstdint>

using EventCallback = void (*)();

// The record passed by address with every driver request; little-endian,
// 232 bytes, laid out as the driver expects (must match the driver).
struct EventTimerRecord {
    uint16_t state;             // 1 once the device is opened
    uint8_t reserved0[4];
    uint16_t fired[16];         // driver: non-zero when the slot expired since the last copy
    uint8_t reserved1[32];      // driver's own
    uint16_t oneshot[16];
    uint8_t reserved2[2];
    uint32_t period[16];        // in 10 ms ticks; milliseconds in the backup copy
    uint32_t callback[16];      // callback words; the host keeps the callbacks beside the record
};
static_assert(sizeof(EventTimerRecord) == 232);
static_assert(offsetof(EventTimerRecord, fired) == 6);
static_assert(offsetof(EventTimerRecord, oneshot) == 70);
static_assert(offsetof(EventTimerRecord, period) == 104);
static_assert(offsetof(EventTimerRecord, callback) == 168);

constexpr int EVENT_SLOTS = 16;

// Driver requests (must match the driver).
constexpr long EVENT_REQ_INIT = 1;
constexpr long EVENT_REQ_READ_FIRED = 3;
constexpr long EVENT_REQ_INIT2 = 4;
constexpr long event_req_start(int id) { return 5 + 2 * id; }
constexpr long event_req_stop(int id) { return 6 + 2 * id; }

[[nodiscard]] int open_event_device();
int start_event(int id, uint32_t period_ms, int oneshot, EventCallback callback);
int stop_event(int id);
void poll_events();
// The same for the slots whose bits are set in the mask only; the other
// slots' firings of this pass are dropped.
void poll_events_of(uint32_t slots);
void save_events();
void restore_events();
int stop_all_events();

// Read access for the status screens and tests.
const EventTimerRecord& event_record();
const EventTimerRecord& event_backup();
EventCallback event_callback(int id);
bool event_repeat_mark(int id);
