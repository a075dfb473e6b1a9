// The layout check's rules of what an operator sees on a whole picture:
// pixels that the items on show do not draw (stale pixels), values on the
// panel's first or last column, a value or mark touching another item, and
// characters their font draws as another.  Each on a picture drawn by the
// engine with the record armed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "design/compiler/layout_check.h"
#include "display/display_test_support.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/layout_record.h"
#include "display/structure.h"
#include "Fixture_ids.h"
#include "gui_vars.h"
#include "display/guivar.h"

#include <cstring>

extern int16_t GuiVar_FixI16;
extern uint8_t GuiVar_FixU8;
extern char GuiVar_FixShort[8];

namespace {

GuiLayoutRecord& record()
{
    static std::unique_ptr<GuiLayoutRecord> r(new GuiLayoutRecord);
    return *r;
}

// The findings of one kind on the picture draw() leaves on a cleared display.
std::vector<LayoutFinding> findings_of(uint8_t kind, void (*draw)())
{
    GuiLib_RecordLayout(&record());
    GuiLib_ClearDisplay();
    draw();
    GuiLib_RecordLayout(nullptr);
    std::vector<LayoutFinding> out;
    for (const LayoutFinding& f : layout_check(record(), GuiDisplayBuffer, LayoutCheckInput{}))
        if (f.kind == kind)
            out.push_back(f);
    return out;
}

std::string lines(const std::vector<LayoutFinding>& f) { return layout_report(f); }

void text(int16_t x, int16_t y, const char* t, uint8_t align = GuiLib_ALIGN_LEFT, uint16_t font = 3)
{
    GuiLib_PutText({.x = x, .y = y, .font = font, .alignment = align, .transparent = 1}, t);
}

class LayoutRules : public ::testing::Test {
protected:
    void SetUp() override { engine_start_fixture(); }
    void TearDown() override
    {
        GuiLib_RecordLayout(nullptr);
        engine_stop_fixture();
    }
};

struct DrawCase {
    const char* name;
    void (*draw)();
    int findings;
};

// A value drawn again at its place without clearing the wider one before
// it leaves that one's remains; cleared first, or a different line from the
// same corner, nothing is left.
TEST_F(LayoutRules, StalePixelsAreWhatTheLastDrawingOfAnItemDoesNotHold)
{
    const DrawCase cases[] = {
        {"a narrower value over a wider one",
         [] { text(100, 30, "99999", GuiLib_ALIGN_RIGHT), text(100, 30, "6", GuiLib_ALIGN_RIGHT); }, 1},
        {"the wider one cleared first",
         [] {
             text(100, 30, "99999", GuiLib_ALIGN_RIGHT);
             GuiLib_FillArea(60, 22, 100, 31, 0);
             text(100, 30, "6", GuiLib_ALIGN_RIGHT);
         },
         0},
        {"the same value again",
         [] { text(100, 30, "88", GuiLib_ALIGN_RIGHT), text(100, 30, "88", GuiLib_ALIGN_RIGHT); }, 0},
        {"two lines from one corner", [] { GuiLib_DrawLine(8, 9, 8, 49, 1), GuiLib_DrawLine(8, 9, 118, 9, 1); }, 0},
        {"a key's glyph over another in its slot",
         [] { GuiLib_PutGlyph(86, 49, 3, 'W', 1), GuiLib_PutGlyph(86, 49, 3, '.', 1); }, 1},
        {"a dark fill drawn smaller again",
         [] {
             GuiLib_FillArea(10, 10, 30, 20, 1), GuiLib_FillArea(10, 10, 30, 20, 0), GuiLib_FillArea(10, 10, 20, 20, 1);
         },
         0},
        {"a pixel set behind the engine's back", [] { GuiDisplayBuffer[5 * 128 + 40] |= 0x10; }, 1},
    };
    for (const DrawCase& c : cases) {
        const std::vector<LayoutFinding> f = findings_of(LayoutFinding_STALE, c.draw);
        EXPECT_EQ(static_cast<int>(f.size()), c.findings) << c.name << "\n" << lines(f);
    }
    const std::vector<LayoutFinding> left = findings_of(LayoutFinding_STALE, [] {
        text(100, 30, "99999", GuiLib_ALIGN_RIGHT);
        text(100, 30, "6", GuiLib_ALIGN_RIGHT);
    });
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "99999");
    EXPECT_LT(left[0].box.x1, 80) << lines(left);  // the first "9" stands whole
    EXPECT_NE(left[0].line.find("left by an earlier drawing of the item"), std::string::npos) << lines(left);
    const std::vector<LayoutFinding> nothing =
        findings_of(LayoutFinding_STALE, [] { GuiDisplayBuffer[5 * 128 + 40] |= 0x10; });
    ASSERT_EQ(nothing.size(), 1u);
    EXPECT_EQ(nothing[0].box.x1, 40);
    EXPECT_EQ(nothing[0].box.y1, 44);
    EXPECT_NE(nothing[0].line.find("that no item of the picture draws"), std::string::npos) << lines(nothing);
}

