// measnode.cpp: measurement-point settings and the creation of new points.
#include "db/measnode.h"

#include "core/softid.h"
#include "db/db_seam.h"
#include "db/deviceinfo.h"
#include "db/node.h"
#include "db/table_rows.h"
#include "db/ultrabasic.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads and writes the settings rows of measurement points and creates new points. The row loaders
// check a column's type before they take its value, and a refused row may leave a record partly
// filled. A new point goes through create_point, which inserts its node row and its settings row
// in one session, so that neither is stored without the other. For a survey point the template's
// interval and greasing columns are copied as well, if the database version read into
// pcInformation is 17 or more.
int measnode_verbose = 0;
constexpr const char* TABLE = MEASNODE_TABLE;
constexpr const char* ROW_OF_NODE = MEASNODE_SQL_ROW_OF_NODE;

// The reader skeleton of table_rows.h at this module's verbosity.
template <typename F>
bool each_row(sqlite3* db, const char* who, const char* sql, F on_row)
{
    return db_each_row(db, who, sql, measnode_verbose, on_row);
}

// Settings row of a new point inside a session.
int insert_settings_row(DbSession* s, int64_t node_id, uint32_t softid)
{
    char sql[300];
    snprintf(sql, sizeof sql,
             "insert into tbl_mast_categorydetail ( node_id, cat_intervel, intervel_type, soft_id, emissivity, filter, "
             "mixer, recordtime, samplerate ) values ( %" PRId64 ", null, null, '%s',null,null,null,null,null);",
             node_id, convertSoftIdToString(softid));
    printf("%s\n", sql);
    // The insert is not committed here. The caller decides when, so that the settings row can
    // share a transaction with the node row it belongs to.
    return db_session_run(s, sql, {});
}

// Takes filter, mixer, recordtime and samplerate from the template and leaves both interval
// columns and the emissivity null. copy_survey_settings can fill in the intervals afterwards, in
// the same session.
int insert_survey_settings_row(DbSession* s, int64_t node_id, uint32_t softid, const MeasureNode& t)
{
    char sql[300];
    snprintf(sql, sizeof sql,
             "insert into tbl_mast_categorydetail (node_id, cat_intervel, intervel_type, soft_id, emissivity, filter, "
             "mixer, recordtime, samplerate )values (%" PRId64 ", null, null, '%s', null, %d, %d, %d, %d);",
             node_id, convertSoftIdToString(softid), t.filter, t.mixer, t.recordtime, t.samplerate);
    if (measnode_verbose > 0)
        printf("=>>>>>>>>>>>>>>SurveyMod!:%s\n", sql);
    return db_session_run(s, sql, {});
}

// Copies interval and greasing columns from the template's row to the new
// point's row on one connection; the last SQLite result code.
int copy_survey_settings(sqlite3* db, int64_t node_id, const MeasureNode& t)
{
    // One slot for each selected column, in the order of the select list, which is also the order
    // of the placeholders in the update below. A column added to one statement must be added to
    // the other and to the three counts of 13.
    int64_t values[13];
    for (int64_t& v : values)
        v = -1;
    char sql[600];
    snprintf(
        sql, sizeof sql,
        "select cat_intervel, intervel_type, grease_id, greasegun_id, bearing_id, max_grease_qty, max_grease_shot,\n"
        "bearing_rotating_speed, replenishment, nb_shot_step1, nb_shot_step2, nb_shot_other_step, churning_time "
        "from tbl_mast_categorydetail where node_id=%" PRId64 ";",
        t.node_id);
    int rc;
    {
        // The inner block ends the read statement before the update is prepared on the same
        // connection; the values outlive it in the array.
        DbStatement st;
        rc = st.prepare(db, sql);
        // Preparing fails when the table lacks one of the named columns, so a database without the
        // greasing settings ends here with nothing changed.
        if (rc != SQLITE_OK) {
            db_print_prepare_failure("updateCategoryDetail_survey", db, rc);
            return rc;
        }
        rc = sqlite3_step(st.stmt);
        // Without a template row the result is SQLITE_DONE, the same code as a successful update
        // gives below. The printed line is what tells the two apart.
        if (rc != SQLITE_ROW) {
            printf("update tbl_mast_categorydetail: dynamic not found.\n");
            return rc;
        }
        for (int i = 0; i < 13; ++i)
            if (sqlite3_column_type(st.stmt, i) != SQLITE_NULL)
                values[i] = sqlite3_column_int(st.stmt, i);
    }
    snprintf(sql, sizeof sql,
             "update tbl_mast_categorydetail set cat_intervel=?, intervel_type=?, grease_id=?, greasegun_id=?, "
             "bearing_id=?, max_grease_qty=?, max_grease_shot=?, bearing_rotating_speed=?, replenishment=?, "
             "nb_shot_step1=?, nb_shot_step2=?, nb_shot_other_step=?, churning_time=?\nwhere node_id=%" PRId64 "",
             node_id);
    DbStatement up;
    rc = up.prepare(db, sql);
    if (rc != SQLITE_OK) {
        printf("sqlite3_prepare_v2.update tbl_mast_categorydetail query failed. rc: %d\n", rc);
        return rc;
    }
    for (int i = 0; i < 13; ++i) {
        // Turns the marker back into NULL: a template with no intervel_type leaves -1 in
        // values[1], and placeholder 2 is bound to null. A -1 stored in the template ends up as
        // NULL too. Placeholders count from 1, hence i + 1.
        if (values[i] == -1)
            sqlite3_bind_null(up.stmt, i + 1);
        else
            sqlite3_bind_int64(up.stmt, i + 1, values[i]);
    }
    rc = sqlite3_step(up.stmt);
    printf("sqlite3_step(stmt) rc: %d.\n", rc);
    // A finished update gives SQLITE_DONE, not SQLITE_OK, and does so even when no row has the
    // node id. Callers must not compare the result with 0.
    if (rc != SQLITE_DONE)
        printf("sqlite3_step.update tbl_mast_categorydetail query failed. rc: %d\n", rc);
    return rc;
}

