// Identification of the sensor on an external socket: classes, the
// identification block, the mass-flow and sound-level readers and the
// start-up preparation, against the simulated board.
#include "measure/extsensor_fixture.h"

#include "store/amplification.h"
#include "state/sensor_models.h"
#include "measure/sensorus.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ---- Classes --------------------------------------------------------------------

// The classification of a resistance as the record holds it.  The bands'
// ends need resistances finer than the converter resolves near them, so
// the record is set directly; the sockets' measurement follows below.
struct BandCase {
    float ohms;
    bool group1;
    int result;
    uint8_t letter;  // the class afterwards ('x': the one it had)
};
// Neighbouring bands share an end that belongs to neither: 300001 ohm is 'd' and 299999 is 'f',
// but 300000 returns 0. Between 45000 and 50000 lies a real gap, with both ends outside the bands.
const BandCase band_cases[] = {
    {300001.0f, true, 100, 'd'},
    {299999.0f, true, 102, 'f'},
    {300000.0f, true, 0, 'x'},
    {50000.0f, true, 0, 'x'},
    {50001.0f, true, 102, 'f'},
    {45000.0f, true, 0, 'x'},
    {44999.0f, true, 108, 'l'},
    {28000.0f, true, 0, 'x'},
    {5900.5f, true, 0, 'x'},
    {5901.5f, true, 111, 'o'},
    {5899.5f, true, 110, 'n'},
    {6500.0f, true, 0, 'x'},
    {4950.0f, true, 109, 'm'},
    {3900.0f, true, 113, 'q'},
    {3300.0f, true, 112, 'p'},
    {2300.0f, true, 103, 'g'},
    {1930.0f, true, 104, 'h'},
    {1580.0f, true, 105, 'i'},
    {1250.0f, true, 106, 'j'},
    {1030.0f, true, 107, 'k'},
    {1140.0f, true, 0, 'x'},
    {930.0f, true, 0, 'x'},
    {100.0f, true, 0, 'x'},
    // Without sensor group 1 the resistor-coded bands read as no sensor.
    {2200.0f, false, 100, 'd'},
    {6000.0f, false, 100, 'd'},
    {35000.0f, false, 108, 'l'},
    {100000.0f, false, 102, 'f'},
    {5900.5f, false, 0, 'x'},
};

TEST_F(ExtSensorTest, ClassesByBandWithEndsExcluded)
{
    for (const BandCase& c : band_cases) {
        variant(c.group1 ? "" : "sensor_group1_absent");
        resistor_sensor2.valid = 1;
        resistor_sensor2.resistor = c.ohms;
        // 'x' is no class letter of the table, so finding it again after a result of 0 shows that
        // the classification left the class alone.
        resistor_sensor2.sensor_class = 'x';
        EXPECT_EQ(identify_sensor_resistor_class(2), c.result) << c.ohms << (c.group1 ? "" : " no group 1");
        EXPECT_EQ(resistor_sensor2.sensor_class, c.letter) << c.ohms;
    }
}

TEST_F(ExtSensorTest, ResistanceInNoBandIsReportedAtVerbosityOne)
{
    // 45000 ohm is the excluded upper end of band 'l' and still below band 'f', which starts above
    // 50000, so it falls in no band.
    resistor_sensor3.valid = 1;
    resistor_sensor3.resistor = 45000.0f;
    EXPECT_EQ(printed([] { (void)identify_sensor_resistor_class(3); }), "");
    // Only the verbosity changes between the two calls; the record is the same, so the message
    // depends on nothing else.
    extsensor_id.verbose = 1;
    EXPECT_EQ(
        printed([] { (void)identify_sensor_resistor_class(3); }),
        "identify_sensor_resistor_class: resistance value does not belong to a range (resistor = 45000.000000).\n");
}

