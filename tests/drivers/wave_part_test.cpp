// The WAV writer's road to a recording's name: the file is written under
// its part name and renamed once whole, so that the name holds the whole
// file or none; a failure on the way leaves neither name and says why.
#include "drivers/wave.h"

#include "board/sim/sim.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WavePart : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        sim_reset();
        root = test_root("wave-part");
        sim_set_root(root);
    }
    void TearDown() override { sim_reset(); }
};

TEST_F(WavePart, AWholeRecordingIsUnderItsNameAndNoPartIsLeft)
{
    const std::vector<int16_t> samples(100, 7);
    ASSERT_EQ(wave_write_mono_file("/home/recording9.wav", 100, 8000, samples.data()), 0);
    EXPECT_EQ(read_file(root + "/home/recording9.wav").size(), 44u + 200u);
    EXPECT_FALSE(file_exists(root + "/home/recording9.wav.part"));
    EXPECT_EQ(wave_part_name("/home/recording9.wav"), "/home/recording9.wav.part");
}

// A disk that fills before the header or within the samples, and a rename
// that fails: -2 with errno and a line that say why, the older file of the
// name kept as it was (a recording that was never stored), no part left.
TEST_F(WavePart, AFailedWriteLeavesNeitherNameAndSaysWhy)
{
    struct Case {
        const char* name;
        const char* setting;
        const char* value;
        int error;
        const char* line;
    } const cases[] = {
        {"full before the header", "file_space", "0", ENOSPC, "error creating wave header!\n"},
        {"full within the samples", "file_space", "100", ENOSPC, "error dumping raw data!\n"},
        {"the rename fails", "fail_rename", "/home/recording9.wav", EIO, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_reset();
        write_file(root + "/home/recording9.wav", "older");
        ASSERT_TRUE(sim_setting(c.setting, c.value));
        const std::vector<int16_t> samples(1000, 7);
        errno = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(wave_write_mono_file("/home/recording9.wav", 1000, 8000, samples.data()), -2);
        const int error = errno;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(has(out, c.line)) << out;
        EXPECT_TRUE(has(out, std::string("could not write [/home/recording9.wav] wave file: ") + strerror(c.error)))
            << out;
        EXPECT_EQ(read_file(root + "/home/recording9.wav"), "older");
        EXPECT_FALSE(file_exists(root + "/home/recording9.wav.part"));
    }
}

}  // namespace
