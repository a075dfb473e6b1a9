// alarmlist.cpp: the alarm list of a survey point.
#include "route/alarmlist.h"

#include "core/checkedcast.h"
#include "core/sensorparams.h"
#include "core/softid.h"
#include "db/class_tables.h"
#include "db/database.h"
#include "db/measnode.h"
#include "display/font.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "store/internaltemp.h"
#include "store/velocity.h"
#include "store/alarm_check.h"
#include "store/alarm_tables.h"
#include "route/survey.h"
#include "design_ids.h"
#include "gui_vars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A definition's whole text, before it is broken into the lines on show.
constexpr int ALARM_DEFINITION_SIZE = 64;

// The list line of the list screen: its font and the width its back box
// clears inside the frame.
constexpr int LIST_LINE_FONT = GuiFont_Text;
constexpr int LIST_LINE_WIDTH = 113;
// A definition that needs more than one line goes on indented.
constexpr const char* CONTINUATION_INDENT = "  ";

struct AlarmListScreen {
    char lines[ALARM_LIST_SHOWN_LINES][ALARM_LIST_LINE_SIZE] = {};
    int32_t entry[ALARM_LIST_SHOWN_LINES] = {};  // the definition each line shows
    int32_t count = 0;
    int32_t entries = 0;
};
AlarmListScreen alarm_list;

bool fits_line(const char* text)
{
    return strlen(text) < static_cast<size_t>(ALARM_LIST_LINE_SIZE) &&
        GuiLib_TextWidthPixels(text, GuiLib_FontRecord(LIST_LINE_FONT), GuiLib_PS_ON) <= LIST_LINE_WIDTH;
}

// Adds the lines on show of one definition: its words, as many to a line as
// fit the list's frame; a word wider than a line is broken where it must.
void add_shown_lines(const char* definition)
{
    const char* p = definition;
    bool first = true;
    while (*p != '\0' && alarm_list.count < ALARM_LIST_SHOWN_LINES) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        char line[ALARM_LIST_LINE_SIZE] = {};
        snprintf(line, sizeof line, "%s", first ? "" : CONTINUATION_INDENT);
        const size_t start = strlen(line);
        size_t used = 0;  // characters of p taken
        for (size_t end = 0;; ++end) {
            if (p[end] != ' ' && p[end] != '\0')
                continue;
            char tried[ALARM_LIST_LINE_SIZE + ALARM_DEFINITION_SIZE];
            snprintf(tried, sizeof tried, "%s%.*s", line, static_cast<int>(end), p);
            if (!fits_line(tried))
                break;
            used = end;
            if (p[end] == '\0')
                break;
        }
        if (used == 0)  // one word wider than the line: as much of it as fits
            while (p[used] != '\0') {
                char tried[ALARM_LIST_LINE_SIZE + ALARM_DEFINITION_SIZE];
                snprintf(tried, sizeof tried, "%s%.*s", line, static_cast<int>(used + 1), p);
                if (!fits_line(tried))
                    break;
                ++used;
            }
        if (used == 0)
            used = 1;
        snprintf(line + start, sizeof line - start, "%.*s", static_cast<int>(used), p);
        snprintf(alarm_list.lines[alarm_list.count], ALARM_LIST_LINE_SIZE, "%s", line);
        alarm_list.entry[alarm_list.count] = alarm_list.entries;
        ++alarm_list.count;
        p += used;
        first = false;
    }
    ++alarm_list.entries;
}

// How the thresholds of a point are shown.
struct ShownContext {
    bool temperature = false;
    bool celsius = true;
    bool accelerometer = false;
    bool mms = true;
};

ShownContext context_of(int64_t node_id, const char* path)
{
    ShownContext c;
    CategoryDetail detail{};
    if (CategoryDetail_GetDetailOnNodeID(node_id, &detail, path) != 1)
        return c;
    const MeasClassTable* table = meas_class_table_of_code(detail.soft_id);
    const ClassUnits units = table ? table->units : ClassUnits::Plain;
    c.temperature = units == ClassUnits::Temperature;
    c.celsius = internaltemp_unit_flag() == 0;
    c.accelerometer = units == ClassUnits::Acceleration;
    c.mms = AcceleroVelocityUnit == 1;
    return c;
}

// Ten million degrees: beyond any temperature, and nine fifths of it in
// tenths still within 32 bits.
constexpr double ALARM_TENTHS_LIMIT = 1e8;

double shown(const ShownContext& c, float x)
{
    if (c.accelerometer && !c.mms)
        return clip_int<int32_t>(SensorAccel_ConvertToCorrectFormat(x * 1000.0f)) / 1000.0;
    if (c.temperature && !c.celsius)
        return InternalTemp_ConvertCelciusToFahrenheit(clip_int<int32_t>(
                   std::clamp(static_cast<double>(x * 10.0f), -ALARM_TENTHS_LIMIT, ALARM_TENTHS_LIMIT))) /
            10.0;
    return x;
}