TEST_F(ExtSensorTest, ClassificationRefusesOtherChannelsAndInvalidRecords)
{
    EXPECT_EQ(printed([] { EXPECT_EQ(identify_sensor_resistor_class(1), -2); }),
              "identify_sensor_resistor_class: unknown sensor 1.\n");
    // 2300 ohm would classify as 'g' in a valid record. With the valid flag unset, the call must
    // return -1 and keep the 'd' given here.
    resistor_sensor3.resistor = 2300.0f;
    resistor_sensor3.sensor_class = 'd';
    EXPECT_EQ(printed([] { EXPECT_EQ(identify_sensor_resistor_class(3), -1); }),
              "identify_sensor_resistor_class: resistor sensor 3 not valid.\n");
    EXPECT_EQ(resistor_sensor3.sensor_class, 'd');
}

// Every preset of the simulated board measured on its socket.
struct PlugCase {
    const char* preset;
    int socket;
    uint8_t letter;
};
// Together the presets reach every class letter that band_cases expects, here through the
// simulated converter instead of a resistance written into the record. An empty socket is tried on
// both sides and reads as 'd'.
const PlugCase plug_cases[] = {
    {"sonvek54", 2, 'g'},      {"sonvek53", 2, 'h'}, {"sonvek55", 3, 'i'}, {"sonvek56", 2, 'j'}, {"sonvek52", 3, 'k'},
    {"sonar", 2, 'm'},         {"sonvek57", 3, 'n'}, {"zintar5", 3, 'o'},  {"dweln53", 2, 'p'},  {"dweln58", 3, 'q'},
    {"accelerometer", 3, 'l'}, {"humidity", 2, 'f'}, {"off", 2, 'd'},      {"off", 3, 'd'},
};

TEST_F(ExtSensorTest, SocketsMeasureTheClassOfThePluggedSensor)
{
    for (const PlugCase& c : plug_cases) {
        plug(c.socket, c.preset);
        // A failed measurement leaves the record as it was, so going on after one would compare
        // the class of an earlier row.
        ASSERT_EQ(measure_resistor(c.socket), 0) << c.preset;
        // The record is reached through the socket's channel so that one loop body serves both
        // sockets.
        ResistorSensor* rec = &socket_channel(c.socket)->sensor;
        EXPECT_EQ(rec->valid, 1u);
        EXPECT_EQ(rec->sensor_class, c.letter) << c.preset << " on socket " << c.socket;
    }
    // Either side of the smart band's upper end, as far as the converter
    // resolves it there.
    scenario("sensor2_resistor 310000\n");
    ASSERT_EQ(measure_resistor(2), 0);
    EXPECT_EQ(resistor_sensor2.sensor_class, 'd');
    scenario("sensor2_resistor 290000\n");
    ASSERT_EQ(measure_resistor(2), 0);
    EXPECT_EQ(resistor_sensor2.sensor_class, 'f');
}

TEST_F(ExtSensorTest, FailedResistorMeasurementLeavesTheRecord)
{
    plug(2, "sonvek54");
    // A good measurement first gives the record a resistance and the class 'g', which the failing
    // one must then leave standing.
    ASSERT_EQ(measure_resistor(2), 0);
    const float before = resistor_sensor2.resistor;
    // The plugged sensor changes together with the failure. Humidity would classify as 'f', so a
    // class that is still 'g' shows that nothing of the new sensor reached the record.
    scenario("sensor2_resistor_fail on\nplug 2 humidity\n");
    std::string out = printed([] { EXPECT_EQ(measure_resistor(2), -1); });
    EXPECT_TRUE(has(out, "ERROR: raw_sensor_resistor_test: rc= -1 Bad resistor measurement on channel 2\n")) << out;
    EXPECT_TRUE(has(out, "Bad resistor measurement on channel 2\n"));
    EXPECT_EQ(resistor_sensor2.resistor, before);
    EXPECT_EQ(resistor_sensor2.sensor_class, 'g');
    // The other socket still measures.
    plug(3, "sonvek57");
    // The failure was set for socket 2 alone, so socket 3 has to classify its sensor normally
    // while it lasts.
    EXPECT_EQ(measure_resistor(3), 0);
    EXPECT_EQ(resistor_sensor3.sensor_class, 'n');

    // The output starts at a value the test can recognise, since an unknown channel must be
    // refused without writing to it.
    float r = 123.0f;
    EXPECT_EQ(printed([&] { EXPECT_EQ(raw_sensor_resistor_test(1, &r), -1); }),
              "ERROR: raw_sensor_resistor_test: channel 1 unknown\n");
    EXPECT_EQ(r, 123.0f);
    // An unknown socket gives -1 here, whereas identify_sensor_resistor_class, read_sensor_id and
    // identify_sensor_i2c answer -2.
    EXPECT_EQ(measure_resistor(4), -1);
}

