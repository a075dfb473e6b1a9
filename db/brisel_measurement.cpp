// brisel_measurement.cpp: tables tbl_measurement and tbl_emmitter_coord and
// the open-hatch volume of tbl_panelinfo.
#include "db/brisel_measurement.h"

#include "db/brisel_rows.h"
#include "db/brisel_survey.h"
#include "db/timestamp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Reads and writes hatch readings, emitter positions and the open-hatch volume in the database
// named by the path argument, and holds no connection between calls. Full measurement rows are
// decoded by BriselMeasurement_LoadMeasurementFromRow, which the shared row helpers and
// newest_of_position receive as a callback or call from one. Both lookups of a level by position
// go through newest_of_position and differ only in how they report its result. When a reading is
// stored, the levels and the comment are bound as parameters, while integers and timestamps are
// formatted into the SQL. The verbosity level is the only state the functions share.
int measurement_verbose = 0;

// Both level columns pass through here, so they follow the same lenient rule. The label is "rms"
// for maxrms too; only the ordinal tells the two columns apart in a message.
bool col_level(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal)
{
    return db_col_float_lenient(s, col, out, who, ordinal, "rms");
}

// The newest row of the position and type: 0 loaded; 1 none; -1 refused or
// not prepared; -100.
int newest_of_position(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id, int32_t type, const char* path,
                       const char* who, BriselMeasurementItem* item)
{
    // The connection is local to the call, so each return below also ends its use.
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[250];
    snprintf(sql, sizeof sql,
             "select * from tbl_measurement where surveyId='%d' and hatch='%d' and hold='%d' and subhatch='%d' and "
             "type='%d' ORDER BY id DESC;",
             survey_id, hatch, hold, subhatch, type);
    // Stays 1 when the query yields no row, because the callback that overwrites it then never
    // runs.
    int result = 1;
    // Returning false after the first row, with ids descending, is what limits the result to the
    // newest reading. If that row is refused the answer is -1; an older, readable row is not
    // tried. With ids 7 and 9 at one position, only 9 is looked at.
    if (!db_each_row(c.db, who, sql, measurement_verbose, [&](sqlite3_stmt* s) {
            result = BriselMeasurement_LoadMeasurementFromRow(s, item) == 0 ? 0 : -1;
            return false;
        }))
        return -1;
    return result;
}

}  // namespace

// Decodes by column position, so it needs a "select *" whose column order matches the table.
// Columns are read left to right and the first refusal ends the work with -1, so the item may then
// be partly filled and should not be used. The two calibration dates are not assigned and keep
// what the caller had in them.
int BriselMeasurement_LoadMeasurementFromRow(sqlite3_stmt* s, BriselMeasurementItem* item)
{
    const char* who = __func__;
    int cols = sqlite3_column_count(s);
    // Checked before any column is touched: with another column count the fixed positions below
    // could refer to different fields.
    if (cols != 23) {
        printf("%s: Number of columns in measurement record should be 23 and not %d! Cannot parse correctly.\n", who,
               cols);
        return -1;
    }
    // Out-of-range integers are limited instead of refusing the row: a stored 3000000000 is read
    // as 2147483647. The id and the survey id below use db_col_int32 instead, since a limited key
    // could point at another record.
    auto number = [&](int col, int32_t* out, const char* ordinal, const char* what) {
        return db_col_int_within(s, col, out, who, ordinal, what, INT32_MIN, INT32_MAX);
    };
    // The coordinates are limited to the drawing, so a stored x of 200 loads as 127 and a y of -5
    // as -1. The || chain stops at the first column refused, which keeps the printed message tied
    // to the column that caused the -1.
    if (!db_col_int32(s, 0, &item->id, who, "1st") || !db_col_int32(s, 1, &item->surveyId, who, "2nd") ||
        !db_col_int_within(s, 2, &item->x, who, "3rd", "x_coordinate", BRISEL_COORD_FIRST, BRISEL_X_LAST) ||
        !db_col_int_within(s, 3, &item->y, who, "4th", "y_coordinate", BRISEL_COORD_FIRST, BRISEL_Y_LAST) ||
        !number(4, &item->hold, "5th", "hold") || !number(5, &item->hatch, "6th", "hatch") ||
        !number(6, &item->subhatch, "7th", "subhatch") || !col_level(s, 7, &item->maxrms, who, "8th") ||
        !col_level(s, 8, &item->rms, who, "9th") || !number(9, &item->amplification, "10th", "amplification") ||
        !number(10, &item->filter, "11th", "filter") || !number(11, &item->mixer, "12th", "mixer") ||
        !number(12, &item->sensorNr, "13th", "sensorNr") || !number(13, &item->spare1, "14th", "spare1") ||
        !number(14, &item->spare2, "15th", "spare2") || !number(15, &item->type, "16th", "type"))
        return -1;
    // The type is taken before the text is fetched, because SQLite leaves the reported type
    // undefined once a column value has been converted. NULL needs its own branch so that a
    // reading without a comment still loads.
    int comment_type = sqlite3_column_type(s, 16);
    if (comment_type == SQLITE_NULL) {
        printf("%s: NULL value for comment.\n", who);
        item->comment[0] = '\0';
    } else if (!db_col_text(s, 16, item->comment, BRISEL_COMMENT_SIZE, who,
                            "%s: 17th column type isn't SQLITE_TEXT! Cannot parse correctly.\n")) {
        return -1;
    }
    // The final true for the second coordinates lets them be NULL, so a row without a second end
    // is not refused. Such a row loads with 0 there, not with the -1 that marks an unplaced point.
    if (!db_col_time(s, 17, &item->datetime, who, "18th", false) || !number(18, &item->active, "19th", "active") ||
        !db_col_int_within(s, 19, &item->x2, who, "20th", "x2_coordinate", BRISEL_COORD_FIRST, BRISEL_X_LAST, true) ||
        !db_col_int_within(s, 20, &item->y2, who, "21st", "y2_coordinate", BRISEL_COORD_FIRST, BRISEL_Y_LAST, true))
        return -1;
    return 0;
}

