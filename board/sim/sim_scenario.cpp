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
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Reads scenario lines and either applies them at once or holds them until the board clock reaches
// their time. Files and texts are cut into lines for sim_scenario_line, which passes plain
// settings to sim_setting, queues timed signals and settings, and hands timed keys straight to the
// keypad. sim_timed_run later takes the due events off the queue and sends the settings through
// the same sim_setting. Numeric values are checked against one table of ranges before a setting is
// acted on. The queue, its counter and the sensor signal flag are shared state that
// sim_timed_reset clears together.
struct Timed {
    uint64_t at_us;
    // Breaks ties: two events at the same microsecond run in the order they were written.
    uint64_t order;
    int signal;  // 0: a setting
    std::string key, value;
};
std::vector<Timed> timed;  // sorted by time, then by order of writing
// Counts events added, not events waiting. It does not go down when one runs, so order numbers
// stay unique until the reset.
uint64_t timed_count = 0;
bool signal_set = false;  // a line set a sensor signal, at once or timed

struct KeyName {
    const char* name;
    uint32_t code;
};
// Names are in upper case because sim_key_code compares them with the upper-cased input. The
// UNPLUG codes are the PLUG codes plus 0x80, the same step as a key release, so "PLUG1_UP" and
// "UNPLUG1" both give 0x90.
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
// Matched in upper case, with or without "SIG" in front. No entry may have the number 0, since
// that marks a setting in Timed.
constexpr SignalName signal_names[] = {
    {"INT", SIGINT}, {"QUIT", SIGQUIT}, {"USR1", SIGUSR1}, {"USR2", SIGUSR2},
    {"FPE", SIGFPE}, {"28", 28},        {"TERM", SIGTERM},
};

std::string upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Accepts a whole string as one integer. Base 0 lets the prefix choose: "0x10" is 16 and "010" is
// 8. Empty text, trailing characters and overflow are refused, and *out is then left as it was.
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

// Also decides whether a scenario line is timed, so the first character must be a digit or a
// point. That keeps signs and words such as "inf" or "nan", which strtod would accept, from being
// read as times.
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
    // A date does not pass as a number: parsing stops at the first "-", the leftover text refuses
    // it, and the date format is tried next.
    long secs;
    if (parse_number(s, &secs)) {
        *out = secs;
        return true;
    }
    tm t{};
    const char* end = strptime(s.c_str(), "%Y-%m-%d %H:%M:%S", &t);
    // strptime returns null on a mismatch and otherwise the first unread character, so text after
    // the seconds refuses the value. timegm then reads the fields as UTC whatever the host's time
    // zone.
    if (!end || *end)
        return false;
    *out = timegm(&t);
    return true;
}

void add_timed(double seconds, int sig, const std::string& key, const std::string& value)
{
    // Adding 0.5 rounds to the nearest microsecond. The cast alone cuts the fraction off, and a
    // product just below a whole number would come out one too small.
    Timed t{static_cast<uint64_t>(seconds * 1e6 + 0.5), timed_count++, sig, key, value};
    // The new event has the highest order number so far, so it lands behind those already waiting
    // for the same time. Keeping the vector sorted lets the readers look only at its front.
    auto pos = std::upper_bound(timed.begin(), timed.end(), t, [](const Timed& a, const Timed& b) {
        return a.at_us < b.at_us || (a.at_us == b.at_us && a.order < b.order);
    });
    timed.insert(pos, t);
}

// ---- The ranges of the numeric settings ------------------------------------------
// Every setting whose value holds numbers, with what the board can model of
// each: a value out of its range (or no number at all) refuses the line
// with the range, before the setting's own device takes it.  A field is a
// literal word (a form of the setting, "dbuv") or a number from lo to hi;
// the last field may repeat.  A setting may also take whole words ("off").