TEST_F(ExtSensorTest, Sensor2ResistorTestClassifiesSocket2)
{
    plug(2, "dweln53");
    ASSERT_EQ(sensor2_resistor_test(), 0);
    EXPECT_EQ(resistor_sensor2.valid, 1u);
    EXPECT_EQ(resistor_sensor2.sensor_class, 'p');
    // The tolerance allows for the converter's resolution; the resistance comes from a simulated
    // measurement, not from a value set in the record.
    EXPECT_NEAR(resistor_sensor2.resistor, 3300.0f, 2.0f);
    scenario("sensor2_resistor_fail on\n");
    // The successful test above left the flag at 1. It is cleared by hand so that the last check
    // shows a failed measurement does not set it.
    resistor_sensor2.valid = 0;
    // The whole output is compared, so the order counts as well: the busy-bit timeout comes first,
    // then the measuring routine, then the resistor test that called it.
    EXPECT_EQ(printed([] { EXPECT_EQ(sensor2_resistor_test(), -1); }),
              "dcadc_manual_readdata: timeout waiting for busy bit to go low.\n"
              "dcadc_measure_sensor_resistor: measuring sda sensor 2 (timeout or device not calibrated yet?)\n"
              "ERROR: raw_sensor_resistor_test: rc= -1 Bad resistor measurement on channel 2\n");
    EXPECT_EQ(resistor_sensor2.valid, 0u);
}

// ---- The identification block -----------------------------------------------------

// A memory image from its first bytes.
std::string image(uint8_t id, uint8_t preamp, uint8_t mark, uint8_t audio, float db)
{
    // The float's bit pattern is copied, not converted, so NaN and the infinities reach the memory
    // image unchanged.
    uint32_t bits;
    memcpy(&bits, &db, sizeof bits);
    char text[128];
    // Byte 0 is the id, bytes 1 to 4 the serial number with its highest byte first, 5 the pre-amp,
    // 6 the calibration mark, 7 the audio flag, and 10 to 13 the float with its lowest byte first.
    // 3.5 is 0x40600000 and is written as 00 00 60 40.
    snprintf(text, sizeof text, "%02X 01 02 03 04 %02X %02X %02X 00 00 %02X %02X %02X %02X", id, preamp, mark, audio,
             bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF, bits >> 24);
    return text;
}

