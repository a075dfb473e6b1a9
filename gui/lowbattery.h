// lowbattery.h: the battery guard and the low-battery screen.
//
// check_battery_condition turns the battery gauge's raw values into the
// temperature, the voltage and the charge percentage; it runs every three
// seconds from the status line's tick on every screen.  After more than
// twenty low readings in a row (below 4.72 V) it shows the low-battery
// picture over the low-battery screen (menu 21), without leaving the
// screen on show, and gives that screen back as it was 2 s later (as the
// power-down warning does); a single reading below 4.60 V shows the
// empty-battery picture and ends the main loop with exit reason 3 (the
// instrument powers off).
//
// Working limits by the sign of the gauge's current: charging (0 or more)
// 5.65 / 5.22 V, discharging 5.15 / 4.70 V; the percent is truncated.  An
// implausible reading (1.0 V or less) gives the last good percent and the
// last good voltage in whole volts.
#pragma once

#include <cstdint>

// 0, or -1 when the gauge cannot be read (the outputs are then unchanged).
[[nodiscard]] int check_battery_condition(float* temperature, float* voltage, int32_t* percent);

// Slot-8 callback of the empty-battery picture: sets the exit flag again
// (the exit reason stays the guard's).
void shutdown_system();

void LowBattery_CreateMenu();
void LowBattery_ShowLow();
void LowBattery_ShowEmpty();
// F1, F2 and F3 on the low-battery screen: the picture's close at once.
void LowBattery_HandleBtnFunction();
// Slot-10 close of the low-battery picture: stops slot 10, restores the
// timers and gives back the screen the picture covered, as it was.
void LowBattery_Close();
// The picture given up for a screen the operator opens over it: slot 10
// stopped, the timers back, the covered screen on show again in the
// navigation state, nothing drawn.
void LowBattery_Dismiss();

// The guard's count of low readings and last good values back to power-on.
void LowBattery_Reset();

struct ScreenRecord;
extern const ScreenRecord low_battery_screen;
