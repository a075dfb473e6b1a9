// The signal sensors' tables (ultrasound, accelerometer, acoustic; basic and
// timed): the statement a refused write hands to the error log, with the
// row's values written in as each table has always written them.
#include "db/accelerobasic.h"
#include "db/acceleroextended.h"
#include "db/acousticextended.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db_fixture.h"
#include "support/stamp.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using dbtest::DbTest;
using dbtest::exec_sql;

namespace {

// Checks two sides of the signal tables: the SQL text logged when an insert is refused, and the
// lines a row loader prints when it rejects a row. Both suites are driven by tables. CASES pairs a
// create call, fed with the fixed records built by the helpers, with the exact statement expected;
// LOADERS pairs a loader with one good row and the messages for each way that row is then spoiled.
// Texts are compared whole, so a change of spacing, decimals or wording in the database code has
// to be repeated here.
template <typename R>
R reading(float rms)
{
    R m{};
    m.node_id = 7;
    m.mes_flag = 1;
    // The statements carry this as quoted text with four upper-case hex digits, '0x020B', not as a
    // number.
    m.mes_softid = 0x020B;
    m.mes_rms = rms;
    // Both accelerometer statements put this value, 30.25, in their mes_realpeak column; the
    // ultrasound ones have a mes_peak column for it and write mes_realpeak separately as 31.5.
    m.mes_peak = 30.25f;
    m.mes_sensivity = 40;
    m.mes_filter = 2;
    // The accelerometer and acoustic statements carry this 38000 and the mixer value 1 as given.
    // The ultrasound statements carry 38460 and 2 in their place, whatever the record says here.
    m.mes_resonant = 38000;
    m.mes_mixer = 1;
    m.mes_datetime = at("2026-02-01 10:00:00");
    m.mes_senserial = 1234;
    m.mes_instserial = 5678;
    // Each expected statement has null in the mes_senlcdate column although the record holds a
    // date.
    m.mes_senlcdate = at("2025-01-01 00:00:00");
    m.mes_inslcdate = at("2025-06-01 00:00:00");
    // The record types differ in their members; a branch whose condition fails is discarded for
    // that type, so one template serves them all. mes_speed stands for its whole group: a type
    // that has it must also have mes_realpeak and mes_recordtime, or this does not compile.
    if constexpr (requires { m.mes_speed; }) {
        m.mes_realpeak = 31.5f;
        m.mes_recordtime = 10;
        m.mes_speed = 3.75f;
    }
    if constexpr (requires { m.mes_samplerate; })
        m.mes_samplerate = 256000;
    if constexpr (requires { m.mes_avgrpm; })
        m.mes_avgrpm = 1500;
    return m;
}

WaveFileRecord recording()
{
    WaveFileRecord w{};
    snprintf(w.wave_name, sizeof w.wave_name, "%s", "/home/recording7.wav");
    w.node_id = 7;
    // 256000 samples at 25600 per second make 10 seconds, the same as mes_recordtime in reading().
    // None of the recording's values appear in the expected statements, which concern the
    // measurement row only.
    w.sample_rate = 25600;
    w.noof_samples = 256000;
    w.bits_persample = 16;
    return w;
}

// One refused insert: how to provoke it, the code the create call must return, and the statement
// that must reach the error log.
struct RefusedWrite {
    const char* name;
    // The table that gets the refusing trigger. An empty name sets no trigger, for a case whose
    // value makes the statement fail by itself.
    const char* table;
    bool survey;  // a lubrication survey is on
    // Builds the record and calls the create function when the test runs, so at() is not called
    // while the static table is being set up.
    std::function<int(const char*)> write;
    int result;
    const char* logged;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RefusedWrite& c, std::ostream* os) { *os << c.name; }

// Adds the four lubrication values to an ordinary reading. They are all different, 3 to 6, so two
// swapped columns would show in the statement, where they follow mes_samplerate only if a survey
// is on.
UltraBasicMeasurement greased(float rms)
{
    UltraBasicMeasurement m = reading<UltraBasicMeasurement>(rms);
    m.mes_grease_id = 3;
    m.mes_greasegun_id = 4;
    m.mes_nb_grease_shot = 5;
    m.mes_lube_alarm_status = 6;
    return m;
}

// Number formats differ by table. The basic tables and the timed acoustic one write 12.5 as
// 12.500000, while the timed ultrasound and accelerometer ones write rms, peak and sensivity with
// three decimals, 12.500. The basic ultrasound table writes a NaN rms as null.
const RefusedWrite CASES[] = {
    {"UltrasoundBasic", "tbl_tran_measur_ultrabasic", false,
     [](const char* p) { return createUltraBasicMeasurement(reading<UltraBasicMeasurement>(12.5f), p); }, -2,
     "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
     "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
     "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values ( 7, 1, '0x020B', 12.500000, 30.250000, "
     "40.000000, 2, 38460, 2, '2026-02-01 10:00:00', 1234, 5678, null, '2025-06-01 00:00:00', 31.500000, 10, "
     "256000);"},
    {"UltrasoundBasicNotANumber", "tbl_tran_measur_ultrabasic", false,
     [](const char* p) { return createUltraBasicMeasurement(reading<UltraBasicMeasurement>(NAN), p); }, -2,
     "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
     "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
     "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values ( 7, 1, '0x020B', null, 30.250000, "
     "40.000000, 2, 38460, 2, '2026-02-01 10:00:00', 1234, 5678, null, '2025-06-01 00:00:00', 31.500000, 10, "
     "256000);"},
    {"UltrasoundBasicInALubricationSurvey", "tbl_tran_measur_ultrabasic", true,
     [](const char* p) { return createUltraBasicMeasurement(greased(12.5f), p); }, -2,
     "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
     "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
     "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate, mes_grease_id, mes_greasegun_id, "
     "mes_nb_grease_shot, mes_lube_alarm_status) values ( 7, 1, '0x020B', 12.500000, 30.250000, 40.000000, 2, "
     "38460, 2, '2026-02-01 10:00:00', 1234, 5678, null, '2025-06-01 00:00:00', 31.500000, 10, 256000, 3, 4, 5, "
     "6);"},
    {"AccelerometerBasic", "tbl_tran_measur_accelerobasic", false,
     [](const char* p) { return createAcceleroBasicMeasurement(reading<AcceleroBasicMeasurement>(12.5f), p); }, -2,
     "insert into tbl_tran_measur_accelerobasic (node_id, mes_flag, mes_softid, mes_rms, mes_realpeak, "
     "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
     "mes_senlcdate, mes_inslcdate, mes_speed, mes_recordtime, mes_samplerate) values ( 7, 1, '0x020B', "
     "12.500000, 30.250000, 40.000000, 2, 38000, 1, '2026-02-01 10:00:00', 1234, 5678, "
     "null,'2025-06-01 00:00:00',3.750000,10,256000);"},
    {"UltrasoundTimed", "tbl_tran_measur_ultraextended", false,
     [](const char* p) {
         // The trigger stands on the measurement table, so the one statement logged is the
         // measurement's. In it the first three readings have three decimals but mes_realpeak has
         // six, 31.500000.
         return MeasUltraExtended_createMeasurement(reading<UltraExtendedMeasurement>(12.5f), recording(), p);
     },
     -2,
     "insert into tbl_tran_measur_ultraextended (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
     "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
     "mes_inslcdate, mes_avgrpm, mes_realpeak, mes_recordtime) values ( 7, 1, '0x020B', 12.500, 30.250, 40.000, "
     "2, 38460, 2, '2026-02-01 10:00:00', 1234, 5678, null, '2025-06-01 00:00:00', 1500, 31.500000, 10);"},
    {"UltrasoundTimedNotANumber", "", false,
     [](const char* p) {
         // This table writes an infinite rms as the bare word inf. SQLite reads that as a column
         // name, finds no such column and rejects the statement, so no trigger is needed.
         return MeasUltraExtended_createMeasurement(reading<UltraExtendedMeasurement>(INFINITY), recording(), p);
     },
     -2,
     "insert into tbl_tran_measur_ultraextended (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
     "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
     "mes_inslcdate, mes_avgrpm, mes_realpeak, mes_recordtime) values ( 7, 1, '0x020B', inf, 30.250, 40.000, "
     "2, 38460, 2, '2026-02-01 10:00:00', 1234, 5678, null, '2025-06-01 00:00:00', 1500, 31.500000, 10);"},
    {"AccelerometerTimed", "tbl_tran_measur_acceleroextended", false,
     [](const char* p) {
         // The column order is this table's own: mes_recordtime comes before mes_speed, and the
         // speed has three decimals, 3.750, where the basic accelerometer table writes 3.750000.
         return MeasAcceleroExtended_createMeasurement(reading<AcceleroExtendedMeasurement>(12.5f), recording(), p);
     },
     -2,
     "insert into tbl_tran_measur_acceleroextended (node_id, mes_flag, mes_softid, mes_rms, mes_realpeak, "
     "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
     "mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_recordtime, mes_speed) values ( 7, 1, '0x020B', 12.500, "
     "30.250, 40.000, 2, 38000, 1, '2026-02-01 10:00:00', 1234, 5678, null, '2025-06-01 00:00:00', 1500, 10, "
     "3.750);"},
    {"AcousticTimed", "tbl_tran_measur_acousticextended", false,
     [](const char* p) {
         // The shortest of the statements: it ends with mes_avgrpm and has no record time, real
         // peak or speed.
         return MeasAcousticExtended_createMeasurement(reading<AcousticExtendedMeasurement>(12.5f), recording(), p);
     },
     -2,
     "insert into tbl_tran_measur_acousticextended (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
     "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
     "mes_senlcdate, mes_inslcdate, mes_avgrpm) values ( 7, 1, '0x020B', 12.500000, 30.250000, 40.000000, 2, "
     "38000, 1, '2026-02-01 10:00:00', 1234, 5678, null, '2025-06-01 00:00:00', 1500);"},
};

}  // namespace

