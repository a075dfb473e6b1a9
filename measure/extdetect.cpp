// extdetect.cpp: the external detection on sockets 2 and 3.
#include "measure/extdetect.h"

#include "board/board.h"
#include "core/event.h"
#include "core/process.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/analogcontrol.h"
#include "gui/gui.h"
#include "gui/popup.h"
#include "state/briselstate.h"
#include "measure/extsensor_id.h"
#include "state/sensor_models.h"
#include "measure/sensorus.h"
#include "state/surveystate.h"

#include "design_ids.h"

#include <cstdio>

// Runs a repeating cycle that measures the resistor of each external socket, turns the class found
// into a type, a name and an active flag in the socket's channel record, and then calls the
// display hook. A memory for each socket keeps the previous class and active flag, so that a
// change is acted on once. The plan functions choose a screen from those records and return it for
// the caller to open. Preparing a redirect and waiting for an allowed sensor both leave the cycle
// stopped, so ExternalDetection_Start has to be called to resume it.
ExtDetectState extdetect{};
// These four names refer into extdetect itself. They survive extdetect_reset because it assigns to
// the object in place.
uint32_t& old_sensor2_active = extdetect.socket[socket_index(2)].old_active;
uint32_t& old_sensor3_active = extdetect.socket[socket_index(3)].old_active;
uint8_t& old_sensor2_class = extdetect.socket[socket_index(2)].old_class;
uint8_t& old_sensor3_class = extdetect.socket[socket_index(3)].old_class;
// 1 stands for the internal measurement, 2 and 3 for the sockets.
uint32_t external_sensor_channel = 1;
// May stay null: the cycle then measures without updating a display.
void (*extdetect_display_status)() = nullptr;
// While this is null, ExternalDetection_HatchChannelCheck returns 0 without a popup.
int (*extdetect_hatch_channel_changed)() = nullptr;

