// tallowin_decide.cpp: the step decisions of the lubrication process.
#include "route/tallowin_decide.h"

#include "route/lubelog.h"
#include "route/tallowin_process.h"

#include <optional>

namespace {

// All deciders work on this one process record. DecideStep is the entry: it looks for a rise
// first, then picks the decider by step number and by bearing_suspected. Deltas are falls below
// M0, so a larger delta means a quieter bearing. Each verdict goes into p.status and usually into
// the history, which later steps read back to count no changes in a row, so the order of pushes
// matters.
TallowinProcess& p = tallowin_process;

// Only raises the flag; the caller still has to set the verdict and return.
void finish() { p.finished = 1; }

// LastRealStatus searches the history before the push, so the entry added here cannot influence
// the result. The push also sets p.status, which the log line then prints.
void finish_with_last_real(int line, const char* text)
{
    finish();
    PushStatus(LastRealStatus(LubeFailure));
    LubeLog(line, text, GetStatusText(p.status));
}

// Needs one text argument, which finish_with_last_real supplies from the status.
constexpr const char* FINISHED_WITH = "      --> Process finished with status %s";

// a < b, a >= b ... on deltas that may be missing: false when one is.
bool lt(std::optional<float> a, std::optional<float> b, float offset) { return a && b && *a < *b + offset; }
bool ge(std::optional<float> a, std::optional<float> b, float offset) { return a && b && *a >= *b + offset; }
bool le(std::optional<float> a, std::optional<float> b, float offset) { return a && b && *a <= *b + offset; }
// The same in 64-bit floats.
bool lt_d(std::optional<float> a, std::optional<float> b, double offset)
{
    return a && b && static_cast<double>(*a) < static_cast<double>(*b) + offset;
}
bool ge_d(std::optional<float> a, std::optional<float> b, double offset)
{
    return a && b && static_cast<double>(*a) >= static_cast<double>(*b) + offset;
}
bool within(std::optional<float> a, std::optional<float> b, float offset)
{
    return a && b && *b - offset <= *a && *a < *b + offset;
}
// Both bounds are open here because in the bearing branch a delta exactly 1 dB under the previous
// one has already ended the process through le.
bool open_within(std::optional<float> a, std::optional<float> b, float offset)
{
    return a && b && *b - offset < *a && *a < *b + offset;
}

// Both differences must exceed 3 dB. With M0 40, M1 38 and Mmin 34 it holds (37 > 34 and 37 < 38);
// with M1 37 it does not, as 37 < 37 is false.
bool bearing_condition() { return p.m0 - 3.0f > p.mmin && p.mmin + 3.0f < p.m1; }

}  // namespace

// On a full history p.status still changes but the entry is dropped; DecideStep ends the process
// on a full history.
void PushStatus(int32_t status)
{
    p.status = status;
    if (p.status_count < TALLOWIN_HISTORY)
        p.status_history[p.status_count++] = status;
}

// Status and history differ on purpose: p.status keeps the bearing verdict, while the history gets
// a no change, so that the deciders can count two of them in a row.
void PushNoChangeBearing()
{
    p.bearing_display = 1;
    p.status = LubeBearingFailure;
    if (p.status_count < TALLOWIN_HISTORY)
        p.status_history[p.status_count++] = LubeNoChange;
}

// Searches from the newest entry backwards. For success, no change, no change it returns success;
// with nothing but no changes it returns the fallback.
int32_t LastRealStatus(int32_t fallback)
{
    for (int32_t i = p.status_count - 1; i >= 0; --i) {
        const int32_t s = p.status_history[i];
        if (s != LubeNoChange && s != LubeNoStatus)
            return s;
    }
    return fallback;
}