struct BlockCase {
    const char* what;
    // These four and db go into the memory image; the members from type onwards are what the
    // record must hold after the read.
    uint8_t id, preamp, mark, audio;
    float db;
    int32_t type;
    // A stored 255 reads back as 0, meaning no pre-amp; the other stored values in the table come
    // back unchanged.
    uint32_t preamp_read;
    // At most one of the two is non-zero: the audio flag decides which compensation receives the
    // stored value, and the other is set to 0.
    float us, audio_db;
};
const float nan_db = std::numeric_limits<float>::quiet_NaN();
const float inf_db = std::numeric_limits<float>::infinity();
// A compensation counts only with the mark 0xAA and a finite value inside the limits: -89.9 is
// kept, while 90 and -90 become 0. An unknown id clears only the type; its pre-amp 7 and
// compensation 4.0 are still taken.
const BlockCase block_cases[] = {
    {"audio 3.5", 38, 12, 0xAA, 1, 3.5f, 38, 12, 0.0f, 3.5f},
    {"ultrasound 25", 37, 255, 0xAA, 0, 25.0f, 37, 0, 25.0f, 0.0f},
    {"ultrasound -89.9", 26, 255, 0xAA, 0, -89.9f, 26, 0, -89.9f, 0.0f},
    {"not calibrated", 31, 0, 0x00, 0, 7.0f, 31, 0, 0.0f, 0.0f},
    {"unknown id", 200, 7, 0xAA, 0, 4.0f, 0, 7, 4.0f, 0.0f},
    {"NaN", 38, 255, 0xAA, 0, nan_db, 38, 0, 0.0f, 0.0f},
    {"infinite", 38, 255, 0xAA, 0, inf_db, 38, 0, 0.0f, 0.0f},
    {"minus infinite audio", 38, 255, 0xAA, 1, -inf_db, 38, 0, 0.0f, 0.0f},
    {"1e30", 38, 255, 0xAA, 0, 1e30f, 38, 0, 0.0f, 0.0f},
    {"90", 38, 255, 0xAA, 0, 90.0f, 38, 0, 0.0f, 0.0f},
    {"-90 audio", 38, 255, 0xAA, 1, -90.0f, 38, 0, 0.0f, 0.0f},
};

TEST_F(ExtSensorTest, IdentificationBlockFillsTheRecord)
{
    for (const BlockCase& c : block_cases) {
        for (int socket : {2, 3}) {
            extdetect_reset();
            ResistorSensor* rec = &socket_channel(socket)->sensor;
            // No row expects 55, so a 0 found afterwards was written by the read and is not left
            // over from the reset.
            rec->us_compensation = rec->audio_compensation = 55.0f;
            scenario("sensor" + std::to_string(socket) + "_memory " + image(c.id, c.preamp, c.mark, c.audio, c.db) +
                     "\n");
            // An unknown id or an unusable compensation is not a read error; the call still
            // returns 0 and the record shows what was refused.
            ASSERT_EQ(read_sensor_id(socket), 0) << c.what;
            EXPECT_EQ(rec->type, c.type) << c.what;
            EXPECT_EQ(rec->serial, 0x01020304u) << c.what;
            EXPECT_EQ(rec->preamp, c.preamp_read) << c.what;
            EXPECT_EQ(rec->audio_flag, c.audio) << c.what;
            // Exact comparison is right here, because the memory carries the same float bits that
            // the table holds.
            EXPECT_EQ(rec->us_compensation, c.us) << c.what;
            EXPECT_EQ(rec->audio_compensation, c.audio_db) << c.what;
        }
    }
}

TEST_F(ExtSensorTest, IdentificationMessages)
{
    // Id 38 prints as 0x26. The mark and the audio flag bring the first line, the pre-amp value 12
    // the second.
    scenario("sensor2_memory " + image(38, 12, 0xAA, 1, 3.5f) + "\n");
    EXPECT_EQ(printed([] { (void)read_sensor_id(2); }),
              "read_sensor_id calibrated sensor id:0x26 audio compensation: 3.5\n"
              "read_sensor_id sensor id: 0x26 with pre-amp: 12\n");
    // Id 22 prints as 0x16. With 255 there is no pre-amp line, and the contact probe gets a line
    // of its own, whose trailing space is part of the comparison.
    scenario("sensor3_memory " + image(22, 255, 0xAA, 0, 2.0f) + "\n");
    EXPECT_EQ(printed([] { (void)read_sensor_id(3); }),
              "read_sensor_id calibrated sensor id:0x16 US compensation: 2.0\n"
              "contact probe detected \n");
    // With no mark and no pre-amp the two usual lines stay away, which leaves only the message
    // about id 200, printed as 0xc8.
    extsensor_id.verbose = 2;
    scenario("sensor2_memory " + image(200, 255, 0, 0, 0) + "\n");
    EXPECT_EQ(printed([] { (void)read_sensor_id(2); }), "read_sensor_id: unknown sensor id 0xc8.\n");
}

