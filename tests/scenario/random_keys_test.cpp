// The whole program under a long run of random keys on virtual time, on
// each configuration, with sensors plugged into and pulled from the
// sockets and accessories plugged and pulled at random moments: whatever
// screen the keys reach, the program keeps running until its SIGINT (or
// until a menu shuts it down) and ends with its exit code 0, without a
// sanitizer report, and leaves every database intact.
//
// Each case is a fixed seed, so a run that fails runs again the same way.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Weighted {
    const char* key;
    int weight;
};
// The keypad, Enter and the arrows most; ON rarely (it asks to shut down).
constexpr Weighted keypad[] = {
    {"F1", 6},    {"F2", 6},   {"F3", 6},    {"SAVE", 5},   {"MEASURE", 5}, {"UP", 8},
    {"DOWN", 10}, {"LEFT", 8}, {"RIGHT", 8}, {"ENTER", 12}, {"LIGHT", 1},   {"ON", 1},
};
constexpr const char* accessories[] = {"PLUG1",   "PLUG2",   "PLUG3",   "PLUG4",   "PLUG5",
                                       "UNPLUG1", "UNPLUG2", "UNPLUG3", "UNPLUG4", "UNPLUG5"};
constexpr const char* sensors[] = {
    "sonvek54",     "sonar",   "zintar5",    "dweln53",    "dweln58",  "accelerometer", "flenvo5qal3", "flenvo5",
    "thermocouple", "dba",     "gorvel4",    "tivmar5k20", "tivmar5w", "humidity",      "kembli5",     "smart34",
    "orvask5",      "unctor5", "tivmar7k40", "prevna7",    "dweln73",  "dweln78",       "unknown",     "off",
};
constexpr double steps_s[] = {0.2, 0.3, 0.5, 1.0, 2.0, 4.0};

struct Case {
    const char* name;
    unsigned seed;
    const char* variant;  // a device-variant line, or ""
};
constexpr Case cases[] = {
    {"standard", 11, ""},
    {"standard", 12, ""},
    {"standard", 13, ""},
    {"standard", 14, ""},
    {"hatch test", 21, "device_variant hatch_test\n"},
    {"hatch test", 22, "device_variant hatch_test\n"},
    {"tank test", 31, "device_variant tank_test\n"},
    {"tank test", 32, "device_variant tank_test\n"},
};

// Keys from 2 s to the end, a random one at a random step; an accessory
// now and then; sensors plugged and pulled at random times; the sockets'
// signals at random levels.
std::string random_scenario(const Case& c, double end_s)
{
    std::mt19937 rng(c.seed);
    std::vector<int> weights;
    for (const Weighted& k : keypad)
        weights.push_back(k.weight);
    std::discrete_distribution<size_t> key(weights.begin(), weights.end());
    std::uniform_int_distribution<size_t> step(0, std::size(steps_s) - 1);
    std::uniform_int_distribution<size_t> accessory(0, std::size(accessories) - 1);
    std::uniform_int_distribution<size_t> sensor(0, std::size(sensors) - 1);
    std::uniform_int_distribution<int> socket(2, 3), level(0, 90), plugs(2, 8);
    std::uniform_real_distribution<double> when(0, end_s);

    std::string s = std::string(c.variant) + "signal 1 dbuv 50 39000\n";
    for (int n = plugs(rng); n > 0; --n) {
        char line[80];
        snprintf(line, sizeof line, "%.2f set plug %d %s\n", when(rng), socket(rng), sensors[sensor(rng)]);
        s += line;
    }
    s += "signal 2 dbuv " + std::to_string(level(rng)) + " 39000\nsignal 3 dbuv " + std::to_string(level(rng)) +
        " 39000\n";
    for (double t = 2; t < end_s; t += steps_s[step(rng)]) {
        if (rng() % 50 == 0) {
            char line[40];
            snprintf(line, sizeof line, "%.3f %s\n", t, accessories[accessory(rng)]);
            s += line;
            t += 1;
        } else {
            s += key_stroke(t, keypad[key(rng)].key);
        }
    }
    return s;
}

// A case is named by its name in test lists and messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RandomKeys : public ::testing::TestWithParam<Case> {};

TEST_P(RandomKeys, TheProgramRunsToItsEndAndLeavesItsDatabasesIntact)
{
    const Case& c = GetParam();
    constexpr double end_s = 600;
    InstrumentRun r;
    r.root = test_root(std::string("random-keys-") + std::to_string(c.seed));
    r.demo = true;
    r.until_s = end_s + 5;
    r.scenario = random_scenario(c, end_s);
    run_instrument(r);
    const std::string tail = r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(r.status, 0) << c.name << " seed " << c.seed << "\n" << tail << "\n" << r.err;
    EXPECT_FALSE(has(r.err, "runtime error") || has(r.err, "Sanitizer")) << r.err;
    // It ran through the keys: the board handed keys over to near the end,
    // or a menu shut it down.
    double last_key_s = 0;
    for (const std::string& line : r.journal)
        if (has(line, " key 0x"))
            last_key_s = atof(line.c_str());
    EXPECT_TRUE(last_key_s > end_s - 10 || journal_has(r, "command recorded: /sbin/poweroff -> 0"))
        << "the last key at " << last_key_s << " s\n"
        << tail;

    DIR* d = opendir((r.root + "/home").c_str());
    ASSERT_NE(d, nullptr);
    int databases = 0;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() > 3 && n.compare(n.size() - 3, 3, ".db") == 0) {
            ++databases;
            EXPECT_EQ(run_db_text_in(r, "/home/" + n, "pragma integrity_check"), "ok") << n;
        }
    }
    closedir(d);
    EXPECT_GE(databases, 1);
}

INSTANTIATE_TEST_SUITE_P(Configurations, RandomKeys, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n + "_" + std::to_string(param.param.seed);
                         });

}  // namespace