// DbTest is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SignalTablesTest : public DbTest, public ::testing::WithParamInterface<RefusedWrite> {};

// The file refuses the row (a trigger aborts it, or the value is no
// number): the write fails and the error log gets the statement once.
TEST_P(SignalTablesTest, ARefusedWriteLogsItsStatement)
{
    const RefusedWrite& c = GetParam();
    // Set for each case, both on and off, because the flag decides whether the basic ultrasound
    // insert has the four lubrication columns.
    dbtest::survey_flag = c.survey ? 1 : 0;
    // The same moment as mes_inslcdate in reading(), and the one the statements show in that
    // column; if one of the two dates changes, the other and the expected texts must follow.
    dbtest::calibration_value = at("2025-06-01 00:00:00");
    // Tests the first character, so an empty table name skips the trigger. raise(abort) makes
    // SQLite undo the insert and report an error, which the create call turns into its result.
    if (*c.table)
        exec_sql(db,
                 std::string("create trigger refuse before insert on ") + c.table +
                     " begin select raise(abort, 'refused'); end;");
    EXPECT_EQ(c.write(db), c.result);
    // An assertion that ends the test, since reading element 0 of an empty log would be out of
    // bounds. It also catches a statement logged twice.
    ASSERT_EQ(dbtest::logged_errors.size(), 1u);
    EXPECT_EQ(dbtest::logged_errors[0], c.logged);
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Tables, SignalTablesTest, ::testing::ValuesIn(CASES),
                         [](const auto& param) { return std::string(param.param.name); });

