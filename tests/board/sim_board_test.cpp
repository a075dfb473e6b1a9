// The simulated board itself: command runner, scenario text, clock, faults.
#include "board/board.h"
#include "board/sim/sim.h"
#include "board/sim/sim_lcd.h"
#include "support/instrument_run.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SimBoard : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        root = test_root("simboard");
        sim_set_root(root);
    }
};

TEST_F(SimBoard, FileCommandsWorkInsideTheRootOnly)
{
    write_file(root + "/home/a.db-journal", "x");
    write_file(root + "/home/b.db-journal", "y");
    write_file(root + "/home/static.db.factory", "factory");
    struct Case {
        const char* command;
        int status;
    } cases[] = {
        {"rm /home/*.db-journal", 0},
        {"rm /home/missing", 256},
        {"rm -f /home/missing", 0},
        {"cp /home/static.db.factory /home/static.db", 0},
        {"mv /home/static.db /home/moved.db", 0},
        {"rm -f ../../etc/passwd", 256},  // not an instrument path
        {"rm -f /home/../../x", 256},
        {"echo -n > /home/lube_log.txt", 0},
        {"cat /etc/passwd > /home/x", 127 << 8},  // nothing but emptying a file
        {"reboot", 127 << 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(board_system(c.command), c.status) << c.command;
    EXPECT_FALSE(file_exists(root + "/home/a.db-journal"));
    EXPECT_FALSE(file_exists(root + "/home/b.db-journal"));
    EXPECT_EQ(read_file(root + "/home/moved.db"), "factory");
    EXPECT_TRUE(file_exists(root + "/home/lube_log.txt"));
    EXPECT_FALSE(file_exists(root + "/home/x"));
    EXPECT_EQ(sim_commands().size(), std::size(cases));
}

TEST_F(SimBoard, RecordedCommandsAnswerWithTheScenarioStatus)
{
    ASSERT_EQ(sim_scenario_text("command_status 256 ifconfig eth0\ncommand_status 0 ifconfig eth0 down\n"), 0);
    EXPECT_EQ(board_system("ifconfig eth0 192.168.1.107 up"), 256);
    EXPECT_EQ(board_system("ifconfig eth0 down"), 0);  // the later, longer setting wins
    EXPECT_EQ(board_system("/sbin/poweroff"), 0);
    EXPECT_EQ(sim_journal_lines().back(), "0.000 command recorded: /sbin/poweroff -> 0");
}

TEST_F(SimBoard, ScenarioRejectsWhatItDoesNotKnow)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(sim_scenario_text("no_such_setting 1\n"), -1);
    EXPECT_EQ(sim_scenario_text("1.0 NOKEY\n"), -1);
    EXPECT_EQ(sim_scenario_text("1.0 signal HUP\n"), -1);
    EXPECT_EQ(sim_scenario_text("fail_ioctl /dev/keyboard abc\n"), -1);
    // A time beyond what the board clock counts is no time (it overflowed
    // the key record's microseconds).
    EXPECT_EQ(sim_scenario_text("1166666666666666666666666666666666666666666666.0 F2\n"), -1);
    EXPECT_EQ(sim_scenario_text("1e999 F2\n"), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sim_scenario_text("# a comment\n\n  1.5 key ENTER   # Enter\n"), 0);
    EXPECT_EQ(sim_keypad_pending(), 1u);
}

// A line's key is its first word; its value the rest of the line without
// the blanks (spaces, tabs, a carriage return) around it, its inner
// blanks kept.
TEST_F(SimBoard, ScenarioLineSplitsAtTheFirstWordAndTrimsTheRest)
{
    struct Case {
        const char* text;
        int parsed;  // what sim_scenario_text answers
        int status;  // what "ifconfig eth0 down" answers after it
    } cases[] = {
        {"command_status 7 ifconfig eth0 down\n", 0, 7},
        {"\tcommand_status\t7\t ifconfig eth0 down \t\r\n", 0, 7},
        {"  command_status 7 ifconfig eth0 down   # a note\n", 0, 7},
        {"command_status 7 ifconfig  eth0\n", 0, 0},  // the inner blanks stay: no prefix of the command
        {"command_status 7\n", -1, 0},
        {"command_status 7 \t\r\n", -1, 0},
        {"command_status\r\n", -1, 0},
        {" \t\r\n", 0, 0},
    };
    for (const Case& c : cases) {
        sim_reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(sim_scenario_text(c.text), c.parsed) << c.text;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(board_system("ifconfig eth0 down"), c.status) << c.text;
    }
    sim_reset();
    ASSERT_EQ(sim_scenario_text("\t1.5\tkey\tENTER \r\n"), 0);
    EXPECT_EQ(sim_keypad_pending(), 1u);
}

TEST_F(SimBoard, KeyNames)
{
    struct Case {
        const char* name;
        uint32_t code;
    } cases[] = {{"F1", 1},         {"enter", 10},   {"ON", 12},        {"LIGHT", 11},  {"PLUG1", 0x10},
                 {"UNPLUG5", 0x94}, {"F3_UP", 0x83}, {"SAVE_UP", 0x84}, {"0x20", 0x20}, {"12", 12}};
    for (const Case& c : cases) {
        uint32_t code = 0;
        ASSERT_EQ(sim_key_code(c.name, &code), 0) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    uint32_t code;
    EXPECT_EQ(sim_key_code("F9", &code), -1);
}

TEST_F(SimBoard, KeypadDeliversRecordsWhenTheyArrive)
{
    sim_keypad_push(20000, 5);
    sim_keypad_push(10000, 4);
    int fd = board_open("/dev/keyboard", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    uint32_t rec[2];
    EXPECT_EQ(board_read(fd, rec, 8), -1);
    EXPECT_EQ(errno, EAGAIN);
    board_sleep_us(25000);
    ASSERT_EQ(board_read(fd, rec, 8), 8);
    EXPECT_EQ(rec[0], 4u);
    EXPECT_EQ(rec[1], 25u);  // the driver's time stamp in ms
    ASSERT_EQ(board_read(fd, rec, 8), 8);
    EXPECT_EQ(rec[0], 5u);
    (void)board_close(fd);
}

TEST_F(SimBoard, FaultSwitches)
{
    sim_fault_open("/dev/rpm", true);
    EXPECT_EQ(board_open("/dev/rpm", O_RDWR), -1);
    sim_fault_open("/dev/rpm", false);
    int fd = board_open("/dev/rpm", O_RDWR);
    EXPECT_GE(fd, 0);
    (void)board_close(fd);

    EXPECT_EQ(board_open("/dev/nothing", O_RDWR), -1);  // no such device on the board
    EXPECT_EQ(errno, ENOENT);

    sim_fault_ioctl("/dev/keyboard", -100, EIO);
    sim_fault_short_read("/dev/keyboard", true);
    sim_keypad_push(0, 1);
    fd = board_open("/dev/keyboard", O_RDWR | O_NONBLOCK);
    char props[16];
    EXPECT_EQ(board_ioctl(fd, -100, props), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(board_ioctl(fd, -102, props), 0);
    uint32_t rec[2];
    EXPECT_EQ(board_read(fd, rec, 8), 7);
    (void)board_close(fd);
}

// A descriptor of a simulated device reaches it until its close; kept past
// the close, or past a reset of the board, it reaches no device, not even
// the one that took its place (the same slot, the same path).
TEST_F(SimBoard, AClosedDescriptorReachesNoDevice)
{
    const int first = board_open("/dev/keyboard", O_RDWR | O_NONBLOCK);
    ASSERT_GE(first, 0);
    char props[16];
    EXPECT_EQ(board_ioctl(first, -102, props), 0);
    EXPECT_EQ(board_close(first), 0);
    const int again = board_open("/dev/keyboard", O_RDWR | O_NONBLOCK);
    ASSERT_GE(again, 0);
    EXPECT_NE(again, first);
    std::vector<int> others;  // every other slot taken, and given back
    for (int i = 0; i < 70; ++i) {
        const int fd = board_open("/dev/rpm", O_RDWR);
        if (fd < 0)
            break;
        others.push_back(fd);
    }
    EXPECT_EQ(errno, EMFILE);
    for (const int fd : others)
        EXPECT_EQ(board_close(fd), 0);
    const struct {
        int fd;
        int ioctl_rc;
    } cases[] = {{first, -1}, {again, 0}, {others.front(), -1}, {others.back(), -1}};
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(board_ioctl(c.fd, -102, props), c.ioctl_rc) << c.fd;
        EXPECT_EQ(errno, c.ioctl_rc < 0 ? ENOTTY : 0) << c.fd;
    }
    EXPECT_EQ(board_close(first), -1);
    EXPECT_EQ(errno, EBADF);
    sim_reset();
    const int after_reset = board_open("/dev/keyboard", O_RDWR | O_NONBLOCK);
    ASSERT_GE(after_reset, 0);
    for (const int stale : {first, again}) {
        EXPECT_NE(after_reset, stale);
        EXPECT_EQ(board_read(stale, props, sizeof props), -1);
        EXPECT_EQ(errno, EBADF);
    }
    EXPECT_EQ(board_close(after_reset), 0);
}

// The scenario's rename fault: renames from or to the path fail with EIO
// and leave both files as they were; "off" lifts it, a reset clears it.
TEST_F(SimBoard, RenameFault)
{
    write_file(root + "/home/recording.wav", "wave");
    ASSERT_TRUE(sim_setting("fail_rename", "/home/recording.wav"));
    EXPECT_EQ(board_rename("/home/recording.wav", "/home/recording7.wav"), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(read_file(root + "/home/recording.wav"), "wave");
    write_file(root + "/home/other.wav", "other");
    EXPECT_EQ(board_rename("/home/other.wav", "/home/recording.wav"), -1);  // to the path as well
    EXPECT_EQ(read_file(root + "/home/recording.wav"), "wave");
    ASSERT_TRUE(sim_setting("fail_rename", "/home/recording.wav off"));
    EXPECT_EQ(board_rename("/home/recording.wav", "/home/recording7.wav"), 0);
    EXPECT_EQ(read_file(root + "/home/recording7.wav"), "wave");
    sim_fault_rename("/home/recording7.wav", true);
    sim_reset();
    sim_set_root(root);
    EXPECT_EQ(board_rename("/home/recording7.wav", "/home/recording8.wav"), 0);
}

TEST_F(SimBoard, FilesLiveUnderTheRoot)
{
    EXPECT_EQ(board_path("/home/x.db"), root + "/home/x.db");
    int fd = board_open("/var/lock/test", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(board_write(fd, "abc", 3), 3);
    (void)board_close(fd);
    EXPECT_EQ(read_file(root + "/var/lock/test"), "abc");
}

TEST_F(SimBoard, VirtualClockAndWallClock)
{
    ASSERT_EQ(sim_scenario_text("wall_clock 2026-12-19 10:00:00\n"), 0);
    EXPECT_EQ(board_monotonic_us(), 0u);
    board_sleep_us(61500000);
    EXPECT_EQ(board_monotonic_us(), 61500000u);
    EXPECT_EQ(board_time(), 1797674400 + 61);
}

TEST_F(SimBoard, TimedSettingsHappenOnTheirTime)
{
    ASSERT_EQ(sim_scenario_text("1.0 set fail_open /dev/dds\n2.0 set fail_open /dev/dds off\n"), 0);
    board_sleep_us(990000);
    int fd = board_open("/dev/dds", O_RDWR);
    EXPECT_GE(fd, 0);
    (void)board_close(fd);
    board_sleep_us(20000);
    EXPECT_EQ(board_open("/dev/dds", O_RDWR), -1);
    board_sleep_us(1000000);
    fd = board_open("/dev/dds", O_RDWR);
    EXPECT_GE(fd, 0);
    (void)board_close(fd);
}

TEST_F(SimBoard, WindowMapsOnlyFromDevMem)
{
    int mem = board_open("/dev/mem", O_RDWR | O_SYNC);
    ASSERT_GE(mem, 0);
    EXPECT_EQ(board_map_window(mem, 0x20000000, 4096), nullptr);
    BoardWindow* w = board_map_window(mem, 0x10000000, 4096);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(board_reg_read(w, 0) >> 16, 0x0271u);
    board_reg_write(w, 0x200, 0x1234);  // an offset no core claims
    EXPECT_EQ(board_reg_read(w, 0x200), 0x1234u);
    board_unmap_window(w);
    (void)board_close(mem);
}

// The record of register writes keeps the latest of a long run only: a
// million writes (an hour of polling) leave it within its bound, its last
// entry the last write and the half before it in order.
TEST_F(SimBoard, RegisterWriteRecordStaysBoundedOverALongRun)
{
    int mem = board_open("/dev/mem", O_RDWR | O_SYNC);
    ASSERT_GE(mem, 0);
    BoardWindow* w = board_map_window(mem, 0x10000000, 4096);
    ASSERT_NE(w, nullptr);
    sim_window_clear_writes();
    constexpr uint32_t WRITES = 1000000;
    for (uint32_t i = 1; i <= WRITES; ++i)
        board_reg_write(w, 0x200, i);
    const std::vector<SimRegWrite>& kept = sim_window_writes();
    ASSERT_LE(kept.size(), SIM_WINDOW_WRITES_KEPT);
    ASSERT_GE(kept.size(), SIM_WINDOW_WRITES_KEPT / 2);
    EXPECT_EQ(kept.back().value, WRITES);
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i].value, WRITES - (kept.size() - 1 - i)) << i;
    EXPECT_EQ(board_reg_read(w, 0x200), WRITES);
    board_unmap_window(w);
    (void)board_close(mem);
}

// The journal in memory keeps the latest lines of a long run, oldest
// first; a line added moves none of those kept (a long run has no lump of
// moving them all, as a store that grows or drops its older half would);
// its file keeps every one.
TEST_F(SimBoard, JournalInMemoryStaysBoundedItsFileKeepsEveryLine)
{
    const std::string path = std::string(root) + "/journal";
    sim_set_journal_file(path);
    const SimJournalLines view = sim_journal_lines();  // taken before any line, read after them all
    sim_journal("line %d", 1);
    const std::string* first = &sim_journal_lines().front();
    constexpr int LINES = 200000;
    std::vector<const std::string*> at_full;  // where each line stood when the ring filled
    for (int i = 2; i <= LINES; ++i) {
        sim_journal("line %d", i);
        if (i == static_cast<int>(SIM_JOURNAL_LINES_KEPT) - 1) {
            EXPECT_EQ(&sim_journal_lines().front(), first);
            EXPECT_EQ(sim_journal_lines().front(), "0.000 line 1");
        }
        if (i == static_cast<int>(SIM_JOURNAL_LINES_KEPT)) {
            for (const std::string& l : sim_journal_lines())
                at_full.push_back(&l);
        }
    }
    sim_set_journal_file("");
    const SimJournalLines kept = sim_journal_lines();
    ASSERT_EQ(kept.size(), SIM_JOURNAL_LINES_KEPT);
    const int oldest = LINES - static_cast<int>(SIM_JOURNAL_LINES_KEPT) + 1;
    int expected = oldest;
    for (const std::string& l : kept)
        ASSERT_EQ(l, "0.000 line " + std::to_string(expected++));
    EXPECT_EQ(kept.back(), "0.000 line 200000");
    EXPECT_EQ(kept[kept.size() - 2], "0.000 line 199999");
    // Every line still in the ring stands where it stood when it was written.
    std::vector<const std::string*> now;
    for (const std::string& l : kept)
        now.push_back(&l);
    std::sort(now.begin(), now.end());
    std::sort(at_full.begin(), at_full.end());
    EXPECT_EQ(now, at_full);
    ASSERT_EQ(view.size(), SIM_JOURNAL_LINES_KEPT);
    EXPECT_EQ(view.front(), "0.000 line " + std::to_string(oldest));
    EXPECT_EQ(view.back(), "0.000 line 200000");

    std::ifstream in(path);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line, "0.000 line " + std::to_string(count));
    }
    EXPECT_EQ(count, LINES);

    // A reset empties the ring; it fills again from its start.
    sim_reset();
    EXPECT_TRUE(view.empty());
    sim_journal("after %s", "reset");
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view.front(), "0.000 after reset");
    EXPECT_EQ(std::distance(view.begin(), view.end()), 1);
}