namespace {

constexpr int IDENTIFY_TRIES = 4;
constexpr uint64_t PULLDOWN_SETTLE_US = 5000;
constexpr uint64_t ACCELEROMETER_SETTLE_US = 5000;
constexpr int32_t ACCELEROMETER_TYPE = type_id(SensorTypeId::Kolvat5);  // 0x80

// The wait for an allowed sensor.
constexpr uint64_t WAIT_PASS_US = 10000;
constexpr uint64_t WAIT_CYCLE_US = EXTDETECT_PERIOD_MS * 1000;
// EVENT_DETECTION is left out of the mask because the wait loop measures the sockets itself,
// without the display hook.
constexpr uint32_t WAIT_SLOTS =
    1u << EVENT_STATUS_LINE | 1u << EVENT_POWER_DOWN | 1u << EVENT_UPTIME | 1u << EVENT_BATTERY_EMPTY;
constexpr uint32_t NO_KEY = 0xFFFFFFFFu;  // never a key code: every key read is dropped

// Pictures and glyphs.
constexpr int HATCH_STEP_CHECKED_ABOVE = 1;
constexpr int16_t STATUS_FONT = 1;
constexpr int16_t BAR_FONT = 1;
// The bar's two rows of marks (the internal sensor, the sockets) and their boxes.
constexpr int16_t BAR_X1 = 0, BAR_Y1 = 10, BAR_X2 = 14, BAR_SOCKETS_Y1 = 18, BAR_SOCKETS_X2 = 10, BAR_Y2 = 25;
constexpr int16_t SERVER_MARK_FONT = 23;
constexpr uint8_t SERVER_MARK_GLYPH = 48;
constexpr uint16_t NAME_FONT = 3;
constexpr uint16_t NAME_SMALL_FONT = 2;
// The status line's date, time and battery gauge take the 42 columns at the
// right of the top row (86 to 127); the sensor's name has the columns left
// of them and one blank column.
constexpr uint16_t NAME_ROOM = 85;

// Menus the status display knows.
constexpr int MENU_INTERNAL_TEMPERATURE = 7, MENU_SPEED = 8, MENU_SENSOR_INFO = 14, MENU_ULTRASOUND = 31,
              MENU_EXTERNAL_TEMPERATURE = 39, MENU_SONAR = 51, MENU_NO_SENSOR = 55, MENU_ACCELEROMETER = 58,
              MENU_MASS_FLOW = 60;
// The screens a sensor plugged in takes the instrument from: the
// accelerometer's too, which runs the detection as every measurement
// screen does.
constexpr int measurement_menus[] = {MENU_INTERNAL_TEMPERATURE, MENU_SPEED,    MENU_ULTRASOUND,
                                     MENU_EXTERNAL_TEMPERATURE, MENU_SONAR,    MENU_NO_SENSOR,
                                     MENU_ACCELEROMETER,        MENU_MASS_FLOW};

constexpr const char* REDIRECT = "ExternalDetection_RedirectMenuChannel";

// ---- Names and codes ----------------------------------------------------------
struct ClassProperties {
    uint8_t letter;
    SensorTypeId type;
    const char* name;
    uint32_t softid;
};
// Searched by class letter; the type found is written into the record, since a resistor tells the
// class and nothing more.
constexpr ClassProperties class_properties[] = {
    {SENSOR_CLASS_NONE, SensorTypeId::None, "Unknown class", 0x0000},
    {SENSOR_CLASS_SONVEK54, SensorTypeId::Sonvek54, "Sonvek54", 0x0203},
    {SENSOR_CLASS_SONVEK53, SensorTypeId::Sonvek53, "Sonvek53", 0x0202},
    {SENSOR_CLASS_SONVEK55, SensorTypeId::Sonvek55, "Sonvek55", 0x0204},
    {SENSOR_CLASS_SONVEK56, SensorTypeId::Sonvek56, "Sonvek56", 0x0205},
    {SENSOR_CLASS_SONVEK52, SensorTypeId::Sonvek52, "Sonvek52", 0x0201},
    {SENSOR_CLASS_SONAR, SensorTypeId::Sonar, "Sonar sensor", 0x0D01},
    {SENSOR_CLASS_SONVEK57, SensorTypeId::Sonvek57, "Sonvek57", 0x0206},
    {SENSOR_CLASS_TRIGGER, SensorTypeId::Zintar5, "Zintar5", 0x0D02},
    {SENSOR_CLASS_BLACK_PROBE, SensorTypeId::Dweln73, "Dweln53", 0x0212},
    {SENSOR_CLASS_RED_PROBE, SensorTypeId::Dweln78, "Dweln58", 0x0213},
};
constexpr ClassProperties unknown_class = {0, SensorTypeId::None, "Unknown class", 0x0123};

struct TypeProperties {
    SensorTypeId type;
    const char* name;
    uint32_t softid;
};
// Searched by the type already in the record, so a match supplies just the name and softid.
constexpr TypeProperties smart_properties[] = {
    {SensorTypeId::ThermocoupleIf, "Thermocouple IF", 0x0901},
    {SensorTypeId::SoundLevel, "dBA sensor", 0x0601},
    {SensorTypeId::ContactProbe, "Contact Probe Gorvel4", 0x0209},
    {SensorTypeId::Tivmar5K20, "Tivmar5K20", 0x020C},
    {SensorTypeId::Tivmar5W, "Tivmar5W", 0x020D},
    {SensorTypeId::Tivmar5K40, "Tivmar5K40", 0x020E},
    {SensorTypeId::Tivmar5K60, "Tivmar5K60", 0x020F},
    {SensorTypeId::Tivmar5KX, "Tivmar5KX", 0x0210},
    {SensorTypeId::Humidity, "Humidity", 0x0B01},
    {SensorTypeId::Kembli5, "Kembli5", 0x0208},
    {SensorTypeId::Orvask5, "Orvask5", 0x020B},
    {SensorTypeId::Orvask7, "Orvask7", 0x0211},
    {SensorTypeId::Kembli7, "Kembli7", 0x0220},
    {SensorTypeId::Tivmar7K20, "Tivmar7K20", 0x0214},
    {SensorTypeId::Tivmar7W, "Tivmar7W", 0x0221},
    {SensorTypeId::Tivmar7K40, "Tivmar7K40", 0x0215},
    {SensorTypeId::Tivmar7K60, "Tivmar7K60", 0x0216},
    {SensorTypeId::Tivmar7KX, "Tivmar7KX", 0x0217},
    {SensorTypeId::Unctor5, "Unctor5", 0x0222},
    {SensorTypeId::Prevna7, "Prevna7", 0x0000},
    {SensorTypeId::Dweln73, "Dweln73", 0x0212},
    {SensorTypeId::Dweln78, "Dweln78", 0x0213},
};
constexpr TypeProperties unknown_smart = {SensorTypeId::None, "Unknown smart type", 0x0321};

// Mass flow: the model by the range type read from the sensor.
struct MassFlowModel {
    uint32_t range_type;
    const char* name;
    uint32_t softid;
};
constexpr MassFlowModel massflow_models[] = {
    {1, "Flenvo5Qal3", 0x0A01},
    {2, "Flenvo5Qir4", 0x0A04},
    {3, "Flenvo5Qir6", 0x0A05},
    {7, "Flenvo5Qal5", 0x0A02},
};
// Taken when the range cannot be read or is not in the table, for instance range 4.
constexpr MassFlowModel massflow_default = {0, "Flenvo5", 0x0A02};

// Accelerometers: the type stays as it is.
struct AccelModel {
    SensorTypeId type;
    uint32_t softid;
};
constexpr AccelModel accel_models[] = {
    {SensorTypeId::Accelerometer41, 0x0C01},
    {SensorTypeId::Accelerometer49, 0x0C01},
    {SensorTypeId::Kolvat5, 0x0C01},
    {SensorTypeId::Accelerometer50, 0x0C02},
};
constexpr const char* ACCEL_NAME = "Tesmo1";
constexpr const char* ACCEL_UNKNOWN_NAME = "Unknown accelero type";
constexpr uint32_t ACCEL_UNKNOWN_SOFTID = 0x0C21;

// ---- Allowed sensors ----------------------------------------------------------
constexpr SensorTypeId allowed_socket2[] = {
    SensorTypeId::Sonvek54,   SensorTypeId::Sonvek53,   SensorTypeId::Sonvek55,   SensorTypeId::Sonvek56,
    SensorTypeId::Sonvek52,   SensorTypeId::MassFlow,   SensorTypeId::Sonvek57,   SensorTypeId::ThermocoupleIf,
    SensorTypeId::SoundLevel, SensorTypeId::Type23,     SensorTypeId::Tivmar5K20, SensorTypeId::Tivmar5W,
    SensorTypeId::Tivmar5K40, SensorTypeId::Tivmar5K60, SensorTypeId::Tivmar5KX,  SensorTypeId::Humidity,
    SensorTypeId::Kembli5,    SensorTypeId::Type34,     SensorTypeId::Sonar,      SensorTypeId::Orvask5,
    SensorTypeId::Orvask7,    SensorTypeId::Kembli7,    SensorTypeId::Tivmar7K20, SensorTypeId::Tivmar7W,
    SensorTypeId::Tivmar7K40, SensorTypeId::Tivmar7K60, SensorTypeId::Tivmar7KX,  SensorTypeId::Unctor5,
    SensorTypeId::Prevna7,    SensorTypeId::Dweln73,
};
// Sonvek57 and Humidity are the two types allowed on both sockets; another type on this list is
// refused on socket 2.
constexpr SensorTypeId allowed_socket3[] = {
    SensorTypeId::Sonvek57,        SensorTypeId::ContactProbe,    SensorTypeId::Humidity,
    SensorTypeId::Accelerometer41, SensorTypeId::Accelerometer49, SensorTypeId::Accelerometer50,
    SensorTypeId::Zintar5,         SensorTypeId::Kolvat5,         SensorTypeId::Dweln78,
};

// ---- Screens by type ----------------------------------------------------------
struct ScreenByType {
    SensorTypeId type;
    ExternalScreen socket2, socket3;
};
constexpr SensorTypeId TYPE_1 = static_cast<SensorTypeId>(1);  // an id no detection gives
// Searched from the top by type, after which the channel picks the column. A type without a row
// sends ExternalDetection_RedirectPlan to the internal measurement, so a new sensor type needs a
// row here as well as an entry in the allowed list of its socket.
constexpr ScreenByType screens_by_type[] = {
    {TYPE_1, ExternalScreen::UltrasoundPrepared, ExternalScreen::UnknownSensorNotice},
    {SensorTypeId::Orvask5, ExternalScreen::UltrasoundPrepared, ExternalScreen::UnknownSensorNotice},
    {SensorTypeId::Sonvek54, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Sonvek53, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Sonvek55, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Sonvek56, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Sonvek52, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Sonvek57, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar5K20, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar5W, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar5K40, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar5K60, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar5KX, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Kembli5, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Orvask7, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Kembli7, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar7K20, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar7W, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar7K40, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar7K60, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Tivmar7KX, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Unctor5, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Prevna7, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Dweln73, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::Dweln78, ExternalScreen::UltrasoundPrepared, ExternalScreen::Ultrasound},
    {SensorTypeId::MassFlow, ExternalScreen::MassFlow, ExternalScreen::MassFlow},
    {SensorTypeId::ThermocoupleIf, ExternalScreen::UnknownSensorNotice, ExternalScreen::UnknownSensorNotice},
    {SensorTypeId::SoundLevel, ExternalScreen::UnknownSensorNotice, ExternalScreen::UnknownSensorNotice},
    {SensorTypeId::Type23, ExternalScreen::UnknownSensorNotice, ExternalScreen::UnknownSensorNotice},
    {SensorTypeId::ContactProbe, ExternalScreen::Ultrasound, ExternalScreen::Ultrasound},
    {SensorTypeId::Humidity, ExternalScreen::Humidity, ExternalScreen::Humidity},
    {SensorTypeId::Sonar, ExternalScreen::Sonar, ExternalScreen::Sonar},
    {SensorTypeId::Accelerometer41, ExternalScreen::Ultrasound, ExternalScreen::Accelerometer},
    {SensorTypeId::Accelerometer49, ExternalScreen::Ultrasound, ExternalScreen::Accelerometer},
    {SensorTypeId::Accelerometer50, ExternalScreen::Ultrasound, ExternalScreen::Accelerometer},
    {SensorTypeId::Kolvat5, ExternalScreen::Ultrasound, ExternalScreen::Accelerometer},
    {SensorTypeId::Zintar5, ExternalScreen::Trigger, ExternalScreen::Trigger},
};

// ---- Helpers ------------------------------------------------------------------
bool lubrication() { return hasDeviceVariant(DeviceVariant::LubricationInstrument); }
bool internal_sensor() { return !hasDeviceVariant(DeviceVariant::NoInternalSensor); }
// When this is false the cycle passes socket 3 by, and its record keeps what it held.
bool socket3_measured()
{
    return !hasDeviceVariant(DeviceVariant::SensorGroup1Absent) &&
        !hasDeviceVariant(DeviceVariant::SensorGroup2Absent) && !lubrication();
}

template <size_t N>
bool listed(const SensorTypeId (&list)[N], int32_t type)
{
    for (SensorTypeId t : list)
        if (type == t)
            return true;
    return false;
}

// Cuts a name too long for the record and leaves the type alone.
void label(ResistorSensor* rec, const char* name, uint32_t softid)
{
    snprintf(rec->name, sizeof rec->name, "%s", name);
    rec->softid = softid;
}

// What the detection remembers of socket 2 or 3.
ExtDetectSocket& memory(int socket) { return extdetect.socket[socket_index(socket)]; }

// Switches without waiting. The caller either sleeps PULLDOWN_SETTLE_US before it reads the sensor
// or leaves the reading to a later cycle.
void pulldown_off(int socket)
{
    if (socket == 2)
        (void)analogcontrol_sensor2_sck_pulldown_off();
    else
        (void)analogcontrol_sensor3_sck_pulldown_off();
}

void accelerometer_supply_off(int socket)
{
    (void)analogcontrol_accelerometer_hv_supply_on();
    if (socket == 2)
        (void)analogcontrol_accelerometer2_supply_off();
    else
        (void)analogcontrol_accelerometer3_supply_off();
}

// One sensor replaced by another within one cycle: the socket reads empty
// for this cycle and the new sensor is identified in the next.
void replaced(int socket, SocketChannel* channel)
{
    if (socket == 3)
        accelerometer_supply_off(3);
    channel->active = 0;
    // Together with the active flag just cleared, this makes ExternalDetection_SocketStatus see a
    // change from 1 to 0, as if the sensor had been pulled out, so that the old sensor's screen is
    // left.
    memory(socket).old_active = 1;
    // Keeps ExternalDetection_WaitUntilAllowed from taking the socket, empty for this one cycle,
    // as allowed.
    memory(socket).replacing = true;
    // measure_socket copies this class into old_class at its end. The next cycle then compares the
    // new sensor with none and takes it as on an empty socket; with the sensor's own class kept
    // here, the next cycle would see no change and leave it inactive.
    channel->sensor.sensor_class = SENSOR_CLASS_NONE;
}

// A sensor of a class other than the smart one takes the socket: at once
// on an empty socket, else after the cycle that reads the socket empty.
// True when taken at once.
bool take(int socket, SocketChannel* channel, uint8_t previous)
{
    if (previous != SENSOR_CLASS_NONE) {
        replaced(socket, channel);
        return false;
    }
    channel->active = 1;
    return true;
}

// The smart sensor identified on the socket swapped for another with no
// empty socket between: its memory names another type or serial number.
// A memory that cannot be read says nothing.  Asked at the start of a
// cycle, before the resistor is measured: the cycle before switched the
// socket's clock pull-down off after its own measurement, so that the
// memory is read without a wait.  Where a screen's own read (or the PC's
// setcomp) has switched it on again since, it is switched off and the
// memory is read at a later cycle: no cycle waits for it to settle.
bool another_smart_sensor(int socket, const SocketChannel* channel)
{
    // A swap between different classes shows in the resistor, so the memory is read just for a
    // smart sensor that was already identified.
    if (channel->active != 1 || memory(socket).old_class != SENSOR_CLASS_SMART)
        return false;
    const int bit = socket == 2 ? ANALOG_BIT_SENSOR2_SCK_PULLDOWN : ANALOG_BIT_SENSOR3_SCK_PULLDOWN;
    if ((analogcontrol_shadow() >> bit & 1u) != 0) {
        pulldown_off(socket);
        return false;
    }
    SensorIdentity identity{};
    if (read_sensor_identity(socket, &identity) != 0)
        return false;
    // The serial number tells two sensors of the same type apart.
    return identity.type != channel->sensor.type || identity.serial != channel->sensor.serial;
}

// Needs the clock pull-down off and settled before the memory is read. The tries stop at the first
// success, and after four failures the socket is left inactive.
void identify_smart(int socket, SocketChannel* channel)
{
    const ResistorSensor* rec = &channel->sensor;
    pulldown_off(socket);
    board_sleep_us(PULLDOWN_SETTLE_US);
    int rc = -1;
    for (int i = 0; i < IDENTIFY_TRIES && rc != 0; ++i)
        rc = identify_sensor_i2c(socket);
    if (rc != 0) {
        if (socket == 2)
            printf("ERROR: %s: I2C Sensor 2 error (0x%02X)..... \n", "ExternalDetection_MeasureChannels",
                   static_cast<unsigned>(rec->type));
        else
            printf("ERROR: %s: I2C Sensor 3 error (0x%02X) ..... \n", "ExternalDetection_MeasureChannels",
                   static_cast<unsigned>(rec->type));
        // Becomes old_class at the end of measure_socket, so the next cycle finds the smart class
        // new again and repeats the identification. Without it the failed sensor would count as
        // unchanged and stay inactive until it was pulled out.
        channel->sensor.sensor_class = SENSOR_CLASS_NONE;
        channel->active = 0;
        return;
    }
    if (socket == 2)
        printf("%s: Sensor2 (0x%02X) active..... \n", "ExternalDetection_MeasureChannels",
               static_cast<unsigned>(rec->type));
    channel->active = 1;
}

// One socket of the cycle.
void measure_socket(int socket)
{
    SocketChannel* channel = socket_channel(socket);
    ResistorSensor* rec = &channel->sensor;
    // Kept for the comparison of classes below: one smart sensor in place of another gives the
    // same class letter, which by itself would end the cycle as unchanged.
    const bool swapped = another_smart_sensor(socket, channel);
    float r = 0;
    if (raw_sensor_resistor_test(socket, &r) != 0) {
        printf("ERROR: %s: bad result from raw_sensor_resistor_test().\n", "ExternalDetection_MeasureChannels");
        // A failed measurement clears just the valid flag. The active flag, type and old_class
        // stay, so that a good reading of the same class in a later cycle carries on without a new
        // identification.
        rec->valid = 0;
        return;
    }
    rec->resistor = r;
    rec->valid = 1;
    // The cycle after a replacement has its reading; replaced() sets the flag again further down
    // if this cycle finds yet another swap.
    memory(socket).replacing = false;
    // A reading in no band says nothing new about the socket: the record,
    // the active flag and the previous class stay as they are.
    if (identify_sensor_resistor_class(socket) < 1)
        return;
    const uint8_t letter = rec->sensor_class;
    // The class stored at the end of an earlier cycle, not the one in the record, which the class
    // detection above has just renewed.
    const uint8_t previous = memory(socket).old_class;
    // The usual way out, with the same class as before. A swapped smart sensor goes on despite its
    // equal letter; as previous is then not none, it ends in replaced() and is identified a cycle
    // later.
    if (letter == previous && !(letter == SENSOR_CLASS_SMART && swapped)) {
        // The pull-down settles off until the next cycle's memory read.
        if (letter == SENSOR_CLASS_SMART && channel->active == 1)
            pulldown_off(socket);
        return;
    }
    // Drops the serial number of the sensor before, ahead of any identification of the new one.
    rec->serial = 0;
    // A reference, so that the test after the branches sees what take(), replaced() and
    // identify_smart() wrote to the flag.
    uint32_t& active = channel->active;
    if (letter == SENSOR_CLASS_NONE) {
        accelerometer_supply_off(socket);
        active = 0;
    } else if (letter == SENSOR_CLASS_SMART) {
        if (previous == SENSOR_CLASS_NONE)
            identify_smart(socket, channel);
        else
            replaced(socket, channel);
    } else if (letter == SENSOR_CLASS_ACCELEROMETER) {
        if (take(socket, channel, previous)) {
            if (socket == 3)
                board_sleep_us(ACCELEROMETER_SETTLE_US);
            // Nothing is read from an accelerometer, so it gets a fixed type. It has to be set
            // before ExternalDetection_UpdateSensorProperties runs, which looks an accelerometer
            // up by its type.
            rec->type = ACCELEROMETER_TYPE;
            if (socket == 3)
                printf("No TEDS accelerometner (type %d).\n", rec->type);
        }
    } else if (letter == SENSOR_CLASS_TRIGGER) {
        // On a lubrication instrument a trigger on socket 2 is not taken. Its class is still
        // remembered at the end, so the decision is not repeated while it stays plugged in.
        if (socket == 3 || !lubrication())
            (void)take(socket, channel, previous);
    } else if (sensor_class_is_resistor_coded(letter)) {
        if (socket == 2 && lubrication()) {
            // A lubrication instrument measures no resistor-coded sensor.
        } else {
            (void)take(socket, channel, previous);
        }
    } else {
        active = 0;
    }
    // The name and softid are filled in when a sensor is taken. On an inactive socket just socket
    // 2 has its type cleared; socket 3 can keep an old type, which therefore means something only
    // together with the active flag.
    if (active == 1)
        (void)ExternalDetection_UpdateSensorProperties(socket);
    else if (socket == 2)
        rec->type = 0;
    // Copies the record's class instead of letter, because replaced() and a failed identification
    // have set it to none in the meantime.
    memory(socket).old_class = rec->sensor_class;
}

// The flags and the acadc channel start at zero; a caller switches on what its screen needs.
ExternalPlan plan(ExternalScreen screen, int channel)
{
    ExternalPlan p{};
    p.screen = screen;
    p.channel = channel;
    return p;
}

// The internal measurement: the ultrasound screen of channel 1, or the
// internal temperature screen on a device without the internal sensor.
ExternalPlan fallback()
{
    return internal_sensor() ? plan(ExternalScreen::Ultrasound, 1) : plan(ExternalScreen::InternalTemperature, 1);
}

}  // namespace

