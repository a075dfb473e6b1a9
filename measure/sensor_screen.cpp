// sensor_screen.cpp: the sensor screens' shared keys and hold text.
#include "measure/sensor_screen.h"

#include "design_ids.h"
#include "display/font.h"
#include "display/language.h"
#include "gui/FunctionMenu.h"
#include "route/surveystate.h"

void SensorScreen_F1(ScreenHandler own)
{
    if (nav.smenu == StatiqueSMenu && survey_active != 1)
        own();
    else if (nav.smenu == StatiqueSMenu || nav.smenu == SensorSettingsSMenu)
        FunctionMenu_HandleBtnFunction1();
    else
        Screen_Unhandled(ScreenKeyF1);
}

void SensorScreen_HoldText(bool draw, int16_t x, uint8_t alignment)
{
    GuiLib_PutText(x, 46, 17, -1, GuiLib_StructureText(GuiText_Hold), alignment, GuiLib_PS_ON, 0, 0, 0, 0, 0, 0,
                   draw ? 1 : 0, 0);
}
