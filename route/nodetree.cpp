// nodetree.cpp: the route tree screen and its exception screen.
#include "route/nodetree.h"

#include "core/usbshare.h"

#include "db/database.h"
#include "db/events.h"
#include "db/node.h"
#include "db/tanktest.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "design_ids.h"
#include "display/structure.h"
#include "gui/listline.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/popup.h"
#include "gui/screen.h"
#include "gui_vars.h"
#include "state/measurement.h"
#include "store/kinds.h"
#include "route/measlist.h"
#include "route/narrative.h"
#include "store/point.h"
#include "store/store.h"
#include "state/surveystate.h"

#include <cinttypes>
#include <cctype>
#include <cstdio>
#include <cstring>

int32_t tree_view_mode = 0;

namespace {

using store_point::create_point;
using store_point::failure_box;
using store_point::kind_line;
using store_point::LINE_CHARS;
using store_point::lookup_failed;
using store_point::softid_on_hand;
using store_point::text_and_id;

int tree_built = 0;

const char* text(GuiTextRef t) { return GuiLib_StructureText(t); }

void centred_text(const char* t)
{
    GuiLib_PutText({.x = 64, .y = 20, .font = 3, .alignment = GuiLib_ALIGN_CENTER, .transparent = 1}, t);
}

// The exception screen: the tree cannot be read.
void show_no_database()
{
    GuiLib_ClearDisplay();
    centred_text(text(GuiText_NoDatabaseFound));
    nav.menu = NodeExceptionMenu;
    GuiLib_RefreshScreen();
}

void refuse()
{
    set_return_menu(NodeTreeMenu, nav.smenu);
    Popup_WrongEndpointType();
}

void multi_child()
{
    set_return_menu(NodeTreeMenu, nav.smenu);
    Popup_MultiChildNode();
}

// The store at the point, with its settings as the look-up of the point
// read them in this key.
void store_at(const MeasureNode& point, const PointSettingsRead* settings)
{
    current_measure_node = point;
    (void)NodeTree_StoreMeasurementToNode(point, settings);
}

void set_cursor_path() { NodeTree_SetPathLineOfRow(GuiLib_ScrollActiveLine); }

// Every key of the tree first ends the list's delete confirmation and,
// where the notice of a point without a list covers part of the tree,
// draws the tree whole again at its line.
void take_key()
{
    NodeTreeMenuList_ClearDeleteConfirmation();
    if (NodeTreeMenuList_TakeNotice()) {
        NodeTree_RedrawTreeList();
        set_cursor_path();
    }
}

bool cursor_row(PositionTreeNode* row)
{
    int16_t line = GuiLib_ScrollActiveLine;
    if (line < 0 || line >= treeArrayCount)
        return false;
    *row = treeArray[line];
    return true;
}

bool opens(const PositionTreeNode& row)
{
    return row.type == TreeNode || row.type == QvkBasicNode || row.type == QvkIntervalNode;
}

// Enter on a tree node or tank test node while choosing a point.
void enter_on_node(const PositionTreeNode& row)
{
    int64_t search = row.id;
    uint32_t softid = softid_on_hand();
    int parent_key = 0;
    if (CurrentMeasurementType == Event) {
        if (scanForChildTreeNodes(row.id, activeDbPath) == 0) {
            // Written for this node itself; the screen to come back to is
            // the one that opened the narrative list.
            current_event.node_id = row.id;
            db_failure_reset();
            if (createEventLog(current_event, activeDbPath, 0) != 0) {
                // Left on show, as the store leaves its own: the operator
                // chooses again from the tree.
                printf("%s: event for node %" PRId64 " not stored.\n", __func__, row.id);
                set_return_menu(NodeTreeMenu, nav.smenu);
                if (Store_LastWriteFull())
                    InfoScreen_CreateMessageMenu("", "", text(GuiText_MemoryFull), text(GuiText_EventStoreFailed), "",
                                                 "", 1);  // "Memory full" ...
                else
                    InfoScreen_CreateMessageMenu("", "", text(GuiText_EventQueryError), "", "", "",
                                                 1);  // "Event query error."
                return;
            }
            nav.menu = return_preview_menu();
            set_return_menu(static_cast<int32_t>(nav.menu), nav.smenu);
            Popup_Stored();
        } else {
            multi_child();
        }
        return;
    }
    const MeasurementKind* kind = measurement_kind(CurrentMeasurementType);
    if (!kind) {
        printf("ERR: %s default....", __func__);
        refuse();
        return;
    }
    if (kind->tank_node_key != 0) {
        // A point of a tank test kind hangs under the tank test node of its
        // key: a tree node's first such child, or the row itself; the other
        // tank test node is refused.
        parent_key = kind->tank_node_key;
        if (kind->raises_probe_code && (softid == 0x0512 || softid == 0x0513))
            softid += 100;
        if (row.type == TreeNode) {
            if (getSonId(row.id, parent_key, activeDbPath, &search) != 0) {
                printf(kind->no_tank_node_line, __func__);
                refuse();
                return;
            }
        } else if (row.type != static_cast<uint32_t>(parent_key)) {
            printf(kind->wrong_tank_node_line, __func__);
            refuse();
            return;
        }
    }
    // The look-ups of the point and the store's own reads before its
    // insert see one state of the file, locked once; the insert ends it.
    const DbReadScope reads;
    int64_t point_id = 0;
    // Found once under its parent, the point is the one the look-up of every
    // point of the parent finds too (the parent is one node, of its kind or
    // not): only a point created here, or none or many found, is looked up
    // again.
    const int found =
        getMeasurementNodeIdForNodeByKey(&point_id, search, softid, EndPointNode, parent_key, activeDbPath);
    if (found != 1 && !create_point(search, softid, false, nullptr))
        return;
    if (found != 1 && getMeasurementNodeIdForNode(&point_id, search, softid, EndPointNode, activeDbPath) != 1) {
        multi_child();
        return;
    }
    MeasureNode point{};
    // The point's settings as read here serve the store's alarm check too.
    PointSettingsRead settings;
    if (MeasNode_GetMeasureNodeAndSettings(point_id, &point, &settings, activeDbPath) != 0) {
        printf("%s: could not find measure node for node %" PRId64 ".\n", __func__, search);
        lookup_failed(search);
        return;
    }
    // The store checks the code it will write: the raised one.
    if (kind->raises_probe_code)
        current_meas.mes_softid = softid;
    store_at(point, &settings);
}

}  // namespace

