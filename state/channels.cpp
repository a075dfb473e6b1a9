// channels.cpp: the channel records of the external sockets.
#include "state/channels.h"

SocketChannels socket_channels;
ResistorSensor& resistor_sensor2 = socket_channels.sensor2;
ResistorSensor& resistor_sensor3 = socket_channels.sensor3;
uint32_t& sensor2_active = socket_channels.sensor2_active;
uint32_t& sensor3_active = socket_channels.sensor3_active;

void SocketChannels_Reset() { socket_channels = SocketChannels{}; }
