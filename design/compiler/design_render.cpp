// design_render: review tool of the design data.  It presents structures on
// the host engine itself (the same code and tables as the instrument) and
// writes what the display shows as PNG, or checks that every text fits.
//
//   design_render STRUCTURE LANGUAGE OUT.png [CURSOR]
//                                              one structure in one language
//                                              (with a cursor field active)
//   design_render --sheet OUT.png [LAST_LANGUAGE]
//                                              every designed structure in
//                                              languages 0..LAST (default 6);
//                                              a text table as the list of
//                                              its texts
//   design_render --check [--fail]             the layout check of every
//                                              structure in every language
//                                              (design/compiler/fit_check.h);
//                                              --fail: a finding fails
//
// Text variables show their own names, numbers 0, so that a reviewer sees
// where each variable stands.  A host tool: it allocates freely.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "design/compiler/fit_check.h"
#include "design/compiler/contact_sheet.h"
#include "design/compiler/sheet.h"
#include "display/design_tables.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"

extern const char* const GuiReviewVarName[GuiConst_VARIABLE_COUNT];
extern const uint8_t GuiReviewVarType[GuiConst_VARIABLE_COUNT];
extern const LayoutVarLimits GuiReviewVarLimits[GuiConst_VARIABLE_COUNT];
extern const GuiReviewPlace GuiReviewPlaces[];
extern const int GuiReviewPlaceCount;

namespace {

constexpr int W = GuiConst_DISPLAY_WIDTH, H = GuiConst_DISPLAY_HEIGHT;

// Every text variable of the table holds its own name (bounded by its size).
void fill_sample_values()
{
    for (int i = 0; i < GuiConst_VARIABLE_COUNT; ++i) {
        if (GuiReviewVarType[i] != 9 || GuiVarTable[i] == nullptr || GuiVarSizeTable[i] < 2)
            continue;
        char* text = static_cast<char*>(const_cast<void*>(GuiVarTable[i]));
        std::snprintf(text, GuiVarSizeTable[i], "%s", GuiReviewVarName[i]);
    }
}

void present(int structure, int language, int16_t cursor = -1)
{
    GuiLib_Startup();
    fill_sample_values();
    GuiLib_SelectLanguage(static_cast<int16_t>(language));
    GuiLib_PresentStructure(static_cast<uint16_t>(structure), cursor, 1);
}

int render_one(int structure, int language, const char* out, int16_t cursor)
{
    if (GuiLib_GetStructure(structure) == nullptr) {
        std::fprintf(stderr, "design_render: structure %d is not designed\n", structure);
        return 1;
    }
    present(structure, language, cursor);
    SheetImage img(W * 4, H * 4);
    sheet_picture(img, GuiDisplayBuffer, 0, 0, 4);
    return sheet_write_png(out, img) ? 0 : 1;
}

int render_sheet(const char* out, int last_language)
{
    std::vector<int> designed;
    for (int s = 0; s < GuiConst_STRUCTURE_COUNT; ++s)
        if (GuiLib_GetStructure(s) != nullptr)
            designed.push_back(s);
    const int scale = 2, cell_w = W * scale + 8, label_h = 12;
    // A structure takes one display image, a text table one per 7 texts.
    std::vector<int> pages, top;
    int height = 8;
    for (int s : designed) {
        const int p = design_sheet_pages(s);
        pages.push_back(p);
        top.push_back(height);
        height += label_h + p * H * scale + 8;
    }
    const int columns = last_language + 1;
    SheetImage img(cell_w * columns + 8, height);
    static const char* const names[11] = {"en", "nl", "fr", "de", "it", "es", "ru", "fi", "da", "pt", "sv"};
    for (size_t row = 0; row < designed.size(); ++row) {
        const bool table = design_sheet_is_text_table(designed[row]);
        for (int l = 0; l <= last_language; ++l) {
            const int ox = 8 + l * cell_w, oy = top[row];
            char label[48];
            std::snprintf(label, sizeof label, "%d %s%s", designed[row], names[l], table ? " text table" : "");
            sheet_label(img, ox, oy, 1, {label});
            for (int p = 0; p < pages[row]; ++p) {
                if (table)
                    design_sheet_table_page(designed[row], l, p);
                else
                    present(designed[row], l);
                sheet_picture(img, GuiDisplayBuffer, ox, oy + label_h + p * H * scale, scale);
            }
        }
    }
    return sheet_write_png(out, img) ? 0 : 1;
}

// The layout check of every structure: text variables empty (a text
// table's texts are measured at their places), numbers at their widest.
// With fail, a finding fails the run.
int check_all(bool fail)
{
    GuiLib_Startup();
    const FitCheckTables tables{{GuiReviewVarName, GuiConst_VARIABLE_COUNT},
                                {GuiReviewVarLimits, GuiConst_VARIABLE_COUNT}};
    const int n = design_fit_check(stderr, {GuiReviewPlaces, static_cast<size_t>(GuiReviewPlaceCount)}, tables);
    std::printf("design_render: %d layout finding(s)\n", n);
    return fail && n > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0)
        return check_all(argc >= 3 && std::strcmp(argv[2], "--fail") == 0);
    if (argc >= 3 && std::strcmp(argv[1], "--sheet") == 0) {
        const int last = argc >= 4 ? std::atoi(argv[3]) : 6;
        return render_sheet(argv[2], last < 0 ? 0 : (last > 10 ? 10 : last));
    }
    if (argc == 4 || argc == 5)
        return render_one(std::atoi(argv[1]), std::atoi(argv[2]), argv[3],
                          static_cast<int16_t>(argc == 5 ? std::atoi(argv[4]) : -1));
    std::fprintf(stderr,
                 "usage: design_render STRUCTURE LANGUAGE OUT.png [CURSOR] | --sheet OUT.png [LAST_LANGUAGE] | --check "
                 "[--fail]\n");
    return 2;
}
