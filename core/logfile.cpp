// logfile.cpp: the program's line logs.
#include "core/logfile.h"

#include "board/board.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char LINE_END[] = "\r\n";
constexpr size_t LINE_END_SIZE = sizeof LINE_END - 1;

// Whether the log's last byte ends a line (an empty log does).
bool ends_a_line(int fd)
{
    const off_t size = board_lseek(fd, 0, SEEK_END);
    if (size <= 0)
        return true;
    char last = 0;
    if (board_lseek(fd, size - 1, SEEK_SET) != size - 1 || board_read(fd, &last, 1) != 1)
        return false;
    return last == '\n';
}

}  // namespace

int logfile_open(const char* path)
{
    int fd = board_open(path, O_RDWR | O_APPEND);
    if (fd < 0) {
        if (errno != ENOENT)
            return -1;
        fd = board_open(path, O_RDWR | O_APPEND | O_CREAT, 0644);
        if (fd < 0)
            return -1;
        // The new name is on the disk only with its folder.
        if (board_fsync_dir(path) != 0) {
            (void)board_close(fd);
            return -1;
        }
        return fd;
    }
    if (!ends_a_line(fd) && logfile_append(fd, LINE_END, LINE_END_SIZE) != 0) {
        (void)board_close(fd);
        return -1;
    }
    return fd;
}

int logfile_append(int fd, const char* line, size_t length)
{
    if (board_write(fd, line, length) != static_cast<ssize_t>(length))
        return -1;
    return board_fsync(fd);
}