// One line, cut to the line size.
struct LineTable {
    char* lines;
    int32_t size;
    int32_t maximum;
    int32_t count = 0;
    int32_t free() const { return maximum - count; }
    template <typename... Args>
    void add(const char* format, Args... args)
    {
        snprintf(lines + static_cast<ptrdiff_t>(count) * size, static_cast<size_t>(size), format, args...);
        ++count;
    }
};

// The safe zone with the limits it has: a zone open on one side states
// only its other limit, one open on both sides has nothing to state.
void add_safe_zone_line(const AlarmSafeItem& safe, const char* quantity, const ShownContext& c, LineTable& t)
{
    const bool lower = safe.has_lowerLimit != 0, upper = safe.has_upperLimit != 0;
    if (lower && upper)
        t.add("Safe %s %.1f <> %.1f", quantity, shown(c, safe.lowerLimit), shown(c, safe.upperLimit));
    else if (lower)
        t.add("Safe %s > %.1f", quantity, shown(c, safe.lowerLimit));
    else if (upper)
        t.add("Safe %s < %.1f", quantity, shown(c, safe.upperLimit));
}

void add_header_lines(const AlarmHeaderItem& header, const ShownContext& c, LineTable& t, const char* path)
{
    const char* quantity = AlarmCheck_GetQuantityName(header.triggerOn);
    int32_t n = 0;
    if (AlarmAbsolute_getItems(header.ah_id, ALARM_ABSOLUTE_ITEMS, &n, alarmAbsoluteItems, path) == 0)
        for (int32_t i = 0; i < n && t.free() > 0; ++i)
            t.add("Abs %s %s > %.1f", quantity, alarm_level_name(alarmAbsoluteItems[i].al_id),
                  shown(c, alarmAbsoluteItems[i].threshold));
    AlarmSafeItem safe{};
    if (AlarmSafe_getItem(header.ah_id, &safe, path) == 0 && t.free() > 0)
        add_safe_zone_line(safe, quantity, c, t);
    AlarmRelativeItem relative[ALARM_RELATIVE_ITEMS]{};
    n = 0;
    if (AlarmRelative_getItems(header.ah_id, ALARM_RELATIVE_ITEMS, &n, relative, path) == 0)
        for (int32_t i = 0; i < n; ++i) {
            if (t.free() < 2)
                continue;
            const char* type = alarm_relative_type_name(relative[i].rl_type);
            t.add("Rel Warning %s %s %.1f", quantity, type, shown(c, relative[i].warning_value));
            t.add("Rel Danger %s %s %.1f", quantity, type, shown(c, relative[i].danger_value));
        }
}

void back_to_survey() { Survey_ReturnToMenu(); }

// The other lines on show of the active line's definition, highlighted as
// the active line is: the highlight covers the whole definition.
void highlight_entry()
{
    const int16_t active = GuiLib_ScrollActiveLine;
    if (active < 0 || active >= alarm_list.count)
        return;
    const int16_t rows = std::min<int16_t>(GuiLib_ScrollVisibleLines, static_cast<int16_t>(alarm_list.count));
    for (int16_t row = 0; row < rows; ++row) {
        const int16_t line = static_cast<int16_t>(GuiLib_ScrollTopLine + row);
        if (line == active || line >= alarm_list.count || alarm_list.entry[line] != alarm_list.entry[active])
            continue;
        GuiLib_ScrollActiveLine = line;
        GuiLib_DrawScrollLine(row);
        GuiLib_ScrollActiveLine = active;
    }
}

// The list with the definition of active_line on show, on its first line,
// highlighted whole.
void show_list(int16_t active_line)
{
    if (active_line > 0 && active_line < alarm_list.count)
        while (active_line > 0 && alarm_list.entry[active_line - 1] == alarm_list.entry[active_line])
            --active_line;
    GuiLib_ScrollSetup(ScrollAlarmListTreeLineStrings, static_cast<int16_t>(alarm_list.count), active_line);
    GuiLib_PresentStructure(GuiStruct_ListScreen, -1, 1);
    highlight_entry();
    GuiLib_RefreshScreen();
}

// Up and Down move from definition to definition.
void move_entry(int step)
{
    const int16_t active = GuiLib_ScrollActiveLine;
    if (alarm_list.count <= 0 || active < 0 || active >= alarm_list.count)
        return;
    const int32_t target = alarm_list.entry[active] + step;
    if (target < 0 || target >= alarm_list.entries)
        return;
    int16_t line = 0;
    while (line < alarm_list.count && alarm_list.entry[line] != target)
        ++line;
    show_list(line);
}

