// extsensor_id.h: identification of the sensor on an external socket.
//
// Every external sensor has an identification resistor between a socket
// pin and ground; the DC converter measures it and its band gives the
// socket's class (SensorClass).  A smart sensor (class 'f') has a 256-byte
// memory at bus address 0x50 on the socket's line of the two-wire bus,
// holding its type id, serial number, pre-amplifier and compensation.
// These calls fill the socket's channel record (state/channels.h):
// socket 2 is resistor_sensor2 on bus line A, socket 3 resistor_sensor3 on
// line B.  The detection cycle (measure/extdetect.h) calls them.
//
// Sensor memory: byte 0 type id; 1-4 serial, most significant first; 5
// pre-amplifier (255 none; mass flow: range type); 6 0xAA when calibrated
// (mass flow: calibration offset, signed); 7 1 for an audio compensation
// (mass flow: calibrated flag); 8-9 mass flow minimum; 10-13 compensation
// in dB, IEEE single, least significant byte first (mass flow: 10-11 the
// maximum, most significant first); 14-16 the date of the compensation.
//
// A compensation that is not finite or lies 90 dB or more from zero is
// taken as no compensation (both 0): the stage compensation's digital
// gain cannot hold it.
//
// Results are 0 or the negative codes given at each call; a failure leaves
// the record and every out value as they were.
#pragma once

#include <cstdint>

#include "state/channels.h"

// The class letter of a socket: 'd' (100) to 'q' (113); 'e' is never given.
enum SensorClass : uint8_t {
    SENSOR_CLASS_NONE = 'd',  // above 300000 ohms: no sensor
    SENSOR_CLASS_SMART = 'f',  // 50000 to 300000: identify through the memory
    SENSOR_CLASS_SONVEK54 = 'g',  // 2150 to 2450: resistor-coded ultrasound sensor
    SENSOR_CLASS_SONVEK53 = 'h',  // 1780 to 2080
    SENSOR_CLASS_SONVEK55 = 'i',  // 1480 to 1680
    SENSOR_CLASS_SONVEK56 = 'j',  // 1150 to 1350
    SENSOR_CLASS_SONVEK52 = 'k',  // 930 to 1130: resistor-coded ultrasound input
    SENSOR_CLASS_ACCELEROMETER = 'l',  // 28000 to 45000
    SENSOR_CLASS_SONAR = 'm',  // 4800 to 5100
    SENSOR_CLASS_SONVEK57 = 'n',  // 5200 to 5900: resistor-coded ultrasound sensor
    SENSOR_CLASS_TRIGGER = 'o',  // 5901 to 6500
    SENSOR_CLASS_BLACK_PROBE = 'p',  // 3100 to 3500: tank probe, black
    SENSOR_CLASS_RED_PROBE = 'q',  // 3700 to 4100: tank probe, red
};

// The resistor-coded classes ('g' to 'k', 'm' to 'q'): they need sensor
// group 1 on the device.
bool sensor_class_is_resistor_coded(uint8_t letter);

// Verbosity of the module: 0 silent; 1 the out-of-band line and the pull-
// down lines; 2 the unknown type id.
struct ExtSensorIdState {
    int verbose;
};
extern ExtSensorIdState extsensor_id;
void extsensor_id_reset();

// Measures the identification resistance of socket 2 or 3 (else -1).  A
// failed measurement prints its line, returns the converter's error and
// leaves *ohms as it was.
[[nodiscard]] int raw_sensor_resistor_test(int channel, float* ohms);
// Classifies the record's resistance and writes the letter into its class:
// returns the class code, 0 for a resistance in no band (the letter kept),
// -1 for an invalid record, -2 for a channel other than 2 or 3.
[[nodiscard]] int identify_sensor_resistor_class(int channel);
// Identifies a smart sensor through its memory: -2 bad channel, -1 invalid
// record, -3 a class other than 'f', else the result of read_sensor_id.
[[nodiscard]] int identify_sensor_i2c(int channel);
// Reads the 14-byte identification block into the record: 0, -1 a failed
// read (record unchanged), -2 a channel other than 2 or 3.
[[nodiscard]] int read_sensor_id(int channel);
// Who the smart sensor on the socket is: its type id (0 for an id no
// identification knows) and serial number, read from its memory without
// touching the record.  0, -1 a failed read, -2 a channel other than 2 or 3.
struct SensorIdentity {
    int32_t type;
    uint32_t serial;
};
[[nodiscard]] int read_sensor_identity(int channel, SensorIdentity* identity);
// The range type of a mass-flow sensor (memory byte 5): 0 or -1.  The
// socket's clock pull-down stays off after a failed read; the next
// resistor measurement switches it on.
[[nodiscard]] int read_sensordMFL_type_parameters(int channel, uint32_t* range_type);
// The calibration of a mass-flow sensor (memory bytes 5 to 11): range
// type, signed offset in tenths of a flow unit, calibrated flag, minimum
// and maximum flow (most significant byte first).  0, or -1 with the
// record unchanged.
struct MassFlowCalibration {
    uint32_t range_type;
    int8_t offset;
    uint8_t calibrated;
    uint32_t minimum_flow, maximum_flow;
};
[[nodiscard]] int read_sensordMFL_calibration_parameters(int channel, MassFlowCalibration* calibration);
// Offset (memory byte 2) and gain (byte 3) of a sound level sensor: 0 or -1.
[[nodiscard]] int read_sensordBA_calibration_parameters(int channel, int* offset, int* gain);
// Prepares the input of socket 2 at start-up (headphones muted, the first
// stages on, the socket's termination on and off, the sensor-2 amplifier
// alone, headphone mode 0x0221); reads no memory; returns 0.
[[nodiscard]] int get_teds_info();
// Measures socket 2, stores the resistance, marks the record valid and
// classifies it; returns the measurement's result (a failed measurement
// prints its line and leaves the record alone).
[[nodiscard]] int sensor2_resistor_test();
// Measures socket 2 or 3 (else -1), stores the resistance, classifies and,
// for class 'f', identifies it; returns the measurement's result.
[[nodiscard]] int measure_resistor(int channel);
