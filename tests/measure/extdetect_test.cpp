// The external detection: the cycle over both sockets on the simulated
// board, the channel records' names and codes, the allowed sensors, the
// redirect, leaving and status decisions, the not-allowed wait and the
// channel bar.
#include "measure/extsensor_fixture.h"
#include "core/event.h"

#include "display/guilib.h"
#include "display/structure.h"
#include "core/deviceblock.h"
#include "core/userparams.h"
#include "gui/popup.h"
#include "state/briselstate.h"
#include "gui/powerdown.h"
#include "state/sensor_models.h"
#include "measure/sensorus.h"

#include <cstring>
#include <sstream>

namespace {

// ---- Names and codes ---------------------------------------------------------------

struct PropertiesCase {
    uint8_t letter;
    // The type the record holds before the call. It matters for classes 'f' and 'l', whose rows
    // come out with the type they went in with.
    int32_t type_before;
    // The type expected afterwards. Rows for 'g' to 'k' and 'm' to 'q' start at 0 and get their
    // type from the class letter, as 'g' gives 6; 'd', 'e' and 'z' drop a type of 38 to 0.
    int32_t type;
    const char* name;
    uint32_t softid;
};
// The name follows class and type together while the code can be shared: type 145 is "Dweln53"
// under class 'p' and "Dweln73" under class 'f', both with 0x0212. Type 146 does the same for 'q'
// and 'f' with 0x0213. A new row therefore needs the right letter as well as the right type.
const PropertiesCase properties_cases[] = {
    {'d', 38, 0, "Unknown class", 0x0000},
    {'g', 0, 6, "Sonvek54", 0x0203},
    {'h', 0, 7, "Sonvek53", 0x0202},
    {'i', 0, 8, "Sonvek55", 0x0204},
    {'j', 0, 9, "Sonvek56", 0x0205},
    {'k', 0, 10, "Sonvek52", 0x0201},
    {'l', 128, 128, "Tesmo1", 0x0C01},
    {'l', 41, 41, "Tesmo1", 0x0C01},
    {'l', 49, 49, "Tesmo1", 0x0C01},
    {'l', 50, 50, "Tesmo1", 0x0C02},
    {'l', 51, 51, "Unknown accelero type", 0x0C21},
    {'m', 0, 36, "Sonar sensor", 0x0D01},
    {'n', 0, 18, "Sonvek57", 0x0206},
    {'o', 0, 64, "Zintar5", 0x0D02},
    {'p', 0, 145, "Dweln53", 0x0212},
    {'q', 0, 146, "Dweln58", 0x0213},
    {'e', 38, 0, "Unknown class", 0x0123},
    {'z', 38, 0, "Unknown class", 0x0123},
    {'f', 19, 19, "Thermocouple IF", 0x0901},
    {'f', 20, 20, "dBA sensor", 0x0601},
    {'f', 22, 22, "Contact Probe Gorvel4", 0x0209},
    {'f', 26, 26, "Tivmar5K20", 0x020C},
    {'f', 27, 27, "Tivmar5W", 0x020D},
    {'f', 28, 28, "Tivmar5K40", 0x020E},
    {'f', 29, 29, "Tivmar5K60", 0x020F},
    {'f', 30, 30, "Tivmar5KX", 0x0210},
    {'f', 31, 31, "Humidity", 0x0B01},
    {'f', 32, 32, "Kembli5", 0x0208},
    {'f', 37, 37, "Orvask5", 0x020B},
    {'f', 38, 38, "Orvask7", 0x0211},
    {'f', 39, 39, "Kembli7", 0x0220},
    {'f', 58, 58, "Tivmar7K20", 0x0214},
    {'f', 59, 59, "Tivmar7W", 0x0221},
    {'f', 60, 60, "Tivmar7K40", 0x0215},
    {'f', 61, 61, "Tivmar7K60", 0x0216},
    {'f', 62, 62, "Tivmar7KX", 0x0217},
    {'f', 63, 63, "Unctor5", 0x0222},
    {'f', 65, 65, "Prevna7", 0x0000},
    {'f', 145, 145, "Dweln73", 0x0212},
    {'f', 146, 146, "Dweln78", 0x0213},
    {'f', 0, 0, "Unknown smart type", 0x0321},
    {'f', 34, 34, "Unknown smart type", 0x0321},
};

// Fills a channel record by hand and calls the naming step directly, without a detection cycle, so
// that a failure points at the naming and not at the measurement. Both sockets must give the same
// answers.
TEST_F(ExtSensorTest, NamesAndCodesByClassAndType)
{
    for (const PropertiesCase& c : properties_cases) {
        for (int socket : {2, 3}) {
            ResistorSensor* rec = &socket_channel(socket)->sensor;
            *rec = ResistorSensor{};
            // A record that is not valid is refused with -1 and left as it was, so the flag must
            // be set before the call.
            rec->valid = 1;
            rec->sensor_class = c.letter;
            rec->type = c.type_before;
            rec->serial = 77;
            ASSERT_EQ(ExternalDetection_UpdateSensorProperties(socket), 0);
            EXPECT_EQ(rec->type, c.type) << c.letter << " " << c.type_before;
            EXPECT_STREQ(rec->name, c.name) << c.letter << " " << c.type_before;
            EXPECT_EQ(rec->softid, c.softid) << c.letter << " " << c.type_before;
            // The serial is no part of the naming and must come through untouched.
            EXPECT_EQ(rec->serial, 77u);
        }
    }
}

// The record says just class 'f' and type 17 in each case, so the five names can only come from
// the sensor plugged into the simulated socket. The type stays 17 whatever the name.
TEST_F(ExtSensorTest, MassFlowNamedByItsRangeType)
{
    struct {
        const char* preset;
        const char* name;
        uint32_t softid;
    } cases[] = {
        {"flenvo5qal3", "Flenvo5Qal3", 0x0A01}, {"flenvo5qir4", "Flenvo5Qir4", 0x0A04},
        {"flenvo5qir6", "Flenvo5Qir6", 0x0A05}, {"flenvo5qal5", "Flenvo5Qal5", 0x0A02},
        {"flenvo5", "Flenvo5", 0x0A02},
    };
    for (const auto& c : cases) {
        plug(2, c.preset);
        // Wiping the record keeps a name from the case before from passing for this one's.
        resistor_sensor2 = ResistorSensor{};
        resistor_sensor2.valid = 1;
        resistor_sensor2.sensor_class = 'f';
        resistor_sensor2.type = 17;
        ASSERT_EQ(ExternalDetection_UpdateSensorProperties(2), 0);
        EXPECT_STREQ(resistor_sensor2.name, c.name);
        EXPECT_EQ(resistor_sensor2.softid, c.softid) << c.preset;
        EXPECT_EQ(resistor_sensor2.type, 17);
    }
    scenario("sensor2_memory_fail 1\n");
    ASSERT_EQ(ExternalDetection_UpdateSensorProperties(2), 0);
    EXPECT_STREQ(resistor_sensor2.name, "Flenvo5");
    EXPECT_EQ(resistor_sensor2.softid, 0x0A02u);
}

// The two refusals have their own codes: -2 for a channel that is not a sensor socket, -1 for a
// record that is not valid. The return value is checked inside the lambda because printed() hands
// back the output.
TEST_F(ExtSensorTest, PropertiesRefuseOtherChannelsAndInvalidRecords)
{
    EXPECT_EQ(printed([] { EXPECT_EQ(ExternalDetection_UpdateSensorProperties(1), -2); }),
              "ERROR: ExternalDetection_UpdateSensorProperties: bad channel (channel: 1)\n");
    // Class 'g' would set type 6 and the name "Sonvek54" if the update went ahead. Name "before"
    // and type 0 at the end show that the refusal comes ahead of the writes.
    resistor_sensor2.sensor_class = 'g';
    snprintf(resistor_sensor2.name, sizeof resistor_sensor2.name, "%s", "before");
    EXPECT_EQ(printed([] { EXPECT_EQ(ExternalDetection_UpdateSensorProperties(2), -1); }),
              "ERROR: ExternalDetection_UpdateSensorProperties: sensor not valid.\n");
    EXPECT_STREQ(resistor_sensor2.name, "before");
    EXPECT_EQ(resistor_sensor2.type, 0);
}

// ---- Allowed sensors -------------------------------------------------------------------

TEST_F(ExtSensorTest, AllowedSensorsBySocket)
{
    // The types socket 2 accepts. Just 18 and 31 stand in both lists; the near pairs are split,
    // 145 here and 146 on socket 3.
    const int socket2[] = {6,  7,  8,  9,  10, 17, 18, 19, 20, 23, 26, 27, 28, 29, 30,
                           31, 32, 34, 36, 37, 38, 39, 58, 59, 60, 61, 62, 63, 65, 145};
    // Being allowed is separate from being detected: types 64 and 128 are missing from socket 2's
    // list, yet the detection cycle names them there and sets the active flag.
    const int socket3[] = {18, 22, 31, 41, 49, 50, 64, 128, 146};
    // No active sensor: both sockets answer 1, whatever the record says.
    resistor_sensor2.type = 22;
    // Each record holds a type that only the other socket accepts, 22 on socket 2 and 17 on socket
    // 3, so the answers of 1 below can come from nothing but the cleared active flags.
    resistor_sensor3.type = 17;
    EXPECT_EQ(ExternalDetection_isSensorWorksOnChannel(2), 1);
    EXPECT_EQ(ExternalDetection_isSensorWorksOnChannel(3), 1);
    // A channel that is not a socket gets 0 even with nothing plugged in, unlike an empty socket.
    EXPECT_EQ(ExternalDetection_isSensorWorksOnChannel(1), 0);
    // From here the type decides. The sweep over 0 to 255 also catches a type that slips into a
    // list by mistake, which a check of the listed types alone would miss.
    sensor2_active = sensor3_active = 1;
    for (int type = 0; type < 256; ++type) {
        resistor_sensor2.type = resistor_sensor3.type = type;
        bool on2 = std::find(std::begin(socket2), std::end(socket2), type) != std::end(socket2);
        bool on3 = std::find(std::begin(socket3), std::end(socket3), type) != std::end(socket3);
        EXPECT_EQ(ExternalDetection_isSensorWorksOnChannel(2), on2 ? 1 : 0) << type;
        EXPECT_EQ(ExternalDetection_isSensorWorksOnChannel(3), on3 ? 1 : 0) << type;
        EXPECT_EQ(ExternalDetection_isSensorWorksOnChannel(4), 0);
    }
}

// ---- The detection cycle -----------------------------------------------------------------

TEST_F(ExtSensorTest, HumiditySensorIsNamedAndActiveOnEitherSocket)
{
    // Socket 2 and socket 3 take the same smart sensor; one is unplugged at the end of its pass so
    // that the next pass has a single sensor on the board.
    for (int socket : {2, 3}) {
        extdetect_reset();
        plug(socket, "humidity");
        std::string out = printed([] { cycle(); });
        ResistorSensor* rec = &socket_channel(socket)->sensor;
        EXPECT_EQ(rec->sensor_class, 'f');
        EXPECT_EQ(rec->type, 31);
        EXPECT_STREQ(rec->name, "Humidity");
        EXPECT_EQ(rec->softid, 0x0B01u);
        EXPECT_EQ(rec->serial, 1234567u);
        EXPECT_EQ(socket == 2 ? sensor2_active : sensor3_active, 1u);
        // After a cycle that finds a sensor, old_class holds the class just recorded.
        EXPECT_EQ(extdetect.socket[socket_index(socket)].old_class, 'f');
        if (socket == 2) {
            // The message gives the type in hexadecimal: 0x1F is 31.
            EXPECT_TRUE(has(out, "ExternalDetection_MeasureChannels: Sensor2 (0x1F) active..... \n")) << out;
        }
        plug(socket, "off");
    }
}

// The name outlives the sensor, so a name in the record does not mean that something is plugged
// in; the active flag or class 'd' tells that. The sockets differ on the type: socket 2 goes back
// to 0 and socket 3 keeps 146.
TEST_F(ExtSensorTest, PulledSensorClearsTypeAndSerialAndKeepsTheRest)
{
    plug(2, "orvask7");
    plug(3, "dweln78");
    cycle();
    ASSERT_EQ(sensor2_active, 1u);
    ASSERT_EQ(sensor3_active, 1u);
    plug(2, "off");
    plug(3, "off");
    cycle();
    EXPECT_EQ(sensor2_active, 0u);
    EXPECT_EQ(sensor3_active, 0u);
    EXPECT_EQ(resistor_sensor2.sensor_class, 'd');
    EXPECT_EQ(resistor_sensor2.type, 0);
    EXPECT_EQ(resistor_sensor2.serial, 0u);
    EXPECT_STREQ(resistor_sensor2.name, "Orvask7");
    EXPECT_EQ(resistor_sensor3.type, 146);  // socket 3 keeps its type
    EXPECT_EQ(resistor_sensor3.serial, 0u);
    EXPECT_STREQ(resistor_sensor3.name, "Dweln78");
    // The accelerometer supplies: high voltage on, both sockets' off.
    const uint32_t a = sim_analog_value();
    EXPECT_TRUE(a & (1u << ANALOG_BIT_ACCEL_HV_SUPPLY));
    EXPECT_TRUE(a & (1u << ANALOG_BIT_ACCEL2_SUPPLY));
    EXPECT_TRUE(a & (1u << ANALOG_BIT_ACCEL3_SUPPLY));
}

// Runs the sensors through one whole cycle each, from the plug to the name. Types 64 and 128 are
// tried on both sockets and must come out alike.
TEST_F(ExtSensorTest, ResistorCodedAndOtherClassesOnTheSockets)
{
    struct {
        int socket;
        const char* preset;
        int32_t type;
        const char* name;
    } cases[] = {
        {2, "sonvek54", 6, "Sonvek54"},   {2, "sonvek52", 10, "Sonvek52"},     {2, "dweln53", 145, "Dweln53"},
        {2, "sonar", 36, "Sonar sensor"}, {2, "zintar5", 64, "Zintar5"},       {2, "accelerometer", 128, "Tesmo1"},
        {3, "dweln58", 146, "Dweln58"},   {3, "accelerometer", 128, "Tesmo1"}, {3, "zintar5", 64, "Zintar5"},
        {3, "sonvek57", 18, "Sonvek57"},
    };
    for (const auto& c : cases) {
        extdetect_reset();
        plug(c.socket, c.preset);
        std::string out = printed([] { cycle(); });
        ResistorSensor* rec = &socket_channel(c.socket)->sensor;
        EXPECT_EQ(c.socket == 2 ? sensor2_active : sensor3_active, 1u) << c.preset;
        EXPECT_EQ(rec->type, c.type) << c.preset;
        EXPECT_STREQ(rec->name, c.name);
        // The notice about an accelerometer without TEDS is checked for socket 3 alone.
        if (c.socket == 3 && c.type == 128) {
            EXPECT_TRUE(has(out, "No TEDS accelerometner (type 128).\n")) << out;
        }
        plug(c.socket, "off");
    }
}

// One sensor replaced by another between two cycles, of another class or
// a smart sensor by another smart one: the socket is inactive for exactly
// one cycle.
TEST_F(ExtSensorTest, ReplacedSensorIsAbsentForOneCycle)
{
    // The rows cover a change of class, such as "sonvek54" ('g') to "orvask7" ('f'), and a change
    // within class 'f', such as "humidity" (type 31) to "flenvo5qal3" (type 17), where the class
    // letter alone could not show the swap.
    struct {
        int socket;
        const char* first;
        const char* second;
        int32_t type;
    } cases[] = {
        {2, "sonvek54", "orvask7", 38},
        {2, "orvask5", "sonvek53", 7},
        {3, "sonvek57", "dweln78", 146},
        {3, "dweln78", "sonvek52", 10},
        {2, "humidity", "flenvo5qal3", 17},
        {2, "orvask7", "kembli7", 39},
        {3, "dweln58", "accelerometer", 128},
        {3, "accelerometer", "zintar5", 64},
    };
    for (const auto& c : cases) {
        extdetect_reset();
        plug(c.socket, c.first);
        cycle();
        // Both flags are taken by reference, so the checks after each cycle() read the live values
        // and the assignment below reaches the detection's own state.
        uint32_t& active = c.socket == 2 ? sensor2_active : sensor3_active;
        uint32_t& old_active = extdetect.socket[socket_index(c.socket)].old_active;
        ASSERT_EQ(active, 1u) << c.first;
        old_active = 1;  // the status display has acted on it
        plug(c.socket, c.second);
        cycle();
        // The empty cycle is what makes a swap visible. The status decision looks for active
        // differing from old_active; here they are 0 and 1. Had active stayed at 1, the two would
        // be equal and the new sensor would go unnoticed.
        EXPECT_EQ(active, 0u) << c.first << " -> " << c.second;
        // The cycle must leave old_active alone: it belongs to the status decision, which updates
        // it when it has acted.
        EXPECT_EQ(old_active, 1u);
        EXPECT_EQ(socket_channel(c.socket)->sensor.sensor_class, 'd');
        cycle();
        EXPECT_EQ(active, 1u) << c.first << " -> " << c.second;
        EXPECT_EQ(socket_channel(c.socket)->sensor.type, c.type);
        plug(c.socket, "off");
    }
}

// A smart sensor's memory read is repeated within the cycle: three failures leave a fourth try
// that succeeds, four use the cycle up and the socket counts as empty.
TEST_F(ExtSensorTest, SmartSensorGetsFourTriesPerCycle)
{
    plug(2, "orvask5");
    scenario("sensor2_memory_fail 3\n");
    cycle();
    EXPECT_EQ(sensor2_active, 1u);
    EXPECT_EQ(resistor_sensor2.type, 37);

    // The socket is emptied for one cycle first, so that the second plug-in is detected afresh and
    // does not meet the sensor still active from above.
    plug(2, "off");
    cycle();
    plug(2, "orvask5");
    scenario("sensor2_memory_fail 4\n");
    std::string out = printed([] { cycle(); });
    EXPECT_TRUE(has(out, "ERROR: ExternalDetection_MeasureChannels: I2C Sensor 2 error (0x00)..... \n")) << out;
    EXPECT_EQ(sensor2_active, 0u);
    EXPECT_EQ(resistor_sensor2.sensor_class, 'd');
    // The remembered class goes back to 'd' with the record. The four failures are used up by
    // then, so the next cycle reads the memory and finds the sensor at once, without a further
    // empty cycle.
    EXPECT_EQ(old_sensor2_class, 'd');
    cycle();  // the next cycle tries anew
    EXPECT_EQ(sensor2_active, 1u);
    EXPECT_STREQ(resistor_sensor2.name, "Orvask5");

    plug(3, "humidity");
    scenario("sensor3_memory_fail always\n");
    out = printed([] { cycle(); });
    // The two sockets' messages are not the same text: socket 3's has a blank before the dots and
    // socket 2's has none.
    EXPECT_TRUE(has(out, "ERROR: ExternalDetection_MeasureChannels: I2C Sensor 3 error (0x00) ..... \n")) << out;
    cycle();
    EXPECT_EQ(sensor3_active, 0u);
}

// A reading between two bands keeps an active sensor's record whole.
TEST_F(ExtSensorTest, ReadingInNoBandKeepsTheRecord)
{
    // A reading that matches no band is no evidence of a change, so neither the flag nor the
    // record may move. Otherwise a sensor in use would drop out on one odd value.
    for (int socket : {2, 3}) {
        extdetect_reset();
        plug(socket, "orvask7");
        cycle();
        // The key ends in a blank, so that with a value it forms a whole scenario line, such as
        // "sensor2_resistor 47000".
        const std::string key = "sensor" + std::to_string(socket) + "_resistor ";
        for (const char* between : {"47000", "2110", "5150"}) {
            scenario(key + between + "\n");
            cycle();
            ResistorSensor* rec = &socket_channel(socket)->sensor;
            EXPECT_EQ(socket == 2 ? sensor2_active : sensor3_active, 1u) << between;
            EXPECT_EQ(rec->type, 38) << between;
            EXPECT_EQ(rec->sensor_class, 'f');
            EXPECT_STREQ(rec->name, "Orvask7");
            EXPECT_EQ(rec->softid, 0x0211u);
            EXPECT_EQ(rec->serial, 1234567u);
            EXPECT_EQ(extdetect.socket[socket_index(socket)].old_class, 'f');
        }
        // After the three odd values one more cycle at 100000 must still show type 38. A pulled
        // sensor would have left 0 on socket 2.
        scenario(key + "100000\n");
        cycle();
        EXPECT_EQ(socket_channel(socket)->sensor.type, 38);
    }
}

// A failed measurement clears valid but not the active flag, so the two can disagree: active 1
// with valid 0. Code that uses the record has to look at valid as well, as the redirect does here.
TEST_F(ExtSensorTest, FailedResistorMeasurementKeepsTheActiveFlag)
{
    plug(2, "orvask7");
    cycle();
    scenario("sensor2_resistor_fail on\n");
    std::string out = printed([] { cycle(); });
    EXPECT_TRUE(has(out, "ERROR: ExternalDetection_MeasureChannels: bad result from raw_sensor_resistor_test().\n"));
    EXPECT_EQ(resistor_sensor2.valid, 0u);
    EXPECT_EQ(sensor2_active, 1u);
    EXPECT_EQ(resistor_sensor2.type, 38);
    // The redirect then takes the channel and falls back.
    ExternalPlan p = ExternalDetection_RedirectPlan(2);
    // Socket 2 leaves its own number here although the plan opens channel 1. Socket 3, further
    // down, sets 1 in the same situation.
    EXPECT_EQ(external_sensor_channel, 2u);
    EXPECT_EQ(p.screen, ExternalScreen::Ultrasound);
    EXPECT_EQ(p.channel, 1);
    // During a survey the same failure leads back to the survey screen instead of the ultrasound
    // screen.
    survey_active = 1;
    p = ExternalDetection_RedirectPlan(2);
    EXPECT_EQ(p.screen, ExternalScreen::SurveyScreen);
    survey_active = 0;
    // Socket 3 falls back to the internal sensor's channel.
    plug(3, "dweln78");
    cycle();
    scenario("sensor3_resistor_fail on\n");
    cycle();
    EXPECT_EQ(resistor_sensor3.valid, 0u);
    EXPECT_EQ(sensor3_active, 1u);
    p = ExternalDetection_RedirectPlan(3);
    EXPECT_EQ(external_sensor_channel, 1u);
    EXPECT_EQ(p.screen, ExternalScreen::Ultrasound);
    EXPECT_EQ(p.channel, 1);
}

TEST_F(ExtSensorTest, LubricationInstrumentMeasuresSocket2Only)
{
    variant("lubrication");
    // This sensor stays in socket 3 for the whole test, to show that this variant leaves an
    // occupied socket 3 alone.
    plug(3, "dweln78");
    // On the full instrument these four presets become active on socket 2 with types 6, 145, 36
    // and 64. Here the type must stay 0 and the flag clear.
    for (const char* preset : {"sonvek54", "dweln53", "sonar", "zintar5"}) {
        plug(2, preset);
        cycle();
        EXPECT_EQ(sensor2_active, 0u) << preset;
        EXPECT_EQ(resistor_sensor2.type, 0) << preset;
        plug(2, "off");
        cycle();
    }
    EXPECT_EQ(resistor_sensor3.valid, 0u);  // never measured
    EXPECT_EQ(sensor3_active, 0u);
    plug(2, "unctor5");
    cycle();
    EXPECT_EQ(sensor2_active, 1u);
    EXPECT_STREQ(resistor_sensor2.name, "Unctor5");
    plug(2, "accelerometer");  // via the replacement: one empty cycle
    // The first cycle sees "unctor5" gone and the second picks up the accelerometer, so a single
    // cycle would leave the flag at 0.
    cycle();
    cycle();
    EXPECT_EQ(sensor2_active, 1u);
    EXPECT_EQ(resistor_sensor2.type, 128);
}

// Socket 3 is served when both sensor groups are present and the variant is not the lubrication
// one; leaving out either group is enough to switch it off.
TEST_F(ExtSensorTest, Socket3NeedsBothSensorGroups)
{
    struct {
        const char* flags;
        bool socket3;
    } cases[] = {{"", true}, {"sensor_group1_absent", false}, {"sensor_group2_absent", false}, {"lubrication", false}};
    for (const auto& c : cases) {
        variant(c.flags);
        extdetect_reset();
        plug(3, "accelerometer");
        cycle();
        // A valid flag of 0 beside the cleared active flag shows that the cycle took no reading
        // for the socket.
        EXPECT_EQ(resistor_sensor3.valid, c.socket3 ? 1u : 0u) << c.flags;
        EXPECT_EQ(sensor3_active, c.socket3 ? 1u : 0u) << c.flags;
    }
}

// Leaving out group 1 takes away the recognition by resistor value, not socket 2 itself: the
// accelerometer is still found there as class 'l'. The socket read as empty before, so one cycle
// is enough to make it active.
TEST_F(ExtSensorTest, WithoutSensorGroup1ResistorCodedSocketsReadEmpty)
{
    variant("sensor_group1_absent");
    scenario("sensor2_resistor 2200\n");
    cycle();
    EXPECT_EQ(resistor_sensor2.sensor_class, 'd');
    EXPECT_EQ(sensor2_active, 0u);
    plug(2, "accelerometer");
    cycle();
    EXPECT_EQ(resistor_sensor2.sensor_class, 'l');
    EXPECT_EQ(sensor2_active, 1u);
}

TEST_F(ExtSensorTest, DetectionRunsOnSlot7Every200Ms)
{
    ExternalDetection_Start();
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_DETECTION), 200000u);
    // The hook gets a lambda without captures, which cannot reach a local variable. The static
    // pointer gives it a way to the counter.
    int displays = 0;
    static int* counter;
    counter = &displays;
    extdetect_display_status = [] { ++*counter; };
    plug(2, "humidity");
    // Sleeping 210 ms goes past one 200 ms period and stays short of the second, so a single
    // detection is due when poll_events() runs, and the status display is called once with it.
    board_sleep_us(210000);
    poll_events();
    EXPECT_EQ(sensor2_active, 1u);
    EXPECT_EQ(displays, 1);
    ExternalDetection_Stop();
    EXPECT_FALSE(sim_event_slot_running(EVENT_DETECTION));
    // The hook must not outlive the test: it writes through a pointer to a local counter that is
    // gone after the return.
    extdetect_display_status = nullptr;
}

