// sensor_screen.cpp: the sensor screens' shared keys and hold text.
#include "measure/sensor_screen.h"

#include "design_ids.h"
#include "display/font.h"
#include "display/language.h"
#include "core/process.h"
#include "gui/FunctionMenu.h"
#include "gui/screen_table.h"
#include "state/channels.h"
#include "measure/extredirect.h"
#include "measure/internaltemp_screen.h"
#include "measure/sensorus.h"
#include "state/surveystate.h"

void SensorScreen_F1(ScreenHandler own)
{
    if (nav.smenu == StatiqueSMenu && survey_active != 1)
        own();
    else if (nav.smenu == StatiqueSMenu || nav.smenu == SensorSettingsSMenu)
        FunctionMenu_HandleBtnFunction1();
    else
        Screen_Unhandled(ScreenKeyF1);
}

void SensorScreen_NextSensor(int32_t channel)
{
    if (channel == 2 && sensor3_active == 1)
        ExternalDetection_RedirectMenuChannel(3);
    else if (hasDeviceVariant(DeviceVariant::NoInternalSensor))
        InternalTemp_CreateMenu();
    else
        SensorUS_CreateMenu(1, 0);
}

void SensorScreen_BackToSurvey(ScreenHandler leave)
{
    const ScreenRecord* survey = screen_of(SurveyMenu);
    if (survey == nullptr || survey->open == nullptr)
        return;
    leave();
    (void)Screen_Open(SurveyMenu, 0);
}

// The hold text stands on the row above the key bar (rows 42 to 47), below
// the large digits of the read-outs, which reach down to row 41 with their
// decimal point.
constexpr int16_t HOLD_BASELINE = 48;
constexpr uint16_t HOLD_FONT = 17;

void SensorScreen_HoldText(bool draw, int16_t x, uint8_t alignment)
{
    // Transparent: only the glyphs are drawn (or erased), not the font's
    // cell, which reaches into the key bar's frames.
    GuiLib_PutText({.x = x,
                    .y = HOLD_BASELINE,
                    .font = HOLD_FONT,
                    .alignment = alignment,
                    .transparent = 1,
                    .foreground = static_cast<uint8_t>(draw ? 1 : 0)},
                   GuiLib_StructureText(GuiText_Hold));
}
