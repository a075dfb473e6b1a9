// The line logs: appended lines on the disk, a log made by its open, and a
// last line that a power cut left short ended before the next one.
#include "core/logfile.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

namespace {

// Opens a log under a test root, appends one line and compares the whole file, or checks the error
// result. Each test starts without the log, since SetUp removes what an earlier run left at this
// path.
constexpr const char* LOG = "/home/test.log";

class LogFile : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        sim_reset();
        root = test_root("logfile");
        sim_set_root(root);
        (void)unlink((root + LOG).c_str());
    }
};

TEST_F(LogFile, ALineGoesAfterWhatTheLogHeldEndingALineCutShort)
{
    // Only a final \n counts as a finished line. A file ending in a bare \r therefore gets a full
    // \r\n, which leaves \r\r\n, and an empty file gets nothing before the new line.
    struct Case {
        const char* what;
        bool exists;
        const char* before;
        const char* after;
    } cases[] = {
        {"no log yet", false, "", "new\r\n"},
        {"an empty log", true, "", "new\r\n"},
        {"whole lines", true, "1: a\r\n", "1: a\r\nnew\r\n"},
        {"a line cut short", true, "1: a\r\n2: b", "1: a\r\n2: b\r\nnew\r\n"},
        {"cut between its two ends", true, "1: a\r\n2: b\r", "1: a\r\n2: b\r\r\nnew\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)unlink((root + LOG).c_str());
        if (c.exists)
            write_file(root + LOG, c.before);
        const int fd = logfile_open(LOG);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(logfile_append(fd, "new\r\n", 5), 0);
        EXPECT_EQ(board_close(fd), 0);
        EXPECT_EQ(read_file(root + LOG), c.after);
    }
}

TEST_F(LogFile, ALineNotTakenIsReported)
{
    const int fd = logfile_open(LOG);
    ASSERT_GE(fd, 0);
    // Three bytes of room cannot take the five-byte line, so the append must report -1 and not a
    // partial success.
    sim_set_file_space(3);  // the disk fills
    EXPECT_EQ(logfile_append(fd, "new\r\n", 5), -1);
    EXPECT_EQ(board_close(fd), 0);
    // The open creates a missing log but not its missing folder.
    EXPECT_EQ(logfile_open("/home/no/such/folder.log"), -1);
}

}  // namespace