TEST_F(ExtSensorTest, AcceptedSmartTypes)
{
    // A type newly accepted by read_sensor_id has to be added here too, since the loop tries every
    // possible id byte.
    const int accepted[] = {17, 19, 20, 22, 26, 27, 28, 29, 30, 31, 32,  34,
                            37, 38, 39, 58, 59, 60, 61, 62, 63, 65, 145, 146};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int id = 0; id < 256; ++id) {
        scenario("sensor2_memory " + image(static_cast<uint8_t>(id), 255, 0, 0, 0) + "\n");
        ASSERT_EQ(read_sensor_id(2), 0);
        bool known = std::find(std::begin(accepted), std::end(accepted), id) != std::end(accepted);
        // The record is not reset between ids, so after 17 is accepted, 18 must actively bring the
        // type back to 0.
        EXPECT_EQ(resistor_sensor2.type, known ? id : 0) << id;
    }
}

TEST_F(ExtSensorTest, FailedMemoryReadLeavesTheRecord)
{
    // No memory image has been set yet, so the read fails. The values given here must all survive
    // it.
    resistor_sensor2.type = 38;
    resistor_sensor2.serial = 99;
    resistor_sensor2.us_compensation = 4.0f;
    std::string out = printed([] { EXPECT_EQ(read_sensor_id(2), -1); });
    EXPECT_TRUE(has(out, "read_sensor_id: Error reading bytes from i2c.\n")) << out;
    EXPECT_EQ(resistor_sensor2.type, 38);
    EXPECT_EQ(resistor_sensor2.serial, 99u);
    EXPECT_EQ(resistor_sensor2.us_compensation, 4.0f);
    // Socket 3's memory is on the other line.
    scenario("sensor2_memory " + image(31, 255, 0, 0, 0) + "\n");
    EXPECT_EQ(read_sensor_id(3), -1);
    EXPECT_EQ(read_sensor_id(2), 0);
    // Reads that fail a number of times, then answer.
    scenario("sensor2_memory_fail 2\n");
    // Each call uses up one of the two failures, so a retry inside read_sensor_id would upset this
    // sequence.
    EXPECT_EQ(read_sensor_id(2), -1);
    EXPECT_EQ(read_sensor_id(2), -1);
    EXPECT_EQ(read_sensor_id(2), 0);
    EXPECT_EQ(printed([] { EXPECT_EQ(read_sensor_id(1), -2); }), "read_sensor_id: unknown channel 1.\n");
}

TEST_F(ExtSensorTest, SmartIdentificationNeedsAValidSmartRecord)
{
    // The memory answers from the start, so each refusal below comes from the checks on the
    // channel and the record, not from the bus.
    scenario("sensor2_memory " + image(31, 255, 0, 0, 0) + "\n");
    EXPECT_EQ(printed([] { EXPECT_EQ(identify_sensor_i2c(4), -2); }), "identify_sensor_i2c: bad channel 4.\n");
    // The class is already the smart one, so only the missing valid flag can cause the -1. The
    // next step swaps this round: valid, but with the class 'g', gives -3.
    resistor_sensor2.sensor_class = 'f';
    EXPECT_EQ(printed([] { EXPECT_EQ(identify_sensor_i2c(2), -1); }), "resistor sensor 2 not valid.\n");
    resistor_sensor2.valid = 1;
    resistor_sensor2.sensor_class = 'g';
    EXPECT_EQ(printed([] { EXPECT_EQ(identify_sensor_i2c(2), -3); }), "identify_sensor_i2c: not a I2C class sensor\n");
    // The type is still 0, so a refused class leaves the memory's id 31 out of the record.
    EXPECT_EQ(resistor_sensor2.type, 0);
    resistor_sensor2.sensor_class = 'f';
    EXPECT_EQ(identify_sensor_i2c(2), 0);
    EXPECT_EQ(resistor_sensor2.type, 31);
}

