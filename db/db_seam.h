// db_seam.h: what the route database reads of its neighbours.
//
// The table modules need a few values that other parts of the system own:
// whether a survey runs (survey mode), the error log of failed writes (core),
// the instrument's calibration dates (the calibration block of the EEPROM)
// and the clock's current time text.  Each is reached through one hook that
// its owner sets when it starts; until then the hook gives what is true of
// an instrument without that part: no survey runs, no error log is kept,
// the calibration dates are 0 (not loaded), and the time is the board's
// wall clock.
#pragma once

#include <cstddef>
#include <ctime>

struct DbNeighbours {
    int (*survey_active)();  // 1 while a survey runs
    int (*log_error)(const char* message);  // appends a failed statement to the error log
    time_t (*calibration_date)();  // last calibration of the instrument
    time_t (*calibration_due_date)();  // calibration due date
    void (*time_stamp_text)(char* buffer, size_t size);  // now, "%d-%02d-%02d %02d:%02d:%02d"
};
extern DbNeighbours db_neighbours;
// The neighbours as before the program wires its own: no survey, no log, no
// calibration dates, the board clock's time stamps.
void db_neighbours_reset();

int db_survey_active();
void db_log_error(const char* message);
time_t db_calibration_date();
time_t db_calibration_due_date();
void db_time_stamp_text(char* buffer, size_t size);
