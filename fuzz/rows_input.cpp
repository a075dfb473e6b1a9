// rows_input.cpp: the row loaders under made-up rows.
//
// A row is a SELECT of bound parameters: the column count, each column's
// name (taken from the tables' own column names, so that the loaders' name
// checks meet both known and unknown names) and each value's storage class
// come from the input.  The loaders must refuse what does not fit, naming
// the column, and never read past a value.
#include "fuzz/fuzz_input.h"

#include "db/accelerobasic.h"
#include "db/acceleroextended.h"
#include "db/acousticextended.h"
#include "db/brisel_measurement.h"
#include "db/brisel_operator.h"
#include "db/brisel_survey.h"
#include "db/deviceinfo.h"
#include "db/events.h"
#include "db/humiditybasic.h"
#include "db/massflowbasic.h"
#include "db/measnode.h"
#include "db/node.h"
#include "db/operators.h"
#include "db/rpmbasic.h"
#include "db/survey.h"
#include "db/tempbasic.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db/wavefile.h"
#include "store/alarm_tables.h"
#include "tools/sql_tables.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a one-row SELECT from the input's bytes, binds made-up values to it and passes the row to
// one loader. The bytes are spent in a fixed order: the loader, the column count, a name for each
// column, then for each column a storage class and its value; another order would change what
// saved inputs mean. The first input fills the shared state rs, which later inputs reuse.
// run_loader gives loaders of different record types one signature, so that a table can hold them,
// and it drops their result because refusing a row is a valid outcome.
template <typename Record, int (*load)(sqlite3_stmt*, Record*)>
void run_loader(sqlite3_stmt* stmt)
{
    // Value-initialised for each row, so a field the loader leaves alone does not carry stack
    // contents or an earlier row's value.
    Record r{};
    (void)load(stmt, &r);
}

// The name is what QORDA_FUZZ_ROWS_LOADER is compared with and what the closing figures print.
struct Loader {
    const char* name;
    void (*run)(sqlite3_stmt*);
};
// The position in this table is part of the input format: with 29 entries a first byte of 30 picks
// entry 1. Adding, removing or moving an entry sends saved inputs to other loaders.
const Loader loaders[] = {
    {"loadAcceleroBasicMeasFromRow", run_loader<AcceleroBasicMeasurement, loadAcceleroBasicMeasFromRow>},
    {"MeasAcceleroExtended_LoadMeasFromRow", run_loader<AcceleroExtendedMeasurement, MeasAcceleroExtended_LoadMeasFromRow>},
    {"MeasAcousticExtended_LoadMeasFromRow", run_loader<AcousticExtendedMeasurement, MeasAcousticExtended_LoadMeasFromRow>},
    {"BriselMeasurement_LoadMeasurementFromRow", run_loader<BriselMeasurementItem, BriselMeasurement_LoadMeasurementFromRow>},
    {"BriselOperator_LoadOperatorFromRow", run_loader<BriselOperatorItem, BriselOperator_LoadOperatorFromRow>},
    {"BriselSurvey_LoadSurveyFromRow", run_loader<BriselSurveyItem, BriselSurvey_LoadSurveyFromRow>},
    {"BriselPanelInfo_LoadPanelInfoFromRow", run_loader<BriselPanelInfoItem, BriselPanelInfo_LoadPanelInfoFromRow>},
    {"loadPCInformationFromRow", run_loader<PcInformation, loadPCInformationFromRow>},
    {"loadNarrativeFromRow", run_loader<NarrativeRecord, loadNarrativeFromRow>},
    {"loadHumidityMeasFromRow", run_loader<HumidityMeasurement, loadHumidityMeasFromRow>},
    {"loadmassflowMeasFromRow", run_loader<MassflowMeasurement, loadmassflowMeasFromRow>},
    {"MeasNode_LoadMeasureNodeFromRow", run_loader<MeasureNode, MeasNode_LoadMeasureNodeFromRow>},
    {"CategoryDetail_LoadFromRow", run_loader<CategoryDetail, CategoryDetail_LoadFromRow>},
    {"loadNodeFromRow", run_loader<NodeRecord, loadNodeFromRow>},
    {"UserList_LoadOperatorFromRow", run_loader<OperatorRecord, UserList_LoadOperatorFromRow>},
    {"UserList_LoadLogBookItemFromRow", run_loader<LogBookItem, UserList_LoadLogBookItemFromRow>},
    {"loadRpmMeasFromRow", run_loader<RpmMeasurement, loadRpmMeasFromRow>},
    {"MeasSurvey_LoadSurveyFromRow", run_loader<SurveyItem, MeasSurvey_LoadSurveyFromRow>},
    {"MeasSurveyList_LoadSurveyFromRow", run_loader<SurveyList, MeasSurveyList_LoadSurveyFromRow>},
    {"loadTempMeasFromRow", run_loader<TempMeasurement, loadTempMeasFromRow>},
    {"loadUltraBasicMeasFromRow", run_loader<UltraBasicMeasurement, loadUltraBasicMeasFromRow>},
    {"MeasUltraExtended_LoadMeasFromRow", run_loader<UltraExtendedMeasurement, MeasUltraExtended_LoadMeasFromRow>},
    {"MeasWave_LoadMeasFromRow", run_loader<WaveFileRecord, MeasWave_LoadMeasFromRow>},
    {"AlarmLinkNode_LoadFromRow", run_loader<AlarmLinkNodeItem, AlarmLinkNode_LoadFromRow>},
    {"AlarmLevel_LoadFromRow", run_loader<AlarmLevelItem, AlarmLevel_LoadFromRow>},
    {"AlarmHeader_LoadFromRow", run_loader<AlarmHeaderItem, AlarmHeader_LoadFromRow>},
    {"AlarmAbsolute_LoadFromRow", run_loader<AlarmAbsoluteItem, AlarmAbsolute_LoadFromRow>},
    {"AlarmSafe_LoadFromRow", run_loader<AlarmSafeItem, AlarmSafe_LoadFromRow>},
    {"AlarmRelative_LoadFromRow", run_loader<AlarmRelativeItem, AlarmRelative_LoadFromRow>},
};
constexpr size_t LOADER_COUNT = sizeof loaders / sizeof loaders[0];