constexpr double CENTURY_S = 100.0 * 365 * 24 * 3600;
constexpr double INT16_LO = -32768, WORD16_HI = 65535;  // a 16-bit register, signed or not
// As doubles the last two round up to 2^64 and 2^63, so the range check is not exact at the very
// top. The byte settings handled in sim_setting still go through parse_number, which refuses an
// overflow.
constexpr double U32_HI = 4294967295.0, U64_HI = 18446744073709551615.0, BYTES_HI = 9223372036854775807.0;
// A minute is 60e7 steps of 100 ns, and the largest 27-bit count is 134217727, which gives about
// 4.47 rpm.
constexpr double RPM_SLOWEST = 60e7 / 0x07FFFFFF;  // the tachometer's 27 bits of 100 ns

// When word is set, lo and hi play no part.
struct Field {
    const char* word;  // this word; nullptr: a number
    double lo, hi;
    // With it "rpm" takes 0 or a speed from about 4.47 up, but nothing in between.
    bool zero_too;  // 0 as well, below lo
};
constexpr Field number(double lo, double hi) { return {nullptr, lo, hi, false}; }
constexpr Field word(const char* w) { return {w, 0, 0, false}; }

struct NumericSetting {
    const char* key;
    const char* words;  // whole values taken as they are, "|" between them ("": none)
    Field fields[4];
    // Fields in use, at most the four the array holds. The slots after them stay zero and must not
    // be read.
    int count;
    // For lists: "eeprom_byte" takes one address and then one or more byte values, each held to
    // the last field's range.
    bool repeat_last;
};

// A key may have several rows only if literal words tell them apart, as with "signal", because the
// first row whose words match is used. A setting without a row gets no range check and goes
// straight to its handler.
constexpr NumericSetting numeric_settings[] = {
    {"analog_busy", "off|stuck", {number(0, 1e9)}, 1, false},
    {"analog_flip", "", {number(0, WORD16_HI)}, 1, false},
    {"sensor2_resistor", "open", {number(0, 1e12)}, 1, false},
    {"sensor3_resistor", "open", {number(0, 1e12)}, 1, false},
    {"dc_input", "", {number(0, U32_HI), number(-1000, 1000)}, 2, false},
    {"dcadc_conversion_us", "", {number(0, 1e9)}, 1, false},
    {"ir_temperature", "", {number(-273.15, 10000)}, 1, false},
    {"rms_latch", "off|stuck", {number(0, 1e9)}, 1, false},
    {"acadc_status", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"acadc_stall_at", "", {number(0, U32_HI)}, 1, false},
    {"acadc_pause", "off", {number(0, U32_HI), number(1e-6, CENTURY_S)}, 2, false},
    {"acadc_short", "", {number(0, U32_HI)}, 1, false},
    {"eeprom_byte", "", {number(0, 2047), number(0, 255)}, 2, true},
    {"eeprom_status", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"eeprom_fail_write", "", {number(0, 2047)}, 1, false},
    {"rtc_status", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"lcd_status", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"identity_code", "", {number(0, U64_HI)}, 1, false},
    {"identity_pcb_issue", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"identity_kernel", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"identity_fpga", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"identity_uboot", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"battery_voltage", "", {number(-1000, 1000)}, 1, false},
    {"battery_voltage2", "", {number(-1000, 1000)}, 1, false},
    {"battery_current", "", {number(-1000, 1000)}, 1, false},
    {"battery_temperature", "", {number(-1000, 1000)}, 1, false},
    {"battery_id", "", {number(0, U32_HI)}, 1, false},
    {"battery_version", "", {number(0, 255)}, 1, false},
    {"battery_capacity", "", {number(0, WORD16_HI)}, 1, false},
    {"battery_status", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"battery_write_status", "", {number(INT16_LO, WORD16_HI)}, 1, false},
    {"battery_page", "", {number(0, 7), number(0, 255)}, 2, true},
    {"file_space", "off", {number(0, BYTES_HI)}, 1, false},
    {"db_space", "off", {number(0, BYTES_HI)}, 1, false},
    {"home_free_bytes", "", {number(0, BYTES_HI)}, 1, false},
    {"home_total_bytes", "", {number(0, BYTES_HI)}, 1, false},
    {"home_stat_fails", "", {number(0, 1)}, 1, false},
    {"tcp_port", "", {number(0, 65535)}, 1, false},
    {"time_limit", "", {number(0, CENTURY_S)}, 1, false},
    {"rpm", "", {{nullptr, RPM_SLOWEST, 5.99e7, true}}, 1, false},
    {"reference", "", {number(1e-3, 1000)}, 1, false},
    {"fpga_id", "", {number(0, U32_HI)}, 1, false},
    {"signal", "", {number(1, 4), word("sine"), number(0, 1e6), number(0, 1e9)}, 4, false},
    {"signal", "", {number(1, 4), word("dbuv"), number(-1000, 1000), number(0, 1e9)}, 4, false},
    {"signal", "", {number(1, 4), word("dc"), number(-1e6, 1e6)}, 3, false},
    {"signal", "", {number(1, 4), word("noise"), number(0, 1e6)}, 3, false},
    {"signal", "", {number(1, 4), word("burst"), number(0, CENTURY_S), number(0, CENTURY_S)}, 4, false},
};