// Clears the records and memories but keeps both hooks, so a screen that has set one need not set
// it again.
void extdetect_reset()
{
    extdetect = ExtDetectState{};
    for (ExtDetectSocket& socket : extdetect.socket)
        socket.old_class = SENSOR_CLASS_NONE;
    external_sensor_channel = 1;
    SocketChannels_Reset();
}

// Stops the event first, so that it can be called while the cycle is already running.
void ExternalDetection_Start()
{
    (void)stop_event(EVENT_DETECTION);
    (void)start_event(EVENT_DETECTION, EXTDETECT_PERIOD_MS, 0, ExternalDetection_MeasureChannels);
}

void ExternalDetection_Stop() { (void)stop_event(EVENT_DETECTION); }

// The measurement without the display hook, which lets ExternalDetection_WaitUntilAllowed keep
// measuring while its caller's notice is on the screen.
void ExternalDetection_MeasureSockets()
{
    measure_socket(2);
    if (socket3_measured())
        measure_socket(3);
}

// The callback of the detection event. ExternalDetection_IdentifySocket2Again compares against its
// address to see whether the event is in use for this cycle.
void ExternalDetection_MeasureChannels()
{
    ExternalDetection_MeasureSockets();
    if (extdetect_display_status)
        extdetect_display_status();
}

