// fit_check.cpp: see fit_check.h.
#include "design/compiler/fit_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "design/compiler/layout_check.h"
#include "design/compiler/sheet.h"
#include "display/design_tables.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/layout_record.h"
#include "display/structure.h"

namespace {

struct FitCheckState {
    std::FILE* report = nullptr;
    int findings = 0;
    std::map<std::string, std::vector<int>> found;  // a finding and its languages
    std::vector<std::string> order;  // the findings in the order found
    LayoutCheckInput input;
    std::unique_ptr<GuiLayoutRecord> record;
    std::vector<bool> languages;  // those the design data fills
};
FitCheckState fc;

// A line with its " language N" taken out.
std::string without_language(std::string line)
{
    for (size_t at = line.find(" language "); at != std::string::npos; at = line.find(" language ", at)) {
        size_t end = at + 10;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9')
            ++end;
        line.erase(at, end - at);
    }
    return line;
}

// Presents the structure in the language with a cursor field (-1 none) and
// checks the picture; only_entry keeps the findings of the variable of one
// GuiVarTable entry, only_kind those of one kind (0 every kind).
void present_and_check(int structure, int language, int16_t cursor, const std::string& subject,
                       uint16_t only_entry = GuiLayout_NONE, uint8_t only_kind = 0)
{
    GuiLib_SelectLanguage(static_cast<int16_t>(language));
    GuiLib_RecordLayout(fc.record.get());
    GuiLib_ClearDisplay();
    // A list shows one line, its first and active one, drawn from its template.
    GuiLib_ScrollSetup(nullptr, 1, 0);
    GuiLib_PresentStructure(static_cast<uint16_t>(structure), cursor, 1);
    GuiLib_RecordLayout(nullptr);
    fc.input.language = language;
    for (const LayoutFinding& f : layout_check(*fc.record, GuiDisplayBuffer, fc.input)) {
        if (only_kind != 0 && f.kind != only_kind)
            continue;
        if (only_entry != GuiLayout_NONE) {
            bool ours = false;
            for (int k = 0; k < fc.record->count && !ours; ++k) {
                const GuiLayoutEntry& e = fc.record->entry[k];
                ours = e.state.var == GuiLib_VariablesInUse()[only_entry] && e.structure == f.structure &&
                    e.item == f.item;
            }
            if (!ours)
                continue;
        }
        // The same finding in several languages is told once, with its languages.
        const std::string key = without_language(subject) + ": finding: " + without_language(f.line);
        auto [it, added] = fc.found.try_emplace(key);
        if (added)
            fc.order.push_back(key);
        it->second.push_back(language);
    }
}

// The cursor fields a structure has (presented once with none active).
std::vector<int16_t> cursor_fields()
{
    std::vector<int16_t> fields;
    for (int16_t f = 0; f < GuiConst_CURSOR_FIELDS; ++f)
        if (GuiLib_CursorFields[f].valid)
            fields.push_back(f);
    return fields;
}

// The languages the design data fills: some text of its own in the language.
std::vector<bool> filled_languages()
{
    std::vector<bool> filled(GuiConst_LANGUAGE_COUNT, false);
    const uint8_t* saved = GuiLib_ReadPosition();
    for (int s = 0; s < GuiConst_STRUCTURE_COUNT; ++s) {
        const uint8_t* bytes = GuiLib_GetStructure(s);
        if (bytes == nullptr)
            continue;
        for (int l = 0; l < GuiConst_LANGUAGE_COUNT; ++l) {
            if (filled[static_cast<size_t>(l)])
                continue;
            GuiLib_SetReadPosition(bytes + 3);
            for (int i = 0; i < bytes[2]; ++i) {
                GuiLib_DecodeItem(static_cast<int16_t>(l));
                const GuiItem& it = GuiLib_CurItem;
                if (it.type == GuiItem_TEXT && (it.flags & GuiItemFlag_ALLLANG) && it.text_length > 0)
                    filled[static_cast<size_t>(l)] = true;
            }
        }
    }
    GuiLib_SetReadPosition(saved);
    // Data of one language only (a test's) is checked in that one.
    if (std::find(filled.begin(), filled.end(), true) == filled.end())
        filled[0] = true;
    return filled;
}

void check_structure(int s)
{
    for (int l = 0; l < GuiConst_LANGUAGE_COUNT; ++l) {
        if (!fc.languages[static_cast<size_t>(l)])
            continue;
        const std::string subject = "structure " + std::to_string(s) + " language " + std::to_string(l);
        // Presented with cursor field 0 active so that the fields are known.
        present_and_check(s, l, -1, subject);
        GuiLib_PresentStructure(static_cast<uint16_t>(s), 0, 1);
        for (int16_t f : cursor_fields())
            present_and_check(s, l, f, subject + " cursor field " + std::to_string(f), GuiLayout_NONE,
                              LayoutFinding_HIGHLIGHT);
    }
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
        for (int n = 0; n < texts && fc.languages[static_cast<size_t>(l)]; ++n) {
            GuiLib_SelectLanguage(static_cast<int16_t>(l));
            const char* text = GuiLib_StructureText(p.table, static_cast<uint16_t>(n));
            std::snprintf(variable, size, "%s", text ? text : "");
            const std::string subject = "structure " + std::to_string(p.table) + " text " + std::to_string(n) +
                " language " + std::to_string(l) + " shown in structure " + std::to_string(p.structure);
            present_and_check(p.structure, l, -1, subject, p.entry);
        }
    std::memcpy(variable, kept.data(), size);
}

}  // namespace

int design_fit_check(std::FILE* out, std::span<const GuiReviewPlace> places, const FitCheckTables& tables)
{
    fc.report = out;
    fc.findings = 0;
    fc.input = LayoutCheckInput{};
    fc.input.var_names = tables.var_names;
    fc.input.var_limits = tables.var_limits;
    fc.input.skip_moved_overlaps = true;
    if (!fc.record)
        fc.record.reset(new GuiLayoutRecord);
    const int16_t language = GuiLib_LanguageIndex;
    fc.languages = filled_languages();
    std::vector<bool> placed(GuiConst_STRUCTURE_COUNT, false);
    for (const GuiReviewPlace& p : places)
        if (p.table < GuiConst_STRUCTURE_COUNT)
            placed[p.table] = true;
    for (int s = 0; s < GuiConst_STRUCTURE_COUNT; ++s) {
        // A text table stands at no place of its own: it is checked where
        // it is shown.
        if (GuiLib_GetStructure(s) == nullptr || placed[static_cast<size_t>(s)] || design_sheet_is_text_table(s))
            continue;
        check_structure(s);
    }
    for (const GuiReviewPlace& p : places)
        if (p.table < GuiConst_STRUCTURE_COUNT)
            check_place(p, GuiLib_VariablesInUse(), GuiLib_VariableSizesInUse());
    for (const std::string& key : fc.order) {
        std::string languages;
        for (int l : fc.found[key]) {
            if (!languages.empty())
                languages += ',';
            languages += std::to_string(l);
        }
        const size_t at = key.find(": finding: ");
        std::fprintf(out, "%s languages %s%s\n", key.substr(0, at).c_str(), languages.c_str(), key.substr(at).c_str());
    }
    fc.findings = static_cast<int>(fc.order.size());
    fc.found.clear();
    fc.order.clear();
    GuiLib_ClearDisplay();
    GuiLib_SelectLanguage(language);
    return fc.findings;
}
