// timestamp.cpp: timestamp text both ways, in local time.
#include "db/timestamp.h"

#include "core/localtime.h"
#include "core/timeparse.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
// Converts between time_t and timestamp text in local time. Writing formats ordinary years
// directly and leaves the rest to strftime; reading is handed to the timeparse module.
int timestamp_verbose = 0;

// The years whose text is four digits wide: written here, others by strftime.
constexpr int FOUR_DIGIT_YEAR_MIN = 1000;
constexpr int FOUR_DIGIT_YEAR_MAX = 9999;
}  // namespace

void timestamp_reset() { timeparse_reset(); }

// buffer must hold TIMESTAMP_TEXT_SIZE bytes. It is emptied first, so after a -1 it is an empty
// string and can still be printed.
int convertTimestampToString(time_t t, char* buffer)
{
    if (timestamp_verbose > 1)
        printf("%s: entering %ld.\n", __func__, static_cast<long>(t));
    struct tm tm {};
    buffer[0] = 0;
    if (!localtime_r(&t, &tm))
        return -1;
    // tm_year counts from 1900 and tm_mon from 0: 108 and 0 mean January 2008.
    const int year = tm.tm_year + 1900;
    if (year >= FOUR_DIGIT_YEAR_MIN && year <= FOUR_DIGIT_YEAR_MAX) {
        // The fields strftime gives, each of its fixed width.
        (void)format_timestamp(buffer, TIMESTAMP_TEXT_SIZE, year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec);
    } else {
        char work[50] = {};
        if (strftime(work, sizeof work, TIMESTAMP_TEXT_FORMAT, &tm) == 0)
            return -1;
        // A text longer than the buffer, as a five-digit year can give, is cut at the end.
        memcpy(buffer, work, TIMESTAMP_TEXT_SIZE - 1);
        buffer[TIMESTAMP_TEXT_SIZE - 1] = 0;
    }
    if (timestamp_verbose > 1)
        printf("%s: exiting %s.\n", __func__, buffer);
    return 0;
}

int convertStringToTimestamp(time_t* t, const char* text)
{
    if (timestamp_verbose > 1)
        printf("%s: entering with timestamp string %s.\n", __func__, text ? text : "");
    // Parsed into a local first, so *t keeps its old value when the text is refused.
    time_t value = 0;
    if (timeparse_read(&value, text) != 0)
        return -1;
    *t = value;
    if (timestamp_verbose > 0)
        printf("converted string %s to timestamp %ld\n", text, static_cast<long>(value));
    if (timestamp_verbose > 1)
        printf("%s: exiting.\n", __func__);
    return 0;
}