void AlarmList_HandleBtnUp() { move_entry(-1); }
void AlarmList_HandleBtnDown() { move_entry(1); }

// The list as it was, on the same line; its title is still set.
void redraw()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    show_list(line >= 0 && line < alarm_list.count ? line : 0);
}

}  // namespace

int32_t AlarmList_CreateMenu(int64_t node_id)
{
    AlarmList_InitLines();
    // Each definition whole, then broken into as many lines as it needs to
    // be read whole in the list's frame.
    char definitions[ALARM_LIST_LINES][ALARM_DEFINITION_SIZE] = {};
    int32_t defined = 0;
    (void)BuildAlarmListForNodeID(node_id, &defined, ALARM_LIST_LINES, ALARM_DEFINITION_SIZE, &definitions[0][0],
                                  ROUTE_DB_PATH);
    for (int32_t i = 0; i < defined; ++i)
        add_shown_lines(definitions[i]);
    printf("%s: alarmlist_count %d.\n", __func__, static_cast<int>(alarm_list.count));
    if (alarm_list.count > 0) {
        guivar_set_text(GuiVar_ListTitle, GuiLib_StructureText(GuiText_AlarmOverview));
        nav.menu = AlarmListMenu;
        show_list(0);
        return 0;
    }
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    printf("Set return menu/smenu : %d,%d \n", static_cast<int>(nav.menu), nav.smenu);
    InfoScreen_CreateMessageMenu("", GuiLib_StructureText(GuiText_NoAlarmsDefined), "", "", "", "", 1);
    return 0;
}

int BuildAlarmListForNodeID(int64_t node_id, int32_t* count, int32_t maximum, int32_t size, char* lines,
                            const char* path)
{
    *count = 0;
    LineTable t{lines, size, maximum};
    const ShownContext c = context_of(node_id, path);
    int32_t links = 0;
    if (AlarmLinkNode_GetCountForNodeID(node_id, &links, path) >= 1 && links >= 1) {
        int32_t ids[ALARM_HEADERS_MAX]{};
        int32_t n = 0;
        if (AlarmLinkNode_GetHeaderIDsForNodeID(node_id, &n, ALARM_HEADERS_MAX, ids, path) >= 1)
            for (int32_t i = 0; i < n; ++i) {
                AlarmHeaderItem header{};
                if (AlarmHeader_getItem(ids[i], &header, path) != 0)
                    continue;
                add_header_lines(header, c, t, path);
            }
    }
    *count = t.count;
    printf("total alarms %d.\n", static_cast<int>(t.count));
    return 0;
}

void ScrollAlarmListTreeLineStrings(int16_t line)
{
    if (alarm_list.count > 0 && line >= 0 && line < alarm_list.count) {
        snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, "%.*s", ALARM_LIST_LINE_SIZE, alarm_list.lines[line]);
        return;
    }
    guivar_set_text(GuiVar_ListLine,
                    GuiLib_StructureText(alarm_list.count > 0 ? GuiText_ListNoAlarms : GuiText_ListNoAlarmsDefined));
}

void AlarmList_HandleBtnFunction1() { back_to_survey(); }
void AlarmList_HandleBtnFunction2() { back_to_survey(); }
void AlarmList_HandleBtnFunction3() { back_to_survey(); }
void AlarmList_HandleBtnEnter() { back_to_survey(); }

void AlarmList_InitLines()
{
    memset(alarm_list.lines, 0, sizeof alarm_list.lines);
    alarm_list.count = 0;
    alarm_list.entries = 0;
}

int AlarmList_PrintLines()
{
    for (int32_t i = 0; i < alarm_list.count; ++i)
        printf("alarm[%d] = %s.\n", static_cast<int>(i), alarm_list.lines[i]);
    return 0;
}

int32_t AlarmList_Count() { return alarm_list.count; }
const char* AlarmList_Line(int line) { return line >= 0 && line < alarm_list.count ? alarm_list.lines[line] : ""; }
void AlarmList_Reset() { alarm_list = AlarmListScreen{}; }

// Up and Down move the highlight from definition to definition; Left and
// Right are not handled there.
extern const ScreenRecord alarm_list_screen = {
    .menu = AlarmListMenu,
    .name = "AlarmListMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = AlarmList_HandleBtnEnter,
             .up = AlarmList_HandleBtnUp,
             .down = AlarmList_HandleBtnDown,
             .f1 = AlarmList_HandleBtnFunction1,
             .f2 = AlarmList_HandleBtnFunction2,
             .f3 = AlarmList_HandleBtnFunction3},
    .redraw = redraw,
};
