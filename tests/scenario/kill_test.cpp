// The whole program killed with SIGKILL at a random moment while it stores,
// for each kind of store the keys can drive: the ultrasound read-out, the
// timed measurement with its recording, an event from the narrative list,
// the tank test's interval test, a hatch survey's leak and the levels the
// lubrication assistant stores.  Each run of a
// kind goes on from what the runs before it left.  After every kill:
// every database passes its integrity check; every store the program
// acknowledged (the line it prints once the row is committed) is there,
// and at most one more that the kill cut between its commit and that line;
// a timed row and its recording's row are both there or neither, and a
// recording's row names a whole file; every log line is whole but possibly
// the last.  After the kills the program starts again and stores again.
//
// QORDA_KILLS sets the kills per kind (20 by default).
#include "hatch_keys.h"

#include "support/instrument_run.h"
#include "support/text.h"
#include "tools/sql_tables.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* ROUTE_DB = "/home/dodezazo_qorda_mk2.db";

using Clock = std::chrono::steady_clock;

int kills_per_kind()
{
    const char* n = getenv("QORDA_KILLS");
    return n && *n ? atoi(n) : 20;
}

// Keys from t0 on, step seconds apart; the time after the last in *t.
std::string keys_at(double* t, double step, const std::vector<std::string>& keys)
{
    std::string s = strokes(*t, step, keys);
    *t += step * static_cast<double>(keys.size());
    return s;
}

// One kind of store: how its root is made before the first run, its
// scenario (settings and the keys of a run storing again and again), the
// line a store prints after its commit, the database and the query that
// counts its stored rows, and queries that count rows breaking a rule
// (each must answer 0).
struct StoreKind {
    const char* name;
    std::function<void(const std::string& root)> prepare;
    std::string scenario;
    double until_s;
    const char* acknowledged;
    const char* db_path;
    const char* stored_rows;
    std::vector<const char*> broken_rows;
    bool demo = true;  // on the demo databases
    // The time stamps of the stored rows, which the acknowledging line
    // names ("with time ..."); none where the row takes another time.
    const char* row_times = nullptr;
};

// ---- The kinds --------------------------------------------------------------

// The ultrasound read-out frozen, saved and stored under "Motor DE bearing"
// (node 101); the route tree keeps its place, so each store after the
// first is Measure, Save, Enter.
StoreKind basic_kind()
{
    double t = 15;
    std::string keys = key_stroke(3.0, "ENTER") + strokes(6.0, 1.0, {"MEASURE", "SAVE"}) +
        strokes(9.0, 1.0, {"RIGHT", "DOWN", "RIGHT", "DOWN", "ENTER"});
    for (int i = 0; i < 80; ++i) {
        keys += keys_at(&t, 1.0, {"MEASURE", "SAVE", "ENTER"});
        t += 1.0;
    }
    return {"basic",
            nullptr,
            "signal 1 dbuv 36 39000\n" + keys,
            t + 1,
            "NodeTree_StoreMeasurementToNode: measurement stored under NodeID 101",
            ROUTE_DB,
            "select count(*) from tbl_tran_measur_ultrabasic where node_id = 101",
            {},
            true,
            "select mes_datetime from tbl_tran_measur_ultrabasic where node_id = 101"};
}

// The timed measurement of the Signal Menu's Dynamic line: Measure records
// 3 s into a numbered recording, Save and Enter store it under node 102.
StoreKind timed_kind()
{
    std::string keys = key_stroke(3.0, "ENTER") + key_stroke(5.0, "F2") + strokes(6.0, 0.5, {"DOWN", "DOWN", "ENTER"}) +
        key_stroke(9.0, "MEASURE") + key_stroke(15.0, "SAVE") +
        strokes(17.0, 1.0, {"RIGHT", "DOWN", "RIGHT", "DOWN", "ENTER"});
    double t = 23;
    for (int i = 0; i < 60; ++i) {
        keys += strokes(t, 1.0, {"MEASURE"}) + strokes(t + 5, 1.0, {"SAVE", "ENTER"});
        t += 8;
    }
    return {"timed",
            nullptr,
            "signal 1 dbuv 60 39000\n" + keys,
            t + 1,
            "NodeTree_StoreMeasurementToNode: measurement stored under NodeID 102",
            ROUTE_DB,
            "select count(*) from tbl_tran_measur_ultraextended where node_id = 102",
            {
                // A timed row without its recording's row, or the reverse.
                // (A join, which takes an index of its own, where a
                // correlated query scanned the wave rows for every row.)
                "select count(*) from tbl_tran_measur_ultraextended m left join tbl_trans_wavefiles w "
                "on w.mes_id = m.mes_id and w.node_id = m.node_id where w.wave_id is null",
                "select count(*) from tbl_trans_wavefiles w where not exists "
                "(select 1 from tbl_tran_measur_ultraextended m where m.mes_id = w.mes_id) and not exists "
                "(select 1 from tbl_tran_measur_acceleroextended a where a.mes_id = w.mes_id)",
            },
            true,
            "select mes_datetime from tbl_tran_measur_ultraextended where node_id = 102"};
}

