// deviceinfo.cpp: device and PC information rows.
#include "db/deviceinfo.h"

#include "core/process.h"
#include "db/db_seam.h"
#include "db/table_rows.h"
#include "db/timestamp.h"

#include <cstdio>

// Reads the PC application's information row into a record and replaces the instrument's own
// device row. The device writers share write_device_row, which builds the whole statement before
// it opens a session, so a date without a text form leaves the database untouched. The hatch test
// update goes on to add missing survey columns. pcInformation is shared state that callers fill by
// passing its address to getPcInforation.
PcInformation pcInformation{};

namespace {

int deviceinfo_verbose = 0;

// Converts both calibration dates whichever row is wanted, so a due date without a text form
// refuses the plain row too. brisel chooses the statement with dev_calibTillDate as its tenth
// column; who is the calling function's name for the messages. Gives 0, -1 for a date and -2 for
// the database.
int write_device_row(const char* path, bool brisel, const char* who)
{
    char created[32];
    db_time_stamp_text(created, sizeof created);
    char calib[TIMESTAMP_TEXT_SIZE], due[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(db_calibration_date(), calib);
    if (rc != 0) {
        printf("%s: could insert device info due time string %s parse error (rc=%d)\n", who, calib, rc);
        return -1;
    }
    rc = convertTimestampToString(db_calibration_due_date(), due);
    if (rc != 0) {
        printf("%s: could insert device info due time string %s parse error (rc=%d)\n", who, due, rc);
        return -1;
    }
    const int32_t serial = board_serial_number(board_identity_code);
    char sql[600];
    if (brisel)
        snprintf(
            sql, sizeof sql,
            "insert into tbl_device_information (dev_firmware, dev_fpga, dev_kernel, dev_eqNr, dev_pcbNr, pcbId, "
            "spare, dev_calibDate, dev_creationDate, dev_calibTillDate) values ( %d, %d, %d, %d, %d, %d, %d, '%s', "
            "'%s', '%s');",
            FIRMWARE_VERSION, fpga_version, kernel_version, equipment_number, pcb_number, serial, 0, calib, created,
            due);
    else
        snprintf(sql, sizeof sql,
                 "insert into tbl_device_information (dev_firmware, dev_fpga, dev_kernel, dev_eqNr, dev_pcbNr, pcbId, "
                 "spare, dev_calibDate, dev_creationDate) values ( %d, %d, %d, %d, %d, %d, %d, '%s', '%s');",
                 FIRMWARE_VERSION, fpga_version, kernel_version, equipment_number, pcb_number, serial, 0, calib,
                 created);

    // Delete and insert together: a failed insert leaves the old row.
    DbSession s;
    if (db_session_begin(&s, path) != 0) {
        printf("delet query failed.\n");
        return -2;
    }
    if (deviceinfo_verbose > 0)
        printf("delete device information %s.\n", "delete from tbl_device_information;");
    if (db_session_run(&s, "delete from tbl_device_information;", {}) != 0) {
        printf("delet query failed.\n");
        return -2;
    }
    if (deviceinfo_verbose > 0)
        printf("inserted device information %s.\n", sql);
    // The commit is tried only when the insert succeeded. Both failures give the same message and
    // -2.
    if (db_session_run(&s, sql, {}) != 0 || db_session_commit(&s) != 0) {
        printf("insert query failed.\n");
        return -2;
    }
    return 0;
}

// Adds the survey table's column when the table lacks it; asking the table
// for its columns first leaves no failed query behind.
int check_survey_column(const char* path, const char* column, const char* alter)
{
    // A negative position is taken as a missing column. Where the column is there, && skips the
    // alter statement, so the check can be repeated on the same database.
    if (get_column_pos(path, "tbl_survey", column) < 0 && run_query_database(path, alter) != 0) {
        printf("error running query in database.\n");
        return -1;
    }
    if (deviceinfo_verbose > 0)
        printf("Table schema checked.\n");
    return 0;
}

}  // namespace

// Drops the lowest 8 bits and keeps the next 32: 0x1122334455667788 gives 0x44556677. A number
// with its top bit set comes out negative, so 0xFFFFFFFF00 gives -1.
int32_t board_serial_number(uint64_t identity) { return static_cast<int32_t>(static_cast<uint32_t>(identity >> 8)); }

// Stores each field as soon as its column is accepted, so a refusal at the 4th column leaves the
// first three already overwritten. The timestamp comes last and is the one value that is parsed
// from text.
int loadPCInformationFromRow(sqlite3_stmt* s, PcInformation* info)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 7))
        return -1;
    // Both arrays are indexed by the column number, so their order must stay that of the table's
    // first six columns.
    static constexpr const char* ordinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
    int32_t* fields[] = {&info->id, &info->major, &info->minor, &info->sqlite, &info->spare, &info->spare2};
    for (int i = 0; i < 6; ++i) {
        // The type is asked before the value is read, because SQLite leaves the type undefined
        // once a read has converted the value. NULL is a type of its own and is refused as well.
        if (sqlite3_column_type(s, i) != SQLITE_INTEGER) {
            printf("%s: %s column type isn't INTEGER! Cannot parse correctly.\n", who, ordinals[i]);
            return -1;
        }
        *fields[i] = sqlite3_column_int(s, i);
    }
    int type = sqlite3_column_type(s, 6);
    if (type != SQLITE_TEXT) {
        printf("%s: 7th column type isn't STRING but type %d! Cannot parse correctly.\n", who, type);
        return -1;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 6));
    if (convertStringToTimestamp(&info->timestamp, text) != 0) {
        printf("%s: could not parse date string %s\n", who, text);
        return -1;
    }
    if (deviceinfo_verbose > 2)
        (void)printPcInfo(*info);
    return 0;
}

