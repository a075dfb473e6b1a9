// dbopening.h: the statements the shared connection of the route database
// prepares as it opens.
//
// Every statement an operation keeps on the shared connection with a fixed
// text (or one made from a table's name alone), and the column lists the
// measurement store asks for, compiled at start-up and at every reopen
// (the storage given back by the PC, the return from the hatch test), so
// that no key pays for a first compile.  The texts are the operations' own
// constants and builders.  A database without some of the tables (an older
// or an empty one) opens all the same: what it cannot compile is left for
// the operation, which compiles it and reports as it always did.
#pragma once

#include "db/database.h"

#include <span>

// The indexes the route database gets (db_add_index), at the list's head.
std::span<const DbOpeningIndex> dbopening_route_indexes();
// The list, in no particular order but the indexes first.
std::span<const DbOpeningItem> dbopening_list();
// The list for the database path names (db_set_opening_list); the
// indexes only when it is the route database.
void dbopening_set(const char* path);