// F1, Enter: the main menu; its messages line, the narrative list and its
// first narrative, then Enter on "Feed pump P-101" (node 7) writes the
// event; the first time the route tree is opened down to it.
StoreKind event_kind()
{
    std::string keys = strokes(3.0, 1.0, {"ENTER"});
    double t = 4;
    const std::vector<std::string> to_the_list = {"F1",   "ENTER", "DOWN", "DOWN",  "DOWN",
                                                  "DOWN", "DOWN",  "DOWN", "ENTER", "ENTER"};
    for (int i = 0; i < 60; ++i) {
        keys += keys_at(&t, 0.3, to_the_list);
        if (i == 0)
            keys += keys_at(&t, 0.3, {"RIGHT", "DOWN", "RIGHT", "DOWN"});
        keys += keys_at(&t, 0.3, {"ENTER"});
        t += 2;
    }
    return {"event",
            nullptr,
            keys,
            t + 1,
            "createEventLog: event stored for NodeID 7",
            ROUTE_DB,
            "select count(*) from tbl_mast_events where node_id = 7",
            {},
            true,
            "select event_date from tbl_mast_events where node_id = 7"};
}

// A tank farm with one interval node and its point, which takes the black
// probe's pseudo-dynamic code raised by 100 (0x0512 becomes 0x0576).
void prepare_tank_farm(const std::string& root)
{
    const std::string file = root + "/home/tanktest.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql = std::string(SQL_ROUTE_TABLES) + SQL_TANKTEST_TABLES +
        "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
        "insert into tbl_mast_nodes values (10,'Tank farm',1,1,1);"
        "insert into tbl_mast_nodes values (41,'Test',10,6,1);"
        "insert into tbl_mast_nodes values (43,'TestPoint',41,2,1);"
        "insert into tbl_mast_categorydetail (node_id, soft_id) values (43,'0x0576');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The pseudo-dynamic mode with a one-minute test: Measure runs it, its
// sixty readings pending until Save and Enter on the tank farm attach them
// to the point with the test's summary; the route tree keeps its place
// after the first.
StoreKind tank_kind()
{
    std::string keys = strokes(2.0, 1.0, {"F2", "DOWN", "ENTER", "F3", "F1"});
    double t = 9;
    for (int i = 0; i < 4; ++i) {
        keys += key_stroke(t, "MEASURE") +
            (i == 0 ? strokes(t + 62, 1.0, {"SAVE", "RIGHT", "DOWN", "ENTER"})
                    : strokes(t + 62, 1.0, {"SAVE", "ENTER"}));
        t += 68;
    }
    return {"tank",
            prepare_tank_farm,
            "device_variant tank_test\nplug 2 dweln73\nsignal 2 dbuv 80 39000\neeprom_byte 405 1\n" + keys,
            t + 1,
            "NodeTree_StoreMeasurementToNode: measurement stored under NodeID 43",
            "/home/tanktest.db",
            "select count(*) from tbl_tran_measur_qvktestsummary where node_id = 43",
            {
                // A summary without its sixty readings, or readings of a
                // summary that is not there.
                "select count(*) from tbl_tran_measur_qvktestsummary s where node_id = 43 and (select count(*) "
                "from tbl_tran_measur_qvktestbasic b where b.sum_mes_id = s.mes_id) != 60",
                "select count(*) from tbl_tran_measur_qvktestbasic b where node_id = 43 and not exists "
                "(select 1 from tbl_tran_measur_qvktestsummary s where s.mes_id = b.sum_mes_id)",
            },
            false};
}

// The demo's open hatch survey resumed at its leak step (the overview's
// F2); each leak is Save, "Spot Leak" in the type menu, its place on the
// drawing, Enter and F3 (no comment).
StoreKind hatch_kind()
{
    std::string keys = strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
        strokes(5.0, 0.5, {"DOWN", "DOWN", "DOWN"}) + strokes(7.0, 1.0, {"ENTER", "F2"});
    double t = 10;
    for (int i = 0; i < 60; ++i) {
        keys +=
            keys_at(&t, 0.5, {"SAVE", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "DOWN", "DOWN", "RIGHT", "ENTER", "F3"});
        t += 2;
    }
    return {"hatch",
            nullptr,
            "device_variant hatch_test\nsignal 1 dbuv 40 39000\n" + keys,
            t + 1,
            "BriselMeasurement_createMeasurement: measurement of type 2 stored in survey 2",
            "/home/brisel.db",
            "select count(*) from tbl_measurement where surveyId = 2 and type = 2",
            {},
            true,
            "select datetime from tbl_measurement where surveyId = 2 and type = 2"};
}

// The demo's "Greasing round" in survey mode: its first point (103) takes
// the lubrication sensor of socket 2 and opens the lubrication assistant.
// Enter opens the measurement screen, Enter records, Enter stores the
// initial level; F2 and Enter run the guided course, whose steps wait the
// point's churning time; its last level is stored with the verdict and
// the survey steps on.  Left goes back to the point for the next course.
StoreKind lubrication_kind()
{
    double t = 3;
    std::string keys;
    auto step = [&](const char* key, double wait) {
        keys += key_stroke(t, key);
        t += 0.1 + wait;
    };
    for (const auto& [key, wait] : {std::pair<const char*, double>{"ENTER", 1},
                                    {"F1", 0.2},
                                    {"ENTER", 0.2},
                                    {"DOWN", 0.2},
                                    {"DOWN", 0.2},
                                    {"DOWN", 0.2},
                                    {"DOWN", 0.9},
                                    {"ENTER", 0.5},
                                    {"DOWN", 0.3},
                                    {"ENTER", 1.5}})
        step(key, wait);
    for (int i = 0; i < 8; ++i) {
        step("ENTER", 3);  // the assistant
        step("ENTER", 3);  // the measurement screen
        step("ENTER", 8);  // the recording
        step("ENTER", 5);  // the initial level stored
        step("F2", 2);
        for (int s = 0; s < 4; ++s)
            step("ENTER", 20);  // a step of the course
        step("LEFT", 2);
    }
    return {"lubrication",
            nullptr,
            "plug 2 unctor5\nsignal 2 dbuv 65 39000\n" + keys,  // above the point's Alert threshold
            t + 1,
            "NodeTree_StoreMeasurementToNode: measurement stored under NodeID 103",
            ROUTE_DB,
            "select count(*) from tbl_tran_measur_ultrabasic where node_id = 103",
            {},
            true,
            "select mes_datetime from tbl_tran_measur_ultrabasic where node_id = 103"};
}

// ---- What a kill may leave and what it may not ----------------------------------

// The first column of the first row of sql on a connection that may write,
// so that a journal left by the kill is rolled back first, as the program's
// next start would.
std::string db_text(const std::string& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string out = "(no database)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        out = "(no row)";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            out = std::string("(") + sqlite3_errmsg(db) + ")";
        else if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The first column of every row of sql, as texts.
std::multiset<std::string> db_column(const std::string& file, const std::string& sql)
{
    std::multiset<std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                values.insert(sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                                         : "(null)");
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

// The time stamps the acknowledging lines of out name.
std::multiset<std::string> acknowledged_times(const std::string& out, const std::string& line)
{
    std::multiset<std::string> times;
    const std::string mark = " with time ";
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
        const size_t t = out.find(mark, at);
        const size_t end = out.find('\n', at);
        if (t != std::string::npos && t < end)
            times.insert(out.substr(t + mark.size(), 19));
    }
    return times;
}

std::vector<std::string> files_in(const std::string& dir, const std::string& ending)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        const std::string n = e->d_name;
        if (n.size() > ending.size() && n.compare(n.size() - ending.size(), ending.size(), ending) == 0)
            names.push_back(dir + "/" + n);
    }
    if (d)
        closedir(d);
    return names;
}

