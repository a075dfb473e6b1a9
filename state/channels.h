// channels.h: the channel records of the two external sockets.
//
// One record per socket (2 and 3) says what sensor the identification of
// that socket found: its class letter, type id, sensor type code, name,
// serial number and compensations.  The detection cycle fills them; all
// zero at start, which reads as "no sensor" on both sockets, and the
// measurement screens, the save, the survey, the lubrication assistant and
// the status displays read them.  Both records and the sockets' active
// flags are one record (SocketChannels); the names the readers use are
// references to its fields.
#pragma once

#include <cstdint>

struct ResistorSensor {
    uint32_t valid;  // 1 after a successful resistor measurement
    float resistor;  // identification resistance, ohms
    uint8_t sensor_class;  // class letter 'd' to 'q'; 'f' a smart sensor
    int32_t type;  // sensor type id; 0 none
    uint32_t softid;  // sensor type code of the socket
    char name[100];  // display name
    uint32_t serial;  // serial number of a smart sensor, else 0
    float us_compensation;  // ultrasound compensation, dB
    float audio_compensation;  // audio compensation, dB
    uint32_t preamp;  // pre-amplifier value, 0 when none
    uint32_t audio_flag;  // 1 when the stored compensation is an audio one
};

struct SocketChannels {
    ResistorSensor sensor2{};
    ResistorSensor sensor3{};
    uint32_t sensor2_active = 0;  // a usable sensor is identified on socket 2
    uint32_t sensor3_active = 0;  // on socket 3
};
extern SocketChannels socket_channels;

extern ResistorSensor& resistor_sensor2;
extern ResistorSensor& resistor_sensor3;
extern uint32_t& sensor2_active;
extern uint32_t& sensor3_active;

// Both sockets empty: zero records, no active sensor.
void SocketChannels_Reset();
