// tallowin_fixture.h: the lubrication assistant at a survey point on the
// simulated board: a small route database with one greasing point (30,
// 0x0222, under "Pump" 20), the lubrication sensor on socket 2, the key LED
// mapped, virtual time.  The levels come from the test input (its marker
// present), so each step's level is exact.
#pragma once

#include "measure/sensorus_fixture.h"
#include "measure/readout.h"
#include "drivers/dcadc.h"
#include "drivers/headphone.h"
#include "drivers/i2c.h"
#include "measure/extdetect.h"
#include "measure/extsensor_id.h"

#include "db/db_fixture.h"
#include "route/alarm_fixture.h"
#include "store/alarm_tables.h"
#include "core/process.h"
#include "db/measnode.h"
#include "design_ids.h"
#include "display/language.h"
#include "gui/popup.h"
#include "route/lubelog.h"
#include "route/tallowin.h"
#include "route/tallowin_free.h"
#include "route/tallowin_process.h"
#include "core/kbled.h"

#include <fstream>
#include <sstream>
#include <string>

constexpr int64_t POINT = 30;
constexpr int64_t PLENTY = 1000000000000;

class Tallowin : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        db_set_active_path(ROUTE_DB_PATH);
        dbtest::make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        dbtest::exec_sql(ROUTE_DB_PATH,
                         "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
                         "insert into tbl_mast_nodes values (20,'Pump',1,1,1);"
                         "insert into tbl_mast_nodes values (30,'Bearing DE',20,2,1);"
                         "insert into tbl_mast_grease (grease_id, grease_type) values (1, 'Lithium EP2');"
                         "insert into tbl_mast_greasegun (greasegun_id, greasegun_name, amount_of_grease_half_stroke) "
                         "values (1, 'GG-01', 2.0);"
                         "insert into tbl_mast_categorydetail (node_id, soft_id, filter, mixer, recordtime, "
                         "samplerate, sensivity, volume, grease_id, greasegun_id, bearing_id, max_grease_qty, "
                         "max_grease_shot, nb_shot_step1, nb_shot_step2, nb_shot_other_step, churning_time) values "
                         "(30, '0x0222', 219, 2, 1, 8, 40, 30, 1, 1, 6205, 10, 20, 2, 2, 1, 3);");
        dbAccessMode = 0;
        db_neighbours.survey_active = [] { return survey_active; };
        ASSERT_EQ(db_open_shared("test"), 0);
        sim_set_home_free_bytes(PLENTY);
        ASSERT_EQ(headphone_fpgamap(), 0);
        ASSERT_EQ(i2c_fpgamap(), 0);
        ASSERT_EQ(dcadc_fpgamap(), 0);
        ASSERT_EQ(kbled_fpgamap(), 0);
        extsensor_id_reset();
        extdetect_reset();
        ASSERT_TRUE(sim_setting("plug", "2 unctor5"));
        for (int i = 0; i < 3; ++i) {
            board_sleep_us(EXTDETECT_PERIOD_MS * 1000);
            ExternalDetection_MeasureSockets();
        }
        ASSERT_EQ(sensor2_active, 1u);
        ASSERT_EQ(resistor_sensor2.type, SENSOR_TYPE_UNCTOR5);
        survey_active = 1;
        ASSERT_EQ(MeasNode_GetMeasureNode(POINT, &current_measure_node, ROUTE_DB_PATH), 0);
        sensor_settings.static_record_time = 1;
        SimSignal s;
        s.sine_v_rms = 0.005;
        s.sine_hz = 38000;
        sim_signal_set(2, s);
    }
    void TearDown() override
    {
        TallowinMenu_Reset();
        (void)kbled_fpgaunmap();
        (void)dcadc_fpgaunmap();
        (void)i2c_fpgaunmap();
        survey_active = 0;
        tallowin_survey_active = 0;
        dbAccessMode = 0;
        db_neighbours.survey_active = nullptr;
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
    }
    // The test input and its marker.
    void levels(const std::string& lines)
    {
        std::ofstream(board_path(LUBE_TEST_MARKER_FILE)) << "";
        std::ofstream(board_path(LUBE_TEST_INPUT_FILE)) << lines;
    }
    static std::string log_text()
    {
        std::ifstream in(board_path(LUBE_LOG_FILE), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs the timers (pop-ups close) for some virtual seconds.
    static void run_timers(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            board_sleep_us(10000);
            poll_events();
        }
    }
    static std::string dump()
    {
        std::string out;
        for (int i = 1; i < 10; ++i)
            out += dbtest::query_text(ROUTE_DB_PATH,
                                      "select node_id || ' ' || mes_softid || ' ' || mes_rms || ' ' || "
                                      "ifnull(mes_nb_grease_shot, 'null') || ' ' || "
                                      "ifnull(mes_lube_alarm_status, 'null') from "
                                      "tbl_tran_measur_ultrabasic where rowid = " +
                                          std::to_string(i)) +
                "\n";
        return out;
    }
    static long rows(const std::string& where)
    {
        return dbtest::query_int(ROUTE_DB_PATH, "select count(*) from tbl_tran_measur_ultrabasic where " + where);
    }
    TallowinProcess& p = tallowin_process;

    // The initial reading: Enter opens the measurement screen for the
    // assistant, Enter there records, Enter on the results stores M0 with
    // status 5 and comes back to the alarm step.
    void initial_reading()
    {
        ASSERT_EQ(nav.menu, TallowinMenu);
        Gui_HandleBtnEnterDown();  // 0 -> 3: the measurement screen
        ASSERT_EQ(nav.menu, SensorUSMenu);
        ASSERT_EQ(nav.fcalling_menu, static_cast<int32_t>(TallowinMenu));
        ticks(5);  // the read-out finds the level in range
        ASSERT_EQ(sensorus_indicator_state, 2);
        Gui_HandleBtnEnterDown();  // back -> 1: the recording, then its results
        ASSERT_EQ(nav.menu, SensorPeakCresMenu);
        Gui_HandleBtnEnterDown();  // back -> 2: the store
    }
};
