// fit_check.h: the review check of the design data: every designed
// structure presented on the host engine in every language the design data
// fills (a text of its own in it), each of its cursor fields active in turn,
// and its picture put to the layout check
// (design/compiler/layout_check.h): texts cut by the panel's edge or a clip
// box, items drawn over or erased by another, highlight boxes that miss
// their text, variables that do not fit their field.  Text variables are
// empty there; numbers are measured at the widest value their format and
// limits allow.
//
// A text table's texts are shown by other structures through a text
// variable (its places, "shown" lines of its design source); such a table
// is checked at each place instead of where its own items stand: every
// text in every language is written into the variable and the structure
// presented, so each text is measured in the font and box that show it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "design/compiler/layout_check.h"

// One place of a text table: the table, the structure that shows its
// texts and the GuiVarTable entry of the text variable they go through.
struct GuiReviewPlace {
    uint16_t table, structure, entry;
};

// What the report names and the limits of the variables, by GuiVarTable
// entry (empty: unnamed, and measured over their types' ranges).
struct FitCheckTables {
    std::span<const char* const> var_names;
    std::span<const LayoutVarLimits> var_limits;
};

// Checks every structure of the tables in use (a text table with places at
// its places) and prints one line per finding to out.  Returns the
// number of findings.
[[nodiscard]] int design_fit_check(std::FILE* out, std::span<const GuiReviewPlace> places = {},
                                   const FitCheckTables& tables = {});
