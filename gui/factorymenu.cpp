// factorymenu.cpp: the factory settings screen.
#include "gui/factorymenu.h"

#include "core/sensorparams.h"
#include "core/userparams.h"
#include "display/lcd_properties.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "design_ids.h"
#include "gui_vars.h"

namespace {

constexpr int16_t FIELD_NO = 0;
constexpr int16_t FIELD_YES = 1;

void back_to_settings() { CreateSettingsMenu(Icon_Menu_Factory); }
void previous_field() { (void)GuiLib_CursorPreviousField(); }
void next_field() { (void)GuiLib_CursorNextField(); }
void open(int64_t) { FactoryMenu_CreateMenu(); }
// The question again with the answer that was selected.
void redraw()
{
    // Read before the structure is presented again, since presenting sets the cursor field anew. A
    // covered field of 1 comes back as YES; every other value falls to NO.
    const int16_t field = Screen_CoveredCursorField();
    GuiLib_PresentStructure(GuiStruct_FactorySettings, field == FIELD_YES ? FIELD_YES : FIELD_NO, 1);
    nav.menu = FactoryMenu;
    GuiLib_RefreshScreen();
}
void navigate()
{
    // Takes the same path as Enter, so with YES active this restores the settings too.
    key_lock = 1;
    FactoryMenu_HandleBtnEnter();
}

}  // namespace

void FactoryMenu_CreateMenu()
{
    // The main loop drops key codes until a release arrives, so a key still held from the previous
    // screen cannot answer the question.
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_FactorySettings, FIELD_NO, 1);
    nav.menu = FactoryMenu;
}

void FactoryMenu_HandleBtnEnter()
{
    if (GuiLib_ActiveCursorFieldNo == FIELD_YES) {
        // The factory values must be loaded before the saves, which would otherwise write the old
        // user settings back, and load_gui_parameters must run before GuiVar_Contrast is sent to
        // the panel.
        load_factory_user_parameters();
        (void)save_sensor_parameters();
        (void)save_user_parameters();
        load_gui_parameters(0);
        // The panel takes the restored contrast now, as the LCD screen's
        // keys send theirs.
        (void)lcd_set_contrast(GuiVar_Contrast);
    }
    back_to_settings();
}

// F1 goes straight to the settings menu without looking at the cursor field, so it restores
// nothing even with YES active.
extern const ScreenRecord factory_screen = {
    .menu = FactoryMenu,
    .name = "FactoryMenu",
    .keys = {.enter = FactoryMenu_HandleBtnEnter, .left = previous_field, .right = next_field, .f1 = back_to_settings},
    .navigate = navigate,
    .open = open,
    .redraw = redraw,
};