namespace {

struct LoaderCase {
    const char* name;
    // Each entry is an SQL literal as it would stand in a query, so texts include their own single
    // quotes. The test relies on that first quote to tell text columns from the others.
    std::vector<std::string> row;  // a row the loader takes
    std::function<int(sqlite3_stmt*)> load;
    // The loader's lines for a value of a wrong class in each column, in
    // column order, then for a date text that does not parse, then for a
    // row one column short.
    std::vector<std::string> refusals;
};

void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

// Hides the record type, which is deduced from the function pointer, so that loaders for different
// records fit one table. The record is new for each call and dropped afterwards; only the result
// code and the printed lines are looked at.
template <typename R>
std::function<int(sqlite3_stmt*)> loader(int (*load)(sqlite3_stmt*, R*))
{
    return [load](sqlite3_stmt* s) {
        R m{};
        return load(s, &m);
    };
}

// The inner quotes make this an SQL text literal. It fills columns 11, 14 and 15 of each row
// below.
const char* const WHEN = "'2026-02-01 10:00:00'";

// Each case needs as many refusal texts as its row has columns, plus two: 20 for the 18-column
// loaders and 18 for the acoustic one with 16. The basic accelerometer loader takes its two serial
// columns, 12 and 13, as floating-point values, the other loaders as integers. The last columns
// also differ in order: the timed ultrasound row ends with a float and an integer, the timed
// accelerometer row with an integer and a float.
const LoaderCase LOADERS[] = {
    {"AccelerometerBasic",
     {"1", "7", "1", "'0x0205'", "1.5", "2.5", "3.5", "2", "38000", "1", WHEN, "12.0", "13.0", WHEN, WHEN, "4.5", "10",
      "256000"},
     loader(loadAcceleroBasicMeasFromRow),
     {"loadAcceleroBasicMeasFromRow: 1st column type isn't INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 2nd column type isn't INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 3rd column type isn't INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 4th column type isn't TEXT! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 5th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 6th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 7th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 8th column type isn't INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 9th column type isn't INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 10th column type isn't INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 11rd column type isn't STRING but type 1! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 12th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 13th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 14th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 15th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 16th column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 17th column type isn't INTEGER! Cannot parse correctly.\n",
      "loadAcceleroBasicMeasFromRow: 18th column type isn't INTEGER! Cannot parse correctly.\n",
      "convertStringToTimestamp: could not parse date string 2019-03-04\nloadAcceleroBasicMeasFromRow: 11th colunm "
      "could not parse date string 2019-03-04\n",
      "loadAcceleroBasicMeasFromRow: Number of columns in node record should be >= 18 and not 17! Cannot parse "
      "correctly.\n"}},
    {"UltrasoundTimed",
     {"1", "7", "1", "'0x0205'", "1.5", "2.5", "3.5", "2", "38000", "1", WHEN, "12", "13", WHEN, WHEN, "1500", "4.5",
      "10"},
     loader(MeasUltraExtended_LoadMeasFromRow),
     {"MeasUltraExtended_LoadMeasFromRow: 1st column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 2nd column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 3rd column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 4th column type isn't SQLITE_TEXT! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 5th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 6th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 7th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 8th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 9th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 10th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 11rd column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 12th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 13th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 14th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 15th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 16th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 17th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasUltraExtended_LoadMeasFromRow: 18th column type isn't INTEGER! Cannot parse correctly.\n",
      "convertStringToTimestamp: could not parse date string 2019-03-04\nMeasUltraExtended_LoadMeasFromRow: could not "
      "parse date string 2019-03-04\n",
      "MeasUltraExtended_LoadMeasFromRow: Number of columns in node record should be >= 18 and not 17! Cannot parse "
      "correctly.\n"}},
    {"AccelerometerTimed",
     {"1", "7", "1", "'0x0205'", "1.5", "2.5", "3.5", "2", "38000", "1", WHEN, "12", "13", WHEN, WHEN, "1500", "10",
      "4.5"},
     loader(MeasAcceleroExtended_LoadMeasFromRow),
     {"MeasAcceleroExtended_LoadMeasFromRow: 1st column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 2nd column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 3rd column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 4th column type isn't SQLITE_TEXT! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 5th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 6th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 7th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 8th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 9th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 10th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 11rd column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 12th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 13th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 14th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 15th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 16th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 17th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcceleroExtended_LoadMeasFromRow: 18th column type isn't FLOAT! Cannot parse correctly.\n",
      "convertStringToTimestamp: could not parse date string 2019-03-04\nMeasAcceleroExtended_LoadMeasFromRow: could "
      "not parse date string 2019-03-04\n",
      "MeasAcceleroExtended_LoadMeasFromRow: Number of columns in node record should be >= 18 and not 17! Cannot parse "
      "correctly.\n"}},
    {"AcousticTimed",
     {"1", "7", "1", "'0x0205'", "1.5", "2.5", "3.5", "2", "38000", "1", WHEN, "12", "13", WHEN, WHEN, "1500"},
     loader(MeasAcousticExtended_LoadMeasFromRow),
     {"MeasAcousticExtended_LoadMeasFromRow: 1st column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 2nd column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 3rd column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 4th column type isn't SQLITE_TEXT! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 5th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 6th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 7th column type isn't FLOAT! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 8th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 9th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 10th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 11rd column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 12th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 13th column type isn't INTEGER! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 14th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 15th column type isn't STRING but type 1! Cannot parse correctly.\n",
      "MeasAcousticExtended_LoadMeasFromRow: 16th column type isn't INTEGER! Cannot parse correctly.\n",
      "convertStringToTimestamp: could not parse date string 2019-03-04\nMeasAcousticExtended_LoadMeasFromRow: could "
      "not parse date string 2019-03-04\n",
      "MeasAcousticExtended_LoadMeasFromRow: Number of columns in node record should be 16 and not 15! Cannot parse "
      "correctly.\n"}},
};

}  // namespace