// ---- Redirect ----------------------------------------------------------------------------

struct RedirectCase {
    int channel;
    int32_t type;
    ExternalScreen screen;
    // The channel the plan must name for the screen. In this table it equals the socket asked for;
    // the fallbacks to channel 1 have tests of their own.
    int opens_for;
};
// The socket counts as well as the type: 37 opens the prepared ultrasound screen from socket 2 and
// the notice from socket 3, and 128 opens ultrasound from 2 and the accelerometer screen from 3.
// The plan does not ask whether the type is allowed: 17 on socket 3 still gets the mass flow
// screen.
const RedirectCase redirect_cases[] = {
    {2, 37, ExternalScreen::UltrasoundPrepared, 2},
    {3, 37, ExternalScreen::UnknownSensorNotice, 3},
    {2, 1, ExternalScreen::UltrasoundPrepared, 2},
    {3, 1, ExternalScreen::UnknownSensorNotice, 3},
    {2, 6, ExternalScreen::UltrasoundPrepared, 2},
    {3, 18, ExternalScreen::Ultrasound, 3},
    {2, 38, ExternalScreen::UltrasoundPrepared, 2},
    {3, 146, ExternalScreen::Ultrasound, 3},
    {2, 145, ExternalScreen::UltrasoundPrepared, 2},
    {2, 63, ExternalScreen::UltrasoundPrepared, 2},
    {2, 17, ExternalScreen::MassFlow, 2},
    {3, 17, ExternalScreen::MassFlow, 3},
    {2, 19, ExternalScreen::UnknownSensorNotice, 2},
    {2, 20, ExternalScreen::UnknownSensorNotice, 2},
    {2, 23, ExternalScreen::UnknownSensorNotice, 2},
    {3, 19, ExternalScreen::UnknownSensorNotice, 3},
    {2, 22, ExternalScreen::Ultrasound, 2},
    {3, 22, ExternalScreen::Ultrasound, 3},
    {2, 31, ExternalScreen::Humidity, 2},
    {3, 31, ExternalScreen::Humidity, 3},
    {2, 36, ExternalScreen::Sonar, 2},
    {3, 36, ExternalScreen::Sonar, 3},
    {2, 128, ExternalScreen::Ultrasound, 2},
    {3, 128, ExternalScreen::Accelerometer, 3},
    {3, 50, ExternalScreen::Accelerometer, 3},
    {2, 64, ExternalScreen::Trigger, 2},
    {3, 64, ExternalScreen::Trigger, 3},
};

