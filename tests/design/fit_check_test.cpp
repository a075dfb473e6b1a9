// The fit check of the review tool finds texts that do not fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "design/compiler/fit_check.h"
#include "display/display_test_support.h"
#include "Fixture_ids.h"

extern const GuiReviewPlace GuiReviewPlaces[];
extern const int GuiReviewPlaceCount;

namespace {

// The report of the fit check over the tables in use.
std::string fit_report(std::span<const GuiReviewPlace> places)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    design_fit_check(out, places);
    std::fclose(out);
    std::string report(text, size);
    free(text);
    return report;
}

TEST(FitCheck, DesignDataFits)
{
    engine_start();
    EXPECT_GT(GuiReviewPlaceCount, 0);
    EXPECT_EQ(design_fit_check(stderr, {GuiReviewPlaces, static_cast<size_t>(GuiReviewPlaceCount)}), 0);
}

// A text table is measured where it is shown, in the font and box of the
// line that shows it, not where its own items stand.
TEST(FitCheck, MeasuresATextTableInTheFontOfItsPlace)
{
    engine_start_fixture();
    const std::string report = fit_report({FixtureReviewPlaces, static_cast<size_t>(FixtureReviewPlaceCount)});
    engine_stop_fixture();
    EXPECT_EQ(FixtureReviewPlaceCount, 2);
    EXPECT_NE(report.find("structure 40 text 0 language 0 shown in structure 41: warning: the text at (2, 30)"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("is wider than its back box"), std::string::npos) << report;
    EXPECT_EQ(report.find("structure 40 text 0 language 3 "), std::string::npos) << report;  // "Ok"
    EXPECT_EQ(report.find("structure 40 text 1 "), std::string::npos) << report;
    EXPECT_EQ(report.find("structure 40 language"), std::string::npos) << report;  // not measured in place
    // A list's line template, measured while the list is presented.
    EXPECT_NE(report.find("structure 43 text 1 language 0 shown in structure 42: warning: the text at (2, 19)"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("structure 43 text 0 "), std::string::npos) << report;
}

// The message box shows the lubrication sensor's notice in its own font:
// every line of it fits the panel in every language.
TEST(FitCheck, TheMessageBoxShowsTheLubricationNoticeWithinThePanel)
{
    engine_start();
    const std::string report = fit_report({GuiReviewPlaces, static_cast<size_t>(GuiReviewPlaceCount)});
    EXPECT_EQ(report.find("structure 36 "), std::string::npos) << report;
}

TEST(FitCheck, FindsATranslationTooLongAndANumberWiderThanItsBox)
{
    engine_start_fixture();
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    const int n = design_fit_check(out);
    std::fclose(out);
    const std::string report(text, size);
    free(text);
    engine_stop_fixture();
    // Structure 28: the German text in language 3 only; the default number
    // field (10 characters) in every language.
    EXPECT_NE(report.find("structure 28 language 3: warning: the text at (0, 10)"), std::string::npos) << report;
    EXPECT_EQ(report.find("structure 28 language 0: warning: the text at (0, 10)"), std::string::npos) << report;
    EXPECT_NE(
        report.find("structure 28 language 0: warning: the text at (0, 30), columns 0..47, is wider than its back box"),
        std::string::npos)
        << report;
    EXPECT_GE(n, 12);
}

}  // namespace
