// A route database the PC left damaged: a file that is not a database, or
// one cut short.  The instrument starts, says the database is invalid and
// ends normally at the SIGINT; nothing crashes.
#include "support/instrument_run.h"
#include "support/text.h"
#include "tools/demo_db.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

namespace {

constexpr const char* ROUTE_DB = "/home/dodezazo_qorda_mk2.db";

TEST(BadDatabase, NotADatabaseOrCutShortIsRefusedAndTheRunEndsNormally)
{
    struct Case {
        const char* name;
        bool cut_short;  // else random bytes
    } cases[] = {{"bad_db_random", false}, {"bad_db_cut_short", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(c.name);
        run.prepare_only = true;
        run_instrument(run);
        const std::string file = run.root + ROUTE_DB;
        if (c.cut_short) {
            ASSERT_EQ(demo_db_create(file.c_str()), 0);
            struct stat st {};
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            ASSERT_EQ(truncate(file.c_str(), st.st_size / 2), 0);
        } else {
            std::mt19937 rng(7);
            std::string bytes(5000, '\0');
            for (char& b : bytes)
                b = static_cast<char>(rng());
            write_file(file, bytes);
        }
        run.prepare_only = false;
        run.scenario = key_stroke(1.0, "ENTER") + key_stroke(2.0, "SAVE") + key_stroke(3.0, "ENTER");
        run.until_s = 5;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
        EXPECT_TRUE(has(run.out, "Invalid database version.")) << run.out.substr(0, 3000);
        EXPECT_TRUE(has(run.out, "qordaapp: exiting"));
    }
}

}  // namespace