TEST_F(ExtSensorTest, MeasureResistorIdentifiesASmartSensor)
{
    // There is no explicit call to read the memory here: once measure_resistor finds class 'f', it
    // fills in the type, serial number and compensation itself.
    plug(3, "dweln78");
    ASSERT_EQ(measure_resistor(3), 0);
    EXPECT_EQ(resistor_sensor3.sensor_class, 'f');
    EXPECT_EQ(resistor_sensor3.type, 146);
    EXPECT_EQ(resistor_sensor3.serial, 1234567u);
    EXPECT_EQ(resistor_sensor3.us_compensation, 2.5f);
}

// An unusable compensation from the memory leaves the digital gain to the
// stage deviations alone; a usable one is added.
TEST_F(ExtSensorTest, UnusableCompensationLeavesTheDigitalGainToTheStages)
{
    // A stage deviation other than 0 gives the stages a share of their own in the gain that the
    // readings are compared with.
    amplifier_compensation.us_stage2[2] = 0.7f;
    sensorus_current_type = 38;
    // The order matters: the read puts the compensation into the record, and the amplification
    // then works out the digital gain from it.
    auto gain_read_from = [&](float db) {
        scenario("sensor2_memory " + image(38, 255, 0xAA, 0, db) + "\n");
        EXPECT_EQ(read_sensor_id(2), 0);
        EXPECT_EQ(Adjust_US_Amplification(40, 0, 0, 0, 0, 0, 2), 0);
        return SensorUS_LastDigitalGain();
    };
    // An empty record has no compensation, so the gain set next is the reference for the stages
    // alone.
    resistor_sensor2 = ResistorSensor{};
    EXPECT_EQ(Adjust_US_Amplification(40, 0, 0, 0, 0, 0, 2), 0);
    const uint32_t stages_alone = SensorUS_LastDigitalGain();
    for (float db : {nan_db, inf_db, -inf_db, 1e30f, 90.0f, -90.0f})
        EXPECT_EQ(gain_read_from(db), stages_alone) << db;
    EXPECT_GT(gain_read_from(25.0f), stages_alone);
    // Reading the same block twice must give the same gain; a compensation that added up from read
    // to read would show here.
    EXPECT_EQ(gain_read_from(25.0f), gain_read_from(25.0f));
}

// ---- Mass flow and sound level -----------------------------------------------------

TEST_F(ExtSensorTest, MassFlowRangeTypeWithTheClockPullDownBackOn)
{
    const uint32_t pulldown2 = 1u << ANALOG_BIT_SENSOR2_SCK_PULLDOWN;
    const uint32_t pulldown3 = 1u << ANALOG_BIT_SENSOR3_SCK_PULLDOWN;
    plug(2, "flenvo5qir6");
    uint32_t range = 99;
    // The read needs the clock pull-down off and switches it back on when it succeeds, which the
    // analog bits show afterwards.
    ASSERT_EQ(read_sensordMFL_type_parameters(2, &range), 0);
    EXPECT_EQ(range, 3u);
    EXPECT_TRUE(sim_analog_value() & pulldown2);
    // The two bits work in opposite senses: a set pull-down bit means on, a set supply bit means
    // off.
    EXPECT_FALSE(sim_analog_value() & (1u << ANALOG_BIT_SENSOR2_5V));  // +5 V on
    plug(3, "flenvo5qal5");
    ASSERT_EQ(read_sensordMFL_type_parameters(3, &range), 0);
    EXPECT_EQ(range, 7u);
    EXPECT_TRUE(sim_analog_value() & pulldown3);

    // A failed read leaves the pull-down off until the next resistor
    // measurement of the socket.
    scenario("sensor2_memory_fail always\n");
    // 99 is neither of the ranges read above, so finding it again shows that the failed read did
    // not write to the output.
    range = 99;
    std::string out = printed([&] { EXPECT_EQ(read_sensordMFL_type_parameters(2, &range), -1); });
    EXPECT_TRUE(has(out, "read_sensordMFL_type_parameters: Error reading bytes from i2c.\n")) << out;
    EXPECT_EQ(range, 99u);
    EXPECT_FALSE(sim_analog_value() & pulldown2);
    // The memory is still failing, yet the resistor measurement succeeds and restores the
    // pull-down.
    ASSERT_EQ(measure_resistor(2), 0);
    EXPECT_TRUE(sim_analog_value() & pulldown2);

    // Switching the pull-down is reported only from a raised verbosity, and a good read must
    // report both the switching off and the switching on.
    extsensor_id.verbose = 1;
    scenario("sensor2_memory_fail off\n");
    out = printed([&] { (void)read_sensordMFL_type_parameters(2, &range); });
    EXPECT_TRUE(has(out, "disable_analog_sck2pulldown.\n")) << out;
    EXPECT_TRUE(has(out, "enable_analog_sck2pulldown.\n")) << out;
}

