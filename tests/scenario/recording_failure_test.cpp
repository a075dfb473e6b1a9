// A timed recording on a bad day, through the whole program on the
// simulated board with the demo route database: the disk is full when its
// file is written, the program is killed while it writes it, or the wave
// table has no number left for it.  The operator is told, the timed screen
// comes back ready for the next Measure, and no recording is left cut
// short under its name.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const std::string INTEGRITY = "pragma integrity_check";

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

}  // namespace
