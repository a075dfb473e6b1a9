// kinds.h: the measurement kinds, one record each.
//
// A kind (MeasurementType, state/measurement.h) names the record on hand
// that a save has filled and everything the route work does with it: how
// the store writes it and what it refuses it with, the screen the operator
// comes back to, whether it is checked against the point's alarms and with
// which quantities, the tank test node a point of the kind hangs under in
// the route tree, the kind of the basic record a timed kind's save stores
// beside it in a survey, and whether a position without a point of the
// record's code gets one.  The saves, the store and the route tree look a
// kind up here instead of switching over it.  Event, which is no
// measurement, has no record here.  (What the measurement list does with
// the stored rows of each sensor type class is the list's own table,
// route/measlist.cpp; the tables of the classes are db/class_tables.h.)
#pragma once

#include "gui/navigation.h"
#include "state/measurement.h"
#include "store/alarm_check.h"

#include <cstdint>
#include <ctime>

struct MeasurementKind {
    MeasurementType type = Event;
    uint32_t (*softid)() = nullptr;  // the record on hand's sensor type code
    time_t (*datetime)() = nullptr;  // and its time
    int (*insert)(int64_t node_id) = nullptr;  // the record written for the point: 0 written
    const char* insert_failure_line = nullptr;
    MenuId return_menu = 0;  // after a store outside a survey
    bool return_in_survey = false;  // the same in a survey (else the survey screen)
    bool lubrication = false;  // the lubrication assistant stores this kind
    bool marks_alarm = false;  // an alarm is kept in the record's alarm flag
    bool popup_refusal = false;  // a wrong point: the pop-up, else the message box
    const char* refusal_line = nullptr;  // the refusal's diagnostic line
    AlarmQuantities (*alarm_values)() = nullptr;  // null: not checked against alarms
    bool survey_step = false;  // a store without alarms asks for the survey's next line
    int32_t tank_node_key = 0;  // 0, or the node key a point of the kind hangs under
    const char* no_tank_node_line = nullptr;  // a tree node without that child
    const char* wrong_tank_node_line = nullptr;  // the other tank test node
    bool raises_probe_code = false;  // the smart probes' codes raised by 100 for the point
    MeasurementType basic = Event;  // a timed kind: the kind of its basic record, else Event
    bool creates_point = false;  // a position without a point of the code gets one
};

// The kind's record; nullptr for Event and a type without one.
const MeasurementKind* measurement_kind(MeasurementType type);
