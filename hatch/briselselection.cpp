// briselselection.cpp: the operator list and the measurement type menu of
// the hatch test mode (see briselselection.h).
#include "hatch/briselselection.h"

#include "core/userparams.h"
#include "design_ids.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui_vars.h"
#include "hatch/briselmain.h"
#include "state/briselstate.h"

#include <cstdio>

// Lets the user pick an operator for the hatch test, then the type of the next measurement, and
// hands each choice on through shared state. Building the operator list fills brisel_operator_list
// from the database. The scroll callback and Enter then read it by line number, so the rows must
// be in place before the scroll list is set up. Choosing a type writes it into
// current_brisel_measurement, puts the panel data and start position into brisel_placement, and
// opens the placement screen, which reads both.
BriselOperatorList brisel_operator_list{};
// Above 1 prints the loaded operators, drawn lines and selections; above 2 adds the entering and
// exiting traces.
int briselselection_verbose = 0;

namespace {

// Must equal BRISEL_PLACE_REMEMBERED, the value the placement screens compare with to start at the
// last position.
constexpr int32_t PLACE_REMEMBERED = 999;
// Display pixels, not stored coordinates: (8, 5) is the left line of the outer band, one pixel
// below the panel top. Enter without moving stores (0, 1), since the origin (8, 4) is subtracted.
constexpr int32_t OPEN_HATCH_X = 8;
constexpr int32_t OPEN_HATCH_Y = 5;

void trace(const char* function, const char* what)
{
    if (briselselection_verbose > 2)
        printf("%s: %s.\n", function, what);
}

// The type of each icon and where it is placed.
struct TypeIcon {
    int32_t icon;
    int32_t type;
    MenuId placement;
    // Start position in display pixels, or PLACE_REMEMBERED in both.
    int32_t x, y;
};
constexpr TypeIcon type_icons[] = {
    {Icon_Menu_Brisel_OpenHatch_in, BRISEL_OPEN_HATCH_IN, BriselHatchNavigationCUSTMenu, OPEN_HATCH_X, OPEN_HATCH_Y},
    {Icon_Menu_Brisel_OpenHatch_out, BRISEL_OPEN_HATCH_OUT, BriselHatchNavigationCUSTMenu, OPEN_HATCH_X, OPEN_HATCH_Y},
    {Icon_Menu_Brisel_SpotLeak, BRISEL_SPOT_LEAK, BriselHatchNavigationMenu, PLACE_REMEMBERED, PLACE_REMEMBERED},
    {Icon_Menu_Brisel_LinearLeak, BRISEL_LINEAR_LEAK, BriselHatchNavigationMenu, PLACE_REMEMBERED, PLACE_REMEMBERED},
    {Icon_Menu_Brisel_Drain, BRISEL_DRAIN, BriselHatchNavigationMenu, PLACE_REMEMBERED, PLACE_REMEMBERED},
    {Icon_Menu_Brisel_Ventilo, BRISEL_VENTILATION, BriselHatchNavigationCUSTMenu, PLACE_REMEMBERED, PLACE_REMEMBERED},
    {Icon_Menu_Brisel_LoadingPort, BRISEL_LOADING_PORT, BriselHatchNavigationCUSTMenu, PLACE_REMEMBERED,
     PLACE_REMEMBERED},
};

void open_placement(MenuId screen, int32_t x, int32_t y)
{
    // Filled before Screen_Open, because the placement screen's open routine takes its arguments
    // from here. The panel info's spare1 is the bow side.
    brisel_placement = {current_brisel_panelinfo.nrOfPanels, current_brisel_panelinfo.spare1, x, y};
    (void)Screen_Open(screen, 0);
}

void redraw_operator_list()
{
    // Read before the scroll setup, which gets it as the start line, so a redraw keeps the
    // selection. The rows are not loaded again from the database.
    const int16_t kept = GuiLib_ScrollActiveLine;
    nav.menu = BriselOperatorSelectionMenu;
    GuiLib_ScrollSetup(ScrollBriselOperatorSelectionTreeLineStrings, static_cast<int16_t>(brisel_operator_list.count),
                       kept);
    GuiLib_PresentStructure(GuiStruct_ListScreen, -1, 1);
    GuiLib_RefreshScreen();
}

}  // namespace

