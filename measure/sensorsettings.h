// sensorsettings.h: the sensor settings pages, one per measurement mode.
//
// A page is shown over the measurement screen it belongs to: nav.menu
// stays that screen's, nav.smenu is 8 (SensorSettingsSMenu), and the
// function-key bar shows context 8 (F1 save, F2 reload, F3 apply and
// open; Enter is F3).  Left and Right move between the page's cursor
// fields, Up and Down change the field with the cursor.  Every opener
// stops the sensor detection and the measurement read-out (slot 1) and
// fills the page's GUI variables (GuiVar_SensorSettings_*) from the mode's
// settings (core/sensorparams).
//
// Pages: 0 free-running ultrasound (structure 137; 142 without sensor
// group 1 or 2; 263 for the contact probe), 1 timed ultrasound (137),
// 2 ultrasound spectrum (138), 3 internal temperature (139),
// 4 accelerometer read-out (140), 5 timed accelerometer (141),
// 6 accelerometer spectrum (138), 7, 8, 9 tank test static,
// pseudo-dynamic (time in minutes) and dynamic (143), 10 humidity (144).
//
// Cursor fields: 0 supply, 1 time, 2 FFT size, 3 velocity unit, 4 the
// contact probe's measurement kind, 6 filter, 7 sample rate (no action),
// 8 emissivity, 9 material, 10 temperature unit, 11 recording start
// (no page shows it).
//
// Saving takes the page into the settings and writes only the page's
// sub-blocks of the sensor block.  When every write succeeded the
// confirmation picture (Popup_SettingsSaved) follows, whose close brings
// back the timers it stopped, applies the page again and opens the mode's
// screen; otherwise a message box says that the settings were not saved
// and its close re-creates the mode's screen.
//
// F3 and Enter on the two spectrum pages (2 and 6) open their spectrum.
// A saved accelerometer spectrum page returns to the timed accelerometer
// measurement instead (the confirmation's close, and the message box of a
// failed save); a saved ultrasound spectrum page returns to its spectrum.
// F3 on a spectrum ends its live view, whose end opens that page again.
#pragma once

#include "gui/navigation.h"

#include <cstdint>

enum SensorSettingsPage : int {
    SETTINGS_PAGE_FREE_RMS = 0,
    SETTINGS_PAGE_TIMED_RMS = 1,
    SETTINGS_PAGE_FFT = 2,
    SETTINGS_PAGE_INT_TEMP = 3,
    SETTINGS_PAGE_ACCEL_FREE_RMS = 4,
    SETTINGS_PAGE_ACCEL_TIMED_RMS = 5,
    SETTINGS_PAGE_ACCEL_FFT = 6,
    SETTINGS_PAGE_QVK_STATIC = 7,
    SETTINGS_PAGE_QVK_PSEUDO_DYNAMIC = 8,
    SETTINGS_PAGE_QVK_DYNAMIC = 9,
    SETTINGS_PAGE_HUMIDITY = 10,
};

// The page openers.
void SensorSettingsFreeRMS_CreateMenu();
void SensorSettingsTimedRMS_CreateMenu();
void SensorSettingsFft_CreateMenu();
void SensorSettingsIntTemp_CreateMenu();
void SensorSettingsAccelFreeRMS_CreateMenu();
void SensorSettingsAccelTimedRMS_CreateMenu();
void SensorSettingsAccelFft_CreateMenu();
void SensorSettingsQvkStatic_CreateMenu();
void SensorSettingsQvkPseudoDynamic_CreateMenu();
void SensorSettingsQvkDynamic_CreateMenu();
void SensorSettingsHumidity_CreateMenu();

// The page last opened.
int SensorSettings_GetPage();

// F3 '%' on a measurement screen: opens the page of (menu, smenu); false
// when the pair has no page (the caller prints its error line).
[[nodiscard]] bool SensorSettings_OpenForScreen(MenuId menu, SMenuId smenu);

// The keys on a page.
void SensorSettings_HandleBtnUp();
void SensorSettings_HandleBtnDown();
void SensorSettings_HandleBtnLeft();
void SensorSettings_HandleBtnRight();
// Takes the page into the settings; with open not 0 opens the mode's
// screen.
void SensorSettings_ApplyPage(int open);
// F1 '7': saves the page.  F2 147: reloads it from the EEPROM.
void SensorSettings_Save();
void SensorSettings_Reload();

// The field steppers.
void SensorSettings_IncrementTime();
void SensorSettings_DecrementTime();
void SensorSettings_IncrementFftSize();
void SensorSettings_DecrementFftSize();
// The accelerometer filter's two bands (1 Up, 0 Down), with the sample
// rate that goes with each (32 kHz for the 10 kHz band, else 8 kHz).
void changeAcceleroOption(uint8_t up);

// Routines that nothing in the program calls.
void SensorSettings_HandleBtnEnter();  // the recording start option, then apply and open
void SensorSettings_Apply();  // apply and open
void SettingsIncrementFS();  // the sample rate: 4, 8, 16, 32, 64, 128 kHz
void SettingsDecrementFS();
// The accelerometer sensitivity one step on or back (0 to 3, wrapping); the
// read-out computes at 100 mV per g only, so the index is then held at 2
// and its text shown.
void SensorSettings_NextSensitivity();
void SensorSettings_PreviousSensitivity();

// The confirmation picture of a save: 1 s with the timers saved; its
// close is SensorSettings_ApplyAgain.
void Popup_SettingsSaved();
// Restores the timers the picture saved, then applies the page and opens
// the screen a saved page returns to.
void SensorSettings_ApplyAgain();

// Debug level of the pages: 1 or more prints changeAcceleroOption's IN and
// OUT lines.
extern int sensorsettings_debug_level;

// Back to power-on: page 0, nothing shown.
void SensorSettings_Reset();
