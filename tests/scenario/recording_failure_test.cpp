// A timed recording on a bad day, through the whole program on the
// simulated board with the demo route database: the disk is full when its
// file is written, the program is killed while it writes it, or the wave
// table has no number left for it.  The operator is told, the timed screen
// comes back ready for the next Measure, and no recording is left cut
// short under its name.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string INTEGRITY = "pragma integrity_check";

std::string mirror_line(const std::string& root) { return "lcd_mirror_file " + root + "/mirror.bin\n"; }

// Where a picture equal to the golden one is first shown from the
// picture `from` on; -1 when none is.
long first_shown(const std::vector<std::array<uint8_t, 1024>>& pictures, const std::string& golden, size_t from = 0)
{
    std::array<uint8_t, 1024> image{};
    if (!golden_image(golden, &image))
        return -1;
    for (size_t i = from; i < pictures.size(); ++i)
        if (pictures[i] == image)
            return static_cast<long>(i);
    return -1;
}

// A file of 44 header bytes and the samples its header announces, and its
// RIFF size that of the file less 8: a WAV file written to its end.
bool whole_wave(const std::string& bytes)
{
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
        return false;
    uint32_t riff = 0, data = 0;
    memcpy(&riff, bytes.data() + 4, 4);
    memcpy(&data, bytes.data() + 40, 4);
    return riff + 8u == bytes.size() && data + 44u == bytes.size();
}

// The demo's recordings are 1 to 3: a timed measurement records the fourth.
const std::string FOURTH = "/home/recording4.wav";

// ---- A full disk -----------------------------------------------------------------

// The disk takes none of the recording: its box says the recording failed
// because the memory is full, no part of its file stays, and a key brings
// the timed screen back as it waits for Measure, which then records once
// the disk has room again.
TEST(RecordingFailure, ATimedRecordingOnAFullDiskSaysSoAndTheScreenIsReadyAgain)
{
    struct Case {
        const char* name;
        std::string scenario;  // signal, sensor and the keys to the timed screen, Measure at `measure`
        double measure;  // the recording ends and fails within 4 s
        const char* waiting;  // the timed screen waiting, 1.5 s after it is set up
        uint32_t samples;  // of the recording
    } const cases[] = {
        {"ultrasound",
         "signal 1 dbuv 60 39000\n" + key_stroke(3.0, "ENTER") + key_stroke(5.0, "F2") + key_stroke(6.0, "DOWN") +
             key_stroke(6.5, "DOWN") + key_stroke(7.0, "ENTER") + key_stroke(9.0, "MEASURE"),
         9.0, "timed_screen_waiting", 24000},
        {"accelerometer",
         "signal 3 sine 0.1 160\ndc_input 0x04 2.18\n5.0 set plug 3 accelerometer\n" + key_stroke(3.0, "ENTER") +
             key_stroke(9.0, "F2") + key_stroke(9.5, "DOWN") + key_stroke(10.0, "ENTER") + key_stroke(12.0, "MEASURE"),
         12.0, "accelerometer_timed_waiting", 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("recording-full-disk-") + c.name);
        run.demo = true;
        const double close = c.measure + 5.0;  // Enter closes the box
        const double again = close + 3.0;  // Measure, with room on the disk
        run.scenario = mirror_line(run.root) + "2.0 set file_space 0\n" + c.scenario + key_stroke(close, "ENTER") +
            std::to_string(close + 2.0) + " set file_space off\n" + key_stroke(again, "MEASURE");
        run.until_s = again + 5.0;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;

        const size_t failed = run.out.find("error creating wave header!\n");
        ASSERT_NE(failed, std::string::npos) << run.out;
        EXPECT_TRUE(has(run.out.substr(failed),
                        "could not write [/home/recording4.wav] wave file: No space left on "
                        "device\n"));
        EXPECT_TRUE(has(run.out.substr(failed), "record RC =1 /n"));

        // The box, then the timed screen as it waits, then the second
        // recording's results.
        const std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(run.root + "/mirror.bin");
        const long box = first_shown(pictures, "recording_failed_memory_full");
        ASSERT_GE(box, 0);
        const long ready = first_shown(pictures, c.waiting, static_cast<size_t>(box));
        EXPECT_GT(ready, box);

        // The second recording is whole under the name the first could not
        // take; no part of the first is left.
        EXPECT_EQ(count_of(run.out, "acadctest: creating wave file /home/recording4.wav"), 2u);
        EXPECT_EQ(count_of(run.out, "record RC =1 /n"), 1u);
        const std::string file = read_file(run.root + FOURTH);
        EXPECT_TRUE(whole_wave(file));
        EXPECT_EQ(file.size(), 44u + 2u * c.samples);
        EXPECT_FALSE(file_exists(run.root + FOURTH + ".part"));
    }
}

