// hatch_fixture.h: the hatch test's screens on the navigation frame (keypad
// and timers on virtual time, the engine on the design data, the clock and
// the analog front end open) with a real hatch test database under
// "/home/brisel.db" made from tools/sql/brisel_tables.sql with the two
// survey columns the mode switch adds, the shared connection on it and the
// mode on, as after the switch.
#pragma once

#include "core/userparams.h"
#include "db/brisel_measurement.h"
#include "db/brisel_operator.h"
#include "db/brisel_survey.h"
#include "display/font.h"
#include "display/guilib.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "state/briselstate.h"
#include "hatch/briselview.h"
#include "route/list_fixture.h"
#include "support/golden.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

class HatchScreenTest : public ListScreenTest {
protected:
    const char* hdb = BRISEL_DB_PATH;
    uint8_t keep_style = 1;

    void SetUp() override
    {
        ListScreenTest::SetUp();
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        dbtest::make_db(hdb, SQL_BRISEL_TABLES);
        hsql("alter table tbl_survey add column datetimeEnd DATETIME; alter table tbl_survey add column uid TEXT;");
        db_set_active_path(hdb);
        ASSERT_EQ(db_open_shared("test"), 0);
        variant("hatch_test\n");
        keep_style = user_menu_style;
        user_menu_style = 1;
        Brisel_mode_var = 1;
    }
    void TearDown() override
    {
        user_menu_style = keep_style;
        BriselState_Reset();
        ListScreenTest::TearDown();
    }
    void hsql(const std::string& text) { dbtest::exec_sql(hdb, text); }
    long hint(const std::string& query) { return dbtest::query_int(hdb, query); }
    std::string htext(const std::string& query) { return dbtest::query_text(hdb, query); }

    void survey_row(const std::string& immo, int ended, const std::string& when = "2025-12-10 09:30:00")
    {
        hsql("insert into tbl_survey (immo, operatorId, functionalTestBegin, functionalTestEnd, spare1, spare2, "
             "datetime, active, vesselName, portname) values ('" +
             immo + "', 1, 1, " + std::to_string(ended) + ", 0, 0, '" + when + "', 1, 'VESSEL', 'PORT');");
    }
    void panel_row(int survey, int hold, int hatch, int panels, int volume, const std::string& when)
    {
        hsql("insert into tbl_panelinfo (surveyId, nrOfHatch, nrOfSubHatch, nrOfHold, nrOfPanels, spare1, spare2, "
             "datetime, active) values (" +
             std::to_string(survey) + ", " + std::to_string(hatch) + ", 0, " + std::to_string(hold) + ", " +
             std::to_string(panels) + ", 1, " + std::to_string(volume) + ", '" + when + "', 1);");
    }
    void measurement_row(int survey, int hold, int hatch, int type, double maxrms)
    {
        hsql("insert into tbl_measurement (surveyId, x_coordinate, y_coordinate, hold, hatch, subhatch, maxrms, rms, "
             "amplification, filter, mixer, sensorNr, spare1, spare2, type, comment, datetime, active, "
             "x2_coordinate, y2_coordinate, equipCalDate, sensorCalDate) values (" +
             std::to_string(survey) + ", 0, 0, " + std::to_string(hold) + ", " + std::to_string(hatch) + ", 0, " +
             std::to_string(maxrms) + ", 80.0, 10, 2, 1, 1, 0, 0, " + std::to_string(type) +
             ", ' ', '2025-12-10 10:00:00', 1, -1, -1, '2025-06-01 00:00:00', '2025-06-01 00:00:00');");
    }
    // A database refusal at the seam: every write of that kind to the table
    // fails.
    void refuse(const char* what, const char* table)
    {
        hsql(std::string("create trigger refuse_") + what + "_" + table + " before " + what + " on " + table +
             " begin select raise(abort, 'refused'); end;");
    }

    static std::array<uint8_t, 1024> image()
    {
        std::array<uint8_t, 1024> a{};
        std::copy(std::begin(GuiDisplayBuffer), std::end(GuiDisplayBuffer), a.begin());
        return a;
    }

    // The position as the form leaves it: hold 2, hatch 3, four panels.
    void set_position(int survey = 1)
    {
        current_brisel_survey.id = survey;
        current_brisel_panelinfo = BriselPanelInfoItem{};
        current_brisel_panelinfo.surveyId = survey;
        current_brisel_panelinfo.nrOfHold = brisel_hold_nr = 2;
        current_brisel_panelinfo.nrOfHatch = brisel_hatch_nr = 3;
        current_brisel_panelinfo.nrOfSubHatch = brisel_subhatch_nr = 0;
        current_brisel_panelinfo.nrOfPanels = brisel_panel_nr = 4;
    }
    BriselMeasurementItem reading(float maxrms)
    {
        BriselMeasurementItem m{};
        m.maxrms = maxrms;
        m.rms = maxrms - 2.0f;
        m.amplification = 10;
        m.datetime = clock_at_start;
        return m;
    }
    // The first n lines of the survey overview.
    std::string shown_lines(int n)
    {
        std::string all;
        for (int i = 0; i < n; ++i) {
            ScrollBriselViewSurveyTreeLineStrings(static_cast<int16_t>(i));
            all += std::string(GuiVar_ListLine) + "\n";
        }
        return all;
    }
    // True when the status line's left band shows exactly text; the display
    // is left as it was.
    static bool band_shows(const std::string& text)
    {
        auto box = [] {
            std::string s;
            for (int y = 0; y <= 7; ++y)
                for (int x = 0; x <= 75; ++x)
                    s += panel_pixel(image(), x, y) ? '#' : '.';
            return s;
        };
        const std::string shown = box();
        const std::array<uint8_t, 1024> keep = image();
        GuiLib_FillArea(0, 0, 75, 7, 0);
        GuiLib_PutText({.x = 0, .y = 6, .font = 3}, text.c_str());
        const bool same = box() == shown;
        std::copy(keep.begin(), keep.end(), std::begin(GuiDisplayBuffer));
        return same;
    }
};

// The same with the keys through the main loop, without a first screen.
class HatchKeyTest : public HatchScreenTest {
protected:
    static void no_first_screen() {}
    void SetUp() override
    {
        HatchScreenTest::SetUp();
        gui_first_screen = no_first_screen;
    }
    void TearDown() override
    {
        gui_first_screen = nullptr;
        HatchScreenTest::TearDown();
    }
    // The keys one after another, 0.2 s apart, then SIGINT.
    std::string press(const std::vector<std::string>& names)
    {
        std::string s;
        double t = 0.1;
        for (const std::string& k : names) {
            s += key_stroke(t, k);
            t += 0.2;
        }
        s += std::to_string(t + 0.2) + " signal INT\n";
        return keys(s);
    }
};
