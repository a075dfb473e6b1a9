// usbcheck.cpp: the storage-sharing check.
#include "app/usbcheck.h"

#include "core/usbshare.h"
#include "db/database.h"
#include "gui/powerdown.h"

#include <cstdio>

// Acts only when the flag disagrees with usb_mode, which each branch then updates, so repeated
// calls with an unchanged flag do nothing more.
void usb_check_statut()
{
    // One load serves both tests, so a flag changing meanwhile waits for the next call.
    const uint8_t alone = usb_alone_flag.load(std::memory_order_relaxed);
    if (alone == 0 && usb_mode == 0) {
        usb_mode = 1;
        printf("USB ON\n");
        dbAccessMode = 2;
        trigger_auto_power_down();
        (void)db_close_shared();
    } else if (alone == 1 && usb_mode == 1) {
        usb_mode = 0;
        trigger_auto_power_down();
        dbAccessMode = 0;
        printf("USB OFF\n");
        (void)db_open_shared(__func__);
    }
}
