// lubelog.cpp: the lubrication log and the test input.
#include "route/lubelog.h"

#include "board/board.h"
#include "core/logfile.h"
#include "db/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Keeps the two files of a lubrication process, a log that is written and an optional input of
// test levels, in one shared lube_files. LubeLog_Open comes first, LubeLog then writes a line per
// call, and LubeLog_Close ends the process. A closed file is marked by -1 or null, which the other
// functions test, so callers need not check whether opening succeeded.
LubeFiles lube_files;

namespace {

constexpr int LINE_NUMBER_MAX = 9999;  // the console's four digits

void close_test_input()
{
    if (!lube_files.test_input)
        return;
    fclose(lube_files.test_input);
    lube_files.test_input = nullptr;
    printf("close %s\n", LUBE_TEST_INPUT_FILE);
}

void open_test_input()
{
    if (access(board_path(LUBE_TEST_MARKER_FILE).c_str(), F_OK) != 0)
        return;
    const std::string path = board_path(LUBE_TEST_INPUT_FILE);
    if (access(path.c_str(), F_OK) != 0)
        return;
    FILE* fp = fopen(path.c_str(), "r");
    if (!fp) {
        printf("ERROR when open %s\n", LUBE_TEST_INPUT_FILE);
        return;
    }
    // Reading one character tells an empty file from a usable one; the rewind below gives that
    // character back to the first line read.
    if (fgetc(fp) == EOF) {
        fclose(fp);
        printf("EMPTY %s\n", LUBE_TEST_INPUT_FILE);
        return;
    }
    rewind(fp);
    printf("open %s\n", LUBE_TEST_INPUT_FILE);
    lube_files.test_input = fp;
}

}  // namespace

// Closes without writing the close line, unlike LubeLog_Close.
void LubeFiles_Reset()
{
    if (lube_files.log >= 0)
        (void)board_close(lube_files.log);
    lube_files.log = -1;
    if (lube_files.test_input)
        fclose(lube_files.test_input);
    lube_files.test_input = nullptr;
}

void LubeLog(int line, const char* format, ...)
{
    // Without an open log the console echo is left out too.
    if (lube_files.log < 0)
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // One write and one sync a line: a cut leaves whole lines but possibly
    // the last.
    // "<line>: <text>\r\n" in the log, "!! <line, 4 digits>: <text>\n" on
    // the console.
    const size_t text_length = strlen(text);
    char record[2100];
    const size_t prefix = static_cast<size_t>(numtext_int(record, sizeof record, line));
    const size_t length = std::min(prefix + 2 + text_length + 2, sizeof record - 1);
    const char* tail[] = {": ", text, "\r\n"};
    size_t at = prefix;
    for (const char* part : tail)
        for (const char* c = part; *c != '\0' && at < length; ++c)
            record[at++] = *c;
    record[length] = '\0';
    if (logfile_append(lube_files.log, record, length) != 0)
        printf("%s: could not write the lubrication log\n", __func__);
    // The digit loop below yields exactly four digits of a non-negative number, so other values go
    // through printf.
    if (line < 0 || line > LINE_NUMBER_MAX) {
        printf("!! %04d: %s\n", line, text);
        return;
    }
    char number[5];
    // Fills from the right: 433 gives 3, 3, 4 and then 0, "0433".
    for (int i = 3, v = line; i >= 0; --i, v /= 10)
        number[i] = static_cast<char>('0' + v % 10);
    number[4] = '\0';
    NumLine out;
    numline_text(&out, "!! ");
    numline_text(&out, number);
    numline_text(&out, ": ");
    numline_text(&out, text);
    numline_text(&out, "\n");
    numline_print(&out);
}

void LubeLog_Open()
{
    // Closes files left from an earlier process, so that no handle is lost.
    LubeFiles_Reset();
    lube_files.log = logfile_open(LUBE_LOG_FILE);
    open_test_input();
}

void LubeLog_Close()
{
    // Stands before the log test, so the input is closed even when the log never opened.
    close_test_input();
    if (lube_files.log < 0)
        return;
    LubeLog(433, "close log file\r\n");
    (void)board_close(lube_files.log);
    lube_files.log = -1;
}

bool lube_test_input_open() { return lube_files.test_input != nullptr; }

bool lube_test_input_line(char* line, size_t size)
{
    if (!lube_files.test_input || size == 0)
        return false;
    // A longer line is continued by the next call.
    char buffer[1025];
    if (!fgets(buffer, sizeof buffer, lube_files.test_input))
        return false;
    snprintf(line, size, "%s", buffer);
    return true;
}

bool lube_test_input_level(const char* line, bool step1, float* mmin, float* level)
{
    // Parsed into locals first, so a rejected line leaves the caller's values untouched. "12.5,30"
    // gives Mmin 12.5 and level 30 at step 1, but level 12.5 at other steps.
    float first = 0.0f, second = 0.0f;
    if (step1) {
        if (sscanf(line, "%f,%f", &first, &second) != 2 || !std::isfinite(first) || !std::isfinite(second))
            return false;
        *mmin = first;
        *level = second;
        return true;
    }
    if (sscanf(line, "%f", &first) != 1 || !std::isfinite(first))
        return false;
    *level = first;
    return true;
}
