// syserr.h: the system error text of a failed system call, as perror
// prints it, on standard error.  The message texts of the clients end with
// a line end, which perror would put before the error text; it is left out.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

inline void print_system_error(const char* text)
{
    int err = errno;
    size_t n = strlen(text);
    if (n > 0 && text[n - 1] == '\n')
        --n;
    fprintf(stderr, "%.*s: %s\n", static_cast<int>(n), text, strerror(err));
}
