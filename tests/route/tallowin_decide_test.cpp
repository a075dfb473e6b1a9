// The step decisions of the lubrication process: each case feeds M0, Mmin,
// the levels of the steps and TAQ/CQ through DecideStep as the assistant
// does after every Record current, and checks where the process ends, with
// which verdict, and the log lines it wrote.
#include "route/lubelog.h"
#include "route/tallowin_decide.h"
#include "route/tallowin_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct StepCase {
    const char* name;
    float m0;
    float mmin;
    std::vector<float> levels;  // M1, M2, ... one per step
    float taq;
    float cq;
    int finished_at;  // the step the process finishes at; 0 not finished
    int32_t status;  // the status at the end
    const char* log_line;  // a line the log must hold ("" none)
};

// One step as the assistant records it: the level, its delta, DecideStep.
void step(float level)
{
    TallowinProcess& p = tallowin_process;
    ++p.step;
    switch (p.step) {
    case 1:
        p.m1 = level;
        p.d1 = p.m0 - level;
        addDeltaX(p.d1);
        break;
    case 2:
        p.m2 = level;
        p.d2 = p.m0 - level;
        addDeltaX(p.d2);
        break;
    case 3:
        p.m3 = level;
        p.d3 = p.m0 - level;
        addDeltaX(p.d3);
        break;
    default:
        p.mn = level;
        addDeltaX(p.m0 - level);
        break;
    }
    addValue(level);
    p.previous_level = p.last_level;
    p.last_level = level;
    DecideStep();
}

std::string run_case(const StepCase& c, int* finished_at)
{
    ResetProcess();
    FILE* log = tmpfile();
    lube_files.log = fileno(log);
    TallowinProcess& p = tallowin_process;
    p.m0 = c.m0;
    p.mmin = c.mmin;
    p.taq = c.taq;
    p.cq = c.cq;
    addValue(c.m0);
    *finished_at = 0;
    for (float level : c.levels) {
        step(level);
        if (p.finished) {
            *finished_at = p.step;
            break;
        }
    }
    std::string text;
    rewind(log);
    char buffer[512];
    while (fgets(buffer, sizeof buffer, log))
        text += buffer;
    lube_files.log = -1;
    fclose(log);
    return text;
}

