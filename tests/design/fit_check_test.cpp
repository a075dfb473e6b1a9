// The fit check of the review tool puts every designed structure to the
// layout check: no false warning, and a real fault found where it is shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "design/compiler/fit_check.h"
#include "display/display_test_support.h"
#include "Fixture_ids.h"

extern const GuiReviewPlace GuiReviewPlaces[];
extern const int GuiReviewPlaceCount;
extern const char* const GuiReviewVarName[GuiConst_VARIABLE_COUNT];
extern const LayoutVarLimits GuiReviewVarLimits[GuiConst_VARIABLE_COUNT];

namespace {

// The report of the fit check over the tables in use.
std::string fit_report(std::span<const GuiReviewPlace> places, const FitCheckTables& tables = {}, int* count = nullptr)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    const int n = design_fit_check(out, places, tables);
    std::fclose(out);
    std::string report(text, size);
    free(text);
    if (count != nullptr)
        *count = n;
    return report;
}

std::string design_report(int* count = nullptr)
{
    engine_start();
    return fit_report({GuiReviewPlaces, static_cast<size_t>(GuiReviewPlaceCount)},
                      {{GuiReviewVarName, GuiConst_VARIABLE_COUNT}, {GuiReviewVarLimits, GuiConst_VARIABLE_COUNT}},
                      count);
}

// The design data's findings: none with QORDA_DESIGN_CHECK_FAILS (the build
// fails on one); otherwise they are listed in the test's output.
TEST(FitCheck, DesignDataFits)
{
    int n = 0;
    const std::string report = design_report(&n);
    EXPECT_GT(GuiReviewPlaceCount, 0);
#ifdef QORDA_DESIGN_CHECK_FAILS
    EXPECT_EQ(n, 0) << report;
#else
    std::printf("%d layout finding(s) in the design data:\n%s", n, report.c_str());
#endif
}

// A text variable is measured with the texts its places show, never with its
// own name: no finding of a "does not fit" from the catalogue's names.
TEST(FitCheck, NoVariableIsMeasuredByItsName)
{
    const std::string report = design_report();
    for (int i = 0; i < GuiConst_VARIABLE_COUNT; ++i) {
        if (GuiReviewVarName[i] == nullptr)
            continue;
        const std::string name = std::string("\"") + GuiReviewVarName[i] + "\"";
        EXPECT_EQ(report.find(name), std::string::npos) << GuiReviewVarName[i] << "\n" << report;
    }
}

// A text table is measured where it is shown, in the font and box of the
// line that shows it, not where its own items stand.
TEST(FitCheck, MeasuresATextTableInTheFontOfItsPlace)
{
    engine_start_fixture();
    const std::string report = fit_report({FixtureReviewPlaces, static_cast<size_t>(FixtureReviewPlaceCount)});
    engine_stop_fixture();
    EXPECT_EQ(FixtureReviewPlaceCount, 2);
    EXPECT_NE(report.find("structure 40 text 0 shown in structure 41 languages 0: finding: structure 41 item 0 (var "
                          "\"Wide wide\"): fit: its value as drawn"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("does not fit its back box (2, 14)-(41, 34)"), std::string::npos) << report;
    EXPECT_EQ(report.find("structure 40 text 1 "), std::string::npos) << report;  // "Ok"
    EXPECT_EQ(report.find("structure 40 languages"), std::string::npos) << report;  // not measured in place
    // A list's line template, measured on the list's line.
    EXPECT_NE(report.find("structure 43 text 1 shown in structure 42 languages 0,"), std::string::npos) << report;
    EXPECT_NE(report.find("a list line on structure 42 (var \"Too wid\"): fit: "), std::string::npos) << report;
    EXPECT_EQ(report.find("structure 43 text 0 "), std::string::npos) << report;
}

// The message box shows the lubrication sensor's notice in its own font:
// every line of it fits the panel in every language.
TEST(FitCheck, TheMessageBoxShowsTheLubricationNoticeWithinThePanel)
{
    const std::string report = design_report();
    EXPECT_EQ(report.find("structure 36 "), std::string::npos) << report;
}

// Each finding of the layout check in the fixture, once, with the languages
// it is found in; a cursor field's highlight checked with the field active.
TEST(FitCheck, FindsACutTranslationAndEachKindOfFault)
{
    engine_start_fixture();
    int n = 0;
    const std::string report = fit_report({}, {}, &n);
    engine_stop_fixture();
    EXPECT_NE(report.find("structure 28 languages 3: finding: structure 28 item 0 (text \"Ein viel zu langer deutscher "
                          "Text\"): cut: 5 glyph(s) cut by the panel's edge"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("structure 45 languages 0,1,2,3,4,5,6: finding: structure 45 item 1 (text "
                          "\"Edgeways\"): cut:"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("structure 46 languages 0,1,2,3,4,5,6: finding: structure 46 item 1 (text \"UTR\"): "
                          "overlap:"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("structure 47 cursor field 1 languages 0,1,2,3,4,5,6: finding: structure 47 item 2 "
                          "(text \"Contrast\"): highlight:"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("structure 44 "), std::string::npos) << report;  // the clean screen
    EXPECT_GE(n, 7);
}

// Every cursor and highlight box of the design data covers its value with a
// column to spare, and no back box bites into the text beside it: the
// screens below are clean in every language.
TEST(FitCheck, CursorBoxesCoverTheirValuesAndBackBoxesSpareTheirNeighbours)
{
    const std::string report = design_report();
    EXPECT_EQ(report.find(": highlight: "), std::string::npos) << report;
    // The back boxes that bit a label (22, 28, 116, 146, 153/154 through
    // 153, 159) and the socket pictures whose number touched the line.
    for (const char* structure : {"22",  "28",  "43",  "73",  "84",  "85",  "116", "137", "138", "139", "140", "141",
                                  "142", "143", "146", "153", "154", "159", "197", "199", "201", "241", "255", "263"}) {
        EXPECT_EQ(report.find(std::string("structure ") + structure + " languages"), std::string::npos)
            << structure << "\n"
            << report;
        EXPECT_EQ(report.find(std::string("structure ") + structure + " cursor field"), std::string::npos)
            << structure << "\n"
            << report;
        EXPECT_EQ(report.find(std::string("shown in structure ") + structure + " "), std::string::npos)
            << structure << "\n"
            << report;
    }
}

}  // namespace
