// kinds.cpp: the table of measurement kinds.
#include "store/kinds.h"

#include "db/accelerobasic.h"
#include "db/acceleroextended.h"
#include "db/database.h"
#include "db/humiditybasic.h"
#include "db/node.h"
#include "db/tanktest.h"

#include <cmath>

namespace {

// The records on hand.
uint32_t basic_softid() { return current_meas.mes_softid; }
// current_meas serves the ultrasound, humidity, accelerometer and both Qvk kinds, so these two
// readers recur in the table. They are functions rather than stored values because the record
// changes with each measurement.
time_t basic_time() { return current_meas.mes_datetime; }
// Both extended kinds, USExtended and AcceleroExtended, read this one record.
uint32_t extended_softid() { return current_ext_meas.mes_softid; }
time_t extended_time() { return current_ext_meas.mes_datetime; }
// Temperature, speed and mass flow each have a record of their own, so their readers appear in one
// table row apiece.
uint32_t temp_softid() { return current_temp_meas.mes_softid; }
time_t temp_time() { return current_temp_meas.mes_datetime; }
uint32_t rpm_softid() { return current_rpm_meas.mes_softid; }
time_t rpm_time() { return current_rpm_meas.mes_datetime; }
uint32_t massflow_softid() { return current_massflow_meas.mes_softid; }
time_t massflow_time() { return current_massflow_meas.mes_datetime; }

// The writes of the record on hand.
template <int (*Create)(UltraBasicMeasurement, const char*)>
int insert_basic(int64_t node_id)
{
    // Written into the shared record before the call, because Create takes its argument by value
    // and would miss a later change. The id stays in the record even when Create fails.
    current_meas.node_id = node_id;
    return Create(current_meas, activeDbPath);
}
// The create function is a template argument, so every instance has the plain signature
// int(int64_t) that the table's insert field needs. A new extended kind only has to name its own
// create function.
template <int (*Create)(UltraExtendedMeasurement, WaveFileRecord, const char*)>
int insert_extended(int64_t node_id)
{
    current_ext_meas.node_id = node_id;
    // The measurement and its wave file are handed over together and must carry the same node id;
    // setting just one would file the two under different points.
    current_wave.node_id = node_id;
    return Create(current_ext_meas, current_wave, activeDbPath);
}
// R comes first because the types of the two later arguments depend on it. The member pointer
// picks the field of measurement_on_hand, so a record type without a wave file needs only a table
// row, not another function.
template <typename R, R MeasurementOnHand::*Record, int (*Create)(R, const char*)>
int insert_single(int64_t node_id)
{
    // A reference, so that the node id lands in measurement_on_hand itself; a copy would leave the
    // record on hand with its old id.
    R& record = measurement_on_hand.*Record;
    record.node_id = node_id;
    return Create(record, activeDbPath);
}

// The alarm quantities.
AlarmQuantities ultrasound_values()
{
    const auto& m = current_meas;
    // The levels are in decibels, so each is turned back into a ratio before dividing. A real peak
    // of 26 over an rms of 20 gives about 19.95 / 10, a crest of roughly 2. An rms of 0 dB makes
    // the divisor 1, not 0, which is why no zero check is needed here.
    float crest = static_cast<float>(std::pow(10.0, static_cast<double>(m.mes_realpeak) / 20.0) /
                                     std::pow(10.0, static_cast<double>(m.mes_rms) / 20.0));
    return {.rms = m.mes_rms, .peak = m.mes_peak, .crest = crest, .realpeak = m.mes_realpeak};
}
// For kinds with a single value: it travels as rms, and the other quantities keep their defaults.
AlarmQuantities reading(float value) { return {.rms = value}; }
AlarmQuantities temp_values() { return reading(current_temp_meas.mes_rms); }
AlarmQuantities rpm_values() { return reading(current_rpm_meas.mes_rms); }
AlarmQuantities massflow_values() { return reading(current_massflow_meas.mes_rms); }
// The relative humidity is the point's value; the dry temperature goes
// beside it, so that an alarm on the dry temperature compares the
// temperature and one on the humidity the humidity.
AlarmQuantities humidity_values() { return {.rms = current_meas.mes_peak, .peak = current_meas.mes_rms}; }
AlarmQuantities accelerometer_values()
{
    const auto& m = current_meas;
    // These values are divided directly, without the decibel step of ultrasound_values: a real
    // peak of 6 over an rms of 2 gives 3. A zero rms, as from a sensor at rest, yields a crest of
    // 0 instead of a division by zero.
    float crest = m.mes_rms != 0.0f ? m.mes_realpeak / m.mes_rms : 0.0f;
    // The one kind that fills in speed; the other value functions leave it at its default.
    return {.rms = m.mes_rms, .peak = m.mes_peak, .crest = crest, .realpeak = m.mes_realpeak, .speed = m.mes_speed};
}

// A format with one %s. The refusal lines in the table, the QvkTest one included, all share that
// shape, and a new one must keep it because they are reached through the same field.
constexpr const char* NOT_CORRECT = "%s: EndPoint is not correct softid!\n";
constexpr const char* NOT_CORRECT_EXTENDED = "%s: EndPoint is not correct extended softid!\n";
// Shared by every row except the two extended kinds, which carry their own texts. Unlike the
// refusal lines it has no placeholder.
constexpr const char* INSERT_FAILED = "insert query failed.";

// Fields left out are false or none.
constexpr MeasurementKind kinds[] = {
    {.type = USBasic,
     .softid = basic_softid,
     .datetime = basic_time,
     .insert = insert_basic<createUltraBasicMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = SensorUSMenu,
     .lubrication = true,
     .marks_alarm = true,
     .popup_refusal = true,
     .refusal_line = NOT_CORRECT,
     .alarm_values = ultrasound_values,
     .survey_step = true,
     .creates_point = true},
    {.type = USExtended,
     .softid = extended_softid,
     .datetime = extended_time,
     .insert = insert_extended<MeasUltraExtended_createMeasurement>,
     .insert_failure_line = "insert ultraextented query failed.",
     .return_menu = SensorUSMenu,
     .refusal_line = NOT_CORRECT_EXTENDED,
     .survey_step = true,
     .basic = USBasic},
    {.type = InternalTemp,
     .softid = temp_softid,
     .datetime = temp_time,
     .insert = insert_single<TempMeasurement, &MeasurementOnHand::temp_meas, createTempMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = TempMenu,
     .refusal_line = NOT_CORRECT,
     .alarm_values = temp_values,
     .survey_step = true},
    {.type = InternalRpm,
     .softid = rpm_softid,
     .datetime = rpm_time,
     .insert = insert_single<RpmMeasurement, &MeasurementOnHand::rpm_meas, createRpmMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = RpmMenu,
     .refusal_line = NOT_CORRECT,
     .alarm_values = rpm_values,
     .survey_step = true},
    {.type = Externalmassflow,
     .softid = massflow_softid,
     .datetime = massflow_time,
     .insert = insert_single<MassflowMeasurement, &MeasurementOnHand::massflow_meas, createmassflowMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = MassFlowMenu,
     .refusal_line = NOT_CORRECT,
     .alarm_values = massflow_values,
     .survey_step = true},
    {.type = ExtHumidity,
     .softid = basic_softid,
     .datetime = basic_time,
     .insert = insert_basic<createHumidityMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = HumidityMenu,
     .refusal_line = NOT_CORRECT,
     .alarm_values = humidity_values,
     .survey_step = true},
    {.type = Accelero,
     .softid = basic_softid,
     .datetime = basic_time,
     .insert = insert_basic<createAcceleroBasicMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = SensorAccelMenu,
     .refusal_line = NOT_CORRECT,
     .alarm_values = accelerometer_values,
     .survey_step = true,
     .creates_point = true},
    {.type = AcceleroExtended,
     .softid = extended_softid,
     .datetime = extended_time,
     .insert = insert_extended<MeasAcceleroExtended_createMeasurement>,
     .insert_failure_line = "insert AcceleroExtended query failed.",
     .return_menu = SensorAccelMenu,
     .refusal_line = NOT_CORRECT_EXTENDED,
     .survey_step = true,
     .basic = Accelero},
    {.type = QvkBasic,
     .softid = basic_softid,
     .datetime = basic_time,
     .insert = insert_basic<createQvkBasicMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = SensorUSMenu,
     .return_in_survey = true,
     .popup_refusal = true,
     .refusal_line = NOT_CORRECT,
     .alarm_values = ultrasound_values,
     .survey_step = true,
     .tank_node_key = QvkBasicNode,
     .no_tank_node_line = "ERROR: %s QvkBasic\n",
     .wrong_tank_node_line = "ERROR: %s bad type for qvk basic\n"},
    {.type = QvkTest,
     .softid = basic_softid,
     .datetime = basic_time,
     .insert = insert_basic<createQvkTestMeasurement>,
     .insert_failure_line = INSERT_FAILED,
     .return_menu = SensorUSMenu,
     .return_in_survey = true,
     .popup_refusal = true,
     .refusal_line = "%s: QvkInterval => EndPoint is not correct softid!\n",
     .tank_node_key = QvkIntervalNode,
     .no_tank_node_line = "ERROR: %s QvkInterval\n",
     .wrong_tank_node_line = "ERROR: %s bad type for qvk Interval\n",
     .raises_probe_code = true},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// frees nothing. Callers must test for null before using a field, as softid_on_hand and
// InsertEP2nodetree do.
const MeasurementKind* measurement_kind(MeasurementType type)
{
    // The first match wins, so a second row for the same type would never be reached. The search
    // goes by type, which leaves the order of the rows free.
    for (const MeasurementKind& k : kinds)
        if (k.type == type)
            return &k;
    return nullptr;
}
