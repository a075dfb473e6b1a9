// jumptree.cpp: the jump tree.
#include "route/jumptree.h"

#include "core/localtime.h"
#include "db/database.h"
#include "db/node.h"
#include "db/timestamp.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "design_ids.h"
#include "gui_vars.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

// Walks the node tree one level at a time, with the rows, the history and the view flag all kept
// in jump_tree. Right puts the node on the active line in the history and Left takes the last one
// out. Both load the new level through JumpCreateSubNodeTreeMenu, which picks the child list or
// the measurement list by the node's key. The scroll callbacks then turn a line number into text
// from whichever list was loaded, so a list and its count must be filled before
// GuiLib_ScrollSetup.
JumpTreeState jump_tree;

namespace {

constexpr size_t PATH_KEEP = 20;  // characters of a long path kept after ".."

JumpTreeState& j = jump_tree;

// Called once a level has been read and its scroll callback set. A failed read returns before it,
// which leaves the earlier level on show.
void show_level()
{
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_RouteSubList, -1, 1);
    nav.menu = JumpTreeMenu;
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

// Builds the path from the history as it stands, so the key handlers call it after they have added
// or removed an entry.
void set_path_line()
{
    char path[128];
    JumpGetCurrentPath(path, sizeof path);
    guivar_set_text(GuiVar_NodeTreePath, path);
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

}  // namespace

void CreateJumpTreeMenu()
{
    if (JumpCreateListBoxFromNodeTree(0, JUMP_TREE_DB_PATH) != 0) {
        printf("%s: Error reading nodes.\n", __func__);
        return;
    }
    key_lock = 1;
    // Right ignores the active line while this is 1, so it must be 0 whenever node rows are
    // listed.
    j.measurement_view = 0;
    GuiLib_ScrollSetup(JumpScrollNodeLine, static_cast<int16_t>(j.jumpNodeCount), 0);
    guivar_set_text(GuiVar_NodeTreePath, "\\");
    GuiLib_PresentStructure(GuiStruct_RouteSubList, -1, 1);
    nav.menu = JumpTreeMenu;
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

void HandleEnter_JumpTreeNodeMenu() {}

// Descends into the active node. With measurements on show it does nothing but trace, since the
// active line then counts rows of jumpMeasList and would pick an unrelated node.
void HandleRight_JumpTreeNodeMenu()
{
    printf("%s: entering (jmp_nr_hist=%d)\n", __func__, static_cast<int>(j.jmp_nr_hist));
    if (!j.measurement_view) {
        const int16_t line = GuiLib_ScrollActiveLine;
        if (line >= 0 && line < j.jumpNodeCount) {
            const PositionTreeNode row = j.jumpNodeList[line];
            printf("%s: line %d selects node with ID %" PRId64 ", parentID %" PRId64 " and name %s.\n", __func__, line,
                   row.id, row.parentId, row.name);
            // With 20 entries the history is full and Right goes no deeper, which keeps the write
            // below inside the array.
            if (j.jmp_nr_hist < JUMP_TREE_ROWS) {
                // The history holds a copy of the row, because loading the next level overwrites
                // jumpNodeList.
                j.jmp_history[j.jmp_nr_hist++] = row;
                JumpCreateSubNodeTreeMenu(static_cast<int32_t>(row.id));
            }
        }
        set_path_line();
    }
    printf("%s: exiting (jmp_nr_hist=%d)\n", __func__, static_cast<int>(j.jmp_nr_hist));
}

void HandleLeft_JumpTreeNodeMenu()
{
    printf("%s: entering (jmp_nr_hist=%d)\n", __func__, static_cast<int>(j.jmp_nr_hist));
    if (j.jmp_nr_hist > 0) {
        const PositionTreeNode& last = j.jmp_history[j.jmp_nr_hist - 1];
        printf("%s: previous jmp_history array line %d with ID %" PRId64 ", parentID %" PRId64 " and name %s.\n",
               __func__, static_cast<int>(j.jmp_nr_hist - 1), last.id, last.parentId, last.name);
        // The last entry was picked from its parent's child list, so loading the children of
        // parentId brings back the level it was chosen on. This also leads from the measurements
        // of an end point back to the nodes.
        JumpCreateSubNodeTreeMenu(static_cast<int32_t>(last.parentId));
        --j.jmp_nr_hist;
    }
    set_path_line();
    printf("%s: exiting (jmp_nr_hist=%d)\n", __func__, static_cast<int>(j.jmp_nr_hist));
}

// Reads the node first to learn its kind, then fills the matching list, sets the view flag and
// hands the scroll box the callback for that list. Flag, callback and list must change together.
void JumpCreateSubNodeTreeMenu(int32_t node_id)
{
    NodeRecord node{};
    bool end_point = false;
    if (getNode(node_id, JUMP_TREE_DB_PATH, &node) != 0) {
        printf("%s: Error getting nodeID %d.\n", __func__, static_cast<int>(node_id));
        // Node 0 is the top of the tree and may have no row of its own; its children are listed
        // all the same. A failed read of another id ends here.
        if (node_id != 0)
            return;
    } else {
        end_point = node.node_key == EndPointNode;
    }
    if (end_point) {
        printf("Endpoint node.\n");
        if (JumpCreateMeasListFromNode(node_id, JUMP_TREE_DB_PATH) != 0) {
            printf("%s: Error reading nodes.\n", __func__);
            return;
        }
        j.measurement_view = 1;
        GuiLib_ScrollSetup(JumpScrollMeasLine, static_cast<int16_t>(j.jumpMeasCount), 0);
    } else {
        printf("No endpoint node.\n");
        if (JumpCreateListBoxFromNodeTree(node_id, JUMP_TREE_DB_PATH) != 0) {
            printf("%s: Error reading nodes.\n", __func__);
            return;
        }
        j.measurement_view = 0;
        GuiLib_ScrollSetup(JumpScrollNodeLine, static_cast<int16_t>(j.jumpNodeCount), 0);
    }
    show_level();
}

int32_t JumpCreateListBoxFromNodeTree(int32_t node_id, const char* path)
{
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0) {
        printf("table did not exist.\n");
        return -1;
    }
    int64_t ids[JUMP_TREE_ROWS + 1] = {};
    const int n = scanChildNodeTree(node_id, path, ids, JUMP_TREE_ROWS + 1);
    printf("%s: nr_nodes : %d \n", __func__, n);
    int32_t count = 0;
    (void)getChildNodesOfNode(node_id, JUMP_TREE_ROWS, path, [&](const NodeRecord& child, int) {
        // Rows beyond the twentieth are dropped, as jumpNodeList has no room for them.
        if (count >= JUMP_TREE_ROWS)
            return;
        PositionTreeNode& row = j.jumpNodeList[count++];
        // Clears what an earlier level left in this slot before the fields are set.
        row = PositionTreeNode{};
        row.id = child.node_id;
        row.parentId = child.node_parentid;
        row.type = child.node_key;
        snprintf(row.name, sizeof row.name, "%s", child.node_name);
    });
    // Stored only after the read; with the table missing, the early return keeps the former rows
    // and count.
    j.jumpNodeCount = count;
    return 0;
}

int32_t JumpCreateMeasListFromNode(int32_t node_id, const char* path)
{
    if (check_if_table_exists(path, "tbl_tran_measur_ultrabasic") != 0) {
        printf("table measurement does not exist.\n");
        return -1;
    }
    const int n = scanUltraBasicMeasTree(node_id, path);
    printf("found %d measurements for nodeID %d.\n", n, static_cast<int>(node_id));
    int32_t count = 0;
    // Measurements are asked for by position, counted from 1. An unreadable one is skipped without
    // leaving a gap: with n = 5 and the second unreadable, rows 0 to 3 are filled and the count is
    // 4.
    for (int i = 1; i <= n && count < JUMP_TREE_ROWS; ++i) {
        UltraBasicMeasurement m{};
        if (getUltraBasicMeasFromTree(node_id, i, path, &m) != 0)
            continue;
        (void)printUltraBasicMeasurement(m);
        j.jumpMeasList[count++] = m;
    }
    j.jumpMeasCount = count;
    return 0;
}

void JumpScrollNodeLine(int16_t line)
{
    if (line >= 0 && line < j.jumpNodeCount)
        guivar_set_text(GuiVar_NodeTreeLine, j.jumpNodeList[line].name);
    else
        guivar_set_text(GuiVar_NodeTreeLine, GuiLib_StructureText(GuiText_ListNoNodes));
    printf("at index %d : %s\n", line, GuiVar_NodeTreeLine);
}

void JumpScrollMeasLine(int16_t line)
{
    // The same bounds test as for nodes, against the measurement count; a row's text is the time
    // of its measurement.
    if (line >= 0 && line < j.jumpMeasCount) {
        char when[40];
        (void)TimeDate_convertTimestampToFormattedStringNoSec(j.jumpMeasList[line].mes_datetime, when, sizeof when);
        guivar_set_text(GuiVar_NodeTreeLine, when);
    } else {
        guivar_set_text(GuiVar_NodeTreeLine, GuiLib_StructureText(GuiText_ListNoMeas));
    }
    printf("at index %d : %s\n", line, GuiVar_NodeTreeLine);
}

void JumpDumpNodeList()
{
    if (j.jumpNodeCount == 0)
        printf("No nodes.\n");
    for (int32_t i = 0; i < j.jumpNodeCount; ++i)
        printf("str%d: %s\n", static_cast<int>(i), j.jumpNodeList[i].name);
}

void JumpDumpMeasList()
{
    if (j.jumpMeasCount == 0)
        printf("No meas.\n");
    for (int32_t i = 0; i < j.jumpMeasCount; ++i) {
        char when[40];
        (void)convertTimestampToString(j.jumpMeasList[i].mes_datetime, when);
        printf("str%d: %s\n", static_cast<int>(i), when);
    }
}

void JumpGetCurrentPath(char* out, size_t size)
{
    std::string path;
    for (int32_t i = 0; i < j.jmp_nr_hist; ++i) {
        path.push_back('\\');
        path.append(j.jmp_history[i].name);
    }
    if (path.empty())
        path.push_back('\\');
    printf("jmp_path = %s\n", path.c_str());
    // Keeps the end of the path, where the current node stands. A path of 26 characters loses its
    // first 6 and becomes ".." and 20 more, 22 in all; one of exactly 20 stays whole.
    if (path.size() > PATH_KEEP) {
        std::string kept = "..";
        kept.append(path, path.size() - PATH_KEEP, std::string::npos);
        path.swap(kept);
    }
    printf("trunc jmp_path = %s\n", path.c_str());
    snprintf(out, size, "%s", path.c_str());
}

// Assigns to the object in place, so the reference j stays valid.
void JumpTree_Reset() { jump_tree = JumpTreeState{}; }

extern const ScreenRecord jump_tree_screen = {
    .menu = JumpTreeMenu,
    .name = "JumpTreeMenu",
    .keys = {.enter = HandleEnter_JumpTreeNodeMenu,
             .left = HandleLeft_JumpTreeNodeMenu,
             .right = HandleRight_JumpTreeNodeMenu},
};
