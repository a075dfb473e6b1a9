// A planned survey walked on the simulated board with the demo route
// database, the whole program from the logon: the main menu's "Planned
// Survey" opens the chooser, its "Full round" the survey; each point opens
// its measurement screen set up with the point's own settings, each save
// stores under that point and the survey steps on by itself; the alarm of
// the first point asks its question; a point whose sensor is not there gets
// the box with the sensor's name; past the last point stands the end of
// the survey, and Enter there leads back to the chooser with the sensor
// settings of the EEPROM again: F1 there, the main menu's first line and
// F3 show the settings page of the screen underneath with their record
// time.  README's "Walking a survey" gives the same keys.
#include "board/sim/sim.h"
#include "drivers/dds.h"
#include "drivers/iir.h"
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each step of the walk is one key stroke (a release, the press, its
// release) after the wait the step before needs.
struct Step {
    const char* key;
    double wait;  // seconds after the stroke
};

// From the logon: the first operator, F1 and Enter the main menu, four
// lines down "Planned Survey", Enter the chooser, two lines down "Full
// round", Enter its first point.
const Step to_the_survey[] = {
    {"ENTER", 1.0}, {"F1", 0.2},    {"ENTER", 0.2}, {"DOWN", 0.2}, {"DOWN", 0.2},  {"DOWN", 0.2},
    {"DOWN", 0.9},  {"ENTER", 0.5}, {"DOWN", 0.2},  {"DOWN", 0.3}, {"ENTER", 1.5},
};

// The walk through the ten points of "Full round".
const Step the_walk[] = {
    // 111, the internal sensor free-running: freeze, save, the alarm's
    // question (45 dBuV above its Alert at 40), no: the next point.
    {"ENTER", 2},
    {"MEASURE", 1},
    {"SAVE", 1},
    {"ENTER", 3},
    // 102, timed with mixer 1: its 10 s recording, save; the free-running
    // companion of the timed row asks the same question.
    {"ENTER", 2},
    {"MEASURE", 13},
    {"SAVE", 1},
    {"ENTER", 3},
    // 113, timed with mixer 0: passed over.
    {"RIGHT", 1},
    // 107 temperature, 108 speed, 109 the Sonvek52 on socket 2.
    {"ENTER", 2},
    {"MEASURE", 1},
    {"SAVE", 3},
    {"ENTER", 2},
    {"MEASURE", 1},
    {"SAVE", 3},
    {"ENTER", 2},
    {"MEASURE", 1},
    {"SAVE", 3},
    // 110 humidity on socket 3, once it has read.
    {"ENTER", 5},
    {"MEASURE", 3},
    {"SAVE", 3},
    // 114 mass flow: no such sensor on a socket; the box, closed by Enter.
    {"ENTER", 2},
    {"ENTER", 2},
    // 104 and 105 passed over, then the end of the survey; Enter leaves it.
    {"RIGHT", 1},
    {"RIGHT", 1},
    {"RIGHT", 2},
    {"ENTER", 2},
    // F1 back to the main menu on "Planned Survey", up to "Return": the
    // Sonvek52's screen, F3 its settings page.
    {"F1", 1},
    {"UP", 0.2},
    {"UP", 0.2},
    {"UP", 0.2},
    {"UP", 0.5},
    {"ENTER", 2},
    {"F3", 2},
};

// The steps of the walk that the checks below look at.
constexpr size_t ENTER_111 = 0, MEASURE_111 = 1, ENTER_102 = 4, MEASURE_102 = 5, ENTER_109 = 15, MEASURE_109 = 16;

// The key records; at[i] the time of the walk's step i.
std::string strokes(double* t, std::vector<double>* at)
{
    std::string keys;
    auto add = [&](const Step& s) {
        keys += key_stroke(*t, s.key);
        *t += 0.1 + s.wait;
    };
    for (const Step& s : to_the_survey)
        add(s);
    for (const Step& s : the_walk) {
        at->push_back(*t + 0.05);  // the press
        add(s);
    }
    return keys;
}

// The board's journal line of the filter memory after filter id's load,
// from the filter driver on the simulated board in this process.
std::string filter_memory(iir_filter_id id)
{
    sim_reset();
    if (iir_fpgamap() != 0)
        return "no filter memory";
    (void)iir_load_coefficients(id);
    std::string line = "iir memory";
    for (unsigned a = 0; a < 24; ++a) {
        char word[8];
        snprintf(word, sizeof word, " %04x", static_cast<unsigned>(static_cast<uint16_t>(sim_iir_coefficient(a))));
        line += word;
    }
    (void)iir_fpgaunmap();
    return line;
}

// The last journal event starting with what between from and to seconds
// ("" for none).
std::string last_event(const InstrumentRun& run, const std::string& what, double from, double to)
{
    std::string last;
    for (const std::string& l : run.journal) {
        const double t = atof(l.c_str());
        const size_t space = l.find(' ');
        if (t < from || t > to || space == std::string::npos)
            continue;
        const std::string event = l.substr(space + 1);
        if (event.compare(0, what.size(), what) == 0)
            last = event;
    }
    return last;
}

// The first picture of a survey point fully drawn: the survey's bar, its
// position at the top right and a "#" mark.
bool survey_point_drawn(const std::array<uint8_t, 1024>& p, const std::array<uint8_t, 1024>& bar)
{
    for (int x = 0; x < 128; ++x)
        for (int y = 49; y < 64; ++y)
            if (panel_pixel(p, x, y) != panel_pixel(bar, x, y))
                return false;
    return picture_dark_pixels(p, 100, 0, 127, 7) > 0 && picture_dark_pixels(p, 2, 37, 7, 45) > 0;
}

TEST(SurveyWalk, APlannedSurveyOfTheDemoDatabaseFromItsFirstPointToTheChooser)
{
    InstrumentRun run;
    run.root = test_root("survey-walk");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    // The demo database made by a first start, its three ultrasound points
    // of the walk then given volumes of their own (the demo's are all 30,
    // the default).
    run.until_s = 1;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string file = run.root + "/home/dodezazo_qorda_mk2.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "update tbl_mast_categorydetail set volume = 40 where node_id = 111;"
                           "update tbl_mast_categorydetail set volume = 35 where node_id = 102;"
                           "update tbl_mast_categorydetail set volume = 45 where node_id = 109;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    double t = 3.0;
    std::vector<double> at;
    const std::string keys = strokes(&t, &at);
    const std::vector<std::string> settings = {"signal 1 dbuv 45 39000", "signal 2 dbuv 30 39000", "plug 2 sonvek52",
                                               "plug 3 humidity", "ir_temperature 47"};
    run.scenario = "lcd_mirror_file " + mirror + "\n";
    const std::string readme = read_file(std::string(QORDA_SOURCE_DIR) + "/README.md");
    for (const std::string& line : settings) {
        run.scenario += line + "\n";
        EXPECT_TRUE(has(readme, "    " + line + "\n")) << "README lacks " << line;
    }
    run.scenario += keys;
    run.until_s = t + 2;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(run.out, "found 3 survey lists.\n"));

    // Each point's row under the point, with the point's amplification (50)
    // and record time (0 becomes 1 in a survey; 10 s for the timed point).
    const std::string since = " and mes_datetime > '2026-01-01 00:00:00'";  // after the demo's own
    EXPECT_EQ(run_db_text(run,
                          "select mes_sensivity || '/' || mes_recordtime || '/' || mes_softid from "
                          "tbl_tran_measur_ultrabasic where node_id = 111" +
                              since),
              "50.0/1/0x020A");
    EXPECT_EQ(run_db_text(run,
                          "select mes_sensivity || '/' || mes_recordtime || '/' || mes_softid from "
                          "tbl_tran_measur_ultraextended where node_id = 102" +
                              since),
              "50.0/10/0x030A");
    EXPECT_EQ(run_db_text(run,
                          "select mes_sensivity || '/' || mes_softid from tbl_tran_measur_ultrabasic where "
                          "node_id = 109" +
                              since),
              "50.0/0x0201");
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_tempbasic where node_id = 107" + since), "1");
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_rpmbasic where node_id = 108" + since), "1");
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_humiditybasic where node_id = 110" + since), "1");
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_ultraextended where node_id = 113" + since), "0");
    // Each ultrasound point set the chain up as its settings say before
    // its measurement: the filter memory (settings 3 and 2: filters 219
    // and 218), the headphone word of its volume (575 - volume) and the
    // digital mixer selected at 38460 Hz (its mixer 1; this board has only
    // the digital one, stored as mixer 0).
    struct PointSetUp {
        size_t enter, measure;
        int node;
        iir_filter_id filter;
        const char* headphone;
        const char* table;
    } points[] = {
        {ENTER_111, MEASURE_111, 111, 219, "headphone word 0x0217", "tbl_tran_measur_ultrabasic"},
        {ENTER_102, MEASURE_102, 102, 219, "headphone word 0x021c", "tbl_tran_measur_ultraextended"},
        {ENTER_109, MEASURE_109, 109, 218, "headphone word 0x0212", "tbl_tran_measur_ultrabasic"},
    };
    char tuning[48];
    snprintf(tuning, sizeof tuning, "dds word 0x%x", dds_tuning_value(38460));
    for (const PointSetUp& p : points) {
        SCOPED_TRACE(p.node);
        const double from = at[p.enter], to = at[p.measure];
        EXPECT_EQ(last_event(run, "iir memory", 0, to), filter_memory(p.filter));
        EXPECT_EQ(last_event(run, "headphone word", from, to), p.headphone);
        EXPECT_EQ(last_event(run, "mixer select", from, to), "mixer select 0");
        EXPECT_EQ(last_event(run, "dds word", from, to), std::string(tuning) + " control 0x0");
        EXPECT_EQ(run_db_text(run,
                              std::string("select mes_filter || '/' || mes_mixer from ") + p.table +
                                  " where node_id = " + std::to_string(p.node) + since),
                  std::to_string(p.filter) + "/0");
    }
    // The Sonvek52's filter was loaded for its own point.
    EXPECT_EQ(last_event(run, "iir memory", at[ENTER_109], at[MEASURE_109]), filter_memory(218));
    // The alarm lit the key LED blue (Alert) while its question was on show:
    // the point's alarm, its threshold and the question of a narrative.
    EXPECT_TRUE(journal_has(run, "led blue"));
    // The stores stepped the survey on: the survey screen came back after
    // each of them.
    EXPECT_GE(count_of(run.out, "Back to menu/smenu : 28,"), 6) << run.out;
    // The end of the survey, then the chooser again with the settings of
    // the EEPROM.
    EXPECT_TRUE(has(run.out, "input menu 28 \n"));
    EXPECT_FALSE(has(run.out, "could not reload the sensor settings"));

    std::vector<std::array<uint8_t, 1024>> shown = mirror_pictures(mirror);
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    std::array<uint8_t, 1024> end{}, bar{};
    ASSERT_TRUE(golden_image("survey_end", &end));
    ASSERT_TRUE(golden_image("survey_point", &bar));
    EXPECT_NE(std::find(shown.begin(), shown.end(), end), shown.end());
    std::array<uint8_t, 1024> question{};
    ASSERT_TRUE(golden_image("survey_walk_alarm_question", &question));
    EXPECT_NE(std::find(shown.begin(), shown.end(), question), shown.end());
    auto first = std::find_if(shown.begin(), shown.end(), [&](const auto& p) { return survey_point_drawn(p, bar); });
    ASSERT_NE(first, shown.end());
    EXPECT_EQ(golden_compare("survey_walk_first_point", *first), "");
    // After the end the chooser; the last picture before the farewell, the
    // settings page, shows the EEPROM's record time (0 s), not the 1 s of
    // the survey's last ultrasound point.
    auto after_end = std::find(shown.begin(), shown.end(), end);
    ASSERT_NE(after_end, shown.end());
    ASSERT_GE(shown.end() - after_end, 2);
    EXPECT_GT(picture_dark_pixels(after_end[1], 0, 12, 127, 63), 0);
    EXPECT_EQ(golden_compare("survey_walk_settings_after_end", shown[shown.size() - 2]), "");
}

