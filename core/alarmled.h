// alarmled.h: the key LED shows the result of an alarm check.
//
// The measurement store calls it with the level the alarm evaluation
// returned (store/alarm_check.h, AlarmResultLevel):
//   2 no alarm   the LED as it was
//   3 warning    orange
//   4 alert      blue at intensity 40
//   5 danger     red at intensity 40
//   other        off
#pragma once

#include <cstdint>

void SetAlarmLed(int32_t level);