// A value on the last column reads as cut; a text the design places there
// and a value flush beside its unit are the design's own.
TEST_F(LayoutRules, AValueOnThePanelsEdgeAndBesideItsUnit)
{
    GuiVar_FixU8 = 7;
    GuiVar_FixI16 = 8;
    GuiLib_RecordLayout(&record());
    GuiLib_ClearDisplay();
    GuiLib_PresentStructure(FixtureStruct_LayoutEdge, -1, 1);
    GuiLib_RecordLayout(nullptr);
    const std::vector<LayoutFinding> all = layout_check(record(), GuiDisplayBuffer, LayoutCheckInput{});
    ASSERT_EQ(all.size(), 1u) << layout_report(all);
    EXPECT_EQ(all[0].kind, LayoutFinding_EDGE);
    EXPECT_EQ(all[0].item, 2);
    EXPECT_EQ(all[0].box.x2, 127);
    EXPECT_NE(all[0].line.find("stands on the panel's last column"), std::string::npos) << all[0].line;

    const DrawCase glyphs[] = {
        {"a mark alone on the first column", [] { GuiLib_PutGlyph(0, 40, 3, 'E', 1); }, 1},
        {"a mark a column in", [] { GuiLib_PutGlyph(1, 40, 3, 'E', 1); }, 0},
        {"a row of icons from the first column",
         [] { GuiLib_PutGlyph(0, 40, 3, 'E', 1), GuiLib_PutGlyph(8, 40, 3, 'E', 1); }, 0},
        {"a title of the status line", [] { text(0, 6, "Title"); }, 0},
    };
    for (const DrawCase& c : glyphs) {
        const std::vector<LayoutFinding> f = findings_of(LayoutFinding_EDGE, c.draw);
        EXPECT_EQ(static_cast<int>(f.size()), c.findings) << c.name << "\n" << lines(f);
    }
}

// A value or mark the screen places touches a frame, a text or a line with
// no clear pixel between; a column between them, it stands free.
TEST_F(LayoutRules, AValueTouchingAnotherItem)
{
    const DrawCase cases[] = {
        {"a value into a key's frame", [] { GuiLib_PutGlyph(86, 49, 32, '%', 1), text(94, 49, "0.4"); }, 1},
        {"a value above a key's frame", [] { GuiLib_PutGlyph(86, 49, 32, '%', 1), text(94, 47, "0.4"); }, 0},
        {"a value on a line of a drawing", [] { GuiLib_DrawLine(0, 30, 127, 30, 1), text(30, 29, "0.4"); }, 0},
        {"a value flush against a text", [] { text(10, 20, "Mixer"), text(9, 20, "21.4", GuiLib_ALIGN_RIGHT); }, 1},
        {"a column between them", [] { text(11, 20, "Mixer"), text(9, 20, "21.4", GuiLib_ALIGN_RIGHT); }, 0},
        {"a mark on a line", [] { GuiLib_DrawLine(0, 30, 127, 30, 1), GuiLib_PutGlyph(50, 37, 3, 'I', 1); }, 0},
    };
    for (const DrawCase& c : cases) {
        const std::vector<LayoutFinding> f = findings_of(LayoutFinding_CONTACT, c.draw);
        EXPECT_EQ(static_cast<int>(f.size()), c.findings) << c.name << "\n" << lines(f);
    }
    const std::vector<LayoutFinding> f =
        findings_of(LayoutFinding_CONTACT, [] { GuiLib_PutGlyph(86, 49, 32, '%', 1), text(94, 49, "0.4"); });
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text, "0.4");
    EXPECT_NE(f[0].line.find("touches the screen's own drawing on structure none (glyph)"), std::string::npos)
        << f[0].line;
}

