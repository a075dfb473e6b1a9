// listline.cpp: see listline.h.
#include "gui/listline.h"

#include <cstdio>
#include <cstring>

#include "display/font.h"
#include "display/guivar.h"

namespace {

// Writes the text and measures it; if the buffer cut it or it is too wide, tries ever shorter
// starts with the mark until one fits the width, leaving the bare mark when none does.
constexpr const char* CUT_MARK = "..";

}  // namespace

void ListLine_Fit(char* out, size_t size, const char* text, uint16_t font, int width)
{
    if (size == 0)
        return;
    const GuiFontRecord* f = GuiLib_FontRecord(font);
    const size_t length = strnlen(text, size - 1);
    std::snprintf(out, size, "%.*s", static_cast<int>(length), text);
    const bool whole = text[length] == '\0';
    if (f == nullptr || (whole && GuiLib_TextWidthPixels(out, f, GuiLib_PS_ON) <= width))
        return;
    const size_t mark = std::strlen(CUT_MARK);
    for (size_t n = length; n > 0; --n) {
        // The start, the mark and the terminator must fit together: with size 10 the longest start
        // tried is 7 bytes.
        if (n + mark >= size)
            continue;
        // A cut name does not end in a blank before its mark.
        size_t kept = n;
        while (kept > 0 && text[kept - 1] == ' ')
            --kept;
        std::snprintf(out, size, "%.*s%s", static_cast<int>(kept), text, CUT_MARK);
        if (GuiLib_TextWidthPixels(out, f, GuiLib_PS_ON) <= width)
            return;
    }
    std::snprintf(out, size, "%s", CUT_MARK);
}
