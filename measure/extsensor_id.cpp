// extsensor_id.cpp: identification of the sensor on an external socket.
#include "measure/extsensor_id.h"

#include "board/board.h"
#include "core/process.h"
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/dcadc.h"
#include "drivers/headphone.h"
#include "drivers/i2c.h"
#include "state/sensor_models.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Its verbose level gates diagnostics only: from 1 the pull-down switching and readings outside
// the bands, from 2 unknown type ids. Error lines print at any level.
ExtSensorIdState extsensor_id{};

namespace {

// Only a reading above this means an empty socket. Exactly 300000 is neither empty nor smart,
// since the smart band excludes its upper end, so it counts as in no band.
constexpr float NO_SENSOR_OHMS = 300000.0f;
// Offsets used by read_sensor_id: 0 type id, 1 to 4 serial number, 5 pre-amplifier, 6 calibration
// mark, 7 audio flag, 10 to 13 compensation. Bytes 8 and 9 are read but not used.
constexpr int ID_BLOCK_SIZE = 14;
constexpr int IDENTITY_SIZE = 5;  // type id and serial number
constexpr uint8_t CALIBRATED_MARK = 0xAA;
constexpr uint8_t NO_PREAMP = 255;
constexpr float COMPENSATION_LIMIT_DB = 90.0f;
constexpr int MASSFLOW_BLOCK_OFFSET = 5;
constexpr int MASSFLOW_BLOCK_SIZE = 7;
constexpr int SOUND_LEVEL_OFFSET = 2;
constexpr int SOUND_LEVEL_SIZE = 5;
constexpr uint16_t TERMINATION_ON = 1;
constexpr uint16_t TERMINATION_OFF = 0;

// A class band, both ends excluded.
struct ClassBand {
    // The bands do not overlap, so their order does not affect the result. The gaps between them
    // do: 46000 ohms lies between accelerometer and smart and belongs to neither.
    uint8_t letter;
    float low, high;
    // True for classes that a device without sensor group 1 does not accept; they are then
    // reported as no sensor.
    bool resistor_coded;
};
// In the order they are tested.
constexpr ClassBand class_bands[] = {
    {SENSOR_CLASS_SMART, 50000, 300000, false}, {SENSOR_CLASS_ACCELEROMETER, 28000, 45000, false},
    {SENSOR_CLASS_RED_PROBE, 3700, 4100, true}, {SENSOR_CLASS_BLACK_PROBE, 3100, 3500, true},
    {SENSOR_CLASS_SONVEK54, 2150, 2450, true},  {SENSOR_CLASS_SONVEK53, 1780, 2080, true},
    {SENSOR_CLASS_SONVEK55, 1480, 1680, true},  {SENSOR_CLASS_SONVEK56, 1150, 1350, true},
    {SENSOR_CLASS_SONVEK52, 930, 1130, true},   {SENSOR_CLASS_SONAR, 4800, 5100, true},
    {SENSOR_CLASS_SONVEK57, 5200, 5900, true},  {SENSOR_CLASS_TRIGGER, 5901, 6500, true},
};

// The smart sensor type ids a memory may give; any other id reads as 0.
constexpr SensorTypeId known_smart_types[] = {
    SensorTypeId::MassFlow,   SensorTypeId::ThermocoupleIf, SensorTypeId::SoundLevel, SensorTypeId::ContactProbe,
    SensorTypeId::Tivmar5K20, SensorTypeId::Tivmar5W,       SensorTypeId::Tivmar5K40, SensorTypeId::Tivmar5K60,
    SensorTypeId::Tivmar5KX,  SensorTypeId::Humidity,       SensorTypeId::Kembli5,    SensorTypeId::Type34,
    SensorTypeId::Orvask5,    SensorTypeId::Orvask7,        SensorTypeId::Kembli7,    SensorTypeId::Tivmar7K20,
    SensorTypeId::Tivmar7W,   SensorTypeId::Tivmar7K40,     SensorTypeId::Tivmar7K60, SensorTypeId::Tivmar7KX,
    SensorTypeId::Unctor5,    SensorTypeId::Prevna7,        SensorTypeId::Dweln73,    SensorTypeId::Dweln78,
};

bool valid_channel(int channel) { return socket_index(channel) >= 0; }

// The channel must be 2 or 3: anything but 2 selects socket 3's line. Both memories are read at
// the same device address, so this selection decides which one answers and must come before each
// read.
int select_line(int channel) { return mux_selection(channel == 2 ? I2C_CHANNEL_A : I2C_CHANNEL_B); }

// The compensation the stage compensation can use; anything else is none.
bool usable_compensation(float db) { return std::isfinite(db) && std::fabs(db) < COMPENSATION_LIMIT_DB; }

// Mass-flow block: offsets 5 to 11 of the memory, with the socket's clock
// pull-down off and its +5 V on while it is read.
int read_massflow_block(int channel, uint8_t block[MASSFLOW_BLOCK_SIZE], const char* caller)
{
    (void)select_line(channel);
    if (channel == 2) {
        (void)analogcontrol_sensor2_sck_pulldown_off();
        (void)analogcontrol_sensor2_5v_on();
    } else {
        (void)analogcontrol_sensor3_sck_pulldown_off();
        (void)analogcontrol_sensor3_5v_on();
    }
    if (extsensor_id.verbose >= 1)
        printf("disable_analog_sck%dpulldown.\n", channel);
    if (i2c_read_bytes(I2C_DEVICE_MEMORY, block, MASSFLOW_BLOCK_SIZE, MASSFLOW_BLOCK_OFFSET) != 0) {
        printf("%s: Error reading bytes from i2c.\n", caller);
        return -1;
    }
    if (channel == 2)
        (void)analogcontrol_sensor2_sck_pulldown_on();
    else
        (void)analogcontrol_sensor3_sck_pulldown_on();
    if (extsensor_id.verbose >= 1)
        printf("enable_analog_sck%dpulldown.\n", channel);
    return 0;
}

}  // namespace