// The storage lent to the PC while the survey stands on its first point,
// and the PC puts the first two points of "Full round" (111, then 102) the
// other way round: given back, Right goes to the second point of the list
// as the PC left it, 111, and the measurement taken there is 111's.  The
// program runs on real time, so that this test (the PC) writes the file
// while it is lent.
TEST(SurveyWalk, APointAfterThePcHasReorderedTheListIsTheOneThePcPutThere)
{
    InstrumentRun run;
    run.root = test_root("survey-reordered-while-lent");
    run.demo = true;
    run.real_time = true;
    double t = 3.0;
    std::string keys;
    for (const Step& s : to_the_survey) {
        keys += key_stroke(t, s.key);
        t += 0.1 + s.wait;
    }
    const double lent = t + 0.5, returned = lent + 1.5;
    char lending[80];
    snprintf(lending, sizeof lending, "%.2f signal USR2\n%.2f signal USR1\n", lent, returned);
    t = returned + 1.0;
    const double right = t;
    keys += key_stroke(right, "RIGHT");
    keys += key_stroke(right + 1.0, "ENTER");
    keys += key_stroke(right + 3.0, "MEASURE");
    keys += key_stroke(right + 4.0, "SAVE");
    run.scenario = std::string("signal 1 dbuv 30 39000\n") + lending + keys;
    run.until_s = right + 6.0;
    const std::string db_file = run.root + "/home/dodezazo_qorda_mk2.db";
    bool reordered = false;
    run.while_running = [&](const std::string& out_path) {
        if (!wait_for(out_path, "", "USB ON\n", 20))
            return;
        sqlite3* pc = nullptr;
        if (sqlite3_open(db_file.c_str(), &pc) == SQLITE_OK)
            reordered = sqlite3_exec(pc,
                                     "update tbl_mast_listnodes set ln_order = 2 where ln_id = 7;"
                                     "update tbl_mast_listnodes set ln_order = 1 where ln_id = 8;",
                                     nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(pc);
    };
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(reordered);
    ASSERT_TRUE(has(run.out, "USB OFF\n")) << run.out;
    const std::string since = " and mes_datetime > '2026-01-01 00:00:00'";  // after the demo's own
    EXPECT_EQ(run_db_text(run, "select mes_softid from tbl_tran_measur_ultrabasic where node_id = 111" + since),
              "0x020A");
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_ultraextended where node_id = 102" + since), "0");
}

// Mass flow is measured on socket 2 only: a mass-flow point with the
// sensor on socket 3 holds the socket's picture of a sensor it does not
// measure, as the free screens do, until the sensor leaves; then the
// survey stands on the same point again and nothing was stored.
TEST(SurveyWalk, AMassFlowPointWithTheSensorOnSocket3HoldsTheSocketsPicture)
{
    InstrumentRun run;
    run.root = test_root("survey-massflow-socket3");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    double t = 3.0;
    std::string keys;
    for (const Step& s : to_the_survey) {
        keys += key_stroke(t, s.key);
        t += 0.1 + s.wait;
    }
    // The sensor plugged on the survey's first point (on a free screen its
    // picture would hold from the start), then 111, 102, 113, 107, 108, 109
    // and 110 passed over: 114, mass flow.
    char plug[48];
    snprintf(plug, sizeof plug, "%.2f set plug 3 flenvo5\n", t);
    t += 0.5;
    for (int i = 0; i < 7; ++i) {
        keys += key_stroke(t, "RIGHT");
        t += 0.1 + 0.3;
    }
    keys += key_stroke(t, "ENTER");
    t += 0.1 + 2.0;
    const double pulled = t;
    run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 45 39000\n" + plug + keys;
    char pull[48];
    snprintf(pull, sizeof pull, "%.2f set plug 3 off\n", pulled);
    run.scenario += pull;
    run.until_s = pulled + 2.0;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::array<uint8_t, 1024>> shown = mirror_pictures(mirror);
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    std::array<uint8_t, 1024> refused{};
    ASSERT_TRUE(golden_image("external_sensor_not_on_socket3", &refused));
    const auto picture = std::find(shown.begin(), shown.end(), refused);
    ASSERT_NE(picture, shown.end());
    // After the pull the survey's point again, as it stood before Enter.
    ASSERT_GE(shown.end() - picture, 3);
    ASSERT_NE(picture, shown.begin());
    EXPECT_TRUE(shown[shown.size() - 2] == picture[-1]);
    EXPECT_GT(picture_dark_pixels(picture[-1], 100, 0, 127, 7), 0);
    EXPECT_EQ(run_db_text(run,
                          "select count(*) from tbl_tran_measur_massflowbasic where node_id = 114 and "
                          "mes_datetime > '2026-01-01 00:00:00'"),
              "0");
}

}  // namespace