int CheckLevelRise()
{
    const std::optional<float> dl = tallowin_delta_back(0);
    // A negative delta is a level above M0. Step 1 is allowed 1 dB of rise: with M0 40.0 a level
    // of 40.8 gives -0.8, which passes at step 1 but counts as a rise at any later step. A missing
    // delta is no rise.
    const bool rise = dl && (p.step == 1 ? *dl < -1.0f : *dl < 0.0f);
    if (!rise)
        return 0;
    if (bearing_condition()) {
        PushStatus(LubeBearingFailure);
        LubeLog(1577, "      --> SUSPECTED BEARING FAILURE. Mmin: %.1f", static_cast<double>(p.mmin));
        return 2;
    }
    // Nothing is pushed for over lubrication; DecideStep sets that status itself.
    return 1;
}

// One call can add two entries: a delta of 0.5 with the bearing condition true pushes no change
// and then bearing failure, and the later one stands in p.status.
void DecideStep1()
{
    if (-1.0f <= p.d1 && p.d1 < 1.0f) {
        PushStatus(LubeNoChange);
        LubeLog(1269, "      --> NO CHANGE SAFETY ON");
    }
    if (bearing_condition()) {
        PushStatus(LubeBearingFailure);
        // From the next step on this makes DecideStep choose the AfterBearing deciders.
        p.bearing_suspected = 1;
        LubeLog(1275, "      --> SUSPECTED BEARING FAILURE. Mmin: %.1f", static_cast<double>(p.mmin));
        // Returning here keeps a fall of 1 dB or more from being recorded as success over the
        // suspected bearing.
        return;
    }
    if (p.d1 >= 1.0f) {
        PushStatus(LubeSuccess);
        LubeLog(1281, "      --> SUCCESS.");
    }
}

void DecideStep2()
{
    // Taken before any push, because PushStatus overwrites p.status and the tests below need the
    // verdict of the step before.
    const int32_t status = p.status;
    if (p.d2 < p.d1 - 1.0f && status == LubeNoChange) {
        finish();
        PushStatus(LubeFailure);
        LubeLog(1293, "      --> LUBRICATION FAILURE. Process finished");
    } else if (p.d2 < p.d1 - 1.0f && status == LubeSuccess) {
        // The fall has shrunk after a success, so more grease no longer helps. With d1 3.0, a d2
        // of 1.5 ends here, 2.5 is no change and 4.0 is a further success.
        finish();
        PushStatus(LubeSuccess);
        LubeLog(1300, "      --> SUCCESS. Process finished");
    } else {
        if (p.d1 - 1.0f <= p.d2 && p.d2 < p.d1 + 1.0f) {
            PushStatus(LubeNoChange);
            LubeLog(1306, "      --> NO CHANGE - SAFETY ON");
        }
        if (p.d2 >= p.d1 + 1.0f) {
            PushStatus(LubeSuccess);
            LubeLog(1311, "      --> SUCCESS");
        }
    }
}

void DecideStep2AfterBearing()
{
    if (p.d2 < 0.0f) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1323, "      --> SUSPECTED BEARING FAILURE. Process finished");
    } else if (p.d2 <= p.d1 - 1.0f) {
        // Exactly 1 dB less already ends the process here, unlike in DecideStep2: with d1 3.0, a
        // d2 of 2.0 finishes, whereas there it would be no change.
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1330, "      --> SUSPECTED BEARING FAILURE. Process finished");
    } else if (p.d2 < p.d1 + 1.0f) {
        PushNoChangeBearing();
        LubeLog(1336, "      --> SUSPECTED BEARING FAILURE.");
    } else {
        PushStatus(LubeBearingFailure);
        LubeLog(1340, "      --> SUSPECTED BEARING FAILURE");
    }
}

