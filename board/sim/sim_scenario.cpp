// sim_scenario.cpp: scenario text and timed events of the simulated board.
//
// A scenario sets what the board's hardware reports and schedules what
// happens on the board clock: key records, signals from outside (the
// companion tools send SIGUSR1, SIGUSR2, SIGQUIT) and settings that change
// during the run.  The format is in sim.h and in the README.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct Timed {
    uint64_t at_us;
    uint64_t order;
    int signal;  // 0: a setting
    std::string key, value;
};
std::vector<Timed> timed;  // sorted by time, then by order of writing
uint64_t timed_count = 0;
bool signal_set = false;  // a line set a sensor signal, at once or timed

struct KeyName {
    const char* name;
    uint32_t code;
};
constexpr KeyName key_names[] = {
    {"F1", 1},         {"F2", 2},         {"F3", 3},         {"SAVE", 4},       {"MEASURE", 5},  {"UP", 6},
    {"DOWN", 7},       {"LEFT", 8},       {"RIGHT", 9},      {"ENTER", 10},     {"LIGHT", 11},   {"ON", 12},
    {"PLUG1", 0x10},   {"PLUG2", 0x11},   {"PLUG3", 0x12},   {"PLUG4", 0x13},   {"PLUG5", 0x14}, {"UNPLUG1", 0x90},
    {"UNPLUG2", 0x91}, {"UNPLUG3", 0x92}, {"UNPLUG4", 0x93}, {"UNPLUG5", 0x94},
};

struct SignalName {
    const char* name;
    int number;
};
constexpr SignalName signal_names[] = {
    {"INT", SIGINT}, {"QUIT", SIGQUIT}, {"USR1", SIGUSR1}, {"USR2", SIGUSR2},
    {"FPE", SIGFPE}, {"28", 28},        {"TERM", SIGTERM},
};

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

bool parse_number(const std::string& s, long* out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &end, 0);
    if (errno || *end)
        return false;
    *out = v;
    return true;
}

