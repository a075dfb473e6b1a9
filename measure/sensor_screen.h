// sensor_screen.h: what the simple sensor screens (humidity, internal
// temperature, speed, mass flow) share in their records and pictures.
//
// Their keys act while their own read-out is on show (submenu 2); in the
// other submenus (the menus over them, the sensor settings) the frame's
// record flags decide.  The hold text is structure 25's "Hold" in font 17
// on the baseline 46, drawn black when the hold starts and erased when it
// ends.
#pragma once

#include "gui/navigation.h"
#include "gui/screen.h"

#include <cstdint>
#include <initializer_list>

// The handler, run only on the screen's own read-out.
template <ScreenHandler Handler>
void SensorScreen_OnReadOut()
{
    if (nav.smenu == StatiqueSMenu)
        Handler();
}

// The handler, run only on the screen's sensor settings page (submenu 8).
template <ScreenHandler Handler>
void SensorScreen_OnSettings()
{
    if (nav.smenu == SensorSettingsSMenu)
        Handler();
}

// F1: outside a survey the screen's own handler; in a survey, and on the
// sensor settings page, the function-key bar's.
void SensorScreen_F1(ScreenHandler own);

// The submenus in which F2 acts on a measurement screen's function-key bar.
constexpr uint32_t SENSOR_SCREEN_BAR_F2_SUBMENUS =
    smenu_bits({DynamiqueSMenu, StatiqueSMenu, FFTSMenu, VarMixerSMenu, SensorSettingsSMenu, QvkStatiqueSMenu,
                QvkDynamiqueSMenu, QvkPseudoDynamiqueSMenu});

constexpr uint32_t SensorScreen_Keys(std::initializer_list<ScreenKey> list)
{
    uint32_t bits = 0;
    for (ScreenKey k : list)
        bits |= screen_key_bit(k);
    return bits;
}

// F1's next sensor from an external sensor's screen on the channel: socket
// 3's screen through the detection's redirect when the screen is on socket
// 2 and socket 3 holds a usable sensor; else the internal sensor's screen,
// the ultrasound screen of channel 1 or, on an instrument without an
// internal ultrasound sensor, the internal temperature screen.
void SensorScreen_NextSensor(int32_t channel);

// Back to the survey's screen, which opens through the screen table: the
// screen on show is left first (leave); while the survey's screen is not
// part of the program nothing happens.
void SensorScreen_BackToSurvey(ScreenHandler leave);

// The hold text at x with the alignment (GuiLib_ALIGN_CENTER at 64 or
// GuiLib_ALIGN_RIGHT at 125).
void SensorScreen_HoldText(bool draw, int16_t x, uint8_t alignment);