void ExternalDetection_IdentifySocket2Again()
{
    // With its class forgotten, the sensor on socket 2 is handled as newly plugged into an empty
    // socket: a smart one has its memory read again, with the settling time and up to four tries.
    old_sensor2_class = SENSOR_CLASS_NONE;
    measure_socket(2);
    if (extdetect_display_status)
        extdetect_display_status();
    // Restarts the cycle after this extra measurement, but just when the event is in use with this
    // callback; a stopped detection stays stopped.
    if (event_repeat_mark(EVENT_DETECTION) && event_callback(EVENT_DETECTION) == ExternalDetection_MeasureChannels)
        ExternalDetection_Start();
}

// Fills in name and softid by class, and for resistor-coded classes the type too. Returns -2 for a
// channel without a record and -1 for a record that is not valid, both leaving the labels as they
// were. 0 does not mean that the sensor is known: an unknown one gets an "Unknown" label and also
// returns 0.
int ExternalDetection_UpdateSensorProperties(int channel)
{
    SocketChannel* socket = socket_channel(channel);
    if (!socket) {
        printf("ERROR: %s: bad channel (channel: %d)\n", __func__, channel);
        return -2;
    }
    ResistorSensor* rec = &socket->sensor;
    if (rec->valid == 0) {
        printf("ERROR: %s: sensor not valid.\n", __func__);
        return -1;
    }
    const uint8_t letter = rec->sensor_class;
    if (letter == SENSOR_CLASS_ACCELEROMETER) {
        // The unknown label goes in first and is overwritten when the type is found.
        label(rec, ACCEL_UNKNOWN_NAME, ACCEL_UNKNOWN_SOFTID);
        for (const AccelModel& m : accel_models)
            if (rec->type == m.type)
                label(rec, ACCEL_NAME, m.softid);
        return 0;
    }
    if (letter == SENSOR_CLASS_SMART) {
        if (rec->type == SensorTypeId::MassFlow) {
            uint32_t range = 0;
            MassFlowModel model = massflow_default;
            // Read from the sensor at each call, also when the channel bar is drawn. Range 3 gives
            // "Flenvo5Qir6" with 0x0A05; a failed read keeps "Flenvo5" with 0x0A02.
            if (read_sensordMFL_type_parameters(channel, &range) == 0)
                for (const MassFlowModel& m : massflow_models)
                    if (m.range_type == range)
                        model = m;
            label(rec, model.name, model.softid);
            return 0;
        }
        TypeProperties p = unknown_smart;
        for (const TypeProperties& t : smart_properties)
            if (rec->type == t.type)
                p = t;
        label(rec, p.name, p.softid);
        return 0;
    }
    ClassProperties p = unknown_class;
    for (const ClassProperties& c : class_properties)
        if (c.letter == letter)
            p = c;
    // An empty socket comes through here as well when a screen asks for its properties: class none
    // sets type None and the name "Unknown class".
    rec->type = type_id(p.type);
    label(rec, p.name, p.softid);
    return 0;
}

