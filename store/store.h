// store.h: the measurement store, the one road from a saved measurement
// or a chosen event to a row of the route database.
#pragma once

#include "db/events.h"
#include "db/measnode.h"

#include <cstdint>

extern EventLogRecord current_event;  // the event to store

// Stores the measurement that CurrentMeasurementType names under the
// point; checks its sensor type, writes the row, checks the alarms, sets
// the key LED and shows the outcome.  0 written; negative on failure.
[[nodiscard]] int32_t NodeTree_StoreMeasurementToNode(MeasureNode point);
// The same with the point's settings as the read of point found them in
// this key (MeasNode_GetMeasureNodeAndSettings), for the alarm check.
[[nodiscard]] int32_t NodeTree_StoreMeasurementToNode(MeasureNode point, const PointSettingsRead* settings);
// One tank test interval row: 0; -1 after "insert query failed." (then
// Store_LastWriteFull tells whether the memory was full).
[[nodiscard]] int32_t NodeTree_StoreQVKMeasurementToNode(MeasureNode point);
[[nodiscard]] int32_t NodeTree_StoreEventToNode(int64_t node_id);
[[nodiscard]] int32_t NodeTree_StoreMessage(int64_t node_id, int32_t message_id);

// Tank test interval rows of a node in the database in use.
double NodeTree_GetQvkIntervalMaxRMS(int64_t node_id);
double NodeTree_GetQvkIntervalTimespan(int64_t node_id);
double NodeTree_GetQvkIntervalRecords(int64_t node_id);
// Deletes the pending interval rows (node -1000): 0; -2.
[[nodiscard]] int32_t NodeTree_CleanQvkIntervalMeasurements();

// True when the last write of the store that failed found the memory
// full (SQLITE_FULL: no room left on the disk), so that its box says so.
bool Store_LastWriteFull();

// The measurement on hand goes under the survey's current point; outside
// a survey the route tree opens for the operator to pick the point.
void Measurement_StoreOrPickPoint();

// No event on hand, as at power-on.
void Store_Reset();