// Each line's text is the one snprintf gives for its format, whatever way
// the journal writes it: the conversions of the board's lines at their
// limits (0, the largest and the most negative, widths narrower and wider
// than the number, padding with zeros and spaces), and formats the journal
// leaves to printf.
template <typename... Args>
void expect_text_as_printf(const char* fmt, Args... args)
{
    char want[512];
    snprintf(want, sizeof want, fmt, args...);
    sim_journal(fmt, args...);
    const std::string& line = sim_journal_lines().back();
    EXPECT_EQ(line.substr(line.find(' ') + 1), want) << fmt;
}

TEST_F(SimBoard, JournalTextIsTheOnePrintfGives)
{
    expect_text_as_printf("plain text%s", "");
    expect_text_as_printf("100%% sure, %d%%", 1);
    for (const int v : {0, 1, -1, 9, -9, 42, 1000, INT32_MAX, INT32_MIN}) {
        expect_text_as_printf("%d|%i|%5d|%-5d|%05d|%02d|%-05d|%1d", v, v, v, v, v, v, v, v);
        expect_text_as_printf("rtc set %04d-%02d-%02d %02d:%02d:%02d", v, v, v, v, v, v);
        expect_text_as_printf("%hhd %hd %hhu %hu", v, v, v, v);
    }
    for (const unsigned v : {0u, 1u, 0x9u, 0xAu, 0x200u, 0xFFFFu, 0x10000u, 0x80000000u, UINT32_MAX}) {
        expect_text_as_printf("%u|%x|%X|%04x|%03X|%8x|%-8X|%08u", v, v, v, v, v, v, v, v);
        expect_text_as_printf("dds word 0x%x control 0x%x", v, v ^ 0x5Au);
        expect_text_as_printf("headphone word 0x%04x", v >> 16);
    }
    for (const long v : {0L, -1L, INT64_MAX, INT64_MIN})
        expect_text_as_printf("%ld %lld %lx %llx %lu", v, static_cast<long long>(v), static_cast<unsigned long>(v),
                              static_cast<unsigned long long>(v), static_cast<unsigned long>(v));
    for (const size_t v : {size_t{0}, size_t{96}, SIZE_MAX})
        expect_text_as_printf("acadc start %zu samples (request %ld)%s %zx", v, -104L, " short", v);
    expect_text_as_printf("%s|%s|%8s|%-8s|%2s|", "open /dev/lcd", "", "abc", "abc", "abcdef");
    expect_text_as_printf("%c%c%3c%-3c|", 'k', '0', 'x', 'y');
    // Left to printf.
    expect_text_as_printf("%.3f %e %g", 1.5, 2.5, 0.1);
    expect_text_as_printf("%+d % d %#x %.4d %*d", 5, 5, 255, 7, 6, 3);
    expect_text_as_printf("%p", static_cast<void*>(nullptr));
    expect_text_as_printf("%s", static_cast<const char*>(nullptr));
    expect_text_as_printf("%d then %.2f", 7, 0.25);
    // A text longer than the line's room is cut at its last byte, a
    // number in the middle too.
    const std::string long_text(505, 'x');
    expect_text_as_printf("%s %u", long_text.c_str(), UINT32_MAX);
    expect_text_as_printf("%s%08x", long_text.c_str(), 0xABCDu);
    expect_text_as_printf("%600d|", -12);
}

