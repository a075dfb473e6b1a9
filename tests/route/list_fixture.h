// list_fixture.h: the list screens of the route work on the navigation
// frame (keypad and timers on virtual time, the engine on the design data)
// with a real route database under "/home/dodezazo_qorda_mk2.db", the clock
// and the analog front end open, as after start-up.
#pragma once

#include "core/rtc.h"
#include "db/db_fixture.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dds.h"
#include "gui/frame_fixture.h"
#include "route/userlist.h"

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

class ListScreenTest : public FrameTest {
protected:
    const char* db = ROUTE_DB_PATH;

    void SetUp() override
    {
        FrameTest::SetUp();
        gui_first_screen = UserList_Logon;  // the main loop starts with the logon
        setenv("TZ", "UTC", 1);
        tzset();
        dbtest::logged_errors.clear();
        db_neighbours.log_error = dbtest::log_error_capture;
        dbAccessMode = 0;
        db_set_active_path(ROUTE_DB_PATH);
        dbtest::make_db(db, SQL_ROUTE_TABLES);
        ASSERT_EQ(db_open_shared("test"), 0);
        printed([] {
            ASSERT_EQ(rtc_open(), 0);
            ASSERT_EQ(acadc_fpgamap(), 0);
            ASSERT_EQ(dds_fpgamap(), 0);
            ASSERT_EQ(analogcontrol_fpgamap(), 0);
        });
        sim_rtc_set(clock_at_start);
    }
    void TearDown() override
    {
        gui_first_screen = nullptr;
        (void)analogcontrol_fpgaunmap();
        (void)dds_close();
        (void)acadc_close();
        (void)rtc_close();
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
        db_neighbours.log_error = nullptr;
    }

    static constexpr time_t clock_at_start = 1765800000;  // 2025-12-15 12:00:00 UTC

    // A fresh route database in place of the test's one.
    void rebuild()
    {
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        ASSERT_EQ(remove(board_path(db).c_str()), 0);
        dbtest::make_db(db, SQL_ROUTE_TABLES);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
    void sql(const std::string& text) { dbtest::exec_sql(db, text); }
    std::string text_of(const std::string& query) { return dbtest::query_text(db, query); }
    long int_of(const std::string& query) { return dbtest::query_int(db, query); }

    void variant(const std::string& flags)
    {
        write_file(board_path("/uboot/qordavariant"), flags);
        load_device_variant();
    }
    // One more run of the main loop in the same test; the times of the
    // scenario's lines count from now.
    std::string keys(const std::string& scenario)
    {
        const double now = static_cast<double>(board_monotonic_us()) / 1e6;
        std::istringstream in(scenario);
        std::string line, shifted;
        while (std::getline(in, line)) {
            char* end = nullptr;
            const double at = strtod(line.c_str(), &end);
            if (end != line.c_str() && *end == ' ') {
                char stamp[32];
                snprintf(stamp, sizeof stamp, "%.6f", now + at);
                line = stamp + std::string(end);
            }
            shifted += line + "\n";
        }
        exit_flag = 0;
        return run(shifted);
    }
};