long file_size(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Every recording a row names is there and whole: the header and the
// samples the row counts.  One pass over the rows, as they grow with the
// kills.
void expect_whole_recordings(const std::string& root, const std::string& when)
{
    if (file_size(root + ROUTE_DB) < 0)
        return;  // a kind on a database of its own
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((root + ROUTE_DB).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << when;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "select wave_name, noof_samples, bits_persample from tbl_trans_wavefiles", -1, &st,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db) << " " << when;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string file = name ? name : "(null)";
        EXPECT_EQ(file_size(root + file), 44 + sqlite3_column_int64(st, 1) * sqlite3_column_int64(st, 2) / 8)
            << file << " " << when;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // And every file under a recording's name, named by a row or not, is
    // whole: a recording reaches its name only once it is.
    for (const std::string& file : files_in(root + "/home", ".wav")) {
        const std::string bytes = read_file(file);
        uint32_t riff = 0, data = 0;
        if (bytes.size() >= 44) {
            memcpy(&riff, bytes.data() + 4, 4);
            memcpy(&data, bytes.data() + 40, 4);
        }
        EXPECT_TRUE(bytes.size() >= 44 && bytes.compare(0, 4, "RIFF") == 0 && riff + 8u == bytes.size() &&
                    data + 44u == bytes.size())
            << file << " is cut (" << bytes.size() << " bytes) " << when;
    }
}

// The lines of the program's logs: "<line>: <text>\r\n" in the lubrication
// log, "<time stamp>: <message>\r\n" in the error log; an empty "\r\n"
// follows a text that ends in one itself, or in a bare "\n" (the automatic
// message's line).  Only the last may be cut.
void expect_whole_log_lines(const std::string& root, const std::string& when)
{
    struct Log {
        const char* path;
        bool (*starts)(const std::string& line);
    } const logs[] = {
        {"/home/lube_log.txt",
         [](const std::string& l) { return !l.empty() && isdigit(static_cast<unsigned char>(l[0])) && has(l, ": "); }},
        {"/home/error.log",
         [](const std::string& l) {
             return l.size() > 21 && l[4] == '-' && l[13] == ':' && l.compare(19, 2, ": ") == 0;
         }},
    };
    for (const Log& log : logs) {
        const std::string text = read_file(root + log.path);
        size_t from = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
            const std::string line = text.substr(from, end - from);
            from = end + 1;
            const bool bare_then_cr_lf = text.compare(from, 2, "\r\n") == 0;
            EXPECT_TRUE(line == "\r" || (log.starts(line) && (line.back() == '\r' || bare_then_cr_lf)))
                << log.path << " line \"" << line << "\" " << when;
        }
    }
}