struct RowsState {
    // Non-null once set_up has run; the connection then serves the whole process.
    sqlite3* db = nullptr;
    // Duplicates are kept, so a name that several tables share is picked more often.
    std::vector<std::string> names;
    uint64_t picked[LOADER_COUNT] = {};  // inputs given to each loader
    int only = -1;  // the one loader QORDA_FUZZ_ROWS_LOADER names, or -1
};
RowsState rs;

// How the inputs fell on the loaders, on standard error when the process
// ends: a long run's figure per table.
void print_picked()
{
    // Registered by set_up, after rs was constructed, so it runs before rs is destroyed.
    for (size_t i = 0; i < LOADER_COUNT; ++i)
        fprintf(stderr, "rows: %-42s %12llu inputs\n", loaders[i].name, static_cast<unsigned long long>(rs.picked[i]));
}

// The column names of the kept table definitions: the first word of each
// indented line.
void collect_names(const char* sql)
{
    const char* p = sql;
    while (*p) {
        // A last line without a newline ends at the string's NUL.
        const char* end = strchr(p, '\n');
        if (!end)
            end = p + strlen(p);
        // Lines that start at the margin are passed over. An indented line such as "  Id INTEGER,"
        // adds "Id"; an indented line that opens with a keyword adds that keyword.
        if (*p == ' ') {
            const char* w = p;
            while (w < end && *w == ' ')
                ++w;
            const char* e = w;
            while (e < end && (isalnum(static_cast<unsigned char>(*e)) || *e == '_'))
                ++e;
            // A line whose first character after the spaces is neither a letter, a digit nor an
            // underscore gives an empty word and adds nothing.
            if (e > w)
                rs.names.emplace_back(w, e);
        }
        // Steps over the newline, but stays on the NUL, which ends the loop.
        p = *end ? end + 1 : end;
    }
}