// A character outside its font's codes is drawn as the fallback glyph; a
// capital with an accent drawn exactly as its plain letter loses the accent.
TEST_F(LayoutRules, ACharacterDrawnAsAnother)
{
    engine_stop_fixture();  // the design data's fonts
    const DrawCase cases[] = {
        {"a letter in a font of digits", [] { text(10, 40, "4A", GuiLib_ALIGN_LEFT, 15); }, 1},
        {"digits in a font of digits", [] { text(10, 40, "45", GuiLib_ALIGN_LEFT, 15); }, 0},
        {"accented capitals of the text font",
         [] {
             text(2, 20,
                  "\xD3RDENES A\xD1"
                  "ADIR \xC9TAT \xC1RBOL");
         },
         0},
        {"a capital with a diaeresis", [] { text(2, 20, "ARBEITSAUFTR\xC4GE"); }, 0},
        {"the multiplication sign",
         [] {
             text(2, 20,
                  "2\xD7"
                  "3");
         },
         0},
    };
    for (const DrawCase& c : cases) {
        const std::vector<LayoutFinding> f = findings_of(LayoutFinding_GLYPH, c.draw);
        EXPECT_EQ(static_cast<int>(f.size()), c.findings) << c.name << "\n" << lines(f);
    }
    const std::vector<LayoutFinding> f =
        findings_of(LayoutFinding_GLYPH, [] { text(10, 40, "4A", GuiLib_ALIGN_LEFT, 15); });
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NE(f[0].line.find("character 65 is not in font 15: its fallback glyph is drawn"), std::string::npos)
        << f[0].line;
    engine_start_fixture();
}

// A text cut when it was put into its variable shows what the variable
// kept; a text that fitted, or another text drawn through the same
// variable, is whole.
TEST_F(LayoutRules, ATextCutByItsVariableAndANamesSlice)
{
    struct Case {
        const char* name;
        const char* put;  // into FixShort (8 bytes), then drawn
        const char* drawn;  // nullptr: as put
        int filled;
    };
    const Case cases[] = {
        {"a name longer than the variable", "Gebruiker", nullptr, 1},
        {"seven characters", "Gebruik", nullptr, 0},
        {"another text drawn after", "Gebruiker", "Nutzer", 0},
    };
    for (const Case& c : cases) {
        GuiLib_RecordLayout(&record());
        GuiLib_ClearDisplay();
        guivar_set_text(GuiVar_FixShort, c.put);
        if (c.drawn != nullptr)
            std::strcpy(GuiVar_FixShort, c.drawn);
        GuiLib_PresentStructure(FixtureStruct_ShortText, -1, 1);
        GuiLib_RecordLayout(nullptr);
        int filled = 0;
        std::string report;
        for (const LayoutFinding& f : layout_check(record(), GuiDisplayBuffer, LayoutCheckInput{}))
            if (f.kind == LayoutFinding_FILLED) {
                ++filled;
                report += f.line + "\n";
            }
        EXPECT_EQ(filled, c.filled) << c.name << "\n" << report;
        if (c.filled == 1) {
            EXPECT_NE(report.find("(var \"Gebruik\")"), std::string::npos) << report;
            EXPECT_NE(report.find("a text of 9 characters was put into it, cut to its 7"), std::string::npos) << report;
        }
    }
    const DrawCase slices[] = {
        {"a name's end after \"..\"", [] { text(1, 8, "..ring\\Sonvek50(ST-Ht)"); }, 1},
        {"whole names after \"..\\\"", [] { text(1, 8, "..\\Motor\\Sonvek50(ST-Ht)"); }, 0},
        {"a name cut at its end", [] { text(1, 8, "Feed pump P-101 wi.."); }, 0},
    };
    for (const DrawCase& c : slices) {
        const std::vector<LayoutFinding> f = findings_of(LayoutFinding_SLICE, c.draw);
        EXPECT_EQ(static_cast<int>(f.size()), c.findings) << c.name << "\n" << lines(f);
    }
}

}  // namespace
