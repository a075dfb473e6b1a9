// point.h: the measurement point a measurement goes under, looked up below
// a node of the route tree or created there (a node with tree children
// takes none), and the failure boxes of the way there, whose return screen
// is the route tree.  The route tree's Enter and the save of a timed
// measurement in a survey (InsertEP2nodetree) go through it.
#pragma once

#include "db/measnode.h"

#include <cstdint>

namespace store_point {

constexpr int LINE_CHARS = 39;  // a line of the failure box

// The softid of the record the measurement on hand is in (the basic
// record for a type without a kind).
uint32_t softid_on_hand();
// "Measurement type <n> with sId 0x<softid>", at most 39 characters.
void kind_line(char (&out)[LINE_CHARS + 1]);
// "<text> <node id>", at most 39 characters.
void text_and_id(char (&out)[LINE_CHARS + 1], const char* t, int64_t id);
// A failure box that stays until a key; the route tree is its return screen.
void failure_box(const char* l1, const char* l2, const char* l3, const char* l4);
// The failure box of a point that was found but could not be read.
void lookup_failed(int64_t node_id);
// Creates the point of the softid under a node without tree children.
// true when the action goes on to look the point up.
[[nodiscard]] bool create_point(int64_t node_id, uint32_t softid, bool from_template, const MeasureNode* templ);

}  // namespace store_point

// Stores current_meas under the measurement node of its sensor type below
// parent (created when missing).  1 stored; 0 no node; -1 type refused.
[[nodiscard]] int32_t InsertEP2nodetree(int32_t type, int64_t node_id, MeasureNode templ);
