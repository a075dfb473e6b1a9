// The free-running read-out of the ultrasound screen on the simulated
// board: levels in tenths of dBuV, the rounding, the indicator, the
// maximum's restart.
#include "measure/sensorus_fixture.h"

namespace {

using ReadOut = SensorUsTest;

TEST_F(ReadOut, InternalSensorAt40dBShowsTheLevelInTenths)
{
    internal_signal(0.0123 / 100.0);   // 0.0123 V at the converter after 40 dB
    SensorUS_CreateMenu(1, 0);
    ASSERT_EQ(nav.menu, SensorUSMenu);
    ASSERT_EQ(nav.smenu, StatiqueSMenu);
    ticks(6);
    EXPECT_EQ(GuiVar_SensorUS_Level, 418);
    EXPECT_EQ(GuiVar_SensorUS_Amplification, 40);
    EXPECT_EQ(sensorus_indicator_state, 2);
}
}  // namespace
