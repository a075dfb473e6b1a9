// timedate.cpp: the date and time editor screens.
#include "gui/timedate.h"
#include "design_ids.h"

#include "core/localtime.h"
#include "display/guivar.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/IconMenu.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "gui_vars.h"

#include <cstdio>
#include <cstring>

namespace {

// Shows and edits the date and time held in time_editor, which all the functions here share.
// Opening an editor loads it through timedate_prepare_editor, timedate_show copies it to the GUI
// variables, and the structure is then presented from those. Up and Down change only the editor;
// the clock is written by TimeDate_SaveAndLeave. After a structure is presented, the editor's
// cursor field is taken again from the GUI library, so that the next step changes the field the
// user sees as active.
constexpr int16_t FIELD_FORMAT = 5, FIELD_ZONE = 6;

// Names of the six date and time formats, as the editor shows them.
constexpr const char* format_names[6] = {
    "dd/mm/yy 24h", "mm/dd/yy 24h", "yy/mm/dd 24h", "dd/mm/yy 12h", "mm/dd/yy 12h", "yy/mm/dd 12h",
};

// On an editor screen the field stepped is the screen's active cursor field.
void step(int delta)
{
    // With another structure on show, or no cursor fields, the step goes to the field the editor
    // remembered last.
    if (GuiLib_CursorFieldsEnabled &&
        (GuiLib_CurrentStructure == GuiStruct_TimeDate || GuiLib_CurrentStructure == GuiStruct_BriselTimeDate))
        time_editor.cursor_field = GuiLib_ActiveCursorFieldNo;
    // A true result means the format was stepped, which needs a new layout; other fields need only
    // their variables renewed.
    if (time_editor_step(delta))
        TimeDate_SetHourFormat(time_editor.format);
    timedate_show();
}

void prepare_and_present(uint16_t structure, int16_t cursor_field)
{
    // The order matters: load the editor, copy it to the variables, then draw from them.
    timedate_prepare_editor();
    timedate_show();
    key_lock = 1;
    GuiLib_PresentStructure(structure, cursor_field, 1);
    time_editor.cursor_field = GuiLib_ActiveCursorFieldNo;
}

}  // namespace

void timedate_show()
{
    const TimeEditor& e = time_editor;
    GuiVar_TimeHour = e.shown_hour;
    GuiVar_TimeMinute = e.minute;
    guivar_set_text(GuiVar_TimeAmPm, e.am_pm);
    GuiVar_DateDay = e.day;
    GuiVar_DateMonth = e.month;
    GuiVar_DateYear = e.year;
    // A format outside 0..5 is shown as format 0; the editor's own value is left alone.
    int format = e.format >= 0 && e.format <= 5 ? e.format : 0;
    GuiVar_TimeFormat = static_cast<uint8_t>(format);
    // Formats 0 and 3 day/month/year, 1 and 4 month/day/year, 2 and 5 year/month/day.
    char day[5], month[5], year[5];
    snprintf(day, sizeof day, "%02d", e.day % 100);
    snprintf(month, sizeof month, "%02d", e.month % 100);
    snprintf(year, sizeof year, "%04d", e.year % 10000);
    // The remainder picks the order, as the 12h formats repeat that of the 24h ones: format 4
    // gives 4 % 3 = 1, so day 7 of month 3 reads "03", "07", then the year.
    const char* order[3][3] = {{day, month, year}, {month, day, year}, {year, month, day}};
    guivar_set_text(GuiVar_DateField1, order[format % 3][0]);
    guivar_set_text(GuiVar_DateField2, order[format % 3][1]);
    guivar_set_text(GuiVar_DateField3, order[format % 3][2]);
    guivar_set_text(GuiVar_TimeFormatText, format_names[format]);
    guivar_set_text(GuiVar_TimeZoneStr, e.zone_text);
}

void TimeDate_CreateMenu()
{
    prepare_and_present(GuiStruct_TimeDate, 0);
    nav.menu = TimeDateMenu;
}

// Opens on the time zone field, the edit variant on the first field. Neither sets nav.menu, unlike
// TimeDate_CreateMenu.
void BriselTimeDateView_CreateMenu() { prepare_and_present(GuiStruct_BriselTimeDate, FIELD_ZONE); }

void BriselTimeDateEdit_CreateMenu() { prepare_and_present(GuiStruct_BriselTimeDate, 0); }

void TimeDate_SetHourFormat(int32_t format)
{
    time_editor.format = format;
    GuiVar_TimeFormat = static_cast<uint8_t>(format);
    // Must come before timedate_show, which copies the shown hour and its am/pm text.
    TimeDate_UpdateHourFormat();
    timedate_show();
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_TimeDate, 0, 1);
    // Presenting starts on field 0; going back to the format field lets the next Up or Down step
    // the format again.
    GuiLib_CursorSelectField(FIELD_FORMAT);
    time_editor.cursor_field = GuiLib_ActiveCursorFieldNo;
}

void IncrementTimeDate() { step(+1); }

void DecrementTimeDate() { step(-1); }

void TimeDate_LeaveHook() {}

void TimeDate_SaveAndLeave()
{
    (void)LocalTimeToRtcAndSave();
    TimeDate_LeaveHook();
}

void TimeDate_LeaveWithoutSaving() { TimeDate_LeaveHook(); }

void TimeDate_HandleBtnEnter()
{
    TimeDate_SaveAndLeave();
    CreateSettingsMenu(Icon_Menu_Time);
}

namespace {

// Leaves without writing the clock. The edits are dropped, since opening the editor again loads it
// afresh.
void f1_key() { CreateSettingsMenu(Icon_Menu_Time); }
void previous_field() { (void)GuiLib_CursorPreviousField(); }
void next_field() { (void)GuiLib_CursorNextField(); }
void open(int64_t) { TimeDate_CreateMenu(); }

// The editor again as it was, its edited values and the field that was
// active, without reading the clock again.
void redraw()
{
    const int16_t field = Screen_CoveredCursorField();
    timedate_show();
    GuiLib_PresentStructure(GuiStruct_TimeDate, field >= 0 ? field : 0, 1);
    time_editor.cursor_field = GuiLib_ActiveCursorFieldNo;
    nav.menu = TimeDateMenu;
    GuiLib_RefreshScreen();
}

}  // namespace

// The navigate entry is the Enter handler, so leaving that way saves the edited time as well.
extern const ScreenRecord timedate_screen = {
    .menu = TimeDateMenu,
    .name = "TimeDate",
    .keys = {.enter = TimeDate_HandleBtnEnter,
             .up = IncrementTimeDate,
             .down = DecrementTimeDate,
             .left = previous_field,
             .right = next_field,
             .f1 = f1_key},
    .navigate = TimeDate_HandleBtnEnter,
    .open = open,
    .redraw = redraw,
};