void expect_intact_databases(const std::string& root, const std::string& when)
{
    for (const std::string& db : files_in(root + "/home", ".db"))
        EXPECT_EQ(db_text(db, "pragma integrity_check"), "ok") << db << " " << when;
}

struct KindRuns {
    const StoreKind& kind;
    std::string root;
    KindRuns(const StoreKind& k, std::string r) : kind(k), root(std::move(r)) {}
    long stored = 0;  // the rows of the kind the runs so far left
    int killed = 0;  // runs the kill ended
    int journals = 0;  // of them, those that left a database's journal
    std::multiset<std::string> times;  // the time stamps of those rows

    void take_stock()
    {
        stored = rows();
        if (kind.row_times)
            times = db_column(root + kind.db_path, kind.row_times);
    }

    long rows() const { return atol(db_text(root + kind.db_path, kind.stored_rows).c_str()); }

    // A run of the kind on the root, killed after kill_after (none: runs to
    // its end); checks what it left.  The acknowledged stores.
    size_t run(const std::chrono::microseconds* kill_after, const std::string& when, double* seconds = nullptr)
    {
        InstrumentRun r;
        r.root = root;
        r.demo = kind.demo;
        r.until_s = kind.until_s;
        r.scenario = kind.scenario;
        const auto start = Clock::now();
        if (kill_after)
            r.while_running = [&](const std::string&) {
                std::this_thread::sleep_for(*kill_after);
                kill(r.pid, SIGKILL);
            };
        run_instrument(r);
        if (seconds)
            *seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!kill_after || r.status != 128 + SIGKILL) {
            EXPECT_EQ(r.status, 0) << when << "\n" << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        }
        EXPECT_FALSE(has(r.err, "runtime error") || has(r.err, "Sanitizer")) << r.err;

