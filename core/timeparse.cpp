// timeparse.cpp: a local date-time text read back as seconds.
#include "core/timeparse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

// What localtime_r gave over a span of seconds: at both ends (and so, by
// the rule below, everywhere between) the local fields are the seconds
// plus offset, with the same daylight saving flag.
struct ZoneSpan {
    int64_t lo;
    int64_t hi;
    int64_t offset;  // local fields, read as UTC, less the seconds
    int isdst;
    bool used;
};

// A span grows by at most this much at a time: two ends this close with
// the same offset and flag have no change of the zone between them (no
// zone changes its offset and back within a day).
constexpr int64_t SPAN_STEP_S = 86400;
// The spans kept: a list's rows read a time of the measurement and dates
// of calibration, each in a span of its own.
constexpr int ZONE_SPANS = 4;
// Seconds beyond which a span is never kept (no sum overflows).
constexpr int64_t SPAN_LIMIT_S = int64_t{1} << 56;
// The TZ text of the zone the spans were learnt in, a longer one never kept.
constexpr size_t ZONE_TEXT_SIZE = 256;

// The zone offset (seconds east of UTC) that the last conversion of local
// fields found; the next conversion starts its search from it.  Beside it
// what localtime_r told of the zone, so that a conversion asks it again
// only for a time outside every span (a list of thousands of rows in a
// zone with daylight saving time asks it about once a day of rows), and
// the zone that held then: any change of TZ or of what tzset found drops
// the spans.
struct TimeParseState {
    int64_t offset_east;
    ZoneSpan spans[ZONE_SPANS];
    int next_span;  // the span replaced next
    bool zone_known;
    bool tz_set;
    char tz[ZONE_TEXT_SIZE];
    const char* names[2];
    long zone_west;
    int daylight_rule;
};
TimeParseState state{};

// Days from 1 January 1970 to the given day of the Gregorian calendar;
// a day of month past the month's end runs on into the next months.
int64_t days_from_civil(int64_t year, int64_t month0, int64_t mday)
{
    year += month0 / 12;
    month0 %= 12;
    if (month0 < 0) {
        month0 += 12;
        --year;
    }
    const int64_t y = month0 < 2 ? year - 1 : year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month0 + 10) % 12;  // March is 0
    const int64_t doy = (153 * mp + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (mday - 1);
}

// The calendar fields read as if they were UTC, in seconds since 1970.
int64_t fields_seconds(const struct tm& f, int sec)
{
    const int64_t days = days_from_civil(int64_t{f.tm_year} + 1900, f.tm_mon, f.tm_mday);
    return ((days * 24 + f.tm_hour) * 60 + f.tm_min) * 60 + sec;
}

// ---- The text --------------------------------------------------------------------------

// The white space of the C library's reading in the C locale.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A number field as strptime reads it: white space skipped, then at least
// one digit and at most width, a further digit only while the value times
// ten stays within to; a value outside from..to refuses the text.
const char* read_number(const char* p, int from, int to, int width, int* out)
{
    while (is_space(*p))
        ++p;
    if (*p < '0' || *p > '9')
        return nullptr;
    int value = 0;
    do {
        value = value * 10 + (*p++ - '0');
    } while (--width > 0 && value * 10 <= to && *p >= '0' && *p <= '9');
    if (value < from || value > to)
        return nullptr;
    *out = value;
    return p;
}

const char* read_char(const char* p, char c) { return p && *p == c ? p + 1 : nullptr; }

