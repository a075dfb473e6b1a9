// timestamp.h: the text form of every date and time the databases hold.
//
// Times are seconds of calendar time; the databases hold them as
// "%Y-%m-%d %H:%M:%S" in local time (19 characters).  Every field has a
// fixed width, so two such texts compare as texts in the order of their
// times; the table modules rely on that in statements such as
// "mes_datetime>'%s'".  Both directions use the system's local zone and its
// daylight saving rules, and give what localtime_r and mktime give; a text
// in the repeated hour at the end of daylight saving time reads back as the
// occurrence with the offset of the text read before it when that one fits
// (its first occurrence after a summer time), as mktime reads it.  Reading
// does not look at the zone file again: a change of TZ takes effect at the
// next tzset().  The reading is core/timeparse's, which the clock's
// timestamp of core/localtime shares.
#pragma once

#include <ctime>

constexpr int TIMESTAMP_TEXT_SIZE = 20;  // 19 characters and the terminator

// Writes the text of t into buffer (at least TIMESTAMP_TEXT_SIZE bytes).
// 0; -1 when t has no local calendar form (the buffer is then empty).
[[nodiscard]] int convertTimestampToString(time_t t, char* buffer);
// Parses text; fields may be shorter than their width ("2008-01-01 0:0:2"),
// the blank matches any run of white space and text after the seconds is
// ignored.  0 and *t set; -1 and *t untouched when the text does not parse
// (after "convertStringToTimestamp: could not parse date string %s\n") or
// names a time that has no value in seconds.
[[nodiscard]] int convertStringToTimestamp(time_t* t, const char* text);
// Forgets the zone offset that the last read found.
void timestamp_reset();
