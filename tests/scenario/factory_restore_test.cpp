// The raw battery screen's F2 through the whole program: the factory copy
// of the static database, which the simulated board provides as the
// instrument has it, is copied over the static database; a copy that fails
// is shown in the message box, which closes back to the screen.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <sys/stat.h>

namespace {

// From the ultrasound screen: the main menu, System Info, Battery Info,
// Right: the raw battery screen at 3.5 s; F2 at 5 s.
const std::string TO_RAW_BATTERY_F2 = key_stroke(1.0, "ENTER") + key_stroke(1.5, "DOWN") + key_stroke(2.0, "DOWN") +
    key_stroke(2.5, "ENTER") + key_stroke(3.0, "DOWN") + key_stroke(3.5, "RIGHT") + key_stroke(5.0, "F2");
const char* const COPY = "cp /home/static.db.factory /home/static.db";

// The static database changed since it left the factory: F2 puts the
// factory copy back, and the screen stays on show.
TEST(FactoryRestore, F2PutsTheFactoryStaticDatabaseBack)
{
    InstrumentRun run;
    run.root = test_root("factory-restore");
    run.prepare_only = true;
    run_instrument(run);
    run.prepare_only = false;
    write_file(run.root + "/home/static.db", "changed since the factory");
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + TO_RAW_BATTERY_F2;
    run.until_s = 7;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(journal_has(run, std::string("command: ") + COPY + " -> 0")) << run.out;
    EXPECT_FALSE(has(run.out, "Error restoring factory static db")) << run.out;
    const std::string factory = read_file(run.root + "/home/static.db.factory");
    EXPECT_EQ(run_db_text_in(run, "/home/static.db.factory", "pragma integrity_check"), "ok");
    EXPECT_EQ(read_file(run.root + "/home/static.db"), factory);
    // No box: the raw battery screen's cell outlines stay on show.
    const std::array<uint8_t, 1024> last = mirror_picture_before_farewell(mirror);
    EXPECT_EQ(picture_dark_pixels(last, 32, 22, 32, 56), 35);
    EXPECT_EQ(picture_dark_pixels(last, 98, 22, 98, 56), 35);
}

// The static database cannot be written (a folder stands in its place):
// the copy fails, the message box says so and stays until a key, Enter
// closes it back to the raw battery screen; the factory copy is untouched.
TEST(FactoryRestore, AFailedRestoreIsShownAndClosesBackToTheScreen)
{
    for (double until_s : {7.0, 9.0}) {
        SCOPED_TRACE(until_s);
        InstrumentRun run;
        run.root = test_root("factory-restore-failed-" + std::to_string(static_cast<int>(until_s)));
        run.prepare_only = true;
        run_instrument(run);
        run.prepare_only = false;
        ASSERT_EQ(mkdir((run.root + "/home/static.db").c_str(), 0755), 0);
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\n" + TO_RAW_BATTERY_F2 + key_stroke(8.0, "ENTER");
        run.until_s = until_s;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(journal_has(run, std::string("command: ") + COPY + " -> 256")) << run.out;
        EXPECT_TRUE(has(run.out, "RawBattery_HandleBtnFunction2: Error restoring factory static db (256).\n"));
        EXPECT_EQ(run_db_text_in(run, "/home/static.db.factory", "pragma integrity_check"), "ok");
        const std::array<uint8_t, 1024> last = mirror_picture_before_farewell(mirror);
        if (until_s < 8) {
            EXPECT_EQ(golden_compare("raw_battery_restore_failed", last), "");
        } else {
            EXPECT_EQ(picture_dark_pixels(last, 32, 22, 32, 56), 35);
            EXPECT_EQ(picture_dark_pixels(last, 98, 22, 98, 56), 35);
        }
    }
}

}  // namespace
