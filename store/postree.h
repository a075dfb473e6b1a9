// postree.h: the position tree of the route tree screen.
//
// The route tree screen shows the node tree of the route database as one
// scroll list: a node's children follow it, one step further indented,
// while it is expanded.  treeArray holds that list, one row per visible
// line in display order, so a list line number is a row index.  It is read
// from the database a level at a time (the root's children when the screen
// is built, a node's children when it is expanded) and shrinks again when a
// node is collapsed; there are never rows under a collapsed node.
#pragma once

#include <cstdint>

constexpr int32_t POSITION_TREE_SIZE = 10000;
constexpr int32_t TREE_NAME_SIZE = 32;
constexpr int32_t TREE_PATH_SIZE = 201;  // at most 200 characters and the NUL
constexpr int32_t TREE_ROOT_CHILDREN_MAX = 1000;  // children of the root read for the first level
constexpr int32_t TREE_EXPAND_CHILDREN_MAX = 1999;

struct PositionTreeNode {
    int64_t id;
    int64_t parentId;
    uint32_t type;  // NodeKey (a u8 value)
    int32_t level;  // a child's level is its parent row's plus one
    int32_t expanded;  // 1 while the children are in the list
    int32_t child;  // children in the database (0 for a failed count)
    char name[TREE_NAME_SIZE];
};

extern PositionTreeNode treeArray[POSITION_TREE_SIZE];
extern int32_t treeArrayCount;
extern int nodetree_verbose;  // 0; above 1 the dumps print

// Replaces the list by the children of parent's node, at parent.level + 1.
// -1 "tbl_mast_nodes" is missing (list unchanged); 0 otherwise.
[[nodiscard]] int32_t NodeTree_CreateListBoxFromNodeTree(PositionTreeNode parent, const char* path);
// The same where the caller has just read the table in the read scope it
// holds (the root of the tree), so it is known to exist: 0.
[[nodiscard]] int32_t NodeTree_CreateListBoxFromReadTree(PositionTreeNode parent, const char* path);
// Marks the row expanded, lists its children under it in node_order and
// redraws the list.  0.
[[nodiscard]] int32_t NodeTree_expandTreeNode(PositionTreeNode row, const char* path);
// Removes every descendant row of id from the visible tree, marks the
// row(s) of id collapsed and redraws the list when it is on show.  The
// root of the list itself (whose children are the first level) is read
// again from the database instead.  0.
[[nodiscard]] int32_t NodeTree_CollapseTreeNode(int64_t id);
[[nodiscard]] int32_t NodeTree_CollapseTreeNodeNoScreenUpdate(int64_t id);
// NodeTree_CollapseTreeNode for a caller that presents a new screen over
// the tree in the same key (the store's box or question): the list's
// scroll set up for its new rows as the redraw sets it, nothing drawn.
[[nodiscard]] int32_t NodeTree_CollapseTreeNodeCovered(int64_t id);
// Inserts after the first row of after_id, or first when there is none.
[[nodiscard]] int32_t NodeTree_addTreeNodeAfterNodeIDTree(PositionTreeNode row, int64_t after_id);
[[nodiscard]] int32_t NodeTree_addTreeNodeToPositionTree(PositionTreeNode row, int32_t position);
[[nodiscard]] int32_t NodeTree_appendTreeNodeToPositionTree(PositionTreeNode row);
[[nodiscard]] int32_t NodeTree_removeTreeNodeFromPositionTree(int32_t position);
[[nodiscard]] int32_t NodeTree_updateExpandStateNodeToTree(PositionTreeNode row);

// 1 the parent row was found (or the row has parent id 0: an empty
// parent); 0 the parent is not listed.
[[nodiscard]] int32_t NodeTree_GetParentFromList(PositionTreeNode row, PositionTreeNode* parent);
// "\A\B" of the listed ancestors, outermost first; longer than 20
// characters it becomes ".." and its last 20.  out holds TREE_PATH_SIZE.
void NodeTree_GetFullParentPath(PositionTreeNode row, char* out);
// The same followed by the row's own name ("\A\B\N"), cut the same way.
void NodeTree_GetMeasPath(PositionTreeNode row, char* out);

// Line callbacks of the list: indent, expand marker and name; "No nodes"
// beyond the rows.  The plain one has no marker.
void ScrollNodeExpandTreeLineStrings(int16_t line);
void NodeTree_ScrollNodeTreeLineStrings(int16_t line);
// Shows the list (structure 17) keeping the active line; menu 22.
void NodeTree_RedrawTreeList();
void NodeTree_DumpTreeArray();
// The route tree's cursor line after the last Up or Down, restored when
// the tree is shown again.
extern int32_t treeCursorLine;
// The path line (GuiVar_NodeTreePath) of a list line's row: the path of
// its level, its listed ancestors, or for the first level a backslash and
// the name of the node the list was built from (the root).
void NodeTree_SetPathLineOfRow(int32_t line);
// Shows the list with the cursor on the saved line and its path line.
void NodeTree_ShowAtSavedLine();
// Prints the row trace of the route tree's Enter key.
void NodeTree_PrintRow(int32_t index, const PositionTreeNode& row);

// The position tree, its cursor line and its first level's row as at
// power-on.
void NodeTree_ResetPositionTree();
