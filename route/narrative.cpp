// narrative.cpp: the narrative list.
#include "route/narrative.h"

#include "core/localtime.h"
#include "db/database.h"
#include "db/events.h"
#include "db/timestamp.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/listline.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/screen.h"
#include "state/measurement.h"
#include "route/nodetree.h"
#include "store/store.h"
#include "route/survey.h"
#include "state/surveystate.h"
#include "design_ids.h"
#include "gui_vars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

int narrative_verbose = 0;

namespace {

// The screen's state: the narratives read and the node they are for.
struct NarrativeScreen {
    NarrativeRecord narratives[NARRATIVE_MAX_ROWS] = {};
    int narrative_count = 0;
    int64_t narrative_node = 0;
};
NarrativeScreen list;

void trace_in(const char* function)
{
    if (narrative_verbose >= 3)
        printf("IN: %s\n", function);
}
void trace_out(const char* function)
{
    if (narrative_verbose >= 3)
        printf("OUT: %s\n", function);
}

// The "No messages found" box over the screen on show, which stays the
// screen to return to.
void show_no_messages()
{
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    InfoScreen_CreateMessageMenu("", GuiLib_StructureText(GuiText_NoMessagesFound), "", "", "", "", 1);
}

// Loads one narrative: true when its row was found and loaded whole; rc
// is the number of rows found, or -100.  The
// loader writes the UTF-8 text last, so a record that has no terminated
// text after the read was refused part way.
bool load_narrative(int32_t nar_id, const char* path, NarrativeRecord* out, int* rc)
{
    NarrativeRecord n{};
    memset(n.text_utf8, 0xFF, sizeof n.text_utf8);
    *rc = getNarrativeFromTable(nar_id, path, &n);
    if (*rc != 1 || n.nar_id != nar_id || !memchr(n.text_utf8, '\0', sizeof n.text_utf8))
        return false;
    *out = n;
    return true;
}

void show_list(int16_t active_line)
{
    GuiLib_ScrollSetup(ScrollNarrativeListTreeLineStrings, static_cast<int16_t>(list.narrative_count), active_line);
    GuiLib_PresentStructure(GuiStruct_ListScreen, -1, 1);
    GuiLib_RefreshScreen();
}

}  // namespace

int32_t NarrativeList_CreateMenu(int64_t node_id)
{
    trace_in(__func__);
    if (survey_active == 1)
        Gui_EnableAllKeys();
    const int rc = CreateListBoxFromNarrativeLists(ROUTE_DB_PATH);
    if (rc != 0) {
        trace_out(__func__);
        return rc;
    }
    nav.preview_menu = nav.menu;
    nav.menu = NarrativeListMenu;
    list.narrative_node = node_id;
    guivar_set_text(GuiVar_ListTitle, GuiLib_StructureText(GuiText_ListTitleMessaging));
    show_list(0);
    trace_out(__func__);
    return 0;
}

int CreateListBoxFromNarrativeLists(const char* path)
{
    // The look-up, the ids and each narrative see one state of the file,
    // locked once.
    const DbReadScope reads;
    if (check_if_table_exists(path, "tbl_mast_event_narratives") != 0) {
        show_no_messages();
        return -2;
    }
    int32_t ids[NARRATIVE_MAX_ROWS];
    const int found = scanForNarratives(path, ids, NARRATIVE_MAX_ROWS);
    printf("found %d narrative lists.\n", found);
    printf("menu: %d, submenu: %d.\n", static_cast<int>(nav.menu), nav.smenu);
    if (found < 0) {
        show_no_messages();
        return -2;
    }
    // A narrative that does not load is left out, so that no line holds
    // what an earlier list had in its place.
    int loaded = 0;
    for (int i = 0; i < found && i < NARRATIVE_MAX_ROWS; ++i) {
        int rc = 0;
        if (!load_narrative(ids[i], path, &list.narratives[loaded], &rc)) {
            printf("%s: error loading narrative list item %d (rc = %d)\n", __func__, i, rc);
            continue;
        }
        if (narrative_verbose >= 2)
            (void)printNarrative(list.narratives[loaded]);
        ++loaded;
    }
    list.narrative_count = loaded;
    if (loaded == 0) {
        show_no_messages();
        return -1;
    }
    return 0;
}

