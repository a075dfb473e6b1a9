// The measurement kinds against the class tables, on a real route
// database: the row a kind's store routine writes for a point is the row
// that the table of the point's code class counts, and the survey's count
// of the point's measurements sees it.  A kind whose routine wrote into
// another table than its codes' class names would leave the survey's
// marks, the conditional survey and the relative alarms blind to it.
#include "core/softid.h"
#include "db/class_tables.h"
#include "route/survey.h"
#include "state/measurement.h"
#include "store/kinds.h"

#include "db/db_fixture.h"

#include <string>

namespace {

using dbtest::exec_sql;
using dbtest::query_int;

class KindsTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Measurement_Reset();
    }
    void TearDown() override
    {
        Measurement_Reset();
        DbTest::TearDown();
    }
};

// The code the records on hand carry; each kind reads its own record.
void carry_code(uint32_t softid)
{
    current_meas.mes_softid = softid;
    current_ext_meas.mes_softid = softid;
    current_temp_meas.mes_softid = softid;
    current_rpm_meas.mes_softid = softid;
    current_massflow_meas.mes_softid = softid;
    current_meas.mes_datetime = current_ext_meas.mes_datetime = current_temp_meas.mes_datetime =
        current_rpm_meas.mes_datetime = current_massflow_meas.mes_datetime = 1700000000;
}

struct KindCase {
    const char* name;
    MeasurementType kind;
    uint32_t softid;  // a code the kind is stored with
};

const KindCase kind_cases[] = {
    {"ultrasound static", USBasic, 0x0201},       {"ultrasound timed", USExtended, 0x0301},
    {"ultrasound timed raw", USExtended, 0x0401}, {"internal ultrasound timed", USExtended, 0x030A},
    {"thermometer", InternalTemp, 0x0903},        {"tachometer", InternalRpm, 0x0802},
    {"mass flow", Externalmassflow, 0x0A02},      {"humidity", ExtHumidity, 0x0B01},
    {"accelerometer static", Accelero, 0x0C02},   {"accelerometer timed", AcceleroExtended, 0x0E01},
};

TEST_F(KindsTest, EachKindsRowIsTheRowItsCodesClassTableCounts)
{
    int64_t node = 100;
    for (const KindCase& c : kind_cases) {
        SCOPED_TRACE(c.name);
        ++node;
        const std::string id = std::to_string(node);
        exec_sql(db,
                 "insert into tbl_mast_nodes values (" + id +
                     ", 'Point', NULL, 2, 1);"
                     "insert into tbl_mast_categorydetail (node_id, soft_id) values (" +
                     id + ", '" + convertSoftIdToString(c.softid) + "');");
        const MeasurementKind* kind = measurement_kind(c.kind);
        ASSERT_NE(kind, nullptr);
        const MeasClassTable* table = meas_class_table_of_code(c.softid);
        ASSERT_NE(table, nullptr);
        carry_code(c.softid);
        EXPECT_EQ(kind->softid(), c.softid);
        EXPECT_EQ(table->scan(node, db), 0);
        EXPECT_EQ(Survey_GetNrMeasForSurveyItem(node, db), 0);
        ASSERT_EQ(kind->insert(node), 0);
        EXPECT_EQ(table->scan(node, db), 1);
        EXPECT_EQ(Survey_GetNrMeasForSurveyItem(node, db), 1);
        EXPECT_EQ(query_int(db, std::string("select count(*) from ") + table->table + " where node_id=" + id), 1);
        // A timed kind's basic record goes with it: a kind of its own that
        // gets its point created where the position has none.
        if (kind->basic != Event) {
            const MeasurementKind* basic = measurement_kind(kind->basic);
            ASSERT_NE(basic, nullptr);
            EXPECT_TRUE(basic->creates_point);
            EXPECT_EQ(basic->basic, Event);
        }
    }
}

}  // namespace
