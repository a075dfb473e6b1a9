// errorlog.h: the log of failed database writes, "/home/error.log".
//
// One line per message, "<time stamp>: <message>\r\n" with the real-time
// clock's "YYYY-MM-DD HH:MM:SS", at most 599 characters (a longer line is
// cut); the file only grows and is created with mode 0644.  Each line is
// synced as it is written, so a power cut damages at most the line being
// written.
#pragma once

constexpr const char* ERROR_LOG_FILE = "/home/error.log";

// 0 when the line is on the disk (written, synced, with the log's folder);
// -1 when the file cannot be opened or the line not written or synced.
int LogError_StoreMessage(const char* message);
