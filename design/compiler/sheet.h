// sheet.h: what the contact sheet of the review tool shows of a structure.
// A structure is presented as the screens present it; a text table (a
// structure of texts only, whose items stand at no place of their own) is
// shown as the list of its texts instead, "N text" a line in font 3, seven
// lines to a display image.
#pragma once

// True when every item of the structure is a text.
[[nodiscard]] bool design_sheet_is_text_table(int structure);
// Display images the structure takes on the sheet (0 when not designed).
[[nodiscard]] int design_sheet_pages(int structure);
// Draws page (0..pages-1) of a text table's list in the language into the
// display image (started afresh).
void design_sheet_table_page(int structure, int language, int page);