// The fields of "%Y-%m-%d %H:%M:%S" as strptime reads them (year 0 to
// 9999, month 1 to 12, day 1 to 31, hour 0 to 23, minute 0 to 59, second
// 0 to 61; the blank matches any run of white space, none too); the text
// after the seconds is not looked at.
bool read_fields(const char* text, struct tm* tm)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const char* p = read_number(text, 0, 9999, 4, &year);
    p = p ? read_char(p, '-') : nullptr;
    p = p ? read_number(p, 1, 12, 2, &month) : nullptr;
    p = p ? read_char(p, '-') : nullptr;
    p = p ? read_number(p, 1, 31, 2, &day) : nullptr;
    p = p ? read_number(p, 0, 23, 2, &hour) : nullptr;  // the blank: read_number skips white space
    p = p ? read_char(p, ':') : nullptr;
    p = p ? read_number(p, 0, 59, 2, &minute) : nullptr;
    p = p ? read_char(p, ':') : nullptr;
    p = p ? read_number(p, 0, 61, 2, &second) : nullptr;
    if (p == nullptr)
        return false;
    tm->tm_year = year - 1900;
    tm->tm_mon = month - 1;
    tm->tm_mday = day;
    tm->tm_hour = hour;
    tm->tm_min = minute;
    tm->tm_sec = second;
    return true;
}

// ---- The zone ---------------------------------------------------------------------------

// Drops the spans when the zone is not the one they were learnt in: what
// tzset found (the zone names, the offset and the daylight saving rule,
// looked at on every reading) or the TZ text (looked up only before the
// C library is asked, a lookup costing as much as the rest of a reading:
// localtime_r takes a new TZ only once tzset runs, which sets the names).
void check_zone(bool text_too)
{
    const bool rules_same = state.zone_known && state.names[0] == tzname[0] && state.names[1] == tzname[1] &&
        state.zone_west == timezone && state.daylight_rule == daylight;
    const char* tz = nullptr;
    if (rules_same && !text_too)
        return;
    tz = getenv("TZ");
    const bool same =
        rules_same && state.tz_set == (tz != nullptr) && (tz == nullptr || strncmp(tz, state.tz, sizeof state.tz) == 0);
    if (same)
        return;
    for (ZoneSpan& span : state.spans)
        span.used = false;
    state.next_span = 0;
    const bool keep = tz == nullptr || strlen(tz) < sizeof state.tz;
    state.zone_known = keep;
    state.tz_set = tz != nullptr;
    state.tz[0] = '\0';
    if (tz != nullptr && keep)
        memcpy(state.tz, tz, strlen(tz) + 1);
    state.names[0] = tzname[0];
    state.names[1] = tzname[1];
    state.zone_west = timezone;
    state.daylight_rule = daylight;
}

// What localtime_r gives for t: its fields as seconds and its flag.
struct LocalTime {
    int64_t local;
    int isdst;
    int sec;  // its seconds field
};

bool ask_localtime(int64_t t, LocalTime* out)
{
    check_zone(true);
    const time_t when = static_cast<time_t>(t);
    struct tm got {};
    if (static_cast<int64_t>(when) != t || !localtime_r(&when, &got))
        return false;
    out->local = fields_seconds(got, got.tm_sec);
    out->isdst = got.tm_isdst;
    out->sec = got.tm_sec;
    return true;
}

ZoneSpan* span_of(int64_t t)
{
    for (ZoneSpan& span : state.spans)
        if (span.used && span.lo <= t && t <= span.hi)
            return &span;
    return nullptr;
}

// A span that reaches t when its end moves by at most a step, with the
// same offset and flag there.
ZoneSpan* span_near(int64_t t, int64_t offset, int isdst)
{
    for (ZoneSpan& span : state.spans)
        if (span.used && span.offset == offset && span.isdst == isdst && t >= span.lo - SPAN_STEP_S &&
            t <= span.hi + SPAN_STEP_S)
            return &span;
    return nullptr;
}

// The fields of t in a span: the seconds field is the local seconds' own
// (a zone with leap seconds never has one inside a span: its offset
// differs on either side).
LocalTime in_span(int64_t t, const ZoneSpan& span)
{
    const int64_t local = t + span.offset;
    return LocalTime{local, span.isdst, static_cast<int>((local % 60 + 60) % 60)};
}

