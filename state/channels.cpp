// channels.cpp: the channel records of the external sockets.
#include "state/channels.h"

// Holds one record per external socket, shared by the named references and socket_channel; a reset
// overwrites it in place, so they stay valid.
SocketChannels socket_channels;
ResistorSensor& resistor_sensor2 = socket_channels.socket[socket_index(2)].sensor;
ResistorSensor& resistor_sensor3 = socket_channels.socket[socket_index(3)].sensor;
uint32_t& sensor2_active = socket_channels.socket[socket_index(2)].active;
uint32_t& sensor3_active = socket_channels.socket[socket_index(3)].active;

SocketChannel* socket_channel(int channel)
{
    // Channel 3 gives index 1; channel 4 gives -1 and so null.
    const int i = socket_index(channel);
    return i < 0 ? nullptr : &socket_channels.socket[i];
}

void SocketChannels_Reset() { socket_channels = SocketChannels{}; }