// The board's busiest lines, byte for byte, kept and in the file: a key
// read, the LCD's settings, the audio words, a refused register call, an
// open, at times on and off the millisecond.
TEST_F(SimBoard, BusyJournalLinesByteForByte)
{
    const std::string path = std::string(root) + "/journal";
    sim_set_journal_file(path);
    const struct {
        uint64_t at_us;
        void (*journal)();
        const char* line;
    } cases[] = {
        {0, [] { sim_journal("key 0x%x after %u passes", 0x1cu, 3u); }, "0.000 key 0x1c after 3 passes"},
        {1499, [] { sim_journal("lcd backlight timeout %d mode %d", 30, -1); }, "0.001 lcd backlight timeout 30 mode -1"},
        {2500, [] { sim_journal("headphone word 0x%04x", 0x2u); }, "0.003 headphone word 0x0002"},
        {1002500, [] { sim_journal("dds word 0x%x control 0x%x", 0xABCDEFu, 0u); },
         "1.002 dds word 0xabcdef control 0x0"},
        {61000000,
         [] { sim_journal("refused register %s at 0x%03X through an unmapped window", "write", 0xF4u); },
         "61.000 refused register write at 0x0F4 through an unmapped window"},
        {61000001, [] { sim_journal("rtc set %04d-%02d-%02d %02d:%02d:%02d", 2026, 12, 5, 7, 0, 59); },
         "61.000 rtc set 2026-12-05 07:00:59"},
        {3600000499, [] { sim_journal("acadc start %u samples (request %ld)%s", 4096u, -104L, " short"); },
         "3600.000 acadc start 4096 samples (request -104) short"},
        {3600000500, [] { sim_journal("open %s", "/dev/lcd"); }, "3600.001 open /dev/lcd"},
        {3600000501, [] { sim_journal("battery page %d written", 7); }, "3600.001 battery page 7 written"},
    };
    std::string file_bytes;
    uint64_t now = 0;
    for (const auto& c : cases) {
        sim_advance_us(c.at_us - now);
        now = c.at_us;
        c.journal();
        EXPECT_EQ(sim_journal_lines().back(), c.line);
        file_bytes += c.line;
        file_bytes += '\n';
    }
    sim_set_journal_file("");
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, file_bytes);
}