// Returns 1 when the sensor may be used on the channel, and 0 when it may not or the channel has
// no record.
int ExternalDetection_isSensorWorksOnChannel(int channel)
{
    const SocketChannel* socket = socket_channel(channel);
    if (!socket)
        return 0;
    if (socket->active == 0) {
        if (extdetect.verbose >= 1 && extdetect.verbose < 1000)
            printf("%s: no sensor connected (channel %d)!\n", __func__, channel);
        // An empty socket counts as allowed, which is how pulling the refused sensor out ends
        // ExternalDetection_WaitUntilAllowed.
        return 1;
    }
    const int32_t type = socket->sensor.type;
    return channel == 2 ? listed(allowed_socket2, type) : listed(allowed_socket3, type);
}

// Stops the cycle before the decision, so that no event changes the record between this check and
// the plan made from it. The cycle stays stopped whichever answer is returned.
bool ExternalDetection_RedirectPrepare(int channel)
{
    ExternalDetection_Stop();
    (void)ExternalDetection_UpdateSensorProperties(channel);
    return ExternalDetection_isSensorWorksOnChannel(channel) == 1;
}

void ExternalDetection_showPop_up(int channel)
{
    GuiLib_PresentStructure(channel == 2 ? GuiStruct_SensorNotOnSocket2 : GuiStruct_SensorNotOnSocket3, 0, 1);
    GuiLib_RefreshScreen();
}

