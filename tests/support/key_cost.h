// key_cost.h: the instructions a key stroke (a press and its release) costs
// on a screen of the whole program, for the key-cost benchmark
// (bench/key_cost.sh); never a test of its own.
//
// With QORDA_KEY_COST=DIR each row of the screen tour
// (tests/scenario/screen_tour_test.cpp) hands its run to key_cost_measure
// instead of checking its picture.  Its keys and settings after its picture
// are left out (they belong to later rows).  That picks the stroke pair: the
// first of Down/Up, Up/Down, Right/Left, Left/Right whose first key changes
// the picture and whose strokes, one of each in turn, leave the row's
// structure on show after every one (runs with the layout record); then it
// runs the program under callgrind on a copy of the row's root, once with
// the strokes and once without, to the same board time, and writes
// DIR/<row index>.txt, a line each: the row's name, the pair or key and the
// instructions a stroke (the difference over the strokes).  Where no pair
// changes the picture, the first that keeps it on show is measured and the
// line says "ignored"; where the strokes cost less than none (a key that
// pauses the screen's own work), it says "pauses", and a second line
// "key handling, pauses" gives the same strokes with callgrind counting
// only the main loop's reading and serving of key records (with and
// without them, over the strokes): the key's own cost, without the work it
// holds back or starts for later.  QORDA_KEY_COST_HANDLING gives every
// pair row that line ("key handling, check"), to set the two ways of
// counting side by side.  Every row has one stroke of each key the screen
// goes on by (the row's way on; else Enter, Down along the information
// pages) measured too, soon after the row's picture, against the same run
// with that stroke due only after its end, both ended just after the
// stroke was handled: "one stroke, way on" where a pair keeps the screen
// on show, "one stroke, leaves" where none does, "one stroke, ignored"
// where the pair is ignored.  A pausing row has a line of the pair's first
// key too ("one stroke, pauses"), and a row
// whose screen is gone by the press says "one stroke, gone" with no number;
// a stroke that changes no picture within a second says so (its key may
// act after the runs end: a farewell, a recording that holds keys back).
// The program's exit (its handlers and the statics' destructors) is not
// counted: what it undoes differs between two runs by more than a stroke.
// QORDA_KEY_COST_STROKES sets the number of strokes (40);
// QORDA_KEY_COST_KEEP keeps each run's profile as DIR/<row index>-<run>.callgrind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/instrument_run.h"

// True when the environment asks for the key cost (QORDA_KEY_COST).
bool key_cost_asked();
// Measures the screen the run reaches by at_s (its root as the run would
// start on it, the root itself left as it was) and writes the row's line;
// a run of the program that fails fails the calling test.
// way_on: the keys the screen goes on by on its road (Save on a held
// reading, Enter and F1 in the route tree opened to store), each measured
// by one stroke; none given: the one of its structure (Enter for most).
void key_cost_measure(int index, const std::string& name, const InstrumentRun& run, double at_s, uint16_t structure,
                      const std::vector<std::string>& way_on = {});
