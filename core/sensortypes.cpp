// sensortypes.cpp: the table of sensor types.
#include "core/sensortypes.h"

namespace {

using F = SensorFamily;
using S2 = Socket2Setup;
using S3 = Socket3Setup;

// It stands outside the table because its 0 to 0 range is not meant to be searched; the lookup
// returns it only when no record matches. Both sockets are set up as standard, with filter 219 and
// 0 to 90 dB.
constexpr SensorType ordinary{0, 0, F::Ultrasound, false, 0, 90, false, S2::Standard, S3::Standard};

// In type order; the ranges do not overlap.
constexpr SensorType types[] = {
    {6, 9, F::Ultrasound, true, 0, 90, false, S2::Standard, S3::Refused},
    {10, 10, F::Ultrasound, true, 0, 90, false, S2::MixerFilter218, S3::Refused},  // Sonvek 52
    {20, 20, F::Ultrasound, false, 0, 90, false, S2::Standard, S3::Refused},  // sound level
    {22, 22, F::ContactProbe, false, 0, 90, false, S2::RefusedShown, S3::ContactProbe},
    {26, 30, F::Ultrasound, true, 0, 90, false, S2::ClipAndRate, S3::Refused},
    {32, 32, F::Ultrasound, false, 0, 90, false, S2::Standard, S3::Refused},
    {34, 34, F::Ultrasound, false, 0, 90, false, S2::Standard, S3::Refused},
    {37, 37, F::Parabolic, false, 30, 60, false, S2::FreeRmsMode4, S3::Refused},  // Orvask 5
    {38, 39, F::Ultrasound, false, 0, 60, true, S2::Plus30, S3::Refused},
    {49, 50, F::Accelerometer, false, 0, 0, false, S2::RefusedAccelerometer, S3::Accelerometer},
    {58, 63, F::Ultrasound, true, 0, 60, true, S2::Plus30, S3::Refused},
    {65, 65, F::Ultrasound, true, 0, 90, false, S2::ClipAndRate, S3::Refused},  // Prevna 7
    {128, 128, F::Accelerometer, false, 0, 0, false, S2::RefusedAccelerometer, S3::Accelerometer},
    {145, 145, F::TankProbe, false, 0, 60, true, S2::TankProbe, S3::Refused},  // the black probe
    {146, 146, F::TankProbe, false, 0, 60, true, S2::Refused, S3::TankProbe},  // the red probe
};

}  // namespace

// The reference is to constant data that lives as long as the program, so a caller may keep it and
// has no failure to check for. Type 27 gets the record 26 to 30, while type 40 lies between 39 and
// 49 and gets the ordinary one.
const SensorType& sensor_type(int32_t type)
{
    // Both ends count as inside, and the first match wins, so a new record that overlapped an
    // earlier one would be hidden for the shared ids.
    for (const SensorType& t : types)
        if (type >= t.first && type <= t.last)
            return t;
    // Here first and last are both 0, so a caller cannot read the type it asked about back from
    // the record.
    return ordinary;
}