// The box itself, as the operator sees it.
TEST(RecordingFailure, TheFailedRecordingsBoxSaysTheMemoryIsFull)
{
    InstrumentRun run;
    run.root = test_root("recording-full-disk-box");
    run.demo = true;
    run.scenario = mirror_line(run.root) + "2.0 set file_space 0\nsignal 1 dbuv 60 39000\n" + key_stroke(3.0, "ENTER") +
        key_stroke(5.0, "F2") + key_stroke(6.0, "DOWN") + key_stroke(6.5, "DOWN") + key_stroke(7.0, "ENTER") +
        key_stroke(9.0, "MEASURE");
    run.until_s = 14.0;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(golden_compare("recording_failed_memory_full", mirror_picture_before_farewell(run.root + "/mirror.bin")),
              "");
}

// ---- A kill while the file is written ----------------------------------------------

// The keys of a timed measurement stored under "Sonvek50(DY-Ht)" (node 102):
// Measure records the 3 s of the timed setting, Save and the route tree.
std::string timed_store_keys()
{
    return "signal 1 dbuv 60 39000\n" + key_stroke(3.0, "ENTER") + key_stroke(5.0, "F2") + key_stroke(6.0, "DOWN") +
        key_stroke(6.5, "DOWN") + key_stroke(7.0, "ENTER") + key_stroke(9.0, "MEASURE") + key_stroke(15.0, "SAVE") +
        key_stroke(17.0, "RIGHT") + key_stroke(18.0, "DOWN") + key_stroke(19.0, "RIGHT") + key_stroke(20.0, "DOWN") +
        key_stroke(21.0, "ENTER");
}

// Killed at the first, second or third write of the recording's file (its
// header, its data header, its samples): no file under the recording's
// name, which a row could come to name, is cut short.  Started again, the
// instrument records and stores it whole, and nothing of the cut one is
// left.
TEST(RecordingFailure, AKillWhileTheRecordingIsWrittenLeavesItsNameWholeOrAbsent)
{
    for (const int write : {1, 2, 3}) {
        SCOPED_TRACE("killed at write " + std::to_string(write));
        InstrumentRun killed;
        killed.root = test_root("recording-kill-" + std::to_string(write));
        killed.demo = true;
        killed.scenario = "kill_at_write /home/recording4 " + std::to_string(write) + "\n" + timed_store_keys();
        killed.until_s = 25;
        run_instrument(killed);
        ASSERT_EQ(killed.status, 128 + 9) << killed.out;
        ASSERT_TRUE(has(killed.out, "acadctest: creating wave file /home/recording4.wav")) << killed.out;
        ASSERT_TRUE(journal_has(killed, "killed at a write to a file under /home/recording4"));
        if (file_exists(killed.root + FOURTH)) {
            EXPECT_TRUE(whole_wave(read_file(killed.root + FOURTH))) << read_file(killed.root + FOURTH).size();
        }

        InstrumentRun again;
        again.root = killed.root;
        again.scenario = timed_store_keys();
        again.until_s = 25;
        run_instrument(again);
        ASSERT_EQ(again.status, 0) << again.out;
        ASSERT_TRUE(has(again.out, "NodeTree_StoreMeasurementToNode: measurement stored under NodeID 102"))
            << again.out;
        EXPECT_EQ(run_db_text(again, "select wave_name from tbl_trans_wavefiles order by wave_id desc limit 1"),
                  FOURTH);
        const std::string file = read_file(again.root + FOURTH);
        EXPECT_TRUE(whole_wave(file));
        EXPECT_EQ(file.size(), 44u + 2u * 24000u);
        EXPECT_FALSE(file_exists(again.root + FOURTH + ".part"));
        EXPECT_EQ(run_db_text(again, INTEGRITY), "ok");
    }
}

