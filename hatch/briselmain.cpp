// briselmain.cpp: the hatch test mode's entry, leave and main menu (see
// briselmain.h).
#include "hatch/briselmain.h"

#include "core/userparams.h"
#include "db/deviceinfo.h"
#include "design_ids.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "hatch/briselselection.h"
#include "state/briselstate.h"
#include "hatch/briselview.h"

#include <cstdio>

// Switches the hatch test mode's flags and leads from its main menu to the operator selection or
// the survey view. Both ways of opening the menu hand over to IconMenu_CreateMenu with the cursor
// on the new survey entry. A choice comes back either as an icon through BriselMain_MenuEntry or
// as a list line through BriselMain_HandleBtnEnter, and both lead to the same two screens.
int briselmain_verbose = 0;

namespace {

void trace(const char* function, const char* what)
{
    if (briselmain_verbose > 2)
        printf("%s: %s.\n", function, what);
}

}  // namespace

void BriselMode_Enter()
{
    // The flags are set before the menu is built, because the main menu's entries depend on the
    // mode.
    Brisel_mode_var = 1;
    briselsurvey = 0;
    key_lock = 1;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_Start_Brisel_survey, user_menu_style);
}

// Clears the flags only; the caller has to put up the next screen.
void BriselMode_Leave()
{
    Brisel_mode_var = 0;
    briselsurvey = 0;
}

void BriselMain_CreateMenu()
{
    // The hatch test database's device row keeps its calibration due date.
    (void)updateDeviceInformationBrisel(brisel_db_path);
    nav.menu = BriselMainMenu;
    key_lock = 1;
    IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_Start_Brisel_survey, user_menu_style);
}

// Lines other than 0 and 1 do nothing.
void BriselMain_HandleBtnEnter()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    if (briselmain_verbose > 1)
        printf("%s: selected line %d, selected ID %d.\n", __func__, line, 0);
    if (line == 0)
        BriselOperatorSelection_CreateMenu();
    else if (line == 1)
        BriselViewSurvey_CreateMenu(0);
}

// Other icons return false with nothing done, which leaves them to the caller.
bool BriselMain_MenuEntry(int32_t icon)
{
    switch (icon) {
    case Icon_Menu_Start_Brisel_survey: BriselOperatorSelection_CreateMenu(); return true;
    case Icon_Menu_View_Brisel_survey: BriselViewSurvey_CreateMenu(0); return true;
    default: return false;
    }
}

// The four arrow handlers only trace, and only with briselmain_verbose above 2.
void BriselMain_HandleBtnUp()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselMain_HandleBtnDown()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselMain_HandleBtnRight()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselMain_HandleBtnLeft()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}

// The numbering must match the lines in BriselMain_HandleBtnEnter; other values give the unknown
// text.
void BriselMain_GetLineText(int value)
{
    const GuiTextRef text = value == 0 ? GuiText_ListHatchNewSurvey
        : value == 1                   ? GuiText_ListHatchBrowseSurveys
                                       : GuiText_ListUnknown;
    // Cut to the size of the GUI variable if the translated text is longer.
    snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, "%s", GuiLib_StructureText(text));
}

// BackToOldMenu for menu 42 shows the main menu again.
extern const ScreenRecord brisel_main_screen = {
    .menu = BriselMainMenu,
    .name = "BriselMainMenu",
    .keys = {.enter = BriselMain_HandleBtnEnter},
    .back = BriselMain_CreateMenu,
};
