// jumptree.h: the jump tree (menu 24), a browser of the test database
// "/tmp/dbwavetest" that shows one level at a time.
//
// The screen lists the children of a node, or the basic ultrasound
// measurements of an end point (node key 2, as the node table writes it);
// Right descends into the node on the active line and keeps it in a
// history of at most 20 nodes, Left returns to the level above; the path
// line shows the history ("\" at the top).  No screen or menu opens it:
// CreateJumpTreeMenu is the only way in; the key dispatcher still routes
// Enter, Right and Left of menu 24 here.  The test database holds the
// route tables (tbl_mast_nodes, tbl_tran_measur_ultrabasic); without them
// a level is not read and the screen stays as it was.  Like every database
// operation, the jump tree's take the shared connection while the
// instrument owns the storage.
#pragma once

#include "db/ultrabasic.h"
#include "gui/screen.h"
#include "store/postree.h"

#include <cstdint>

constexpr const char* JUMP_TREE_DB_PATH = "/tmp/dbwavetest";
constexpr int JUMP_TREE_ROWS = 20;

struct JumpTreeState {
    PositionTreeNode jumpNodeList[JUMP_TREE_ROWS] = {};
    int32_t jumpNodeCount = 0;
    UltraBasicMeasurement jumpMeasList[JUMP_TREE_ROWS] = {};
    int32_t jumpMeasCount = 0;
    PositionTreeNode jmp_history[JUMP_TREE_ROWS] = {};
    int32_t jmp_nr_hist = 0;
    int32_t measurement_view = 0;  // 1 while measurements are shown
};
extern JumpTreeState jump_tree;

void CreateJumpTreeMenu();
void HandleEnter_JumpTreeNodeMenu();
void HandleRight_JumpTreeNodeMenu();
void HandleLeft_JumpTreeNodeMenu();
void JumpCreateSubNodeTreeMenu(int32_t node_id);
// 0 read; -1 the node table is missing.
[[nodiscard]] int32_t JumpCreateListBoxFromNodeTree(int32_t node_id, const char* path);
// 0 read; -1 the measurement table is missing.
[[nodiscard]] int32_t JumpCreateMeasListFromNode(int32_t node_id, const char* path);
void JumpScrollNodeLine(int16_t line);
void JumpScrollMeasLine(int16_t line);
void JumpDumpNodeList();
void JumpDumpMeasList();
// The path of the history: "\" when empty, else "\name" for each entry;
// longer than 20 characters: ".." and the last 20.
void JumpGetCurrentPath(char* out, size_t size);
void JumpTree_Reset();

extern const ScreenRecord jump_tree_screen;
