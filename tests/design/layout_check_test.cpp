// The layout check finds, on a drawn picture, texts cut by the panel's edge
// or a clip box, items drawn over or erased by another, highlight boxes that
// miss their text and variables whose widest value leaves their field.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>
#include <string>

#include "design/compiler/layout_check.h"
#include "display/display_test_support.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/layout_record.h"
#include "display/structure.h"
#include "Fixture_ids.h"
#include "gui_vars.h"

extern int16_t GuiVar_FixI16;
extern uint8_t GuiVar_FixU8;

namespace {

struct Presented {
    std::vector<LayoutFinding> findings;
    std::string report;
};

// Presents a test structure with the record armed and checks the picture.
Presented check_fixture(uint16_t structure, int16_t cursor = -1, const LayoutCheckInput& input = {})
{
    static std::unique_ptr<GuiLayoutRecord> record(new GuiLayoutRecord);
    GuiLib_RecordLayout(record.get());
    GuiLib_ClearDisplay();
    GuiLib_PresentStructure(structure, cursor, 1);
    GuiLib_RecordLayout(nullptr);
    Presented p;
    p.findings = layout_check(*record, GuiDisplayBuffer, input);
    p.report = layout_report(p.findings);
    return p;
}

int count(const Presented& p, uint8_t kind)
{
    int n = 0;
    for (const LayoutFinding& f : p.findings)
        n += f.kind == kind ? 1 : 0;
    return n;
}

class LayoutCheck : public ::testing::Test {
protected:
    void SetUp() override { engine_start_fixture(); }
    void TearDown() override { engine_stop_fixture(); }
};

TEST_F(LayoutCheck, ACleanScreenPasses)
{
    GuiVar_FixU8 = 255;
    for (int16_t cursor : {-1, 0, 1}) {
        const Presented p = check_fixture(FixtureStruct_LayoutClean, cursor);
        EXPECT_TRUE(p.findings.empty()) << "cursor " << cursor << "\n" << p.report;
    }
}

TEST_F(LayoutCheck, FindsGlyphsCutByThePanelsEdgeAndByAClipBox)
{
    const Presented p = check_fixture(FixtureStruct_LayoutCut);
    ASSERT_EQ(count(p, LayoutFinding_CUT), 2) << p.report;
    EXPECT_EQ(p.findings[0].structure, FixtureStruct_LayoutCut);
    EXPECT_EQ(p.findings[0].item, 1);
    EXPECT_EQ(p.findings[0].text, "Edgeways");
    EXPECT_NE(p.findings[0].line.find("cut by the panel's edge"), std::string::npos) << p.report;
    EXPECT_GT(p.findings[0].box.x2, 127);
    EXPECT_EQ(p.findings[1].item, 3);
    EXPECT_NE(p.findings[1].line.find("cut by its clip box"), std::string::npos) << p.report;
    EXPECT_NE(p.findings[1].line.find("clip box (0, 20)-(30, 40)"), std::string::npos) << p.report;
    EXPECT_NE(p.report.find("structure 45 item 3 (text \"Clipped text\") language 0: cut: "), std::string::npos)
        << p.report;
}

TEST_F(LayoutCheck, FindsItemsDrawnOverOrErasedByAnother)
{
    const Presented p = check_fixture(FixtureStruct_LayoutOverlap);
    ASSERT_EQ(count(p, LayoutFinding_OVERLAP), 3) << p.report;
    // The clear block takes the end of "UTR".
    EXPECT_EQ(p.findings[0].text, "UTR");
    EXPECT_EQ(p.findings[0].other_item, 2);
    EXPECT_NE(p.findings[0].line.find("erased by the back box or fill of structure 46 item 2 (block)"),
              std::string::npos)
        << p.report;
    EXPECT_GE(p.findings[0].box.x1, 10);
    // "88" drawn over "Hold".
    EXPECT_EQ(p.findings[1].text, "Hold");
    EXPECT_NE(p.findings[1].line.find("drawn over by structure 46 item 4 (text \"88\")"), std::string::npos)
        << p.report;
    // The back box of "Note" wipes the lower rows of "Digits".
    EXPECT_EQ(p.findings[2].text, "Digits");
    EXPECT_NE(p.findings[2].line.find("erased by the back box or fill of structure 46 item 6"), std::string::npos)
        << p.report;
}

// The screens' own drawing: a text cleared away whole is gone, one hidden
// whole under a dark fill is a finding, and so is one glyph of a row drawn
// glyph by glyph that a clear fill takes while its neighbour stands.
TEST_F(LayoutCheck, ClearedAwayHiddenAndOneGlyphOfARow)
{
    static std::unique_ptr<GuiLayoutRecord> record(new GuiLayoutRecord);
    auto check = [](void (*draw)()) {
        GuiLib_RecordLayout(record.get());
        GuiLib_ClearDisplay();
        draw();
        GuiLib_RecordLayout(nullptr);
        return layout_report(layout_check(*record, GuiDisplayBuffer, LayoutCheckInput{}));
    };
    const std::string cleared = check([] {
        GuiLib_PutText({.x = 10, .y = 20, .font = 3, .char_range = 0, .transparent = 1}, "Hold");
        GuiLib_FillArea(0, 10, 60, 25, 0);
    });
    EXPECT_EQ(cleared, "");
    const std::string hidden = check([] {
        GuiLib_DrawFrame(100, 0, 120, 6, 1);
        GuiLib_FillArea(100, 0, 120, 6, 1);
    });
    EXPECT_NE(hidden.find("(line) language 0: overlap: hidden whole under the dark back box or fill of the screen's "
                          "own drawing on structure none (fill), "),
              std::string::npos)
        << hidden;
    const std::string row = check([] {
        GuiLib_PutGlyph(1, 11, 3, 'U', 1);
        GuiLib_PutGlyph(6, 11, 3, 'T', 1);
        GuiLib_PutGlyph(11, 11, 3, 'R', 1);
        GuiLib_FillArea(10, 10, 40, 20, 0);
    });
    EXPECT_NE(row.find("(glyph) language 0: overlap: one glyph of a row drawn glyph by glyph, erased whole by the "
                       "back box or fill of the screen's own drawing on structure none (fill) while its neighbour "
                       "stands"),
              std::string::npos)
        << row;
    EXPECT_EQ(row.find("\n"), row.size() - 1) << row;  // "U" and "T" stand whole
}

TEST_F(LayoutCheck, FindsAHighlightBoxThatStopsShortOfItsText)
{
    EXPECT_TRUE(check_fixture(FixtureStruct_LayoutHighlight).findings.empty());  // not highlighted
    // Field 0's text has a background of its own: inverted whole.
    EXPECT_TRUE(check_fixture(FixtureStruct_LayoutHighlight, 0).findings.empty())
        << check_fixture(FixtureStruct_LayoutHighlight, 0).report;
    const Presented p = check_fixture(FixtureStruct_LayoutHighlight, 1);
    ASSERT_EQ(p.findings.size(), 1u) << p.report;
    EXPECT_EQ(p.findings[0].kind, LayoutFinding_HIGHLIGHT);
    EXPECT_EQ(p.findings[0].text, "Contrast");
    EXPECT_EQ(p.findings[0].item, 2);
    EXPECT_NE(p.findings[0].line.find("the highlight box (2, 34)-(13, "), std::string::npos) << p.report;
    EXPECT_GT(p.findings[0].box.x2, 13);
}

// The limits of FixI16 (every GuiVarTable entry of it).
std::vector<LayoutVarLimits> limits_of_fix_i16(int64_t min, int64_t max)
{
    const std::span<const void* const> vars = GuiLib_VariablesInUse();
    std::vector<LayoutVarLimits> limits(vars.size(), LayoutVarLimits{false, 0, 0});
    for (size_t k = 0; k < vars.size(); ++k)
        if (vars[k] == &GuiVar_FixI16)
            limits[k] = {true, min, max};
    return limits;
}

TEST_F(LayoutCheck, FindsAVariableThatDoesNotFitItsFieldAtItsWidestValue)
{
    GuiVar_FixI16 = 7;
    // Without limits only the value on show is measured: it fits.
    EXPECT_TRUE(check_fixture(FixtureStruct_LayoutFit).findings.empty());
    const std::vector<LayoutVarLimits> full = limits_of_fix_i16(-32768, 32767);
    LayoutCheckInput input;
    input.var_limits = full;
    const Presented p = check_fixture(FixtureStruct_LayoutFit, -1, input);
    ASSERT_EQ(p.findings.size(), 1u) << p.report;
    EXPECT_EQ(p.findings[0].kind, LayoutFinding_FIT);
    EXPECT_EQ(p.findings[0].item, 2);
    EXPECT_EQ(p.findings[0].text, "-32768");
    EXPECT_NE(p.findings[0].line.find("its widest value \"-32768\""), std::string::npos) << p.report;
    EXPECT_NE(p.findings[0].line.find("does not fit its back box (45, "), std::string::npos) << p.report;
    // Limits of 0..99 fit the box; a value on show too wide is found as drawn.
    const std::vector<LayoutVarLimits> narrow = limits_of_fix_i16(0, 99);
    input.var_limits = narrow;
    EXPECT_TRUE(check_fixture(FixtureStruct_LayoutFit, -1, input).findings.empty());
    GuiVar_FixI16 = -12345;
    const Presented drawn = check_fixture(FixtureStruct_LayoutFit, -1, input);
    ASSERT_EQ(drawn.findings.size(), 1u) << drawn.report;
    EXPECT_NE(drawn.findings[0].line.find("its value as drawn"), std::string::npos) << drawn.report;
}

TEST(LayoutCheckWidest, TheWidestNumberFollowsTheFormatAndRange)
{
    engine_start();
    GuiItem it{};
    it.font = 3;
    it.spacing = 2;
    it.var_type = 3;  // u16
    it.fmt_format = 0;
    EXPECT_EQ(layout_widest_number(it, 0, 65535).size(), 5u);
    EXPECT_EQ(layout_widest_number(it, 0, 9), layout_widest_number(it, 0, 9).substr(0, 1));
    it.var_type = 4;  // i16
    EXPECT_EQ(layout_widest_number(it, -32768, 32767)[0], '-');
    it.fmt_decimals = 1;
    it.var_type = 7;  // float, 0.0 .. 99.9
    const std::string w = layout_widest_number(it, 0, 999);
    EXPECT_EQ(w.size(), 4u);
    EXPECT_EQ(w[2], '.');
}

}  // namespace

