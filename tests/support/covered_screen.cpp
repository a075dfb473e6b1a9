// covered_screen.cpp: the low-battery picture over a screen, in this process.
#include "support/covered_screen.h"

#include "display/guilib.h"
#include "gui/lowbattery.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::array<uint8_t, 1024> display_image()
{
    // Keeps the copy below within both buffers if the display size ever changes.
    static_assert(sizeof GuiDisplayBuffer == 1024);
    std::array<uint8_t, 1024> image{};
    memcpy(image.data(), GuiDisplayBuffer, image.size());
    return image;
}

}  // namespace

// Capture starts before show and ends after close, so printed holds the output of both. Do not
// call this inside printed(): GoogleTest allows one stdout capture at a time.
CoveredPanels cover_with(void (*show)(), void (*close)())
{
    CoveredPanels p{};
    p.before = display_image();
    testing::internal::CaptureStdout();
    show();
    p.covered = display_image();
    close();
    p.printed = testing::internal::GetCapturedStdout();
    p.after = display_image();
    return p;
}

CoveredPanels cover_with_low_battery_picture() { return cover_with(LowBattery_ShowLow, LowBattery_Close); }