// Cuts at max_chars or at size - 1, whichever is smaller, and leaves no mark of the cut. A null
// text gives an empty field.
void cut_copy(char* out, size_t size, size_t max_chars, const char* text)
{
    snprintf(out, size, "%.*s", static_cast<int>(max_chars), text ? text : "");
}

// A name from the catalogue into its field: whole where it fits, else its
// start and "..", which says that it goes on (never half a character).
void name_copy(char* out, size_t size, const char* text)
{
    static constexpr char CUT_MARK[] = "..";
    text = text ? text : "";
    // sizeof CUT_MARK is 3, the two dots and the terminating zero. A field smaller than that has
    // no room for the mark and gets a plain cut, which also keeps the subtraction below from
    // wrapping around.
    if (strlen(text) < size || size < sizeof CUT_MARK) {
        snprintf(out, size, "%s", text);
        return;
    }
    // For a field of 10 bytes and "Synthetic oil" kept is 7, which gives "Synthet..": nine
    // characters and the zero.
    size_t kept = size - sizeof CUT_MARK;
    // text[kept] is the first byte to be dropped. If it is a UTF-8 continuation byte (binary
    // 10xxxxxx), the cut lies inside a character, so it moves back to that character's first byte
    // and drops the character whole.
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80)
        --kept;
    // Blanks before the mark are dropped: "Heavy grease" in 9 bytes is first cut to "Heavy " and
    // becomes "Heavy..".
    while (kept > 0 && text[kept - 1] == ' ')
        --kept;
    snprintf(out, size, "%.*s%s", static_cast<int>(kept), text, CUT_MARK);
}

// Node row and settings row of a new point in one transaction.  template
// null: the plain settings row of createCategoryDetail.
int create_point(int64_t parent_id, const char* fallback_name, uint32_t softid, const MeasureNode* templ,
                 const char* path, const char* who)
{
    char* name = getSensorTypeShortName(softid);
    // A sensor type without a short name ends with -2 before the database is opened.
    if (name[0] == 0) {
        snprintf(name, SENSOR_SHORT_NAME_SIZE, "%.23s", fallback_name ? fallback_name : "");
        return -2;
    }
    // Works on from a local copy, since name points to storage that this function does not own.
    char node_name[SENSOR_SHORT_NAME_SIZE];
    snprintf(node_name, sizeof node_name, "%s", name);

    bool copy_greasing = false;
    // The version is read before the session begins, because getPcInforation opens a connection of
    // its own. It also refreshes the shared pcInformation. Without a template neither happens, so
    // a plain point can be created in a database that has no information row.
    if (templ) {
        // The database version decides whether the greasing settings are copied.
        int rc = getPcInforation(path, &pcInformation);
        if (rc != 0) {
            printf("insert query failed.\n");
            return -1;
        }
        copy_greasing = pcInformation.sqlite >= 17;
    }

    DbSession s;
    if (db_session_begin(&s, path) != 0) {
        printf("insert query failed.\n");
        return -1;
    }
    int64_t latest = 0;
    int rc = db_session_read_int(&s, "select node_id from tbl_mast_nodes order by node_id desc limit 1;", {}, &latest);
    if (rc < 0) {
        printf("insert query failed.\n");
        return -1;
    }
    // A node table that gives no usable highest id ends with 1 and nothing inserted, apart from
    // the -1 of a failed statement.
    if (rc != 0 || latest <= 0)
        return 1;
    int64_t node_id = 0;
    // The first point created here gets FIRST_INSTRUMENT_NODE_ID itself. Once the highest id has
    // reached that number, -1 is passed in place of an id. With a first id of 1000, a highest id
    // of 999 asks for 1000, and 1000 or more passes -1.
    int64_t wanted = latest > FIRST_INSTRUMENT_NODE_ID - 1 ? -1 : FIRST_INSTRUMENT_NODE_ID;
    // The id comes back through node_id and must be positive, because the settings row inserted
    // next refers to it.
    if (insertNodeInSession(&s, wanted, parent_id, node_name, EndPointNode, 0, &node_id) != 0 || node_id <= 0) {
        printf("insert query failed.\n");
        return -1;
    }
    if (templ)
        printf("%s: createCategoryDetail_survey: id: %" PRId64 "\n", who, node_id);
    rc = templ ? insert_survey_settings_row(&s, node_id, softid, *templ) : insert_settings_row(&s, node_id, softid);
    if (rc != 0) {
        printf("insert query failed.\n");
        return -1;
    }
    // Runs on the session's own connection, so that it finds the settings row that is not
    // committed yet. The result is dropped on purpose: a template without a settings row still
    // gives a usable point, just without the copied columns.
    if (copy_greasing)
        (void)copy_survey_settings(s.db, node_id, *templ);
    // Both rows become permanent together here; each return before this point leaves without a
    // commit.
    if (db_session_commit(&s) != 0) {
        printf("insert query failed.\n");
        return -1;
    }
    if (measnode_verbose >= 1)
        printf("insert ok.\n");
    return 0;
}

