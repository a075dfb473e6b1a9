// dbreads_input.cpp: the reads that run their own query on a database
// path, on a small database made from the input.
//
// The database holds the tables these reads use, created from the kept
// table definitions; each table gets a few rows whose values, in the
// columns the reads look at, take their storage class and value from the
// input.  Ids and positions come from a small range, so that the reads'
// keys meet the rows.  Then every read runs once on the file, over the
// shared connection or connections of their own as the input says.
#include "fuzz/fuzz_input.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "db/brisel_measurement.h"
#include "db/brisel_survey.h"
#include "db/database.h"
#include "db/measnode.h"
#include "db/units.h"
#include "store/alarm_relative.h"
#include "tools/sql_tables.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr const char* DBREADS_DB_PATH = "/home/dbreads.db";
constexpr int KEY_RANGE = 4;  // ids, positions and types run 0..3
constexpr int MAX_ROWS = 4;  // rows of a table: 0..3
constexpr size_t MAX_TEXT = 40;
constexpr int SHOPPING_LINES = 8;
constexpr int SCAN_IDS = 4;

// A table the reads use: its definition and the columns they read ("*":
// every column of the definition).  Names the definition lacks are left
// out.
struct ReadTable {
    const char* name;
    const char* const* definitions;
    const char* columns;
};
const char* const* const route = &SQL_ROUTE_TABLES;
const char* const* const brisel = &SQL_BRISEL_TABLES;
// The measurement tables give the relative alarms their earlier values.
constexpr const char* MEASUREMENT_COLUMNS =
    "node_id mes_datetime mes_peak mes_rms mes_realpeak mes_dry mes_relativehumidity mes_speed";
const ReadTable read_tables[] = {
    {"tbl_mast_categorydetail", route,
     "node_id sensivity volume max_grease_qty max_grease_shot grease_id bearing_id churning_time nb_shot_step1 "
     "nb_shot_step2 nb_shot_other_step greasegun_id"},
    {"tbl_mast_grease", route, "grease_id grease_type"},
    {"tbl_mast_greasegun", route, "greasegun_id greasegun_name amount_of_grease_half_stroke"},
    {"tbl_mast_listnodes", route, "lst_id node_id"},
    {"tbl_mast_unit", route, "unit_type unit_text unit_factor_a unit_factor_b unit_value"},
    {"tbl_mast_relative_values", route, "node_id ah_id latest_value"},
    {"tbl_tran_measur_ultrabasic", route, MEASUREMENT_COLUMNS},
    {"tbl_tran_measur_ultraextended", route, MEASUREMENT_COLUMNS},
    {"tbl_tran_measur_rpmbasic", route, MEASUREMENT_COLUMNS},
    {"tbl_tran_measur_tempbasic", route, MEASUREMENT_COLUMNS},
    {"tbl_tran_measur_massflowbasic", route, MEASUREMENT_COLUMNS},
    {"tbl_tran_measur_humiditybasic", route, MEASUREMENT_COLUMNS},
    {"tbl_tran_measur_accelerobasic", route, MEASUREMENT_COLUMNS},
    {"tbl_tran_measur_acceleroextended", route, MEASUREMENT_COLUMNS},
    {"tbl_measurement", brisel, "*"},
    {"tbl_panelinfo", brisel, "*"},
};
constexpr size_t TABLE_COUNT = sizeof read_tables / sizeof read_tables[0];

// Columns whose values are keys of the reads: small numbers.
const char* const key_columns[] = {"node_id", "lst_id",  "grease_id", "greasegun_id", "ah_id",
                                   "unit_type", "surveyId", "hold",      "hatch",        "subhatch",
                                   "nrOfHold",  "nrOfHatch", "nrOfSubHatch", "type",     "id"};

// A table's CREATE statement and the columns filled.
struct PreparedTable {
    std::string create;
    std::vector<std::string> columns;
    std::vector<bool> key;
};

struct DbReadsState {
    bool ready = false;
    std::string file;  // the database on the host
    PreparedTable tables[TABLE_COUNT];
};
DbReadsState drs;

// The CREATE statement of the table in the definitions: "" when missing.
std::string create_statement(const char* sql, const char* name)
{
    const std::string text = sql;
    const std::string head = std::string("CREATE TABLE ") + name + " (";
    const size_t at = text.find(head);
    if (at == std::string::npos)
        return "";
    const size_t end = text.find(");", at);
    return end == std::string::npos ? "" : text.substr(at, end + 2 - at);
}

