// channels.h: the channel records of the two external sockets.
//
// One record per socket (2 and 3) says what sensor the identification of
// that socket found: its class letter, type id, sensor type code, name,
// serial number and compensations.  The detection cycle fills them; all
// zero at start, which reads as "no sensor" on both sockets, and the
// measurement screens, the save, the survey, the lubrication assistant and
// the status displays read them.  Each socket's record and its active flag
// are one SocketChannel; the two are one array indexed by socket
// (SocketChannels), reached by one accessor, socket_channel(channel).  The
// long-standing names (resistor_sensor2, sensor2_active and socket
// 3's) are references into the array.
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

// The external sockets are channels 2 and 3; the arrays indexed by socket
// hold socket 2 first.
constexpr int SOCKET_FIRST = 2;
constexpr int SOCKET_COUNT = 2;
constexpr int external_sockets[SOCKET_COUNT] = {SOCKET_FIRST, SOCKET_FIRST + 1};

// A socket's place in the arrays indexed by socket; -1 for a channel that is
// no external socket (the internal sensor 1, the mixer's 4, "keep" 9).
constexpr int socket_index(int channel)
{
    return channel >= SOCKET_FIRST && channel < SOCKET_FIRST + SOCKET_COUNT ? channel - SOCKET_FIRST : -1;
}

struct SocketChannel {
    ResistorSensor sensor{};
    uint32_t active = 0;  // a usable sensor is identified on the socket
};

struct SocketChannels {
    SocketChannel socket[SOCKET_COUNT]{};
};
extern SocketChannels socket_channels;

// The state of socket 2 or 3; null for any other channel.
SocketChannel* socket_channel(int channel);

// The long-standing names, references into the array.
extern ResistorSensor& resistor_sensor2;
extern ResistorSensor& resistor_sensor3;
extern uint32_t& sensor2_active;
extern uint32_t& sensor3_active;

// Both sockets empty: zero records, no active sensor.
void SocketChannels_Reset();
