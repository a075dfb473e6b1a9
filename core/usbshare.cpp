// usbshare.cpp: the storage-sharing flag.
#include "core/usbshare.h"

#include <cstdio>

// Keeps the storage-sharing flag that the signal handlers store and USB_statut reads, beside the
// plain usb_mode that holds off the automatic power-down.
std::atomic<uint8_t> usb_alone_flag{1};
static_assert(std::atomic<uint8_t>::is_always_lock_free);
uint32_t usb_mode = 0;
int usb_debug_level = 0;

void set_usb_alone(uint8_t value) { usb_alone_flag.store(value, std::memory_order_relaxed); }

uint8_t USB_statut()
{
    // Loaded once, so that the printed and the returned value agree even when a signal arrives in
    // between.
    const uint8_t alone = usb_alone_flag.load(std::memory_order_relaxed);
    if (usb_debug_level > 0)
        printf("%s: alone USB(1=alone 0=shared db): %d\n", __func__, alone);
    return alone;
}

bool usb_powerdown_suspended() { return usb_mode != 0; }

void UsbShare_Reset()
{
    set_usb_alone(1);
    usb_mode = 0;
}
