// errorlog.cpp: the log of failed database writes.
#include "core/errorlog.h"

#include "board/board.h"
#include "core/localtime.h"
#include "core/logfile.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr size_t STAMP_SIZE = 100;
constexpr size_t LINE_SIZE = 600;

}  // namespace

int LogError_StoreMessage(const char* message)
{
    int fd = logfile_open(ERROR_LOG_FILE);
    if (fd < 0) {
        printf("%s: could not create errorLogFile %s\n", __func__, ERROR_LOG_FILE);
        return -1;
    }
    char stamp[STAMP_SIZE] = "";
    (void)GetTimeStampString(stamp, sizeof stamp);
    char line[LINE_SIZE];
    int n = snprintf(line, sizeof line, "%s: %s\r\n", stamp, message ? message : "");
    // snprintf reports the length the whole text would have had, so a 700-character message would
    // make the append read past the end of line. The cap holds it to the 599 characters really
    // stored, and a formatting error (n below 0) appends an empty record.
    size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 1);
    // The log's own failures are printed only.
    if (logfile_append(fd, line, length) != 0)
        printf("%s: Error writing message to error file %s\n", __func__, ERROR_LOG_FILE);
    (void)board_close(fd);
    return 0;
}