// The column names of a CREATE statement: the first word of each indented
// line.
std::vector<std::string> definition_columns(const std::string& create)
{
    std::vector<std::string> names;
    size_t at = create.find('\n');
    while (at != std::string::npos) {
        size_t w = at + 1;
        while (w < create.size() && create[w] == ' ')
            ++w;
        size_t e = w;
        while (e < create.size() && (isalnum(static_cast<unsigned char>(create[e])) || create[e] == '_'))
            ++e;
        if (w > at + 1 && e > w)
            names.emplace_back(create, w, e - w);
        at = create.find('\n', at + 1);
    }
    return names;
}

bool listed(const char* list, const std::string& name)
{
    if (strcmp(list, "*") == 0)
        return true;
    const std::string padded = std::string(" ") + list + " ";
    return padded.find(" " + name + " ") != std::string::npos;
}

bool is_key(const std::string& name)
{
    for (const char* k : key_columns)
        if (name == k)
            return true;
    return false;
}

void set_up()
{
    if (drs.ready)
        return;
    drs.ready = true;
    // Every read opens a connection or two: without each connection's
    // lookaside block (a large allocation, every time under the address
    // sanitizer) the harness runs at about twice the pace.
    (void)sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    (void)fuzz_board_start();  // a new database file for every input
    (void)mkdir(board_path("/home").c_str(), 0755);
    drs.file = board_path(DBREADS_DB_PATH);
    for (size_t t = 0; t < TABLE_COUNT; ++t) {
        PreparedTable& p = drs.tables[t];
        p.create = create_statement(*read_tables[t].definitions, read_tables[t].name);
        if (p.create.empty()) {
            fprintf(stderr, "dbreads: no definition of %s\n", read_tables[t].name);
            abort();
        }
        for (const std::string& c : definition_columns(p.create))
            if (listed(read_tables[t].columns, c)) {
                p.columns.push_back(c);
                p.key.push_back(is_key(c));
            }
    }
}

struct Reader : FuzzReader {
    int32_t key() { return byte() % KEY_RANGE; }
};

