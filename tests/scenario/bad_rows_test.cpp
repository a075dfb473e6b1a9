// Rows a PC left of the wrong storage class or column count in the route
// database, met by the whole program on the main road (log on, measure,
// save, the route tree, store under "Motor DE bearing"): each loader
// refuses its row with a line naming the column, or the count it found,
// and the instrument goes on; rows that the road does not need leave the
// store as it was.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BadRows, RowsOfAWrongTypeOrCountAreRefusedWithTheirColumnAndTheRunGoesOn)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* refusal;
        bool stored;
    } cases[] = {
        // The second operator's name a BLOB: refused; the first one logs on.
        {"bad-row-operator-name", "update tbl_mast_operators set op_name = x'0102' where op_id = 2;",
         "UserList_LoadOperatorFromRow: 2nd column type isn't SQLITE_TEXT! Cannot parse correctly.\n", true},
        {"bad-row-operator-count", "alter table tbl_mast_operators add column op_extra integer;",
         "UserList_LoadOperatorFromRow: Number of columns in node record should be 2 and not 3! Cannot parse "
         "correctly.\n",
         true},
        // A position beside the road with a BLOB name.
        {"bad-row-node-name", "update tbl_mast_nodes set node_name = x'00' where node_id = 5;",
         "Second column type isn't TEXT! Cannot parse correctly.\n", true},
        // The road's own position and point refused: nothing is stored.
        {"bad-row-node-key", "update tbl_mast_nodes set node_key = x'01' where node_id = 7;",
         "Fourth column type isn't INTEGER/NULL! Cannot parse correctly.\n", false},
        {"bad-row-point-emissivity", "update tbl_mast_categorydetail set emissivity = x'00' where node_id = 101;",
         "MeasNode_LoadMeasureNodeFromRow: 6th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(c.name);
        ASSERT_EQ(prepare_demo_db_with(run, c.sql), "");

        run.scenario = "signal 1 dbuv 36 39000\n" + key_stroke(3.0, "ENTER") + key_stroke(6.0, "MEASURE") +
            key_stroke(7.0, "SAVE") + key_stroke(9.0, "RIGHT") + key_stroke(10.0, "DOWN") + key_stroke(11.0, "RIGHT") +
            key_stroke(12.0, "DOWN") + key_stroke(13.0, "ENTER");
        run.until_s = 16;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, c.refusal)) << run.out;
        EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
        EXPECT_TRUE(has(run.out, "qordaapp: exiting"));
        EXPECT_EQ(has(run.out, "insert measurement connected to NodeID 101"), c.stored) << run.out;
        EXPECT_EQ(run_db_text(run, "pragma integrity_check"), "ok");
    }
}

}  // namespace