void extsensor_id_reset() { extsensor_id = ExtSensorIdState{}; }

// A letter that has no band gives false, as does a smart sensor or an accelerometer.
bool sensor_class_is_resistor_coded(uint8_t letter)
{
    for (const ClassBand& b : class_bands)
        if (b.letter == letter)
            return b.resistor_coded;
    return false;
}

// Writes ohms only on success, so the caller's value survives a failure. Returns -1 for an unknown
// channel, otherwise the driver's own nonzero code.
int raw_sensor_resistor_test(int channel, float* ohms)
{
    if (!valid_channel(channel)) {
        printf("ERROR: %s: channel %d unknown\n", __func__, channel);
        return -1;
    }
    float r = 0;
    int rc = dcadc_measure_sensor_resistor(channel, &r);
    if (rc != 0) {
        printf("ERROR: %s: rc= %d Bad resistor measurement on channel %d\n", __func__, rc, channel);
        return rc;
    }
    *ohms = r;
    return 0;
}

// Returns the class letter, 0 for a reading in no band, -1 for an invalid record and -2 for an
// unknown channel. On a device with sensor group 1, 3300 ohms gives the black probe; without the
// group the same reading gives SENSOR_CLASS_NONE. 30000 ohms gives the accelerometer on both.
int identify_sensor_resistor_class(int channel)
{
    SocketChannel* socket = socket_channel(channel);
    if (!socket) {
        printf("%s: unknown sensor %d.\n", __func__, channel);
        return -2;
    }
    ResistorSensor* rec = &socket->sensor;
    if (rec->valid == 0) {
        printf("%s: resistor sensor %d not valid.\n", __func__, channel);
        return -1;
    }
    const float r = rec->resistor;
    if (r > NO_SENSOR_OHMS) {
        rec->sensor_class = SENSOR_CLASS_NONE;
        return SENSOR_CLASS_NONE;
    }
    const bool group1 = !hasDeviceVariant(DeviceVariant::SensorGroup1Absent);
    for (const ClassBand& b : class_bands) {
        // Both ends are excluded, so 3500 ohms is not a black probe. A NaN reading fails every
        // comparison and ends in no band.
        if (!(r > b.low && r < b.high))
            continue;
        uint8_t letter = b.resistor_coded && !group1 ? static_cast<uint8_t>(SENSOR_CLASS_NONE) : b.letter;
        rec->sensor_class = letter;
        return letter;
    }
    if (extsensor_id.verbose >= 1)
        printf("%s: resistance value does not belong to a range (resistor = %f).\n", __func__, static_cast<double>(r));
    return 0;
}

