// logfile.h: the program's line logs ("/home/error.log",
// "/home/lube_log.txt") on the board's file calls.
//
// A log only grows, a line at a time, each line ending in "\r\n".  Each
// line goes in one write and is synced before the call returns, and a log
// made by its open has its folder synced, so a line logged is on the disk
// and a power cut can damage only the line being written.  Such a line is
// left without its "\r\n"; the next open ends it, so that it stays a line
// of its own and the lines after it are whole.
//
// Callers: core/errorlog (an open per line) and route/lubelog (an open per
// process).  No state of its own: the caller keeps the descriptor.
#pragma once

#include <cstddef>

// Opens the log for appending, creating it (mode 0644) and syncing its
// folder if it was not there, and ends a last line that a cut left short.
// The descriptor, or -1 (errno set) when the log cannot be opened or made
// durable.
[[nodiscard]] int logfile_open(const char* path);
// Appends length bytes (one or more whole lines) and syncs them: 0, or -1
// when they are not all written or not synced.
[[nodiscard]] int logfile_append(int fd, const char* line, size_t length);
