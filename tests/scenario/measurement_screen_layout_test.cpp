// The measurement screens as the operator sees them, through the whole
// program on the simulated board: no item of a screen erases or runs under
// another (the variable mixer's unit and "kHz", the mass-flow digits, the
// humidity screen's channel bar, a long sensor name beside the status
// line's date, the hold text below the large digits), in the languages
// whose texts the screen shows.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Picture = std::array<uint8_t, 1024>;

// The user block's language byte in the parameter memory (block at 120,
// language its byte 1).
constexpr int LANGUAGE_BYTE = 121;
constexpr int LANGUAGES = 7;  // en nl fr de it es ru

// Every picture of a run of the scenario in a language, one per refresh
// (the last one the farewell).
std::vector<Picture> pictures_of(const std::string& name, int language, const std::string& scenario, double until_s)
{
    InstrumentRun run;
    run.root = test_root(name + "-" + std::to_string(language));
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\neeprom_byte " + std::to_string(LANGUAGE_BYTE) + " " +
        std::to_string(language) + "\n" + scenario;
    run.until_s = until_s;
    run.demo = true;  // its operators: the logon list first
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    return mirror_pictures(mirror);
}

Picture last_of(const std::vector<Picture>& pictures)
{
    return pictures.size() < 2 ? Picture{} : pictures[pictures.size() - 2];
}

// Log on (the demo's first operator), then the keys.
const std::string LOGON = "1.0 ENTER\n1.1 ENTER_UP\n";

// The variable mixer (F2, Down, Enter on the ultrasound screen), then F-
// (F1): the frequency's back box ends before "kHz", and the level changing
// above the unit leaves "dBuV" whole.
TEST(MeasurementScreenLayout, VariableMixerKeepsKhzAndTheUnitWhole)
{
    const std::string keys =
        LOGON + key_stroke(2.0, "F2") + key_stroke(2.5, "DOWN") + key_stroke(3.0, "ENTER") + key_stroke(4.0, "F1");
    const Picture p = last_of(pictures_of("var-mixer", 0, "signal 1 dbuv 99.9 38000\n" + keys, 5.0));
    // "kHz" at x 40: its "k" (columns 40 to 44) still there.
    EXPECT_GT(picture_dark_pixels(p, 40, 24, 44, 30), 0);
    // "dBuV" (rows 40 to 45 under the level): its upper rows there.
    EXPECT_GT(picture_dark_pixels(p, 79, 40, 108, 42), 0);
    EXPECT_EQ(golden_compare("var_mixer_after_f_minus", p), "");
}

// The mass-flow screen over its first reading and after: its digits are
// never cut by the message's back box.  The first picture shows the flow
// 0.00 before the first reading, whose rows 24 to 31 the box wiped.
TEST(MeasurementScreenLayout, MassFlowDigitsAreNeverWipedByTheMessageBox)
{
    const std::vector<Picture> pictures =
        pictures_of("mass-flow", 0, "dc_input 0x01 4.0\n" + LOGON + "2.0 set plug 2 flenvo5qal3\n", 5.0);
    const Picture last = last_of(pictures);
    ASSERT_GT(picture_dark_pixels(last, 13, 22, 120, 41), 0);
    int shown = 0;
    for (const Picture& p : pictures) {
        // A mass-flow picture: the sensor's name of the last one at the top left.
        bool same_title = true;
        for (int x = 0; x < 70 && same_title; ++x)
            same_title = p[x] == last[x];
        if (!same_title)
            continue;
        ++shown;
        // The digits' upper half (rows 24 to 31, columns 13 to 118, where
        // the message's box stood): the digits' strokes run through it.
        EXPECT_GT(picture_dark_pixels(p, 13, 24, 118, 31), 0) << "picture " << shown;
    }
    EXPECT_GE(shown, 2);
    EXPECT_EQ(golden_compare("mass_flow_reading", last), "");
}

// The humidity sensor on socket 3: the screen's clear block leaves the
// channel bar's "R" (socket 3, columns 11 to 13) in every language, and the
// values' back boxes leave the labels whole.
TEST(MeasurementScreenLayout, HumidityScreenKeepsTheChannelBarWhole)
{
    for (int language = 0; language < LANGUAGES; ++language) {
        SCOPED_TRACE(language);
        const Picture p = last_of(pictures_of(
            "humidity-socket3", language, LOGON + "2.0 set plug 3 humidity\n3.0 set sensor3_humidity 100 -40\n", 5.0));
        EXPECT_GT(picture_dark_pixels(p, 11, 11, 13, 15), 0);
        // The longest dew point label, Italian "Rugiada" (columns 14 to
        // 46): its last letter beside the value's back box.
        if (language == 4) {
            EXPECT_GT(picture_dark_pixels(p, 43, 41, 46, 47), 0);
        }
        if (language == 3) {
            EXPECT_EQ(golden_compare("humidity_socket3_de", p), "");
        }
    }
}

// The contact probe (smart type 22, "Contact Probe Gorvel4") on socket 3:
// its name, too long for the room left of the status line's date, is drawn
// in the small font and ends before the date's box (columns 86 on).
TEST(MeasurementScreenLayout, ALongSensorNameEndsBeforeTheDate)
{
    const Picture p = last_of(pictures_of("contact-probe-socket3", 0, LOGON + "2.0 set plug 3 gorvel4\n", 5.0));
    EXPECT_GT(picture_dark_pixels(p, 0, 0, 79, 7), 0);
    EXPECT_EQ(picture_dark_pixels(p, 80, 0, 85, 7), 0);
    EXPECT_EQ(golden_compare("contact_probe_socket3", p), "");
}

// The internal temperature screen (F1 on the internal ultrasound screen)
// held by Measure at its widest value: "Hold" stands below the digits,
// with a blank row between them.
TEST(MeasurementScreenLayout, HoldStandsBelowTheInternalTemperature)
{
    const Picture p = last_of(
        pictures_of("internal-temperature-hold", 0,
                    "ir_temperature -100.0\n" + LOGON + key_stroke(2.0, "F1") + key_stroke(3.0, "MEASURE"), 4.5));
    // The digits end at row 39 (the point at 41); "Hold" (columns 55 to
    // 74) from row 42.
    EXPECT_GT(picture_dark_pixels(p, 50, 22, 80, 39), 0);
    EXPECT_EQ(picture_dark_pixels(p, 50, 40, 80, 41), 0);
    EXPECT_GT(picture_dark_pixels(p, 50, 42, 80, 47), 0);
    // The middle key's frame under it, row 49 from column 49 to 76, whole.
    EXPECT_EQ(picture_dark_pixels(p, 49, 49, 76, 49), 28);
    EXPECT_EQ(golden_compare("internal_temperature_hold", p), "");
}

}  // namespace
