// fit_check.cpp: see fit_check.h.
#include "design/compiler/fit_check.h"

#include "display/design_tables.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"

namespace {

std::FILE* report = nullptr;
int current_structure = 0, current_language = 0, warnings = 0;

void check_item(const GuiItem& it) {
  if (it.type != GuiItem_TEXT && it.type != GuiItem_VAR) return;
  const int left = it.prev_left, right = it.prev_right - 1;
  if (right < left) return;
  const char* why = nullptr;
  if (left < 0 || right > GuiConst_DISPLAY_WIDTH - 1)
    why = "leaves the screen";
  else if (it.box_width > 0 && right - left + 1 > it.box_width)
    why = "is wider than its back box";
  if (why == nullptr) return;
  std::fprintf(report, "structure %d language %d: warning: the text at (%d, %d), columns %d..%d, %s\n",
               current_structure, current_language, it.x1, it.y1, left, right, why);
  ++warnings;
}

}  // namespace

int design_fit_check(std::FILE* out) {
  report = out;
  warnings = 0;
  const int16_t language = GuiLib_LanguageIndex;
  GuiLib_SetItemObserver(check_item);
  for (int s = 0; s < GuiConst_STRUCTURE_COUNT; ++s) {
    if (GuiLib_GetStructure(s) == nullptr) continue;
    for (int l = 0; l < GuiConst_LANGUAGE_COUNT; ++l) {
      current_structure = s;
      current_language = l;
      GuiLib_ClearDisplay();
      GuiLib_SelectLanguage(static_cast<int16_t>(l));
      GuiLib_PresentStructure(static_cast<uint16_t>(s), -1, 1);
    }
  }
  GuiLib_SetItemObserver(nullptr);
  GuiLib_SelectLanguage(language);
  return warnings;
}