// ---- The wave table's numbers ------------------------------------------------------

// The next recording's number is one above the highest wave id, of 64
// bits.  The highest id of all has none above it: Measure says so and
// records nothing, and no file is left.  An id beyond 32 bits names its
// file in full, so that the recording does not take the name of another
// whose row is there ("/home/recording4.wav", of the wave id 4 row, kept
// whole as it was).
TEST(RecordingFailure, TheWaveIdsNumberTheRecordingInFullOrRefuseIt)
{
    struct Case {
        const char* name;
        const char* id;  // a wave row's id beside the demo's 1 to 3 and the row of id 4
        const char* recorded;  // the recording's file, none when it is refused
    } const cases[] = {
        {"the largest id", "9223372036854775807", nullptr},
        {"an id beyond 32 bits", "4294967299", "/home/recording4294967300.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("recording-wave-id-") + (c.recorded ? "wide" : "last"));
        run.demo = true;
        ASSERT_EQ(prepare_demo_db_with(run,
                                       std::string("insert into tbl_trans_wavefiles values (4, 1, 102, '") + FOURTH +
                                           "', 8000, 16, 16); insert into tbl_trans_wavefiles values (" + c.id +
                                           ", 1, 102, '/home/recording1.wav', 8000, 80000, 16);"),
                  "");
        // The recording the row of id 4 names: 16 samples.
        const std::string kept = std::string("RIFF") + std::string("\x44\0\0\0", 4) + "WAVEfmt " +
            std::string("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 20) + "data" +
            std::string("\x20\0\0\0", 4) + std::string(32, '\x11');
        write_file(run.root + FOURTH, kept);
        run.scenario = timed_store_keys();
        run.until_s = 25;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;

        EXPECT_TRUE(read_file(run.root + FOURTH) == kept) << FOURTH << ", which its row names, was overwritten";
        if (!c.recorded) {
            EXPECT_TRUE(has(run.out, "MeasWave_getNextID: wave id 9223372036854775807 has no next id.\n")) << run.out;
            EXPECT_TRUE(has(run.out, "Error fetching wavefile name information!\n"));
            EXPECT_FALSE(has(run.out, "acadctest: creating wave file")) << run.out;
            EXPECT_FALSE(has(run.out, "insert measurement connected to NodeID 102"));
            EXPECT_EQ(run_db_text(run, "select count(*) from tbl_trans_wavefiles"), "5");
            EXPECT_FALSE(file_exists(run.root + "/home/recording0.wav"));
            EXPECT_FALSE(file_exists(run.root + "/home/recording-9223372036854775808.wav"));
        } else {
            EXPECT_TRUE(has(run.out, std::string("recording wavefile name ") + c.recorded + "\n")) << run.out;
            EXPECT_TRUE(has(run.out, "NodeTree_StoreMeasurementToNode: measurement stored under NodeID 102"))
                << run.out;
            EXPECT_EQ(run_db_text(run, "select wave_name from tbl_trans_wavefiles order by wave_id desc limit 1"),
                      c.recorded);
            const std::string file = read_file(run.root + c.recorded);
            EXPECT_TRUE(whole_wave(file));
            EXPECT_EQ(file.size(), 44u + 2u * 24000u);
        }
        EXPECT_EQ(run_db_text(run, INTEGRITY), "ok");
    }
}

}  // namespace
