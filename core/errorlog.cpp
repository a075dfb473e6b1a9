// errorlog.cpp: the log of failed database writes.
#include "core/errorlog.h"

#include "board/board.h"
#include "core/localtime.h"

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
    int fd = board_open(ERROR_LOG_FILE, O_RDWR | O_APPEND | O_CREAT, 0644);
    if (fd < 0) {
        printf("%s: could not create errorLogFile %s\n", __func__, ERROR_LOG_FILE);
        return -1;
    }
    char stamp[STAMP_SIZE] = "";
    (void)GetTimeStampString(stamp, sizeof stamp);
    char line[LINE_SIZE];
    int n = snprintf(line, sizeof line, "%s: %s\r\n", stamp, message ? message : "");
    size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 1);
    // The line on the disk before the caller goes on, and the log's name
    // with it: a log created now is in its folder only once the folder is
    // synced, and a power cut would otherwise take the whole log.
    int rc = 0;
    if (board_write(fd, line, length) != static_cast<ssize_t>(length)) {
        printf("%s: Error writing message to error file %s\n", __func__, ERROR_LOG_FILE);
        rc = -1;
    } else if (board_fsync(fd) != 0) {
        rc = -1;
    }
    board_close(fd);
    if (rc == 0 && board_fsync_dir(ERROR_LOG_FILE) != 0)
        rc = -1;
    return rc;
}
