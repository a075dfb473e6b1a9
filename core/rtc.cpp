// rtc.cpp: the real-time clock client.
#include "core/rtc.h"

#include "board/board.h"
#include "core/syserr.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

// Talks to the clock through one descriptor that all calls share, opened by rtc_open and set to -1
// by rtc_close. The getters and setters each fetch the whole time record; a setter changes its own
// fields in that copy and sends it back. Failures print an error text and pass the negative result
// up, so callers must check it before using any output.
int fd_rtc = -1;
// Level 1 traces the entry to get_time; level 2 also prints the values read and stored.
int rtc_debug = 0;

int32_t within(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// One request; a closed device answers -1 with EBADF.
int request(long req, void* rec)
{
    // Setting errno gives the callers' error report a cause, as a failed system call would.
    if (fd_rtc < 0) {
        errno = EBADF;
        return -1;
    }
    return board_ioctl(fd_rtc, req, rec);
}

}  // namespace

int rtc_open()
{
    // Replaces the stored descriptor, so close an open clock first. After a failed open it is
    // negative, and request refuses everything.
    fd_rtc = board_open("/dev/zelm_ds1306", O_RDWR);
    if (fd_rtc < 0) {
        print_system_error("Error opening ds1306 device.\n");
        return -1;
    }
    return 0;
}

int rtc_close()
{
    if (fd_rtc >= 0)
        (void)board_close(fd_rtc);
    // Marks the client closed, so a second rtc_close closes nothing and a reused descriptor number
    // is never sent a clock request.
    fd_rtc = -1;
    return 0;
}

int get_time(int32_t* hours, int32_t* minutes, int32_t* seconds)
{
    if (rtc_debug >= 1)
        printf("%s() entering\n", __func__);
    RtcTimeRecord rec{};
    // On failure the three outputs are left untouched. On success values that are too large are
    // lowered, so an hour of 24 comes back as 23.
    int rc = request(RTC_READ_TIME, &rec);
    if (rc < 0) {
        print_system_error("Unable to retrieve ds1306 time information.\n");
        return rc;
    }
    *hours = rec.hours > 23 ? 23 : rec.hours;
    *minutes = rec.minutes > 59 ? 59 : rec.minutes;
    *seconds = rec.seconds > 59 ? 59 : rec.seconds;
    if (rtc_debug >= 2)
        printf("time = %02d:%02d:%02d\n", *hours, *minutes, *seconds);
    return 0;
}

int set_time(int32_t hours, int32_t minutes)
{
    // Out-of-range input is bounded, not refused: 25 hours and -3 minutes are stored as 23:00.
    hours = within(hours, 0, 23);
    minutes = within(minutes, 0, 59);
    RtcTimeRecord rec{};
    // The read supplies the seconds, the date and the driver's words that the write sends back. If
    // it fails, nothing is written, since the empty record would overwrite them with zeros.
    int rc = request(RTC_READ_TIME, &rec);
    if (rc < 0) {
        print_system_error("Unable to retrieve ds1306 time information.\n");
        return rc;
    }
    if (rtc_debug >= 2)
        printf("ds1306 fetched time = %02d:%02d:%02d\n", rec.hours, rec.minutes, rec.seconds);
    rec.hours = hours;
    rec.minutes = minutes;
    if (rtc_debug >= 2)
        printf("ds1306 storing time = %02d:%02d:%02d\n", rec.hours, rec.minutes, rec.seconds);
    rc = request(RTC_WRITE_TIME, &rec);
    if (rc < 0) {
        print_system_error("Unable to set ds1306 time.\n");
        return rc;
    }
    return 0;
}

// Unlike get_time, hands the fields on exactly as the driver gave them, without bounding them. The
// outputs are untouched on failure.
int get_date(int32_t* day, int32_t* month, int32_t* year)
{
    RtcTimeRecord rec{};
    int rc = request(RTC_READ_TIME, &rec);
    if (rc < 0) {
        print_system_error("Unable to retrieve ds1306 time information.\n");
        return rc;
    }
    *day = rec.day;
    *month = rec.month;
    *year = rec.year;
    if (rtc_debug >= 2)
        printf("date = %02d/%02d/%d\n", *day, *month, *year);
    return 0;
}