// Steps past the first row on purpose, to find out whether the row is unique. With two rows the
// first is loaded into info and the call still fails, so info may be used only after a result of
// 0.
int getPcInforation(const char* path, PcInformation* info)
{
    DbOwnConnection c(path, __func__);
    if (!c.db)
        return -100;
    DbStatement st;
    int rc = st.prepare(c.db, "select * from tbl_pc_information;");
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return -1;
    }
    int rows = 0;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        if (++rows > 1) {
            printf("%s: PC information row is not unique!\n", __func__);
            return -1;
        }
        if (loadPCInformationFromRow(st.stmt, info) != 0)
            return -1;
    }
    // An empty table leaves rows at 0 and gives -1, with info unchanged.
    return rows == 1 ? 0 : -1;
}

// A timestamp without a text form is left out of the line; the other fields are printed all the
// same.
int printPcInfo(PcInformation info)
{
    printf("ID %d ", info.id);
    printf("major %d ", info.major);
    printf("minor %d ", info.minor);
    printf("sqlite %d ", info.sqlite);
    printf("spare %d ", info.spare);
    char when[TIMESTAMP_TEXT_SIZE];
    if (convertTimestampToString(info.timestamp, when) == 0)
        printf("timestamp %s ", when);
    printf("\n");
    return 0;
}

int createDeviceInformation(const char* path) { return write_device_row(path, false, __func__); }
int createDeviceInformationBrisel(const char* path) { return write_device_row(path, true, __func__); }
// Creating already deletes the old row in the same session, so an update needs no statement of its
// own.
int updateDeviceInformation(const char* path) { return createDeviceInformation(path); }

// Runs all three steps whatever the earlier ones gave. The result speaks of the uid column alone,
// so 0 does not tell that the device row was written.
int updateDeviceInformationBrisel(const char* path)
{
    (void)createDeviceInformationBrisel(path);
    (void)checkBriselDatabaseSurveyEndDate(path);
    return checkBriselDatabaseSurveyUID(path);
}

int checkBriselDatabaseSurveyEndDate(const char* path)
{
    return check_survey_column(path, "datetimeEnd", "alter table tbl_survey add column datetimeEnd DATETIME;");
}

int checkBriselDatabaseSurveyUID(const char* path)
{
    return check_survey_column(path, "uid", "alter table tbl_survey add column uid TEXT;");
}

// A statement that cannot be prepared, as when the table is missing, gives 0 like an empty table.
// Just a file that does not open is told apart, by -100.
int scanForDeviceInformation(const char* path)
{
    DbOwnConnection c(path, __func__);
    if (!c.db)
        return -100;
    DbStatement st;
    if (st.prepare(c.db, "select * from tbl_device_information;") != SQLITE_OK)
        return 0;
    int rows = 0;
    while (sqlite3_step(st.stmt) == SQLITE_ROW)
        ++rows;
    return rows;
}

void DeviceInfo_Reset() { pcInformation = PcInformation{}; }
