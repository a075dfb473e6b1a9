// timestamp.cpp: timestamp text both ways, in local time.
#include "db/timestamp.h"

#include <cstdio>
#include <cstring>

namespace {
int timestamp_verbose = 0;
constexpr const char* TIMESTAMP_FORMAT = "%Y-%m-%d %H:%M:%S";
}  // namespace

int convertTimestampToString(time_t t, char* buffer)
{
    if (timestamp_verbose > 1)
        printf("%s: entering %ld.\n", __func__, static_cast<long>(t));
    struct tm tm {};
    buffer[0] = 0;
    if (!localtime_r(&t, &tm))
        return -1;
    char work[50] = {};
    if (strftime(work, sizeof work, TIMESTAMP_FORMAT, &tm) == 0)
        return -1;
    memcpy(buffer, work, TIMESTAMP_TEXT_SIZE - 1);
    buffer[TIMESTAMP_TEXT_SIZE - 1] = 0;
    if (timestamp_verbose > 1)
        printf("%s: exiting %s.\n", __func__, buffer);
    return 0;
}

int convertStringToTimestamp(time_t* t, const char* text)
{
    if (timestamp_verbose > 1)
        printf("%s: entering with timestamp string %s.\n", __func__, text ? text : "");
    struct tm tm {};
    if (!text || !strptime(text, TIMESTAMP_FORMAT, &tm)) {
        printf("%s: could not parse date string %s\n", "convertStringToTimestamp", text ? text : "");
        return -1;
    }
    tm.tm_isdst = -1;
    // mktime answers -1 both for an error and for 23:59:59 on 31 December
    // 1969 in UTC; a normalised tm_wday tells the two apart.
    tm.tm_wday = -1;
    time_t value = mktime(&tm);
    if (value == static_cast<time_t>(-1) && tm.tm_wday == -1)
        return -1;
    *t = value;
    if (timestamp_verbose > 0)
        printf("converted string %s to timestamp %ld\n", text, static_cast<long>(value));
    if (timestamp_verbose > 1)
        printf("%s: exiting.\n", __func__);
    return 0;
}
