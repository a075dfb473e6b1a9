// postree.cpp: the position tree of the route tree screen.
#include "store/postree.h"

#include "db/database.h"
#include "db/node.h"
#include "db/numtext.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "design_ids.h"
#include "gui/listline.h"
#include "gui/navigation.h"
#include "gui_vars.h"

#include <algorithm>
#include <iterator>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

PositionTreeNode treeArray[POSITION_TREE_SIZE];
int32_t treeArrayCount = 0;
int nodetree_verbose = 0;
int32_t treeCursorLine = 0;

namespace {

constexpr int NAME_IN_LINE = 23;
constexpr int NAME_IN_PLAIN_LINE = 24;
// The indent stops where the marker and the name still fit the line.
constexpr int INDENT_MAX = static_cast<int>(sizeof(GuiVar_NodeTreeLine)) - 1 - 2 - NAME_IN_LINE;
// The tree line: its font and the width its back box clears inside the
// list's frame.  A name too wide for it ends in ".." where it still fits.
constexpr int TREE_LINE_FONT = GuiFont_Text;
constexpr int TREE_LINE_WIDTH = 115;
constexpr const char* NAME_CUT_MARK = "..";
constexpr char EXPANDED_MARK = static_cast<char>(0xAF);
constexpr char COLLAPSED_MARK = static_cast<char>(0x8E);

// The row whose children form the first level, and the database they came
// from: collapsing it reads the first level again.
PositionTreeNode list_root{};
bool list_root_valid = false;
char list_root_path[DB_PATH_SIZE] = "";

PositionTreeNode row_from_record(const NodeRecord& n, int32_t level, int32_t children)
{
    PositionTreeNode row{};
    row.id = n.node_id;
    row.parentId = n.node_parentid;
    row.type = n.node_key;
    row.level = level;
    row.expanded = 0;
    row.child = children < 0 ? 0 : children;
    // The record's name always fits the row's.
    static_assert(sizeof row.name >= sizeof n.node_name);
    memcpy(row.name, n.node_name, strnlen(n.node_name, sizeof n.node_name - 1));
    return row;
}

// The rows of a node's children at level, at most max of them, in
// node_order.
std::vector<PositionTreeNode> child_rows(int64_t parent_id, int max, int32_t level, const char* path)
{
    std::vector<PositionTreeNode> rows;
    (void)getChildNodesOfNode(parent_id, max, path, [&](const NodeRecord& n, int children) {
        rows.push_back(row_from_record(n, level, children));
    });
    return rows;
}

// A path the path line does not hold whole: ".." and its last names that
// it holds, each whole (a slice from the middle of a name cannot be read);
// a last name too wide for it shows its start and "..".
void cut_path(const std::string& full, char* out)
{
    const GuiFontRecord* font = GuiLib_FontRecord(LIST_LINE_FONT);
    auto fits = [&](const std::string& t) {
        return GuiLib_TextWidthPixels(t.c_str(), font, GuiLib_PS_ON) <= PATH_LINE_WIDTH;
    };
    std::string shown = full;
    if (!fits(full)) {
        shown.clear();
        for (size_t from = full.find('\\', 1); from != std::string::npos && shown.empty();
             from = full.find('\\', from + 1))
            if (fits(NAME_CUT_MARK + full.substr(from)))
                shown = NAME_CUT_MARK + full.substr(from);
        if (shown.empty()) {
            const size_t last = full.rfind('\\');
            char name[TREE_PATH_SIZE];
            ListLine_Fit(name, sizeof name, full.c_str() + (last == std::string::npos ? 0 : last + 1), LIST_LINE_FONT,
                         PATH_LINE_WIDTH - GuiLib_TextWidthPixels("..\\", font, GuiLib_PS_ON));
            shown = std::string(NAME_CUT_MARK) + "\\" + name;
        }
    }
    snprintf(out, TREE_PATH_SIZE, "%s", shown.c_str());
}

// "\A\B" of the listed ancestors; one lookup per level, at most as many
// as there are rows, ending at the first ancestor that is not listed.
std::string ancestors(PositionTreeNode row)
{
    std::string path;
    for (int32_t lookups = 0; lookups < treeArrayCount && row.parentId != 0; ++lookups) {
        PositionTreeNode parent{};
        if (NodeTree_GetParentFromList(row, &parent) == 0)
            break;
        path = std::string("\\") + parent.name + path;
        row = parent;
    }
    return path;
}

void write_line(int16_t line, bool marker, int name_chars)
{
    if (line < 0 || line >= treeArrayCount) {
        guivar_set_text(GuiVar_NodeTreeLine, GuiLib_StructureText(GuiText_ListNoNodes));
        return;
    }
    const PositionTreeNode& row = treeArray[line];
    char text[sizeof(GuiVar_NodeTreeLine)];
    int indent = std::clamp(row.level, 0, INDENT_MAX);
    memset(text, ' ', static_cast<size_t>(indent));
    int at = indent;
    if (marker) {
        bool opens =
            (row.type == TreeNode || row.type == QvkBasicNode || row.type == QvkIntervalNode) && row.child >= 1;
        if (opens)
            text[at++] = row.expanded == 1 ? EXPANDED_MARK : COLLAPSED_MARK;
        else {
            text[at++] = ' ';
            text[at++] = ' ';
        }
    }
    (void)numtext_copy(text + at, sizeof text - static_cast<size_t>(at), row.name,
                       name_chars < 0 ? SIZE_MAX : static_cast<size_t>(name_chars));
    const GuiFontRecord* font = GuiLib_FontRecord(TREE_LINE_FONT);
    if (GuiLib_TextWidthPixels(text, font, GuiLib_PS_ON) > TREE_LINE_WIDTH) {
        const size_t mark = strlen(NAME_CUT_MARK);
        for (size_t n = strlen(text) - static_cast<size_t>(at); n > 0; --n) {
            if (static_cast<size_t>(at) + n + mark >= sizeof text)
                continue;
            snprintf(text + at, sizeof text - static_cast<size_t>(at), "%.*s%s", static_cast<int>(n), row.name,
                     NAME_CUT_MARK);
            if (GuiLib_TextWidthPixels(text, font, GuiLib_PS_ON) <= TREE_LINE_WIDTH)
                break;
        }
    }
    guivar_set_text(GuiVar_NodeTreeLine, text);
}

bool tree_on_show() { return nav.menu == NodeTreeMenu; }

// The rows put after the first row of after_id (or first), as inserting
// them one by one from the last does, moved once: into a list without
// room for all of them go the last ones that fit.
void insert_after(const std::vector<PositionTreeNode>& rows, int64_t after_id)
{
    int32_t position = 0;
    for (int32_t i = 0; i < treeArrayCount; ++i) {
        if (treeArray[i].id == after_id) {
            position = i + 1;
            break;
        }
    }
    const int32_t room = POSITION_TREE_SIZE - treeArrayCount;
    const int32_t n = std::min(static_cast<int32_t>(rows.size()), room);
    if (n <= 0)
        return;
    std::copy_backward(treeArray + position, treeArray + treeArrayCount, treeArray + treeArrayCount + n);
    std::copy(rows.end() - n, rows.end(), treeArray + position);
    treeArrayCount += n;
}

// From the first line down to line, where as many Down presses put the
// active line and the window (one line kept in view below the active one,
// the last line at the bottom), the rows drawn once there rather than at
// every line on the way.
void down_to(int32_t line)
{
    if (line > 0)
        (void)GuiLib_ScrollToLine(static_cast<int16_t>(std::min<int32_t>(line, INT16_MAX)));
}

// The first line of the window when Down presses from the first line have
// made line the active one: the window keeps one line in view below the
// active line (none in a window of two lines or less) and ends at the last.
int16_t top_after_down_presses(int16_t line)
{
    const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
    const int m = v > 2 ? 1 : 0;
    if (line <= v - m - 1)
        return 0;
    return static_cast<int16_t>(std::max(0, std::min(line - v + m + 1, n - v)));
}

}  // namespace