// The storage class (its typeof name) a real v written into a column of
// affinity a is stored in; nullptr where the written text would have to be
// compared (a TEXT column) or there is no such column.
const char* stored_class(DbAffinity a, double v)
{
    switch (a) {
    case DbAffinity::Blob:
    // A column of REAL affinity keeps the number as a real, and one of BLOB affinity stores it as
    // it is given.
    case DbAffinity::Real: return "real";
    case DbAffinity::Integer:
    // SQLite turns a real into an integer in these columns when nothing is lost: 50.0 is stored as
    // "integer", 12.5 as "real". The bound of 9.0e18 stays below the largest 64-bit integer, about
    // 9.22e18.
    case DbAffinity::Numeric: return v == std::trunc(v) && std::fabs(v) < 9.0e18 ? "integer" : "real";
    case DbAffinity::Text:
    case DbAffinity::None: break;
    }
    return nullptr;
}

// The same for an integer.
const char* integer_stored_class(DbAffinity a)
{
    switch (a) {
    // A REAL column turns an integer into a real, so 30 is reported there as "real", while the
    // other affinities below keep it an integer.
    case DbAffinity::Real: return "real";
    case DbAffinity::Blob:
    case DbAffinity::Integer:
    case DbAffinity::Numeric: return "integer";
    case DbAffinity::Text:
    case DbAffinity::None: break;
    }
    return nullptr;
}

}  // namespace

// ---- Settings of a point -----------------------------------------------------------------

int MeasNode_LoadMeasureNodeFromRow(sqlite3_stmt* s, MeasureNode* node)
{
    const char* who = __func__;
    // Columns 0 to 9 are read by position from a "select *", so their order in the table matters.
    // Columns further on are looked up by name.
    if (!db_col_count(s, who, 10, true))
        return -1;
    // Both ids are required. The interval columns below may be NULL, which the record shows as -1.
    if (!db_col_int(s, 0, &node->mn_id, who, "1st") || !db_col_int(s, 1, &node->node_id, who, "2nd"))
        return -1;
    switch (sqlite3_column_type(s, 3)) {
    case SQLITE_INTEGER: node->intervel_type = sqlite3_column_int(s, 3); break;
    case SQLITE_NULL: node->intervel_type = -1; break;
    default: printf("%s: 4th column type isn't INTEGER/NULL! Cannot parse correctly.\n", who); return -1;
    }
    switch (sqlite3_column_type(s, 2)) {
    case SQLITE_INTEGER: node->cat_intervel = sqlite3_column_int(s, 2); break;
    case SQLITE_NULL: node->cat_intervel = -1; break;
    default: printf("%s: 3th column type isn't INTEGER! Cannot parse correctly.\n", who); return -1;
    }
    // The sensor type is stored as text and is the one column besides the ids that may not be
    // NULL.
    if (sqlite3_column_type(s, 4) != SQLITE_TEXT) {
        printf("%s: 5th column type isn't SQLITE_TEXT! Cannot parse correctly.\n", who);
        return -1;
    }
    node->soft_id = convertStringToSoftId(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)));
    // An integer is accepted too, because SQLite can hand back a whole number as an integer,
    // depending on the column's declared type. NULL reads as 0 and is reported, but does not
    // refuse the row.
    switch (sqlite3_column_type(s, 5)) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER: node->emissivity = static_cast<float>(sqlite3_column_double(s, 5)); break;
    case SQLITE_NULL:
        printf("%s: NULL value for emissivity.\n", who);
        node->emissivity = 0;
        break;
    default: printf("%s: 6th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n", who); return -1;
    }
    // Both arrays run along columns 6 to 9, so entry i belongs to column 6 + i. NULL reads as 0 in
    // all four.
    static constexpr const char* ordinals[] = {"7th", "8th", "9th", "10th"};
    int32_t* fields[] = {&node->filter, &node->mixer, &node->recordtime, &node->samplerate};
    for (int i = 0; i < 4; ++i) {
        int type = sqlite3_column_type(s, 6 + i);
        if (type == SQLITE_INTEGER) {
            *fields[i] = sqlite3_column_int(s, 6 + i);
        } else if (type == SQLITE_NULL) {
            *fields[i] = 0;
        } else {
            printf("%s: %s column type isn't INTEGER! Cannot parse correctly.\n", who, ordinals[i]);
            return -1;
        }
    }
    // While a survey runs, a record time of 0 is raised to 1 in the record; the row keeps its
    // value. This has to follow the loop above, which turns NULL into 0, so that a NULL record
    // time is raised as well.
    if (node->recordtime == 0 && db_survey_active() == 1)
        node->recordtime = 1;
    // The last arguments are the fallbacks, a volume of 30 and a sensivity of 50. GetLub uses the
    // same two numbers, so change them in both places.
    node->volume = column_int_by_name(s, "volume", 30);
    node->sensivity = column_int_by_name(s, "sensivity", 50);
    return 0;
}

