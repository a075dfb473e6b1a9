// A survey store writes the point's amplification and volume back into its
// settings row as the plain update does: in a PC file whose columns have no
// declared type, the INTEGER 50 the PC wrote becomes the REAL 50.0 the
// update stores, though the values are the same.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strokes of keys from t on, step seconds apart.
std::string strokes(double t, double step, const std::vector<std::string>& keys)
{
    std::string out;
    for (const std::string& k : keys) {
        out += key_stroke(t, k);
        t += step;
    }
    return out;
}

TEST(SurveySettingsRow, AStoreLeavesTheAmplificationAsTheUpdateWritesIt)
{
    InstrumentRun run;
    run.root = test_root("survey-settings-row");
    // The two columns of no declared type, every row holding integers.
    ASSERT_EQ(prepare_demo_db_with(run,
                                   "alter table tbl_mast_categorydetail drop column sensivity;"
                                   "alter table tbl_mast_categorydetail drop column volume;"
                                   "alter table tbl_mast_categorydetail add column sensivity;"
                                   "alter table tbl_mast_categorydetail add column volume;"
                                   "update tbl_mast_categorydetail set sensivity = 50, volume = 30;"),
              "");
    // The logon, the main menu's "Planned Survey", "Full round" on its
    // first point (111, the internal sensor), Enter its screen, Measure,
    // Save, Enter (no narrative for its alarm).
    run.scenario = "signal 1 dbuv 45 39000\n" +
        strokes(3.0, 0.4, {"ENTER", "F1", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "DOWN"}) +
        strokes(8.0, 2.0, {"ENTER", "ENTER", "MEASURE", "SAVE", "ENTER"});
    run.until_s = 20;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(has(run.out, "insert measurement connected to NodeID 111")) << run.out;
    EXPECT_EQ(run_db_text(run,
                          "select typeof(sensivity) || ' ' || sensivity || ' ' || typeof(volume) || ' ' || volume "
                          "from tbl_mast_categorydetail where node_id = 111;"),
              "real 50.0 integer 30");
    // A point not stored to keeps what the PC wrote.
    EXPECT_EQ(run_db_text(run, "select typeof(sensivity) from tbl_mast_categorydetail where node_id = 102;"),
              "integer");
}

}  // namespace
