// sim_board.cpp: the board seam on the simulated board: the descriptor
// table of simulated devices, the board clock, the file root, faults and
// the journal.  Paths that no model claims are files under the root folder.
#include "board/board.h"
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <netinet/in.h>
#include <sqlite3.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Descriptors of simulated devices start far above those of real files and
// are never handed out twice, so a descriptor kept past its close (or past
// a reset of the board) never reaches another device.
constexpr int SIM_FD_BASE = 4096;
constexpr int SIM_FD_COUNT = 64;

struct OpenSlot {
    bool used;
    int fd;
    SimFile file;
};

OpenSlot open_slots[SIM_FD_COUNT];
// A descriptor names its slot, SIM_FD_BASE + serial * SIM_FD_COUNT + slot,
// with the serial of the open among all since the start: every call finds
// its slot at once.  The serial starts again from 0 only where the
// descriptor would pass INT_MAX, some 33 million opens on.
constexpr int SIM_FD_SERIALS = (INT_MAX - SIM_FD_BASE) / SIM_FD_COUNT;
int open_serial = 0;

std::string root_dir;
bool virtual_time = true;
uint64_t virtual_now_us = 0;
uint64_t real_start_us = 0;
// The wall clock at board time 0: on virtual time a fixed start, so that
// every run sees the same dates; on real time the host's time.
constexpr time_t VIRTUAL_WALL_START = 1767225600;  // 2026-01-01 00:00:00 UTC
time_t wall_at_start = VIRTUAL_WALL_START;
uint64_t time_limit_us = 0;
bool limit_signalled = false;
uint64_t test_bound_us = 0;
bool test_bound_signalled = false;
bool terminal_keys = false;

std::vector<std::string> fail_open_paths;
std::map<std::pair<std::string, long>, int> fail_ioctl;
std::vector<std::string> short_read_paths;
std::vector<std::string> fail_rename_paths;  // instrument paths whose renames fail
int64_t home_free_bytes = -1;  // the free space of "/home" as set; -1 the host's
int64_t file_space = -1;  // bytes the program's own file writes may still take; -1 no limit
int64_t home_total_bytes = -1;  // the size of "/home" as set; -1 the host's
bool home_stat_fails = false;  // asking for the size of "/home" fails
// The write that ends the process: files opened under the prefix, and
// how many of their writes are still let through before it.
struct KillAtWrite {
    std::string prefix;
    int64_t left = 0;
    std::vector<int> fds;
};
KillAtWrite kill_at_write;

// The kept lines: a ring of at most SIM_JOURNAL_LINES_KEPT slots, their
// room taken at the first line, so that a line added never moves the
// others.  Until the ring is full a line takes the slot after the newest;
// after that the oldest one's.  A slot's string keeps its storage for the
// line that takes it next, a reset's next lines too.
struct JournalKept {
    std::vector<std::string> slots;  // those used since the start, SIM_JOURNAL_LINES_KEPT at most
    size_t count;  // lines kept
    size_t oldest;  // slot of the oldest line; 0 until the ring is full
};
JournalKept kept{};
int journal_fd = -1;  // the journal file; -1 none

void journal_reset()
{
    kept.count = 0;
    kept.oldest = 0;
}

uint64_t host_monotonic_us()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The host's wall clock at board time 0 of a run on real time.
time_t host_wall_at_start()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t since_start_us = host_monotonic_us() - real_start_us;
    return ts.tv_sec - static_cast<time_t>(since_start_us / 1000000u);
}

OpenSlot* slot_of(int fd)
{
    if (fd < SIM_FD_BASE)
        return nullptr;
    OpenSlot& s = open_slots[(fd - SIM_FD_BASE) % SIM_FD_COUNT];
    return s.used && s.fd == fd ? &s : nullptr;
}

SimFile* sim_file_of(int fd)
{
    OpenSlot* s = slot_of(fd);
    return s ? &s->file : nullptr;
}

