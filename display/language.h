// language.h: the language of the texts and the fixed texts of structures.
//
// Eleven language slots (0 English ... 10 Svenska, named by the texts of
// structure 41).  Text items carry one text for all languages or eleven;
// the decoder picks the current language's.  A screen that needs a fixed
// text outside a structure names it by a GuiTextRef and asks
// GuiLib_StructureText, never from inside a presentation (the walk goes
// through the engine's current item state).
#pragma once

#include <cstdint>

extern int16_t GuiLib_LanguageIndex;  // 0..10, 0 after start-up

// A fixed text: the text-th text item (counted from 0) of a structure.
struct GuiTextRef {
    uint16_t structure;
    uint16_t text;
};

// Language := the argument limited to 0..10; selects its character range.
void GuiLib_SelectLanguage(int16_t language);

// The text in the current language; "" when the pair names no text.  A
// text once found is kept by its structure's bytes, its number and the
// language, and found again without the walk (which leaves the decoder's
// item state as it was); the design tables in use hold still, and
// installing others forgets every kept text.
[[nodiscard]] const char* GuiLib_StructureText(uint16_t structure, uint16_t text);
[[nodiscard]] const char* GuiLib_StructureText(GuiTextRef ref);
// Forgets the kept texts (GuiLib_UseDesignTables does).
void GuiLib_ForgetStructureTexts();