namespace {

// The point's record from its first settings row.  With settings, a second
// row is looked for too, so that the settings are not taken for the
// point's one row where it has more; the log lines are those of
// MeasNode_GetMeasureNode either way.
int get_measure_node(int64_t node_id, MeasureNode* node, PointSettingsRead* settings, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(node_id)};
    // Stays -1 if no row is found, so a missing row and a refused one give the same result. The
    // printed line tells them apart.
    int result = -1;
    int rows = 0;
    db_each_bound_row(c.db, "MeasNode_GetMeasureNode", ROW_OF_NODE, values, measnode_verbose, [&](sqlite3_stmt* s) {
        // A second row is counted but not loaded, so the record remains that of the first.
        if (++rows > 1)
            return false;
        result = MeasNode_LoadMeasureNodeFromRow(s, node);
        // A row the record's loader takes passes every check of the
        // detail's (the same columns and types, the first five): its
        // loader says nothing on it.
        if (settings && result == 0)
            settings->usable = CategoryDetail_LoadFromRow(s, &settings->detail) == 0;
        // Goes on to a second row only if settings are wanted; a plain read stops after the first.
        return settings != nullptr;
    });
    if (rows == 0)
        printf("No measnode records found.\n");
    if (settings) {
        // With two rows for one point the first may have set usable to true, and the count of 2
        // takes it back here. The result can still be 0, since the record itself was read from the
        // first row.
        if (rows != 1 || result != 0)
            settings->usable = false;
        settings->path = path;
        settings->node_id = node_id;
    }
    return result;
}

}  // namespace

int MeasNode_GetMeasureNode(int64_t node_id, MeasureNode* node, const char* path)
{
    return get_measure_node(node_id, node, nullptr, path);
}

// Clears settings before the read, so that after -100, when the database did not open, no answer
// of an earlier call is left in it.
int MeasNode_GetMeasureNodeAndSettings(int64_t node_id, MeasureNode* node, PointSettingsRead* settings,
                                       const char* path)
{
    *settings = PointSettingsRead{};
    return get_measure_node(node_id, node, settings, path);
}

// Looks up how the table declares the two columns, works out the storage class the new values will
// have there, and passes values and classes to one kept statement. Gives -1 if both columns are
// missing, -2 if the statement fails and 0 otherwise.
int MeasNode_UpdateVolumeSensivity(int64_t node_id, int volume, float sensivity, const char* path)
{
    // Each column's affinity, none where the table lacks it.
    const DbAffinity amplification_affinity = get_column_affinity(path, TABLE, "sensivity");
    const DbAffinity volume_affinity = get_column_affinity(path, TABLE, "volume");
    if (amplification_affinity == DbAffinity::None && volume_affinity == DbAffinity::None)
        return -1;
    // Run as one kept text with the values bound, the amplification as the
    // real its "%f" text gives; the error log gets them written in.
    char level[64];
    // db_level also fills level, which the next statement parses, so the two must stay in this
    // order. The class is worked out from the text and not from the float, because the text's
    // value is what gets stored. For 50 the text is "50.000000", which an INTEGER column stores as
    // "integer".
    const DbValue amplification = db_level(level, sizeof level, static_cast<double>(sensivity));
    const char* amplification_class =
        std::isfinite(sensivity) ? stored_class(amplification_affinity, std::strtod(level, nullptr)) : "null";
    const char* volume_class = integer_stored_class(volume_affinity);
    // The order must match the numbered placeholders of the statement. A class that could not be
    // worked out is passed as null.
    const DbValue values[] = {amplification, db_int(volume), db_int(node_id),
                              amplification_class ? db_text(amplification_class) : db_null(),
                              volume_class ? db_text(volume_class) : db_null()};
    if (run_kept_query_database(path, MEASNODE_SQL_SET_VOLUME_SENSIVITY, values) != 0) {
        printf("update query failed.\n");
        char sql[200];
        snprintf(sql, sizeof sql,
                 "update tbl_mast_categorydetail set sensivity=%s, volume=%d where node_id=%" PRId64 ";",
                 std::isfinite(sensivity) ? level : "null", volume, node_id);
        db_log_error(sql);
        return -2;
    }
    if (measnode_verbose > 0)
        printf("%s: updated nodeid=%" PRId64 " with volume=%d and sensivity=%.0f\n", __func__, node_id, volume,
               static_cast<double>(sensivity));
    return 0;
}