int set_date(int32_t day, int32_t month, int32_t year)
{
    // The day is bounded without regard to the month, so 31 April passes; the caller must supply a
    // day that exists. The year is not bounded at all.
    day = within(day, 1, 31);
    month = within(month, 1, 12);
    RtcTimeRecord rec{};
    // Fetched first so that the time of day survives the write of a new date.
    int rc = request(RTC_READ_TIME, &rec);
    if (rc < 0) {
        print_system_error("Unable to retrieve ds1306 date information.\n");
        return rc;
    }
    if (rtc_debug >= 2)
        printf("ds1306 fetched date %02d/%02d/%02d\n", rec.day, rec.month, rec.year);
    rec.day = day;
    rec.month = month;
    rec.year = year;
    if (rtc_debug >= 2)
        printf("ds1306 storing date %02d/%02d/%02d\n", rec.day, rec.month, rec.year);
    rc = request(RTC_WRITE_TIME, &rec);
    if (rc < 0) {
        print_system_error("Unable to set ds1306 date.\n");
        rtc_print_status(rc);
        return rc;
    }
    return 0;
}

void rtc_print_status(int status)
{
    switch (status) {
    case 0: printf("present and working.\n"); break;
    case -200: printf("locked.\n"); break;
    case -201: printf("unlocked.\n"); break;
    case -202: printf("sensor not present.\n"); break;
    case -203: printf("could not attach ssp handle.\n"); break;
    default: printf("unknown error (code = %d).\n", status); break;
    }
}

void rtc_print_day(int day)
{
    static const char* const names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    // Days count from 1 for monday, so 7 is sunday and 0 prints "unknown day". No newline is
    // added; the caller ends the line.
    printf("%s", day >= 1 && day <= 7 ? names[day - 1] : "unknown day");
}

int rtc_print_properties()
{
    RtcProperties p{};
    int rc = request(RTC_GET_PROPERTIES, &p);
    if (rc < 0) {
        print_system_error("Unable to retrieve ds1306 properties information.\n");
        return rc;
    }
    printf("transfers\t= %d\n", static_cast<int>(p.transfers));
    printf("busy access\t= %d\n", static_cast<int>(p.busy_access));
    // A version of 105 prints as 1.05.
    printf("driver version\t= %d.%02d\n", p.version / 100, p.version % 100);
    printf("status\t\t= ");
    rtc_print_status(p.status);
    // The month counts from 0 and the year from 1900, as in struct tm: 5 and 121 print as 06 and
    // 2021.
    printf("time\t\t= %02d:%02d:%02d %02d/%02d/%04d ", p.tm_hour, p.tm_min, p.tm_sec, p.tm_mday, p.tm_mon + 1,
           p.tm_year + 1900);
    rtc_print_day(p.tm_wday);
    printf("\n");
    printf("alarm0\t\t= %02d:%02d:%02d ", p.alarm0[2], p.alarm0[1], p.alarm0[0]);
    rtc_print_day(p.alarm0[3]);
    printf("\n");
    printf("alarm1\t\t= %02d:%02d:%02d ", p.alarm1[2], p.alarm1[1], p.alarm1[0]);
    rtc_print_day(p.alarm1[3]);
    printf("\n");
    return 0;
}

int rtc_print_time()
{
    int32_t h = 0, m = 0, s = 0, d = 0, mo = 0, y = 0;
    int rc = get_time(&h, &m, &s);
    // The date is asked for only once the time was read, and the line is printed only if both
    // succeeded; otherwise the first failing result is returned.
    if (rc == 0)
        rc = get_date(&d, &mo, &y);
    if (rc == 0)
        printf("%02d:%02d:%02d %02d/%02d/%04d\n", h, m, s, d, mo, y);
    return rc;
}