bool parse_seconds(const std::string& s, double* out)
{
    if (s.empty() || !(isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.'))
        return false;
    char* end = nullptr;
    double v = strtod(s.c_str(), &end);
    // Board times are microseconds in 64 bits: a time beyond a century is
    // no time of a run.
    constexpr double LATEST_S = 100.0 * 365 * 24 * 3600;
    if (*end || !(v >= 0 && v <= LATEST_S))
        return false;
    *out = v;
    return true;
}

// "2026-12-19 10:30:00" (UTC) or seconds since 1970.
bool parse_wall(const std::string& s, time_t* out)
{
    long secs;
    if (parse_number(s, &secs)) {
        *out = secs;
        return true;
    }
    tm t{};
    const char* end = strptime(s.c_str(), "%Y-%m-%d %H:%M:%S", &t);
    if (!end || *end)
        return false;
    *out = timegm(&t);
    return true;
}

void add_timed(double seconds, int sig, const std::string& key, const std::string& value)
{
    Timed t{static_cast<uint64_t>(seconds * 1e6 + 0.5), timed_count++, sig, key, value};
    auto pos = std::upper_bound(timed.begin(), timed.end(), t, [](const Timed& a, const Timed& b) {
        return a.at_us < b.at_us || (a.at_us == b.at_us && a.order < b.order);
    });
    timed.insert(pos, t);
}

// The first word of the line (up to white space) and the rest of the line
// after it, without the blanks around it.
void split_key(const std::string& rest, std::string* key, std::string* value)
{
    static constexpr const char* SPACE = " \t\n\v\f\r";
    key->clear();
    value->clear();
    const size_t k = rest.find_first_not_of(SPACE);
    if (k == std::string::npos)
        return;
    const size_t k_end = std::min(rest.find_first_of(SPACE, k), rest.size());
    key->assign(rest, k, k_end - k);
    const size_t line_end = std::min(rest.find('\n', k_end), rest.size());
    const size_t b = rest.find_first_not_of(" \t", k_end);
    if (b == std::string::npos || b >= line_end)
        return;
    const size_t e = rest.find_last_not_of(" \t\r", line_end - 1);
    if (e != std::string::npos && e >= b)
        value->assign(rest, b, e - b + 1);
}

}  // namespace

int sim_key_code(const std::string& name, uint32_t* code)
{
    std::string n = upper(name);
    bool release = n.size() > 3 && n.compare(n.size() - 3, 3, "_UP") == 0;
    if (release)
        n.resize(n.size() - 3);
    for (const KeyName& k : key_names) {
        if (n == k.name) {
            *code = release ? 0x80u + k.code : k.code;
            return 0;
        }
    }
    long v;
    if (!release && parse_number(name, &v) && v >= 0 && v <= 0xFFFF) {
        *code = static_cast<uint32_t>(v);
        return 0;
    }
    return -1;
}

bool sim_setting(const std::string& key, const std::string& value)
{
    std::istringstream in(value);
    std::string a, b, c;
    in >> a >> b >> c;
    if (key == "fail_open") {
        sim_fault_open(a, b != "off");
        return !a.empty();
    }
    if (key == "fail_rename") {
        sim_fault_rename(a, b != "off");
        return !a.empty();
    }
    if (key == "fail_ioctl") {
        long req, err = EIO;
        if (!parse_number(b, &req) || (!c.empty() && !parse_number(c, &err)))
            return false;
        sim_fault_ioctl(a, req, static_cast<int>(err));
        return true;
    }
    if (key == "short_read") {
        sim_fault_short_read(a, b != "off");
        return !a.empty();
    }
    if (key == "wall_clock") {
        time_t t;
        if (!parse_wall(value, &t))
            return false;
        sim_set_wall_clock(t);
        return true;
    }
    if (key == "command_status") {
        long st;
        std::string prefix;
        split_key(value, &a, &prefix);
        if (!parse_number(a, &st) || prefix.empty())
            return false;
        sim_command_status(prefix, static_cast<int>(st));
        return true;
    }
    if (key == "device_variant") {
        // The device configuration as production leaves it on the board:
        // "/uboot/qordavariant", one flag name per line.
        if (sim_root().empty())
            return false;
        FILE* fp = fopen((sim_root() + "/uboot/qordavariant").c_str(), "w");
        if (!fp)
            return false;
        std::istringstream words(value);
        std::string w;
        while (words >> w)
            fprintf(fp, "%s\n", w.c_str());
        fclose(fp);
        return true;
    }
    if (key == "file_space") {
        long bytes;
        if (a == "off") {
            sim_set_file_space(-1);
            return true;
        }
        if (!parse_number(a, &bytes) || bytes < 0)
            return false;
        sim_set_file_space(bytes);
        return true;
    }
    if (key == "kill_at_write") {
        long n;
        if (a == "off") {
            sim_kill_at_write("", 0);
            return true;
        }
        if (a.empty() || !parse_number(b, &n) || n < 1)
            return false;
        sim_kill_at_write(a, n);
        return true;
    }
    if (key == "db_space") {
        long bytes;
        if (a == "off") {
            sim_set_db_space(-1);
            return true;
        }
        if (!parse_number(a, &bytes) || bytes < 0)
            return false;
        sim_set_db_space(bytes);
        return true;
    }
    if (key == "home_free_bytes") {
        long bytes;
        if (!parse_number(a, &bytes) || bytes < 0)
            return false;
        sim_set_home_free_bytes(bytes);
        return true;
    }
    if (key == "home_total_bytes") {
        long bytes;
        if (!parse_number(a, &bytes) || bytes < 0)
            return false;
        sim_set_home_total_bytes(bytes);
        return true;
    }
    if (key == "home_stat_fails") {
        long on;
        if (!parse_number(a, &on))
            return false;
        sim_set_home_stat_fails(on != 0);
        return true;
    }
    if (key == "tcp_port") {
        long port;
        if (!parse_number(a, &port) || port < 0 || port > 65535)
            return false;
        sim_set_server_port(static_cast<uint16_t>(port));
        return true;
    }
    if (key == "time_limit") {
        double s;
        if (!parse_seconds(a, &s))
            return false;
        sim_set_time_limit_s(s);
        return true;
    }
    if (sim_plug_setting(key, value))
        return true;
    if (sim_layout_setting(key, value))
        return true;
    for (const SimDevice* const* d = sim_device_table; *d; ++d)
        if ((*d)->scenario && (*d)->scenario(key, value))
            return true;
    return false;
}

int sim_scenario_line(const std::string& raw, const std::string& where)
{
    std::string line = raw.substr(0, raw.find('#'));
    std::string first, rest;
    split_key(line, &first, &rest);
    if (first.empty())
        return 0;
    double at;
    if (!parse_seconds(first, &at)) {
        if (sim_setting(first, rest)) {
            signal_set = signal_set || first == "signal";
            return 0;
        }
        fprintf(stderr, "%s: unknown setting: %s\n", where.c_str(), raw.c_str());
        return -1;
    }
    std::string what, args;
    split_key(rest, &what, &args);
    if (what == "signal") {
        for (const SignalName& s : signal_names) {
            if (upper(args) == s.name || upper(args) == std::string("SIG") + s.name) {
                add_timed(at, s.number, "", "");
                return 0;
            }
        }
        fprintf(stderr, "%s: unknown signal: %s\n", where.c_str(), raw.c_str());
        return -1;
    }
    if (what == "set") {
        std::string key, value;
        split_key(args, &key, &value);
        add_timed(at, 0, key, value);
        signal_set = signal_set || key == "signal";
        return 0;
    }
    uint32_t code;
    if (what == "key")
        what = args;
    if (sim_key_code(what, &code) == 0) {
        sim_keypad_push(static_cast<uint64_t>(at * 1e6 + 0.5), code);
        return 0;
    }
    fprintf(stderr, "%s: unknown key: %s\n", where.c_str(), raw.c_str());
    return -1;
}

int sim_scenario_text(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    int n = 0, rc = 0;
    while (std::getline(in, line))
        if (sim_scenario_line(line, "line " + std::to_string(++n)) != 0)
            rc = -1;
    return rc;
}

int sim_scenario_file(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "%s: cannot read: %s\n", path.c_str(), strerror(errno));
        return -1;
    }
    std::string line;
    int n = 0, rc = 0;
    while (std::getline(in, line))
        if (sim_scenario_line(line, path + ":" + std::to_string(++n)) != 0)
            rc = -1;
    return rc;
}

void sim_timed_reset()
{
    timed.clear();
    timed_count = 0;
    signal_set = false;
}

bool sim_scenario_sets_signal() { return signal_set; }

uint64_t sim_timed_next_us() { return timed.empty() ? UINT64_MAX : timed.front().at_us; }

void sim_timed_run(uint64_t now_us)
{
    while (!timed.empty() && timed.front().at_us <= now_us) {
        Timed t = timed.front();
        timed.erase(timed.begin());
        if (t.signal) {
            sim_journal("signal %d", t.signal);
            raise(t.signal);
        } else if (!sim_setting(t.key, t.value)) {
            sim_journal("unknown setting %s", t.key.c_str());
        }
    }
}