// One value of a column: its storage class and value from the input; a key
// column's numbers stay in the keys' range.
void bind_value(sqlite3_stmt* stmt, int index, bool key, Reader& in)
{
    switch (in.byte() % 8) {
    case 0: sqlite3_bind_null(stmt, index); break;
    case 1: sqlite3_bind_int64(stmt, index, in.key()); break;
    case 2: sqlite3_bind_int64(stmt, index, key ? in.key() : in.integer()); break;
    case 3: {
        double d = in.key();
        if (!key) {
            const int64_t bits = in.integer();
            memcpy(&d, &bits, sizeof d);
        }
        sqlite3_bind_double(stmt, index, d);
        break;
    }
    case 4: sqlite3_bind_double(stmt, index, static_cast<int8_t>(in.byte()) / 4.0); break;
    case 5: {
        const std::string text = std::to_string(in.key());
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case 6: {
        // A time stamp text as the tables keep them, near the measurement
        // times the input gives.
        char text[32];
        const uint8_t a = in.byte(), b = in.byte();
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 2020 + a % 8, 1 + a / 8 % 12, 1 + b % 28,
                 b / 28 % 24, in.byte() % 60, in.byte() % 60);
        sqlite3_bind_text(stmt, index, text, -1, SQLITE_TRANSIENT);
        break;
    }
    default: {
        const size_t n = in.byte() % MAX_TEXT;
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text.push_back(static_cast<char>(in.byte()));
        if (in.byte() & 1)
            sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_blob(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// The rows of one table; a row the table refuses (an id that is not an
// integer, twice the same id) is left out.
void fill_table(sqlite3* db, const PreparedTable& p, const char* name, Reader& in)
{
    std::string sql = std::string("INSERT INTO ") + name + " (";
    std::string marks;
    for (size_t c = 0; c < p.columns.size(); ++c) {
        sql += (c ? ", " : "") + p.columns[c];
        marks += (c ? ", ?" : "?") + std::to_string(c + 1);
    }
    sql += ") VALUES (" + marks + ");";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        fprintf(stderr, "dbreads: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
        abort();
    }
    const int rows = in.byte() % MAX_ROWS;
    for (int r = 0; r < rows; ++r) {
        for (size_t c = 0; c < p.columns.size(); ++c)
            bind_value(stmt, static_cast<int>(c + 1), p.key[c], in);
        (void)sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
}

// The database of the input, made anew; the table at index omit (when in
// range) is left out, for the reads' answer to a missing table.
void make_database(Reader& in)
{
    (void)unlink(drs.file.c_str());
    (void)unlink((drs.file + "-journal").c_str());
    const size_t omit = in.byte();
    sqlite3* db = nullptr;
    if (sqlite3_open(drs.file.c_str(), &db) != SQLITE_OK) {
        fprintf(stderr, "dbreads: cannot make %s\n", drs.file.c_str());
        abort();
    }
    (void)sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr);
    for (size_t t = 0; t < TABLE_COUNT; ++t) {
        if (t == omit)
            continue;
        if (sqlite3_exec(db, drs.tables[t].create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            fprintf(stderr, "dbreads: %s: %s\n", read_tables[t].name, sqlite3_errmsg(db));
            abort();
        }
        fill_table(db, drs.tables[t], read_tables[t].name, in);
    }
    (void)sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The greasing reads of the lubrication assistant and the survey list
// chooser, with the unit they show quantities in.
void lube_reads(Reader& in, const char* path)
{
    LubMeasureNode lube{};
    (void)MeasNode_GetLubMeasureNode(in.key(), &lube, path);
    ShoppingListLine lines[SHOPPING_LINES]{};
    (void)GetOverallLubeInfo(in.key(), lines, in.byte() % (SHOPPING_LINES + 1), "Tools", "Lubricants", path);
    UnitSetting unit{0, "g", 1.0f, 0.0f};
    if (getUnitSetting(in.key(), path, &unit) == 1) {
        const float qty = static_cast<float>(static_cast<int16_t>(in.byte() << 8 | in.byte())) / 10.0f;
        (void)ConvertQty(unit, qty);
        (void)FormatQtyWithUnit(unit, qty);
    }
}

// The reference value of a relative alarm: the point's previous or first
// measurement, or the kept latest value.
void relative_read(Reader& in, const char* path)
{
    AlarmRelativeValueItem item{};
    item.ah_id = in.key();
    item.node_id = in.key();
    item.reftype = in.byte() % 4;
    item.quantity = in.byte() % 12;
    item.softid = static_cast<int32_t>((in.byte() % 16u) << 8 | in.byte());
    // Within a few years of the time stamps the rows hold.
    const time_t time = 1577836800 + static_cast<time_t>(static_cast<uint32_t>(in.integer()) % (9u * 366 * 86400));
    (void)AlarmRelativeValue_getItemForNodeID(&item, time, path);
}

// The hatch test's reads by position and by id.
void hatch_reads(Reader& in, const char* path)
{
    const int32_t survey = in.key(), hold = in.key(), hatch = in.key(), subhatch = in.key(), type = in.key();
    const int32_t id = in.key();
    int32_t ids[SCAN_IDS] = {};
    const int capacity = in.byte() % (SCAN_IDS + 1);
    BriselMeasurementItem m{};
    (void)BriselMeasurement_getFromTree(0, id, path, &m);
    (void)BriselMeasurement_getItem(id, path, &m);
    (void)BriselMeasurement_ScanTree(survey, path, ids, capacity);
    (void)BriselMeasurement_CheckSurveyEmpty(survey, path);
    (void)BriselMeasurement_CheckMeasurementExist(subhatch, hatch, hold, survey, type, path);
    (void)BriselMeasurement_value(subhatch, hatch, hold, survey, type, path);
    float maxrms = 0;
    (void)BriselMeasurement_maxrms(subhatch, hatch, hold, survey, type, path, &maxrms);
    (void)Brisel_getOHVvolume(subhatch, hatch, hold, survey, path);
    BriselPanelInfoItem p{};
    (void)BriselPanelInfo_getFromTree(0, id, path, &p);
    (void)BriselPanelInfo_getItem(id, path, &p);
    (void)BriselPanelInfo_ScanTree(survey, path, ids, capacity);
    (void)BriselPanelInfo_ScanTreeForHoldHatch(survey, hold, hatch, subhatch, path);
    (void)CheckPanelExist(subhatch, hatch, hold, survey, path);
}

}  // namespace

void fuzz_dbreads_input(const uint8_t* data, size_t size)
{
    set_up();
    Reader in{{data, size}};
    const uint8_t flags = in.byte();
    // The reads' arguments first, then the tables: a mutation of one stays
    // one.
    uint8_t arguments[32];
    for (uint8_t& a : arguments)
        a = in.byte();
    make_database(in);
    // Owned storage: the shared connection on the file; lent to the PC: a
    // connection of each read's own.
    const bool shared = (flags & 1) == 0;
    dbAccessMode = shared ? 0 : 2;
    if (shared) {
        db_set_active_path(DBREADS_DB_PATH);
        if (db_open_shared("fuzz_dbreads_input") != 0)
            return;
    }
    Reader args{{arguments, sizeof arguments}};
    lube_reads(args, DBREADS_DB_PATH);
    relative_read(args, DBREADS_DB_PATH);
    hatch_reads(args, DBREADS_DB_PATH);
    if (shared)
        (void)db_close_shared();
}