const StepCase cases[] = {
    // D1 0.5 and D2 0.2: no change twice; a third no change ends it with the
    // last real status, failure when there is none.
    {"ThreeNoChangesAreAFailure",
     40.0f,
     999.0f,
     {39.5f, 39.8f, 39.7f},
     0.0f,
     10.0f,
     3,
     LubeFailure,
     "1391:       --> Process finished with status lubrication failure"},
    // A rise of more than 1 dB at step 1 is over lubrication at once, without
    // a history entry.
    {"RiseAtStepOneIsOverLubrication", 40.0f, 999.0f, {41.5f}, 0.0f, 10.0f, 1, LubeOverLubrication, ""},
    // The same rise with Mmin more than 3 dB below both M0 and M1.
    {"RiseWithLowMminIsABearingFailure",
     40.0f,
     35.0f,
     {41.5f},
     0.0f,
     10.0f,
     1,
     LubeBearingFailure,
     "1577:       --> SUSPECTED BEARING FAILURE. Mmin: 35.0"},
    // 1 dB above M0 is no rise at step 1 (no change); at a later step any
    // level above M0 is.
    {"OneDecibelAboveIsARiseOnlyAfterStepOne",
     40.0f,
     999.0f,
     {41.0f, 41.0f},
     0.0f,
     10.0f,
     2,
     LubeOverLubrication,
     "1269:       --> NO CHANGE SAFETY ON"},
    // D1 2.0 success, then D2 0.5 falls back by more than 1 dB: success, finished.
    {"FallBackAfterSuccessFinishesWithSuccess",
     40.0f,
     999.0f,
     {38.0f, 39.5f},
     0.0f,
     10.0f,
     2,
     LubeSuccess,
     "1300:       --> SUCCESS. Process finished"},
    {"StepOneSuccessGoesOn", 40.0f, 999.0f, {38.0f}, 0.0f, 10.0f, 0, LubeSuccess, "1281:       --> SUCCESS."},
    // From step 4, TAQ at or above CQ: two no-change steps end it.  Step 3
    // (D3 3.6) is within 1 dB of D2 3.0 and 1.5 dB past D1 2.0: a no change,
    // then a success, which is the entry in force; steps 4 and 5 stay
    // within 1 dB and below both success marks.
    {"TwoNoChangesEndItAtCq",
     40.0f,
     999.0f,
     {38.0f, 37.0f, 36.4f, 36.3f, 36.2f},
     10.0f,
     10.0f,
     5,
     LubeSuccess,
     "1502:       --> Process finished with status lubrication success"},
    // Below CQ three are needed.
    {"BelowCqThreeNoChangesAreNeeded",
     40.0f,
     999.0f,
     {38.0f, 37.0f, 36.4f, 36.3f, 36.2f, 36.1f},
     5.0f,
     10.0f,
     6,
     LubeSuccess,
     "1492:       --> Process finished with status lubrication success"},
    // A bearing failure suspected at step 1 keeps 2 to the end: a no-change
    // step keeps it, the level rising above M0 ends it.
    {"BearingSuspectedEndsWhenTheLevelRises",
     40.0f,
     35.0f,
     {38.5f, 38.0f, 40.5f},
     0.0f,
     10.0f,
     3,
     LubeBearingFailure,
     "1577:       --> SUSPECTED BEARING FAILURE. Mmin: 35.0"},
    {"BearingSuspectedEndsOnADeltaDrop",
     40.0f,
     35.0f,
     {38.5f, 36.0f, 36.2f, 38.0f},
     0.0f,
     10.0f,
     4,
     LubeBearingFailure,
     "1524:       --> SUSPECTED BEARING FAILURE. Process finished. TAQ < CQ"},
    {"BearingSuspectedEndsAtCq",
     40.0f,
     35.0f,
     {38.5f, 36.0f, 34.0f, 32.0f},
     12.0f,
     10.0f,
     4,
     LubeBearingFailure,
     "1555:       --> SUSPECTED BEARING FAILURE. Process finished TAQ >= CQ"},
    {"BearingSuspectedEndsAfterTwoNoChanges",
     40.0f,
     35.0f,
     {38.5f, 38.3f, 38.4f},
     0.0f,
     10.0f,
     3,
     LubeBearingFailure,
     "1427:       --> suspected bearing failure. Process finished"},
};

// A case is named by its name in test lists and messages.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class DecideStepCases : public ::testing::TestWithParam<StepCase> {};