int identify_sensor_i2c(int channel)
{
    SocketChannel* socket = socket_channel(channel);
    if (!socket) {
        printf("%s: bad channel %d.\n", __func__, channel);
        return -2;
    }
    ResistorSensor* rec = &socket->sensor;
    if (rec->valid == 0) {
        printf("resistor sensor %d not valid.\n", channel);
        return -1;
    }
    // The class must already be smart, so identify_sensor_resistor_class has to run first; no
    // other class has its memory read through here.
    if (rec->sensor_class != SENSOR_CLASS_SMART) {
        printf("%s: not a I2C class sensor\n", __func__);
        return -3;
    }
    return read_sensor_id(channel);
}

// Checks neither the record's validity nor its class; identify_sensor_i2c does that before
// calling. The bytes go to a local buffer first, so a failed read leaves the record untouched.
int read_sensor_id(int channel)
{
    SocketChannel* socket = socket_channel(channel);
    if (!socket) {
        printf("%s: unknown channel %d.\n", __func__, channel);
        return -2;
    }
    ResistorSensor* rec = &socket->sensor;
    (void)select_line(channel);
    uint8_t b[ID_BLOCK_SIZE] = {};
    if (i2c_read_bytes(I2C_DEVICE_MEMORY, b, ID_BLOCK_SIZE, 0) != 0) {
        printf("%s: Error reading bytes from i2c.\n", __func__);
        return -1;
    }
    rec->audio_flag = b[7];
    // Both are cleared first, so that an uncalibrated sensor does not inherit the compensation of
    // the one before it. At most one is set below, chosen by the audio flag.
    rec->us_compensation = 0;
    rec->audio_compensation = 0;
    if (b[6] == CALIBRATED_MARK) {
        float db;
        // The float is stored low byte first, unlike the serial number. Bytes 00 00 C0 3F at
        // offsets 10 to 13 give 0x3FC00000, which is 1.5 dB.
        uint32_t bits = static_cast<uint32_t>(b[10]) | static_cast<uint32_t>(b[11]) << 8 |
            static_cast<uint32_t>(b[12]) << 16 | static_cast<uint32_t>(b[13]) << 24;
        memcpy(&db, &bits, sizeof db);
        // Four FF bytes decode to NaN, which would spread through later arithmetic; such a value,
        // or one of 90 dB or more either way, counts as no compensation.
        if (!usable_compensation(db))
            db = 0;
        if (rec->audio_flag) {
            rec->audio_compensation = db;
            printf("%s calibrated sensor id:0x%02X audio compensation: %0.1f\n", __func__, b[0],
                   static_cast<double>(db));
        } else {
            rec->us_compensation = db;
            printf("%s calibrated sensor id:0x%02X US compensation: %0.1f\n", __func__, b[0], static_cast<double>(db));
        }
    }
    // Values 0 to 254 are taken as they are. 255 becomes 0, so the record does not tell a missing
    // pre-amplifier from a stored 0.
    if (b[5] < NO_PREAMP) {
        rec->preamp = b[5];
        printf("%s sensor id: 0x%02X with pre-amp: %d\n", __func__, b[0], b[5]);
    } else {
        rec->preamp = 0;
    }
    // An id outside the table leaves type 0 while the function still succeeds and fills in the
    // serial number, so callers must look at the type as well as the result.
    rec->type = 0;
    for (SensorTypeId t : known_smart_types)
        if (b[0] == type_id(t))
            rec->type = b[0];
    if (rec->type == 0 && extsensor_id.verbose >= 2)
        printf("%s: unknown sensor id 0x%x.\n", __func__, b[0]);
    if (rec->type == SensorTypeId::ContactProbe)
        printf("contact probe detected \n");
    // High byte first: 00 01 02 03 gives 0x00010203, or 66051. The casts come before the shifts
    // because a byte of 0x80 or more shifted by 24 would overflow a signed int.
    rec->serial =
        static_cast<uint32_t>(b[1]) << 24 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 8 | b[4];
    return 0;
}

// Reads only type and serial number and changes no record, so the result can be held against what
// the record remembers. Failures print nothing and leave identity unchanged.
int read_sensor_identity(int channel, SensorIdentity* identity)
{
    if (!valid_channel(channel))
        return -2;
    (void)select_line(channel);
    uint8_t b[IDENTITY_SIZE] = {};
    if (i2c_read_bytes(I2C_DEVICE_MEMORY, b, IDENTITY_SIZE, 0) != 0)
        return -1;
    // Must decode the id and serial number exactly as read_sensor_id does; otherwise an unchanged
    // sensor would compare as a different one.
    identity->type = 0;
    for (SensorTypeId t : known_smart_types)
        if (b[0] == type_id(t))
            identity->type = b[0];
    identity->serial =
        static_cast<uint32_t>(b[1]) << 24 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 8 | b[4];
    return 0;
}

