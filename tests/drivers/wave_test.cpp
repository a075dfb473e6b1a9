// WAV files: the writer's exact layout and what the reader accepts.
#include "drivers/wave.h"

#include "board/sim/sim.h"
#include "support/instrument_run.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The casts keep the low byte of each shift, so the bytes come out least significant first
// whatever the host's order: 42 gives 2A 00 00 00. The braces build the string from a list of
// chars, so zero bytes stay in it.
std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }

// A header as a file may hold it, fields chosen by the test.
std::string header(uint32_t fmt_len, uint16_t channels, uint32_t rate, uint16_t bits)
{
    // The RIFF length is a fixed 100 that does not match the files built here, so the reads that
    // succeed show it is not checked against the file size. fmt_len is written but adds no bytes:
    // a caller passing 18 must append the two extra bytes itself.
    return "RIFF" + le32(100) + "WAVEfmt " + le32(fmt_len) + le16(1) + le16(channels) + le32(rate) +
        le32(rate * channels * bits / 8) + le16(static_cast<uint16_t>(channels * bits / 8)) + le16(bits);
}

class Wave : public ::testing::Test {
protected:
    // Host directory that stands for the board's root: the writer is given "/home/...", while the
    // tests open root + "/home/...".
    std::string root;
    void SetUp() override
    {
        sim_reset();
        root = test_root("wave");
        sim_set_root(root);
    }
    // Reads a whole file through the three reader steps.
    int read_back(const std::string& bytes, int32_t* rate, int32_t* frames)
    {
        write_file(root + "/home/in.wav", bytes);
        FILE* fp = fopen((root + "/home/in.wav").c_str(), "rb");
        testing::internal::CaptureStdout();
        // The three steps share one stream, each going on where the one before stopped, so their
        // order is fixed. The first failure skips the rest and is the result; frames then keeps
        // the caller's value if the header step failed.
        int rc = readout_mono_wav_header(rate, fp);
        if (rc == 0)
            rc = readout_mono_data_header(frames, fp);
        if (rc == 0)
            rc = readout_mono_data(static_cast<uint32_t>(*frames), static_cast<uint32_t>(*rate), fp);
        out = testing::internal::GetCapturedStdout();
        fclose(fp);
        return rc;
    }
    // Printed text of the latest read_back only, failed reads included; each call replaces it.
    std::string out;
};

TEST_F(Wave, EmptyRecordingIsTheBareHeader)
{
    ASSERT_EQ(wave_write_mono_file("/home/recording0.wav", 0, 8000, nullptr), 0);
    // The RIFF length counts what follows its own field: 44 - 8 = 36. At 8000 Hz, one channel of 2
    // bytes gives 16000 bytes per second.
    std::string want = "RIFF" + le32(36) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) +
        le16(2) + le16(16) + "data" + le32(0);
    EXPECT_EQ(read_file(root + "/home/recording0.wav"), want);
    EXPECT_EQ(want.size(), 44u);
}

TEST_F(Wave, SamplesFollowTheHeaderAndNothingElse)
{
    const int16_t samples[3] = {1, -2, 32767};
    ASSERT_EQ(wave_write_mono_file("/home/recording7.wav", 3, 32000, samples), 0);
    std::string file = read_file(root + "/home/recording7.wav");
    ASSERT_EQ(file.size(), 50u);
    // Three samples are 6 bytes: 44 + 6 = 50 in the file, and 50 - 8 = 42 here.
    EXPECT_EQ(file.substr(4, 4), le32(42));
    EXPECT_EQ(file.substr(24, 8), le32(32000) + le32(64000));
    EXPECT_EQ(file.substr(40), le32(6) + le16(1) + le16(0xFFFE) + le16(32767));

    int32_t rate = 0, frames = 0;
    ASSERT_EQ(read_back(file, &rate, &frames), 0);
    EXPECT_EQ(rate, 32000);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(wave_playback_count(), 3u);
    EXPECT_EQ(wave_playback_buffer()[1], -2);
    EXPECT_NE(out.find("readout_mono_wav_header: framerate = 32000\n"), std::string::npos);
    EXPECT_NE(out.find("nbr samples : 3 \n"), std::string::npos);
}

TEST_F(Wave, ReaderTakesAnExtendedFormatChunkAndAFactChunk)
{
    // The format chunk is 16 bytes plus an empty 2-byte extension. The fact chunk must be stepped
    // over to reach the data, whose 4 bytes make 2 samples.
    std::string file =
        header(18, 1, 8000, 16) + le16(0) + "fact" + le32(4) + le32(2) + "data" + le32(4) + le16(7) + le16(8);
    int32_t rate = 0, frames = 0;
    ASSERT_EQ(read_back(file, &rate, &frames), 0);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(wave_playback_buffer()[0], 7);
    EXPECT_EQ(wave_playback_buffer()[1], 8);
    EXPECT_NE(out.find("Fact:\n"), std::string::npos);
    EXPECT_NE(out.find("readout_mono_data_header: wSampleLength = 2\n"), std::string::npos);
}

TEST_F(Wave, StereoAndEightBitFilesReadAsMonoSixteenBit)
{
    struct Case {
        uint16_t channels, bits;
    } cases[] = {{2, 16}, {1, 8}};
    for (const Case& c : cases) {
        std::string file = header(16, c.channels, 8000, c.bits) + "data" + le32(4) + le16(1) + le16(2);
        int32_t rate = 0, frames = 0;
        EXPECT_EQ(read_back(file, &rate, &frames), 0);
        // Four data bytes count as two 16-bit samples in both cases, though they would be one
        // stereo frame or four 8-bit samples.
        EXPECT_EQ(frames, 2);
    }
}

TEST_F(Wave, ReaderRefusesRateZeroShortFilesAndStopsAtTheBuffer)
{
    int32_t rate = 0, frames = 0;
    EXPECT_EQ(read_back(header(16, 1, 0, 16) + "data" + le32(2) + le16(1), &rate, &frames), -1);
    // Twenty bytes end just after the format chunk's length, short of the 36 the reader asks for
    // at once.
    EXPECT_EQ(read_back(header(16, 1, 8000, 16).substr(0, 20), &rate, &frames), -1);
    EXPECT_NE(out.find("trying to read 36 bytes (only 20 readed)\n"), std::string::npos);
    // A data chunk announcing more than the file holds: a short read.
    EXPECT_EQ(read_back(header(16, 1, 8000, 16) + "data" + le32(8) + le16(1), &rate, &frames), -1);
    // The header promised 8 bytes, or 4 samples; the one that was there still counts despite the
    // -1.
    EXPECT_EQ(wave_playback_count(), 1u);
    // One announcing more than the buffer holds is read up to the buffer's end.
    std::string big =
        header(16, 1, 8000, 16) + "data" + le32(0xFFFFFFF0u) + std::string(2 * WAVE_PLAYBACK_SAMPLES + 64, '\1');
    EXPECT_EQ(read_back(big, &rate, &frames), 0);
    EXPECT_EQ(wave_playback_count(), WAVE_PLAYBACK_SAMPLES);
}

TEST_F(Wave, WriteFailuresAreReported)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(wave_write_mono_file("/home/no/such/dir.wav", 0, 8000, nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not create [/home/no/such/dir.wav] wave file\n");

    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so the device's refusal reaches the write call itself; with a buffer the 36
    // bytes would seem written and fail only at the flush.
    setvbuf(full, nullptr, _IONBF, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(wave_write_header(4, 8000, full), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "trying to write 36 bytes (only 0 written)\n");
    fclose(full);
}

}  // namespace