TEST_P(DecideStepCases, EndsWithItsVerdict)
{
    const StepCase& c = GetParam();
    int finished_at = 0;
    const std::string log = run_case(c, &finished_at);
    EXPECT_EQ(finished_at, c.finished_at) << log;
    EXPECT_EQ(tallowin_process.status, c.status) << log;
    if (*c.log_line) {
        EXPECT_NE(log.find(std::string(c.log_line) + "\r\n"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Lubrication, DecideStepCases, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST(DecideStep, BearingSuspectedKeepsTheStatusOnANoChangeStep)
{
    const StepCase c = {"", 40.0f, 35.0f, {38.5f, 38.3f}, 0.0f, 10.0f, 0, LubeBearingFailure, ""};
    int finished_at = 0;
    (void)run_case(c, &finished_at);
    EXPECT_EQ(finished_at, 0);
    EXPECT_EQ(tallowin_process.status, LubeBearingFailure);
    EXPECT_EQ(tallowin_status_back(0), LubeNoChange);  // the history records the no change
    EXPECT_EQ(tallowin_process.bearing_display, 1);
}

TEST(DecideStep, LastRealStatusSkipsNoChangeAndEmptyEntries)
{
    ResetProcess();
    EXPECT_EQ(LastRealStatus(7), 7);
    PushStatus(LubeSuccess);
    PushStatus(LubeNoChange);
    PushNoChangeBearing();
    EXPECT_EQ(LastRealStatus(1), LubeSuccess);
    EXPECT_EQ(tallowin_status_back(5), LubeNoStatus);  // before the first entry
}

// A history never grows past its size: the process ends with its last real
// status once a history is full, whatever the rules say.
TEST(DecideStep, AFullHistoryEndsTheProcess)
{
    ResetProcess();
    TallowinProcess& p = tallowin_process;
    p.m0 = 40.0f;
    p.cq = 1000.0f;
    addValue(p.m0);
    PushStatus(LubeSuccess);
    float level = 38.0f;
    int steps = 0;
    while (!p.finished && steps < 200) {
        // Alternate a success and a no change so that no rule ends it.
        level -= (steps % 2 == 0) ? 1.2f : 0.1f;
        step(level);
        ++steps;
    }
    EXPECT_TRUE(p.finished);
    EXPECT_LE(p.level_count, TALLOWIN_HISTORY);
    EXPECT_LE(p.delta_count, TALLOWIN_HISTORY);
    EXPECT_LE(p.status_count, TALLOWIN_HISTORY);
    EXPECT_EQ(p.status, LubeSuccess);
}

TEST(TallowinTexts, UnknownValuesHaveTheirTexts)
{
    EXPECT_STREQ(GetStatusText(LubeSuccessOverQuantity), "! Unknown status !");
    EXPECT_STREQ(GetStatusText(LubeFreeFailure), "lubrication failure F");
    EXPECT_STREQ(GetCurrentActionText(TallowinRecordCurrent), "Record current");
    EXPECT_STREQ(GetCurrentActionText(42), "! Unknown current action !");
}

TEST(TallowinTexts, ListsAreFormattedWithTwoDecimals)
{
    ResetProcess();
    addDeltaX(2.0f);
    addDeltaX(0.5f);
    EXPECT_STREQ(FormatDeltaList(), "2.00,0.50");
    addValue(40.0f);
    EXPECT_STREQ(FormatValueList(), "40.00");
}

// Back-reads before the first entry: a missing delta makes its tests
// false, a missing status is no status (998), so neither an entry that was
// never recorded nor the zeros of an empty list decide.
struct BackReadCase {
    const char* name;
    std::vector<float> deltas;  // oldest first
    std::vector<int32_t> statuses;  // oldest first
    void (*rule)();
    int32_t pushed;  // the entry the rule appends (LubeNoStatus: none)
    int finished;
};

const BackReadCase back_read_cases[] = {
    // Dl 3.0 with no delta before it: no test on Dp holds, nothing pushed.
    {"NoDeltaBeforeTheNewest", {3.0f}, {LubeSuccess}, DecideStepN, LubeNoStatus, 0},
    // Dl fell by 2 from Dp with S1 missing: neither finish rule; Dppp
    // missing keeps "Dl >= Dppp + 2.0" false.
    {"NoStatusAndNoDeltaThreeBack", {2.5f, 5.0f, 3.0f}, {LubeSuccess}, DecideStepN, LubeNoStatus, 0},
    // A third no change needs three entries: with one before it, S2 is missing.
    {"TwoNoChangesAreNotThree", {0.5f, 0.3f, 0.4f}, {LubeNoChange}, DecideStep3, LubeNoChange, 0},
};

// A case is named by its name in test lists and messages.
void PrintTo(const BackReadCase& c, std::ostream* os) { *os << c.name; }

class BackReads : public ::testing::TestWithParam<BackReadCase> {};

TEST_P(BackReads, MissingEntriesDecideNothing)
{
    const BackReadCase& c = GetParam();
    ResetProcess();
    TallowinProcess& p = tallowin_process;
    p.m0 = 40.0f;
    p.cq = 10.0f;
    p.step = static_cast<int32_t>(c.deltas.size());
    for (float d : c.deltas)
        addDeltaX(d);
    if (c.deltas.size() >= 3) {
        p.d1 = c.deltas[0];
        p.d2 = c.deltas[1];
        p.d3 = c.deltas[2];
    }
    for (int32_t st : c.statuses)
        PushStatus(st);
    const int32_t before = p.status_count;
    c.rule();
    EXPECT_EQ(p.finished, c.finished);
    if (c.pushed == LubeNoStatus) {
        EXPECT_EQ(p.status_count, before);
    } else {
        EXPECT_EQ(p.status_count, before + 1);
        EXPECT_EQ(tallowin_status_back(0), c.pushed);
    }
    EXPECT_EQ(tallowin_status_back(p.status_count), LubeNoStatus);
    EXPECT_FALSE(tallowin_delta_back(p.delta_count).has_value());
}

INSTANTIATE_TEST_SUITE_P(Lubrication, BackReads, ::testing::ValuesIn(back_read_cases),
                         [](const ::testing::TestParamInfo<BackReadCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