// Handing over the loader means its column check and limits apply here as well.
int BriselMeasurement_getFromTree(int32_t, int32_t id, const char* path, BriselMeasurementItem* item)
{
    char sql[80];
    snprintf(sql, sizeof sql, "select * from tbl_measurement where id='%d';", id);
    return brisel_row_by_id(path, __func__, sql, measurement_verbose, item, BriselMeasurement_LoadMeasurementFromRow);
}

// Selects the id alone, so a row the loader would refuse is still listed and can fail later when
// fetched. Hold 2 hatch 1 comes before hold 1 hatch 3; readings that share hold, hatch and
// sub-hatch have no defined order among themselves.
int BriselMeasurement_ScanTree(int32_t survey_id, const char* path, int32_t* ids, int capacity)
{
    char sql[160];
    snprintf(sql, sizeof sql,
             "select id from tbl_measurement where surveyId='%d' ORDER BY hold DESC, hatch DESC, subhatch DESC;",
             survey_id);
    return brisel_scan_ids(path, __func__, sql, measurement_verbose, ids, capacity);
}

// The result is a count, not a yes or no: 0 means empty, and -1 must be tested separately because
// it is also nonzero. The active column is not considered.
int BriselMeasurement_CheckSurveyEmpty(int32_t survey_id, const char* path)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select COUNT(*) from tbl_measurement where surveyId='%d';", survey_id);
    return brisel_count(path, __func__, sql, measurement_verbose);
}

// Uses the same five conditions as newest_of_position. Several readings may share a position and
// type, so the count can exceed 1, and a positive count does not promise that the newest row will
// load.
int BriselMeasurement_CheckMeasurementExist(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id,
                                            int32_t type, const char* path)
{
    char sql[220];
    snprintf(sql, sizeof sql,
             "select COUNT(*) from tbl_measurement where surveyId='%d' and hatch='%d' and hold='%d' and "
             "subhatch='%d' and type='%d';",
             survey_id, hatch, hold, subhatch, type);
    return brisel_count(path, __func__, sql, measurement_verbose);
}

// Folds status and level into one float. The fraction is dropped, not rounded, so 12.9 gives 12.0.
float BriselMeasurement_value(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id, int32_t type,
                              const char* path)
{
    BriselMeasurementItem item{};
    int rc = newest_of_position(subhatch, hatch, hold, survey_id, type, path, __func__, &item);
    if (rc == -100)
        return -100.0f;
    if (rc == 1)
        return 1.0f;
    if (rc != 0)
        return -1.0f;
    return std::trunc(item.maxrms);
}