// Blocks until the socket is empty or holds an allowed sensor, or until exit_flag is set, in which
// case it can return 0. It measures the sockets itself at the pace of the detection event, so that
// a change of sensor is noticed during the wait.
int ExternalDetection_WaitUntilAllowed(int channel)
{
    uint64_t next_cycle = board_monotonic_us() + WAIT_CYCLE_US;
    // A sensor replaced by another is decided on when the next cycle has
    // identified the new one.
    auto allowed_now = [channel] {
        // The index test keeps memory() from being asked for a channel that has no entry.
        return ExternalDetection_isSensorWorksOnChannel(channel) == 1 &&
            !(socket_index(channel) >= 0 && memory(channel).replacing);
    };
    int allowed = allowed_now();
    while (!allowed && exit_flag == 0) {
        board_sleep_us(WAIT_PASS_US);
        (void)key_press_check_key(NO_KEY);
        poll_events_of(WAIT_SLOTS);
        if (board_monotonic_us() >= next_cycle) {
            // Advanced from the planned time and not from now, so that passes of 10 ms and slow
            // measurements do not stretch the period. After a long delay the missed cycles are
            // made up on the following passes.
            next_cycle += WAIT_CYCLE_US;
            ExternalDetection_MeasureSockets();
        }
        allowed = allowed_now();
    }
    ExternalDetection_Stop();
    return allowed;
}

