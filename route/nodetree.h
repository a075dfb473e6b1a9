// nodetree.h: the route tree screen (menu 22) and its exception screen (23).
//
// The screen walks the route database's node tree (the position tree) and
// picks the measurement point for the measurement on hand, or, opened for
// browsing, opens the stored measurements of a point.  Enter on a node
// finds the point under it for the sensor of the measurement on hand,
// creates it when the node has none, and hands the measurement to the
// measurement store.  The built list is kept between visits.
#pragma once

#include "db/measnode.h"
#include "gui/screen.h"
#include "store/postree.h"

#include <cstdint>

extern int32_t tree_view_mode;  // 1 browsing, 0 choosing the point of the measurement on hand

// Shows the route tree; mode 1 browses, 0 picks the point for the
// measurement on hand.
[[nodiscard]] int32_t NodeTree_CreateMenu(int32_t mode);
// Forgets the built list: the next opening reads the tree from the
// database again (for a change of the database behind it).
void NodeTree_ClearBuiltTree();
// Back to the power-on state: no tree built, browsing mode 0.
void NodeTree_Reset();
// Shows the built tree again at the saved cursor line.
void NodeTree_ReturnToMenu();

// Keys of menu 22 and of the exception screen (menu 23).
void NodeTree_HandleBtnEnter();
void NodeTree_HandleBtnRight();
void NodeTree_HandleBtnLeft();
void NodeTree_HandleBtnUp();
void NodeTree_HandleBtnDown();
void NodeTree_HandleBtnFunction1Down();
void NodeException_BackToMainMenu();

// One level of the tree in structure 75: the children of a measurement
// point row's node, or the stored measurements of any other row.
void NodeTree_CreateSubNodeTreeMenu(PositionTreeNode row);

// The value of a hexadecimal text ("0x" allowed); stops at the first
// character that is not a hexadecimal digit.
int32_t xtoi(const char* text);

extern const ScreenRecord nodetree_screen;
extern const ScreenRecord nodeexception_screen;
