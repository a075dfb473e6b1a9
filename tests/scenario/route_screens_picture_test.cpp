// The route work's screens as the whole program draws them, in each of the
// seven languages of the design data: the alarm overview of the demo's
// point with every kind of alarm, each definition read whole inside the
// list's frame; the end of the survey, whose key lines stay inside its
// frame; the route tree, whose lines end inside theirs.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Picture = std::array<uint8_t, 1024>;

struct Step {
    const char* key;
    double wait;  // seconds after the stroke
};

// From the logon to the first point of the demo's "Full round" (the keys of
// the survey walk), two points on to 113 (absolute thresholds, a safe zone
// and a relative rise), its alarm overview scrolled to its end, back to the
// survey, on past the last point to the end of the survey, Enter: the
// chooser.
const Step walk[] = {
    {"ENTER", 1.0}, {"F1", 0.2},    {"ENTER", 0.2}, {"DOWN", 0.2},  {"DOWN", 0.2},  {"DOWN", 0.2},  {"DOWN", 0.9},
    {"ENTER", 0.5}, {"DOWN", 0.2},  {"DOWN", 0.3},  {"ENTER", 1.5}, {"RIGHT", 1},   {"RIGHT", 1},   {"F2", 1},
    {"DOWN", 0.5},  {"DOWN", 0.5},  {"DOWN", 0.5},  {"DOWN", 0.5},  {"DOWN", 0.5},  {"DOWN", 0.5},  {"DOWN", 0.5},
    {"DOWN", 0.5},  {"DOWN", 0.5},  {"ENTER", 1},   {"RIGHT", 0.5}, {"RIGHT", 0.5}, {"RIGHT", 0.5}, {"RIGHT", 0.5},
    {"RIGHT", 0.5}, {"RIGHT", 0.5}, {"RIGHT", 0.5}, {"RIGHT", 1},   {"ENTER", 1},
};

struct Language {
    const char* code;
    int index;  // the language setting
};
const Language languages[] = {{"en", 0}, {"nl", 1}, {"fr", 2}, {"de", 3}, {"it", 4}, {"es", 5}, {"ru", 6}};

std::vector<Picture> walk_in(const Language& language, const Step* steps, size_t count)
{
    InstrumentRun run;
    run.root = test_root(std::string("survey-screens-") + language.code);
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    double t = 3.0;
    std::string keys;
    for (size_t i = 0; i < count; ++i) {
        keys += key_stroke(t, steps[i].key);
        t += 0.1 + steps[i].wait;
    }
    run.scenario = "lcd_mirror_file " + mirror + "\neeprom_byte 121 " + std::to_string(language.index) +
        "\nsignal 1 dbuv 45 39000\n" + keys;
    run.until_s = t + 1;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    return mirror_pictures(mirror);
}

// A list screen: the list's frame from x 0 to 118 on row 12, its scroll bar
// beside it.
bool list_frame(const Picture& p)
{
    return panel_pixel(p, 0, 12) && panel_pixel(p, 60, 12) && panel_pixel(p, 118, 12) && !panel_pixel(p, 119, 12);
}

// A frame round the whole panel.
bool panel_frame(const Picture& p)
{
    return panel_pixel(p, 0, 0) && panel_pixel(p, 127, 0) && panel_pixel(p, 0, 63) && panel_pixel(p, 127, 63) &&
        panel_pixel(p, 0, 32) && panel_pixel(p, 127, 32) && panel_pixel(p, 64, 0) && panel_pixel(p, 64, 63);
}

// The end of the survey: the last picture framed round the whole panel
// that a list screen (the chooser) follows; pictures.size() for none.
size_t end_of_survey(const std::vector<Picture>& pictures)
{
    size_t end = pictures.size();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (panel_frame(pictures[i]))
            for (size_t j = i + 1; j < pictures.size(); ++j)
                if (list_frame(pictures[j])) {
                    end = i;
                    break;
                }
    return end;
}

// The alarm overview's pictures: the last run of list screens before the
// end of the survey (the operator list, the main menu and the chooser come
// before the survey's first point).
std::vector<Picture> alarm_overview(const std::vector<Picture>& pictures)
{
    const size_t end = end_of_survey(pictures);
    size_t last = end;
    while (last > 0 && !list_frame(pictures[last - 1]))
        --last;
    size_t first = last;
    while (first > 0 && list_frame(pictures[first - 1]))
        --first;
    std::vector<Picture> out;
    for (size_t i = first; i < last; ++i)
        if (out.empty() || out.back() != pictures[i])
            out.push_back(pictures[i]);
    return out;
}