// Settles the cases in a fixed order: no record, empty socket, invalid reading, known type,
// unknown type. It opens no screen, but it does set external_sensor_channel, so calling it is not
// free of effect.
ExternalPlan ExternalDetection_RedirectPlan(int channel)
{
    const bool hatch_mode = SensorUS_IsHatchTestMode();
    const SocketChannel* socket = socket_channel(channel);
    if (!socket) {
        printf("ERROR: %s: unknown channel %d,  returning to internal US.\n", REDIRECT, channel);
        ExternalPlan p = fallback();
        // Hatch test mode keeps its own volume, so the default is asked for outside that mode.
        p.default_volume = !hatch_mode;
        if (internal_sensor()) {
            external_sensor_channel = 1;
            p.acadc_channel = 1;
            p.hatch_check = true;
        }
        return p;
    }
    const ResistorSensor* rec = &socket->sensor;
    if (socket->active == 0) {
        // Tested before the survey: an empty socket 3 goes to the internal ultrasound screen even
        // while a survey is active, whereas an empty socket 2 then leads to the survey screen and
        // leaves external_sensor_channel as it was.
        if (channel == 3) {
            external_sensor_channel = 1;
            return plan(ExternalScreen::Ultrasound, 1);
        }
        if (survey_active == 1)
            return plan(ExternalScreen::SurveyScreen, channel);
        external_sensor_channel = 1;
        return fallback();
    }
    if (rec->valid == 0) {
        // Set ahead of the survey test, so that the survey screen finds the socket's own channel
        // although its reading is invalid.
        external_sensor_channel = static_cast<uint32_t>(channel);
        if (survey_active == 1)
            return plan(ExternalScreen::SurveyScreen, channel);
        if (channel == 3)
            external_sensor_channel = 1;
        return fallback();
    }
    external_sensor_channel = static_cast<uint32_t>(channel);
    for (const ScreenByType& s : screens_by_type) {
        if (rec->type != s.type)
            continue;
        // A Sonvek57 on channel 2 gives UltrasoundPrepared, with acadc channel 2 and the hatch
        // check; the same sensor on channel 3 gives Ultrasound with neither of them set.
        ExternalPlan p = plan(channel == 2 ? s.socket2 : s.socket3, channel);
        p.default_volume = !hatch_mode;
        if (p.screen == ExternalScreen::UltrasoundPrepared) {
            p.acadc_channel = 2;
            p.hatch_check = true;
        }
        if (p.screen == ExternalScreen::UnknownSensorNotice)
            printf(channel == 2 ? "ERROR: %s : unknown sensor \n" : "ERROR: %s: unknown sensor \n", REDIRECT);
        return p;
    }
    printf("ERROR: %s: channel %d type %d unknown, returning to internal US.\n", REDIRECT, channel, rec->type);
    ExternalPlan p = fallback();
    p.default_volume = !hatch_mode;
    return p;
}

// Shows the popup and waits when the hatch survey is past its first step and the hook reports a
// changed channel. Returns 1 once the popup is answered, and 0 when there was nothing to ask or
// exit_flag ended the wait.
int ExternalDetection_HatchChannelCheck(HatchWait how)
{
    if (briselsurvey <= HATCH_STEP_CHECKED_ABOVE || !extdetect_hatch_channel_changed ||
        extdetect_hatch_channel_changed() == 0)
        return 0;
    GuiLib_PresentStructure(GuiStruct_PopupSensorDetected, 0, 1);
    GuiLib_RefreshScreen();
    // Cleared before the loop, since an answer left from an earlier question would end the wait at
    // once.
    questionYes = 0;
    while (exit_flag == 0) {
        // Either F2 is checked for directly, or key_press_check() runs and then questionYes is
        // looked at; the comma makes the second value the condition.
        if (how == HatchWait::F2Key ? key_press_check_key(KEY_F2) == 1 : (key_press_check(), questionYes != 0))
            return 1;
        board_sleep_us(WAIT_PASS_US);
    }
    return 0;
}

// The plan for leaving an external measurement: back to the survey screen while a survey is
// active, else to the internal measurement.
ExternalPlan ExternalDetection_ExitPlan()
{
    if (survey_active == 1) {
        ExternalPlan p = plan(ExternalScreen::SurveyScreen, sensorus_current_channel);
        const SocketChannel* socket = socket_channel(sensorus_current_channel);
        // Asked for when the current channel has a record and its socket is empty. A channel
        // without a record leaves it false.
        p.internal_ultrasound_first = !lubrication() && socket && socket->active == 0;
        return p;
    }
    if (!internal_sensor())
        return plan(ExternalScreen::InternalTemperature, 1);
    // Reached outside a survey on a device with the internal sensor; the other two ways out leave
    // external_sensor_channel alone.
    external_sensor_channel = 1;
    ExternalPlan p = plan(ExternalScreen::Ultrasound, 1);
    p.acadc_channel = 1;
    p.hatch_check = true;
    p.default_volume = true;
    p.amplification_50 = true;
    return p;
}

bool ExternalDetection_StatusOnlyRedraws() { return tallowin_survey_active == 1; }

