// userlist.cpp: the operator logon and the operator list.
#include "route/userlist.h"

#include "core/localtime.h"
#include "core/process.h"
#include "core/userparams.h"
#include "db/database.h"
#include "db/operators.h"
#include "db/table_rows.h"
#include "display/guivar.h"
#include "display/structure.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dds.h"
#include "gui/listline.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "gui/screen_table.h"
#include "state/measuring.h"
#include "store/amplification.h"
#include "design_ids.h"
#include "gui_vars.h"

#include <cstdio>
#include <ctime>

int userlist_verbose = 0;

namespace {

constexpr uint32_t START_CLIP_LEVEL = 65000;

// The screen's state: the operators read for the list.
struct UserListScreen {
    OperatorRecord operators[USERLIST_MAX_ROWS] = {};
    int operator_count = 0;
};
UserListScreen list;

void trace_in(const char* function)
{
    if (userlist_verbose > 2)
        printf("%s: entering.\n", function);
}
void trace_out(const char* function)
{
    if (userlist_verbose > 2)
        printf("%s: exiting.\n", function);
}

// Logs the operator on: a logbook row unless the operator is the one of the
// latest row.  Without a clock the row gets no_clock_time, or is not
// written when no_clock_time is 0.
void log_on(const char* caller, const OperatorRecord& op, time_t no_clock_time)
{
    int32_t latest = 0;
    if (UserList_getLatestLogBookOperatorID(&latest, activeDbPath) == 0 && latest == op.op_id) {
        printf("%s: operator id %d was last active user.\n", caller, op.op_id);
        return;
    }
    time_t now = 0;
    if (GetTimeStamp(&now) != 0) {
        if (no_clock_time == 0)
            return;
        now = no_clock_time;
    }
    // A failed insert is reported by the logbook; the logon goes on.
    (void)UserList_CreateLogBookItem(op.op_id, now, activeDbPath);
}

// The start screen of the device variant.
void open_start_screen()
{
    const bool internal_sensor = !hasDeviceVariant(DeviceVariant::NoInternalSensor);
    if (internal_sensor && !hasDeviceVariant(DeviceVariant::HatchTestMode)) {
        Screen_ShowStartScreen();
        return;
    }
    if (internal_sensor) {
        (void)acadc_select_channel(1);
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        nav.smenu = StatiqueSMenu;
        IconMenu_CreateMenu(MENU_TYPE_ON_KEY, Icon_Menu_Brisel, user_menu_style);
        return;
    }
    detection_work.start();
    (void)analogcontrol_set_first_stage_amplifiers(0, 1, 1);
    sensorus_current_type = 0;
    SensorUS_SetAmplification(0);
    (void)analogcontrol_bypass_caps_off();
    (void)dds_set_clip_level(START_CLIP_LEVEL);
    if (hasDeviceVariant(DeviceVariant::LubricationInstrument)) {
        nav.menu = SensorUSMenu;
        nav.preview_menu = SensorUSMenu;
        nav.smenu = IconSMenu;
        IconMenu_CreateMenu(MENU_TYPE_MAIN, Icon_Menu_survey, user_menu_style);
        return;
    }
    (void)Screen_Open(TempMenu, 0);
}

}  // namespace

void UserList_Logon()
{
    trace_in(__func__);
    const int n = UserList_GetCount(activeDbPath);
    if (n >= 2) {
        printf("found %d users.\n", n);
        UserList_CreateMenu();
        trace_out(__func__);
        return;
    }
    if (n == 1) {
        OperatorRecord op{};
        if (UserList_getItem(1, activeDbPath, &op) == 0)
            log_on(__func__, op, USERLIST_NO_CLOCK_TIME);
    }
    open_start_screen();
    trace_out(__func__);
}

int CreateListBoxFromUserLists(const char* path)
{
    const int n = UserList_GetCount(path);
    printf("found %d users.\n", n);
    // The list keeps the first list.operators it has room for.
    const int rows = n < 0 ? 0 : n > USERLIST_MAX_ROWS ? USERLIST_MAX_ROWS : n;
    for (int i = 1; i <= rows; ++i) {
        OperatorRecord op{};
        const int rc = UserList_getItem(i, path, &op);
        if (rc != 0) {
            printf("%s: error loading operator %d (rc = %d)\n", __func__, i, rc);
            continue;
        }
        list.operators[i - 1] = op;
        if (userlist_verbose > 1)
            (void)UserList_PrintOperator(op);
    }
    list.operator_count = rows;
    return 0;
}

void UserList_CreateMenu()
{
    trace_in(__func__);
    (void)CreateListBoxFromUserLists(activeDbPath);
    nav.menu = UserListMenu;
    // The list has no title; the title of another list must not stay on.
    GuiVar_ListTitle[0] = '\0';
    GuiLib_ScrollSetup(ScrollUserListTreeLineStrings, static_cast<int16_t>(list.operator_count), 0);
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_ListScreen, -1, 1);
    GuiLib_RefreshScreen();
    trace_out(__func__);
}

void ScrollUserListTreeLineStrings(int16_t line)
{
    if (line < 0 || line >= list.operator_count) {
        GuiVar_ListLine[0] = '\0';
        return;
    }
    // Names are kept as the database holds them (UTF-8); the list font
    // draws Windows-1252.
    char shown[OPERATOR_NAME_SIZE];
    db_utf8_to_cp1252(list.operators[line].op_name, sizeof shown - 1, shown, sizeof shown);
    ListLine_Fit(GuiVar_ListLine, sizeof GuiVar_ListLine, shown);
}

void UserList_HandleBtnEnter()
{
    trace_in(__func__);
    const int16_t line = GuiLib_ScrollActiveLine;
    if (userlist_verbose > 1)
        printf("%s: selected line %d.\n", __func__, line);
    if (line < 0 || line >= list.operator_count) {
        trace_out(__func__);
        return;
    }
    log_on(__func__, list.operators[line], 0);
    key_lock = 1;
    open_start_screen();
    trace_out(__func__);
}

void UserList_HandleBtnUp()
{
    trace_in(__func__);
    trace_out(__func__);
}
void UserList_HandleBtnDown()
{
    trace_in(__func__);
    trace_out(__func__);
}
void UserList_HandleBtnRight()
{
    trace_in(__func__);
    trace_out(__func__);
}
void UserList_HandleBtnLeft()
{
    trace_in(__func__);
    trace_out(__func__);
}

namespace {

// The list as read, at its active line.
void redraw_list()
{
    const int16_t kept = GuiLib_ScrollActiveLine;
    nav.menu = UserListMenu;
    GuiVar_ListTitle[0] = '\0';
    GuiLib_ScrollSetup(ScrollUserListTreeLineStrings, static_cast<int16_t>(list.operator_count), kept);
    GuiLib_PresentStructure(GuiStruct_ListScreen, -1, 1);
    GuiLib_RefreshScreen();
}

}  // namespace

void UserList_Reset() { list = UserListScreen{}; }

// Up and Down move the list's active line through the frame's default.
extern const ScreenRecord userlist_screen = {
    .menu = UserListMenu,
    .name = "UserListMenu",
    .keys = {.enter = UserList_HandleBtnEnter},
    .redraw = redraw_list,
};
