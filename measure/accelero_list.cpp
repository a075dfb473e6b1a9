// accelero_list.cpp: the accelerometer's sensitivity and filter lists.
#include "measure/accelero_list.h"

#include "design_ids.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "measure/sensorus.h"

#include <cstdio>

// Shows two pick lists through one shared list structure: title, scroll callback, line count and
// active line are set just before the structure is presented, and the callback fetches the text of
// the line it is asked for. Opening a list records its menu number in nav.menu and then draws; a
// redraw takes the same drawing path but leaves nav.menu and key_lock alone. The texts of both
// lists pass through a single buffer, so a text returned by a LineText function holds until the
// next one is asked for.
int32_t accelero_filter_choice = 0;

namespace {

constexpr int32_t SOCKET = 3;
// Counted from 0, so 2 is the third entry of sensitivity_lines; it has to move along when entries
// are put in front of it.
constexpr int16_t SENSITIVITY_FIRST_LINE = 2;  // " 100 mV / g - Max 20g peak"
constexpr int16_t FILTER_FIRST_LINE = 0;

constexpr GuiTextRef sensitivity_lines[] = {GuiText_AccelListSensitivity10, GuiText_AccelListSensitivity50,
                                            GuiText_AccelListSensitivity100, GuiText_AccelListSensitivity500};
constexpr GuiTextRef filter_lines[] = {GuiText_AccelListFilter1k, GuiText_AccelListFilter10k};

struct AcceleroLists {
    char line[sizeof GuiVar_ListLine] = "";  // the text of the line asked for
    int debug_level = 0;
};
AcceleroLists lists;

template <size_t N>
const char* line_text(const GuiTextRef (&lines)[N], int16_t line)
{
    // The bound comes from the array itself: with the four sensitivity lines, 3 is the last valid
    // line, and -1 or 4 gives the unknown text.
    const GuiTextRef ref = line >= 0 && static_cast<size_t>(line) < N ? lines[line] : GuiText_AccelListUnknown;
    snprintf(lists.line, sizeof lists.line, "%s", GuiLib_StructureText(ref));
    return lists.line;
}

template <size_t N>
int16_t line_count(const GuiTextRef (&)[N])
{
    return static_cast<int16_t>(N);
}

// A scroll callback is given a line number but not the list it belongs to, hence one callback for
// each list.
void sensitivity_line(int16_t line) { guivar_set_text(GuiVar_ListLine, AcceleroList_LineText(line)); }
void filter_line(int16_t line) { guivar_set_text(GuiVar_ListLine, AcceleroFilter_LineText(line)); }

void present_list(GuiTextRef title, GuiScrollLineCallback lines, int16_t count, int16_t active)
{
    guivar_set_text(GuiVar_ListTitle, GuiLib_StructureText(title));
    GuiLib_ScrollSetup(lines, count, active);
    GuiLib_PresentStructure(GuiStruct_AccelListScreen, -1, 1);
    GuiLib_RefreshScreen();
}

void show_list(GuiTextRef title, GuiScrollLineCallback lines, int16_t count, int16_t active)
{
    key_lock = 1;
    present_list(title, lines, count, active);
}

// A list again on the line it was on.
template <size_t N>
void redraw_list(GuiTextRef title, GuiScrollLineCallback lines, const GuiTextRef (&texts)[N])
{
    const int16_t line = GuiLib_ScrollActiveLine;
    present_list(title, lines, line_count(texts), line >= 0 && line < line_count(texts) ? line : 0);
}
void redraw_sensitivity() { redraw_list(GuiText_AccelListTitleSensitivity, sensitivity_line, sensitivity_lines); }
void redraw_filter() { redraw_list(GuiText_AccelListTitleFilter, filter_line, filter_lines); }

void trace(const char* function, const char* what)
{
    if (lists.debug_level > 2)
        printf("%s: %s.\n", function, what);
}

// A handler that does nothing but trace.
void traced(const char* function)
{
    trace(function, "entering");
    trace(function, "exiting");
}

void selected(const char* function, int16_t line, int32_t id)
{
    if (lists.debug_level > 1)
        printf("%s: selected line %d, selected ID %d.\n", function, line, id);
}

}  // namespace

void AcceleroList_CreateMenu()
{
    nav.menu = AcceleroListMenu;
    show_list(GuiText_AccelListTitleSensitivity, sensitivity_line, line_count(sensitivity_lines),
              SENSITIVITY_FIRST_LINE);
}

const char* AcceleroList_LineText(int16_t line) { return line_text(sensitivity_lines, line); }

void AcceleroList_HandleBtnEnter()
{
    trace(__func__, "entering");
    // Taken before AcceleroFilter_CreateMenu, which sets the scroll up for the other list.
    const int16_t line = GuiLib_ScrollActiveLine;
    selected(__func__, line, line);
    printf("%s: %s\n", __func__, AcceleroList_LineText(line));
    AcceleroFilter_CreateMenu();
    trace(__func__, "exiting");
}

void AcceleroFilter_CreateMenu()
{
    nav.menu = AcceleroFilterMenu;
    show_list(GuiText_AccelListTitleFilter, filter_line, line_count(filter_lines), FILTER_FIRST_LINE);
}

const char* AcceleroFilter_LineText(int16_t line) { return line_text(filter_lines, line); }

void AcceleroFilter_HandleBtnEnter()
{
    trace(__func__, "entering");
    const int16_t line = GuiLib_ScrollActiveLine;
    // Stored before SensorUS_CreateMenu is called, so that the choice is in place when the
    // measurement screen opens.
    accelero_filter_choice = line + 1;
    selected(__func__, line, accelero_filter_choice);
    SensorUS_CreateMenu(SOCKET, 0);
    trace(__func__, "exiting");
}

void AcceleroList_HandleBtnUp() { traced(__func__); }
void AcceleroList_HandleBtnDown() { traced(__func__); }
void AcceleroList_HandleBtnLeft() { traced(__func__); }
void AcceleroList_HandleBtnRight() { traced(__func__); }
void AcceleroFilter_HandleBtnUp() { traced(__func__); }
void AcceleroFilter_HandleBtnDown() { traced(__func__); }
void AcceleroFilter_HandleBtnLeft() { traced(__func__); }
void AcceleroFilter_HandleBtnRight() { traced(__func__); }

extern const ScreenRecord accelero_list_screen = {
    .menu = AcceleroListMenu,
    .name = "AcceleroListMenu",
    .keys = {.enter = AcceleroList_HandleBtnEnter},
    .redraw = redraw_sensitivity,
};

extern const ScreenRecord accelero_filter_screen = {
    .menu = AcceleroFilterMenu,
    .name = "AcceleroFilterMenu",
    .keys = {.enter = AcceleroFilter_HandleBtnEnter},
    .redraw = redraw_filter,
};

void AcceleroList_Reset()
{
    accelero_filter_choice = 0;
    // Also empties the shared text buffer and puts debug_level back to 0, which silences the
    // traces.
    lists = AcceleroLists{};
}
