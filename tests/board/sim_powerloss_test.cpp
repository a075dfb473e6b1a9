// The simulated board's power-loss model of the program's own files: what
// was synced (the file, and its name with its folder) stays as it was; what
// was not is kept in part or lost by chance, the last sector possibly torn,
// and no byte outside the written ranges changes.
#include "board/board.h"
#include "board/sim/sim.h"
#include "support/instrument_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// Writes files through the board calls while the power-loss model runs, cuts the power, and
// inspects what is left on the host. Loss is by chance, so over_seeds repeats each scenario for
// every seed. The look callbacks check what must hold after any cut, and the tallies check the
// spread: all seeds where the syncs promise durability, fewer where loss must be possible. What is
// written before sim_powerloss_begin counts as already on the disk, so the place of that call in a
// scenario matters.
constexpr int SEEDS = 64;

// Shared by all tests in the process, since the model takes a plain callback. A test that checks
// the number must zero it first.
int operations = 0;
void count() { ++operations; }

// Every 97th byte, from index 0, is the next letter. As 97 does not divide 512, the marks fall
// differently from sector to sector (index 582 is offset 70 in the second), so bytes that land in
// the wrong place tend to show.
std::string pattern(char c, size_t n)
{
    std::string s(n, c);
    for (size_t i = 0; i < n; i += 97)
        s[i] = static_cast<char>(c + 1);
    return s;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

class SimPowerLoss : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        sim_reset();
        root = test_root("simpowerloss");
        sim_set_root(root);
    }
    // Also runs when the model is already off, as after over_seeds, and keeps a failed test from
    // leaving it on.
    void TearDown() override { sim_powerloss_end(); }

    // Board calls take the simulated path as it is; stat, unlink and read_file go straight to the
    // host and need the root in front.
    std::string host(const char* path) { return root + path; }

    // Returns void because the ASSERT macros need it; a failed one leaves this function only, not
    // its caller. The file sync needs the open descriptor and so comes before the close, while the
    // folder sync takes the path of the file.
    static void write_all(const char* path, int flags, const std::string& bytes, bool sync, bool sync_dir)
    {
        const int fd = board_open(path, flags, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(board_write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        if (sync) {
            ASSERT_EQ(board_fsync(fd), 0);
        }
        ASSERT_EQ(board_close(fd), 0);
        if (sync_dir) {
            ASSERT_EQ(board_fsync_dir(path), 0);
        }
    }

    // Runs what happens before the cut from a clean root on each seed and
    // hands what is left to look; returns how many seeds kept everything.
    int over_seeds(const std::function<void()>& before, const std::function<bool()>& kept_all,
                   const std::function<void()>& look)
    {
        int all = 0;
        for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            // Removed on the host directly, so the model does not see it. The result is ignored
            // because a file may not exist.
            for (const char* f : {"/home/a", "/home/b", "/home/c"})
                (void)unlink(host(f).c_str());
            sim_powerloss_end();
            before();
            sim_powerloss_cut(seed);
            sim_powerloss_end();
            look();
            // Evaluated after the cut, on the same leftover files that look has just seen.
            all += kept_all() ? 1 : 0;
        }
        return all;
    }
};

TEST_F(SimPowerLoss, AFileSyncedWithItsFolderStaysWhole)
{
    const std::string a = pattern('a', 10000);
    const int all = over_seeds(
        [&] {
            sim_powerloss_begin(count);
            write_all("/home/a", O_WRONLY | O_CREAT | O_TRUNC, a, true, true);
            // An unsynced neighbour gives the cut something to lose; nothing is asserted about it,
            // only that its loss leaves the first file alone.
            write_all("/home/b", O_WRONLY | O_CREAT | O_TRUNC, pattern('b', 9000), false, false);
        },
        [&] { return read_file(host("/home/a")) == a; }, [] {});
    EXPECT_EQ(all, SEEDS);
}

TEST_F(SimPowerLoss, UnsyncedWritesKeepOldOrNewBytesAndNothingElse)
{
    const std::string old_bytes = pattern('o', 12288);
    const std::string new_bytes = pattern('n', 12288);
    int some_new = 0;
    const int all = over_seeds(
        [&] {
            write_file(host("/home/a"), old_bytes);  // on the disk before the model began
            sim_powerloss_begin(count);
            write_all("/home/a", O_WRONLY, new_bytes, false, false);
        },
        [&] { return read_file(host("/home/a")) == new_bytes; },
        [&] {
            const std::string left = read_file(host("/home/a"));
            // The new bytes have the same length and the open has no O_TRUNC, so the size cannot
            // change whatever is lost.
            ASSERT_EQ(left.size(), old_bytes.size());
            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_TRUE(left[i] == old_bytes[i] || left[i] == new_bytes[i]) << "byte " << i;
            // Old and new differ at every index, so one surviving new byte counts the seed.
            // Without this tally a model that dropped every unsynced write would still pass the
            // check on all.
            some_new += left != old_bytes ? 1 : 0;
        });
    EXPECT_LT(all, SEEDS);  // the cut bites
    EXPECT_GT(some_new, 0);
}

