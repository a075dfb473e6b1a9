// surveystate.cpp: the survey flags.
#include "route/surveystate.h"

int survey_active = 0;
int tallowin_survey_active = 0;
int survey_item_increment_request = 0;
MeasureNode current_measure_node{};
