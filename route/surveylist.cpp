// surveylist.cpp: the survey-list chooser.
#include "route/surveylist.h"

#include "core/process.h"
#include "core/userparams.h"
#include "db/database.h"
#include "db/measnode.h"
#include "db/survey.h"
#include "db/units.h"
#include "display/font.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/listline.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/popup.h"
#include "gui/screen_table.h"
#include "route/survey.h"
#include "state/surveystate.h"
#include "design_ids.h"
#include "gui_vars.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Lets the user pick a survey list and start its survey, or look through the shopping list that
// belongs to it. SurveyList_CreateMenu reads the lists from the database into chooser and puts
// them on the scroll list, whose callbacks fetch row texts from the same tables. The key handlers
// then turn the active scroll line into an index in those tables. One flag in chooser decides
// whether that line counts lists or shopping lines, so the handlers test it first. Enter passes
// the chosen list's id on through survey_state before the survey is started.
int surveylist_verbose = 0;

namespace {

constexpr int SHOPPING_FIRST_ROOM = 20;
constexpr int32_t GREASE_UNIT_TYPE = 3;

// The screen's state: the lists, the shopping list of one of them and
// where F1 goes back to.
struct SurveyListScreen {
    // The row on the screen is the index in this table.
    std::vector<SurveyList> lists;
    std::vector<ShoppingListLine> shopping;
    int shopping_view = 0;  // 1 while the shopping list is shown
    int32_t survey_list_kind = 0;  // 0 planned, 1 conditional
    // Kept while a survey runs, so that F1 still has a target after the survey has come back here.
    MenuId survey_list_calling_menu = 0;
};
SurveyListScreen chooser;

void trace(const char* what, const char* function)
{
    if (surveylist_verbose > 2)
        printf("%s: %s\n", what, function);
}

// Makes sense only while the lists are on show: in the shopping view the same scroll line counts
// shopping lines. The pointer goes into chooser.lists and is good until that table is filled
// again.
const SurveyList* active_list()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    if (line < 0 || line >= static_cast<int>(chooser.lists.size()))
        return nullptr;
    return &chooser.lists[static_cast<size_t>(line)];
}

void show_lists(int16_t active_line = 0)
{
    GuiLib_ScrollSetup(ScrollSurveyListTreeLineStrings, static_cast<int16_t>(chooser.lists.size()), active_line);
    GuiLib_PresentStructure(GuiStruct_SurveyListChooser, -1, 1);
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

void show_shopping(int16_t active_line)
{
    GuiLib_ScrollSetup(ScrollShoppingListTreeLineStrings, static_cast<int16_t>(chooser.shopping.size()), active_line);
    GuiLib_PresentStructure(GuiStruct_ShoppingList, 0, 1);
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

// Every shopping line of the list: the table grows until the reader has
// room to spare.
void read_shopping(int32_t lst_id)
{
    const char* tools = GuiLib_StructureText(GuiText_ShoppingNeededTools);
    const char* lubricants = GuiLib_StructureText(GuiText_ShoppingNeededLubricants);
    size_t room = SHOPPING_FIRST_ROOM;
    // A full table may mean that lines were left out, so only a count below the room is taken as
    // complete. With 20 rows, a result of 19 is cut to 19 and done; a result of 20 leads to
    // another read with 40.
    for (;;) {
        chooser.shopping.assign(room, ShoppingListLine{});
        const int n = GetOverallLubeInfo(lst_id, chooser.shopping.data(), static_cast<int>(room), tools, lubricants,
                                         activeDbPath);
        // A failed read leaves an empty table, and the shopping view then opens without lines.
        if (n < 0) {
            chooser.shopping.clear();
            return;
        }
        if (static_cast<size_t>(n) < room) {
            chooser.shopping.resize(static_cast<size_t>(n));
            return;
        }
        room *= 2;
    }
}

}  // namespace

void SurveyList_CreateMenu(int32_t kind)
{
    trace("IN", __func__);
    chooser.shopping_view = 0;
    chooser.shopping.clear();
    chooser.survey_list_kind = kind;
    // Runs while nav.menu still names the screen the user came from, because on failure that menu
    // is stored as the return menu. A nonzero result means a message is already on show, so
    // nothing more is drawn here.
    if (CreateListBoxFromSurveyLists(activeDbPath) != 0) {
        trace("OUT", __func__);
        return;
    }
    // Coming back from a survey must not overwrite the menu from which the chooser was first
    // opened, or F1 would aim at the survey just ended.
    if (nav.menu != SurveyMenu)
        chooser.survey_list_calling_menu = nav.menu;
    printf("input menu %d \n", static_cast<int>(nav.menu));
    nav.menu = SurveyListMenu;
    key_lock = 1;
    const bool lube = hasDeviceVariant(DeviceVariant::LubricationInstrument);
    // Kind 0 selects the planned title, any other kind the conditional one; a lubrication
    // instrument has its own pair.
    const GuiTextRef title = lube ? (kind == 0 ? GuiText_LubeWorkOrders : GuiText_LubeUnfinishedOrders)
                                  : (kind == 0 ? GuiText_SurveysPlanned : GuiText_SurveysConditional);
    guivar_set_text(GuiVar_SurveyListTitle, GuiLib_StructureText(title));
    show_lists();
    trace("OUT", __func__);
}

namespace {

// Carries the outcome out of read_lists, so that messages are drawn after its read scope has
// ended.
enum class ListsRead : uint8_t { Read, NoNodeTable, NoLists };

// The check, the count and every list, in one read transaction: they see
// the same state of the file, locked once.
ListsRead read_lists(const char* path)
{
    const DbReadScope reads;
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0)
        return ListsRead::NoNodeTable;
    const int n = MeasSurveyList_GetCount(path);
    printf("found %d survey lists.\n", n);
    if (n < 1)
        return ListsRead::NoLists;
    chooser.lists.assign(static_cast<size_t>(n), SurveyList{});
    // Lists 1 to n, read in one pass rather than the table read again for
    // each of them.
    std::vector<int> results(static_cast<size_t>(n));
    (void)MeasSurveyList_getItems(chooser.lists, results, path);
    // Lists are numbered from 1 but stored from 0: the result of list 1 is results[0]. A list that
    // fails to load is printed and the loop goes on.
    for (int i = 1; i <= n; ++i) {
        const int rc = results[static_cast<size_t>(i - 1)];
        if (rc != 0)
            printf("%s: error loading survey list item %d (rc = %d)\n", "CreateListBoxFromSurveyLists", i, rc);
        else if (surveylist_verbose > 1)
            (void)MeasSurveyList_PrintList(chooser.lists[static_cast<size_t>(i - 1)]);
    }
    return ListsRead::Read;
}

}  // namespace