// The list's lines end inside the back box that clears them (x 3 to 115):
// the two columns before the frame's right edge show the line's background,
// light on a line, dark on the active one.  A line cut at the frame sets
// glyph pixels there.
std::string cut_lines(const Picture& p)
{
    std::string found;
    for (int line = 0; line < 5; ++line) {
        const int top = 13 + 10 * line, bottom = top + 9;
        const bool active = panel_pixel(p, 1, top + 4);
        for (int y = top; y <= bottom && y <= 50; ++y)
            for (int x = 116; x <= 117; ++x)
                if (panel_pixel(p, x, y) != (active ? 1 : 0)) {
                    found +=
                        "line " + std::to_string(line) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
                    y = bottom;
                    break;
                }
    }
    return found;
}

TEST(RouteScreensPicture, TheAlarmOverviewShowsEachDefinitionWholeInEveryLanguage)
{
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        const std::vector<Picture> pictures = walk_in(language, walk, std::size(walk));
        const std::vector<Picture> overview = alarm_overview(pictures);
        // The first page and each line down to the last (six definitions,
        // the two relative ones on two lines each).
        ASSERT_GE(overview.size(), 8u);
        for (size_t i = 0; i < overview.size(); ++i)
            EXPECT_EQ(cut_lines(overview[i]), "") << "picture " << i;
        if (language.index == 0) {
            EXPECT_EQ(golden_compare("alarm_overview_first_page", overview.front()), "");
            EXPECT_EQ(golden_compare("alarm_overview_last_page", overview.back()), "");
        }
    }
}

TEST(RouteScreensPicture, TheEndOfTheSurveyReadsInsideItsFrameInEveryLanguage)
{
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        const std::vector<Picture> pictures = walk_in(language, walk, std::size(walk));
        const size_t at = end_of_survey(pictures);
        ASSERT_LT(at, pictures.size());
        const Picture& end = pictures[at];
        // The title and both key lines drawn, none of them touching the
        // frame: two clear columns inside it on either side.
        EXPECT_GT(picture_dark_pixels(end, 3, 8, 124, 27), 20);
        EXPECT_GT(picture_dark_pixels(end, 3, 35, 124, 62), 40);
        EXPECT_EQ(picture_dark_pixels(end, 1, 1, 2, 62), 0);
        EXPECT_EQ(picture_dark_pixels(end, 125, 1, 126, 62), 0);
        if (language.index == 0) {
            EXPECT_EQ(golden_compare("survey_end", end), "");
        } else if (language.index == 3) {
            EXPECT_EQ(golden_compare("survey_end_de", end), "");
        }
    }
}

// The route tree from the main menu's "Node Tree", Cooling water opened:
// "Pompe de refroidissement" two levels down, then its children.
const Step tree_walk[] = {
    {"ENTER", 1.0}, {"ENTER", 1}, {"DOWN", 0.3}, {"DOWN", 0.3}, {"DOWN", 0.3}, {"ENTER", 1},
    {"DOWN", 0.6},  {"RIGHT", 1}, {"DOWN", 0.6}, {"RIGHT", 1},  {"DOWN", 0.6},
};

// A route tree picture: its frame's top line from x 0 to 118 on row 11.
bool tree_frame(const Picture& p)
{
    return panel_pixel(p, 0, 11) && panel_pixel(p, 60, 11) && panel_pixel(p, 118, 11) && !panel_pixel(p, 119, 11);
}

TEST(RouteScreensPicture, TheRouteTreeEndsALongNameInsideTheFrameInEveryLanguage)
{
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        const std::vector<Picture> pictures = walk_in(language, tree_walk, std::size(tree_walk));
        std::vector<Picture> tree;
        for (const Picture& p : pictures)
            if (tree_frame(p) && (tree.empty() || tree.back() != p))
                tree.push_back(p);
        // The first level, Cooling water open, its child active, that
        // child open, the next line.
        ASSERT_GE(tree.size(), 5u);
        // The lines and the active line's inverted box end at x 116
        // (their back box): the column before the frame stays clear, and
        // a name cut at the frame would set its pixels.
        for (size_t i = 0; i < tree.size(); ++i)
            EXPECT_EQ(picture_dark_pixels(tree[i], 117, 12, 117, 51), 0) << "picture " << i;
        if (language.index == 0) {
            EXPECT_EQ(golden_compare("route_tree_long_name", tree.back()), "");
        }
    }
}

}  // namespace