// Keeps status and level apart, so a level of 1 or -1 cannot be mistaken for a code. The output is
// written only on 0 and otherwise keeps the caller's value.
int BriselMeasurement_maxrms(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id, int32_t type,
                             const char* path, float* maxrms)
{
    BriselMeasurementItem item{};
    int rc = newest_of_position(subhatch, hatch, hold, survey_id, type, path, __func__, &item);
    if (rc == 0)
        *maxrms = item.maxrms;
    return rc;
}

// All three dates are converted before the database is touched, so a -1 means nothing was
// inserted. The coordinates are stored as given; the limits of the drawing apply only when the row
// is loaded.
int BriselMeasurement_createMeasurement(BriselMeasurementItem item, const char* path)
{
    const char* who = __func__;
    char when[TIMESTAMP_TEXT_SIZE], equip[TIMESTAMP_TEXT_SIZE], sensor[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(item.datetime, when);
    if (rc != 0) {
        printf("%s: could insert measurement due str_datetime time string %s parse error (rc=%d)\n", who, when, rc);
        return -1;
    }
    if ((rc = convertTimestampToString(item.equipCalDate, equip)) != 0) {
        printf("%s: could insert measurement due equipCalDate time string %s parse error (rc=%d)\n", who, equip, rc);
        return -1;
    }
    if ((rc = convertTimestampToString(item.sensorCalDate, sensor)) != 0) {
        printf("%s: could insert measurement due sensorCalDate time string %s parse error (rc=%d)\n", who, sensor, rc);
        return -1;
    }
    char sql[700];
    // Names 22 columns and leaves out the id. The arguments must follow the order of the column
    // list, skipping the places held by ?1, ?2 and ?3. Naming the columns lets the calibration
    // dates stand mid-list although they are the last two in the table.
    bool fits = db_format(
        sql, sizeof sql,
        "insert into tbl_measurement (surveyId, x_coordinate, y_coordinate, x2_coordinate, y2_coordinate, hold, "
        "hatch, subhatch, maxrms, rms, amplification, filter, mixer, sensorNr, equipCalDate, sensorCalDate, spare1, "
        "spare2, type, comment, datetime, active) values ( %d, %d, %d, %d, %d, %d, %d, %d, ?1, ?2, %d, %d, %d, %d, "
        "'%s', '%s', %d, %d, %d, ?3, '%s', %d);",
        item.surveyId, item.x, item.y, item.x2, item.y2, item.hold, item.hatch, item.subhatch, item.amplification,
        item.filter, item.mixer, item.sensorNr, equip, sensor, item.spare1, item.spare2, item.type, when, item.active);
    // The array order decides the binding: maxrms is ?1, rms is ?2 and the comment is ?3. Binding
    // keeps a quote in the comment from ending the SQL string.
    const DbValue values[] = {db_real(item.maxrms), db_real(item.rms), db_text(item.comment)};
    // The test of fits comes first so that a statement cut short by the buffer is never run.
    if (!fits || run_bound_query_database(path, sql, values) != 0)
        return brisel_write_failed("insert query %s failed.\n", sql);
    printf("%s: measurement of type %d stored in survey %d with time %s.\n", who, item.type, item.surveyId, when);
    if (measurement_verbose > 0)
        printf("inserted measurement with qry %s\n", sql);
    return 0;
}

// Takes only the survey, the first coordinate pair and the position from the record; levels, type
// and second coordinates are ignored.
int BriselMeasurement_OctavonCoord(BriselMeasurementItem item, const char* path)
{
    char sql[250];
    snprintf(sql, sizeof sql,
             "insert into tbl_emmitter_coord (surveyId, x_coordinate, y_coordinate, hold, hatch, subhatch) values ( "
             "%d, %d, %d, %d, %d, %d);",
             item.surveyId, item.x, item.y, item.hold, item.hatch, item.subhatch);
    if (run_query_database(path, sql) != 0)
        return brisel_write_failed("insert query %s failed.\n", sql);
    return 0;
}

// Only the survey and position fields of the item are used. SQLite does not treat an update that
// matches no row as an error, so a 0 does not show that a panel info row exists.
int Brisel_setOHVvolume(BriselMeasurementItem item, int volume, const char* path)
{
    if (measurement_verbose > 1)
        printf("volume: %d\n", volume);
    char sql[250];
    snprintf(sql, sizeof sql,
             "update tbl_panelinfo set spare2 = %d where surveyId = %d and nrOfHold = %d and nrOfHatch = %d and "
             "nrOfSubHatch = %d;",
             volume, item.surveyId, item.hold, item.hatch, item.subhatch);
    if (measurement_verbose > 0)
        printf("update OVH volume with qry %s\n", sql);
    if (run_query_database(path, sql) != 0)
        return brisel_write_failed("update query %s failed.\n", sql);
    return 0;
}

// Reads just the newest row, whereas Brisel_setOHVvolume writes all rows of the position.
int Brisel_getOHVvolume(int32_t subhatch, int32_t hatch, int32_t hold, int32_t survey_id, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[250];
    snprintf(sql, sizeof sql,
             "select * from tbl_panelinfo where surveyId='%d' and nrOfHatch='%d' and nrOfHold='%d' and "
             "nrOfSubHatch='%d' ORDER BY id DESC ;",
             survey_id, hatch, hold, subhatch);
    int result = 1;
    // Kept apart from result because a stored volume can itself be 1, the value that also means no
    // row. It is set before the row is decoded, so a refused row is not reported as absent.
    bool found = false;
    if (!db_each_row(c.db, __func__, sql, measurement_verbose, [&](sqlite3_stmt* s) {
            BriselPanelInfoItem p{};
            found = true;
            if (BriselPanelInfo_LoadPanelInfoFromRow(s, &p) != 0) {
                result = -1;
                return false;
            }
            printf("Latest PanelInfo record id was %d.\n", p.id);
            result = p.spare2;
            return false;
        }))
        return -1;
    if (!found)
        printf("No PanelInfo records found.");
    return result;
}

// Prints maxrms under the label "peak" and leaves out the second coordinates. For an item filled
// by the loader, the calibration dates shown are whatever the caller had put there beforehand.
void BriselMeasurement_PrintMeasurement(BriselMeasurementItem item)
{
    char equip[TIMESTAMP_TEXT_SIZE], sensor[TIMESTAMP_TEXT_SIZE], when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(item.equipCalDate, equip);
    (void)convertTimestampToString(item.sensorCalDate, sensor);
    (void)convertTimestampToString(item.datetime, when);
    printf("id %d ", item.id);
    printf("surveyId %d ", item.surveyId);
    printf("x_coordinate %d ", item.x);
    printf("y_coordinate %d ", item.y);
    printf("hold %d ", item.hold);
    printf("hatch %d ", item.hatch);
    printf("Subhatch %d ", item.subhatch);
    printf("rms %f ", static_cast<double>(item.rms));
    printf("peak %f ", static_cast<double>(item.maxrms));
    printf("amplification %d ", item.amplification);
    printf("filter %d ", item.filter);
    printf("mixer %d ", item.mixer);
    printf("sensorNr %d ", item.sensorNr);
    printf("spare1 %d ", item.spare1);
    printf("spare2 %d ", item.spare2);
    printf("type %d ", item.type);
    printf("comment %s ", item.comment);
    printf("active %d ", item.active);
    printf("equipCalDate %s ", equip);
    printf("sensorCalDate %s ", sensor);
    printf("datetime %s ", when);
    printf("\n");
}

int BriselMeasurement_GetTotal(const char* path)
{
    return brisel_count(path, __func__, "select COUNT(*) from tbl_measurement;", measurement_verbose);
}

int BriselMeasurement_getItem(int32_t id, const char* path, BriselMeasurementItem* item)
{
    char sql[80];
    snprintf(sql, sizeof sql, "select * from tbl_measurement where id='%d';", id);
    return brisel_one_row(path, __func__, sql, measurement_verbose, item, BriselMeasurement_LoadMeasurementFromRow);
}

// The newest row is decoded in full to obtain its id. The query must therefore stay "select *": a
// lone id column would fail the loader's test for 23 columns.
int BriselMeasurement_getLastUltraExtendedID(const char* path)
{
    return brisel_first_id(path, __func__, "select * from tbl_measurement ORDER BY id DESC;", measurement_verbose,
                           BriselMeasurement_LoadMeasurementFromRow);
}