// Returns 0 when the lists were read, -1 when there are none and -2 when the node table is
// missing. In both negative cases the return menu is set and the message shown before it returns.
int CreateListBoxFromSurveyLists(const char* path)
{
    // Each load puts the trace level back to 0, so a level raised before it does not last beyond
    // this point.
    surveylist_verbose = 0;
    switch (read_lists(path)) {
    case ListsRead::Read: return 0;
    case ListsRead::NoNodeTable:
        set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
        Popup_NoRoute();
        return -2;
    case ListsRead::NoLists: break;
    }
    set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
    GuiLib_PresentStructure(GuiStruct_NoSurveyLists, 0, 1);
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
    return -1;
}

void SurveyList_HandleBtnEnter()
{
    // The active line is a shopping line here; used as a list index it would start the survey of
    // an unrelated list.
    if (chooser.shopping_view) {
        printf("%s: entering. ShoppingList mode\n", __func__);
        return;
    }
    const SurveyList* list = active_list();
    if (list == nullptr)
        return;
    // Must be set before Survey_CreateMenu, which starts the survey of whatever id stands here.
    survey_state.survey_list_id = list->lst_id;
    Survey_CreateMenu(chooser.survey_list_kind);
    detection_work.start();
}

void SurveyList_HandleBtnRight()
{
    if (!chooser.shopping_view)
        ShowShoppingList();
}

void ShowShoppingList()
{
    const SurveyList* list = active_list();
    if (list == nullptr)
        return;
    // Grams unless the database names the grease unit; the reader leaves
    // the record as it is when it finds no unit.
    UnitSetting grams{};
    snprintf(grams.unit_text, sizeof grams.unit_text, "g");
    grams.unit_factor_a = 1.0f;
    UnitSetting unit = grams;
    if (getUnitSetting(GREASE_UNIT_TYPE, activeDbPath, &unit) == 0)
        unit = grams;
    chooser.shopping_view = 1;
    // Refills chooser.shopping and leaves chooser.lists alone, so list stays valid.
    read_shopping(list->lst_id);
    // A grease's quantity stays whole after its name: a name too long for
    // the line with it keeps its start and "..".
    const GuiFontRecord* font = GuiLib_FontRecord(LIST_LINE_FONT);
    for (ShoppingListLine& l : chooser.shopping) {
        if (l.kind != 2)
            continue;
        char quantity[SHOPPING_TEXT_SIZE];
        snprintf(quantity, sizeof quantity, " %s", ConvertQty(unit, static_cast<float>(l.quantity)));
        // The quantity's width is taken off first and the name gets the rest: on a line of 200
        // pixels, a quantity of 30 would leave 170. Without a font record the name may use the
        // full width.
        const int room = LIST_LINE_WIDTH - (font ? GuiLib_TextWidthPixels(quantity, font, GuiLib_PS_ON) : 0);
        char name[SHOPPING_TEXT_SIZE];
        ListLine_Fit(name, sizeof name, l.text, LIST_LINE_FONT, room);
        // Name and quantity each fit in SHOPPING_TEXT_SIZE with their terminator, so twice that
        // size holds both joined.
        char with_quantity[2 * SHOPPING_TEXT_SIZE];
        snprintf(with_quantity, sizeof with_quantity, "%s%s", name, quantity);
        snprintf(l.text, sizeof l.text, "%.*s", SHOPPING_TEXT_SIZE - 1, with_quantity);
    }
    show_shopping(0);
}

