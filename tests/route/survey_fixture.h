// survey_fixture.h: survey mode on the navigation frame with a small route
// database of survey lists, the signal chain and the EEPROM open as after
// start-up, and the database's clock the simulated board's.
//
// The plant: root 1 "Plant", 10 "Hall" (key 1), 11 "Pump" (key 1) and the
// points below 11; lists and lines are added by each test.
#pragma once

#include "core/eeprom.h"
#include "core/localtime.h"
#include "core/sensorparams.h"
#include "db/deviceinfo.h"
#include "drivers/iir.h"
#include "drivers/rms.h"
#include "state/channels.h"
#include "route/list_fixture.h"
#include "route/survey.h"
#include "state/surveystate.h"

#include <string>

// The settings row of a test point.
struct PointSettings {
    int recordtime = 3;
    int mixer = 1;
    int filter = 2;
    int samplerate = 8;
    int sensivity = 44;
    int volume = 35;
    // Interval length and, below it, the unit. A length of 2 in unit 3 (30 days) makes a point due
    // once its last measurement is more than 60 days old; length 0 makes it due only while it has
    // none.
    int interval = 1;
    int interval_type = 2;
    // Pasted into the insert without quotes, so the default becomes an SQL NULL and a number is
    // given as its digits.
    const char* emissivity = "NULL";
};

// A test adds its points, lists and lines first and calls start() last, since the survey is built
// from the rows present then.
class SurveyFixture : public ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        gui_first_screen = nullptr;
        // Cleared again in TearDown, so the hook does not outlast the test.
        db_neighbours.time_stamp_text = [](char* buffer, size_t size) { (void)GetTimeStampString(buffer, size); };
        printed([] {
            rms_set_reference_voltage(5.0f);
            ASSERT_EQ(rms_fpgamap(), 0);
            ASSERT_EQ(open_eeprom(), 0);
            // Saved to the EEPROM as well, because ending a survey brings back the EEPROM's
            // settings in place of the point's.
            load_factory_sensor_parameters();
            (void)save_sensor_parameters();
        });
        pcInformation.sqlite = 17;  // survey lists of six columns
        // Both sockets start empty; a test that needs a sensor fills in the struct and sets its
        // active flag itself.
        resistor_sensor2 = ResistorSensor{};
        resistor_sensor3 = ResistorSensor{};
        sensor2_active = sensor3_active = 0;
        nav.menu = MainMenu;
        sql("insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
            "insert into tbl_mast_nodes values (10,'Hall',1,1,1);"
            "insert into tbl_mast_nodes values (11,'Pump',10,1,1);");
    }
    void TearDown() override
    {
        db_neighbours.time_stamp_text = nullptr;
        pcInformation = PcInformation{};
        (void)close_eeprom();
        (void)rms_fpgaunmap();
        ListScreenTest::TearDown();
    }

    // A point under 11 with its settings row.
    void point(int id, const char* name, const char* softid, const PointSettings& p = {})
    {
        const std::string n = std::to_string(id);
        // The id doubles as node_order, so points sort by id below node 11; the 2 is the key of a
        // point. The name is not escaped and must hold no single quote.
        sql("insert into tbl_mast_nodes values (" + n + ",'" + name + "',11,2," + n + ");");
        sql("insert into tbl_mast_categorydetail (node_id, cat_intervel, intervel_type, soft_id, emissivity, filter, "
            "mixer, recordtime, samplerate, sensivity, volume) values (" +
            n + "," + std::to_string(p.interval) + "," + std::to_string(p.interval_type) + ",'" + softid + "'," +
            p.emissivity + "," + std::to_string(p.filter) + "," + std::to_string(p.mixer) + "," +
            std::to_string(p.recordtime) + "," + std::to_string(p.samplerate) + "," + std::to_string(p.sensivity) +
            "," + std::to_string(p.volume) + ");");
    }
    void list(int id, const char* name, int order)
    {
        sql("insert into tbl_mast_lists values (" + std::to_string(id) + ",'" + name + "',0," + std::to_string(order) +
            ",0,0);");
    }
    void line(int ln_id, int lst_id, int node, int order)
    {
        sql("insert into tbl_mast_listnodes values (" + std::to_string(ln_id) + "," + std::to_string(lst_id) + "," +
            std::to_string(node) + "," + std::to_string(order) + ");");
    }
    // A basic ultrasound measurement of the point, days before the clock.
    void measured(int node, double days_ago)
    {
        char when[32];
        // Counted back from the simulated clock, so a point's age does not depend on the host's
        // date: 59 days is 5,097,600 seconds.
        const time_t t = clock_at_start - static_cast<time_t>(days_ago * 86400);
        struct tm tm {};
        gmtime_r(&t, &tm);
        strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        // The kind is 0x020A whatever the point's own soft_id.
        sql("insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
            "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
            "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (" +
            std::to_string(node) + ", 0, '0x020A', 20.0, 25.0, 40.0, 3, 38400, 1, '" + when +
            "', 0, 0, null, '2025-06-01 00:00:00', 25.0, 0, 0);");
    }
    void start(int list_id, int conditional)
    {
        // Set before the call, as Survey_CreateMenu takes no list id; conditional 1 keeps only the
        // due points.
        survey_state.survey_list_id = list_id;
        printed([&] { Survey_CreateMenu(conditional); });
    }
    template <typename F>
    std::string quiet(F f)
    {
        return printed(f);
    }
    static std::string description_line(int16_t n)
    {
        // Fills GuiVar_SurveyItemLine with line n, counted from 0; the returned string is a copy,
        // so a later call leaves it unchanged.
        ScrollSurveyItemLineStrings(n);
        return GuiVar_SurveyItemLine;
    }
};
