// Power loss during the stores: a child process stores one measurement
// after another on a database whose SQLite file system is the power-loss
// model, with the program's own files (recordings, the lubrication log and
// the error log) on the simulated board's model of the same kind, and the
// power is cut at a chosen write or sync of either.  On what the disk kept
// every database is whole, every store the child had acknowledged (the
// store returned, its "Stored" picture on show) is there, the rows that
// belong together are there together, every recording a row names is
// whole, every log line but possibly the last is whole, and the instrument
// stores again.  QORDA_POWERLOSS_CUTS sets the number of cuts per store
// kind (20 by default).
#include "core/errorlog.h"
#include "core/event.h"
#include "core/kbled.h"
#include "db/brisel_measurement.h"
#include "db/brisel_survey.h"
#include "db/db_seam.h"
#include "db/node.h"
#include "db/tanktest.h"
#include "db/wavefile.h"
#include "design_ids.h"
#include "display/guilib.h"
#include "display/structure.h"
#include "drivers/wave.h"
#include "state/briselstate.h"
#include "hatch/briselsurvey.h"
#include "state/measurement.h"
#include "route/lubelog.h"
#include "route/nodetree.h"
#include "store/store.h"
#include "route/tallowin.h"
#include "state/surveystate.h"
#include "support/powerloss_vfs.h"
#include "tools/sql_tables.h"

#include "db/db_fixture.h"
#include "gui/frame_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace {

using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

constexpr int32_t POINT = 10002;  // ultrasound (0x020A)
constexpr int32_t TEMP_POINT = 10003;  // temperature (0x0901)
constexpr int32_t TIMED_POINT = 10004;  // ultrasound extended (0x0305)
constexpr int32_t TANK_INTERVAL = 10006;  // the interval node of a tank position (0x0612)
constexpr int STORES = 6;
constexpr int AGAIN = 50;  // the store after the restart
constexpr time_t WHEN = 1766150000;
constexpr uint32_t TIMED_SAMPLES = 5000;  // 10,044 bytes: three sectors
constexpr uint32_t TIMED_RATE = 8000;
constexpr int TANK_READINGS = 2;  // a tank test's readings
constexpr int READING = 1000;  // the acknowledgements of readings start here
constexpr int LUBE_LOG_LINE = 734;

// The acknowledgements of a child go to its parent through a pipe.
int ack_fd = -1;
void ack(int id)
{
    if (ack_fd >= 0)
        (void)!write(ack_fd, &id, sizeof id);
}

const char* ROUTE_NODES = "insert into tbl_mast_nodes values (10000, 'Plant', NULL, 1, 1);"
                          "insert into tbl_mast_nodes values (10001, 'Pump 1', 10000, 1, 1);"
                          "insert into tbl_mast_nodes values (10002, 'US', 10001, 2, 1);"
                          "insert into tbl_mast_nodes values (10003, 'Temp', 10001, 2, 2);"
                          "insert into tbl_mast_nodes values (10004, 'US timed', 10001, 2, 3);"
                          "insert into tbl_mast_categorydetail (node_id, soft_id) values (10002, '0x020A');"
                          "insert into tbl_mast_categorydetail (node_id, soft_id) values (10003, '0x0901');"
                          "insert into tbl_mast_categorydetail (node_id, soft_id) values (10004, '0x0305');";