// A run of bytes to one register reaches the register and the record as
// the same writes one by one would, in order: on a window other than the
// one used last, with the record all but full (the run then takes the long
// way), and through an unmapped window, where each write is refused and
// journalled on its own.
TEST_F(SimBoard, ARunOfBytesIsItsWritesOneByOne)
{
    int mem = board_open("/dev/mem", O_RDWR | O_SYNC);
    ASSERT_GE(mem, 0);
    BoardWindow* lcd = board_map_window(mem, 0x10000000, 4096);
    BoardWindow* other = board_map_window(mem, 0x10000000, 4096);
    ASSERT_NE(lcd, nullptr);
    ASSERT_NE(other, nullptr);
    const uint8_t bytes[] = {0x5A, 0xA5, 0x3C};
    const size_t before_full[] = {0, SIM_WINDOW_WRITES_KEPT - 2};
    for (const size_t filled : before_full) {
        sim_window_clear_writes();
        for (size_t i = 0; i < filled; ++i)
            board_reg_write(other, 0x204, 1);
        board_reg_read(other, 0x204);
        // Page 2, column 5.
        board_reg_write(lcd, 16, 0xB2);
        board_reg_write(lcd, 16, 0x10);
        board_reg_write(lcd, 16, 0x05);
        board_reg_write(other, 0x200, 7);
        board_reg_write_bytes(lcd, 12, bytes, std::size(bytes));
        const std::vector<SimRegWrite>& kept = sim_window_writes();
        if (filled == 0) {
            ASSERT_GE(kept.size(), std::size(bytes));
            for (size_t i = 0; i < std::size(bytes); ++i) {
                const SimRegWrite& k = kept[kept.size() - std::size(bytes) + i];
                EXPECT_EQ(k.offset, 12u) << i;
                EXPECT_EQ(k.value, bytes[i]) << i;
            }
        }
        EXPECT_EQ(sim_lcd_panel().ram[2 * 128 + 5], 0x5A) << filled;
        EXPECT_EQ(sim_lcd_panel().ram[2 * 128 + 6], 0xA5) << filled;
        EXPECT_EQ(sim_lcd_panel().ram[2 * 128 + 7], 0x3C) << filled;
        EXPECT_EQ(board_reg_read(lcd, 0x200), 7u) << filled;
    }
    board_unmap_window(lcd);
    sim_window_clear_writes();
    const size_t journalled = sim_journal_lines().size();
    board_reg_write_bytes(lcd, 12, bytes, std::size(bytes));
    board_reg_write_bytes(lcd, 12, bytes, 0);
    EXPECT_TRUE(sim_window_writes().empty());
    const SimJournalLines j = sim_journal_lines();
    ASSERT_EQ(j.size(), journalled + std::size(bytes));
    EXPECT_EQ(j[journalled], "0.000 refused register write at 0x00C through an unmapped window");
    board_unmap_window(other);
    (void)board_close(mem);
}