// Reads a point's greasing settings together with the names from the grease and gun catalogues.
// Gives 0 for a row, -1 for no row or a failed statement, -2 for a table without the greasing
// columns and -100 if the database does not open.
int MeasNode_GetLubMeasureNode(int64_t node_id, LubMeasureNode* node, const char* path)
{
    static constexpr const char* greasing_columns[] = {"greasegun_id",  "churning_time",      "nb_shot_step1",
                                                       "nb_shot_step2", "nb_shot_other_step", "bearing_id",
                                                       "grease_id",     "max_grease_shot",    "max_grease_qty"};
    int have = exist_columns(path, TABLE, greasing_columns, 9);
    if (have == -1)
        return -100;
    // Without the greasing columns the record gets defaults for its greasing settings: no grease,
    // gun or bearing, one shot in each step and a churning time of 2. They match the fallbacks
    // used further down, so both sets must be changed together.
    if (have == 0) {
        node->node_id = node_id;
        node->grease_id = 0;
        node->greasegun_id = 0;
        node->greasegun_name[0] = 0;
        node->grease_type[0] = 0;
        node->bearing_id = 0;
        node->max_grease_qty = 0;
        node->max_grease_shot = 0;
        node->nb_shot_step1 = 1;
        node->nb_shot_step2 = 1;
        node->nb_shot_other_step = 1;
        node->churning_time = 2;
        return -2;
    }
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[1024];
    // The left joins keep the point's row when it has no grease or gun, or names one the catalogue
    // lacks. Plain joins would lose the whole row and its settings with it.
    snprintf(sql, sizeof sql,
             "SELECT C.sensivity, C.volume, C.max_grease_qty, C.max_grease_shot, C.grease_id, C.bearing_id, "
             "C.churning_time, C.nb_shot_step1, C.nb_shot_step2, C.nb_shot_other_step, C.greasegun_id, \t\t\t\t"
             "GR.grease_type, GG.greasegun_name, GG.amount_of_grease_half_stroke FROM tbl_mast_categorydetail C "
             "\t\t\t\tLEFT JOIN tbl_mast_grease GR ON (C.grease_id = GR.grease_id) \t\t\t\tLEFT JOIN "
             "tbl_mast_greasegun GG ON (C.greasegun_id = GG.greasegun_id) \t\t\t\tWHERE C.node_id = %" PRId64 ";",
             node_id);
    DbStatement st;
    int rc = st.prepare(c.db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return -1;
    }
    rc = sqlite3_step(st.stmt);
    if (rc != SQLITE_ROW) {
        // The message is for a point without a row; an error while stepping gives the same -1
        // without it.
        if (rc == SQLITE_DONE)
            printf("No measnode records found.\n");
        return -1;
    }
    sqlite3_stmt* s = st.stmt;
    node->node_id = node_id;
    node->sensivity = column_int_by_name(s, "sensivity", 50);
    node->volume = column_int_by_name(s, "volume", 30);
    node->max_grease_qty = column_int_by_name(s, "max_grease_qty", 0);
    node->max_grease_shot = column_int_by_name(s, "max_grease_shot", 0);
    node->grease_id = column_int_by_name(s, "grease_id", 0);
    node->bearing_id = column_int_by_name(s, "bearing_id", 0);
    node->churning_time = column_int_by_name(s, "churning_time", 2);
    node->nb_shot_step1 = column_int_by_name(s, "nb_shot_step1", 1);
    node->nb_shot_step2 = column_int_by_name(s, "nb_shot_step2", 1);
    node->nb_shot_other_step = column_int_by_name(s, "nb_shot_other_step", 1);
    node->greasegun_id = column_int_by_name(s, "greasegun_id", 0);
    // Catalogue names can be longer than the fields, so they are shortened with a visible mark. A
    // missing name becomes an empty text.
    name_copy(node->grease_type, sizeof node->grease_type, column_text_by_name(s, "grease_type", ""));
    name_copy(node->greasegun_name, sizeof node->greasegun_name, column_text_by_name(s, "greasegun_name", ""));
    node->amount_of_grease_half_stroke = column_float_by_name(s, "amount_of_grease_half_stroke", 0);
    printf("Grease gun type: %s %.1f unit/shot\n", node->greasegun_name,
           static_cast<double>(node->amount_of_grease_half_stroke));
    return 0;
}

