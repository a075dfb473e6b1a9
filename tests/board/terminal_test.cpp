// What the terminal view of the simulated board leaves for a person: its
// panel pictures and its lines about the key LED.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"
#include "board/sim/sim_lcd.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A picture never overwrites one of an earlier run: the next number is one
// above the highest in the folder.
TEST(Terminal, PanelPicturesTakeTheNextFreeNumber)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* next;
    };
    const Case cases[] = {
        {"an empty folder", {}, "qorda-screen-001.png"},
        {"pictures of an earlier run", {"qorda-screen-001.png", "qorda-screen-002.png"}, "qorda-screen-003.png"},
        {"a gap below the highest", {"qorda-screen-001.png", "qorda-screen-007.png"}, "qorda-screen-008.png"},
        {"other files", {"qorda-screen-x.png", "qorda-screen-004.pbm", "screen-009.png"}, "qorda-screen-001.png"},
        {"past 999", {"qorda-screen-999.png"}, "qorda-screen-1000.png"},
    };
    for (const Case& c : cases) {
        std::string dir = test_root("terminal-pictures");
        for (const std::string& f : c.files)
            write_file(dir + "/" + f, "x");
        EXPECT_EQ(sim_next_screen_name(dir), c.next) << c.what;
    }
}

// The pictures land in the folder the instrument was started from, the
// working tree for a developer: git does not offer them for a commit.
TEST(Terminal, PanelPicturesAreKeptOutOfGit)
{
    std::string cmd = std::string("git -C '") + QORDA_SOURCE_DIR + "' check-ignore -q qorda-screen-001.png";
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
}

// A change of the key LED's colour is logged by its name, with no terminal
// control text in the log window (the view draws the colour itself).
TEST(Terminal, TheLedLogLineNamesTheColourWithoutEscapeText)
{
    sim_reset();
    sim_set_terminal(true);
    testing::internal::CaptureStderr();
    sim_window_write(0x0EC, 0x01FFFF00u);   // red
    std::string log = testing::internal::GetCapturedStderr();
    sim_set_terminal(false);
    EXPECT_EQ(log, "[board] LED red\n");
    EXPECT_STREQ(sim_kbled_colour(), "red");
}

}  // namespace