// Compares the whole value, so "off" matches but "off 5" does not. An empty value or an empty word
// list matches nothing.
bool is_one_of(const std::string& v, const char* words)
{
    std::istringstream in(std::string(words) + "|");
    std::string w;
    while (std::getline(in, w, '|'))
        if (!w.empty() && v == w)
            return true;
    return false;
}

// The whole token must be a finite number, which refuses "nan", "inf" and "12x". Fractions pass
// even for settings that later need an integer.
bool number_in(const std::string& token, const Field& f)
{
    char* end = nullptr;
    const double v = strtod(token.c_str(), &end);
    if (token.empty() || *end != '\0' || !std::isfinite(v))
        return false;
    return (v >= f.lo && v <= f.hi) || (f.zero_too && v == 0);
}

// Returns the position after the number so that calls can be chained. snprintf reports the full
// length even when it cuts the text, so the buffer must be large enough or the next size
// calculation goes wrong.
char* add_number(char* at, const char* end, double v)
{
    return at + snprintf(at, static_cast<size_t>(end - at), "%.10g", v);
}

// "<key> <1 to 4> dbuv <-1000 to 1000> ...": the setting's form with its ranges.
std::string form_of(const NumericSetting& n)
{
    // The row for "analog_busy" comes out as "analog_busy off/stuck or <0 to 1000000000>".
    std::string text = n.key;
    if (n.words[0] != '\0') {
        std::string words = n.words;
        for (char& c : words)
            if (c == '|')
                c = '/';
        text += std::string(" ") + words + " or";
    }
    for (int i = 0; i < n.count; ++i) {
        const Field& f = n.fields[i];
        if (f.word) {
            text += std::string(" ") + f.word;
            continue;
        }
        // Two numbers in %.10g form take at most 17 characters each, and the text around them 16
        // at most, so a field fits with room to spare.
        char buf[80];
        char* at = buf;
        const char* end = buf + sizeof buf;
        at += snprintf(at, static_cast<size_t>(end - at), " <%s", f.zero_too ? "0, or " : "");
        at = add_number(at, end, f.lo);
        at += snprintf(at, static_cast<size_t>(end - at), " to ");
        at = add_number(at, end, f.hi);
        snprintf(at, static_cast<size_t>(end - at), ">%s", i == n.count - 1 && n.repeat_last ? "..." : "");
        text += buf;
    }
    return text;
}

// The row of the table whose words the value's fields match; nullptr when
// the setting holds no numbers, or none of its forms is the value's.
const NumericSetting* numeric_setting(const std::string& key, const std::vector<std::string>& tokens)
{
    for (const NumericSetting& n : numeric_settings) {
        if (key != n.key)
            continue;
        // Only the literal words choose the row, not the numbers. "signal 9 dc 1" still finds the
        // "dc" row and can then be refused with its range, while "signal 1 square 5" finds none.
        bool words_match = true;
        for (int i = 0; i < n.count; ++i)
            if (n.fields[i].word && (static_cast<size_t>(i) >= tokens.size() || tokens[i] != n.fields[i].word))
                words_match = false;
        if (words_match)
            return &n;
    }
    return nullptr;
}