int32_t NodeTree_CreateListBoxFromNodeTree(PositionTreeNode parent, const char* path)
{
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0) {
        printf("table %s did not exist.\n", "tbl_mast_nodes");
        return -1;
    }
    return NodeTree_CreateListBoxFromReadTree(parent, path);
}

int32_t NodeTree_CreateListBoxFromReadTree(PositionTreeNode parent, const char* path)
{
    // The rows go straight into the list, which they replace.
    int32_t count = 0;
    const int32_t level = parent.level + 1;
    const int n =
        getChildNodesOfNode(parent.id, TREE_ROOT_CHILDREN_MAX, path, [&](const NodeRecord& child, int children) {
            if (count < POSITION_TREE_SIZE)
                treeArray[count++] = row_from_record(child, level, children);
        });
    printf("%s: nr_nodes : %d \n", "NodeTree_CreateListBoxFromNodeTree", n < 0 ? 0 : n);
    treeArrayCount = count;
    list_root = parent;
    list_root_valid = true;
    if (path != list_root_path) {
        const size_t chars = strnlen(path, sizeof list_root_path - 1);
        memcpy(list_root_path, path, chars);
        list_root_path[chars] = '\0';
    }
    return 0;
}

int32_t NodeTree_expandTreeNode(PositionTreeNode row, const char* path)
{
    row.expanded = 1;
    (void)NodeTree_updateExpandStateNodeToTree(row);  // always 0
    std::vector<PositionTreeNode> children = child_rows(row.id, TREE_EXPAND_CHILDREN_MAX, row.level + 1, path);
    insert_after(children, row.id);
    NodeTree_RedrawTreeList();
    return 0;
}