void set_up()
{
    // The open database marks the set-up as done, so the names are collected and the exit routine
    // registered once.
    if (rs.db)
        return;
    (void)sqlite3_open(":memory:", &rs.db);
    (void)atexit(print_picked);
    collect_names(SQL_ROUTE_TABLES);
    collect_names(SQL_BRISEL_TABLES);
    collect_names(SQL_TANKTEST_TABLES);
    // Also keeps the list from being empty, which the modulo in fuzz_rows_input relies on.
    rs.names.emplace_back("x");
    // A long run of one loader: every input goes to it (the first byte is
    // still read, so that the corpus keeps its meaning).
    if (const char* only = getenv("QORDA_FUZZ_ROWS_LOADER")) {
        for (size_t i = 0; i < LOADER_COUNT; ++i)
            if (strcmp(loaders[i].name, only) == 0)
                rs.only = static_cast<int>(i);
        // A mistyped name stops the run at once; otherwise the loaders would be picked by the
        // first byte and the run would look like the one asked for.
        if (rs.only < 0) {
            fprintf(stderr, "rows: no loader named %s\n", only);
            abort();
        }
    }
}

using Reader = FuzzReader;

}  // namespace

// Takes input of any length, since the reader gives 0 past the end. An empty input runs loader 0
// on one column with the first collected name and the integer 0.
void fuzz_rows_input(const uint8_t* data, size_t size)
{
    set_up();
    Reader in{data, size};
    const size_t first = in.byte() % LOADER_COUNT;
    const size_t pick = rs.only < 0 ? first : static_cast<size_t>(rs.only);
    ++rs.picked[pick];
    const Loader& loader = loaders[pick];
    // Between 1 and 40 columns: a byte of 45 gives 1 + 5 = 6.
    const int columns = 1 + in.byte() % 40;
    std::string sql = "SELECT ";
    // Makes text such as SELECT ?1 AS "Id", ?2 AS "x". The names hold only letters, digits and
    // underscores, so they need no escaping inside the quotes; the same name may come up twice.
    for (int c = 0; c < columns; ++c) {
        if (c)
            sql += ", ";
        sql.push_back('?');
        sql.append(std::to_string(c + 1));
        sql.append(" AS \"");
        sql.append(rs.names[in.byte() % rs.names.size()]);
        sql.push_back('"');
    }
    sqlite3_stmt* stmt = nullptr;
    // On an error SQLite leaves stmt null, so there is nothing to finalize.
    if (sqlite3_prepare_v2(rs.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return;
    // SQLite numbers bound parameters from 1, which matches the ?1, ?2 written above.
    for (int c = 1; c <= columns; ++c) {
        // The remainder chooses the value: 0 an integer, 1 a double, 2 or 3 text or blob, 4 null.
        // Text and blob thus take two of the five cases.
        switch (in.byte() % 5) {
        case 0: sqlite3_bind_int64(stmt, c, in.integer()); break;
        case 1: {
            const int64_t bits = in.integer();
            double d;
            // The eight bytes are taken as the double's bit pattern, so infinities and subnormal
            // numbers occur too; SQLite stores a NaN as NULL.
            memcpy(&d, &bits, sizeof d);
            sqlite3_bind_double(stmt, c, d);
            break;
        }
        case 2:
        case 3: {
            // Lengths run from 0 to 63, and the content may hold zero bytes or invalid UTF-8.
            const size_t n = in.byte() % 64;
            std::string text;
            for (size_t i = 0; i < n; ++i)
                text.push_back(static_cast<char>(in.byte()));
            // The flag byte follows the content; odd means text, even means blob. SQLITE_TRANSIENT
            // makes SQLite take its own copy, needed because the string is gone before the
            // statement is stepped.
            if (in.byte() & 1)
                sqlite3_bind_text(stmt, c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_blob(stmt, c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_null(stmt, c); break;
        }
    }
    // A SELECT without a table gives one row. The loader has to run while that row is current,
    // before the statement is finalized.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        loader.run(stmt);
    sqlite3_finalize(stmt);
}
