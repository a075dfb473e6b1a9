// What the terminal view of the simulated board leaves for a person: its
// panel pictures and its lines about the key LED.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"
#include "board/sim/sim_lcd.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// A person at the terminal: the whole program on real time with a
// pseudo-terminal as its keyboard and screen, `x` typed once.  The picture
// takes the number after the highest one already in the folder.
TEST(Terminal, TheXKeySavesThePanelUnderTheNextFreeNumber)
{
    std::string dir = test_root("terminal-x");
    write_file(dir + "/qorda-screen-001.png", "an earlier run's");
    write_file(dir + "/qorda-screen-007.png", "an earlier run's");
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 140;
    int master = -1;
    fflush(stdout);
    fflush(stderr);
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("TERM", "xterm", 1);
        execl(QORDA_APP_PATH, QORDA_APP_PATH, "--root", (dir + "/root").c_str(), "--no-demo", "--until", "5",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Read what the program draws (it blocks on a full terminal otherwise)
    // and type `x` after a second and a half.
    auto start = std::chrono::steady_clock::now();
    bool typed = false;
    for (;;) {
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!typed && s > 1.5)
            typed = write(master, "x", 1) == 1;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[4096];
            if (read(master, buf, sizeof buf) <= 0)
                break;
        }
        if (s > 20)
            break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(dir + "/qorda-screen-001.png"), "an earlier run's");
    EXPECT_EQ(read_file(dir + "/qorda-screen-007.png"), "an earlier run's");
    EXPECT_EQ(read_file(dir + "/qorda-screen-008.png").substr(0, 4), "\x89PNG");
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
    sim_window_write(0x0EC, 0x01FFFF00u);  // red
    std::string log = testing::internal::GetCapturedStderr();
    sim_set_terminal(false);
    EXPECT_EQ(log, "[board] LED red\n");
    EXPECT_STREQ(sim_kbled_colour(), "red");
}

}  // namespace
