// layout_check.h: the layout check of a drawn picture.  It reads the record
// the display engine kept of one picture (display/layout_record.h) and the
// final 1024-byte image, and finds what an operator would see as broken:
//
//   1 cut        a text or variable whose glyphs are cut by the panel's
//                edge or by its clip box (a glyph not drawn whole);
//   2 overlap    an item whose visible pixels another item of the picture
//                drew over, or erased with its back box or a fill (one of
//                the two a text or a picture: lines crossing lines are a
//                drawing); an item wiped whole is gone, not a finding;
//   3 highlight  a cursor or highlight box that does not cover the whole
//                text of its field, with a column to spare left and right
//                (an inverted stroke on the box's side melts into the
//                background);
//   4 fit        a variable that does not fit its field (its back box, or
//                the panel and clip box without one): as drawn, and for a
//                number at the widest value its format and range allow;
//   5 stale      dark pixels that the same items drawn once on a cleared
//                display would not hold: what an earlier drawing of an item
//                drawn again left beside it, or a pixel nothing recorded
//                draws (inverted boxes aside, whose pixels flip);
//   6 edge       a value (a variable) whose ink stands on the panel's
//                first or last column (x = 0, x = 127), or a glyph the screen
//                places on the first: whole, it still reads as cut (the
//                status line's own texts, placed there on purpose, aside);
//   7 contact    a value or mark the screen places (a variable, a text or
//                glyph of its own) whose ink touches the ink of another
//                item (a text, a picture, a key's frame or a line) with no
//                clear pixel between them; a value beside its unit (the
//                text of its structure that follows it on its row), glyphs
//                beside glyphs (icons, rows drawn glyph by glyph) and a
//                mark on the screen's own drawing of lines (a hatch's
//                panels) aside;
//   8 glyph      a character of a drawn text that its font does not draw as
//                itself: one the font lacks (its fallback glyph drawn), or
//                a letter with an accent drawn exactly as a plain letter;
//   9 filled     a text variable showing a text that was longer when put
//                into it (guivar_set_text while the record was armed): the
//                variable's size cut it;
//  10 slice      a text that starts with ".." but for "..\" (a path whose
//                first names are left out whole): a name's middle or end
//                shown for a name that is cut, where its start belongs (a
//                cut name ends in "..").
//
// A review and test tool: the design sheet's fit check and the tests use it;
// the instrument does not.  It allocates freely.  The widest values are laid
// out by the engine itself, so the check runs in a process with the engine
// and the design tables of the picture (its own image and record are kept).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/layout_record.h"

enum LayoutFindingKind : uint8_t {
    LayoutFinding_CUT = 1,
    LayoutFinding_OVERLAP = 2,
    LayoutFinding_HIGHLIGHT = 3,
    LayoutFinding_FIT = 4,
    LayoutFinding_STALE = 5,
    LayoutFinding_EDGE = 6,
    LayoutFinding_CONTACT = 7,
    LayoutFinding_GLYPH = 8,
    LayoutFinding_FILLED = 9,
    LayoutFinding_SLICE = 10,
};

struct LayoutFinding {
    uint8_t kind;
    uint16_t structure, item;  // GuiLayout_NONE: the screen's own drawing
    uint16_t other_structure, other_item;  // the item that drew over it (overlap)
    int language;
    GuiLayoutBox box;  // where: the cut glyph, the pixels taken, the text beyond its box
    std::string text;  // the item's text (the widest value for a number)
    std::string line;  // the finding as one line of a report
};

// The values a number variable can take, by GuiVarTable entry (the design
// data's catalogue states them, "range=MIN..MAX"); a variable without limits
// (known false) is measured only as drawn.
struct LayoutVarLimits {
    bool known;
    int64_t min, max;  // the value as the variable holds it (floats: in units)
};

struct LayoutCheckInput {
    int language = 0;
    std::span<const char* const> var_names;  // by GuiVarTable entry, for the report
    std::span<const LayoutVarLimits> var_limits;  // by GuiVarTable entry
    bool widest_values = true;  // finding 4 at the widest values (off: as drawn only)
    // Items placed by a variable stand where its value puts them: with the
    // values of a design review (all 0) their overlaps, their edges and
    // their contacts are not told.
    bool skip_moved_overlaps = false;
    // Findings the check knows and cannot be mended without breaking what
    // the instrument must show (listed in layout_check.cpp with the reason)
    // go here, their line ending in the reason, instead of the result.
    std::vector<struct LayoutFinding>* known = nullptr;
};

// The findings of one picture.
std::vector<LayoutFinding> layout_check(const GuiLayoutRecord& record, const uint8_t* picture,
                                        const LayoutCheckInput& input);
// The widest text a number item can show, formatted by its number format:
// over min..max of its value (a float scaled by its decimals).
std::string layout_widest_number(const GuiItem& item, int64_t min, int64_t max);
// The findings as report lines, one a line.
std::string layout_report(const std::vector<LayoutFinding>& findings);
