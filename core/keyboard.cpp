// keyboard.cpp: the keypad device client.
#include "core/keyboard.h"

#include "board/board.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

int keyboard_fd = -1;
KeypadProperties keyboard_properties;

}  // namespace

int keyboard_open()
{
    keyboard_fd = board_open("/dev/keyboard", O_RDWR);
    if (keyboard_fd < 0) {
        // errno is copied first because the printf that follows may change it.
        int err = errno;
        printf("Error opening keyboard device.\n");
        fprintf(stderr, "/dev/keyboard: %s\n", strerror(err));
        return -1;
    }
    int rc = board_ioctl(keyboard_fd, KEYPAD_GET_PROPERTIES, &keyboard_properties);
    // The driver's negative result is passed on and the descriptor stays open, so keyboard_close
    // is still due after this failure.
    if (rc < 0) {
        int err = errno;
        printf("Unable to get properties.\n");
        fprintf(stderr, "/dev/keyboard: %s\n", strerror(err));
        return rc;
    }
    return 0;
}

void keyboard_refresh_properties()
{
    if (board_ioctl(keyboard_fd, KEYPAD_REFRESH_PROPERTIES, &keyboard_properties) < 0) {
        int err = errno;
        printf("Unable to get properties.\n");
        fprintf(stderr, "/dev/keyboard: %s\n", strerror(err));
    }
}

void keyboard_close()
{
    if (keyboard_fd >= 0)
        (void)board_close(keyboard_fd);
    // Forgetting the number keeps a second call from closing a descriptor that has since been
    // given to something else.
    keyboard_fd = -1;
}
