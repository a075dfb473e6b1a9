// channels.cpp: the channel records of the external sockets.
#include "measure/channels.h"

ResistorSensor resistor_sensor2{};
ResistorSensor resistor_sensor3{};
uint32_t sensor2_active = 0;
uint32_t sensor3_active = 0;
