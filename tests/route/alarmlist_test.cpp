// The alarm list of a survey point: its lines from the point's alarm
// definitions with the thresholds in the unit on show, the 29-character
// cut, the 20-line table, the lines past the end, and the keys.
#include "route/survey_fixture.h"

#include "core/sensorparams.h"
#include "display/structure.h"
#include "store/internaltemp.h"
#include "route/alarmlist.h"
#include "design_ids.h"

#include <string>
#include <vector>

namespace {

class AlarmLists : public SurveyFixture {
protected:
    void TearDown() override
    {
        InternalTemp_SetUnitFlag(0);
        AcceleroVelocityUnit = 1;
        SurveyFixture::TearDown();
    }
    int next_link = 1;
    void header(int ah_id, int trigger, int node)
    {
        const std::string h = std::to_string(ah_id);
        sql("insert into tbl_mast_alarmheader values (" + h + ",'H" + h + "'," + std::to_string(trigger) +
            ",'0x020A','',0,0);");
        sql("insert into tbl_mast_alarminnode values (" + std::to_string(next_link++) + "," + h + "," +
            std::to_string(node) + ");");
    }
    void absolute(int det_id, int ah_id, int level, const char* threshold)
    {
        sql("insert into tbl_mast_absolutealarm values (" + std::to_string(det_id) + "," + std::to_string(ah_id) + "," +
            std::to_string(level) + "," + threshold + ",1);");
    }
    void safe(int id, int ah_id, const char* lower, const char* upper)
    {
        sql("insert into tbl_mast_safealarm values (" + std::to_string(id) + "," + std::to_string(ah_id) + "," + lower +
            "," + upper + ",1,1);");
    }
    void relative(int det_id, int ah_id, int type, const char* warning, const char* danger)
    {
        sql("insert into tbl_mast_relativealarm values (" + std::to_string(det_id) + "," + std::to_string(ah_id) +
            ",0,NULL);");
        sql("insert into tbl_mast_relativelevels values (" + std::to_string(det_id) + "," + std::to_string(type) + "," +
            warning + "," + danger + ");");
    }
    // The lines built for the node with lines of size bytes.
    std::vector<std::string> built(int64_t node, int size = ALARM_LIST_LINE_SIZE, int maximum = ALARM_LIST_LINES)
    {
        std::vector<char> table(static_cast<size_t>(size * maximum), '\0');
        int32_t count = -1;
        printed([&] { EXPECT_EQ(BuildAlarmListForNodeID(node, &count, maximum, size, table.data(), db), 0); });
        std::vector<std::string> lines;
        for (int32_t i = 0; i < count; ++i)
            lines.emplace_back(&table[static_cast<size_t>(i * size)]);
        return lines;
    }
};

TEST_F(AlarmLists, EveryKindOfDefinitionGivesItsLines)
{
    point(101, "Bearing", "0x020A");
    header(1, 0, 101);  // RMS
    absolute(1, 1, 3, "40.0");
    absolute(2, 1, 5, "60");
    header(2, 0, 101);
    safe(1, 2, "10.0", "40.0");
    header(3, 4, 101);  // peak
    relative(1, 3, 1, "3.0", "6.5");
    const std::vector<std::string> lines = built(101);
    const std::vector<std::string> expected = {
        "Safe RMS 10.0 <> 40.0",  // the headers of safe zones first
        "Abs RMS Alert > 40.0",          "Abs RMS Danger > 60.0",
        "Rel Warning peak Decreasing 3",  // cut to 29 characters
        "Rel Danger peak Decreasing 6.",
    };
    EXPECT_EQ(lines, expected);
}

// The thresholds as the screens show them: inches per second on an
// accelerometer point, Fahrenheit on a temperature point (relative steps
// converted like temperatures), the others as stored.
TEST_F(AlarmLists, ThresholdsInTheUnitOnShow)
{
    point(101, "Kolvat5", "0x0C01");
    point(102, "Ostrel7", "0x0903");
    point(103, "Sonvek50", "0x020A");
    header(1, 4, 101);
    absolute(1, 1, 3, "2.54");
    header(2, 11, 102);  // Temperature
    relative(1, 2, 0, "3", "6");
    header(3, 4, 103);
    absolute(2, 3, 3, "2.54");
    AcceleroVelocityUnit = 0;  // inches per second
    InternalTemp_SetUnitFlag(2);  // Fahrenheit
    EXPECT_EQ(built(101), std::vector<std::string>{"Abs peak Alert > 0.1"});
    EXPECT_EQ(built(103), std::vector<std::string>{"Abs peak Alert > 2.5"});
    const std::vector<std::string> wide = {"Rel Warning Temperature Increasing 37.4",
                                           "Rel Danger Temperature Increasing 42.8"};
    EXPECT_EQ(built(102, 64), wide);
    const std::vector<std::string> cut = {"Rel Warning Temperature Incre", "Rel Danger Temperature Increa"};
    EXPECT_EQ(built(102), cut);
    AcceleroVelocityUnit = 1;
    InternalTemp_SetUnitFlag(0);
    EXPECT_EQ(built(101), std::vector<std::string>{"Abs peak Alert > 2.5"});
    EXPECT_EQ(built(102, 64)[0], "Rel Warning Temperature Increasing 3.0");
}

TEST_F(AlarmLists, TwentyLinesAtMostAndARelativePairNeverHalf)
{
    point(101, "Bearing", "0x020A");
    header(1, 0, 101);
    safe(1, 1, "10", "40");
    for (int h = 2; h <= 7; ++h) {
        header(h, 0, 101);
        for (int level = 3; level <= 5; ++level)
            absolute(h * 10 + level, h, level, "50");
    }
    header(8, 0, 101);
    relative(1, 8, 0, "3", "6");
    EXPECT_EQ(built(101).size(), 19u);  // one line free: the pair is left out
    header(9, 0, 101);
    absolute(99, 9, 3, "55");
    header(10, 0, 101);
    absolute(100, 10, 4, "56");
    const std::vector<std::string> lines = built(101);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[19], "Abs RMS Alert > 55.0");
}

