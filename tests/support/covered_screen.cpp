// covered_screen.cpp: the low-battery picture over a screen, in this process.
#include "support/covered_screen.h"

#include "display/guilib.h"
#include "gui/lowbattery.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::array<uint8_t, 1024> display_image()
{
    static_assert(sizeof GuiDisplayBuffer == 1024);
    std::array<uint8_t, 1024> image{};
    memcpy(image.data(), GuiDisplayBuffer, image.size());
    return image;
}

}  // namespace

CoveredPanels cover_with_low_battery_picture()
{
    CoveredPanels p{};
    p.before = display_image();
    testing::internal::CaptureStdout();
    LowBattery_ShowLow();
    p.covered = display_image();
    LowBattery_Close();
    (void)testing::internal::GetCapturedStdout();
    p.after = display_image();
    return p;
}