void ScrollNarrativeListTreeLineStrings(int16_t line)
{
    if (line >= 0 && line < list.narrative_count) {
        ListLine_Fit(GuiVar_ListLine, sizeof GuiVar_ListLine, list.narratives[line].text);
        if (narrative_verbose >= 2)
            printf("%s: at index %d : %s\n", __func__, line, GuiVar_ListLine);
        return;
    }
    guivar_set_text(GuiVar_ListLine, GuiLib_StructureText(GuiText_ListNoLists));
}

void NarrativeList_HandleBtnEnter()
{
    trace_in(__func__);
    const int16_t line = GuiLib_ScrollActiveLine;
    if (line < 0 || line >= list.narrative_count) {
        trace_out(__func__);
        return;
    }
    const NarrativeRecord& chosen = list.narratives[line];
    current_event.nar_id = chosen.nar_id;
    snprintf(current_event.event_desc, sizeof current_event.event_desc, "%.*s", NARRATIVE_TEXT_SIZE - 1,
             chosen.text_utf8);
    char now[40];
    (void)GetTimeStampString(now, sizeof now);  // a clipped text fails its conversion: time 0
    time_t when = 0;
    (void)convertStringToTimestamp(&when, now);
    current_event.event_date = when;
    CurrentMeasurementType = Event;
    if (narrative_verbose >= 3) {
        printf("%s: current narrative Id %d\n", __func__, current_event.nar_id);
        printf("Current time %s\n", now);
    }
    if (survey_active == 1) {
        // The store chooses the screen that follows.
        (void)NodeTree_StoreMeasurementToNode(current_measure_node);
    } else if (list.narrative_node == 0) {
        // The event waits in current_event for the point picked there.
        (void)NodeTree_CreateMenu(0);
    } else {
        // The screen gone back to is drawn over what the store shows in the
        // same key: that picture goes to the panel with it.
        const bool held = GuiLib_HoldHandToLcd(true);
        (void)NodeTree_StoreEventToNode(list.narrative_node);
        BackToOldMenu();
        (void)GuiLib_HoldHandToLcd(held);
    }
    trace_out(__func__);
}

void NarrativeList_HandleBtnFunction1()
{
    trace_in(__func__);
    if (survey_active == 1) {
        // Back to the survey screen; while the lubrication assistant runs
        // from the survey the key does nothing (a narrative leads on).
        if (tallowin_survey_active != 1)
            Survey_ReturnToMenu();
    } else if (list.narrative_node == 0) {
        CreateMainMenu(Icon_Menu_message);
    } else {
        BackToOldMenu();
    }
    trace_out(__func__);
}

void NarrativeList_HandleBtnFunction2() { NarrativeList_HandleBtnFunction1(); }
void NarrativeList_HandleBtnFunction3() { NarrativeList_HandleBtnFunction1(); }

MenuId return_preview_menu()
{
    if (narrative_verbose > 0)
        printf("OUT: preview_menu: %d\n", static_cast<int>(nav.preview_menu));
    return nav.preview_menu;
}

void NarrativeList_HandleBtnUp()
{
    trace_in(__func__);
    trace_out(__func__);
}
void NarrativeList_HandleBtnDown()
{
    trace_in(__func__);
    trace_out(__func__);
}
void NarrativeList_HandleBtnRight()
{
    trace_in(__func__);
    trace_out(__func__);
}
void NarrativeList_HandleBtnLeft()
{
    trace_in(__func__);
    trace_out(__func__);
}
void Survey_DisplayNoNarrativeListItems()
{
    trace_in(__func__);
    trace_out(__func__);
}

namespace {

void open_list(int64_t node_id) { (void)NarrativeList_CreateMenu(node_id); }

// The messages as they were, on the same line; the title is still set.
void redraw()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    show_list(line >= 0 && line < list.narrative_count ? line : 0);
}

}  // namespace

void NarrativeList_Reset() { list = NarrativeScreen{}; }

// Up and Down move the list's active line through the frame's default.
extern const ScreenRecord narrative_screen = {
    .menu = NarrativeListMenu,
    .name = "NarrativeListMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = NarrativeList_HandleBtnEnter,
             .f1 = NarrativeList_HandleBtnFunction1,
             .f2 = NarrativeList_HandleBtnFunction2,
             .f3 = NarrativeList_HandleBtnFunction3},
    .open = open_list,
    .redraw = redraw,
};