TEST_F(ExtSensorTest, RedirectChoosesTheScreenByType)
{
    for (const RedirectCase& c : redirect_cases) {
        extdetect_reset();
        ResistorSensor* rec = &socket_channel(c.channel)->sensor;
        // Record and flag are set by hand, which is enough for a plan: it needs a valid record and
        // an active socket, not a detection cycle.
        rec->valid = 1;
        rec->type = c.type;
        (c.channel == 2 ? sensor2_active : sensor3_active) = 1;
        std::string out;
        ExternalPlan p{};
        out = printed([&] { p = ExternalDetection_RedirectPlan(c.channel); });
        EXPECT_EQ(p.screen, c.screen) << c.channel << " type " << c.type;
        EXPECT_EQ(p.channel, c.opens_for) << c.channel << " type " << c.type;
        EXPECT_EQ(external_sensor_channel, static_cast<uint32_t>(c.channel));
        EXPECT_TRUE(p.default_volume);
        // The hatch check and ACADC channel 2 go with the prepared ultrasound screen alone. For
        // the other screens in the table the plan carries no check and channel 0.
        EXPECT_EQ(p.hatch_check, c.screen == ExternalScreen::UltrasoundPrepared);
        EXPECT_EQ(p.acadc_channel, c.screen == ExternalScreen::UltrasoundPrepared ? 2 : 0);
        if (c.screen == ExternalScreen::UnknownSensorNotice) {
            // The two messages differ by one blank before the colon on socket 2, so the texts are
            // compared whole.
            EXPECT_EQ(out,
                      c.channel == 2 ? "ERROR: ExternalDetection_RedirectMenuChannel : unknown sensor \n"
                                     : "ERROR: ExternalDetection_RedirectMenuChannel: unknown sensor \n");
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

TEST_F(ExtSensorTest, RedirectOfAnUnknownTypeFallsBack)
{
    resistor_sensor2.valid = 1;
    // Type 34 is on socket 2's allowed list but has no screen, so the allowed check alone does not
    // keep a sensor out of this fallback.
    resistor_sensor2.type = 34;
    sensor2_active = 1;
    ExternalPlan p{};
    EXPECT_EQ(printed([&] { p = ExternalDetection_RedirectPlan(2); }),
              "ERROR: ExternalDetection_RedirectMenuChannel: channel 2 type 34 unknown, returning to internal US.\n");
    EXPECT_EQ(p.screen, ExternalScreen::Ultrasound);
    EXPECT_EQ(p.channel, 1);
    variant("no_internal_sensor");
    p = ExternalDetection_RedirectPlan(2);
    EXPECT_EQ(p.screen, ExternalScreen::InternalTemperature);
}

TEST_F(ExtSensorTest, RedirectOfAnEmptySocket)
{
    // Socket 2 looks at the survey and at the missing internal sensor; socket 3 answers with the
    // ultrasound screen in its three rows.
    struct {
        int channel;
        const char* flags;
        int survey;
        ExternalScreen screen;
    } cases[] = {
        {2, "", 0, ExternalScreen::Ultrasound},
        {2, "", 1, ExternalScreen::SurveyScreen},
        {2, "no_internal_sensor", 0, ExternalScreen::InternalTemperature},
        {3, "", 0, ExternalScreen::Ultrasound},
        {3, "", 1, ExternalScreen::Ultrasound},
        {3, "no_internal_sensor", 0, ExternalScreen::Ultrasound},
    };
    for (const auto& c : cases) {
        variant(c.flags);
        extdetect_reset();
        // Starting from 3 shows whether the call wrote the channel: the survey plan leaves the 3
        // standing, the others set 1.
        external_sensor_channel = 3;
        survey_active = c.survey;
        ExternalPlan p = ExternalDetection_RedirectPlan(c.channel);
        EXPECT_EQ(p.screen, c.screen) << c.channel << " " << c.flags << " survey " << c.survey;
        EXPECT_EQ(p.channel, c.screen == ExternalScreen::SurveyScreen ? c.channel : 1);
        EXPECT_EQ(external_sensor_channel, c.screen == ExternalScreen::SurveyScreen ? 3u : 1u);
    }
}

TEST_F(ExtSensorTest, RedirectOfAnotherChannelGoesToTheInternalSensor)
{
    external_sensor_channel = 2;
    ExternalPlan p{};
    EXPECT_EQ(printed([&] { p = ExternalDetection_RedirectPlan(5); }),
              "ERROR: ExternalDetection_RedirectMenuChannel: unknown channel 5,  returning to internal US.\n");
    EXPECT_EQ(p.screen, ExternalScreen::Ultrasound);
    EXPECT_EQ(p.channel, 1);
    EXPECT_EQ(p.acadc_channel, 1);
    EXPECT_TRUE(p.hatch_check);
    EXPECT_TRUE(p.default_volume);
    EXPECT_EQ(external_sensor_channel, 1u);
    variant("no_internal_sensor");
    external_sensor_channel = 2;
    p = ExternalDetection_RedirectPlan(5);
    EXPECT_EQ(p.screen, ExternalScreen::InternalTemperature);
    EXPECT_EQ(p.acadc_channel, 0);
    // With no internal sensor an unknown channel leaves the 2 in place. An empty socket 2 on the
    // same variant sets 1 instead, as the test above has it.
    EXPECT_EQ(external_sensor_channel, 2u);
}

TEST_F(ExtSensorTest, RedirectPrepareStopsTheDetectionAndFillsTheRecord)
{
    plug(3, "flenvo5qal3");
    cycle();
    ASSERT_EQ(sensor3_active, 1u);
    ExternalDetection_Start();
    // Emptying the name makes its return a proof that the call filled the record anew.
    resistor_sensor3.name[0] = 0;
    // A refusal still has its effects: the detection is stopped and the record filled before the
    // answer. A caller that stays on its screen after false has no detection running.
    EXPECT_FALSE(ExternalDetection_RedirectPrepare(3));  // mass flow is not for socket 3
    EXPECT_FALSE(sim_event_slot_running(EVENT_DETECTION));
    EXPECT_STREQ(resistor_sensor3.name, "Flenvo5Qal3");
    plug(2, "humidity");
    cycle();
    EXPECT_TRUE(ExternalDetection_RedirectPrepare(2));
}

// ---- The not-allowed wait -------------------------------------------------------------------

// The wait runs as the main loop's first screen, so that it reads the
// keypad as on the instrument; the main loop then ends.
struct WaitRun {
    int channel;
    // Starts at -1, so a wait that was never reached cannot pass for an answer of 0 or 1.
    int result;
    uint64_t started_us, ended_us;
    int readouts, displays;
};
// Kept global because the hooks are lambdas without captures and have no other way to hand over
// their numbers.
WaitRun wait_run;
// A pass of the wait: its 10 ms sleep and, when due, a detection cycle (the
// two sockets' measurements with their 10 ms settling each).
constexpr uint64_t WAIT_PASS_BOUND_US = 50000;

// Returns the exit code of the main loop; the answer of the wait itself is left in
// wait_run.result. The two are independent, as a run can end with code 0 and a result of 1.
uint32_t run_wait(int channel)
{
    wait_run = WaitRun{channel, -1, 0, 0, 0, 0};
    gui_first_screen = [] {
        wait_run.started_us = board_monotonic_us();
        ExternalDetection_showPop_up(wait_run.channel);
        wait_run.result = ExternalDetection_WaitUntilAllowed(wait_run.channel);
        wait_run.ended_us = board_monotonic_us();
        // Ends the main loop after this one screen; without it open_gui() would go on to its
        // normal screens.
        exit_flag = 1;
    };
    extdetect_display_status = [] { ++wait_run.displays; };
    device_failure_count = 0;
    invalid_database = 0;
    PcbNr = 272100042;
    const uint32_t code = open_gui();
    gui_first_screen = nullptr;
    extdetect_display_status = nullptr;
    return code;
}

TEST_F(ExtSensorTest, NotAllowedWaitEndsWithinACycleOfTheSensorLeaving)
{
    plug(3, "flenvo5qal3");
    cycle();
    ASSERT_EQ(ExternalDetection_isSensorWorksOnChannel(3), 0);
    // The readout is started just to show that it stays silent: at a 200 ms period it would be due
    // several times in the 1.5 seconds before the sensor leaves.
    ASSERT_EQ(start_event(EVENT_READOUT, 200, 0, [] { ++wait_run.readouts; }), 0);
    ExternalDetection_Start();
    // The keys come at 1.0 to 1.2 s, ahead of the unplugging at 1.5 s, so a wait that ended on a
    // key would fail the lower bound below.
    scenario("1.5 set plug 3 off\n1.0 F1\n1.1 ENTER\n1.2 ON\n");
    std::string out = printed([] { EXPECT_EQ(run_wait(3), 0u); });
    EXPECT_EQ(wait_run.result, 1);
    EXPECT_GE(wait_run.ended_us, 1500000u);
    // The latest end is the unplugging at 1.5 s, plus one 200 ms detection period, plus one pass
    // of 50 ms: 1750000 us.
    EXPECT_LE(wait_run.ended_us, 1500000u + 200000u + WAIT_PASS_BOUND_US);
    EXPECT_EQ(sensor3_active, 0u);
    EXPECT_EQ(wait_run.readouts, 0);  // slot 1 never ran inside the wait
    EXPECT_EQ(wait_run.displays, 0);  // nor the status display
    EXPECT_EQ(sim_keypad_pending(), 0u);  // the keys were read and dropped
    EXPECT_FALSE(has(out, "KB ON")) << out;
    EXPECT_FALSE(sim_event_slot_running(EVENT_DETECTION));
    (void)stop_event(EVENT_READOUT);
}

TEST_F(ExtSensorTest, NotAllowedWaitEndsOnTheStopFlag)
{
    // Type 146 is allowed on socket 3 and not on socket 2, and nobody pulls the sensor here, so
    // the wait has to end in another way.
    plug(2, "dweln78");
    cycle();
    ASSERT_EQ(ExternalDetection_isSensorWorksOnChannel(2), 0);
    // The automatic power-down (slot 4) runs inside the wait and ends the
    // run with its exit code; a key does not re-arm it.
    AutoPowerDown = 1;
    // Read before the timer is armed, so the power-down cannot come earlier than 65 s after this
    // value.
    const uint64_t armed = board_monotonic_us();
    trigger_auto_power_down();
    // If this key re-armed the timer, the end would move to about 95 s and miss the upper bound,
    // which allows one pass beyond 65 s.
    scenario("30 F1\n");
    uint32_t code = 0;
    std::string out = printed([&] { code = run_wait(2); });
    EXPECT_EQ(code, static_cast<uint32_t>(EXIT_AUTO_POWERDOWN));
    EXPECT_EQ(wait_run.result, 0);
    EXPECT_GE(wait_run.ended_us, armed + 65000000u);
    EXPECT_LE(wait_run.ended_us, armed + 65000000u + WAIT_PASS_BOUND_US);
    EXPECT_TRUE(has(out, "AutoPowerDownEvent!!!!\n")) << out;
    EXPECT_EQ(sensor2_active, 1u);
    AutoPowerDown = 0;
}

// The hatch-test channel check with a stand-in for the hatch test's
// answer, run as the main loop's first screen.
struct HatchRun {
    HatchWait how;
    int result;
    uint64_t ended_us;
};
HatchRun hatch_run;

// Event times in the text are absolute on the board's clock; the caller converts them. The
// function returns void because ASSERT_EQ needs that, and a failed assertion leaves this helper
// only, not the test that called it.
void run_hatch_check(HatchWait how, const std::string& events)
{
    hatch_run = HatchRun{how, -1, 0};
    ASSERT_EQ(sim_scenario_text(events), 0);
    gui_first_screen = [] {
        hatch_run.result = ExternalDetection_HatchChannelCheck(hatch_run.how);
        hatch_run.ended_us = board_monotonic_us();
        exit_flag = 1;
    };
    device_failure_count = 0;
    invalid_database = 0;
    PcbNr = 272100042;
    testing::internal::CaptureStdout();
    (void)open_gui();
    (void)testing::internal::GetCapturedStdout();
    gui_first_screen = nullptr;
}

TEST_F(ExtSensorTest, HatchChannelCheckWaitsForF2OrTheStopFlag)
{
    install_signal_handlers();
    // Stands in for the hatch test and reports a changed channel, without which the check returns
    // at once and never waits.
    extdetect_hatch_channel_changed = [] { return 1; };
    briselsurvey = 2;
    struct {
        HatchWait how;
        const char* events;  // "<seconds from now> <event>"
        int result;
        // Counted from the start of the case. Both ways of waiting have to sit out F1, and the key
        // case ENTER too, and end on F2 or the signal.
        uint64_t ends_after_us;
    } cases[] = {
        {HatchWait::F2Key, "1.0 F1\n1.2 ENTER\n1.5 F2\n", 1, 1500000},
        {HatchWait::F2Flag, "1.0 F1\n1.5 F2\n", 1, 1500000},
        {HatchWait::F2Key, "1.0 signal INT\n", 0, 1000000},
        {HatchWait::F2Flag, "1.0 signal INT\n", 0, 1000000},
    };
    for (const auto& c : cases) {
        // The run before left the flag at 1 to end its main loop. Carried over, it would end the
        // next wait before any key was read.
        exit_flag = 0;
        // The clock runs on from case to case, so each event time is shifted by the start. With a
        // start at 3.2 s, "1.5 F2" becomes "4.700000 F2"; the rest of the line keeps its leading
        // blank.
        const uint64_t t0 = board_monotonic_us();
        std::string events, line;
        std::istringstream in(c.events);
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            events += std::to_string(static_cast<double>(t0) / 1e6 + std::stod(line.substr(0, space))) +
                line.substr(space) + "\n";
        }
        run_hatch_check(c.how, events);
        EXPECT_EQ(hatch_run.result, c.result) << c.events;
        EXPECT_GE(hatch_run.ended_us, t0 + c.ends_after_us) << c.events;
        EXPECT_LE(hatch_run.ended_us, t0 + c.ends_after_us + 20000) << c.events;
    }
    // The picture is structure 109.
    const std::vector<uint8_t> shown(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer);
    // The picture left by the last case was copied first, since drawing the reference overwrites
    // the same buffer.
    GuiLib_ClearDisplay();
    GuiLib_PresentStructure(109, 0, 1);
    EXPECT_EQ(shown, std::vector<uint8_t>(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer));

    // No check outside the leak step, or when the channel is the survey's.
    for (int step : {0, 1}) {
        briselsurvey = step;
        exit_flag = 0;
        EXPECT_EQ(ExternalDetection_HatchChannelCheck(HatchWait::F2Key), 0);
    }
    briselsurvey = 2;
    extdetect_hatch_channel_changed = [] { return 0; };
    const uint64_t t0 = board_monotonic_us();
    EXPECT_EQ(ExternalDetection_HatchChannelCheck(HatchWait::F2Key), 0);
    // An unchanged clock shows that the refusal neither sleeps nor waits for a key.
    EXPECT_EQ(board_monotonic_us(), t0);
    extdetect_hatch_channel_changed = nullptr;
    briselsurvey = 0;
    exit_flag = 0;
}

TEST_F(ExtSensorTest, NotAllowedPicturesBySocket)
{
    // Socket 2's picture must match structure 85 and socket 3's structure 84. Each is compared
    // with a fresh drawing on a cleared display, so leftovers of the one before would show up as a
    // difference.
    ExternalDetection_showPop_up(2);
    std::vector<uint8_t> socket2(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer);
    GuiLib_ClearDisplay();
    GuiLib_PresentStructure(85, 0, 1);
    EXPECT_EQ(socket2, std::vector<uint8_t>(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer));
    ExternalDetection_showPop_up(3);
    std::vector<uint8_t> socket3(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer);
    EXPECT_NE(socket2, socket3);
    GuiLib_ClearDisplay();
    GuiLib_PresentStructure(84, 0, 1);
    EXPECT_EQ(socket3, std::vector<uint8_t>(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer));
}

TEST_F(ExtSensorTest, SensorDetectedPopUpRunsTheDetection)
{
    ASSERT_EQ(start_event(EVENT_READOUT, 200, 0, [] {}), 0);
    Popup_SensorDetected();
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));  // saved and stopped
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_POPUP), 2000000u);
    const std::vector<uint8_t> shown(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer);
    GuiLib_ClearDisplay();
    GuiLib_PresentStructure(109, 0, 1);
    EXPECT_EQ(shown, std::vector<uint8_t>(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer));
    plug(2, "orvask5");
    (void)printed([] {
        // Ten steps of 210 ms make 2.1 s, just past the pop-up's 2 s. Each step is longer than the
        // 200 ms detection period, so the detection gets its turns before the pop-up closes.
        for (int i = 0; i < 10; ++i) {
            board_sleep_us(210000);
            poll_events();
        }
    });
    EXPECT_EQ(sensor2_active, 1u);  // the detection ran under the picture
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));  // the close brought the timers back
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    ExternalDetection_Stop();
    (void)stop_event(EVENT_READOUT);
}

