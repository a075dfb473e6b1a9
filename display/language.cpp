// language.cpp: language selection and the texts of structures.  See
// language.h.
#include "display/language.h"

#include "display/design_tables.h"
#include "display/font.h"
#include "display/structure.h"

#include <array>
#include <cstddef>

int16_t GuiLib_LanguageIndex = 0;

namespace {

// A text found by the walk: where the structure's bytes are, the text's
// number in it, the language, and the text.
struct FoundText {
    const uint8_t* structure = nullptr;
    uint16_t text = 0;
    int16_t language = 0;
    const char* found = nullptr;
};

// The texts found, a place each by the structure and text numbers (a
// screen asks a few dozen, each again at every drawing): a text found
// again at its place is the one the walk finds, since the tables in use
// hold still.
constexpr size_t FOUND_TEXT_PLACES = 128;
struct LanguageState {
    std::array<FoundText, FOUND_TEXT_PLACES> found{};
};
LanguageState language_state;

size_t place_of(uint16_t structure, uint16_t text)
{
    return (static_cast<size_t>(structure) * 31u + text) % FOUND_TEXT_PLACES;
}

// The text-th text item of the structure at s in the language, by the
// decoder's walk; "" when it has no such item.
const char* walk_to_text(const uint8_t* s, uint16_t text, int16_t language)
{
    const int count = s[2];
    GuiLib_SetReadPosition(s + 3);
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

}  // namespace

void GuiLib_ForgetStructureTexts() { language_state = LanguageState{}; }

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
    int16_t language = GuiLib_LanguageIndex;
    if (language < 0)
        language = 0;
    if (language > GuiConst_LANGUAGE_COUNT - 1)
        language = GuiConst_LANGUAGE_COUNT - 1;
    FoundText& place = language_state.found[place_of(structure, text)];
    if (place.found != nullptr && place.structure == s && place.text == text && place.language == language)
        return place.found;
    const char* found = walk_to_text(s, text, language);
    place = FoundText{s, text, language, found};
    return found;
}

const char* GuiLib_StructureText(GuiTextRef ref) { return GuiLib_StructureText(ref.structure, ref.text); }
