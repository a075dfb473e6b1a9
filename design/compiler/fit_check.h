// fit_check.h: the review check that every text of the design data fits
// the screen and its back box, in every language.  It presents each
// designed structure on the host engine and looks at the text box the
// engine laid out for every text and variable item.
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

// One place of a text table: the table, the structure that shows its
// texts and the GuiVarTable entry of the text variable they go through.
struct GuiReviewPlace {
    uint16_t table, structure, entry;
};

// Presents every structure of the tables in use in all eleven languages
// (a text table with places at its places) and prints one warning line per
// text that leaves the screen or its back box to out.  Returns the number
// of warnings.
int design_fit_check(std::FILE* out, std::span<const GuiReviewPlace> places = {});
