// event.cpp: the timer service over "/dev/qordaevent".
#include "core/event.h"

#include "board/board.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

EventTimerRecord events;
EventTimerRecord eventBackup;
// The callbacks themselves: a host pointer does not fit the record's
// 32-bit callback words, which hold only a non-zero mark.
EventCallback event_callbacks[EVENT_SLOTS];
EventCallback backup_callbacks[EVENT_SLOTS];
uint8_t eventRepeatMarks[EVENT_SLOTS];
uint16_t saved_slots;  // bit per slot copied by the last save_events
int event_fd = -1;

// Slots that live through stop_all_events: the pop-up slot, the playback
// watcher and the route list's playback-end watcher.
bool kept_slot(int id) { return id == EVENT_POPUP || id == EVENT_PLAYBACK || id == EVENT_PLAYBACK_WATCH; }

void request(long req) { (void)board_ioctl(event_fd, req, &events); }

int refuse_id()
{
    fprintf(stderr, "Maximum events reached.\n");
    return -1;
}

}  // namespace

int open_event_device()
{
    events.state = 1;
    event_fd = board_open("/dev/qordaevent", O_RDWR | O_DSYNC);
    if (event_fd < 0) {
        int err = errno;
        printf("Error opening qordaevent device.\n");
        fprintf(stderr, "/dev/qordaevent: %s\n", strerror(err));
        return -1;
    }
    for (int i = 0; i < EVENT_SLOTS; ++i) {
        events.fired[i] = 0;
        events.period[i] = 0;
        events.callback[i] = 0;
        event_callbacks[i] = nullptr;
        eventRepeatMarks[i] = 0;
    }
    request(EVENT_REQ_INIT);
    request(EVENT_REQ_INIT2);
    return 0;
}

int start_event(int id, uint32_t period_ms, int oneshot, EventCallback callback)
{
    if (id < 0 || id >= EVENT_SLOTS)
        return refuse_id();
    events.fired[id] = 0;
    events.oneshot[id] = static_cast<uint16_t>(oneshot);
    events.period[id] = period_ms / 10;
    events.callback[id] = callback ? 1u : 0u;
    event_callbacks[id] = callback;
    if (oneshot == 0)
        eventRepeatMarks[id] = 1;
    request(event_req_start(id));
    return 0;
}

int stop_event(int id)
{
    if (id < 0 || id >= EVENT_SLOTS)
        return refuse_id();
    events.fired[id] = 0;
    eventRepeatMarks[id] = 0;
    request(event_req_stop(id));
    return 0;
}

void poll_events()
{
    request(EVENT_REQ_READ_FIRED);
    // A callback may start or stop slots; a slot it stops (or restarts) has
    // its fired flag cleared and is not called in this pass.
    for (int i = 0; i < EVENT_SLOTS; ++i)
        if (events.fired[i] && event_callbacks[i])
            event_callbacks[i]();
}

void poll_events_of(uint32_t slots)
{
    request(EVENT_REQ_READ_FIRED);
    for (int i = 0; i < EVENT_SLOTS; ++i)
        if ((slots & (1u << i)) && events.fired[i] && event_callbacks[i])
            event_callbacks[i]();
}

void save_events()
{
    request(EVENT_REQ_READ_FIRED);
    saved_slots = 0;
    for (int i = 0; i < EVENT_SLOTS; ++i) {
        if (eventRepeatMarks[i] != 1 || i == 10 || events.oneshot[i] != 0)
            continue;
        eventBackup.fired[i] = events.fired[i];
        eventBackup.oneshot[i] = events.oneshot[i];
        eventBackup.period[i] = events.period[i] * 10;
        eventBackup.callback[i] = events.callback[i];
        backup_callbacks[i] = event_callbacks[i];
        saved_slots = static_cast<uint16_t>(saved_slots | (1u << i));
    }
}

void restore_events()
{
    // Only what the last save holds comes back: a slot first started after
    // the save has nothing in the backup to restart from.
    for (int i = 0; i < EVENT_SLOTS; ++i)
        if (eventRepeatMarks[i] == 1 && i != 10 && (saved_slots & (1u << i)))
            (void)start_event(i, eventBackup.period[i], eventBackup.oneshot[i], backup_callbacks[i]);
}

int stop_all_events()
{
    for (int i = 0; i < EVENT_SLOTS; ++i)
        if (!kept_slot(i))
            request(event_req_stop(i));
    return 0;
}

const EventTimerRecord& event_record() { return events; }
const EventTimerRecord& event_backup() { return eventBackup; }
EventCallback event_callback(int id) { return id >= 0 && id < EVENT_SLOTS ? event_callbacks[id] : nullptr; }
bool event_repeat_mark(int id) { return id >= 0 && id < EVENT_SLOTS && eventRepeatMarks[id] == 1; }

void Events_Reset()
{
    if (event_fd >= 0)
        (void)board_close(event_fd);
    event_fd = -1;
    events = EventTimerRecord{};
    eventBackup = EventTimerRecord{};
    for (int i = 0; i < EVENT_SLOTS; ++i) {
        event_callbacks[i] = backup_callbacks[i] = nullptr;
        eventRepeatMarks[i] = 0;
    }
    saved_slots = 0;
}
