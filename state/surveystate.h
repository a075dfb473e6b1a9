// surveystate.h: the survey in progress, which the measurement screens,
// the measurement store and the data layer read.
//
// One record (SurveyState) holds the survey: the list walked, its kind,
// where the walk stands and the description of the point on hand.  The
// survey screen (route/survey) owns it; the store raises
// survey_item_increment_request after a measurement of the point on hand.
// The flags that other modules read keep their own names as references to
// the record's fields.  No survey runs until a survey list is walked; until
// then every flag is 0 and current_measure_node holds the point last
// chosen on the route tree.  survey_current_item and survey_last_list_id
// outlive a survey, so that the same list started again resumes there.
#pragma once

#include "db/measnode.h"
#include "db/survey.h"

#include <cstdint>

constexpr int SURVEY_LINES_MAX = 2000;
constexpr int SURVEY_DESCRIPTION_LINES_MAX = 10;
constexpr int SURVEY_DESCRIPTION_SIZE = 30;

struct SurveyState {
    int32_t survey_list_id = 0;  // lst_id of the list walked, set by the chooser
    int32_t survey_conditional = 0;  // 0 planned, 1 conditional (only due points)
    int32_t survey_active = 0;  // 1 while a survey runs
    int32_t tallowin_survey_active = 0;  // 1 on a lubrication point or while its assistant runs
    int32_t survey_item_increment_request = 0;  // raised by the store; the survey screen steps on
    int32_t survey_end_reached = 0;  // 1 while the end-of-survey screen is shown
    int32_t survey_count = 0;  // points of the survey
    int32_t survey_description_lines = -1;  // description lines of the point; -1 not loaded
    int32_t survey_current_item = 0;  // 0-based index of the point on hand
    int32_t survey_last_list_id = 0;  // the list of the previous survey of either kind
    SurveyItem survey_item{};  // the line of the point on hand
    // The ln_ids of the survey's points, in list order: a conditional
    // survey's due lines; a planned survey's lines while survey_lines_read
    // (read when a point is first wanted and again after the database may
    // have changed, see db_generation; a list that does not fit or has a
    // refused line is walked in the database instead).
    int32_t survey_lines[SURVEY_LINES_MAX] = {};
    int32_t survey_lines_read = 0;  // planned: 1 survey_lines holds the list, -1 it is walked, 0 not read
    int32_t survey_lines_count = 0;  // planned: the lines in survey_lines
    uint32_t survey_lines_generation = 0;  // db_generation when they were read
    char survey_descriptions[SURVEY_DESCRIPTION_LINES_MAX][SURVEY_DESCRIPTION_SIZE] = {};
};
extern SurveyState survey_state;

extern int32_t& survey_active;
extern int32_t& tallowin_survey_active;
extern int32_t& survey_item_increment_request;
extern MeasureNode current_measure_node;  // the point in use; its ready flag 1 after Enter opened a screen

// No survey, nothing walked before, no point in use.
void SurveyState_Reset();