// Fills lines with two sections, a heading and the grease guns, then a heading and the greases
// with their quantities. The result counts the headings too: two guns and one grease give 5 lines.
// With room for 3, the gun heading and both guns fill the array and the grease section is left
// out. Gives 0 if the table lacks the columns and -100 if the database does not open.
int GetOverallLubeInfo(int32_t lst_id, ShoppingListLine* lines, int capacity, const char* gun_heading,
                       const char* grease_heading, const char* path)
{
    static constexpr const char* columns[] = {"greasegun_id", "grease_id"};
    int have = exist_columns(path, TABLE, columns, 2);
    if (have == -1)
        return -100;
    if (have == 0)
        return 0;
    DbConnection c(path);
    if (!c.db)
        return -100;
    int n = 0;
    // Tests for room before it writes, so a capacity of 0 leaves lines untouched. A result of
    // false tells the caller to stop. The kind is 0 for a heading, 1 for a gun and 2 for a grease;
    // a heading is cut without a mark, a catalogue name with one.
    auto add = [&](int kind, const char* text, int quantity) {
        if (n >= capacity)
            return false;
        lines[n].kind = kind;
        if (kind == 0)
            cut_copy(lines[n].text, sizeof lines[n].text, SHOPPING_TEXT_SIZE - 1, text);
        else
            name_copy(lines[n].text, sizeof lines[n].text, text);
        lines[n].quantity = quantity;
        ++n;
        return true;
    };
    // The blanks part the pieces of the statement: without them the alias B and the WHERE after it
    // would run together into one word.
    const char* gap = "                              ";  // 30 blanks
    char sql[600];
    // Grouping by name lists a gun once, however many points of the list use it. Points without a
    // gun drop out, as a NULL id equals nothing.
    snprintf(sql, sizeof sql,
             "SELECT B.greasegun_name FROM tbl_mast_categorydetail A, tbl_mast_greasegun B%sWHERE A.node_id IN "
             "(select node_id FROM tbl_mast_listnodes WHERE lst_id = %d)%sAND A.greasegun_id = B.greasegun_id%sGROUP "
             "BY B.greasegun_name;",
             gap, lst_id, gap, gap);
    {
        DbStatement st;
        int rc = st.prepare(c.db, sql);
        // A failed gun query is printed and leaves out its section with the heading; the grease
        // section is still tried.
        if (rc != SQLITE_OK) {
            db_print_prepare_failure(__func__, c.db, rc);
        } else if (add(0, gun_heading, 0)) {
            while (sqlite3_step(st.stmt) == SQLITE_ROW)
                if (!add(1, reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0)), 0))
                    break;
        }
    }
    // Adds up the quantities of the points that share a grease type: two points with 10 and 15
    // give one line with 25. SUM skips NULL quantities, and if a type has no others the sum is
    // NULL, which is read as 0. A point that stands in the list twice counts once, because IN
    // tests membership.
    snprintf(sql, sizeof sql,
             "SELECT B.grease_type, SUM(A.max_grease_qty) FROM tbl_mast_categorydetail A, tbl_mast_grease B%sWHERE "
             "A.node_id IN (select node_id FROM tbl_mast_listnodes WHERE lst_id = %d)%sAND A.grease_id = "
             "B.grease_id%sGROUP BY B.grease_type;",
             gap, lst_id, gap, gap);
    DbStatement st;
    int rc = st.prepare(c.db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
    } else if (add(0, grease_heading, 0)) {
        while (sqlite3_step(st.stmt) == SQLITE_ROW)
            if (!add(2, reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0)), sqlite3_column_int(st.stmt, 1)))
                break;
    }
    return n;
}

// ---- Interval view ------------------------------------------------------------------------------

int CategoryDetail_LoadFromRow(sqlite3_stmt* s, CategoryDetail* d)
{
    const char* who = __func__;
    // Makes the same count check as the loader of MeasureNode, although just the first five
    // columns are used, so that one "select *" row can serve both.
    if (!db_col_count(s, who, 10, true))
        return -1;
    if (!db_col_int(s, 0, &d->mn_id, who, "1st") || !db_col_int(s, 1, &d->node_id, who, "2nd"))
        return -1;
    // A NULL interval becomes 0 here, but -1 in MeasureNode. Code that takes values from both
    // records must not treat the two as equal. A NULL interval type is -1 in both.
    int type = sqlite3_column_type(s, 2);
    if (type == SQLITE_INTEGER) {
        d->cat_intervel = sqlite3_column_int(s, 2);
    } else if (type == SQLITE_NULL) {
        d->cat_intervel = 0;
    } else {
        printf("Third column type isn't INTEGER/NULL! Cannot parse correctly.\n");
        return -1;
    }
    type = sqlite3_column_type(s, 3);
    if (type == SQLITE_INTEGER) {
        d->intervel_type = sqlite3_column_int(s, 3);
    } else if (type == SQLITE_NULL) {
        d->intervel_type = -1;
    } else {
        printf("%s: 4th column type isn't INTEGER/NULL! Cannot parse correctly.\n", who);
        return -1;
    }
    type = sqlite3_column_type(s, 4);
    if (type != SQLITE_TEXT) {
        printf("%s: 5th column type isn't STRING but type %d! Cannot parse correctly.\n", who, type);
        return -1;
    }
    // Reached only after every check has passed, so soft_id is not changed by a refused row, while
    // the fields before it may be.
    d->soft_id = convertStringToSoftId(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)));
    return 0;
}