TEST_F(ExtSensorTest, SoundLevelOffsetAndGain)
{
    plug(2, "dba");
    int offset = 0, gain = 0;
    EXPECT_EQ(printed([&] { EXPECT_EQ(read_sensordBA_calibration_parameters(2, &offset, &gain), 0); }),
              "read_sensordBA_calibration_parameters: offset 5, gain 100.\n");
    EXPECT_EQ(offset, 5);
    EXPECT_EQ(gain, 100);
    scenario("plug 2 off\n");
    // Both outputs get a value that differs from the 5 and 100 just read, so a failed read that
    // wrote either of them would be noticed.
    offset = gain = -7;
    std::string out = printed([&] { EXPECT_EQ(read_sensordBA_calibration_parameters(2, &offset, &gain), -1); });
    EXPECT_TRUE(has(out, "read_sensordBA_calibration_parameters: Error reading bytes from i2c.\n")) << out;
    EXPECT_EQ(offset, -7);
    EXPECT_EQ(gain, -7);
}

// ---- Start-up ----------------------------------------------------------------------

TEST_F(ExtSensorTest, StartUpPreparesSocket2WithoutReadingItsMemory)
{
    plug(2, "orvask7");
    // The mask covers three adjacent bits starting at sensor 1's first stage. Sensors 1 and 3 are
    // expected set below, which leaves sensor 2's bit as the clear one.
    const uint32_t stages = 7u << ANALOG_BIT_SENSOR1_STAGE1;
    // The start is the opposite of the expected result: all first stages off and the termination
    // on, so the preparation has to change both.
    ASSERT_EQ(analogcontrol_first_stage_amplifiers_off(), 0);
    ASSERT_EQ(acadc_set_termination(2, 1), 0);
    // Cleared only after the set-up calls, so that the register writes checked at the end are
    // those of get_teds_info alone.
    sim_window_clear_writes();
    // The headphone words are not cleared but counted, and the new ones are found from this index
    // on.
    const size_t words_before = sim_headphone_words().size();
    EXPECT_EQ(get_teds_info(), 0);
    const std::vector<uint16_t>& words = sim_headphone_words();
    // An ASSERT, because the next two lines index the words and would run past the end if fewer
    // had been sent.
    ASSERT_EQ(words.size(), words_before + 2);
    EXPECT_EQ(words[words_before], 0x0200);
    EXPECT_EQ(words[words_before + 1], 0x0221);
    // Sensor 2's first stage alone (a set bit is a stage off).
    EXPECT_EQ(sim_analog_value() & stages, (1u << ANALOG_BIT_SENSOR1_STAGE1) | (1u << ANALOG_BIT_SENSOR3_STAGE1));
    uint8_t record[SIM_ACADC_RECORD_SIZE];
    sim_acadc_record(record);
    // The termination is a 16-bit field with its low byte first; the shift binds tighter than the
    // OR, so no brackets are needed.
    EXPECT_EQ(record[0x2C] | record[0x2D] << 8, 0);  // the termination off again
    for (const SimRegWrite& w : sim_window_writes())
        EXPECT_NE(w.offset, I2C_REG) << "the bus was used";
}

}  // namespace