bool contains(const std::vector<std::string>& v, const char* s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The end of a bounded run: first a SIGINT, as a person pressing Ctrl-C,
// and if the program is still running 60 s later, the end of the process.
void check_time_limit()
{
    if (time_limit_us == 0 && test_bound_us == 0)
        return;
    uint64_t now = sim_now_us();
    if (test_bound_us != 0 && now >= test_bound_us && !test_bound_signalled) {
        test_bound_signalled = true;
        sim_journal("test bound, SIGINT");
        raise(SIGINT);
    }
    if (time_limit_us == 0)
        return;
    if (now >= time_limit_us && !limit_signalled) {
        limit_signalled = true;
        sim_journal("time limit, SIGINT");
        raise(SIGINT);
    }
    if (now >= time_limit_us + 60000000u) {
        sim_journal("time limit passed by 60 s, run ended");
        fflush(stdout);
        _exit(124);
    }
}

}  // namespace

// ---- Run set-up --------------------------------------------------------------

namespace {
constexpr uint16_t DEFAULT_SERVER_PORT = 3499;
uint16_t server_port = DEFAULT_SERVER_PORT;
}  // namespace

void sim_set_server_port(uint16_t port) { server_port = port; }
BoardServerAddress board_server_address() { return {INADDR_LOOPBACK, server_port}; }

void sim_reset()
{
    server_port = DEFAULT_SERVER_PORT;
    for (auto& s : open_slots)
        s = OpenSlot{};
    virtual_now_us = 0;
    real_start_us = host_monotonic_us();
    wall_at_start = virtual_time ? VIRTUAL_WALL_START : host_wall_at_start();
    time_limit_us = 0;
    limit_signalled = false;
    fail_open_paths.clear();
    fail_ioctl.clear();
    short_read_paths.clear();
    fail_rename_paths.clear();
    home_free_bytes = -1;
    file_space = -1;
    sim_db_space_reset();
    home_total_bytes = -1;
    home_stat_fails = false;
    kill_at_write = KillAtWrite{};
    journal_reset();
    sim_powerloss_end();
    sim_timed_reset();
    sim_shell_reset();
    sim_layout_reset();
    for (const SimDevice* const* d = sim_device_table; *d; ++d)
        if ((*d)->reset)
            (*d)->reset();
    sim_window_reset();
}

static void make_dir(const std::string& path)
{
    // Each component in turn, as "mkdir -p" does.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
}

void sim_set_root(const std::string& dir)
{
    root_dir = dir;
    while (root_dir.size() > 1 && root_dir.back() == '/')
        root_dir.pop_back();
    for (const char* sub : {"/home", "/var/lock", "/uboot", "/mnt/mmc", "/tmp"})
        make_dir(root_dir + sub);
}

const std::string& sim_root() { return root_dir; }

