// db_seam.cpp: the neighbours' hooks and what they give until set.
#include "db/db_seam.h"

#include "board/board.h"

#include <cstdio>

namespace {

// Keeps one table of function pointers and the wrappers that call through it, so the table modules
// reach their neighbours without depending on them. A hook that is null is answered here with a
// default, so a caller need not test the pointers; an error message is then dropped. The table
// starts with its defaults, and db_neighbours_reset puts the same ones back.
int no_survey() { return 0; }
time_t not_loaded() { return 0; }

void board_clock_text(char* buffer, size_t size)
{
    time_t now = board_time();
    struct tm tm {};
    localtime_r(&now, &tm);
    // struct tm counts years from 1900 and months from 0, so March 2024 is held as 124 and 2.
    snprintf(buffer, size, "%d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
             tm.tm_min, tm.tm_sec);
}

}  // namespace

DbNeighbours db_neighbours = {no_survey, nullptr, not_loaded, not_loaded, board_clock_text};

void db_neighbours_reset() { db_neighbours = {no_survey, nullptr, not_loaded, not_loaded, board_clock_text}; }

int db_survey_active() { return db_neighbours.survey_active ? db_neighbours.survey_active() : 0; }

void db_log_error(const char* message)
{
    if (db_neighbours.log_error)
        (void)db_neighbours.log_error(message);
}

time_t db_calibration_date() { return db_neighbours.calibration_date ? db_neighbours.calibration_date() : 0; }
time_t db_calibration_due_date()
{
    return db_neighbours.calibration_due_date ? db_neighbours.calibration_due_date() : 0;
}

void db_time_stamp_text(char* buffer, size_t size)
{
    if (db_neighbours.time_stamp_text)
        db_neighbours.time_stamp_text(buffer, size);
    else
        board_clock_text(buffer, size);
}
