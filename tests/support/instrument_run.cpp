#include "support/instrument_run.h"

#include "board/sim/sim.h"
#include "tools/demo_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool wait_for(const std::string& path, const std::string& after, const std::string& what, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const std::string out = read_file(path);
        const size_t at = after.empty() ? 0 : out.find(after);
        if (at != std::string::npos && out.find(what, at) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string command_output(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[256];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    if (p)
        pclose(p);
    return out;
}

std::string host_tool_missing(const std::string& tool, const std::string& package)
{
    if (std::system(("command -v '" + tool + "' >/dev/null 2>&1").c_str()) == 0)
        return "";
    return "the host has no '" + tool + "': install the Debian package " + package + " (tools/install-deps)";
}

bool file_exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

namespace {

// The test process's folder of roots, removed when the process ends with
// every test passed (a failed one keeps it for review, and so does
// QORDA_KEEP_TEST_ROOTS=1): a whole suite would otherwise leave gigabytes.
// Only the process that made it removes it, never a child forked from it.
std::string roots_folder;
pid_t roots_owner = 0;

void remove_roots_folder()
{
    if (getpid() != roots_owner || roots_folder.empty() || getenv("QORDA_KEEP_TEST_ROOTS") != nullptr)
        return;
    if (::testing::UnitTest::GetInstance()->Failed())
        return;
    const std::string cmd = "rm -rf '" + roots_folder + "'";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", roots_folder.c_str());
}

// The folder of this process's roots, made on first use and removed at its
// exit.
std::string roots_base()
{
    const char* tmp = getenv("TMPDIR");
    std::string base = std::string(tmp ? tmp : "/tmp") + "/qorda-tests-" + std::to_string(getpid());
    mkdir(base.c_str(), 0755);
    if (roots_owner != getpid()) {
        roots_owner = getpid();
        roots_folder = base;
        atexit(remove_roots_folder);
    }
    return base;
}

// Roots handed out by unused_root, one number each.
unsigned unused_roots = 0;

}  // namespace

std::string unused_root()
{
    // A folder left by an earlier process of the same id (one whose test
    // failed keeps its folders) is not taken: the next number is.
    const std::string base = roots_base();
    for (;;) {
        std::string dir = base + "/start-" + std::to_string(++unused_roots);
        if (mkdir(dir.c_str(), 0755) == 0)
            return dir;
        if (errno != EEXIST)
            abort();
    }
}

std::string test_root(const std::string& name)
{
    std::string dir = roots_base() + "/" + name;
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0)
        abort();
    mkdir(dir.c_str(), 0755);
    return dir;
}

namespace {

// Makes run.root's folders and a demo database at path (on the
// instrument) with make, then runs sql on it.
std::string prepare_demo_with(InstrumentRun& run, const char* path, int (*make)(const char*), const std::string& sql)
{
    run.prepare_only = true;
    run_instrument(run);
    run.prepare_only = false;
    const std::string file = run.root + path;
    if (make(file.c_str()) != 0)
        return "the demo database was not made";
    sqlite3* db = nullptr;
    std::string failed;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        failed = sqlite3_errmsg(db);
    sqlite3_close(db);
    return failed;
}

}  // namespace

std::string prepare_demo_db_with(InstrumentRun& run, const std::string& sql)
{
    return prepare_demo_with(run, "/home/dodezazo_qorda_mk2.db", demo_db_create, sql);
}

std::string prepare_demo_hatch_db_with(InstrumentRun& run, const std::string& sql)
{
    return prepare_demo_with(run, "/home/brisel.db", demo_db_create_hatch_test, sql);
}

void run_instrument(InstrumentRun& run)
{
    std::string files = run.root + ".run";
    mkdir(files.c_str(), 0755);
    std::string out_path = files + "/stdout", err_path = files + "/stderr", journal_path = files + "/journal";
    std::string scenario_path = files + "/scenario";
    write_file(scenario_path, run.scenario);

    if (run.prepare_only) {
        sim_set_root(run.root);  // only makes the standard folders
        return;
    }
    // The program itself, started afresh: its modules begin in their
    // power-on state whatever this test binary did to its own copy.
    std::vector<std::string> args = {QORDA_APP_PATH, "--root",      run.root,    run.real_time ? "--real" : "--virtual",
                                     "--scenario",   scenario_path, "--journal", journal_path};
    if (run.until_s > 0) {
        args.push_back("--until");
        args.push_back(std::to_string(run.until_s));
    }
    if (!run.demo)
        args.push_back("--no-demo");
    args.insert(args.end(), run.args.begin(), run.args.end());
    args.insert(args.begin(), run.wrapper.begin(), run.wrapper.end());
    // A child that ends before it opens them leaves no files: never the
    // output of a run before this one on the same root.
    for (const std::string& f : {out_path, err_path, journal_path})
        (void)unlink(f.c_str());
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    run.pid = pid;
    if (run.while_running)
        run.while_running(out_path);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    run.journal.clear();
    std::istringstream j(read_file(journal_path));
    std::string line;
    while (std::getline(j, line))
        run.journal.push_back(line);
}

std::vector<std::string> journal_events(const InstrumentRun& run)
{
    std::vector<std::string> events;
    for (const std::string& l : run.journal) {
        size_t sp = l.find(' ');
        events.push_back(sp == std::string::npos ? l : l.substr(sp + 1));
    }
    return events;
}

bool journal_has(const InstrumentRun& run, const std::string& event)
{
    auto ev = journal_events(run);
    return std::find(ev.begin(), ev.end(), event) != ev.end();
}

KeyPace key_pace(const InstrumentRun& run)
{
    KeyPace pace;
    for (const std::string& e : journal_events(run)) {
        unsigned code = 0, passes = 0;
        if (sscanf(e.c_str(), "key 0x%x after %u passes", &code, &passes) == 2) {
            ++pace.keys;
            pace.slowest = std::max(pace.slowest, passes);
        }
    }
    return pace;
}

std::string key_stroke(double t, const std::string& key)
{
    return std::to_string(t) + " " + key + "_UP\n" + std::to_string(t + 0.05) + " " + key + "\n" +
        std::to_string(t + 0.1) + " " + key + "_UP\n";
}

std::string run_db_text(const InstrumentRun& run, const std::string& sql)
{
    return run_db_text_in(run, "/home/dodezazo_qorda_mk2.db", sql);
}

std::string run_db_text_in(const InstrumentRun& run, const std::string& db_path, const std::string& sql)
{
    const std::string path = run.root + db_path;
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}
