// sheet.cpp: see sheet.h.
#include "design/compiler/sheet.h"

#include <cstdio>

#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"

namespace {

// Presents a structure on the review sheet, either as one image or, when it holds only texts, as
// numbered lines split over pages. The text test decides how pages are counted; drawing a page
// does not repeat it, so callers test first.
constexpr int TABLE_LINES = 7;
constexpr int LINE_PITCH = 9;
constexpr uint16_t LIST_FONT = 3;

int item_count(int structure)
{
    const uint8_t* s = GuiLib_GetStructure(structure);
    return s == nullptr ? 0 : s[2];
}

}  // namespace

bool design_sheet_is_text_table(int structure)
{
    const uint8_t* s = GuiLib_GetStructure(structure);
    if (s == nullptr || s[2] == 0)
        return false;
    // Decoding moves the engine's shared read position, so it is put back afterwards;
    // GuiLib_CurItem keeps the last item decoded.
    const uint8_t* saved = GuiLib_ReadPosition();
    GuiLib_SetReadPosition(s + 3);
    bool texts = true;
    for (int i = 0; i < s[2] && texts; ++i) {
        GuiLib_DecodeItem(0);
        texts = GuiLib_CurItem.type == GuiItem_TEXT;
    }
    GuiLib_SetReadPosition(saved);
    return texts;
}

int design_sheet_pages(int structure)
{
    if (GuiLib_GetStructure(structure) == nullptr)
        return 0;
    if (!design_sheet_is_text_table(structure))
        return 1;
    // Rounds up: 15 texts give (15 + 6) / 7 = 3 pages, the last with one line.
    return (item_count(structure) + TABLE_LINES - 1) / TABLE_LINES;
}

void design_sheet_table_page(int structure, int language, int page)
{
    GuiLib_Startup();
    GuiLib_SelectLanguage(static_cast<int16_t>(language));
    const int n = item_count(structure);
    // A page past the end draws no lines.
    for (int k = 0; k < TABLE_LINES && page * TABLE_LINES + k < n; ++k) {
        const int t = page * TABLE_LINES + k;
        char line[120];
        std::snprintf(line, sizeof line, "%d %s", t,
                      GuiLib_StructureText(static_cast<uint16_t>(structure), static_cast<uint16_t>(t)));
        // Baselines run from 7 to 7 + 9 * 6 = 61, within the 64 rows.
        GuiLib_PutText({.x = 1,
                        .y = static_cast<int16_t>(7 + LINE_PITCH * k),
                        .font = LIST_FONT,
                        .char_range = 0,
                        .transparent = 1},
                       line);
    }
}