// The first word of the line (up to white space) and the rest of the line
// after it, without the blanks around it.
void split_key(const std::string& rest, std::string* key, std::string* value)
{
    // Both outputs are cleared before the input is read, so neither may be the string passed as
    // rest.
    static constexpr const char* SPACE = " \t\n\v\f\r";
    key->clear();
    value->clear();
    const size_t k = rest.find_first_not_of(SPACE);
    if (k == std::string::npos)
        return;
    const size_t k_end = std::min(rest.find_first_of(SPACE, k), rest.size());
    key->assign(rest, k, k_end - k);
    // The value ends at the first newline after the key, even if more text follows.
    const size_t line_end = std::min(rest.find('\n', k_end), rest.size());
    const size_t b = rest.find_first_not_of(" \t", k_end);
    if (b == std::string::npos || b >= line_end)
        return;
    // Dropping "\r" here takes care of files with CRLF line ends. For "key\r" the last kept
    // character lies before b, so the value stays empty.
    const size_t e = rest.find_last_not_of(" \t\r", line_end - 1);
    if (e != std::string::npos && e >= b)
        value->assign(rest, b, e - b + 1);
}

}  // namespace

int sim_key_code(const std::string& name, uint32_t* code)
{
    // Accepts a name in either case, optionally with "_UP" for the release, which adds 0x80: "f1"
    // is 1 and "f1_up" is 0x81. The size test keeps a bare "_UP" from counting as a release of
    // nothing.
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
    // Any other code can be given as a number up to 0xFFFF, in hex if wanted. It is passed on as
    // it is, so a release must already have its 0x80 in it.
    long v;
    if (!release && parse_number(name, &v) && v >= 0 && v <= 0xFFFF) {
        *code = static_cast<uint32_t>(v);
        return 0;
    }
    return -1;
}

// An empty result means only that the range table has no objection. The key may still be unknown,
// or its handler may still refuse the value. For "dc_input 5 2000" the second number is above
// 1000, so the text names both ranges.
std::string sim_setting_refusal(const std::string& key, const std::string& value)
{
    std::vector<std::string> tokens;
    std::istringstream words(value);
    for (std::string t; words >> t;)
        tokens.push_back(t);
    const NumericSetting* n = numeric_setting(key, tokens);
    if (!n || is_one_of(value, n->words))
        return "";
    // A key with a row needs a value, so an empty one is refused at once.
    bool fits = !tokens.empty();
    for (size_t i = 0; fits && i < tokens.size(); ++i) {
        const bool beyond = static_cast<int>(i) >= n->count;
        if (beyond && !n->repeat_last)
            break;  // what follows the numbers is the setting's own
        // Tokens past the last field are held to that field's range. In "eeprom_byte 16 1 300" the
        // 300 is checked against 0 to 255 and refuses the line.
        const Field& f = n->fields[beyond ? n->count - 1 : static_cast<int>(i)];
        if (!f.word && !number_in(tokens[i], f))
            fits = false;
    }
    // Only the last field of a "signal" row may be absent: "signal 1 sine 5" passes, while "signal
    // 1 sine" lacks two fields and is refused.
    for (int i = static_cast<int>(tokens.size()); fits && i < n->count; ++i)
        if (i < n->count - 1 || n->key != std::string("signal"))
            fits = false;  // a field missing (a signal's frequency may be left out)
    if (fits)
        return "";
    return key + " " + value + ": out of range, " + form_of(*n);
}