// Loads each row of the point into the same record, so with several rows the later ones overwrite
// the earlier. The result is the number of rows, refused ones included; 0 leaves the record as it
// was, and -100 means that the database did not open.
int CategoryDetail_GetDetailOnNodeID(int64_t node_id, CategoryDetail* detail, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(node_id)};
    int rows = 0;
    db_each_bound_row(c.db, __func__, ROW_OF_NODE, values, measnode_verbose, [&](sqlite3_stmt* s) {
        (void)CategoryDetail_LoadFromRow(s, detail);
        ++rows;
        return true;
    });
    return rows;
}

// ---- New points -----------------------------------------------------------------------------------

int createCategoryDetail(int64_t node_id, uint8_t, uint8_t, uint32_t softid, const char* path)
{
    DbSession s;
    // The || chain stops at the first step that fails, so the commit is reached only after a
    // successful insert. The two unnamed arguments have no effect: the interval columns are
    // written as null.
    if (db_session_begin(&s, path) != 0 || insert_settings_row(&s, node_id, softid) != 0 ||
        db_session_commit(&s) != 0) {
        printf("insert query failed.\n");
        return -2;
    }
    return 0;
}

// The null template selects the plain settings row and skips the version check. Gives 0 for a
// stored point, 1 if the node table gives no usable id, -1 for a database failure and -2 for a
// sensor type without a short name.
int createEPNodeForSensor(int64_t parent_id, const char* fallback_name, uint32_t softid, int, const char* path)
{
    return create_point(parent_id, fallback_name, softid, nullptr, path, __func__);
}

// templ is this function's own copy, and its address stays valid for the whole of create_point.
// The results are those of createEPNodeForSensor, with -1 also for an information row that cannot
// be read.
int createEPNode_survey(int64_t parent_id, const char* fallback_name, uint32_t softid, int, MeasureNode templ,
                        const char* path)
{
    return create_point(parent_id, fallback_name, softid, &templ, path, __func__);
}

// Adds just the settings row, for a node that exists already. A failure to read the information
// row is passed on as it is, -1 or -100, and a failed insert or commit gives -2.
int createCategoryDetail_survey(int64_t node_id, uint32_t softid, MeasureNode templ, const char* path)
{
    int rc = getPcInforation(path, &pcInformation);
    if (rc != 0)
        return rc;
    DbSession s;
    if (db_session_begin(&s, path) != 0 || insert_survey_settings_row(&s, node_id, softid, templ) != 0) {
        printf("insert into tbl_mast_categorydetail query failed.\n");
        return -2;
    }
    // Uses the same limit of 17 as create_point, and likewise ignores the copy's result, so the
    // new row is committed even if nothing could be copied.
    if (pcInformation.sqlite >= 17)
        (void)copy_survey_settings(s.db, node_id, templ);
    if (db_session_commit(&s) != 0) {
        printf("insert into tbl_mast_categorydetail query failed.\n");
        return -2;
    }
    return 0;
}

// Copies outside a session, so the update takes effect at once. The result is a SQLite code:
// success is SQLITE_DONE, not 0, and -100 stands for a database that does not open.
int updateCategoryDetail_survey(int64_t node_id, MeasureNode templ, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    return copy_survey_settings(c.db, node_id, templ);
}

// ---- Maintenance and prints -------------------------------------------------------------------------

int createCategoryDetailTable(const char* path)
{
    // Creates the layout that createCategoryDetailLegacy fills, with st_id and node_interval in
    // place of cat_intervel and intervel_type. There is no "if not exists", so a table that is
    // already there gives -1.
    if (run_query_database(path,
                           "CREATE TABLE tbl_mast_categorydetail (mn_id INTEGER PRIMARY KEY AUTOINCREMENT,node_id "
                           "int,st_id int,node_interval int,interval_cat int, soft_id varchar(6), emissivity float, "
                           "filter int, mixer int, recordtime int, samplerate int);") != 0) {
        printf("table tbl_mast_categorydetail not created.\n");
        return -1;
    }
    printf("table tbl_mast_categorydetail created.\n");
    return 0;
}

