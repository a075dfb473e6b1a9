// The route tree as the whole program shows it on the panel: a node whose
// children are shown and nodes whose children are hidden carry their
// markers apart from their names, and the active line is inverted from the
// frame's inner edge.
#include "board/sim/sim_lcd.h"
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

bool dark(const std::array<uint8_t, 1024>& f, int x, int y) { return (f[(y / 8) * 128 + x] >> (y % 8)) & 1; }

// The last picture of the route tree the mirror stream carried (the run
// ends with the farewell screen): its list frame's top line from x 0 to
// 118, the scroll bar beside it.
std::array<uint8_t, 1024> last_tree_picture(const std::string& mirror_path)
{
    std::string bytes = read_file(mirror_path);
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    std::array<uint8_t, 1024> last{};
    sim_mirror_replay(words, [&](const std::array<uint8_t, 1024>& frame) {
        if (dark(frame, 0, 11) && dark(frame, 60, 11) && dark(frame, 118, 11) && !dark(frame, 119, 11))
            last = frame;
    });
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
    run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 36 39000\n"
                   "2.9 ENTER_UP\n3.0 ENTER\n3.1 ENTER_UP\n"
                   "6.0 MEASURE\n6.1 MEASURE_UP\n7.0 SAVE\n7.1 SAVE_UP\n"
                   "9.0 RIGHT\n9.1 RIGHT_UP\n10.0 DOWN\n10.1 DOWN_UP\n";
    run.until_s = 11.0;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(golden_compare("route_tree_demo", last_tree_picture(mirror)), "");
}

}  // namespace
