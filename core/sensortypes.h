// sensortypes.h: the sensor types a socket's identification names, and
// what the ultrasound screen does with each.
//
// A socket's identification resistor gives a sensor type id (1 to 255,
// state/channels.h); the sensor catalogue (softid.h) names the codes
// those sensors store.  This table says, per type id: its family, whether
// its ultrasound band takes filter 218 (else 219), the lowest and
// highest amplification it is driven with, whether it belongs to the plus-30 group
// (shown and converted 30 dB above the amplifier setting), and how the
// ultrasound screen sets the chain up for it on socket 2 and on socket 3,
// or refuses it there.  A type id the table does not list is an ordinary
// ultrasound sensor, measured on both sockets.
#pragma once

#include <cstdint>

enum class SensorFamily : uint8_t {
    Ultrasound,
    Parabolic,  // the parabolic dish (Orvask 5): its own mixer and filter
    ContactProbe,  // the contact probe of socket 3
    Accelerometer,
    TankProbe,  // the tank test's smart probes
};

// The set-up on socket 2.
enum class Socket2Setup : uint8_t {
    Standard,  // mixer 0, filter 219 (the lubrication instrument stops first)
    MixerFilter218,  // mixer 0, filter 218
    ClipAndRate,  // the clip level and sample rate only
    FreeRmsMode4,  // its amplification limit and free-running mode 4
    Plus30,  // its limit, the plus-30 group, clip level and sample rate
    TankProbe,  // the tank probe's static mode
    Refused,  // its picture, and the screen ends
    RefusedShown,  // its picture, and the set-up goes on
    RefusedAccelerometer,  // input multiplexer 2, its picture, and the screen ends
};

// The set-up on socket 3.
enum class Socket3Setup : uint8_t {
    Standard,  // mixer 1, filter 218
    ContactProbe,  // free-running mode 3
    Accelerometer,  // the accelerometer's chain, and the ultrasound screen ends
    TankProbe,  // the tank probe's static mode
    Refused,  // its picture, and the screen ends
};

struct SensorType {
    int32_t first, last;  // the type ids of the record
    SensorFamily family;
    bool filter218;
    int32_t minimum_amp;  // dB, the lowest and highest amplification
    int32_t maximum_amp;
    bool plus30;  // the plus-30 group
    Socket2Setup socket2;
    Socket3Setup socket3;
};

// The record of a type id; the ordinary ultrasound sensor's for one the
// table does not list.
const SensorType& sensor_type(int32_t type);
