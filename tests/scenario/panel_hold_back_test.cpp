// The key that ends the power-down warning brings the covered screen back
// and acts on it; the screen's picture goes to the panel with the key's own
// refresh, in one transfer, whatever screen it is: a screen that finishes
// its picture itself does so through the engine, which holds it back.  The whole program on
// the simulated board; the transfers the key makes are those of a run
// that ends just after it less those of the same run ending just before it
// (virtual time: the runs are the same up to there).
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The power-down time the keys of each case leave, in minutes.
constexpr int POWERDOWN_MINUTES = 10;
// The wake key comes so long after the warning.  Its first record (the
// release of key_stroke) ends the warning; the run that counts it ends
// before the press 50 ms later.
constexpr double WAKE_AFTER_WARNING_S = 2;
constexpr double COUNT_AFTER_KEY_S = 0.02;

struct HeldScreen {
    const char* name;
    std::vector<const char*> reach;  // from the ultrasound screen, half a second apart
    int powerdown_minutes;
    const char* scenario;  // more scenario lines (a sensor on a socket)
};

const HeldScreen held_screens[] = {
    // The power-down editor, its bar drawn on the panel after its structure;
    // Left: 0 minutes, Up twice: 2.
    {"power-down", {"ENTER", "DOWN", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "LEFT", "UP", "UP"}, 2, ""},
    // A sonar on socket 2, its distance live.
    {"sonar", {"", "", "", "", "", "", "", "LEFT"}, POWERDOWN_MINUTES, "2.0 set plug 2 sonar\ndc_input 0x01 0.5\n"},
    // A trigger sensor on socket 3.
    {"trigger",
     {"", "", "", "", "UP", "UP"},
     POWERDOWN_MINUTES,
     "2.0 set plug 3 zintar5\n2.5 set dc_input 0x04 1.0\n4.5 set dc_input 0x04 3.0\n"},
};

void PrintTo(const HeldScreen& s, std::ostream* os) { *os << s.name; }

// The refreshes of a mirror stream: each goes through the pages in order,
// so one begins with a page 0 command that is the first of the stream or
// follows a page 7 command (a page's own address commands repeat its page).
int transfers(const std::string& mirror_path)
{
    const std::string bytes = read_file(mirror_path);
    int n = 0, last_page = 7;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned word = static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        if ((word & 0x1F0) != 0x1B0)
            continue;
        const int page = static_cast<int>(word & 0x0F);
        n += page == 0 && last_page == 7 ? 1 : 0;
        last_page = page;
    }
    return n;
}

// The run of a case up to `until_s`: the transfers its panel received.
int transfers_until(const HeldScreen& s, const std::string& name, double until_s, const std::string& keys)
{
    InstrumentRun run;
    run.root = test_root(std::string("hold-back-") + s.name + name);
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 36 39000\n" + s.scenario + keys;
    run.until_s = until_s;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" AutoPowerDown Menu/smenu : "), std::string::npos) << run.out;
    return transfers(mirror);
}

class PanelHoldBack : public testing::TestWithParam<HeldScreen> {};

TEST_P(PanelHoldBack, TheKeyRecordEndingThePowerDownWarningSendsOnePicture)
{
    const HeldScreen& s = GetParam();
    double t = 1.0;
    std::string keys;
    for (const char* k : s.reach) {
        if (*k != '\0')
            keys += key_stroke(t, k);
        t += 0.5;
    }
    const double warning = t - 0.5 + 60.0 * s.powerdown_minutes;
    const double wake = warning + WAKE_AFTER_WARNING_S;
    keys += key_stroke(wake, "SAVE");
    const int before = transfers_until(s, "-before", wake - 0.01, keys);
    const int after = transfers_until(s, "-after", wake + COUNT_AFTER_KEY_S, keys);
    EXPECT_EQ(after - before, 1) << "transfers up to the key " << before << ", after it " << after;
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelHoldBack, testing::ValuesIn(held_screens),
                         [](const testing::TestParamInfo<HeldScreen>& row) {
                             std::string n;
                             for (const char* c = row.param.name; *c != '\0'; ++c)
                                 if (*c != '-')
                                     n += *c;
                             return n;
                         });

}  // namespace