// ---- Leaving -------------------------------------------------------------------------------

TEST_F(ExtSensorTest, LeavingGoesToTheInternalSensorAt50Db)
{
    external_sensor_channel = 2;
    ExternalPlan p = ExternalDetection_ExitPlan();
    EXPECT_EQ(p.screen, ExternalScreen::Ultrasound);
    EXPECT_EQ(p.channel, 1);
    EXPECT_EQ(p.acadc_channel, 1);
    EXPECT_TRUE(p.hatch_check);
    EXPECT_TRUE(p.default_volume);
    // The amplification is set to 50 when leaving goes to the internal sensor. On the variant
    // without one, below, the plan leaves the amplification and the channel number as they were.
    EXPECT_TRUE(p.amplification_50);
    EXPECT_FALSE(p.internal_ultrasound_first);
    EXPECT_EQ(external_sensor_channel, 1u);

    variant("no_internal_sensor");
    external_sensor_channel = 2;
    p = ExternalDetection_ExitPlan();
    EXPECT_EQ(p.screen, ExternalScreen::InternalTemperature);
    EXPECT_FALSE(p.amplification_50);
    EXPECT_EQ(external_sensor_channel, 2u);
}

TEST_F(ExtSensorTest, LeavingInASurveyGoesBackToTheSurvey)
{
    // The internal ultrasound comes first when the socket being measured has lost its sensor. The
    // other socket does not count: measuring on 2 with only 3 active gives true, with only 2
    // active false. Channel 1 and the lubrication variant give false.
    struct {
        const char* flags;
        int measured;
        uint32_t active2, active3;
        bool internal_first;
    } cases[] = {
        {"", 2, 0, 1, true},  {"", 2, 1, 0, false}, {"", 3, 1, 0, true},
        {"", 3, 0, 1, false}, {"", 1, 0, 0, false}, {"lubrication", 2, 0, 0, false},
    };
    survey_active = 1;
    for (const auto& c : cases) {
        variant(c.flags);
        sensorus_current_channel = c.measured;
        sensor2_active = c.active2;
        sensor3_active = c.active3;
        ExternalPlan p = ExternalDetection_ExitPlan();
        EXPECT_EQ(p.screen, ExternalScreen::SurveyScreen);
        EXPECT_EQ(p.internal_ultrasound_first, c.internal_first) << c.flags << " " << c.measured;
    }
    sensorus_current_channel = 1;
}