int32_t NodeTree_CreateMenu(int32_t mode)
{
    tree_view_mode = mode;
    const MenuId opened_from = nav.menu;
    // While the PC shares the storage it may change the tree: the list is
    // built again.
    if (USB_statut() == 0)
        tree_built = 0;
    if (!tree_built) {
        InfoScreen_CreateMessageMenu("", "", text(GuiText_LoadingNodes), "", "", "", 1);
        nav.menu = opened_from;
        NodeRecord root{};
        bool root_read = false;
        int rc = 0;
        {
            // The root and its children see one state of the file, locked
            // once.
            const DbReadScope reads;
            bool in_main_table = false;
            root_read = getRootNodes(&root, activeDbPath, &in_main_table) == 0;
            if (root_read) {
                PositionTreeNode root_row{};
                root_row.id = root.node_id;
                root_row.parentId = root.node_parentid;
                root_row.type = root.node_key;
                root_row.level = 0;
                static_assert(sizeof root_row.name >= sizeof root.node_name);
                memcpy(root_row.name, root.node_name, strnlen(root.node_name, sizeof root.node_name - 1));
                // The root was just read in this scope from the file's
                // own node table: it is there, no look-up needed.
                rc = in_main_table ? NodeTree_CreateListBoxFromReadTree(root_row, activeDbPath)
                                   : NodeTree_CreateListBoxFromNodeTree(root_row, activeDbPath);
            }
        }
        if (!root_read) {
            printf("error getting root node!\n");
            nav.menu = SensorUSMenu;
            set_return_menu(SensorUSMenu, nav.smenu);
            Popup_NoRoute();
            return -1;
        }
        if (rc != 0) {
            printf("%s: Error reading nodes (rc=%d).\n", __func__, rc);
            show_no_database();
            return -1;
        }
        key_lock = 1;
        GuiLib_ScrollSetup(ScrollNodeExpandTreeLineStrings, static_cast<int16_t>(treeArrayCount), 0);
        GuiLib_PresentStructure(GuiStruct_RouteTree, -1, 1);
        tree_built = 1;
        treeCursorLine = 0;
        // A backslash and the root's name, its start and ".." where the
        // whole does not fit the path line.
        static_assert(TREE_PATH_SIZE > sizeof root.node_name);
        char path[TREE_PATH_SIZE] = "\\";
        memcpy(path + 1, root.node_name, strnlen(root.node_name, sizeof root.node_name - 1));
        ListLine_Fit(GuiVar_NodeTreePath, sizeof GuiVar_NodeTreePath, path, LIST_LINE_FONT, PATH_LINE_WIDTH);
    } else {
        GuiLib_ScrollActiveLine = 0;
        NodeTree_RedrawTreeList();
        printf(" trees cursor 5 %d \n", treeCursorLine);
        for (int32_t i = 0; i < treeCursorLine; ++i)
            (void)GuiLib_ScrollLineDown();
        set_cursor_path();
    }
    set_return_menu(static_cast<int32_t>(opened_from), nav.smenu);
    nav.menu = NodeTreeMenu;
    GuiLib_RefreshScreen();
    return 0;
}