TEST_F(AlarmLists, TheScreenScrollsItsLinesAndAnyKeyGoesBack)
{
    point(101, "Bearing", "0x020A");
    header(1, 6, 101);  // Relative Humidity
    absolute(1, 1, 4, "80");
    absolute(2, 1, 5, "90");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    start(1, 0);
    for (auto key :
         {Gui_HandleBtnEnterDown, Gui_HandleBtnFuction1Down, Gui_HandleBtnFuction2Down, Gui_HandleBtnFuction3Down}) {
        printed([] { (void)AlarmList_CreateMenu(101); });
        EXPECT_EQ(nav.menu, AlarmListMenu);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_ListScreen);
        EXPECT_STREQ(GuiVar_ListTitle, "Alarm Overview");
        // Each definition whole: what does not fit the frame goes on,
        // indented, on the next line.
        EXPECT_EQ(AlarmList_Count(), 4);
        ScrollAlarmListTreeLineStrings(0);
        EXPECT_STREQ(GuiVar_ListLine, "Abs Relative Humidity");
        ScrollAlarmListTreeLineStrings(1);
        EXPECT_STREQ(GuiVar_ListLine, "  Warning > 80.0");
        ScrollAlarmListTreeLineStrings(3);
        EXPECT_STREQ(GuiVar_ListLine, "  Danger > 90.0");
        ScrollAlarmListTreeLineStrings(4);
        EXPECT_STREQ(GuiVar_ListLine, "No alarms");
        key_lock = 0;
        // Down moves to the next definition, past the lines of this one.
        std::string out = printed(Gui_HandleBtnArrowDownDown);
        EXPECT_EQ(GuiLib_ScrollActiveLine, 2);
        out = printed(Gui_HandleBtnArrowLeftDown) + printed(Gui_HandleBtnArrowRightDown);
        EXPECT_EQ(nav.menu, AlarmListMenu);
        EXPECT_EQ(count_of(out, "unhandled"), 2) << out;
        printed(key);
        EXPECT_EQ(nav.menu, SurveyMenu);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
    }
    AlarmList_InitLines();
    ScrollAlarmListTreeLineStrings(0);
    EXPECT_STREQ(GuiVar_ListLine, "No alarms defined.");
}

}  // namespace