// A journal line starts with the board's seconds as "%.3f" gives them,
// the half milliseconds too (rounded as the seconds' double is), and holds
// the text's first 511 characters.
TEST_F(SimBoard, JournalLinesCarryTheBoardTimeAsPrintfGivesIt)
{
    const uint64_t times_us[] = {0,        499,       500,       501,        1500,       2500,    4500,
                                 999499,   999500,    999999,    1000000,    1234567,    9999999, 10000500,
                                 59999500, 123456789, 600471011, 3600000500, 86400000000};
    uint64_t now = 0;  // in order
    for (const uint64_t t : times_us) {
        sim_advance_us(t - now);
        now = t;
        sim_journal("at %llu", static_cast<unsigned long long>(t));
        char want[64];
        snprintf(want, sizeof want, "%.3f at %llu", static_cast<double>(t) / 1e6, static_cast<unsigned long long>(t));
        EXPECT_EQ(sim_journal_lines().back(), want) << t;
    }
    const std::string long_text(700, 'x');
    sim_journal("%s", long_text.c_str());
    const std::string& line = sim_journal_lines().back();
    EXPECT_EQ(line.substr(line.find(' ') + 1), long_text.substr(0, 511));
}

TEST_F(SimBoard, RegisterCallsThroughAnUnmappedWindowAreRefusedAndJournalled)
{
    int mem = board_open("/dev/mem", O_RDWR | O_SYNC);
    ASSERT_GE(mem, 0);
    BoardWindow* w = board_map_window(mem, 0x10000000, 4096);
    ASSERT_NE(w, nullptr);
    board_reg_write(w, 0x200, 0x1234);
    board_unmap_window(w);
    sim_window_clear_writes();
    const size_t journalled = sim_journal_lines().size();

    // Through the unmapped window, then through none at all.
    EXPECT_EQ(board_reg_read(w, 0x200), 0u);
    board_reg_write(w, 0x200, 0x5678);
    EXPECT_EQ(board_reg_read(nullptr, 0x000), 0u);
    board_reg_write(nullptr, 0x0F4, 1);
    EXPECT_TRUE(sim_window_writes().empty());
    const SimJournalLines j = sim_journal_lines();
    ASSERT_EQ(j.size(), journalled + 4);
    EXPECT_EQ(j[journalled], "0.000 refused register read at 0x200 through an unmapped window");
    EXPECT_EQ(j[journalled + 1], "0.000 refused register write at 0x200 through an unmapped window");
    EXPECT_EQ(j[journalled + 3], "0.000 refused register write at 0x0F4 through an unmapped window");

    // A window mapped again reaches the registers, which kept their words.
    BoardWindow* again = board_map_window(mem, 0x10000000, 4096);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(board_reg_read(again, 0x200), 0x1234u);
    board_unmap_window(again);
    (void)board_close(mem);
}

}  // namespace
