// surveystate.cpp: the survey record.
#include "state/surveystate.h"

// Defines the survey record and its named references; the reset assigns into the existing objects,
// so the references stay bound.
SurveyState survey_state;
int32_t& survey_active = survey_state.survey_active;
int32_t& tallowin_survey_active = survey_state.tallowin_survey_active;
int32_t& survey_item_increment_request = survey_state.survey_item_increment_request;
MeasureNode current_measure_node{};

void SurveyState_Reset()
{
    survey_state = SurveyState{};
    current_measure_node = MeasureNode{};
}
