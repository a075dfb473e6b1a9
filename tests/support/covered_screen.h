// covered_screen.h: the low-battery picture over the screen on show and its
// end, in this process on the simulated board, for the screens that no key
// or scenario of the whole program opens (their redraw is reached only so).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct CoveredPanels {
    std::array<uint8_t, 1024> before;  // the display image as the screen left it
    std::array<uint8_t, 1024> covered;  // while the picture was up
    std::array<uint8_t, 1024> after;  // once the picture's end gave the screen back
    std::string printed;  // what showing and ending the picture printed
};

// Shows a picture over the screen on show (show) and ends it (close), as
// the program's guard and timer do.
CoveredPanels cover_with(void (*show)(), void (*close)());
// The low-battery picture, shown as the battery guard does and ended as
// its timer does.
CoveredPanels cover_with_low_battery_picture();
