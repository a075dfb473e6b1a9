// A key during the automatic power-down warning brings back the screen the
// warning covered, as it was and with its state, and the key then acts on
// it: the whole program on the simulated board with the demo route
// database.  The warning comes ten minutes (the default setting) after the
// last key.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Picture = std::array<uint8_t, 1024>;

std::string key(double t, const std::string& name) { return key_stroke(t, name); }

constexpr double WARNING_AFTER_S = 600;

struct WarningRun {
    InstrumentRun run;
    std::vector<Picture> pictures;
};

// Runs keys_before, waits for the warning, presses cancel during it and
// then the keys of after (their times counted from the warning).
WarningRun run_over_warning(const std::string& name, const std::string& keys_before, double last_key_s,
                            const std::string& cancel, const std::string& after)
{
    WarningRun r;
    r.run.root = test_root(name);
    r.run.demo = true;
    const std::string mirror = r.run.root + "/mirror.bin";
    const double warning = last_key_s + WARNING_AFTER_S;
    std::string keys = keys_before + key(warning + 2, cancel);
    r.run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 36 39000\n" + keys + after;
    r.run.until_s = warning + 8;
    run_instrument(r.run);
    r.pictures = mirror_pictures(mirror);
    return r;
}

// The place of the warning's picture among the run's pictures, with one
// before and one after it (0 where there is none such).
size_t warning_at(const WarningRun& r)
{
    Picture warning{};
    if (!golden_image("powerdown_warning", &warning))
        return 0;
    size_t at = 0;
    while (at < r.pictures.size() && r.pictures[at] != warning)
        ++at;
    return at > 0 && at + 1 < r.pictures.size() ? at : 0;
}

// The picture before the warning equals the first one after it.
void expect_screen_back(const WarningRun& r)
{
    const size_t at = warning_at(r);
    ASSERT_GT(at, 0u) << "no warning shown between two pictures";
    EXPECT_TRUE(r.pictures[at - 1] == r.pictures[at + 1]) << "picture " << at + 1 << " differs from " << at - 1;
}

// The main menu of the ultrasound screen, then the route tree from its
// line 3, for browsing.
std::string logon_and_tree()
{
    return key(2.9, "ENTER") + key(5.0, "ENTER") + key(6.0, "DOWN") + key(6.2, "DOWN") + key(6.4, "DOWN") +
        key(7.0, "ENTER");
}

// Boiler house, Feed pump P-101, Motor DE bearing, its first point.
std::string to_first_point(double t)
{
    return key(t, "RIGHT") + key(t + 1, "DOWN") + key(t + 2, "RIGHT") + key(t + 3, "DOWN") + key(t + 4, "RIGHT") +
        key(t + 5, "DOWN");
}

TEST(PowerDownReturn, TheSignalMenuComesBackWithItsActiveLine)
{
    // F2 opens the signal menu over the ultrasound screen, Down makes the
    // variable mixer's line active; Left during the warning does nothing
    // on a text menu.
    WarningRun r = run_over_warning("pd-menu", key(2.9, "ENTER") + key(5.0, "F2") + key(6.0, "DOWN"), 6.1, "LEFT", "");
    EXPECT_EQ(r.run.status, 0);
    ASSERT_GE(r.pictures.size(), 4u);
    // The warning is the picture before the restored menu and the farewell.
    EXPECT_EQ(golden_compare("powerdown_warning", r.pictures[r.pictures.size() - 3]), "");
    expect_screen_back(r);
    EXPECT_FALSE(has(r.run.out, "IN: IconMenu_CreateMenu(Menu_type: 1"));  // not the main menu
}

TEST(PowerDownReturn, AKeyThatLeavesTheScreenSendsOnlyTheScreenItOpens)
{
    // Enter during the warning acts on the ultrasound screen it covered,
    // which opens the main menu: the panel goes from the warning straight
    // to the menu, without the ultrasound screen drawn again in between.
    WarningRun r = run_over_warning("pd-leave", key(2.9, "ENTER"), 3.0, "ENTER", "");
    EXPECT_EQ(r.run.status, 0);
    EXPECT_TRUE(has(r.run.out, "IN: IconMenu_CreateMenu(Menu_type: 1")) << r.run.out;
    const size_t at = warning_at(r);
    ASSERT_GT(at, 0u) << "no warning shown between two pictures";
    ASSERT_LT(at + 2, r.pictures.size());
    EXPECT_FALSE(r.pictures[at + 1] == r.pictures[at - 1]) << "the ultrasound screen was sent again";
    // The menu stays until the farewell.
    EXPECT_TRUE(r.pictures[at + 1] == r.pictures[r.pictures.size() - 2]);
}

TEST(PowerDownReturn, TheLogonListComesBackAndTheOperatorLogsOn)
{
    // Two lines down: the third operator, who is not the latest in the
    // logbook; Left during the warning, then Enter logs on.
    const double warning = 2.2 + WARNING_AFTER_S;
    WarningRun r =
        run_over_warning("pd-logon", key(2.0, "DOWN") + key(2.1, "DOWN"), 2.2, "LEFT", key(warning + 4, "ENTER"));
    EXPECT_EQ(r.run.status, 0);
    expect_screen_back(r);
    EXPECT_EQ(run_db_text(r.run, "select count(*) from tbl_mast_logbook;"), "3");
    EXPECT_EQ(run_db_text(r.run, "select op_id from tbl_mast_logbook order by rowid desc limit 1;"), "3");
}

TEST(PowerDownReturn, TheRouteTreeComesBackWithTheMeasurementWaitingForItsPoint)
{
    // Measure and Save: the tree opens to choose the point; on its way to
    // Motor DE bearing the warning comes; F2 does nothing on the tree, then
    // Enter stores under the bearing's ultrasound point (node 101).
    const std::string keys = key(2.9, "ENTER") + key(6.0, "MEASURE") + key(7.0, "SAVE") + key(9.0, "RIGHT") +
        key(10.0, "DOWN") + key(11.0, "RIGHT") + key(12.0, "DOWN");
    const double warning = 12.1 + WARNING_AFTER_S;
    WarningRun r = run_over_warning("pd-tree", keys, 12.1, "F2", key(warning + 4, "ENTER"));
    EXPECT_EQ(r.run.status, 0);
    expect_screen_back(r);
    EXPECT_TRUE(has(r.run.out, "insert measurement connected to NodeID 101")) << r.run.out;
    EXPECT_EQ(run_db_text(r.run, "select node_id from tbl_tran_measur_ultrabasic order by mes_id desc limit 1;"),
              "101");
}

TEST(PowerDownReturn, TheMeasurementListComesBackAtItsActiveLine)
{
    // The list of the bearing's first point, its second line active; Save
    // does nothing on the list, then Enter opens the detail of that line.
    const std::string keys = logon_and_tree() + to_first_point(9.0) + key(15.0, "RIGHT") + key(16.0, "DOWN");
    WarningRun r = run_over_warning("pd-list", keys, 16.1, "SAVE", "");
    EXPECT_EQ(r.run.status, 0);
    expect_screen_back(r);
    EXPECT_TRUE(has(r.run.out, "Gui_HandleBtnSaveDown: unhandled menu Save D case 61 for KBDOWN_MEMSAVE\n"));
}

}  // namespace