int createCategoryDetailLegacy(const CategoryDetailLegacy& row, const char* path)
{
    char sql[400];
    // The longest float written by "%f" has a sign, 39 digits, the point and 6 decimals, 47
    // characters in all, which fits. A value that is not finite is written as null, because the
    // "nan" or "inf" of "%f" is not a number in SQL.
    char e[64];
    if (std::isfinite(row.emissivity))
        snprintf(e, sizeof e, "%f", static_cast<double>(row.emissivity));
    else
        snprintf(e, sizeof e, "null");
    snprintf(sql, sizeof sql,
             "insert into tbl_mast_categorydetail (node_id, st_id, node_interval, soft_id, emissivity, filter, mixer, "
             "recordtime, samplerate) values (%" PRId64 ", %d, %d, '%s', %s, %d, %d, %d, %d);",
             row.node_id, row.st_id, row.node_interval, convertSoftIdToString(row.softid), e, row.filter, row.mixer,
             row.recordtime, row.samplerate);
    if (run_query_database(path, sql) != 0) {
        printf("insert query failed.\n");
        return -1;
    }
    return 0;
}

// Builds a test tree: a root, five nodes below it, then n nodes and n measurement points at random
// places. With n = 3 that makes 12 rows. The inserts are made one by one, so a failure gives -1
// and leaves the rows added so far.
int createFakeNodeTree(int n, const char* path)
{
    printf("%s: entering.\n", __func__);
    // The check gives 0 for a table that exists, so another result leads to its creation.
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0) {
        printf("%s: table did not exist.\n", __func__);
        if (createNodeTable(path) != 0)
            return -1;
        printf("table nodes created.\n");
    } else {
        printf("%s: table exists.\n", __func__);
    }
    int rc = insertRootNode(1, "root", path);
    if (rc != 0) {
        printf("%s(%d): insert query failed (rc=%d).\n", __func__, 1, rc);
        return -1;
    }
    char name[32];
    for (int i = 0; i < 5; ++i) {
        snprintf(name, sizeof name, "Node%d", i);
        if ((rc = insertTreeNode(1, name, path)) != 0) {
            printf("%s(%d): insert query failed (rc=%d).\n", __func__, 2, rc);
            return -1;
        }
    }
    // At most 100 ids are fetched at a time, and a parent is drawn from those.
    constexpr int ROOM = 100;
    int64_t ids[ROOM];
    // The first pass adds tree nodes and the second adds points. The numbers in the messages
    // follow the pass: 3 and 5 in the first, 4 and 6 in the second.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            int total = 0;
            // The ids are read again on each turn, so a node added on an earlier turn can become a
            // parent.
            int got = getAllNodes(&total, ROOM, ids, path);
            if (got <= 0) {
                printf("%s(%d): error retrieving all nodes (rc=%d).\n", __func__, 3 + pass, got);
                return -1;
            }
            printf("found nr nodes %d displaying %d: ", total, got);
            for (int k = 0; k < got; ++k)
                printf("%" PRId64 " ", ids[k]);
            printf("\n");
            // The random number runs from 1 to got, so 1 is taken off to get an index from 0 to
            // got - 1. The test above has made sure that got is at least 1.
            int64_t parent = ids[random_int_1_to_n(got) - 1];
            snprintf(name, sizeof name, "SubNode%d", i);
            rc = pass == 0 ? insertTreeNode(parent, name, path) : createEPNodeForSensor(parent, name, 0x0309, 0, path);
            if (rc != 0) {
                printf("%s(%d): insert query failed (rc=%d).\n", __func__, 5 + pass, rc);
                return -1;
            }
        }
    }
    (void)UpdateAllEPLevelsOnTree(0, path);
    return 0;
}

int MeasNode_printMeasureNode(MeasureNode node)
{
    printf("ID %" PRId64 " node_id %" PRId64 " int_type %d soft_id 0x%04x\n", node.mn_id, node.node_id,
           node.intervel_type, node.soft_id);
    return 0;
}

// Counts the rows of the table, including those the loader refuses. These are still printed, with
// the fields read before the refusal.
int MeasNode_DumpWaveTree(const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int n = 0;
    each_row(c.db, __func__, "select * from tbl_mast_categorydetail;", [&](sqlite3_stmt* s) {
        // A new zeroed record for each row keeps a refused row from showing values of the row
        // before it.
        MeasureNode node{};
        printf("%s: found meas node %d: ", "MeasNode_DumpWaveTree", n++);
        (void)MeasNode_LoadMeasureNodeFromRow(s, &node);
        (void)MeasNode_printMeasureNode(node);
        return true;
    });
    return n;
}

int CategoryDetail_PrintItem(CategoryDetail d)
{
    printf("ID %" PRId64 " ", d.mn_id);
    // Padded to four hexadecimal digits, so 0x309 is printed as 0x0309.
    printf("soft_id 0x%04x ", d.soft_id);
    printf("int_type %d ", d.intervel_type);
    printf("interval %d ", d.cat_intervel);
    printf("node_id %" PRId64 "\n", d.node_id);
    return 0;
}
