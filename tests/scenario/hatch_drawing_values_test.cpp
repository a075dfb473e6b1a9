// The hatch test database left with values its drawing cannot show, through
// the whole program: each is taken at the end of what the drawing shows
// when it is read, with a line, and the drawing is the drawing of a
// database that holds that end.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

struct DrawingRun {
    std::string out;
    std::array<uint8_t, 1024> picture;
    bool answered;  // ended by itself at its end, not killed
};

// True once the process has ended (a zombie or gone).
bool ended(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    const size_t paren = text.rfind(')');
    return paren == std::string::npos || text.compare(paren + 2, 1, "Z") == 0;
}

// The ended survey's drawing (the overview's second line, F3), with sql
// run on the demo hatch test database first.  A run that has not ended
// 30 s after it began is killed.
DrawingRun run_drawing(const std::string& name, const std::string& sql)
{
    InstrumentRun run;
    run.root = test_root(name);
    EXPECT_EQ(prepare_demo_hatch_db_with(run, sql), "");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "device_variant hatch_test\nlcd_mirror_file " + mirror + "\nsignal 1 dbuv 40 39000\n" +
        key_stroke(1.0, "ENTER") + key_stroke(2.0, "ON") + key_stroke(3.0, "DOWN") + key_stroke(4.0, "ENTER") +
        key_stroke(5.0, "DOWN") + key_stroke(5.5, "DOWN") + key_stroke(6.0, "DOWN") + key_stroke(7.0, "ENTER") +
        key_stroke(8.0, "DOWN") + key_stroke(9.0, "F3");
    run.until_s = 9.8;
    bool answered = true;
    run.while_running = [&](const std::string&) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ended(run.pid) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended(run.pid)) {
            answered = false;
            kill(run.pid, SIGKILL);
        }
    };
    run_instrument(run);
    if (answered) {
        EXPECT_EQ(run.status, 0) << run.err;
    }
    return {run.out, mirror_picture_before_farewell(mirror), answered};
}

TEST(HatchDrawingValues, ValuesBeyondTheDrawingAreTakenAtItsEnds)
{
    struct Case {
        const char* name;
        const char* bad;  // sql leaving a value the drawing cannot show
        const char* as;  // the same at the end it is taken at
        const char* line;
    } cases[] = {
        {"huge-x", "update tbl_measurement set x_coordinate = 3000000000 where comment = 'CORNER SEAL';",
         "update tbl_measurement set x_coordinate = 127 where comment = 'CORNER SEAL';",
         "x_coordinate 3000000000 beyond -1 to 127, 127 taken."},
        {"huge-negative-y", "update tbl_measurement set y_coordinate = -3000000000 where comment = 'CORNER SEAL';",
         "update tbl_measurement set y_coordinate = -1 where comment = 'CORNER SEAL';",
         "y_coordinate -3000000000 beyond -1 to 63, -1 taken."},
        {"huge-x2", "update tbl_measurement set x2_coordinate = 2147483647 where comment = 'CROSS JOINT';",
         "update tbl_measurement set x2_coordinate = 127 where comment = 'CROSS JOINT';",
         "x2_coordinate 2147483647 beyond -1 to 127, 127 taken."},
        {"huge-panels", "update tbl_panelinfo set nrOfPanels = 2147483647 where id = 1;",
         "update tbl_panelinfo set nrOfPanels = 99 where id = 1;", "nrOfPanels 2147483647 beyond 0 to 99, 99 taken."},
        {"wrapping-panels", "update tbl_panelinfo set nrOfPanels = 4294967300 where id = 1;",
         "update tbl_panelinfo set nrOfPanels = 99 where id = 1;", "nrOfPanels 4294967300 beyond 0 to 99, 99 taken."},
        {"negative-panels", "update tbl_panelinfo set nrOfPanels = -5 where id = 1;",
         "update tbl_panelinfo set nrOfPanels = 0 where id = 1;", "nrOfPanels -5 beyond 0 to 99, 0 taken."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawingRun bad = run_drawing(std::string("hatch-drawing-") + c.name, c.bad);
        const DrawingRun as = run_drawing(std::string("hatch-drawing-as-") + c.name, c.as);
        EXPECT_TRUE(bad.answered);
        EXPECT_TRUE(as.answered);
        EXPECT_TRUE(has(bad.out, c.line)) << bad.out;
        EXPECT_FALSE(has(as.out, " beyond ")) << as.out;
        EXPECT_TRUE(bad.picture == as.picture);
    }
}

// A reading whose id no 32-bit number holds cannot be found again by its
// id: its row is left out with a line, and the drawing is the drawing
// without it.
TEST(HatchDrawingValues, ARowWhoseIdNoIntHoldsIsRefused)
{
    const DrawingRun bad = run_drawing("hatch-drawing-huge-id",
                                       "update tbl_measurement set id = 5000000000 where comment = 'CORNER SEAL';");
    const DrawingRun as =
        run_drawing("hatch-drawing-without-row", "delete from tbl_measurement where comment = 'CORNER SEAL';");
    EXPECT_TRUE(bad.answered);
    EXPECT_TRUE(has(bad.out, "BriselMeasurement_ScanTree: id 5000000000 is no 32-bit number, its row is left out."))
        << bad.out;
    EXPECT_TRUE(bad.picture == as.picture);
}

}  // namespace
