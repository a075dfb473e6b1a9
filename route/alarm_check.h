// alarm_check.h: the alarm evaluation of a stored measurement.
#pragma once

#include <cstdint>

// The outcome of one check (the key LED shows it).
enum AlarmResultLevel : int32_t {
    AlarmNone = 2,      // nothing triggered
    AlarmWarning = 3,   // an absolute "Warning" threshold or a relative warning step
    AlarmAlert = 4,     // an absolute "Alert" threshold
    AlarmDanger = 5,    // the safe zone left, an absolute "Danger" threshold or a relative danger step
};

// Checks the measurement just stored under node_id against the point's
// alarms.  1 when an alarm was found (level 3, 4 or 5; detail and title
// set, each at most size - 1 characters), 0 when none (level 2).
int CheckTriggeredAlarmForNodeID(int32_t node_id, float rms, float peak, float crest, float realpeak, float speed,
                                 int32_t time, AlarmResultLevel* level, int32_t size, char* detail, char* title,
                                 const char* path);
