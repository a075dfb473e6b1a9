// class_tables.h: the measurement table of each sensor type class.
//
// A stored measurement's table follows from the class of its sensor type
// code (softid & 0xF00, core/softid.h).  This table lists the classes that
// have a measurement table in the route database, with the table's name,
// the table module's counts of a point's rows, the units its values are
// shown and checked in, and how the class's codes name their sensor; the
// modules above (the survey, the alarm check and list, the relative
// alarms, the measurement kinds of store/kinds.h) look a class up here
// instead of switching over it.
#pragma once

#include <cstdint>
#include <ctime>

// The units of a class's values: plain numbers, a temperature (shown in
// the instrument's temperature unit), an acceleration (in its velocity
// unit, the thresholds kept a hundred times finer).
enum class ClassUnits : uint8_t { Plain, Temperature, Acceleration };

struct MeasClassTable {
    uint32_t softid_class;
    const char* table;
    bool reference_values;  // relative alarms read earlier values from it
    int (*scan)(int64_t node_id, const char* path);  // rows of the point
    int (*scan_younger)(int64_t node_id, time_t t, const char* path);  // rows later than t
    ClassUnits units;
    bool model_byte;  // the code's low byte names the sensor model (SensorModelByte)
};

// The table of a class; nullptr for a class without one.
const MeasClassTable* meas_class_table(uint32_t softid_class);
// The table of a sensor type code's class; nullptr for a class without one.
const MeasClassTable* meas_class_table_of_code(uint32_t softid);
