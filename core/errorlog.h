// errorlog.h: the log of failed database writes, "/home/error.log".
//
// One line per message, "<time stamp>: <message>\r\n" with the real-time
// clock's "YYYY-MM-DD HH:MM:SS", at most 599 characters (a longer line is
// cut, and so left without its line end); the file only grows and is
// created with mode 0644.  It is a line log of core/logfile.h: a power cut
// damages at most the line being written, and a line left without its end,
// by the cut or by its length, is ended before the next one.
#pragma once

constexpr const char* ERROR_LOG_FILE = "/home/error.log";

// 0, or -1 when the file cannot be opened (a line not written or synced is
// printed only).
[[nodiscard]] int LogError_StoreMessage(const char* message);
