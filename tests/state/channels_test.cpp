// The socket records and the measuring channel: the names the readers use
// are the records' fields, and the resets bring back "no sensor" on both
// sockets and the internal sensor's limits.
#include "state/channels.h"
#include "state/measuring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SocketChannels, TheNamesAreTheRecordAndTheResetEmptiesBothSockets)
{
    resistor_sensor2.type = 37;
    resistor_sensor2.valid = 1;
    std::strcpy(resistor_sensor3.name, "Kolvat5");
    sensor2_active = 1;
    sensor3_active = 1;
    EXPECT_EQ(socket_channel(2)->sensor.type, 37);
    EXPECT_STREQ(socket_channel(3)->sensor.name, "Kolvat5");
    EXPECT_EQ(socket_channel(2)->active, 1u);

    SocketChannels_Reset();
    EXPECT_EQ(resistor_sensor2.type, 0);
    EXPECT_EQ(resistor_sensor2.valid, 0u);
    EXPECT_STREQ(resistor_sensor3.name, "");
    EXPECT_EQ(sensor2_active, 0u);
    EXPECT_EQ(sensor3_active, 0u);
}

// The one accessor: sockets 2 and 3 are the array's entries, any other
// channel (the internal sensor, the mixer's channel, "keep the channel")
// has none.
TEST(SocketChannels, OnlyTheTwoSocketsHaveAState)
{
    const struct {
        int channel;
        SocketChannel* state;
    } cases[] = {
        {2, &socket_channels.socket[0]},
        {3, &socket_channels.socket[1]},
        {0, nullptr},
        {1, nullptr},
        {4, nullptr},
        {9, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(socket_channel(c.channel), c.state) << c.channel;
    EXPECT_EQ(&resistor_sensor2, &socket_channel(2)->sensor);
    EXPECT_EQ(&sensor3_active, &socket_channel(3)->active);
}

TEST(MeasuringChannel, TheResetBringsBackTheInternalSensorsLimitsAndKeepsTheChannel)
{
    const int32_t channel = sensorus_current_channel, amplification = sensorus_standard_amp;
    sensorus_current_channel = 2;
    sensorus_standard_amp = 40;
    sensorus_current_type = 37;
    sensorus_maximum_amp = 60;
    sensorus_minimum_amp = 30;
    sensorus_mixer = 3;
    sensorus_peak_reset_count = 1;
    sensorus_indicator_state = 0;
    EXPECT_EQ(measuring_channel.minimum_amp, 30);

    MeasuringChannel_Reset();
    EXPECT_EQ(sensorus_current_type, 0);
    EXPECT_EQ(sensorus_maximum_amp, 90);
    EXPECT_EQ(sensorus_minimum_amp, 0);
    EXPECT_EQ(sensorus_mixer, 0);
    EXPECT_EQ(sensorus_peak_reset_count, 5);
    EXPECT_EQ(sensorus_indicator_state, 2);
    // The channel is the converter's and the amplification the user
    // parameter's: their owners reset them.
    EXPECT_EQ(sensorus_current_channel, 2);
    EXPECT_EQ(sensorus_standard_amp, 40);
    sensorus_current_channel = channel;
    sensorus_standard_amp = amplification;
}

}  // namespace