namespace {

// Recording changes nothing the engine draws, and is off unless armed.
TEST(LayoutRecord, RecordingLeavesThePictureAsItIs)
{
    engine_start();
    EXPECT_EQ(GuiLib_LayoutRecord, nullptr);
    static std::unique_ptr<GuiLayoutRecord> record(new GuiLayoutRecord);
    int designed = 0;
    for (int s = 0; s < GuiConst_STRUCTURE_COUNT; ++s) {
        if (GuiLib_GetStructure(s) == nullptr)
            continue;
        ++designed;
        GuiLib_ClearDisplay();
        GuiLib_PresentStructure(static_cast<uint16_t>(s), 0, 1);
        const std::string plain = image_pbm();
        GuiLib_RecordLayout(record.get());
        GuiLib_ClearDisplay();
        GuiLib_PresentStructure(static_cast<uint16_t>(s), 0, 1);
        GuiLib_RecordLayout(nullptr);
        EXPECT_EQ(image_pbm(), plain) << "structure " << s;
        EXPECT_EQ(record->dropped, 0) << "structure " << s;
    }
    EXPECT_GT(designed, 100);
    EXPECT_EQ(GuiLib_LayoutRecord, nullptr);
}

// A refresh that draws more items than the record holds (a read-out
// redrawing its level many times between two flushes): what comes after
// the last entry is counted as dropped, and the engine draws on, the
// picture as it would be unrecorded.
TEST(LayoutRecord, AFullRecordDropsTheRestAndTheEngineDrawsOn)
{
    engine_start();
    static std::unique_ptr<GuiLayoutRecord> record(new GuiLayoutRecord);
    const auto draw = [] {
        GuiLib_ClearDisplay();
        for (int i = 0; i < GuiConst_LAYOUT_ENTRIES + 50; ++i) {
            const char* text = i % 2 == 0 ? "88.8" : "11.1";
            GuiLib_PutText({.x = 10, .y = 30, .font = 3, .char_range = 0, .transparent = 1}, text);
        }
    };
    draw();
    const std::string plain = image_pbm();
    GuiLib_RecordLayout(record.get());
    draw();
    GuiLib_RecordLayout(nullptr);
    EXPECT_EQ(image_pbm(), plain);
    EXPECT_EQ(record->count, GuiConst_LAYOUT_ENTRIES);
    EXPECT_GT(record->dropped, 0);
}

}  // namespace
