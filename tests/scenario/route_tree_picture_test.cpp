// The route tree as the whole program shows it on the panel: a node whose
// children are shown and nodes whose children are hidden carry their
// markers apart from their names, and the active line is inverted from the
// frame's inner edge.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The last picture of the route tree the mirror stream carried (the run
// ends with the farewell screen): its list frame's top line from x 0 to
// 118, the scroll bar beside it.
std::array<uint8_t, 1024> last_tree_picture(const std::string& mirror_path)
{
    std::array<uint8_t, 1024> last{};
    for (const auto& p : mirror_pictures(mirror_path))
        if (panel_pixel(p, 0, 11) && panel_pixel(p, 60, 11) && panel_pixel(p, 118, 11) && !panel_pixel(p, 119, 11))
            last = p;
    return last;
}

TEST(RouteTreePicture, MarkersAndTheActiveLineOnThePanel)
{
    InstrumentRun run;
    run.root = test_root("route-tree-picture");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    // Log on with the first operator, freeze a reading and save it: the
    // route tree opens; Right shows the children of the first node, Down
    // moves to the first of them.
    run.scenario = "lcd_mirror_file " + mirror +
        "\nsignal 1 dbuv 36 39000\n"
        "3.0 ENTER\n3.1 ENTER_UP\n"
        "6.0 MEASURE\n6.1 MEASURE_UP\n7.0 SAVE\n7.1 SAVE_UP\n"
        "9.0 RIGHT\n9.1 RIGHT_UP\n10.0 DOWN\n10.1 DOWN_UP\n";
    run.until_s = 11.0;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(golden_compare("route_tree_demo", last_tree_picture(mirror)), "");
}

// The path line above the tree (rows 0 to 9): the path of the level the
// cursor is on.
bool same_path_line(const std::array<uint8_t, 1024>& a, const std::array<uint8_t, 1024>& b)
{
    for (int y = 0; y <= 9; ++y)
        for (int x = 0; x < 128; ++x)
            if (panel_pixel(a, x, y) != panel_pixel(b, x, y))
                return false;
    return true;
}

TEST(RouteTreePicture, ThePathLineShowsThePathOfTheLevelOnShow)
{
    InstrumentRun run;
    run.root = test_root("route-tree-path-line");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    // Logged on, the route tree from the main menu's line 3: "\Demo
    // plant" over its two first-level nodes.  Down and Up on that level,
    // Right shows Boiler house's children, Down moves to the first of
    // them ("\Boiler house"), Up back to Boiler house.
    std::string keys;
    for (auto [t, k] : std::vector<std::pair<double, const char*>>{{2.9, "ENTER"},
                                                                   {5.0, "ENTER"},
                                                                   {6.0, "DOWN"},
                                                                   {6.2, "DOWN"},
                                                                   {6.4, "DOWN"},
                                                                   {7.0, "ENTER"},
                                                                   {9.0, "DOWN"},
                                                                   {10.0, "UP"},
                                                                   {11.0, "RIGHT"},
                                                                   {12.0, "DOWN"},
                                                                   {13.0, "UP"}})
        keys += key_stroke(t, k);
    run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 36 39000\n" + keys;
    run.until_s = 14.0;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;

    // The tree's pictures, one per key from the build on.
    std::vector<std::array<uint8_t, 1024>> tree;
    for (const auto& p : mirror_pictures(mirror))
        if (panel_pixel(p, 0, 11) && panel_pixel(p, 118, 11) && !panel_pixel(p, 119, 11) &&
            (tree.empty() || p != tree.back()))
            tree.push_back(p);
    ASSERT_EQ(tree.size(), 6u);
    EXPECT_GT(picture_dark_pixels(tree[0], 0, 0, 127, 9), 20);  // "\Demo plant"
    for (size_t i : {1u, 2u, 3u, 5u})
        EXPECT_TRUE(same_path_line(tree[i], tree[0])) << "picture " << i;
    EXPECT_FALSE(same_path_line(tree[4], tree[0]));
    EXPECT_GT(picture_dark_pixels(tree[4], 0, 0, 127, 9), 20);  // "\Boiler house"
}

}  // namespace