void prepare_route()
{
    exec_sql(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
    exec_sql(ROUTE_DB_PATH, ROUTE_NODES);
}

void prepare_tank()
{
    exec_sql(TANKTEST_DB_PATH, SQL_ROUTE_TABLES);
    exec_sql(TANKTEST_DB_PATH, SQL_TANKTEST_TABLES);
    exec_sql(TANKTEST_DB_PATH,
             "insert into tbl_mast_nodes values (10000, 'Tank 1', NULL, 1, 1);"
             "insert into tbl_mast_nodes values (10005, 'Reference', 10000, 5, 1);"
             "insert into tbl_mast_nodes values (10006, 'Interval', 10000, 6, 2);");
}

void prepare_hatch()
{
    exec_sql(BRISEL_DB_PATH, SQL_BRISEL_TABLES);
    exec_sql(BRISEL_DB_PATH,
             "alter table tbl_survey add column datetimeEnd DATETIME; alter table tbl_survey add column uid TEXT;"
             "insert into tbl_survey (id, immo, operatorId, functionalTestBegin, functionalTestEnd, spare1, spare2, "
             "datetime, active, vesselName, portname) values (1, '9321483', 1, 1, 0, 0, 0, '2025-12-10 09:30:00', 1, "
             "'VESSEL', 'PORT');"
             "insert into tbl_panelinfo (id, surveyId, nrOfHatch, nrOfSubHatch, nrOfHold, nrOfPanels, spare1, spare2, "
             "datetime, active) values (1, 1, 1, 0, 1, 4, 1, 35, '2025-12-10 09:40:00', 1);");
}

MeasureNode point_of(int32_t node_id, uint32_t soft_id)
{
    MeasureNode point{};
    point.node_id = node_id;
    point.soft_id = soft_id;
    return point;
}

void basic_record(uint32_t softid, float rms, int i)
{
    current_meas = UltraBasicMeasurement{};
    current_meas.mes_softid = softid;
    current_meas.mes_rms = rms;
    current_meas.mes_datetime = WHEN + i;
}

// Each store i carries i in a column, so that the rows tell which stores
// are there.  0 stored, else the store failed.
int store_basic(int i)
{
    basic_record(0x020A, static_cast<float>(100 + i), i);
    CurrentMeasurementType = USBasic;
    return NodeTree_StoreMeasurementToNode(point_of(POINT, 0x020A));
}

int store_temperature(int i)
{
    current_temp_meas = TempMeasurement{};
    current_temp_meas.mes_softid = 0x0901;
    current_temp_meas.mes_rms = static_cast<float>(100 + i);
    current_temp_meas.mes_datetime = WHEN + i;
    CurrentMeasurementType = InternalTemp;
    return NodeTree_StoreMeasurementToNode(point_of(TEMP_POINT, 0x0901));
}

int store_event(int i)
{
    current_event = EventLogRecord{};
    current_event.nar_id = 100 + i;
    snprintf(current_event.event_desc, sizeof current_event.event_desc, "event %d", i);
    current_event.event_date = WHEN + i;
    CurrentMeasurementType = Event;
    return NodeTree_StoreEventToNode(POINT);
}

// The samples of recording i.
std::vector<int16_t> timed_samples(int i)
{
    std::vector<int16_t> s(TIMED_SAMPLES);
    for (uint32_t k = 0; k < TIMED_SAMPLES; ++k)
        s[k] = static_cast<int16_t>(i * 1000 + static_cast<int>(k % 997));
    return s;
}

// The wave record of a timed recording under name ("" until named).
void recorded_wave(const char* name)
{
    current_wave = WaveFileRecord{};
    snprintf(current_wave.wave_name, sizeof current_wave.wave_name, "%s", name);
    current_wave.sample_rate = TIMED_RATE;
    current_wave.noof_samples = TIMED_SAMPLES;
    current_wave.wave_length = (TIMED_SAMPLES + 22) * 2;
    current_wave.bits_persample = 16;
}

// The store of the extended row i with the wave row of current_wave.
int store_extended_row(int i)
{
    current_ext_meas = UltraExtendedMeasurement{};
    current_ext_meas.mes_softid = 0x0305;
    current_ext_meas.mes_rms = static_cast<float>(100 + i);
    current_ext_meas.mes_datetime = WHEN + i;
    current_ext_meas.mes_senlcdate = WHEN;
    current_ext_meas.mes_inslcdate = WHEN;
    current_ext_meas.mes_recordtime = 1;
    CurrentMeasurementType = USExtended;
    return NodeTree_StoreMeasurementToNode(point_of(TIMED_POINT, 0x0305));
}

// A timed measurement as the recording screen leaves it: the recording
// under the next wave id's name, then the store of the extended row with
// its wave row.
int store_timed(int i)
{
    const int64_t n = MeasWave_getNextID(activeDbPath);
    if (n < 0)
        return -1;
    char name[sizeof current_wave.wave_name];
    snprintf(name, sizeof name, "/home/recording%" PRId64 ".wav", n);
    const std::vector<int16_t> samples = timed_samples(i);
    if (wave_write_mono_file(name, TIMED_SAMPLES, TIMED_RATE, samples.data()) != 0)
        return -1;
    recorded_wave(name);
    return store_extended_row(i);
}

// A tank interval test: its start drops what was pending, each reading is
// stored at once (acknowledged as READING + 2i + r, its level 300 + 2i + r),
// then the summary under the interval node (its sensor serial 100 + i).
int store_tank(int i)
{
    if (NodeTree_CleanQvkIntervalMeasurements() != 0)
        return -1;
    for (int r = 0; r < TANK_READINGS; ++r) {
        basic_record(0x0612, static_cast<float>(300 + TANK_READINGS * i + r), i);
        if (NodeTree_StoreQVKMeasurementToNode(point_of(QVK_PENDING_NODE, 0)) != 0)
            return -1;
        ack(READING + TANK_READINGS * i + r);
    }
    basic_record(0x0612, 0.0f, i);
    current_meas.mes_senserial = 100 + i;
    CurrentMeasurementType = QvkTest;
    return NodeTree_StoreMeasurementToNode(point_of(TANK_INTERVAL, 0x0612));
}

// A spot leak of the open survey's position, with its comment; the
// acknowledgement is its "Stored" picture.
int store_hatch(int i)
{
    current_brisel_measurement = BriselMeasurementItem{};
    current_brisel_measurement.surveyId = 1;
    current_brisel_measurement.hold = 1;
    current_brisel_measurement.hatch = 1;
    current_brisel_measurement.type = BRISEL_SPOT_LEAK;
    current_brisel_measurement.x = 10 + i;
    current_brisel_measurement.y = 10;
    current_brisel_measurement.x2 = current_brisel_measurement.y2 = -1;
    current_brisel_measurement.rms = 80.0f;
    current_brisel_measurement.maxrms = static_cast<float>(100 + i);
    current_brisel_measurement.datetime = WHEN + i;
    current_brisel_measurement.active = 1;
    GuiLib_CurrentStructure = 0;
    char comment[BRISEL_COMMENT_SIZE];
    snprintf(comment, sizeof comment, "leak %d", i);
    BriselSurvey_StoreMeasurement(comment);
    return GuiLib_CurrentStructure == GuiStruct_PopupStoredSpotLeak ? 0 : -1;
}

std::string lube_line(int i)
{
    return std::to_string(LUBE_LOG_LINE) + ": Step" + std::to_string(i) + ": M" + std::to_string(i) + ": " +
        std::to_string(100 + i) + ".00";
}

// A lubrication step in a survey: its line in the lubrication log, then
// the store of the reading with its grease shots (i).
int store_lube(int i)
{
    LubeLog(LUBE_LOG_LINE, "Step%d: M%d: %.2f", i, i, 100.0 + i);
    basic_record(0x020A, static_cast<float>(100 + i), i);
    current_meas.mes_grease_id = 7;
    current_meas.mes_nb_grease_shot = i;
    CurrentMeasurementType = USBasic;
    return NodeTree_StoreMeasurementToNode(point_of(POINT, 0x020A));
}

// The end of a lubrication process with its recording: the log's line,
// the recording under the assistant's fixed name, renamed to the next wave
// id's name, and the store of the extended row with its wave row.
int store_lube_end(int i)
{
    LubeLog(LUBE_LOG_LINE, "Step%d: M%d: %.2f", i, i, 100.0 + i);
    const std::vector<int16_t> samples = timed_samples(i);
    if (wave_write_mono_file("/home/recording.wav", TIMED_SAMPLES, TIMED_RATE, samples.data()) != 0)
        return -1;
    recorded_wave("");
    PrepareLastWave();
    if (current_wave.wave_name[0] == '\0')
        return -1;
    return store_extended_row(i);
}

// ---- What is left -------------------------------------------------------------

std::string file_bytes(const char* path)
{
    std::ifstream in(board_path(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file under a recording's name ("/home/recording*.wav"), whether a
// row names it or not, is whole: the header of the samples of one store and
// those samples.  A recording reaches its name only once it is whole on the
// disk; the part it is written under until then may be cut.
void check_recording_names()
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& e : fs::directory_iterator(board_path("/home"))) {
        const std::string name = e.path().filename().string();
        if (name.rfind("recording", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".wav") != 0)
            continue;
        const std::string bytes = file_bytes(("/home/" + name).c_str());
        if (bytes.size() != 44 + 2 * TIMED_SAMPLES) {
            ADD_FAILURE() << name << " is cut (" << bytes.size() << " bytes)";
            continue;
        }
        bool of_a_store = false;
        for (int i = 0; i <= AGAIN && !of_a_store; ++i) {
            const std::vector<int16_t> samples = timed_samples(i);
            of_a_store = memcmp(bytes.data() + 44, samples.data(), 2 * samples.size()) == 0;
        }
        EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0) << name;
        EXPECT_TRUE(of_a_store) << name << " is damaged";
    }
}

// An extended row and its wave row both or neither; every recording a row
// names is there, whole, with the samples of its store, and no file under a
// recording's name is cut.
void check_timed()
{
    check_recording_names();
    EXPECT_EQ(query_int(ROUTE_DB_PATH,
                        "select count(*) from tbl_tran_measur_ultraextended e where not exists "
                        "(select 1 from tbl_trans_wavefiles w where w.mes_id = e.mes_id)"),
              0)
        << "an extended row without its wave row";
    EXPECT_EQ(query_int(ROUTE_DB_PATH,
                        "select count(*) from tbl_trans_wavefiles w where not exists "
                        "(select 1 from tbl_tran_measur_ultraextended e where w.mes_id = e.mes_id)"),
              0)
        << "a wave row without its extended row";
    struct Named {
        int store;
        std::string name;
        uint32_t samples;
    };
    std::vector<Named> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open(board_path(ROUTE_DB_PATH).c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "select cast(e.mes_rms as int) - 100, w.wave_name, w.noof_samples from "
                               "tbl_tran_measur_ultraextended e join tbl_trans_wavefiles w on w.mes_id = e.mes_id",
                               -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.push_back({sqlite3_column_int(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                static_cast<uint32_t>(sqlite3_column_int(st, 2))});
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    for (const Named& r : rows) {
        const std::string bytes = file_bytes(r.name.c_str());
        const std::vector<int16_t> samples = timed_samples(r.store);
        EXPECT_EQ(r.samples, TIMED_SAMPLES);
        if (bytes.size() != 44 + 2 * samples.size()) {
            ADD_FAILURE() << r.name << " of store " << r.store << " is missing or cut short (" << bytes.size()
                          << " bytes)";
            continue;
        }
        EXPECT_EQ(memcmp(bytes.data() + 44, samples.data(), 2 * samples.size()), 0) << r.name << " is damaged";
    }
}

// Every summary has the readings of its test and no others; no reading
// hangs on a summary that is not there.
void check_tank()
{
    EXPECT_EQ(query_int(TANKTEST_DB_PATH,
                        "select count(*) from tbl_tran_measur_qvktestsummary s where (select count(*) from "
                        "tbl_tran_measur_qvktestbasic b where b.sum_mes_id = s.mes_id and "
                        "(cast(b.mes_rms as int) - 300) / 2 = s.mes_senserial - 100) != 2"),
              0)
        << "a summary without its two readings";
    EXPECT_EQ(query_int(TANKTEST_DB_PATH,
                        "select count(*) from tbl_tran_measur_qvktestbasic where node_id != -1000 and sum_mes_id "
                        "not in (select mes_id from tbl_tran_measur_qvktestsummary)"),
              0)
        << "a reading attached to no summary";
}

// A log of the program's own and how its lines tell the store they belong
// to: the store's number, DAMAGED for a line that is not whole, or
// NO_STORE for a whole line of no store.
constexpr int DAMAGED = -1;
constexpr int NO_STORE = -2;

struct LogFile {
    const char* path;
    int (*store_of)(const std::string& line);
};

int lube_store_of(const std::string& line)
{
    // The close line ends in a line end of its own: the empty line after it.
    if (line == "433: close log file" || line.empty())
        return NO_STORE;
    int i = -1;
    return sscanf(line.c_str(), "734: Step%d:", &i) == 1 && line == lube_line(i) ? i : DAMAGED;
}

std::string error_message(int i) { return "powerloss message " + std::to_string(i); }

// "<time stamp>: <message>"; the stamp is empty without the clock.
int error_store_of(const std::string& line)
{
    const size_t colon = line.find(": powerloss message ");
    int i = -1;
    if (colon == std::string::npos || sscanf(line.c_str() + colon, ": powerloss message %d", &i) != 1)
        return DAMAGED;
    return line.substr(colon + 2) == error_message(i) ? i : DAMAGED;
}

const LogFile LUBE_LOG = {LUBE_LOG_FILE, lube_store_of};
const LogFile ERROR_LOG = {ERROR_LOG_FILE, error_store_of};

// The stores whose lines the log holds.  Every line is whole, but the one
// written at the cut may not be: right after the cut it is the last, cut
// short or not; once the program has logged again it is the one damaged
// line, ended, with whole lines after it.
std::set<int> logged(const LogFile& log, bool restarted = false)
{
    const std::string bytes = file_bytes(log.path);
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    const bool last_cut = at < bytes.size();  // the line of the cut, cut short
    EXPECT_FALSE(restarted && last_cut) << log.path << " ends in a line cut short after the restart";
    int damaged = last_cut ? 1 : 0;
    std::set<int> out;
    for (size_t k = 0; k < lines.size(); ++k) {
        const int i = log.store_of(lines[k]);
        if (i == NO_STORE)
            continue;
        if (i == DAMAGED) {
            ++damaged;
            EXPECT_TRUE(restarted || (k + 1 == lines.size() && !last_cut))
                << log.path << " line " << k << " damaged: " << lines[k];
            continue;
        }
        out.insert(i);
    }
    EXPECT_LE(damaged, 1) << log.path << ": more lines damaged than the one of the cut";
    return out;
}

// A store: LogError_StoreMessage, as a failed database write calls it.
int store_error_line(int i) { return LogError_StoreMessage(error_message(i).c_str()); }

// ---- The kinds ----------------------------------------------------------------

struct StoreKind {
    const char* name;
    const char* db;
    void (*prepare)();  // the database's tables and rows
    int (*store)(int i);
    const char* stored_sql;  // the ids of the stores the database holds; null: the log's
    void (*check)();  // what else must hold of what is left; may be null
    const LogFile* log;  // the log the stores write a line to; may be null
};

const StoreKind KINDS[] = {
    {"basic", ROUTE_DB_PATH, prepare_route, store_basic,
     "select cast(mes_rms as int) - 100 from tbl_tran_measur_ultrabasic", nullptr, nullptr},
    {"temperature", ROUTE_DB_PATH, prepare_route, store_temperature,
     "select cast(mes_rms as int) - 100 from tbl_tran_measur_tempbasic", nullptr, nullptr},
    {"event", ROUTE_DB_PATH, prepare_route, store_event, "select nar_id - 100 from tbl_mast_events", nullptr, nullptr},
    {"timed", ROUTE_DB_PATH, prepare_route, store_timed,
     "select cast(mes_rms as int) - 100 from tbl_tran_measur_ultraextended", check_timed, nullptr},
    {"tank test", TANKTEST_DB_PATH, prepare_tank, store_tank,
     "select mes_senserial - 100 from tbl_tran_measur_qvktestsummary union all "
     "select 1000 + cast(mes_rms as int) - 300 from tbl_tran_measur_qvktestbasic",
     check_tank, nullptr},
    {"hatch", BRISEL_DB_PATH, prepare_hatch, store_hatch,
     "select cast(maxrms as int) - 100 from tbl_measurement where comment = 'leak ' || (cast(maxrms as int) - 100)",
     nullptr, nullptr},
    {"lubrication step", ROUTE_DB_PATH, prepare_route, store_lube,
     "select mes_nb_grease_shot from tbl_tran_measur_ultrabasic where mes_grease_id = 7 and "
     "mes_nb_grease_shot = cast(mes_rms as int) - 100",
     nullptr, &LUBE_LOG},
    {"lubrication end", ROUTE_DB_PATH, prepare_route, store_lube_end,
     "select cast(mes_rms as int) - 100 from tbl_tran_measur_ultraextended", check_timed, &LUBE_LOG},
    {"error log", ROUTE_DB_PATH, prepare_route, store_error_line, nullptr, nullptr, &ERROR_LOG},
};

const StoreKind& kind_named(const char* name)
{
    for (const StoreKind& k : KINDS)
        if (strcmp(k.name, name) == 0)
            return k;
    abort();
}

struct ChildRun {
    int exit_code = -1;
    std::set<int> acknowledged;
    uint64_t operations = 0;
};

class PowerLoss : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
        dbAccessMode = 0;
        ASSERT_EQ(kbled_fpgamap(), 0);
        survey_active = 0;
        tallowin_survey_active = 0;
        nav.fcalling_menu = -1;
        nav.menu = NodeTreeMenu;
        db_neighbours.log_error = LogError_StoreMessage;
    }
    void TearDown() override
    {
        db_neighbours = DbNeighbours{};
        survey_active = 0;
        BriselState_Reset();
        LubeFiles_Reset();
        (void)kbled_fpgaunmap();
    }

    // The session a kind's stores run in: the database open, the survey or
    // the lubrication log as its screens leave them.
    static int begin(const StoreKind& kind, const char* who)
    {
        db_set_active_path(kind.db);
        snprintf(brisel_db_path, sizeof brisel_db_path, "%s", BRISEL_DB_PATH);
        current_brisel_survey = BriselSurveyItem{};
        current_brisel_survey.id = 1;
        current_brisel_panelinfo = BriselPanelInfoItem{};
        current_brisel_panelinfo.surveyId = 1;
        current_brisel_panelinfo.nrOfHold = 1;
        current_brisel_panelinfo.nrOfHatch = 1;
        current_brisel_panelinfo.nrOfPanels = 4;
        if (kind.log == &LUBE_LOG) {
            survey_active = 1;
            db_neighbours.survey_active = [] { return 1; };
            LubeLog_Open();
        }
        return db_open_shared(who);
    }
    static int end(const StoreKind& kind)
    {
        if (kind.log == &LUBE_LOG)
            LubeLog_Close();
        return db_close_shared();
    }

    // The stores in a child on the power-loss model, cut at cut_at (0: never).
    // The stores first to first + count - 1 in a child on the power-loss
    // model, cut at cut_at (0: never).
    static ChildRun run_child(const StoreKind& kind, uint64_t cut_at, uint32_t seed, int first = 0, int count = STORES)
    {
        int acks[2];
        EXPECT_EQ(pipe(acks), 0);
        fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(acks[0]);
            ack_fd = acks[1];
            (void)!freopen("/dev/null", "w", stdout);
            powerloss_install(cut_at, seed);
            if (begin(kind, "powerloss") != 0)
                _exit(2);
            for (int i = first; i < first + count; ++i) {
                if (kind.store(i) != 0)
                    _exit(3);
                ack(i);
            }
            // The run after a cut ends as the program does; the others go on
            // storing as far as the model is concerned.
            if (first == AGAIN && end(kind) != SQLITE_OK)
                _exit(4);
            uint64_t ops = powerloss_operations();
            ack(-1);
            (void)!write(acks[1], &ops, sizeof ops);
            _exit(0);
        }
        close(acks[1]);
        ChildRun r;
        int i;
        while (read(acks[0], &i, sizeof i) == sizeof i) {
            if (i < 0) {
                (void)!read(acks[0], &r.operations, sizeof r.operations);
                break;
            }
            r.acknowledged.insert(i);
        }
        close(acks[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return r;
    }

    static std::set<int> stored(const StoreKind& kind, bool restarted = false)
    {
        if (!kind.stored_sql)
            return logged(*kind.log, restarted);
        std::set<int> out;
        sqlite3* db = nullptr;
        if (sqlite3_open(board_path(kind.db).c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, kind.stored_sql, -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    out.insert(sqlite3_column_int(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    // The program's own files of the stores, gone before each run.
    static void remove_own_files()
    {
        (void)unlink(board_path(LUBE_LOG_FILE).c_str());
        (void)unlink(board_path(ERROR_LOG_FILE).c_str());
        (void)unlink(board_path("/home/recording.wav").c_str());
        for (int n = 0; n <= STORES + 2; ++n)
            (void)unlink(board_path(("/home/recording" + std::to_string(n) + ".wav").c_str()).c_str());
    }

    void cuts(const char* name)
    {
        const StoreKind& kind = kind_named(name);
        kind.prepare();
        const std::string copy = board_path("/home/clean.db");
        std::filesystem::copy_file(board_path(kind.db), copy, std::filesystem::copy_options::overwrite_existing);
        remove_own_files();
        const ChildRun whole = run_child(kind, 0, 0);
        ASSERT_EQ(whole.exit_code, 0);
        for (int i = 0; i < STORES; ++i)
            ASSERT_TRUE(whole.acknowledged.count(i)) << "store " << i << " without a cut";
        ASSERT_GT(whole.operations, 0u);
        if (kind.check)
            kind.check();
        if (kind.log) {
            const std::set<int> lines = logged(*kind.log);
            for (int i : whole.acknowledged)
                EXPECT_TRUE(lines.count(i)) << "the line of store " << i << " is not in the log";
        }
        const char* env = getenv("QORDA_POWERLOSS_CUTS");
        const int n = env ? atoi(env) : 20;
        for (int c = 0; c < n; ++c) {
            std::filesystem::copy_file(copy, board_path(kind.db), std::filesystem::copy_options::overwrite_existing);
            (void)unlink((board_path(kind.db) + "-journal").c_str());
            remove_own_files();
            const uint64_t cut_at = 1 + (whole.operations * static_cast<uint64_t>(c)) / static_cast<uint64_t>(n);
            const ChildRun r = run_child(kind, cut_at, static_cast<uint32_t>(c + 1));
            SCOPED_TRACE(std::string(name) + ": cut at " + std::to_string(cut_at) + " of " +
                         std::to_string(whole.operations));
            ASSERT_EQ(r.exit_code, POWERLOSS_EXIT_CODE);
            // A restart on what is left: the database is whole and holds
            // every acknowledged store, with what belongs to it.
            EXPECT_EQ(query_text(kind.db, "pragma integrity_check"), "ok");
            const std::set<int> rows = stored(kind);
            for (int i : r.acknowledged)
                EXPECT_TRUE(rows.count(i)) << "store " << i << " was acknowledged and is lost";
            if (kind.check)
                kind.check();
            if (kind.log) {
                const std::set<int> lines = logged(*kind.log);
                for (int i : r.acknowledged)
                    EXPECT_TRUE(lines.count(i)) << "the line of acknowledged store " << i << " is lost";
            }
            // ... and stores again, started anew on what is left.
            const ChildRun again = run_child(kind, 0, 0, AGAIN, 1);
            EXPECT_EQ(again.exit_code, 0);
            EXPECT_TRUE(stored(kind, true).count(AGAIN));
            if (kind.log) {
                EXPECT_TRUE(logged(*kind.log, true).count(AGAIN)) << "the line logged after the restart is not whole";
            }
            if (kind.check)
                kind.check();
            if (testing::Test::HasFailure())
                return;
        }
    }
};

TEST_F(PowerLoss, BasicStoresSurviveACut) { cuts("basic"); }
TEST_F(PowerLoss, TemperatureStoresSurviveACut) { cuts("temperature"); }
TEST_F(PowerLoss, EventStoresSurviveACut) { cuts("event"); }
TEST_F(PowerLoss, TimedStoresWithTheirRecordingsSurviveACut) { cuts("timed"); }
TEST_F(PowerLoss, TankTestStoresSurviveACut) { cuts("tank test"); }
TEST_F(PowerLoss, HatchMeasurementStoresSurviveACut) { cuts("hatch"); }
TEST_F(PowerLoss, LubricationStepsAndTheirLogSurviveACut) { cuts("lubrication step"); }
TEST_F(PowerLoss, LubricationEndsWithTheirRecordingsSurviveACut) { cuts("lubrication end"); }
TEST_F(PowerLoss, ErrorLogLinesSurviveACut) { cuts("error log"); }

}  // namespace