// What localtime_r said of t, kept: a span it extends, or one of its own.
void learn(int64_t t, const LocalTime& at)
{
    if (!state.zone_known || t < -SPAN_LIMIT_S || t > SPAN_LIMIT_S)
        return;
    const int64_t offset = at.local - t;
    if (ZoneSpan* span = span_near(t, offset, at.isdst)) {
        span->lo = std::min(span->lo, t);
        span->hi = std::max(span->hi, t);
        return;
    }
    state.spans[state.next_span] = ZoneSpan{t, t, offset, at.isdst, true};
    state.next_span = (state.next_span + 1) % ZONE_SPANS;
}

// The local fields of t as localtime_r gives them.  A time in a span is
// answered from it; a time within a step beyond a span's end first asks
// about the time a whole step beyond that end, so that the span takes in
// the next day of rows at once when the zone holds through it.
bool local_time_at(int64_t t, LocalTime* out)
{
    if (const ZoneSpan* span = span_of(t)) {
        *out = in_span(t, *span);
        return true;
    }
    if (state.zone_known && t >= -SPAN_LIMIT_S && t <= SPAN_LIMIT_S) {
        for (ZoneSpan& span : state.spans) {
            if (!span.used)
                continue;
            int64_t ahead = 0;
            if (t > span.hi && t <= span.hi + SPAN_STEP_S)
                ahead = span.hi + SPAN_STEP_S;
            else if (t < span.lo && t >= span.lo - SPAN_STEP_S)
                ahead = span.lo - SPAN_STEP_S;
            else
                continue;
            LocalTime there{};
            if (!ask_localtime(ahead, &there) || !span.used || there.local - ahead != span.offset ||
                there.isdst != span.isdst)
                break;
            span.lo = std::min(span.lo, ahead);
            span.hi = std::max(span.hi, ahead);
            *out = in_span(t, span);
            return true;
        }
    }
    if (!ask_localtime(t, out))
        return false;
    learn(t, *out);
    return true;
}

// Local calendar fields to seconds, as mktime does with tm_isdst -1, but
// without mktime's fresh look at the zone rules on every call: with TZ
// unset that reads the zone file again each time, which a list of
// thousands of rows cannot afford.  localtime_r keeps the rules it has
// loaded, and what it answered is kept too (local_time_at).  The search
// is mktime's own: start from the offset the last conversion found, step
// by the difference of the fields until they match; a time inside the
// skipped hour of spring, where the steps swing between two answers, is
// moved past the gap by its length, and a time of the repeated hour of
// autumn is the occurrence that the offset of the last conversion reaches
// first.
bool local_fields_to_seconds(const struct tm& f, time_t* out)
{
    const int sec_asked = f.tm_sec;
    const int sec = sec_asked < 0 ? 0 : sec_asked > 59 ? 59 : sec_asked;  // a minute of 60 s
    const int64_t wanted = fields_seconds(f, sec);
    check_zone(false);
    int64_t t = wanted - state.offset_east;
    int64_t two_back = t, one_back = t;  // the probes before this one
    bool dst_before = false;
    LocalTime got{};
    for (int probes = 6;; --probes) {
        if (!local_time_at(t, &got))
            return false;
        const int64_t diff = wanted - got.local;
        if (diff == 0)
            break;
        if (t == two_back && t != one_back && (got.isdst < 0 || dst_before)) {
            // Swinging across a skipped hour: the time the step leads to,
            // the one of daylight saving time, past the gap.
            t += diff;
            break;
        }
        if (probes == 1)
            return false;
        two_back = one_back;
        one_back = t;
        t += diff;
        dst_before = got.isdst != 0;
    }
    state.offset_east = wanted - t;
    if (sec_asked != got.sec)
        t += sec_asked - sec;
    const time_t result = static_cast<time_t>(t);
    if (static_cast<int64_t>(result) != t)
        return false;
    *out = result;
    return true;
}
}  // namespace

void timeparse_reset() { state = TimeParseState{}; }

int timeparse_read(time_t* t, const char* text)
{
    struct tm tm {};
    if (!text || !read_fields(text, &tm)) {
        printf("%s: could not parse date string %s\n", "convertStringToTimestamp", text ? text : "");
        return -1;
    }
    time_t value = 0;
    if (!local_fields_to_seconds(tm, &value))
        return -1;
    *t = value;
    return 0;
}
