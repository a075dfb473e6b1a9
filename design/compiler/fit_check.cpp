// fit_check.cpp: see fit_check.h.
#include "design/compiler/fit_check.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/design_tables.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"

namespace {

std::FILE* report = nullptr;
int warnings = 0;
std::string subject;  // "structure S language L" or the table's text
const void* only_var = nullptr;  // at a place: the variable that shows the text

void check_item(const GuiItem& it)
{
    if (it.type != GuiItem_TEXT && it.type != GuiItem_VAR)
        return;
    if (only_var != nullptr && (it.type != GuiItem_VAR || it.var != only_var))
        return;
    const int left = it.prev_left, right = it.prev_right - 1;
    if (right < left)
        return;
    const char* why = nullptr;
    if (left < 0 || right > GuiConst_DISPLAY_WIDTH - 1)
        why = "leaves the screen";
    else if (it.box_width > 0 && right - left + 1 > it.box_width)
        why = "is wider than its back box";
    if (why == nullptr)
        return;
    std::fprintf(report, "%s: warning: the text at (%d, %d), columns %d..%d, %s\n", subject.c_str(), it.x1, it.y1, left,
                 right, why);
    ++warnings;
}

void present(int structure, int language)
{
    GuiLib_ClearDisplay();
    GuiLib_SelectLanguage(static_cast<int16_t>(language));
    GuiLib_PresentStructure(static_cast<uint16_t>(structure), -1, 1);
}

// The number of text items of a structure (its texts as a text table).
int text_count(int structure)
{
    const uint8_t* s = GuiLib_GetStructure(structure);
    if (s == nullptr)
        return 0;
    const uint8_t* saved = GuiLib_ReadPosition();
    GuiLib_SetReadPosition(s + 3);
    int n = 0;
    for (int i = 0; i < s[2]; ++i) {
        GuiLib_DecodeItem(0);
        if (GuiLib_CurItem.type == GuiItem_TEXT)
            ++n;
    }
    GuiLib_SetReadPosition(saved);
    return n;
}

// Every text of the table in every language through the place's variable.
void check_place(const GuiReviewPlace& p, std::span<const void* const> variables, std::span<const uint16_t> sizes)
{
    if (p.entry >= variables.size() || p.entry >= sizes.size() || variables[p.entry] == nullptr)
        return;
    char* variable = static_cast<char*>(const_cast<void*>(variables[p.entry]));
    const uint16_t size = sizes[p.entry];
    if (size < 2)
        return;
    std::vector<char> kept(variable, variable + size);
    const int texts = text_count(p.table);
    for (int l = 0; l < GuiConst_LANGUAGE_COUNT; ++l)
        for (int n = 0; n < texts; ++n) {
            GuiLib_SelectLanguage(static_cast<int16_t>(l));
            const char* text = GuiLib_StructureText(p.table, static_cast<uint16_t>(n));
            std::snprintf(variable, size, "%s", text ? text : "");
            subject = "structure " + std::to_string(p.table) + " text " + std::to_string(n) + " language " +
                std::to_string(l) + " shown in structure " + std::to_string(p.structure);
            only_var = variable;
            present(p.structure, l);
            only_var = nullptr;
        }
    std::memcpy(variable, kept.data(), size);
}

}  // namespace

int design_fit_check(std::FILE* out, std::span<const GuiReviewPlace> places)
{
    report = out;
    warnings = 0;
    const int16_t language = GuiLib_LanguageIndex;
    GuiLib_SetItemObserver(check_item);
    std::vector<bool> placed(GuiConst_STRUCTURE_COUNT, false);
    for (const GuiReviewPlace& p : places)
        if (p.table < GuiConst_STRUCTURE_COUNT)
            placed[p.table] = true;
    for (int s = 0; s < GuiConst_STRUCTURE_COUNT; ++s) {
        if (GuiLib_GetStructure(s) == nullptr || placed[static_cast<size_t>(s)])
            continue;
        for (int l = 0; l < GuiConst_LANGUAGE_COUNT; ++l) {
            subject = "structure " + std::to_string(s) + " language " + std::to_string(l);
            present(s, l);
        }
    }
    for (const GuiReviewPlace& p : places)
        if (p.table < GuiConst_STRUCTURE_COUNT)
            check_place(p, GuiLib_VariablesInUse(), GuiLib_VariableSizesInUse());
    GuiLib_SetItemObserver(nullptr);
    GuiLib_SelectLanguage(language);
    return warnings;
}
