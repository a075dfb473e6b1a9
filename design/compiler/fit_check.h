// fit_check.h: the review check that every text of the design data fits
// the screen and its back box, in every language.  It presents each
// designed structure on the host engine and looks at the text box the
// engine laid out for every text and variable item.
#pragma once

#include <cstdio>

// Presents every structure of the tables in use in all eleven languages
// and prints one warning line per text that leaves the screen or its back
// box to out.  Returns the number of warnings.
int design_fit_check(std::FILE* out);