// Feeds a loader rows that are in no table: the values become a plain select, so a test can give a
// column a class that the real table's declaration might convert.
class SignalLoaderTest : public DbTest, public ::testing::WithParamInterface<LoaderCase> {
protected:
    // The loader's result on a row of these values, and what it printed.
    int load(const std::vector<std::string>& values, std::string* out)
    {
        // Gives, for example, "select 1, 7, 1, '0x0205', 1.5". Literals selected this way keep
        // their own storage class, because no column affinity applies.
        std::string sql = "select ";
        for (size_t i = 0; i < values.size(); ++i)
            sql += (i ? ", " : "") + values[i];
        DbStatement st;
        EXPECT_EQ(st.prepare(sharedDbHandle, sql.c_str()), SQLITE_OK) << sql;
        // The loader reads the columns of the current row, so the statement has to be stepped to a
        // row before the loader gets it.
        EXPECT_EQ(sqlite3_step(st.stmt), SQLITE_ROW);
        // Capture begins only now and ends right after the loader, so the text holds what was
        // printed during that one call.
        testing::internal::CaptureStdout();
        int rc = GetParam().load(st.stmt);
        *out = testing::internal::GetCapturedStdout();
        return rc;
    }
};

// A text column gets a number, every other one a text: the row is refused
// with the loader's own line naming the column.
TEST_P(SignalLoaderTest, ARowOfAWrongClassIsRefusedWithTheLinesOfTheTable)
{
    const LoaderCase& c = GetParam();
    std::string out;
    // The unchanged row must load silently first; only then can the refusals below be put down to
    // the one thing changed in each.
    EXPECT_EQ(load(c.row, &out), 0);
    EXPECT_EQ(out, "");
    std::vector<std::string> got;
    for (size_t col = 0; col < c.row.size(); ++col) {
        // A fresh copy for each column keeps the rest of the row valid, so the message must name
        // this column and no other.
        std::vector<std::string> values = c.row;
        // '0x0205' becomes 5, while 38000 becomes 'x'. The 5 is why the date columns' messages say
        // type 1, SQLite's code for an integer.
        values[col] = values[col][0] == '\'' ? "5" : "'x'";
        // The column shown on failure counts from 0, the loaders' messages from 1: col 3 belongs
        // to the "4th column" line.
        EXPECT_EQ(load(values, &out), -1) << col;
        got.push_back(out);
    }
    std::vector<std::string> bad_date = c.row;
    // Index 10 is the 11th column, a date in all four rows. The new value is still text, so it
    // passes the class check and fails only in parsing, for want of a time of day; the converter
    // and the loader then each print a line.
    bad_date[10] = "'2019-03-04'";
    EXPECT_EQ(load(bad_date, &out), -1);
    got.push_back(out);
    // Drops the last value, leaving 17 columns or, for the acoustic loader, 15, the numbers quoted
    // in the final messages.
    std::vector<std::string> short_row(c.row.begin(), c.row.end() - 1);
    EXPECT_EQ(load(short_row, &out), -1);
    got.push_back(out);
    // Compares the whole list at once, so the texts in LOADERS must keep the order used here: the
    // columns, then the date, then the short row.
    EXPECT_EQ(got, c.refusals);
}

// Runs the test once for each loader, named after its case, so a failure tells which loader's
// messages differ.
INSTANTIATE_TEST_SUITE_P(Tables, SignalLoaderTest, ::testing::ValuesIn(LOADERS),
                         [](const auto& param) { return std::string(param.param.name); });