TEST_F(SimPowerLoss, AnAppendedLineSyncedIsKeptTheUnsyncedOneMayBeTorn)
{
    const std::string synced = "1: first\r\n2: second\r\n";
    const std::string last = "3: third\r\n";
    int torn = 0;
    const int all = over_seeds(
        [&] {
            sim_powerloss_begin(count);
            write_all("/home/a", O_WRONLY | O_APPEND | O_CREAT, "1: first\r\n", true, true);
            // The name is already durable from the first line, so syncing the file alone is enough
            // here.
            write_all("/home/a", O_WRONLY | O_APPEND | O_CREAT, "2: second\r\n", true, false);
            write_all("/home/a", O_WRONLY | O_APPEND | O_CREAT, last, false, false);
        },
        [&] { return read_file(host("/home/a")) == synced + last; },
        [&] {
            const std::string left = read_file(host("/home/a"));
            // This has to be an ASSERT: with fewer than the 21 synced bytes left, the substr on
            // the next line would throw.
            ASSERT_EQ(left.substr(0, synced.size()), synced);
            // What follows the synced part must be a prefix of the last line: a file of 25 bytes
            // has to end in "3: t".
            EXPECT_EQ(left.substr(synced.size()), last.substr(0, left.size() - synced.size()));
            // Torn means 22 to 30 bytes left, some of the last line but not all 31.
            torn += left.size() > synced.size() && left.size() < synced.size() + last.size() ? 1 : 0;
        });
    EXPECT_LT(all, SEEDS);
    EXPECT_GT(torn, 0);
}

TEST_F(SimPowerLoss, ACreationOrRenameIsDurableOnlyWithItsFolderSynced)
{
    const std::string a = pattern('a', 5000);
    struct Case {
        const char* what;
        bool sync_dir;
        bool rename;
    } cases[] = {
        {"created, file synced, folder not", false, false},
        {"created and renamed, folder not synced after the rename", false, true},
        {"created and renamed, folder synced", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* final_name = c.rename ? "/home/b" : "/home/a";
        int missing = 0;
        const int all = over_seeds(
            [&] {
                sim_powerloss_begin(count);
                // The rename cases sync the folder after the creation, so the old name is durable
                // and only the rename is at stake.
                write_all("/home/a", O_WRONLY | O_CREAT | O_TRUNC, a, true, c.rename);
                if (c.rename) {
                    ASSERT_EQ(board_rename("/home/a", "/home/b"), 0);
                    if (c.sync_dir) {
                        ASSERT_EQ(board_fsync_dir("/home/b"), 0);
                    }
                }
            },
            [&] { return read_file(host(final_name)) == a && (!c.rename || !exists(host("/home/a"))); },
            [&] {
                // The file is under one name, whole: the old one or the new.
                const bool at_a = exists(host("/home/a")), at_b = exists(host("/home/b"));
                EXPECT_FALSE(at_a && at_b);
                if (at_a || at_b) {
                    EXPECT_EQ(read_file(host(at_a ? "/home/a" : "/home/b")), a);
                }
                // Counts seeds where the expected name is absent, even if the file survived under
                // its old name.
                missing += exists(host(final_name)) ? 0 : 1;
            });
        if (c.sync_dir) {
            EXPECT_EQ(all, SEEDS);
        } else {
            EXPECT_LT(all, SEEDS);
            EXPECT_GT(missing, 0);
        }
    }
}

// A removed file is gone for good once its folder is synced; before that
// the cut may bring it back, whole, as the disk held it.
TEST_F(SimPowerLoss, ARemovalIsDurableOnlyWithItsFolderSynced)
{
    const std::string a = pattern('a', 5000);
    for (const bool sync_dir : {false, true}) {
        SCOPED_TRACE(sync_dir ? "folder synced" : "folder not synced");
        int back = 0;
        const int all = over_seeds(
            [&] {
                // Needs no sync, because the model has not begun and takes the file as already on
                // the disk.
                write_all("/home/a", O_WRONLY | O_CREAT | O_TRUNC, a, false, false);  // on the disk before
                sim_powerloss_begin(count);
                ASSERT_EQ(board_unlink("/home/a"), 0);
                // The removal shows on the host at once; only the cut can undo it.
                EXPECT_FALSE(exists(host("/home/a")));
                if (sync_dir) {
                    ASSERT_EQ(board_fsync_dir("/home/a"), 0);
                }
            },
            [&] { return !exists(host("/home/a")); },
            [&] {
                if (exists(host("/home/a"))) {
                    ++back;
                    EXPECT_EQ(read_file(host("/home/a")), a);
                }
            });
        if (sync_dir) {
            EXPECT_EQ(all, SEEDS);
        } else {
            // Both outcomes must occur across the seeds: the file returns for some and stays gone
            // for others.
            EXPECT_GT(back, 0);
            EXPECT_LT(back, SEEDS);
        }
    }
}

TEST_F(SimPowerLoss, EveryWriteAndSyncOfTheProgramsFilesIsAnOperation)
{
    operations = 0;
    sim_powerloss_begin(count);
    write_all("/home/a", O_WRONLY | O_CREAT | O_TRUNC, "x", true, true);  // write, sync, folder sync
    ASSERT_EQ(board_rename("/home/a", "/home/b"), 0);  // no operation of its own
    // One write, one file sync and one folder sync make 3; open, close and rename add nothing.
    EXPECT_EQ(operations, 3);
    sim_powerloss_end();
    write_all("/home/c", O_WRONLY | O_CREAT | O_TRUNC, "x", true, true);
    EXPECT_EQ(operations, 3);  // the model is off
}

}  // namespace