// ---- Status display ----------------------------------------------------------------------------

TEST_F(ExtSensorTest, StatusActsOnAChangeOfTheActiveFlag)
{
    // Arrival and loss are not mirror images: on menu 31 a new sensor draws the glyph, leaves and
    // redirects, while a lost one erases the glyph and leaves without a redirect. Menu 14 just
    // redraws its sensor information either way, and menu 22 does nothing on an arrival.
    struct {
        int menu;
        uint32_t now;
        bool glyph, leave, redirect, erase, info;
    } cases[] = {
        {31, 1, true, true, true, false, false},    {7, 1, true, true, true, false, false},
        {8, 1, true, true, true, false, false},     {39, 1, true, true, true, false, false},
        {51, 1, true, true, true, false, false},    {55, 1, true, true, true, false, false},
        {60, 1, true, true, true, false, false},    {14, 1, false, false, false, false, true},
        {22, 1, false, false, false, false, false}, {14, 0, false, false, false, false, true},
        {31, 0, false, true, false, true, false},   {38, 0, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        for (int socket : {2, 3}) {
            (socket == 2 ? sensor2_active : sensor3_active) = c.now;
            // Set to the opposite of the current flag, which is what makes the call see a change.
            extdetect.socket[socket_index(socket)].old_active = 1 - c.now;
            SocketStatus s = ExternalDetection_SocketStatus(socket, c.menu);
            // The change is reported even where the menu calls for no action, as on menu 22.
            EXPECT_TRUE(s.changed);
            EXPECT_EQ(s.draw_glyph, c.glyph) << c.menu << " " << c.now;
            EXPECT_EQ(s.leave, c.leave) << c.menu << " " << c.now;
            EXPECT_EQ(s.redirect, c.redirect) << c.menu << " " << c.now;
            EXPECT_EQ(s.erase_glyph, c.erase) << c.menu << " " << c.now;
            EXPECT_EQ(s.redraw_sensor_info, c.info) << c.menu << " " << c.now;
            // The call itself takes over the new flag, so asking is not free of effects: a second
            // caller in the same cycle would be told that nothing changed.
            EXPECT_EQ(extdetect.socket[socket_index(socket)].old_active, c.now);
            // Acted on: the next display sees no change.
            s = ExternalDetection_SocketStatus(socket, c.menu);
            EXPECT_FALSE(s.changed);
            EXPECT_FALSE(s.leave || s.redirect || s.draw_glyph || s.erase_glyph || s.redraw_sensor_info);
        }
    }
    // Off a tallowin survey the status may do more than redraw; with the flag set it is held to
    // redrawing.
    EXPECT_FALSE(ExternalDetection_StatusOnlyRedraws());
    tallowin_survey_active = 1;
    EXPECT_TRUE(ExternalDetection_StatusOnlyRedraws());
}

// ---- Channel bar -------------------------------------------------------------------------------

std::vector<uint8_t> display()
{
    // Hands back a copy, so that a picture can be kept while the display is cleared and drawn
    // again.
    return std::vector<uint8_t>(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer);
}
bool blank(const std::vector<uint8_t>& image)
{
    return std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0; });
}