// Shared by immediate and timed settings. After the range check the keys named below are handled
// here, and the rest are offered to the plug, the layout and then the devices. False means that
// the value was refused or that nobody took the key.
bool sim_setting(const std::string& key, const std::string& value)
{
    if (!sim_setting_refusal(key, value).empty())
        return false;
    std::istringstream in(value);
    // Words that are missing leave their strings empty, which the branches below use to detect
    // them.
    std::string a, b, c;
    in >> a >> b >> c;
    if (key == "fail_open") {
        // Anything but "off" as the second word, including no word at all, switches the fault on.
        sim_fault_open(a, b != "off");
        return !a.empty();
    }
    if (key == "fail_rename") {
        sim_fault_rename(a, b != "off");
        return !a.empty();
    }
    if (key == "fail_ioctl") {
        // The error number is optional and defaults to EIO. The request may be written in hex.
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
        // The prefix may contain spaces, so it is the whole rest of the value and not just the
        // second word. The status is in the form of system(): "256 ifconfig eth0" makes commands
        // that begin so report exit code 1.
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
        // Mode "w" replaces the flags of an earlier setting, and an empty value leaves an empty
        // file. The root check above keeps the path from pointing at the host's own /uboot.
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
            // -1 stands for no limit, which is why negative numbers are refused below.
            sim_set_file_space(-1);
            return true;
        }
        // The range check reads with strtod and lets "1.5" or "1e6" pass. A whole number is
        // required here, so those are refused now.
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
        // This key has no row in the range table, so its checks are all here: a file first, then a
        // write count from 1 up.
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
    // The table ends with a null pointer, and a device may have no scenario handler. The first
    // device that returns true ends the search, so table order matters if two know the same key.
    for (const SimDevice* const* d = sim_device_table; *d; ++d)
        if ((*d)->scenario && (*d)->scenario(key, value))
            return true;
    return false;
}

int sim_scenario_line(const std::string& raw, const std::string& where)
{
    // Everything from the first "#" is dropped, so a value cannot contain one. Without a "#" find
    // returns npos and the whole line is kept.
    std::string line = raw.substr(0, raw.find('#'));
    std::string first, rest;
    split_key(line, &first, &rest);
    if (first.empty())
        return 0;
    double at;
    // The first word decides the form: a valid time makes the line an event, anything else a
    // setting for now. A malformed time such as "2x" is therefore reported as an unknown setting.
    if (!parse_seconds(first, &at)) {
        if (sim_setting(first, rest)) {
            signal_set = signal_set || first == "signal";
            return 0;
        }
        // sim_setting returns only false, so the check is run again to tell a value out of range
        // from a key nobody took.
        const std::string refusal = sim_setting_refusal(first, rest);
        if (!refusal.empty())
            fprintf(stderr, "%s: %s\n", where.c_str(), refusal.c_str());
        else
            fprintf(stderr, "%s: unknown setting: %s\n", where.c_str(), raw.c_str());
        return -1;
    }
    std::string what, args;
    split_key(rest, &what, &args);
    // After a time, "signal" means a process signal. The sensor signal of the same name needs
    // "set" in front: "2 signal USR1" against "2 set signal 1 dc 5".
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
        // The setting is not checked until it is due, so a mistake in it does not fail the
        // scenario and shows up only in the journal.
        add_timed(at, 0, key, value);
        signal_set = signal_set || key == "signal";
        return 0;
    }
    uint32_t code;
    // The word "key" is optional: "1.5 F1" and "1.5 key F1" mean the same.
    if (what == "key")
        what = args;
    if (sim_key_code(what, &code) == 0) {
        // Keys do not enter the timed queue. The keypad gets the time with the code, rounded the
        // same way as in add_timed.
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
    // A bad line does not stop the reading, so one run reports all of them. The good lines around
    // it still take effect.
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

// True from the moment such a line is read, even if its timed setting is not due yet.
bool sim_scenario_sets_signal() { return signal_set; }

// UINT64_MAX means that nothing is waiting, so it can be compared with other times without a
// special case.
uint64_t sim_timed_next_us() { return timed.empty() ? UINT64_MAX : timed.front().at_us; }

void sim_timed_run(uint64_t now_us)
{
    while (!timed.empty() && timed.front().at_us <= now_us) {
        // Copied and removed before it is acted on. raise returns only after a handler has run,
        // and by then the queue no longer holds this event.
        Timed t = timed.front();
        timed.erase(timed.begin());
        if (t.signal) {
            // Journalled first, so the entry is made even if the signal ends the process.
            sim_journal("signal %d", t.signal);
            raise(t.signal);
        } else if (!sim_setting(t.key, t.value)) {
            // During the run a failed setting is only noted in the journal, and the remaining due
            // events still run.
            const std::string refusal = sim_setting_refusal(t.key, t.value);
            if (!refusal.empty())
                sim_journal("setting refused %s", refusal.c_str());
            else
                sim_journal("unknown setting %s", t.key.c_str());
        }
    }
}
