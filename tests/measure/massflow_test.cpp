// The mass-flow screen: the range types' tables, the offset, the
// calibration read and its retries, and the save on the simulated board
// into a real route database.
#include "measure/sensor_screen_fixture.h"

#include "measure/massflow.h"

#include <cmath>

namespace {

constexpr const char* TABLE = "tbl_tran_measur_massflowbasic";

TEST(MassFlowTables, ConverterValuesToFlows)
{
    struct Case {
        uint32_t type;
        int32_t value;
        float flow;
    } cases[] = {
        {1, 20000, 65.927f},  // between (17472, 50) and (21440, 75)
        {3, 26000, -1.860f},  // inverted to 6752, between (0, -100) and (6880, 0)
        {1, 32768, 200.0f},  // above the table: its last flow
        {1, 40000, 200.0f},  {1, 0, -25.0f},  // at or below the first entry: its flow
        {1, -5, -25.0f},     {3, 32752, -100.0f},  // inverted to 0
        {3, 32767, -100.0f},  // inverted below 0
        {2, 16368, 0.0f},  // inverted to 16384
        {4, 9152, 0.0f},     {7, 32096, 900.0f},  {5, 20000, 0.0f},  // no table
        {0, 20000, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
        EXPECT_NEAR(ExternalMassFlow_AdcToFlow(c.type, c.value), c.flow, 0.001f);
    }
}

TEST(MassFlowTables, SensorTypeCodesOfTheRangeTypes)
{
    EXPECT_EQ(massflow_softid(1), 0x0A02u);
    EXPECT_EQ(massflow_softid(2), 0x0A04u);
    EXPECT_EQ(massflow_softid(3), 0x0A05u);
    EXPECT_EQ(massflow_softid(7), 0x0A02u);
    EXPECT_EQ(massflow_softid(5), 0x0A02u);
}

class MassFlowScreen : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0A02");
        current_massflow_meas = MassflowMeasurement{};
    }
    // A sensor of the range type on socket 2, its converter value given.
    void sensor(const std::string& preset, int32_t raw)
    {
        plug(2, preset);
        cycle();
        ASSERT_EQ(sensor2_active, 1u);
        converter(raw);
    }
    void converter(int32_t raw)
    {
        char line[64];
        snprintf(line, sizeof line, "dc_input 0x01 %.9f\n", raw * 2 * 7.629627e-5);
        scenario(line);
    }
    static void open()
    {
        (void)printed([] { ExternalMassFlow_CreateMenu(2); });
    }
    static void tick()
    {
        (void)printed([] { ExternalMassFlow_Measure(); });
    }
    static long rows() { return SensorScreenTest::rows(TABLE); }
};

TEST_F(MassFlowScreen, ShowsTheFlowEveryTwoHundredMilliseconds)
{
    sensor("flenvo5qal3", 20000);
    open();
    EXPECT_EQ(nav.menu, static_cast<MenuId>(MassFlowMenu));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_SENSOR_READOUT), 200000u);
    tick();
    EXPECT_NEAR(GuiVar_MassFlow_Flow, 65.93f, 0.01f);
    EXPECT_STREQ(GuiVar_MassFlow_Message, "");
    EXPECT_EQ(compare_golden("mass_flow_screen"), "");
}

TEST_F(MassFlowScreen, TheCalibrationOffsetShiftsEveryFlow)
{
    plug(2, "flenvo5qir6");
    scenario("sensor2_memory 11 00 12 D6 87 03 F4 01 00 00 03 E8\n");  // range 3, offset -12
    cycle();
    converter(26000);
    open();
    tick();
    EXPECT_NEAR(GuiVar_MassFlow_Flow, -1.86f - 1.2f, 0.01f);
    scenario("sensor2_memory 11 00 12 D6 87 05 F4 01 00 00 03 E8\n");  // range 5: the offset alone
    open();
    tick();
    EXPECT_NEAR(GuiVar_MassFlow_Flow, -1.2f, 1e-5f);
}

// The calibration offset of -12 tenths lowers the flow of every range type
// by 1.2, over each table's ends, between its entries and above it, and
// for a range type without a table.
TEST_F(MassFlowScreen, TheOffsetLowersEveryFlowOfEveryRangeBy1point2)
{
    plug(2, "flenvo5qal3");
    cycle();
    ASSERT_EQ(sensor2_active, 1u);
    struct Case {
        uint32_t type;
        int32_t raw;
    } cases[] = {
        {1, 0},     {1, 20000}, {1, 32767}, {2, 16368}, {2, 5000},  {2, 32767}, {3, 26000},
        {3, 10000}, {3, 0},     {4, 9152},  {4, 20000}, {7, 15040}, {7, 32096}, {5, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.raw);
        float flow[2] = {};
        for (int with_offset = 0; with_offset < 2; ++with_offset) {
            char line[96];
            snprintf(line, sizeof line, "sensor2_memory 11 00 12 D6 87 %02X %s 01 00 00 03 E8\n", c.type,
                     with_offset ? "F4" : "00");
            scenario(line);
            converter(c.raw);
            open();
            tick();
            ASSERT_STREQ(GuiVar_MassFlow_Message, "");
            flow[with_offset] = GuiVar_MassFlow_Flow;
        }
        EXPECT_NEAR(flow[0], ExternalMassFlow_AdcToFlow(c.type, c.raw), 0.03f);
        EXPECT_NEAR(flow[1] - flow[0], -1.2f, 1e-3f);
    }
}

// A calibration that cannot be read shows the message, stores nothing and
// is read again on the next tick.
TEST_F(MassFlowScreen, AFailedCalibrationReadIsRetriedAndStoresNothing)
{
    sensor("flenvo5qal3", 20000);
    scenario("sensor2_memory_fail always\n");
    open();
    EXPECT_STREQ(GuiVar_MassFlow_Message, "No calibration");
    in_survey_at_point();
    (void)printed([] { ExternalMassFlow_HandleBtnMemSave(); });
    EXPECT_EQ(rows(), 0);
    tick();
    EXPECT_STREQ(GuiVar_MassFlow_Message, "No calibration");
    EXPECT_FLOAT_EQ(GuiVar_MassFlow_Flow, 0.0f);
    scenario("sensor2_memory_fail off\n");
    tick();
    EXPECT_STREQ(GuiVar_MassFlow_Message, "");
    EXPECT_NEAR(GuiVar_MassFlow_Flow, 65.93f, 0.01f);
}

TEST_F(MassFlowScreen, HoldAndSaveStoreTheWholeFlowWithTheRangesCode)
{
    sensor("flenvo5qal3", 20000);
    open();
    tick();
    ExternalMassFlow_HandleBtnMeasureDown();
    converter(30000);
    tick();
    EXPECT_NEAR(GuiVar_MassFlow_Flow, 65.93f, 0.01f);
    in_survey_at_point();
    std::string out = printed([] { ExternalMassFlow_HandleBtnEnter(); });  // Enter in a survey saves
    EXPECT_EQ(rows(), 1) << out;
    EXPECT_EQ(column(TABLE, "mes_softid"), "0x0A02");
    EXPECT_EQ(std::stod(column(TABLE, "mes_rms")), 65.0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_SENSOR_READOUT));
}

TEST_F(MassFlowScreen, AChannelOtherThanTheSocketsGoesToUltrasound)
{
    std::string out = printed([] { ExternalMassFlow_CreateMenu(1); });
    EXPECT_TRUE(has(out, "ExternalMassFlow_CreateMenu: channel 1 cannot be used as mass flow channel.")) << out;
    EXPECT_EQ(nav.menu, static_cast<MenuId>(SensorUSMenu));
}

}  // namespace
