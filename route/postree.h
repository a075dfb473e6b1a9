// postree.h: the position tree of the route tree screen.
#pragma once

#include <cstdint>

// Removes every descendant row of id from the visible tree, marks the
// row(s) of id collapsed and redraws the list when it is on show.  0.
int32_t NodeTree_CollapseTreeNode(int32_t id);
