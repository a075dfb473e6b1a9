// surveystate.h: the flags of the survey in progress that the measurement
// screens and the measurement store read.
//
// No survey runs until a survey list is walked; until then every flag is 0
// and current_measure_node holds the point last chosen on the route tree.
#pragma once

#include "db/measnode.h"

#include <cstdint>

extern int survey_active;  // 1 while a survey runs
extern int tallowin_survey_active;  // 1 while the lubrication assistant runs inside a survey
extern int survey_item_increment_request;  // raised by the store; the survey screen steps on
extern MeasureNode current_measure_node;  // the point in use