TEST_F(ExtSensorTest, ChannelBarReturnsTheMeasuredSocket)
{
    plug(2, "orvask7");
    cycle();
    GuiLib_ClearDisplay();
    // The result is not the socket's number: 2 gives 3, 3 gives 4 even with nothing plugged in
    // there, and channels 1 and 7 give 0.
    EXPECT_EQ(ExternalDetection_DrawChannelBar(2, -1), 3);
    EXPECT_FALSE(blank(display()));
    GuiLib_ClearDisplay();
    EXPECT_EQ(ExternalDetection_DrawChannelBar(3, -1), 4);
    GuiLib_ClearDisplay();
    // The second argument picks the highlight: 1 must give another picture than -1, while the
    // return value stays 0.
    EXPECT_EQ(ExternalDetection_DrawChannelBar(1, 1), 0);
    const std::vector<uint8_t> highlighted = display();
    GuiLib_ClearDisplay();
    EXPECT_EQ(ExternalDetection_DrawChannelBar(1, -1), 0);
    EXPECT_NE(display(), highlighted);
    EXPECT_EQ(ExternalDetection_DrawChannelBar(7, -1), 0);
}

TEST_F(ExtSensorTest, ChannelBarOfALubricationInstrumentDrawsNoChannelIcons)
{
    variant("lubrication");
    plug(2, "unctor5");
    cycle();
    ASSERT_EQ(sensor2_active, 1u);
    GuiLib_ClearDisplay();
    // Socket 2 is active, yet the answer is 0 where the full instrument gives 3.
    EXPECT_EQ(ExternalDetection_DrawChannelBar(2, 1), 0);
    // Only the sensor's name, left-aligned at the top: nothing below y 8.
    const std::vector<uint8_t> image = display();
    EXPECT_FALSE(blank(image));
    // The first 128 bytes hold the strip above y 8, where the name may stand; a channel icon
    // further down would set a byte beyond them.
    for (size_t i = 128; i < image.size(); ++i)
        ASSERT_EQ(image[i], 0) << "byte " << i;
    GuiLib_ClearDisplay();
    EXPECT_EQ(ExternalDetection_DrawChannelBar(1, 2), 0);
    EXPECT_TRUE(blank(display()));
}

}  // namespace

namespace {

// The command server's mark stands at (1, 27) while the server is enabled,
// on every variant.
TEST_F(ExtSensorTest, ChannelBarShowsTheServerMarkWhileEnabled)
{
    // The lubrication variant draws no channel icons, so it shows that the mark does not depend on
    // them.
    for (const char* flags : {"", "lubrication"}) {
        variant(flags);
        server_enabled = 0;
        GuiLib_ClearDisplay();
        (void)ExternalDetection_DrawChannelBar(1, -1);
        // Other parts of the bar may have dots in this area, so the test looks at the difference:
        // 5 dots without the mark would have to become 31 with it.
        const int without = dark_pixels(0, 27, 8, 33);
        server_enabled = 1;
        // The display is cleared before the second drawing, so that dots left from the first
        // cannot blur the count.
        GuiLib_ClearDisplay();
        (void)ExternalDetection_DrawChannelBar(1, -1);
        EXPECT_EQ(dark_pixels(0, 27, 8, 33), without + 26) << flags;  // the mark's 26 dots
        // The flag is global, so it is taken back before the next variant.
        server_enabled = 0;
    }
}

}  // namespace
