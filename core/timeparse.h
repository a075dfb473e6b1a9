// timeparse.h: a local date-time text read back as seconds, the one
// reading that the clock's timestamp (core/localtime) and the row loaders
// of the databases (db/timestamp) share.
//
// The text is "%Y-%m-%d %H:%M:%S" in local time; fields may be shorter
// than their width ("2008-01-01 0:0:2"), the blank matches any run of white
// space and text after the seconds is ignored.  The fields are read as
// mktime reads them with daylight saving unknown, and the zone file is not
// looked at again: a change of TZ takes effect at the next tzset().  A
// text in the repeated hour at the end of daylight saving time reads back
// as the occurrence with the offset of the text read before it when that
// one fits (its first occurrence after a summer time), as mktime reads it.
//
// State: the zone offset that the last read found (TimeParseState); the
// next read starts its search from it.
#pragma once

#include <ctime>

// The form of every timestamp text, written and read (must match the
// texts the PC application writes into the databases).
constexpr const char* TIMESTAMP_TEXT_FORMAT = "%Y-%m-%d %H:%M:%S";

// 0 and *t set; -1 and *t untouched when the text does not parse (after
// "convertStringToTimestamp: could not parse date string %s\n") or names a
// time that has no value in seconds.
[[nodiscard]] int timeparse_read(time_t* t, const char* text);
// Forgets the zone offset that the last read found.
void timeparse_reset();
