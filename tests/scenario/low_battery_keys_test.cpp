// The keys of the low-battery screen through the whole program on the
// simulated board: the screen exists only under its picture, and F1, F2 and
// F3 there go straight back to the screen it covered, at once, while the
// other keys stay dropped as under any timed picture.  The pack a little
// low (4.70 V, below the low level 4.72): the 21st low reading in a row,
// at 63 s, shows the picture for 2 s.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Picture = std::array<uint8_t, 1024>;

constexpr double LOW_PICTURE_AT_S = 63;
constexpr double KEY_AT_S = LOW_PICTURE_AT_S + 0.5;
// Half a second after the key: the picture would still stand for a second.
constexpr double LOOK_AT_S = KEY_AT_S + 0.5;
// The logbook's rows: the demo's two, and one for each logon of the run.
const std::string LOGBOOK_ROWS = "select count(*) from tbl_mast_logbook";
constexpr const char* NO_LOGON = "2";

struct LowRun {
    InstrumentRun run;
    std::vector<Picture> pictures;
};

// The logon list, two lines down (the third operator), and a key under the
// low-battery picture.
LowRun under_low_battery(const std::string& name, const std::string& key, double until_s)
{
    LowRun r;
    r.run.root = test_root(name);
    r.run.demo = true;
    const std::string mirror = r.run.root + "/mirror.bin";
    r.run.scenario = "lcd_mirror_file " + mirror +
        "\nsignal 1 dbuv 36 39000\nbattery_current 0\nbattery_voltage 4.70\n" + key_stroke(2.0, "DOWN") +
        key_stroke(2.5, "DOWN") + (key.empty() ? std::string() : key_stroke(KEY_AT_S, key));
    r.run.until_s = until_s;
    run_instrument(r.run);
    r.pictures = mirror_pictures(mirror);
    return r;
}

// The index of the last low-battery picture, or the count when none.
size_t low_picture_at(const std::vector<Picture>& pictures)
{
    Picture low{};
    if (!golden_image("low_battery_81", &low))
        return pictures.size();
    size_t at = pictures.size();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i] == low)
            at = i;
    return at;
}

TEST(LowBatteryKeys, FunctionKeysGoBackAtOnce)
{
    for (const char* key : {"F1", "F2", "F3"}) {
        SCOPED_TRACE(key);
        LowRun r = under_low_battery(std::string("low-battery-key-") + key, key, LOOK_AT_S);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(count_of(r.run.out, "Created low battery menu.\n"), 1u) << r.run.out;
        const size_t at = low_picture_at(r.pictures);
        ASSERT_GT(at, 0u) << "no low-battery picture";
        // The covered screen is back before the picture's time is up, as it
        // was; the key did nothing on it.
        ASSERT_LT(at + 1, r.pictures.size());
        EXPECT_TRUE(mirror_picture_before_farewell(r.run.root + "/mirror.bin") == r.pictures[at - 1]);
        EXPECT_TRUE(r.pictures[at + 1] == r.pictures[at - 1]);
        EXPECT_EQ(run_db_text(r.run, LOGBOOK_ROWS), NO_LOGON);
    }
}

TEST(LowBatteryKeys, OtherKeysStayDroppedUnderThePicture)
{
    // Enter would log the third operator on under the picture, Down move
    // the list: neither acts, the picture stands its time and gives the
    // list back by itself, as it was.
    for (const char* key : {"ENTER", "DOWN"}) {
        SCOPED_TRACE(key);
        LowRun r = under_low_battery(std::string("low-battery-key-") + key, key, LOOK_AT_S);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        const size_t at = low_picture_at(r.pictures);
        ASSERT_GT(at, 0u) << "no low-battery picture";
        EXPECT_EQ(at + 2, r.pictures.size()) << "the picture is no longer the last before the farewell";
        EXPECT_EQ(run_db_text(r.run, LOGBOOK_ROWS), NO_LOGON);
        Picture low{};
        ASSERT_TRUE(golden_image("low_battery_81", &low));
        LowRun later = under_low_battery(std::string("low-battery-key-later-") + key, key, LOW_PICTURE_AT_S + 3);
        const size_t later_at = low_picture_at(later.pictures);
        ASSERT_GT(later_at, 0u) << "no low-battery picture";
        EXPECT_TRUE(mirror_picture_before_farewell(later.run.root + "/mirror.bin") == later.pictures[later_at - 1]);
        EXPECT_EQ(run_db_text(later.run, LOGBOOK_ROWS), NO_LOGON);
    }
}

}  // namespace
