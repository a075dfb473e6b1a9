// alarm_check.h: the alarm evaluation of a stored measurement.
//
// Every measurement the store writes under a measurement point is checked
// at once against the point's alarms (alarm_tables.h): the check walks the
// point's alarm headers (safe-zone headers first, then absolute, then
// relative), runs the safe-zone, absolute and relative checks of each, and
// answers with an AlarmResultLevel and, for an alarm, a title and a detail
// text for the alarm question box.
//
// Comparisons are made on integers: every threshold, limit or reference
// sum and every measured value is scaled to tenths of its unit (to
// thousandths on accelerometer points), converted into the unit the
// operator chose where that differs (inch per second instead of millimetre
// per second, Fahrenheit instead of Celsius), and cut toward zero; the
// comparisons are strict (equal is no alarm).  Values and thresholds go
// through the same conversion, so the outcome never depends on the unit
// shown.  The texts show the scaled numbers divided back, "%.1f".
//
// Quantities that the measurement kind does not have are passed as
// ALARM_NOT_MEASURED; an alarm watching such a quantity is not evaluated
// and its relative latest value is left as it was.
//
// A danger (safe zone left, absolute "Danger", relative danger step) ends
// the walk at the header where it is found.  Otherwise the recorded
// results decide, first match wins: an absolute "Warning" (level 3), a
// relative warning step (level 3), an absolute "Alert" (level 4); among
// headers that set the same result the last one gives the texts.
//
// Module state, overwritten by every check (the evaluation is not
// re-entrant): the result slots with their texts and the definitions of
// the header under evaluation; alarmAbsoluteItems is shared with the
// alarm list and the lubrication assistant.
#pragma once

#include "db/measnode.h"
#include "store/alarm_tables.h"

#include <cstdint>
#include <ctime>

// The outcome of one check (the key LED shows it).
enum AlarmResultLevel : int32_t {
    AlarmNone = 2,  // nothing triggered
    AlarmWarning = 3,  // an absolute "Warning" threshold or a relative warning step
    AlarmAlert = 4,  // an absolute "Alert" threshold
    AlarmDanger = 5,  // the safe zone left, an absolute "Danger" threshold or a relative danger step
};

constexpr float ALARM_NOT_MEASURED = -500.0f;  // a quantity the measurement kind does not have
// The texts are cut to 63 characters: the longest detail of a threshold
// ("Rel Speed Acceleration Increasing > -12345.6") shows whole.
constexpr int ALARM_TEXT_SIZE = 64;
constexpr int ALARM_HEADERS_MAX = 20;  // headers evaluated per point
constexpr int ALARM_ABSOLUTE_ITEMS = 3;  // absolute thresholds read per header
constexpr int ALARM_RELATIVE_ITEMS = 2;  // relative limits read per header

// The absolute thresholds last read (by a check, the alarm list or
// AlarmAbsolute_GetRmsItemsForNodeID).
extern AlarmAbsoluteItem alarmAbsoluteItems[ALARM_ABSOLUTE_ITEMS];

// The quantities of one measurement, in the units the screens store; one
// the measurement kind does not have is ALARM_NOT_MEASURED.  On a humidity
// point rms holds the relative humidity and peak the dry temperature; on
// an accelerometer point peak holds the real peak.
struct AlarmQuantities {
    float rms = ALARM_NOT_MEASURED;
    float peak = ALARM_NOT_MEASURED;  // the maximum RMS
    float crest = ALARM_NOT_MEASURED;
    float realpeak = ALARM_NOT_MEASURED;
    float speed = ALARM_NOT_MEASURED;
};

// How a point's values are compared (see the top of this file).
struct AlarmContext {
    int32_t coeff = 1;  // 100 on accelerometer points, else 1 (0 counts as 1)
    int32_t mms_flag = 1;  // velocities shown in mm/s, else in inch/s
    int32_t temp_flag = 0;  // a temperature point
    int32_t accelero_flag = 0;  // an accelerometer point
    int32_t celsius_flag = 1;  // temperatures shown in Celsius, else in Fahrenheit
};

// Where a check answers: the level, and the detail and title texts, each
// cut to size - 1 characters.
struct AlarmAnswer {
    AlarmResultLevel* level = nullptr;
    int32_t size = 0;
    char* detail = nullptr;
    char* title = nullptr;
};

// The check of the measurement just stored under a point.
struct AlarmPointCheck {
    int64_t node_id = 0;
    AlarmQuantities values;
    time_t time = 0;  // the measurement's, seconds since 1970
    AlarmAnswer answer;
    const char* path = nullptr;  // the route database
    // The point's settings as a read in the same key found them (the
    // store's look-up of the point, before its insert, which writes no
    // settings row); null, or for another point or file, or not usable:
    // the check reads them itself.
    const PointSettingsRead* settings = nullptr;
};

// Checks the measurement just stored under check.node_id against the
// point's alarms (the relative references are the point's measurements
// before check.time).  1 when an alarm was found (level 3, 4 or 5; detail
// and title set), 0 when none (level 2).  Clears the alarm flag of
// current_meas and the safe-zone flag after it; sets the safe-zone flag
// when a safe zone was left.
[[nodiscard]] int CheckTriggeredAlarmForNodeID(const AlarmPointCheck& check);

// The checks of one header of the point node_id, with the point's
// evaluation context; node_id and time are the relative check's alone.
struct AlarmHeaderCheck {
    const char* path = nullptr;
    int64_t node_id = 0;
    AlarmHeaderItem header{};
    AlarmContext context;
    AlarmQuantities values;
    time_t time = 0;
    AlarmAnswer answer;
};

// 1 when the header's safe zone was left (level 5; detail and title set),
// else 0.  A limit whose has-flag is 0 is not tested.
[[nodiscard]] int CheckSafeAlarm(const AlarmHeaderCheck& check);
// 1 when a "Danger" threshold was exceeded (level 5; texts set), else 0;
// records "Warning" and "Alert" thresholds exceeded in the result slots.
[[nodiscard]] int CheckAbsAlarm(const AlarmHeaderCheck& check);
// 1 when a danger step was exceeded (level 5; texts set), else 0; records
// warning steps in the relative warning slot.  Limits of the header with
// the same reference type share one look-up of the reference.  Afterwards, unless the
// header's last relative limit keeps a fixed reference (ReferenceValue),
// the measured value becomes the latest value of the point and header.
[[nodiscard]] int CheckRelativeAlarm(const AlarmHeaderCheck& check);

// The name of an AlarmQuantityCode: "RMS", "Max RMS", "Crest", "Value",
// "peak", "Dry", "Relative Humidity", "RMS Acceleration", "Peak
// Acceleration", "Crest Acceleration", "Speed Acceleration",
// "Temperature", "RPM", "MFL"; "Unknown" for other codes.
const char* AlarmCheck_GetQuantityName(int32_t code);
// The value a quantity code watches: 1 peak; 2 and 9 crest; 4 and 8
// realpeak; 10 speed; every other code rms.
float AlarmCheck_GetQuantityValue(int32_t code, const AlarmQuantities& values);

// Loads into alarmAbsoluteItems the absolute thresholds of the node's RMS
// headers (of several, the last one's): the number of entries, 0 to 3 (0
// when no header watches RMS).
[[nodiscard]] int AlarmAbsolute_GetRmsItemsForNodeID(int64_t node_id, const char* path);

// The result slots, their texts and the items last loaded as at power-on.
void AlarmCheck_Reset();