// ---- Operator list ----------------------------------------------------------------------

int CreateListBoxFromBriselOperatorSelections(const char* path)
{
    int32_t ids[BRISEL_OPERATOR_LIST_ROWS] = {};
    int n = BriselOperator_GetTotal(path, ids, BRISEL_OPERATOR_LIST_ROWS);
    // A negative total counts as no operators, so the list still gets its first row.
    if (n < 0)
        n = 0;
    printf("found %d operators.\n", n);
    brisel_operator_list = {};
    // Row 0 is the entry for a new operator, not a database record; the Enter handler relies on it
    // being there.
    snprintf(brisel_operator_list.rows[0].name, sizeof brisel_operator_list.rows[0].name, "%s",
             GuiLib_StructureText(GuiText_ListHatchNewOperator));
    int rows = 1;
    for (int i = 1; i <= n; ++i) {
        BriselOperatorItem op{};
        if (BriselOperator_getItem(ids[i], path, &op) != 0) {
            printf("%s: error loading operator %d\n", __func__, i);
            // A record that fails to load leaves no gap, as rows advances only on success. With
            // three operators of which the second fails, the first and third land in rows 1 and 2
            // and count becomes 3.
            continue;
        }
        if (briselselection_verbose > 1) {
            printf("%s: found list: ", __func__);
            BriselOperator_PrintOperator(op);
        }
        brisel_operator_list.rows[rows++] = op;
    }
    // Counts row 0 too, so it is at least 1 even when no operator was found.
    brisel_operator_list.count = rows;
    return 0;
}

void BriselOperatorSelection_CreateMenu()
{
    snprintf(GuiVar_ListTitle, sizeof GuiVar_ListTitle, "%s", GuiLib_StructureText(GuiText_ListTitleSelectOperator));
    (void)CreateListBoxFromBriselOperatorSelections(brisel_db_path);
    nav.menu = BriselOperatorSelectionMenu;
    GuiLib_ScrollSetup(ScrollBriselOperatorSelectionTreeLineStrings, static_cast<int16_t>(brisel_operator_list.count),
                       0);
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_ListScreen, -1, 1);
    GuiLib_RefreshScreen();
}

void ScrollBriselOperatorSelectionTreeLineStrings(int16_t line)
{
    if (line >= 0 && line < brisel_operator_list.count) {
        snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, "%s", brisel_operator_list.rows[line].name);
        if (briselselection_verbose > 1)
            printf("%s: at index %d : %s\n", __func__, line, GuiVar_ListLine);
        return;
    }
    // Reached for a line outside the list, including any line after BriselSelection_Reset until
    // the list is built again.
    snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, "%s", GuiLib_StructureText(GuiText_SelectionNoOperators));
}

void BriselOperatorSelection_HandleBtnEnter()
{
    const int16_t line = GuiLib_ScrollActiveLine;
    if (line < 0 || line >= brisel_operator_list.count)
        return;
    if (briselselection_verbose > 1)
        printf("%s: selected line %d, selected ID %d.\n", __func__, line, brisel_operator_list.rows[line].id);
    // The new operator entry opens the form at its operator field and leaves
    // current_brisel_operator as it was.
    if (line == 0) {
        (void)Screen_Open(BriselUserEntryMenu, BRISEL_ENTRY_OPERATOR);
        return;
    }
    // Set before the form opens, so the certificate view starts with the chosen operator already
    // current.
    current_brisel_operator = brisel_operator_list.rows[line];
    (void)Screen_Open(BriselUserEntryMenu, BRISEL_ENTRY_CERTIFICATE_VIEW);
}

void BriselOperatorSelection_HandleBtnFunction1() { BriselMain_CreateMenu(); }