void NodeTree_ClearBuiltTree()
{
    tree_built = 0;
    treeCursorLine = 0;
}

void NodeTree_Reset()
{
    tree_view_mode = 0;
    NodeTree_ClearBuiltTree();
    NodeTree_ResetPositionTree();
}

void NodeTree_ReturnToMenu()
{
    printf(" trees cursor 1 %d \n", treeCursorLine);
    NodeTree_ShowAtSavedLine();
}

void NodeTree_HandleBtnEnter()
{
    PositionTreeNode row{};
    bool have = cursor_row(&row);
    if (nodetree_verbose > 0) {
        printf("IN: %s(playactive: %d, tree_view_mode: %d, CurrentMeasurementType: %d ", __func__, playactive,
               tree_view_mode, static_cast<int>(CurrentMeasurementType));
        NodeTree_PrintRow(GuiLib_ScrollActiveLine, row);
        printf(")\n");
    }
    take_key();
    if (playactive || !have)
        return;
    if (tree_view_mode == 1) {
        if (row.expanded == 0)
            NodeTree_HandleBtnRight();
        else
            NodeTree_HandleBtnLeft();
        return;
    }
    if (row.type == EndPointNode) {
        MeasureNode point{};
        PointSettingsRead settings;
        if (MeasNode_GetMeasureNodeAndSettings(row.id, &point, &settings, activeDbPath) == 0) {
            if (current_meas.mes_softid == 0x0212 || current_meas.mes_softid == 0x0213)
                current_meas.mes_softid += 100;
            store_at(point, &settings);
        } else {
            char l1[LINE_CHARS + 1], l2[LINE_CHARS + 1];
            text_and_id(l1, text(GuiText_OfMeasureNode), row.id);
            kind_line(l2);
            failure_box(l1, l2, text(GuiText_NoMeasurementNodeFound), text(GuiText_MeasurementStoreFailed));
        }
        return;
    }
    if (!opens(row)) {
        char l1[LINE_CHARS + 1], l2[LINE_CHARS + 1];
        text_and_id(l1, text(GuiText_StoringForParentNode), row.id);
        kind_line(l2);
        failure_box(l1, l2, text(GuiText_UnknownNodeType), text(GuiText_MeasurementStoreFailed));
        printf("%s: unknown node type.\n", __func__);
        return;
    }
    enter_on_node(row);
}

void NodeTree_HandleBtnRight()
{
    take_key();
    PositionTreeNode row{};
    if (!cursor_row(&row))
        return;
    if (opens(row)) {
        if (row.expanded == 0)
            (void)NodeTree_expandTreeNode(row, activeDbPath);  // always 0
    } else if (row.type == EndPointNode) {
        (void)NodeTreeMenuList_CreateMenu(row);
    } else {
        printf("%s: unknown node type.\n", __func__);
    }
    GuiLib_RefreshScreen();
}

void NodeTree_HandleBtnLeft()
{
    take_key();
    int16_t line = GuiLib_ScrollActiveLine;
    if (line < 0 || line >= treeArrayCount)
        return;
    if (treeArray[line].expanded == 1)
        (void)NodeTree_CollapseTreeNode(treeArray[line].id);  // always 0
    set_cursor_path();
    GuiLib_RefreshScreen();
}

