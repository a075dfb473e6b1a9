// battery.h: the battery screens and the learning-curve logger.
//
// The raw battery screen (menu 20, from Right on Battery Info or the
// battery icon) measures the pack once a second on timer slot 0: every
// second tick the gauge switches to the other cell, the measured cell's
// level (CalculateCapacity of the voltage) is drawn as level bars, the
// temperature, voltage and power are shown; every third tick it runs the
// whole battery guard (check_battery_condition) on the pack: the gauge is
// put on the input the screen found it on for the guard's reading and back
// on the measured cell after it.  The guard's low-battery picture comes
// back to this screen.  F2 restores the factory static database with
// "cp /home/static.db.factory /home/static.db" (a failing copy prints its
// error and shows "Factory database" / "not restored!" in the message box,
// which closes back to the screen; it changes nothing else), F3 writes the charger pages and starts
// the tick again, F1 and Enter go to the main menu, Left to Battery Info;
// leaving puts the gauge back on the pack's input and gives slot 0 back to
// the status line (every 3 s), and so does the tick itself when it finds
// another screen on show.
//
// The battery learning screen (menu 67, no key reaches it) runs the
// logger: F2 starts it (slot 0, one line a minute appended to
// "/home/qordaBatcurve.cvs", "%d,%f,%f\r\n" with the line number, the
// voltage and the temperature, the power-down re-armed) and stops it; a
// file that cannot be made leaves the logger stopped.  Below 4.60 V the
// logger closes its file, shows the empty-battery picture and ends the
// program (exit code 3); the guard's low-battery picture is not shown
// while it runs.  Leaving the screen by any way stops the logger.
#pragma once

#include "gui/screen.h"

#include <cstdint>

constexpr const char* BATTERY_CURVE_FILE = "/home/qordaBatcurve.cvs";

void BatteryMenu_CreateMenu();
void BatteryMenu_Exit();
void RawBattery_CheckBattery();
void RawBattery_DrawLevel(int cell, int level);
// The level in percent (0..100) of a pack voltage, by the thresholds of
// the sign of the gauge's last current (discharging 4.72 / 5.15 V,
// charging 0.15 V higher).
int CalculateCapacity(float voltage);
void RawBattery_HandleBtnFunction1();
void RawBattery_HandleBtnEnter();
void RawBattery_HandleBtnLeft();
void RawBattery_HandleBtnFunction2();
void RawBattery_HandleBtnFunction3();

void BatteryLearning_CreateMenu();
// Starts the logger: 0, or -1 when its file cannot be made (nothing then
// changes).
[[nodiscard]] int BatterieLearningCurve();
void BatteryLearning_Stop();
void Read_battery_condition();

// The measured cell (1 or 2) and the logger's lines written.
int RawBattery_MeasuredCell();
int BatteryLearning_Lines();

// Both screens' state back to power-on (the logger's file closed).
void BatteryScreens_Reset();

extern const ScreenRecord raw_battery_screen;
extern const ScreenRecord battery_learning_screen;
