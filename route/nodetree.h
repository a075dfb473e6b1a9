// nodetree.h: the route tree screen (menu 22) and its exception screen (23).
#pragma once

#include "db/measnode.h"

#include <cstdint>

// Shows the route tree; mode 1 browses, 0 picks the point for the
// measurement on hand.
int32_t NodeTree_CreateMenu(int32_t mode);
// Stores current_meas under the measurement node of its sensor type below
// parent (created when missing).  1 stored; 0 no node; -1 type refused.
int32_t InsertEP2nodetree(int32_t type, int32_t node_id, MeasureNode templ);