namespace {

constexpr const char* STATIC_DB_FACTORY = "/home/static.db.factory";
constexpr const char* STATIC_DB = "/home/static.db";

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// An SQLite database of one empty page: what a factory static database
// holds is the PC's; the restore only copies it.
bool make_empty_database(const std::string& path)
{
    sqlite3* db = nullptr;
    bool made = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

bool copy_file(const std::string& from, const std::string& to)
{
    FILE* in = fopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = fopen(to.c_str(), "wb");
    bool copied = out != nullptr;
    char buf[8192];
    size_t n;
    while (copied && (n = fread(buf, 1, sizeof buf, in)) > 0)
        copied = fwrite(buf, 1, n, out) == n;
    fclose(in);
    if (out && fclose(out) != 0)
        copied = false;
    return copied;
}

}  // namespace

int sim_provide_instrument_files()
{
    const std::string factory = root_dir + STATIC_DB_FACTORY;
    const std::string in_use = root_dir + STATIC_DB;
    if (!exists(factory) && !make_empty_database(factory))
        return -1;
    if (!exists(in_use) && !copy_file(factory, in_use))
        return -1;
    return 0;
}
void sim_set_virtual_time(bool on)
{
    if (on != virtual_time)
        wall_at_start = on ? VIRTUAL_WALL_START : host_wall_at_start();
    virtual_time = on;
}
bool sim_virtual_time() { return virtual_time; }
void sim_set_test_bound_s(double seconds)
{
    test_bound_us = seconds > 0 ? static_cast<uint64_t>(seconds * 1e6) : 0;
    test_bound_signalled = false;
}
bool sim_test_bound_reached() { return test_bound_signalled; }

void sim_set_time_limit_s(double seconds)
{
    time_limit_us = seconds > 0 ? static_cast<uint64_t>(seconds * 1e6) : 0;
    limit_signalled = false;
}
void sim_set_terminal(bool on) { terminal_keys = on; }
bool sim_terminal() { return terminal_keys; }

void sim_set_journal_file(const std::string& path)
{
    if (journal_fd >= 0)
        ::close(journal_fd);
    journal_fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// ---- Clock -------------------------------------------------------------------

uint64_t sim_now_us()
{
    if (virtual_time)
        return virtual_now_us;
    return host_monotonic_us() - real_start_us;
}

void sim_advance_us(uint64_t us)
{
    if (!virtual_time)
        return;
    // Stop at every timed event on the way, so that it happens at its time.
    uint64_t end = virtual_now_us + us;
    for (;;) {
        uint64_t next = sim_timed_next_us();
        if (next > end)
            break;
        virtual_now_us = std::max(virtual_now_us, next);
        sim_timed_run(virtual_now_us);
    }
    virtual_now_us = end;
}

void sim_set_wall_clock(time_t at_start) { wall_at_start = at_start; }

// ---- Faults ------------------------------------------------------------------

void sim_fault_open(const std::string& path, bool fail)
{
    fail_open_paths.erase(std::remove(fail_open_paths.begin(), fail_open_paths.end(), path), fail_open_paths.end());
    if (fail)
        fail_open_paths.push_back(path);
}

void sim_fault_ioctl(const std::string& path, long request, int err)
{
    if (err == 0)
        fail_ioctl.erase({path, request});
    else
        fail_ioctl[{path, request}] = err;
}

void sim_fault_short_read(const std::string& path, bool on)
{
    short_read_paths.erase(std::remove(short_read_paths.begin(), short_read_paths.end(), path), short_read_paths.end());
    if (on)
        short_read_paths.push_back(path);
}

bool sim_open_fails(const char* path) { return contains(fail_open_paths, path); }

void sim_fault_rename(const std::string& path, bool fail)
{
    fail_rename_paths.erase(std::remove(fail_rename_paths.begin(), fail_rename_paths.end(), path),
                            fail_rename_paths.end());
    if (fail)
        fail_rename_paths.push_back(path);
}

// ---- Journal -----------------------------------------------------------------

namespace {

constexpr size_t JOURNAL_TEXT = 512;  // of the line's own text, its end included

void journal_keep(const char* line, size_t length)
{
    if (kept.count == SIM_JOURNAL_LINES_KEPT) {
        kept.slots[kept.oldest].assign(line, length);
        kept.oldest = (kept.oldest + 1) % SIM_JOURNAL_LINES_KEPT;
        return;
    }
    if (kept.count < kept.slots.size()) {
        kept.slots[kept.count++].assign(line, length);
        return;
    }
    if (kept.slots.capacity() < SIM_JOURNAL_LINES_KEPT)
        kept.slots.reserve(SIM_JOURNAL_LINES_KEPT);
    kept.slots.emplace_back(line, length);
    ++kept.count;
}

// The line's time, "%.3f " of the board's seconds, at the start of line;
// its length.  The milliseconds are rounded from the microseconds by
// integers, but where they stand half way (there the rounding is the one
// of the seconds as a double) printf does it.
size_t journal_time(char* line, size_t size, uint64_t us)
{
    if (us % 1000 == 500)
        return static_cast<size_t>(snprintf(line, size, "%.3f ", static_cast<double>(us) / 1e6));
    const uint64_t ms = (us + 500) / 1000;
    char digits[24];
    size_t n = 0;
    uint64_t whole = ms / 1000;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    size_t at = 0;
    while (n > 0)
        line[at++] = digits[--n];
    const unsigned frac = static_cast<unsigned>(ms % 1000);
    line[at++] = '.';
    line[at++] = static_cast<char>('0' + frac / 100);
    line[at++] = static_cast<char>('0' + frac / 10 % 10);
    line[at++] = static_cast<char>('0' + frac % 10);
    line[at++] = ' ';
    line[at] = '\0';
    return at;
}

// The text of a line as vsnprintf would write it into its bounded room:
// what does not fit is cut, and the room always ends in a NUL.
struct JournalText {
    char* out;
    size_t room;  // including the NUL
    size_t length;  // written so far
};

void text_append(JournalText& t, const char* s, size_t n)
{
    const size_t fits = t.room - 1 - t.length;
    if (n > fits)
        n = fits;
    memcpy(t.out + t.length, s, n);
    t.length += n;
}

void text_pad(JournalText& t, char c, size_t count)
{
    const size_t fits = t.room - 1 - t.length;
    if (count > fits)
        count = fits;
    memset(t.out + t.length, c, count);
    t.length += count;
}

// A field of the given width: right-justified (padded with pad, after a
// leading sign when the pad is '0'), or left-justified (padded with spaces).
void text_field(JournalText& t, const char* body, size_t length, size_t width, bool left, char pad)
{
    const size_t fill = width > length ? width - length : 0;
    if (fill == 0) {
        text_append(t, body, length);
    } else if (left) {
        text_append(t, body, length);
        text_pad(t, ' ', fill);
    } else if (pad == '0' && length > 0 && body[0] == '-') {
        text_append(t, body, 1);
        text_pad(t, '0', fill);
        text_append(t, body + 1, length - 1);
    } else {
        text_pad(t, pad, fill);
        text_append(t, body, length);
    }
}

// The digits of a magnitude in base 10 or 16, a '-' in front for a
// negative value, into the end of buf; where they start.
char* number_digits(char* end, uint64_t magnitude, bool negative, unsigned base, bool upper)
{
    const char* digit = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* at = end;
    do {
        *--at = digit[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    if (negative)
        *--at = '-';
    return at;
}

enum class Length { Int, Char, Short, Long, LongLong, Size };

// The line's text by the conversions the board's lines use: %d %i %u %x
// %X %c %s %%, with the flags '0' and '-', a width, and the lengths hh h
// l ll z.  A format with anything else gives false, and the caller hands
// it to vsnprintf (the arguments read so far are then lost: the caller
// gives a copy).  vsnprintf costs about a thousand instructions a line,
// and register traffic journals some ten lines a key.
bool journal_format(JournalText& t, const char* fmt, va_list ap)
{
    for (const char* p = fmt;; ++p) {
        const char* mark = strchrnul(p, '%');
        text_append(t, p, static_cast<size_t>(mark - p));
        if (*mark == '\0')
            break;
        p = mark + 1;
        bool left = false;
        char pad = ' ';
        for (;; ++p) {
            if (*p == '-')
                left = true;
            else if (*p == '0')
                pad = '0';
            else
                break;
        }
        size_t width = 0;
        while (*p >= '0' && *p <= '9') {
            width = width * 10 + static_cast<size_t>(*p++ - '0');
            if (width >= JOURNAL_TEXT)
                return false;
        }
        Length length = Length::Int;
        if (p[0] == 'h' && p[1] == 'h') {
            length = Length::Char;
            p += 2;
        } else if (p[0] == 'h') {
            length = Length::Short;
            ++p;
        } else if (p[0] == 'l' && p[1] == 'l') {
            length = Length::LongLong;
            p += 2;
        } else if (p[0] == 'l') {
            length = Length::Long;
            ++p;
        } else if (p[0] == 'z') {
            length = Length::Size;
            ++p;
        }
        const char conversion = *p;
        if (conversion == '%' && width == 0 && !left && pad == ' ' && length == Length::Int) {
            text_append(t, "%", 1);
            continue;
        }
        if (conversion == 's' || conversion == 'c') {
            if (pad == '0' || length != Length::Int)
                return false;
            if (conversion == 'c') {
                const char c = static_cast<char>(va_arg(ap, int));
                text_field(t, &c, 1, width, left, ' ');
            } else {
                const char* s = va_arg(ap, const char*);
                if (s == nullptr)
                    return false;
                text_field(t, s, strlen(s), width, left, ' ');
            }
            continue;
        }
        uint64_t magnitude = 0;
        bool negative = false;
        unsigned base = 10;
        if (conversion == 'd' || conversion == 'i') {
            int64_t v = 0;
            switch (length) {
            case Length::Int: v = va_arg(ap, int); break;
            case Length::Char: v = static_cast<signed char>(va_arg(ap, int)); break;
            case Length::Short: v = static_cast<short>(va_arg(ap, int)); break;
            case Length::Long: v = va_arg(ap, long); break;
            case Length::LongLong: v = va_arg(ap, long long); break;
            case Length::Size: v = va_arg(ap, ssize_t); break;
            }
            negative = v < 0;
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else if (conversion == 'u' || conversion == 'x' || conversion == 'X') {
            switch (length) {
            case Length::Int: magnitude = va_arg(ap, unsigned); break;
            case Length::Char: magnitude = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
            case Length::Short: magnitude = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
            case Length::Long: magnitude = va_arg(ap, unsigned long); break;
            case Length::LongLong: magnitude = va_arg(ap, unsigned long long); break;
            case Length::Size: magnitude = va_arg(ap, size_t); break;
            }
            base = conversion == 'u' ? 10 : 16;
        } else {
            return false;
        }
        char digits[24];
        char* end = digits + sizeof digits;
        const char* first = number_digits(end, magnitude, negative, base, conversion == 'X');
        text_field(t, first, static_cast<size_t>(end - first), width, left, left ? ' ' : pad);
    }
    return true;
}

}  // namespace

void sim_journal(const char* fmt, ...)
{
    // The time, then the text in its own 512 bytes, as vsnprintf gives it.
    char line[32 + JOURNAL_TEXT];
    const size_t at = journal_time(line, 32, sim_now_us());
    JournalText text{line + at, JOURNAL_TEXT, 0};
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    if (!journal_format(text, fmt, ap)) {
        const int n = vsnprintf(line + at, JOURNAL_TEXT, fmt, again);
        text.length = n < 0 ? 0 : static_cast<size_t>(n) < JOURNAL_TEXT ? static_cast<size_t>(n) : JOURNAL_TEXT - 1;
    }
    va_end(again);
    va_end(ap);
    const size_t length = at + text.length;
    journal_keep(line, length);
    if (journal_fd >= 0) {
        // The whole line in one write: a run that ends at once (a time
        // limit, a crash) leaves every line journalled so far in the file.
        line[length] = '\n';
        size_t done = 0;
        while (done < length + 1) {
            const ssize_t n = ::write(journal_fd, line + done, length + 1 - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }
}

SimJournalLines sim_journal_lines() { return {}; }

size_t SimJournalLines::size() const { return kept.count; }

const std::string& SimJournalLines::operator[](size_t i) const
{
    return kept.slots[(kept.oldest + i) % SIM_JOURNAL_LINES_KEPT];
}

// ---- The board seam ----------------------------------------------------------

std::string board_path(const char* path)
{
    if (path && path[0] == '/' && !root_dir.empty())
        return root_dir + path;
    return path ? path : "";
}

void sim_set_home_free_bytes(int64_t bytes) { home_free_bytes = bytes; }
void sim_set_home_total_bytes(int64_t bytes) { home_total_bytes = bytes; }
void sim_set_home_stat_fails(bool fails) { home_stat_fails = fails; }

namespace {

bool on_home(const char* path) { return path && strncmp(path, "/home", 5) == 0 && (path[5] == '\0' || path[5] == '/'); }

}  // namespace

int board_fs_stat(const char* path, BoardFsStat* out)
{
    constexpr uint64_t SIM_BLOCK = 4096;
    if (on_home(path) && home_stat_fails) {
        errno = EIO;
        return -1;
    }
    struct statvfs vfs {};
    if (statvfs(board_path(path).c_str(), &vfs) != 0)
        return -1;
    BoardFsStat s{vfs.f_bsize, vfs.f_blocks, vfs.f_bavail};
    if (on_home(path) && (home_free_bytes >= 0 || home_total_bytes >= 0)) {
        s.block_size = SIM_BLOCK;
        if (home_total_bytes >= 0)
            s.blocks = static_cast<uint64_t>(home_total_bytes) / SIM_BLOCK;
        if (home_free_bytes >= 0)
            s.available = static_cast<uint64_t>(home_free_bytes) / SIM_BLOCK;
        if (home_total_bytes < 0)
            s.blocks = s.available > s.blocks ? s.available : s.blocks;
    }
    *out = s;
    return 0;
}

void sim_set_file_space(int64_t bytes) { file_space = bytes; }

void sim_kill_at_write(const std::string& prefix, int64_t n)
{
    kill_at_write = KillAtWrite{};
    if (!prefix.empty() && n > 0) {
        kill_at_write.prefix = prefix;
        kill_at_write.left = n;
    }
}

namespace {

void watch_for_kill(const char* path, int fd)
{
    if (fd >= 0 && kill_at_write.left > 0 &&
        strncmp(path, kill_at_write.prefix.c_str(), kill_at_write.prefix.size()) == 0)
        kill_at_write.fds.push_back(fd);
}

void unwatch_for_kill(int fd)
{
    std::vector<int>& fds = kill_at_write.fds;
    fds.erase(std::remove(fds.begin(), fds.end(), fd), fds.end());
}

// A write to a watched file: the n-th ends the process before it is made.
void kill_if_due(int fd)
{
    const std::vector<int>& fds = kill_at_write.fds;
    if (kill_at_write.left <= 0 || std::find(fds.begin(), fds.end(), fd) == fds.end() || --kill_at_write.left > 0)
        return;
    sim_journal("killed at a write to a file under %s", kill_at_write.prefix.c_str());
    fflush(nullptr);
    raise(SIGKILL);
}

}  // namespace

int board_fsync(int fd)
{
    if (sim_file_of(fd)) {
        errno = EINVAL;
        return -1;
    }
    if (sim_powerloss_on())
        return sim_powerloss_fsync(fd);
    return ::fsync(fd);
}

int board_rename(const char* from, const char* to)
{
    if (contains(fail_rename_paths, from) || contains(fail_rename_paths, to)) {
        errno = EIO;
        return -1;
    }
    if (sim_powerloss_on())
        return sim_powerloss_rename(from, to);
    return ::rename(board_path(from).c_str(), board_path(to).c_str());
}

int board_unlink(const char* path)
{
    if (sim_powerloss_on())
        return sim_powerloss_unlink(path);
    return ::unlink(board_path(path).c_str());
}

int board_fsync_dir(const char* path)
{
    std::string dir = board_path(path);
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash == 0 ? 1 : slash);
    if (sim_powerloss_on())
        return sim_powerloss_fsync_dir(dir);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -1;
    int rc = ::fsync(fd);
    ::close(fd);
    return rc;
}

int64_t board_free_bytes(const char* path)
{
    if (home_free_bytes >= 0 && path && strncmp(path, "/home", 5) == 0 && (path[5] == '\0' || path[5] == '/'))
        return home_free_bytes;
    struct statvfs vfs {};
    if (statvfs(board_path(path).c_str(), &vfs) != 0)
        return -1;
    return static_cast<int64_t>(vfs.f_bsize) * static_cast<int64_t>(vfs.f_bavail);
}

int board_open(const char* path, int flags, mode_t mode)
{
    const SimDevice* dev = sim_find_device(path);
    if (!dev) {
        if (strncmp(path, "/dev/", 5) == 0) {
            errno = ENOENT;
            return -1;
        }
        const int fd =
            sim_powerloss_on() ? sim_powerloss_open(path, flags, mode) : ::open(board_path(path).c_str(), flags, mode);
        watch_for_kill(path, fd);
        return fd;
    }
    if (sim_open_fails(path)) {
        sim_journal("open %s failed (fault)", path);
        errno = ENODEV;
        return -1;
    }
    int i = 0;
    while (i < SIM_FD_COUNT && open_slots[i].used)
        ++i;
    if (i == SIM_FD_COUNT) {
        errno = EMFILE;
        return -1;
    }
    SimFile& f = open_slots[i].file;
    f = SimFile{dev, flags, 0};
    if (dev->open) {
        int rc = dev->open(&f);
        if (rc < 0) {
            sim_journal("open %s failed (%s)", path, strerror(-rc));
            errno = -rc;
            return -1;
        }
    }
    open_slots[i].used = true;
    open_slots[i].fd = SIM_FD_BASE + open_serial * SIM_FD_COUNT + i;
    open_serial = open_serial + 1 < SIM_FD_SERIALS ? open_serial + 1 : 0;
    sim_journal("open %s", path);
    return open_slots[i].fd;
}

int board_close(int fd)
{
    OpenSlot* slot = slot_of(fd);
    if (!slot) {
        if (fd >= SIM_FD_BASE) {
            errno = EBADF;
            return -1;
        }
        if (sim_powerloss_on())
            sim_powerloss_close(fd);
        unwatch_for_kill(fd);
        return ::close(fd);
    }
    SimFile* f = &slot->file;
    if (f->dev->close)
        f->dev->close(f);
    sim_journal("close %s", f->dev->path);
    slot->used = false;
    return 0;
}

ssize_t board_read(int fd, void* buf, size_t count)
{
    SimFile* f = sim_file_of(fd);
    if (!f) {
        if (fd >= SIM_FD_BASE) {
            errno = EBADF;
            return -1;
        }
        return ::read(fd, buf, count);
    }
    ssize_t n = f->dev->read ? f->dev->read(f, buf, count) : 0;
    if (n < 0) {
        errno = static_cast<int>(-n);
        return -1;
    }
    if (n > 1 && contains(short_read_paths, f->dev->path))
        n -= 1;
    return n;
}

ssize_t board_write(int fd, const void* buf, size_t count)
{
    SimFile* f = sim_file_of(fd);
    if (!f) {
        if (fd >= SIM_FD_BASE) {
            errno = EBADF;
            return -1;
        }
        // A file of the program's own: a full disk takes what fits.
        kill_if_due(fd);
        if (file_space >= 0) {
            if (file_space == 0) {
                errno = ENOSPC;
                return -1;
            }
            if (static_cast<int64_t>(count) > file_space)
                count = static_cast<size_t>(file_space);
        }
        const ssize_t written = sim_powerloss_on() ? sim_powerloss_write(fd, buf, count) : ::write(fd, buf, count);
        if (written > 0 && file_space >= 0)
            file_space -= written;
        return written;
    }
    ssize_t n = f->dev->write ? f->dev->write(f, buf, count) : static_cast<ssize_t>(count);
    if (n < 0) {
        errno = static_cast<int>(-n);
        return -1;
    }
    return n;
}

off_t board_lseek(int fd, off_t offset, int whence)
{
    SimFile* f = sim_file_of(fd);
    if (!f) {
        if (fd >= SIM_FD_BASE) {
            errno = EBADF;
            return -1;
        }
        return ::lseek(fd, offset, whence);
    }
    off_t base = whence == SEEK_CUR ? f->pos : 0;
    if (whence == SEEK_END || offset + base < 0) {
        errno = EINVAL;
        return -1;
    }
    f->pos = base + offset;
    return f->pos;
}

int board_ioctl(int fd, long request, void* arg)
{
    SimFile* f = sim_file_of(fd);
    if (!f) {
        errno = fd >= 0 ? ENOTTY : EBADF;
        return -1;
    }
    if (!fail_ioctl.empty()) {
        auto fault = fail_ioctl.find({f->dev->path, request});
        if (fault != fail_ioctl.end()) {
            errno = fault->second;
            return -1;
        }
    }
    int rc = f->dev->ioctl ? f->dev->ioctl(f, request, arg) : 0;
    if (rc < 0) {
        errno = -rc;
        return -1;
    }
    return rc;
}

uint64_t board_monotonic_us() { return sim_now_us(); }

namespace {

// Lets us of board time pass: at once on virtual time, else as a sleep.
void pass_time_us(uint64_t us)
{
    if (virtual_time) {
        sim_advance_us(us);
    } else {
        ::usleep(static_cast<useconds_t>(us));
        sim_timed_run(sim_now_us());
    }
}

}  // namespace

void board_sleep_us(uint64_t us)
{
    pass_time_us(us);
    sim_keypad_count_pass();
    check_time_limit();
}

time_t board_time() { return wall_at_start + static_cast<time_t>(sim_now_us() / 1000000u); }

// ---- The window seam: only the "/dev/mem" model maps -------------------------
// A register call through a window that is not mapped (null, never mapped,
// or unmapped) reaches no register: it is journalled, a read gives 0 and a
// write is dropped.  On the instrument such a call goes through a stale or
// null pointer.

struct BoardWindow {
    int memfd;
};

namespace {

std::vector<const BoardWindow*> mapped_windows;  // kept over a reset: the drivers hold theirs
const BoardWindow* last_found = nullptr;  // of mapped_windows: the drivers' windows come in runs

bool window_mapped(const BoardWindow* window, const char* what, uint32_t offset)
{
    if (window && window == last_found)
        return true;
    if (window && std::find(mapped_windows.begin(), mapped_windows.end(), window) != mapped_windows.end()) {
        last_found = window;
        return true;
    }
    sim_journal("refused register %s at 0x%03X through an unmapped window", what, offset);
    return false;
}

}  // namespace

BoardWindow* board_map_window(int memfd, uint32_t phys_addr, size_t length)
{
    SimFile* f = sim_file_of(memfd);
    if (!f || strcmp(f->dev->path, "/dev/mem") != 0 || phys_addr != SIM_WINDOW_PHYS || length > SIM_WINDOW_SIZE ||
        sim_window_map_fails()) {
        errno = EINVAL;
        return nullptr;
    }
    auto* window = new BoardWindow{memfd};
    mapped_windows.push_back(window);
    return window;
}

void board_unmap_window(BoardWindow* window)
{
    auto at = std::find(mapped_windows.begin(), mapped_windows.end(), window);
    if (at == mapped_windows.end())
        return;
    mapped_windows.erase(at);
    last_found = nullptr;
    delete window;
}

// The window of the call before is still mapped (an unmap forgets it), so
// a run of calls through one window is checked here without a call.
uint32_t board_reg_read(BoardWindow* window, uint32_t offset)
{
    if (window != nullptr && window == last_found)
        return sim_window_read(offset);
    return window_mapped(window, "read", offset) ? sim_window_read(offset) : 0;
}

namespace {

[[gnu::noinline]] void checked_reg_write(BoardWindow* window, uint32_t offset, uint32_t value)
{
    if (window_mapped(window, "write", offset))
        sim_window_write(offset, value);
}

}  // namespace

void board_reg_write(BoardWindow* window, uint32_t offset, uint32_t value)
{
    if (window != nullptr && window == last_found) [[likely]]
        return sim_window_write(offset, value);
    return checked_reg_write(window, offset, value);
}

void board_reg_write_bytes(BoardWindow* window, uint32_t offset, const uint8_t* bytes, size_t count)
{
    if (window != nullptr && window == last_found) [[likely]]
        return sim_window_write_bytes(offset, bytes, count);
    for (size_t i = 0; i < count; ++i)
        checked_reg_write(window, offset, bytes[i]);
}

// ---- Busy waits ---------------------------------------------------------------
// An empty loop round takes about 40 ns on the instrument's processor; the
// simulated board lets that time pass on its clock.  A busy wait is no
// sleep: it ends no pass of the program's loop.
void board_spin(uint64_t rounds)
{
    constexpr uint64_t ROUND_NS = 40;
    pass_time_us(rounds * ROUND_NS / 1000);
    check_time_limit();
}
