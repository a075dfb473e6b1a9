// measuring.cpp: the measuring channel on hand.
#include "state/measuring.h"

#include "core/sensortypes.h"
#include "core/userparams.h"
#include "drivers/acadc.h"
#include "state/channels.h"

MeasuringChannel measuring_channel;
int32_t& sensorus_current_channel = acadc_measuring_channel;
int32_t& sensorus_standard_amp = user_standard_amp;
int32_t& sensorus_current_type = measuring_channel.current_type;
int32_t& sensorus_maximum_amp = measuring_channel.maximum_amp;
int32_t& sensorus_minimum_amp = measuring_channel.minimum_amp;
int32_t& sensorus_mixer = measuring_channel.mixer;
int32_t& sensorus_peak_reset_count = measuring_channel.peak_reset_count;
int32_t& sensorus_indicator_state = measuring_channel.indicator_state;

namespace {

// A sensor shown 30 dB up on its socket: the plus-30 group measured there,
// a tank probe only as a smart sensor (class 'f').
bool shown_plus30(const ResistorSensor& s, bool measured_plus30, bool tank_probe)
{
    return measured_plus30 || (tank_probe && s.sensor_class == 'f');
}

}  // namespace

bool SensorUS_IsAccelerometerType(int32_t type) { return sensor_type(type).family == SensorFamily::Accelerometer; }

bool SensorUS_IsPlus30Sensor()
{
    const SocketChannel* socket = socket_channel(sensorus_current_channel);
    if (!socket)
        return false;
    const ResistorSensor& s = socket->sensor;
    const SensorType& type = sensor_type(s.type);
    // The plus-30 group is measured so on socket 2 only.
    if (sensorus_current_channel == 2)
        return shown_plus30(s, type.socket2 == Socket2Setup::Plus30, type.socket2 == Socket2Setup::TankProbe);
    return shown_plus30(s, false, type.socket3 == Socket3Setup::TankProbe);
}

void MeasuringChannel_Reset() { measuring_channel = MeasuringChannel{}; }
