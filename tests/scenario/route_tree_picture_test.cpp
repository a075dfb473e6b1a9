// The route tree as the whole program shows it on the panel: a node whose
// children are shown and nodes whose children are hidden carry their
// markers apart from their names, and the active line is inverted from the
// frame's inner edge.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>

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

}  // namespace