        if (r.status == 128 + SIGKILL) {
            ++killed;
            journals += files_in(root + "/home", "-journal").empty() ? 0 : 1;
        }
        expect_intact_databases(root, when);
        const size_t acknowledged = count_of(r.out, kind.acknowledged);
        const long now = rows();
        // Each acknowledged store is there; one more may have committed
        // before the kill cut its line.
        EXPECT_GE(now - stored, static_cast<long>(acknowledged)) << when;
        EXPECT_LE(now - stored, static_cast<long>(acknowledged) + 1) << when;
        // And each is its own row: a row of its time that was not there.
        if (kind.row_times) {
            const std::multiset<std::string> after = db_column(root + kind.db_path, kind.row_times);
            const std::multiset<std::string> told = acknowledged_times(r.out, kind.acknowledged);
            EXPECT_EQ(told.size(), acknowledged) << when;
            for (auto t = told.begin(); t != told.end(); t = told.upper_bound(*t))
                EXPECT_GE(after.count(*t) - times.count(*t), told.count(*t)) << "rows at " << *t << " " << when;
        }
        take_stock();
        for (const char* sql : kind.broken_rows)
            EXPECT_EQ(db_text(root + kind.db_path, sql), "0") << sql << " " << when;
        expect_whole_recordings(root, when);
        expect_whole_log_lines(root, when);
        return acknowledged;
    }
};

void kill_while_storing(const StoreKind& kind)
{
    KindRuns runs(kind, test_root(std::string("kill-") + kind.name));
    if (kind.prepare) {
        InstrumentRun prepare;
        prepare.root = runs.root;
        prepare.prepare_only = true;
        run_instrument(prepare);
        kind.prepare(runs.root);
    } else {
        // The demo databases made by a first start.
        InstrumentRun first;
        first.root = runs.root;
        first.demo = true;
        first.until_s = 1;
        run_instrument(first);
        ASSERT_EQ(first.status, 0) << first.out;
    }
    runs.take_stock();
    // A whole run gives the span the kills fall in; a run that ends
    // before its kill shortens it.
    double span_s = 0;
    ASSERT_GT(runs.run(nullptr, "in the whole run", &span_s), 3u);
    std::mt19937 rng(static_cast<unsigned>(std::random_device{}()));
    const int kills = kills_per_kind();
    for (int i = 1; i <= kills && !::testing::Test::HasFailure(); ++i) {
        const std::chrono::microseconds after(
            std::uniform_int_distribution<long>(0, static_cast<long>(span_s * 1e6))(rng));
        const int killed = runs.killed;
        double seconds = 0;
        runs.run(&after, "after the kill " + std::to_string(i) + " at " + std::to_string(after.count()) + " us",
                 &seconds);
        if (runs.killed == killed)
            span_s = std::min(span_s, seconds);
    }
    // Started again, it stores again.
    EXPECT_GT(runs.run(nullptr, "in the run after the kills"), 3u);
    printf("%s: %d kills in %.2f s runs, %d of them before the run's end, %d leaving a journal; %ld rows stored\n",
           kind.name, kills, span_s, runs.killed, runs.journals, runs.stored);
}

TEST(KillWhileStoring, TheUltrasoundReadOut) { kill_while_storing(basic_kind()); }
TEST(KillWhileStoring, TheTimedMeasurementWithItsRecording) { kill_while_storing(timed_kind()); }
TEST(KillWhileStoring, AnEventFromTheNarrativeList) { kill_while_storing(event_kind()); }
TEST(KillWhileStoring, TheTankTest) { kill_while_storing(tank_kind()); }
TEST(KillWhileStoring, AHatchSurveysLeak) { kill_while_storing(hatch_kind()); }
TEST(KillWhileStoring, TheLubricationAssistantsLevels) { kill_while_storing(lubrication_kind()); }

}  // namespace
