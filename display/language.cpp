// language.cpp: language selection and the texts of structures.  See
// language.h.
#include "display/language.h"

#include "display/design_tables.h"
#include "display/font.h"
#include "display/structure.h"

int16_t GuiLib_LanguageIndex = 0;

void GuiLib_SelectLanguage(int16_t language)
{
    if (language < 0)
        language = 0;
    if (language > GuiConst_LANGUAGE_COUNT - 1)
        language = GuiConst_LANGUAGE_COUNT - 1;
    GuiLib_LanguageIndex = language;
    GuiLib_SetCharSet(GuiCharSetTable[language]);
}

const char* GuiLib_StructureText(uint16_t structure, uint16_t text)
{
    const uint8_t* s = GuiLib_GetStructure(structure);
    if (s == nullptr)
        return "";
    const int count = s[2];
    GuiLib_SetReadPosition(s + 3);
    int16_t language = GuiLib_LanguageIndex;
    if (language < 0)
        language = 0;
    if (language > GuiConst_LANGUAGE_COUNT - 1)
        language = GuiConst_LANGUAGE_COUNT - 1;
    int texts = 0;
    for (int i = 0; i < count; ++i) {
        GuiLib_DecodeItem(language);
        if (GuiLib_CurItem.type != GuiItem_TEXT)
            continue;
        if (texts++ != text)
            continue;
        // Texts are NUL-terminated in the design data, so the pointer stays
        // valid and distinct for every pair (a screen may format two at once).
        return reinterpret_cast<const char*>(GuiLib_CurItem.text);
    }
    return "";
}

const char* GuiLib_StructureText(GuiTextRef ref) { return GuiLib_StructureText(ref.structure, ref.text); }
