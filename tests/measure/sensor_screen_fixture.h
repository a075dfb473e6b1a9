// sensor_screen_fixture.h: the simple measurement screens on the
// simulated board: the external sockets' clients (extsensor_fixture.h),
// the tachometer and the key LED mapped, the screens at power-on, and a
// real route database with one point of the screen's sensor type code
// under a position, for the saves.
#pragma once

#include "measure/extsensor_fixture.h"
#include "support/captured.h"

#include "core/deviceblock.h"
#include "core/kbled.h"
#include "core/sensorparams.h"
#include "db/db_fixture.h"
#include "db/deviceinfo.h"
#include "design_ids.h"
#include "display/structure.h"
#include "drivers/rpm.h"
#include "gui/navigation.h"
#include "gui/statusbar.h"
#include "gui/screen_table.h"
#include "gui_vars.h"
#include "state/measurement.h"
#include "state/surveystate.h"
#include "tools/sql_tables.h"

#include <string>

class SensorScreenTest : public ExtSensorTest {
protected:
    static constexpr int32_t POINT = 20002;

    // The point's sensor type code, as the route tree's settings hold it.
    void SetUpPoint(const char* softid)
    {
        Screens_Reset();
        statusbar_phase = 0;  // the status line opens on the date
        sensor_settings.temperature_unit = 0;
        GuiVar_EmissivityFactor = 100;
        pcInformation.sqlite = 17;
        EqNr = 4711;
        dbAccessMode = 0;
        db_set_active_path(ROUTE_DB_PATH);
        dbtest::exec_sql(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        dbtest::exec_sql(ROUTE_DB_PATH,
                         std::string("insert into tbl_mast_nodes values (20000, 'Plant', NULL, 0, 0);"
                                     "insert into tbl_mast_nodes values (20001, 'Hall', 20000, 1, 1);"
                                     "insert into tbl_mast_nodes values (20002, 'Point', 20001, 2, 1);"
                                     "insert into tbl_mast_categorydetail (node_id, soft_id) values (20002, '") +
                             softid + "');");
        ASSERT_EQ(db_open_shared("test"), 0);
        ASSERT_EQ(kbled_fpgamap(), 0);
        ASSERT_EQ(rpm_fpgamap(), 0);
        point_softid = static_cast<uint32_t>(strtoul(softid, nullptr, 16));
    }
    void TearDown() override
    {
        (void)stop_all_events();
        (void)rpm_fpgaunmap();
        (void)kbled_fpgaunmap();
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
        survey_active = 0;
        sensor_settings.temperature_unit = 0;
        GuiVar_EmissivityFactor = 100;
        ExtSensorTest::TearDown();
    }
    // The survey's point is the test's point.
    void in_survey_at_point() const
    {
        survey_active = 1;
        current_measure_node = MeasureNode{};
        current_measure_node.node_id = POINT;
        current_measure_node.soft_id = point_softid;
    }
    static long rows(const char* table)
    {
        return dbtest::query_int(
            ROUTE_DB_PATH, std::string("select count(*) from ") + table + " where node_id=" + std::to_string(POINT));
    }
    static std::string column(const char* table, const char* name)
    {
        return dbtest::query_text(ROUTE_DB_PATH, std::string("select ") + name + " from " + table);
    }

    uint32_t point_softid = 0;
};
