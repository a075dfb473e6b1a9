// sonar.h: the sonar screen (menu 51) of a sonar distance sensor on socket
// 2 or 3, and the no-sensor screen (menu 55) that stands in for a
// measurement screen whose channel has no usable sensor.
//
// The sonar screen reads the sensor's voltage every second (slot
// EVENT_SONAR) and shows the distance, voltage / 0.386 × 1000, as a whole
// number (a negative converter value shows 0); its unit follows
// GuiVar_Sonar_Unit, which no screen sets.  Neither screen stores
// anything.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern const ScreenRecord sonar_screen;
extern const ScreenRecord nosensor_screen;

void Sonar_CreateMenu(int32_t channel);
void ReadSonar();
void Sonar_HandleBtnFunction1();
void Sonar_Stop();
// The hold; no key reaches it.
void Sonar_HandleBtnMeasureDown();
// The distance shown for a raw converter value.
uint16_t sonar_distance_of_raw(int32_t raw);
extern int32_t sonar_hold;

void NoSensor_CreateMenu();
void NoSensor_HandleBtnFunction1();
void NoSensor_HandleBtnEnter();
void NoSensor_ExitMenu();

void Sonar_Reset();