void SurveyList_HandleBtnLeft()
{
    if (!chooser.shopping_view)
        return;
    // The flag goes back before the lists are drawn, so that the keys read the scroll line as a
    // list again. The first list becomes the active one.
    chooser.shopping_view = 0;
    chooser.shopping.clear();
    show_lists();
}

void SurveyList_HandleBtnFunction1()
{
    // F1 does nothing in the shopping view; Left leads back to the lists first.
    if (chooser.shopping_view)
        return;
    printf("exit surveylist go to :  %d\n", static_cast<int>(chooser.survey_list_calling_menu));
    nav.preview_menu = chooser.survey_list_calling_menu;
    key_lock = 1;
    // The icon handed over matches the kind of chooser being left, planned or conditional.
    IconMenu_CreateMenu(MENU_TYPE_MAIN, chooser.survey_list_kind == 0 ? Icon_Menu_survey : Icon_Menu_conditional_survey,
                        user_menu_style);
}

void ScrollSurveyListTreeLineStrings(int16_t line)
{
    if (line >= 0 && line < static_cast<int>(chooser.lists.size())) {
        ListLine_Fit(GuiVar_SurveyListLine, sizeof GuiVar_SurveyListLine,
                     chooser.lists[static_cast<size_t>(line)].lst_name);
        if (surveylist_verbose > 1)
            printf("%s: at index %d : %s\n", __func__, line, GuiVar_SurveyListLine);
        return;
    }
    // A row outside the table gets an empty text; otherwise the shared line variable would still
    // hold the row drawn before it.
    GuiVar_SurveyListLine[0] = '\0';
}

void ScrollShoppingListTreeLineStrings(int16_t line)
{
    if (line >= 0 && line < static_cast<int>(chooser.shopping.size())) {
        ListLine_Fit(GuiVar_ShoppingListLine, sizeof GuiVar_ShoppingListLine,
                     chooser.shopping[static_cast<size_t>(line)].text);
        if (surveylist_verbose > 1)
            printf("%s: at index %d : %s\n", __func__, line, GuiVar_ShoppingListLine);
        return;
    }
    GuiVar_ShoppingListLine[0] = '\0';
}

int SurveyList_Count() { return static_cast<int>(chooser.lists.size()); }
int SurveyList_ShoppingCount() { return static_cast<int>(chooser.shopping.size()); }
// Gives an empty string for a line out of range. The pointer is into chooser.shopping and ends
// with the next change of that table.
const char* SurveyList_ShoppingLine(int line)
{
    return line >= 0 && line < SurveyList_ShoppingCount() ? chooser.shopping[static_cast<size_t>(line)].text : "";
}

// Drops both tables and the remembered calling menu, and goes back to kind 0 with the lists view;
// the trace level is not touched.
void SurveyList_Reset() { chooser = SurveyListScreen{}; }

namespace {

void open_chooser(int64_t kind) { SurveyList_CreateMenu(static_cast<int32_t>(kind)); }

// The lists (or the shopping list) as they were, on the same line.
void redraw()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    const size_t count = chooser.shopping_view ? chooser.shopping.size() : chooser.lists.size();
    const int16_t active = line >= 0 && static_cast<size_t>(line) < count ? line : 0;
    if (chooser.shopping_view)
        show_shopping(active);
    else
        show_lists(active);
}

}  // namespace

// Up and Down move the active line through the frame's default; F2 and F3
// do nothing.
extern const ScreenRecord survey_list_screen = {
    .menu = SurveyListMenu,
    .name = "SurveyListMenu",
    .flags = ScreenQuietLeave,
    .keys = {.enter = SurveyList_HandleBtnEnter,
             .left = SurveyList_HandleBtnLeft,
             .right = SurveyList_HandleBtnRight,
             .f1 = SurveyList_HandleBtnFunction1},
    .navigate = NavigateMenu_MainMenu,
    .open = open_chooser,
    .redraw = redraw,
};