// Reads the whole mass-flow block but hands on only its first byte, memory offset 5. On failure
// range_type keeps its old value.
int read_sensordMFL_type_parameters(int channel, uint32_t* range_type)
{
    uint8_t block[MASSFLOW_BLOCK_SIZE] = {};
    if (read_massflow_block(channel, block, __func__) != 0)
        return -1;
    *range_type = block[0];
    return 0;
}

int read_sensordMFL_calibration_parameters(int channel, MassFlowCalibration* calibration)
{
    uint8_t block[MASSFLOW_BLOCK_SIZE] = {};
    if (read_massflow_block(channel, block, __func__) != 0)
        return -1;
    calibration->range_type = block[0];
    // A signed byte: 0xFE means -2, where a plain widening would give 254.
    calibration->offset = static_cast<int8_t>(block[1]);
    calibration->calibrated = block[2];
    // Both flows are 16 bits, high byte first: 01 F4 gives 500, and the largest possible value is
    // 65535.
    calibration->minimum_flow = static_cast<uint32_t>(block[3] << 8 | block[4]);
    calibration->maximum_flow = static_cast<uint32_t>(block[5] << 8 | block[6]);
    return 0;
}

// The offset comes from memory offset 2 and the gain from 3, both unsigned, 0 to 255; the other
// three bytes read are not used. The channel must be 2 or 3, and both outputs stay unchanged when
// the read fails.
int read_sensordBA_calibration_parameters(int channel, int* offset, int* gain)
{
    (void)select_line(channel);
    uint8_t b[SOUND_LEVEL_SIZE] = {};
    if (i2c_read_bytes(I2C_DEVICE_MEMORY, b, SOUND_LEVEL_SIZE, SOUND_LEVEL_OFFSET) != 0) {
        printf("%s: Error reading bytes from i2c.\n", __func__);
        return -1;
    }
    *offset = b[0];
    *gain = b[1];
    printf("%s: offset %d, gain %d.\n", __func__, *offset, *gain);
    return 0;
}

// Works on channel 2 only and hands back no data. The headphone is muted before the amplifier
// stages are set to 0 and the termination is switched on and off, and gets its mode back last. The
// results of the steps are dropped, so the return value is always 0.
int get_teds_info()
{
    (void)update_mode(HEADPHONE_MODE_MUTE);
    (void)analogcontrol_set_first_stage_amplifiers(0, 0, 0);
    (void)acadc_set_termination(2, TERMINATION_ON);
    (void)acadc_set_termination(2, TERMINATION_OFF);
    (void)analogcontrol_select_sensor2_amplifier();
    (void)update_mode(HEADPHONE_MODE_INIT2);
    return 0;
}

// Socket 2's resistor and class only: unlike measure_resistor, it does not go on to read a smart
// sensor's memory.
int sensor2_resistor_test()
{
    float r = 0;
    int rc = raw_sensor_resistor_test(2, &r);
    if (rc != 0)
        return rc;
    resistor_sensor2.resistor = r;
    // Must be set before the classification, which refuses a record that is not valid.
    resistor_sensor2.valid = 1;
    (void)identify_sensor_resistor_class(2);
    return 0;
}

int measure_resistor(int channel)
{
    SocketChannel* socket = socket_channel(channel);
    if (!socket)
        return -1;
    ResistorSensor* rec = &socket->sensor;
    float r = 0;
    int rc = raw_sensor_resistor_test(channel, &r);
    // Returns before the record is touched, so the last good resistance, class and valid mark
    // remain.
    if (rc != 0) {
        printf("Bad resistor measurement on channel %d\n", channel);
        return rc;
    }
    rec->resistor = r;
    rec->valid = 1;
    (void)identify_sensor_resistor_class(channel);
    // Tests the class in the record, not the classification's return value. After a reading of
    // 46000 ohms, in no band, a socket that was smart is still smart and its memory is read again.
    if (rec->sensor_class == SENSOR_CLASS_SMART)
        (void)identify_sensor_i2c(channel);
    // Zero here: the result speaks for the resistor measurement alone, not for the memory read.
    return rc;
}