void BriselOperatorSelection_HandleBtnUp()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselOperatorSelection_HandleBtnDown()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselOperatorSelection_HandleBtnRight()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselOperatorSelection_HandleBtnLeft()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}

// ---- Measurement type menu --------------------------------------------------------------------

void BriselMeasTypeSelection_CreateMenu()
{
    nav.menu = BriselMeasTypeMenu;
    key_lock = 1;
    // The cursor starts on the Back icon, which has no row in type_icons, so the icon handler
    // returns false for it.
    IconMenu_CreateMenu(MENU_TYPE_HATCH_LEAK, Icon_Menu_Brisel_Back, user_menu_style);
    GuiLib_RefreshScreen();
}

bool BriselMeasTypeSelectionICON_HandleBtnEnter(int32_t icon)
{
    if (briselselection_verbose > 1)
        printf("%s: selected line %d.\n", __func__, icon);
    for (const TypeIcon& t : type_icons)
        if (t.icon == icon) {
            // The type goes in before the screen opens: the navigation screen checks it while
            // drawing and moving, to treat a linear leak's two ends differently.
            current_brisel_measurement.type = t.type;
            open_placement(t.placement, t.x, t.y);
            return true;
        }
    // Tells the caller that the icon is not a measurement type and that nothing was changed.
    return false;
}

void BriselMeasTypeSelection_HandleBtnEnter()
{
    // Lines 0 to 3 of a list of types; another line keeps the type.
    static constexpr int32_t line_types[] = {BRISEL_OPEN_HATCH_IN, BRISEL_SPOT_LEAK, BRISEL_LINEAR_LEAK, BRISEL_DRAIN};
    const int16_t line = GuiLib_ScrollActiveLine;
    if (line >= 0 && line < static_cast<int16_t>(sizeof line_types / sizeof line_types[0]))
        current_brisel_measurement.type = line_types[line];
    // 0, 0 asks for the corner, so the dot starts at (13, 4) and not at the remembered position.
    open_placement(BriselHatchNavigationMenu, 0, 0);
}

void BriselMeasTypeSelection_GetLineText(int value)
{
    static constexpr GuiTextRef lines[] = {GuiText_SelectionTypeOpenHatchIn, GuiText_SelectionTypeSpotLeak,
                                           GuiText_SelectionTypeLinearLeak, GuiText_SelectionTypeDrain,
                                           GuiText_SelectionTypeOpenHatchOut};
    // The first four texts follow the order of line_types in the Enter handler, so a label matches
    // the type its line sets; change both together. The bound 5 is the length of lines.
    const GuiTextRef text = value >= 0 && value < 5 ? lines[value] : GuiText_ListUnknown;
    snprintf(GuiVar_ListLine, sizeof GuiVar_ListLine, "%s", GuiLib_StructureText(text));
}

void BriselMeasTypeSelection_HandleBtnUp()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselMeasTypeSelection_HandleBtnDown()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselMeasTypeSelection_HandleBtnRight()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}
void BriselMeasTypeSelection_HandleBtnLeft()
{
    trace(__func__, "entering");
    trace(__func__, "exiting");
}

// Also drops the new operator row; CreateListBoxFromBriselOperatorSelections puts it back, a
// redraw does not.
void BriselSelection_Reset() { brisel_operator_list = {}; }

// Up and Down move the list's active line through the frame's default.
extern const ScreenRecord brisel_operator_screen = {
    .menu = BriselOperatorSelectionMenu,
    .name = "BriselOperatorSelectionMenu",
    .keys = {.enter = BriselOperatorSelection_HandleBtnEnter, .f1 = BriselOperatorSelection_HandleBtnFunction1},
    .redraw = redraw_operator_list,
};

// Enter here is the handler that reads the active scroll line; the icon handler, which takes an
// icon and returns a result, is not bound by this record.
extern const ScreenRecord brisel_meas_type_screen = {
    .menu = BriselMeasTypeMenu,
    .name = "BriselMeasTypeMenu",
    .keys = {.enter = BriselMeasTypeSelection_HandleBtnEnter},
};