void NodeTree_HandleBtnUp()
{
    take_key();
    if (playactive)
        return;
    (void)GuiLib_ScrollLineUp();
    treeCursorLine = GuiLib_ScrollActiveLine;
    set_cursor_path();
    GuiLib_RefreshScreen();
}

void NodeTree_HandleBtnDown()
{
    take_key();
    if (playactive)
        return;
    (void)GuiLib_ScrollLineDown();
    treeCursorLine = GuiLib_ScrollActiveLine;
    set_cursor_path();
    GuiLib_RefreshScreen();
}

void NodeTree_HandleBtnFunction1Down()
{
    take_key();
    if (playactive)
        return;
    BackToOldMenu();
}

void NodeException_BackToMainMenu() { CreateMainMenu(Icon_Menu_nodetree); }

void NodeTree_CreateSubNodeTreeMenu(PositionTreeNode row)
{
    if (row.type == EndPointNode) {
        printf("No endpoint node.\n");
        if (NodeTree_CreateListBoxFromNodeTree(row, activeDbPath) != 0) {
            printf("%s: Error reading nodes.\n", __func__);
            return;
        }
        GuiLib_ScrollSetup(NodeTree_ScrollNodeTreeLineStrings, static_cast<int16_t>(treeArrayCount), 0);
        GuiLib_PresentStructure(GuiStruct_RouteSubList, -1, 1);
    } else {
        printf("Endpoint node.\n");
        measListNodeId = row.id;
        if (NodeTreeMenuList_CreateListForNode(row.id, activeDbPath) != 0) {
            printf("%s: Error reading nodes.\n", __func__);
            return;
        }
        GuiLib_ScrollSetup(NodeTree_ScrollMeasTreeLineStrings, static_cast<int16_t>(measListCount), 0);
        GuiLib_PresentStructure(GuiStruct_RouteSubList, -1, 1);
        if (measListCount <= 0)
            centred_text(text(GuiText_NoMeasurements));
    }
    key_lock = 1;
    nav.menu = NodeTreeMenu;
    GuiLib_RefreshScreen();
}

int32_t xtoi(const char* hex)
{
    printf("%s: hexstring=%s\n", __func__, hex);
    const char* p = hex;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    uint32_t value = 0;
    for (; *p != '\0' && isxdigit(static_cast<unsigned char>(*p)); ++p) {
        char c = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
        value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    printf("%s: hexstring as int =%d\n", __func__, static_cast<int32_t>(value));
    return static_cast<int32_t>(value);
}

namespace {

void open_tree(int64_t mode) { (void)NodeTree_CreateMenu(static_cast<int32_t>(mode)); }

// The built tree at its active line; the measurement on hand still waits
// for its point.
void redraw_tree()
{
    NodeTree_RedrawTreeList();
    NodeTree_SetPathLineOfRow(GuiLib_ScrollActiveLine);
    GuiLib_RefreshScreen();
}

}  // namespace

extern const ScreenRecord nodetree_screen = {
    .menu = NodeTreeMenu,
    .name = "NodeTreeMenu",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys = {.enter = NodeTree_HandleBtnEnter,
             .up = NodeTree_HandleBtnUp,
             .down = NodeTree_HandleBtnDown,
             .left = NodeTree_HandleBtnLeft,
             .right = NodeTree_HandleBtnRight,
             .f1 = NodeTree_HandleBtnFunction1Down},
    .navigate = NodeTree_HandleBtnEnter,
    .open = open_tree,
    .redraw = redraw_tree,
};

// Every key of the exception screen but the function keys leads back to
// the main menu.
extern const ScreenRecord nodeexception_screen = {
    .menu = NodeExceptionMenu,
    .name = "NodeExceptionMenu",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys = {.enter = NodeException_BackToMainMenu,
             .up = NodeException_BackToMainMenu,
             .down = NodeException_BackToMainMenu,
             .left = NodeException_BackToMainMenu,
             .right = NodeException_BackToMainMenu},
    .navigate = NodeException_BackToMainMenu,
    .redraw = show_no_database,
};