// Compares the active flag with the one last reported and tells the caller what to do on its menu.
// Reporting uses the change up: a second call with the same state returns an empty status.
SocketStatus ExternalDetection_SocketStatus(int socket, int menu)
{
    SocketStatus s{};
    const SocketChannel* channel = socket_channel(socket);
    if (!channel)
        return s;
    uint32_t& old = memory(socket).old_active;
    const uint32_t now = channel->active;
    if (old == now)
        return s;
    s.changed = true;
    // Stored before the menu is looked at, so a sensor plugged in on a menu outside
    // measurement_menus counts as reported and does not cause a redirect when a measurement screen
    // is opened later.
    old = now;
    if (menu == MENU_SENSOR_INFO) {
        s.redraw_sensor_info = true;
        return s;
    }
    if (now == 1) {
        // On a measurement menu a new sensor takes over the screen; on other menus just the
        // changed flag is returned.
        for (int m : measurement_menus) {
            if (m == menu) {
                s.draw_glyph = true;
                s.leave = true;
                s.redirect = true;
            }
        }
        return s;
    }
    // A sensor pulled out makes the caller leave whichever menu is shown, apart from the sensor
    // info screen handled above.
    s.leave = true;
    s.erase_glyph = true;
    return s;
}

// Draws at the places where ExternalDetection_DrawChannelBar puts its socket marks, but with other
// glyphs. A socket number other than 2 or 3 draws nothing.
void ExternalDetection_DrawStatusGlyph(int socket, uint8_t colour)
{
    if (socket == 2)
        GuiLib_PutGlyph(1, 19, STATUS_FONT, 49, colour);
    else if (socket == 3)
        GuiLib_PutGlyph(6, 19, STATUS_FONT, 50, colour);
}

// Draws the marks, the inverted boxes and the sensor's name. Returns 3 for channel 2 and 4 for
// another channel with a record, whether or not a sensor is active there, and 0 for the internal
// sensor, a lubrication instrument or a channel without a record.
int ExternalDetection_DrawChannelBar(int channel, int highlight)
{
    const bool lube = lubrication();
    if (!lube) {
        // Drawn again over itself (a screen redraws its bar), the bar looks
        // the same: its boxes are inverted over a cleared bar only.
        GuiLib_FillArea(BAR_X1, BAR_Y1, BAR_X2, BAR_SOCKETS_Y1 - 1, 0);
        GuiLib_FillArea(BAR_X1, BAR_SOCKETS_Y1, BAR_SOCKETS_X2, BAR_Y2, 0);
        if (sensor2_active)
            GuiLib_PutGlyph(1, 19, BAR_FONT, 66, 1);
        if (sensor3_active)
            GuiLib_PutGlyph(6, 19, BAR_FONT, 82, 1);
    }
    // The command server's mark, on every variant.
    if (server_enabled)
        GuiLib_PutGlyph(1, 27, SERVER_MARK_FONT, SERVER_MARK_GLYPH, 1);
    // The marks stand 5 columns apart, and a box runs from one column left of its mark to three
    // right of it. With the internal sensor they are at 1, 6 and 11, so highlight 1 inverts
    // columns 5 to 9 and highlight 2 columns 10 to 14. Without it they move to 1 and 6, with boxes
    // at 0 to 4 and 5 to 9.
    int16_t x = 1;
    if (!lube) {
        if (internal_sensor()) {
            GuiLib_PutGlyph(1, 11, BAR_FONT, 85, 1);
            x = 6;
        }
        GuiLib_PutGlyph(x, 11, BAR_FONT, 84, 1);
        if (highlight == 1)
            GuiLib_InvertArea(static_cast<int16_t>(x - 1), 10, static_cast<int16_t>(x + 3), 17);
        x = static_cast<int16_t>(x + 5);
        GuiLib_PutGlyph(x, 11, BAR_FONT, 82, 1);
        if (highlight == 2)
            GuiLib_InvertArea(static_cast<int16_t>(x - 1), 10, static_cast<int16_t>(x + 3), 17);
    }
    // A name too long for the room left of the status line's date is drawn
    // in the small font, so that it does not run under the date.
    auto name = [](const char* text) {
        uint16_t font = NAME_FONT;
        // A name exactly 85 pixels wide still gets the normal font; 86 switches to the small one.
        if (GuiLib_TextWidthPixels(text, GuiLib_FontRecord(NAME_FONT), GuiLib_PS_ON) > NAME_ROOM)
            font = NAME_SMALL_FONT;
        GuiLib_PutText({.x = 0, .y = 6, .font = font}, text);
    };
    if (channel == 1 && internal_sensor()) {
        if (!lube) {
            name(GuiLib_StructureText(GuiText_SensorUsInternalSensorName));
            GuiLib_InvertArea(0, 10, 4, 17);
        }
        return 0;
    }
    if (const SocketChannel* socket = socket_channel(channel)) {
        (void)ExternalDetection_UpdateSensorProperties(channel);
        // Read after the update just above, so that it shows the current label. If the record is
        // not valid, the name from before is drawn.
        name(socket->sensor.name);
        if (lube)
            return 0;
        // The socket's box is inverted just while a sensor is active, although the name is drawn
        // either way.
        if (socket->active == 1) {
            if (channel == 2)
                GuiLib_InvertArea(0, 18, 4, 25);
            else
                GuiLib_InvertArea(5, 18, 9, 25);
        }
        return channel == 2 ? 3 : 4;
    }
    return 0;
}

void Popup_SensorDetected()
{
    // Presents the same structure as ExternalDetection_HatchChannelCheck, but hands Popup_Close
    // over with a time of 2000 instead of looping for a key.
    Popup_ShowWithTimersSaved(GuiStruct_PopupSensorDetected, 2000, Popup_Close);
    ExternalDetection_Start();
}