namespace {

// The collapse of CollapseTreeNode without its redraw.
void collapse_rows(int64_t id)
{
    if (list_root_valid && id == list_root.id) {
        // The first level hangs under the root: read it again.
        if (NodeTree_CreateListBoxFromNodeTree(list_root, list_root_path) != 0)
            treeArrayCount = 0;
    } else {
        (void)NodeTree_CollapseTreeNodeNoScreenUpdate(id);  // always 0
        for (int32_t i = 0; i < treeArrayCount; ++i)
            if (treeArray[i].id == id)
                treeArray[i].expanded = 0;
    }
}

}  // namespace

int32_t NodeTree_CollapseTreeNode(int64_t id)
{
    collapse_rows(id);
    if (tree_on_show())
        NodeTree_RedrawTreeList();
    return 0;
}

int32_t NodeTree_CollapseTreeNodeCovered(int64_t id)
{
    collapse_rows(id);
    if (tree_on_show() && treeArrayCount >= 0) {
        // The scroll's lines, active line and window as the redraw leaves
        // them, for the tree's next drawing.
        GuiLib_ScrollSetup(ScrollNodeExpandTreeLineStrings, static_cast<int16_t>(treeArrayCount),
                           std::max<int16_t>(GuiLib_ScrollActiveLine, 0));
        const int16_t n = GuiLib_ScrollLineCount, v = GuiLib_ScrollVisibleLines;
        if (GuiLib_ScrollActiveLine >= 0)
            GuiLib_ScrollTopLine = top_after_down_presses(GuiLib_ScrollActiveLine);
        else
            GuiLib_ScrollTopLine =
                n > v ? static_cast<int16_t>(std::clamp(GuiLib_ScrollActiveLine - v / 2, 0, n - v)) : 0;
    }
    return 0;
}

int32_t NodeTree_CollapseTreeNodeNoScreenUpdate(int64_t id)
{
    // Every row whose parent is id or a removed row goes; the rows that
    // stay keep their order and are moved once.
    std::unordered_set<int64_t> parents{id};
    std::vector<bool> removed(static_cast<size_t>(treeArrayCount), false);
    for (bool grew = true; grew;) {
        grew = false;
        for (int32_t i = 0; i < treeArrayCount; ++i) {
            if (removed[static_cast<size_t>(i)] || parents.count(treeArray[i].parentId) == 0)
                continue;
            removed[static_cast<size_t>(i)] = true;
            grew = parents.insert(treeArray[i].id).second || grew;
        }
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < treeArrayCount; ++i)
        if (!removed[static_cast<size_t>(i)])
            treeArray[kept++] = treeArray[i];
    treeArrayCount = kept;
    return 0;
}

int32_t NodeTree_addTreeNodeAfterNodeIDTree(PositionTreeNode row, int64_t after_id)
{
    int32_t position = 0;
    for (int32_t i = 0; i < treeArrayCount; ++i) {
        if (treeArray[i].id == after_id) {
            position = i + 1;
            break;
        }
    }
    return NodeTree_addTreeNodeToPositionTree(row, position);
}

int32_t NodeTree_addTreeNodeToPositionTree(PositionTreeNode row, int32_t position)
{
    if (treeArrayCount >= POSITION_TREE_SIZE || position < 0 || position > treeArrayCount)
        return 0;
    std::copy_backward(treeArray + position, treeArray + treeArrayCount, treeArray + treeArrayCount + 1);
    treeArray[position] = row;
    ++treeArrayCount;
    return 0;
}

int32_t NodeTree_appendTreeNodeToPositionTree(PositionTreeNode row)
{
    if (treeArrayCount < POSITION_TREE_SIZE)
        treeArray[treeArrayCount++] = row;
    return 0;
}

