// humiditybasic.cpp: the humidity measurement table.
#include "db/humiditybasic.h"

namespace {

// Describes the humidity table as constant data, from which BASIC_TABLE_DEFINITIONS makes the
// functions that load, count, print, insert and delete. LOAD ties a column position to a record
// field, INSERT ties a column name to one, and PRINT gives the labels of a printed record. All
// three must agree on the fields, because the record is the general one: the dry temperature
// travels in Rms and the relative humidity in Peak.
int humiditybasic_verbose = 0;

// Positions count from 0 and the ordinals in messages from 1, so position 6 is reported as the
// 7th. Senlcdate is read as nullable because the insert writes NULL there, whereas Inslcdate gets
// the calibration date and is read as a plain time.
constexpr BasicColumn LOAD[] = {
    {0, ColumnRead::Int, BasicField::Id, "1st", nullptr},
    {1, ColumnRead::Int, BasicField::Node, "2nd", nullptr},
    {2, ColumnRead::Flag, BasicField::Flag, "3rd", nullptr},
    {3, ColumnRead::Softid, BasicField::Softid, "4th", nullptr},
    {4, ColumnRead::Real, BasicField::Rms, "5th", "rms"},
    {5, ColumnRead::Real, BasicField::Peak, "6th", "relative humidity"},
    {6, ColumnRead::Time, BasicField::Datetime, "7th", "%s: 7th column could not parse date string %s\n"},
    {7, ColumnRead::Serial, BasicField::Senserial, "8th", "sensor serial"},
    {8, ColumnRead::Serial, BasicField::Instserial, "9th", "instrument serial"},
    {9, ColumnRead::TimeNullable, BasicField::Senlcdate, "10th", nullptr},
    {10, ColumnRead::Time, BasicField::Inslcdate, "11th", nullptr},
};
// The dry temperature is the record's mes_rms, the relative humidity its
// mes_peak.
constexpr InsertColumn INSERT[] = {
    {"node_id", InsertValue::Int, BasicField::Node},
    {"mes_flag", InsertValue::Int, BasicField::Flag},
    {"mes_softid", InsertValue::Softid, BasicField::Softid},
    {"mes_dry", InsertValue::Real, BasicField::Rms},
    {"mes_relativehumidity", InsertValue::Real, BasicField::Peak},
    {"mes_datetime", InsertValue::Time, BasicField::Datetime},
    {"mes_senserial", InsertValue::Int, BasicField::Senserial},
    {"mes_instserial", InsertValue::Int, BasicField::Instserial},
    {"mes_senlcdate", InsertValue::Null, BasicField::Senlcdate},
    {"mes_inslcdate", InsertValue::Calibration, BasicField::Inslcdate},
};
// The labels are those of the general record: "rms" shows the dry temperature and "peak" the
// relative humidity.
constexpr PrintLine PRINT[] = {
    {"ID", BasicField::Id},     {"nodeID", BasicField::Node},       {"rms", BasicField::Rms},
    {"peak", BasicField::Peak}, {"datetime", BasicField::Datetime},
};
// The 11 is the column count of a row and must stay equal to the number of LOAD entries.
constexpr BasicTable TABLE{{"tbl_tran_measur_humiditybasic", true, &humiditybasic_verbose},
                           11,
                           LOAD,
                           {},
                           INSERT,
                           {},
                           " \t( ",
                           false,
                           PRINT,
                           "CREATE TABLE tbl_tran_measur_humiditybasic ( mes_id INTEGER PRIMARY KEY, node_id int, "
                           "mes_flag integer, mes_softid varchar(20), mes_dry float,mes_relativehumidity "
                           "float,mes_sensivity float,mes_filter int,mes_resonant int,mes_mixer int,mes_datetime "
                           "datetime,mes_senserial FLOAT,mes_instserial FLOAT,mes_senlcdate datetime,mes_inslcdate "
                           "datetime);"};

}  // namespace

// The macro takes the names by position, in the same order as BASIC_TABLE_DECLARATIONS in the
// header. Moving a name in one list alone would declare it for one operation and define it for
// another.
BASIC_TABLE_DEFINITIONS(TABLE, HumidityMeasurement, loadHumidityMeasFromRow, scanHumidityMeasTree,
                        scanHumidityMeasTreeYoungerThenDate, getHumidityMeasFromTree, getHumidityMeasListOfNode,
                        getHumidityMeasurement, MeasHumidity_GetTotal, MeasHumidity_RemoveFromTree,
                        printHumidityMeasurement, createHumidityMeasurement, createHumidityMeasTable)
