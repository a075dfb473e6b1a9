// The amplification and volume written back into a point's settings row
// leave it as the plain update "sensivity=%f, volume=%d" leaves it, value
// and storage class, whatever the columns' declared types and what they
// held before.
#include "db/measnode.h"

#include "db_fixture.h"

#include <cstdio>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;

namespace {

class MeasNodeSettingsWrite : public DbTest {};

TEST_F(MeasNodeSettingsWrite, TheRowEndsAsTheFormattedUpdateLeavesIt)
{
    // The declared types a PC's file may give the two columns ("" none).
    const char* const types[] = {"", "REAL", "FLOAT", "DOUBLE PRECISION", "INTEGER", "NUMERIC", "TEXT", "VARCHAR(8)"};
    // What the row held before, and what is written.
    const struct {
        const char* sensivity;
        const char* volume;
        float written;
        int volume_written;
    } cases[] = {
        {"50", "30", 50.0f, 30},  // integers where the write gives what the affinity makes of 50.0
        {"50.0", "30", 50.0f, 30},  // the same values as reals
        {"50.0", "30.0", 50.0f, 30},
        {"'50'", "'30'", 50.0f, 30},  // as texts
        {"'50.000000'", "'30'", 50.0f, 30},
        {"42.700001", "30", 42.7f, 30},  // a fraction, the same again
        {"50", "30", 42.7f, 21},  // other values
        {"null", "null", 50.0f, 30},
    };
    for (const char* type : types) {
        exec_sql(db,
                 std::string("alter table tbl_mast_categorydetail drop column sensivity;"
                             "alter table tbl_mast_categorydetail drop column volume;"
                             "alter table tbl_mast_categorydetail add column sensivity ") +
                     type + "; alter table tbl_mast_categorydetail add column volume " + type +
                     "; drop table if exists twin; create table twin (node_id INTEGER, sensivity " + type +
                     ", volume " + type + ");");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("declared '") + type + "', held " + c.sensivity + " " + c.volume);
            const std::string held = std::string(" set sensivity = ") + c.sensivity + ", volume = " + c.volume;
            exec_sql(db,
                     "delete from tbl_mast_categorydetail; delete from twin;"
                     "insert into tbl_mast_categorydetail (node_id, soft_id) values (40, '0x0309');"
                     "insert into twin (node_id) values (40);"
                     "update tbl_mast_categorydetail" +
                         held + "; update twin" + held + ";");
            char formatted[200];
            std::snprintf(formatted, sizeof formatted, "update twin set sensivity=%f, volume=%d where node_id=%d;",
                          static_cast<double>(c.written), c.volume_written, 40);
            exec_sql(db, formatted);
            EXPECT_EQ(MeasNode_UpdateVolumeSensivity(40, c.volume_written, c.written, db), 0);
            EXPECT_EQ(dbtest::row_classes("select sensivity, volume from tbl_mast_categorydetail where node_id = 40;"),
                      dbtest::row_classes("select sensivity, volume from twin where node_id = 40;"));
        }
    }
    EXPECT_TRUE(dbtest::logged_errors.empty());
}

}  // namespace