void DecideStep3()
{
    // Read before this step pushes anything, so it is the newest verdict of the earlier steps.
    const int32_t s = tallowin_status_back(0);
    if (p.d3 < p.d2 - 1.0f && s == LubeNoChange) {
        finish_with_last_real(1352, FINISHED_WITH);
        return;
    }
    if (p.d3 < p.d2 - 1.0f && s == LubeSuccess) {
        finish();
        PushStatus(LubeSuccess);
        LubeLog(1359, "      --> SUCCCESS. Process finished");
        return;
    }
    // Catches a slow loss that the 1 dB test against step 2 misses: with d1 4.0 and d2 3.2, a d3
    // of 2.4 is only 0.8 under d2 but lies below 2.5.
    if (static_cast<double>(p.d3) < static_cast<double>(p.d1) - 1.5) {
        finish_with_last_real(1367, FINISHED_WITH);
        return;
    }
    // Each test in turn: a delta within 1 dB of the step before is no
    // change, yet one 1.5 dB past the first step's is still a success, so
    // a slow steady fall goes on greasing.  The newest entry decides.
    if (p.d2 - 1.0f <= p.d3 && p.d3 < p.d2 + 1.0f) {
        PushStatus(LubeNoChange);
        LubeLog(1373, "      --> NO CHANGE - SAFETY ON");
    }
    // With d1 2.0, d2 2.9 and d3 3.6 the test above pushes no change and this one success, since
    // 3.6 >= 3.5. Both entries stay in the history, so one step may use more than one place.
    if (static_cast<double>(p.d3) >= static_cast<double>(p.d1) + 1.5) {
        PushStatus(LubeSuccess);
        LubeLog(1378, "      --> SUCCESS");
    }
    if (p.d3 >= p.d2 + 1.0f) {
        PushStatus(LubeSuccess);
        LubeLog(1383, "      --> SUCCESS");
    }
    // Runs after the pushes above, so this step's own entry is counted. If the history holds
    // nothing but no changes, the final verdict is the fallback, LubeFailure.
    if (tallowin_status_back(0) == LubeNoChange && tallowin_status_back(1) == LubeNoChange &&
        tallowin_status_back(2) == LubeNoChange)
        finish_with_last_real(1391, FINISHED_WITH);
}

void DecideStep3AfterBearing()
{
    constexpr const char* finished = "      --> suspected bearing failure. Process finished";
    if (p.d3 < 0.0f) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1403, "%s", finished);
        return;
    }
    if (p.d3 <= p.d2 - 1.0f) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1410, "%s", finished);
        return;
    }
    if (p.d3 < p.d2 + 1.0f) {
        PushNoChangeBearing();
        LubeLog(1416, "      --> SUSPECTED BEARING FAILURE.");
    } else if (p.d1 - 2.0f < p.d3 && p.d3 < p.d1 + 2.0f) {
        PushNoChangeBearing();
        LubeLog(1421, "      --> SUSPECTED BEARING FAILURE.");
    }
    if (tallowin_status_back(0) == LubeNoChange && tallowin_status_back(1) == LubeNoChange) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1427, "%s", finished);
    } else {
        PushStatus(LubeBearingFailure);
        LubeLog(1432, "      --> suspected bearing failure");
    }
}