int32_t NodeTree_removeTreeNodeFromPositionTree(int32_t position)
{
    if (position < 0 || position >= treeArrayCount)
        return 0;
    std::copy(treeArray + position + 1, treeArray + treeArrayCount, treeArray + position);
    --treeArrayCount;
    return 0;
}

int32_t NodeTree_updateExpandStateNodeToTree(PositionTreeNode row)
{
    for (int32_t i = 0; i < treeArrayCount; ++i)
        if (treeArray[i].id == row.id)
            treeArray[i].expanded = row.expanded;
    return 0;
}

int32_t NodeTree_GetParentFromList(PositionTreeNode row, PositionTreeNode* parent)
{
    if (row.parentId == 0) {
        *parent = PositionTreeNode{};
        return 1;
    }
    for (int32_t i = 0; i < treeArrayCount; ++i) {
        if (treeArray[i].id == row.parentId) {
            *parent = treeArray[i];
            return 1;
        }
    }
    return 0;
}

void NodeTree_GetFullParentPath(PositionTreeNode row, char* out) { cut_path(ancestors(row), out); }

void NodeTree_GetMeasPath(PositionTreeNode row, char* out) { cut_path(ancestors(row) + "\\" + row.name, out); }

void ScrollNodeExpandTreeLineStrings(int16_t line) { write_line(line, true, NAME_IN_LINE); }

void NodeTree_ScrollNodeTreeLineStrings(int16_t line) { write_line(line, false, NAME_IN_PLAIN_LINE); }

void NodeTree_RedrawTreeList()
{
    NodeTree_DumpTreeArray();
    if (treeArrayCount >= 0) {
        // The list is presented with the kept line active, its rows drawn
        // once; where the presentation's window (the active line in its
        // middle) is not where Down presses from the first line put it,
        // the rows are drawn again in that window.
        const int16_t kept = std::max<int16_t>(GuiLib_ScrollActiveLine, 0);
        GuiLib_ScrollSetup(ScrollNodeExpandTreeLineStrings, static_cast<int16_t>(treeArrayCount), kept);
        GuiLib_PresentStructure(GuiStruct_RouteTree, -1, 1);
        const int16_t top = top_after_down_presses(GuiLib_ScrollActiveLine);
        if (GuiLib_ScrollActiveLine >= 0 && top != GuiLib_ScrollTopLine) {
            GuiLib_ScrollTopLine = top;
            GuiLib_DrawScrollLines();
            GuiLib_DrawScrollBar();
            GuiLib_ClearClipBox();
        }
        nav.menu = NodeTreeMenu;
    }
    GuiLib_RefreshScreen();
}

void NodeTree_DumpTreeArray()
{
    if (nodetree_verbose <= 1)
        return;
    if (treeArrayCount == 0)
        printf("No nodes.\n");
    for (int32_t i = 0; i < treeArrayCount; ++i)
        printf("str%d: %s\n", i, treeArray[i].name);
}

void NodeTree_PrintRow(int32_t index, const PositionTreeNode& row)
{
    printf("treeArray[%d] id:%" PRId64 " - child:%d - expanded:%d - level: %d - name: %s - parentId: %" PRId64
           " - type: %c",
           index, row.id, row.child, row.expanded, row.level, row.name, row.parentId, static_cast<char>(row.type));
}

void NodeTree_SetPathLineOfRow(int32_t line)
{
    char path[TREE_PATH_SIZE] = "";
    if (line >= 0 && line < treeArrayCount) {
        // The first level has no listed ancestor: its path is the root's,
        // as the line shows it right after the build.
        if (list_root_valid && treeArray[line].parentId == list_root.id)
            snprintf(path, sizeof path, "\\%s", list_root.name);
        else
            NodeTree_GetFullParentPath(treeArray[line], path);
    }
    guivar_set_text(GuiVar_NodeTreePath, path);
}

void NodeTree_ShowAtSavedLine()
{
    GuiLib_ScrollActiveLine = 0;
    NodeTree_RedrawTreeList();
    down_to(treeCursorLine);
    NodeTree_SetPathLineOfRow(GuiLib_ScrollActiveLine);
    GuiLib_RefreshScreen();
}

void NodeTree_ResetPositionTree()
{
    std::fill(std::begin(treeArray), std::end(treeArray), PositionTreeNode{});
    treeArrayCount = 0;
    treeCursorLine = 0;
    list_root = PositionTreeNode{};
    list_root_valid = false;
    std::fill(std::begin(list_root_path), std::end(list_root_path), '\0');
}