// Works on the newest deltas counted backwards instead of d1 to d3, so one routine serves every
// step after the third. A missing delta makes its test false and its branch is skipped.
void DecideStepN()
{
    const std::optional<float> dl = tallowin_delta_back(0), dp = tallowin_delta_back(1), dpp = tallowin_delta_back(2),
                               dppp = tallowin_delta_back(3);
    const int32_t s1 = tallowin_status_back(1);
    if (lt(dl, dp, -1.0f) && s1 == LubeNoChange) {
        finish_with_last_real(1444, FINISHED_WITH);
        return;
    }
    if (lt(dl, dp, -1.0f) && s1 == LubeSuccess) {
        finish();
        PushStatus(LubeSuccess);
        LubeLog(1451, "      --> SUCCESS");
        return;
    }
    if (lt_d(dl, dpp, -1.5)) {
        finish_with_last_real(1459, FINISHED_WITH);
        return;
    }
    // Each test in turn, as at step 3: the newest entry decides.
    if (within(dl, dp, 1.0f)) {
        PushStatus(LubeNoChange);
        LubeLog(1465, "      --> NO CHANGE - SAFETY ON");
    }
    // Looks three deltas back to find a slow gain. For 3.0, 3.8, 4.4 and now 5.1 the step is no
    // change against 4.4, and misses both 5.3 and 5.4 below, but reaches 5.0 here and ends as
    // success.
    if (ge(dl, dppp, 2.0f)) {
        PushStatus(LubeSuccess);
        LubeLog(1470, "      --> SUCCESS");
    }
    if (ge_d(dl, dpp, 1.5)) {
        PushStatus(LubeSuccess);
        LubeLog(1475, "      --> SUCCESS");
    }
    if (ge(dl, dp, 1.0f)) {
        PushStatus(LubeSuccess);
        LubeLog(1481, "      --> SUCCESS");
    }
    const bool two = tallowin_status_back(0) == LubeNoChange && tallowin_status_back(1) == LubeNoChange;
    // While taq is below cq three no changes in a row are needed to stop; once it reaches cq two
    // are enough.
    if (p.taq < p.cq) {
        if (two && tallowin_status_back(2) == LubeNoChange)
            finish_with_last_real(1492, FINISHED_WITH);
    } else if (two) {
        finish_with_last_real(1502, FINISHED_WITH);
    }
}

void DecideStepNAfterBearing()
{
    const std::optional<float> dl = tallowin_delta_back(0), dp = tallowin_delta_back(1), dpp = tallowin_delta_back(2);
    constexpr const char* below = "      --> SUSPECTED BEARING FAILURE. Process finished. TAQ < CQ";
    // Tested before the deltas: with a suspected bearing the process ends as soon as taq reaches
    // cq, however much the level has fallen.
    if (p.taq >= p.cq) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1555, "      --> SUSPECTED BEARING FAILURE. Process finished TAQ >= CQ");
        return;
    }
    if (dl && *dl < 0.0f) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1517, "%s", below);
        return;
    }
    if (le(dl, dp, -1.0f)) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1524, "%s", below);
        return;
    }
    if (open_within(dl, dp, 1.0f)) {
        PushNoChangeBearing();
        LubeLog(1530, "      --> SUSPECTED BEARING FAILURE.");
    } else if (open_within(dl, dpp, 2.0f)) {
        // Reached when the delta has gained 1 dB or more on the previous one, or that one is
        // missing; staying within 2 dB of the one before it is still no change.
        PushNoChangeBearing();
        LubeLog(1535, "      --> SUSPECTED BEARING FAILURE.");
    }
    if (tallowin_status_back(0) == LubeNoChange && tallowin_status_back(1) == LubeNoChange) {
        finish();
        PushStatus(LubeBearingFailure);
        LubeLog(1542, "%s", below);
    } else {
        PushStatus(LubeBearingFailure);
        LubeLog(1548, "      --> SUSPECTED BEARING FAILURE");
    }
}

void DecideStep()
{
    const int r = CheckLevelRise();
    if (r != 0) {
        // A rise ends the process at any step. For result 2 CheckLevelRise has already pushed the
        // verdict; for 1 the status is set here without a history entry.
        p.bearing_display = 0;
        finish();
        if (r == 1)
            p.status = LubeOverLubrication;
    } else if (p.step == 1) {
        DecideStep1();
    } else if (p.step == 2) {
        p.bearing_suspected ? DecideStep2AfterBearing() : DecideStep2();
    } else if (p.step == 3) {
        p.bearing_suspected ? DecideStep3AfterBearing() : DecideStep3();
    } else {
        p.bearing_suspected ? DecideStepNAfterBearing() : DecideStepN();
    }
    // The deciders judge by the newest entries, and a full history would no longer take them. The
    // status is set directly for the same reason, and a closing no change is replaced by the last
    // real verdict.
    if (!p.finished && tallowin_history_full()) {
        finish();
        p.status = LastRealStatus(LubeFailure);
    }
}
