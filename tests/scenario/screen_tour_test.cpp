// The screen tour: screens the whole program reaches by keys on the
// simulated board, each drawn in every language the instrument offers and
// put to the layout check.  A row names its keys (half a second apart
// from 1 s on, the language set before in a run of its own) and the
// structure its picture shows.  Every row must be reached; its findings
// are listed in the test's output, and with QORDA_SCREEN_TOUR_FAILS each
// one fails the row.
#include "hatch_keys.h"
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/layout_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "design_ids.h"

namespace {

// en, nl, fr, de, it, es: the standard instrument's languages (Russian is
// the lubrication instrument's).
constexpr int LANGUAGES = 6;

struct TourRow {
    const char* name;
    std::vector<const char*> keys;
    uint16_t structure;  // on show in the picture reached
    const char* scenario = "";  // more scenario lines (a sensor plugged, a value)
    double settle_s = 0.5;  // after the last key, until the picture taken
};

// Key strokes half a second apart from t on.
std::string keys(double* t, const std::vector<const char*>& names)
{
    std::string out;
    for (const char* k : names) {
        out += key_stroke(*t, k);
        *t += 0.5;
    }
    return out;
}

// The settings menu's language screen, its line language on, kept in the
// parameter memory of the root for the next start.
void set_language(const std::string& root, int language)
{
    double t = 1.0;
    std::vector<const char*> k = {"ENTER", "DOWN", "ENTER", "DOWN", "ENTER"};
    for (int i = 0; i < language; ++i)
        k.push_back("DOWN");
    k.push_back("ENTER");
    InstrumentRun run;
    run.root = root;
    run.scenario = "signal 1 dbuv 40 39000\n" + keys(&t, k);
    run.until_s = t + 0.5;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;
}

// From the ultrasound screen: the main menu, the settings line, the
// settings menu on its first line, then n lines down and Enter.
std::vector<const char*> settings_line(int n)
{
    std::vector<const char*> k = {"ENTER", "DOWN", "ENTER"};
    for (int i = 0; i < n; ++i)
        k.push_back("DOWN");
    k.push_back("ENTER");
    return k;
}

const TourRow rows[] = {
    {"UltrasoundScreen", {}, GuiStruct_SensorUsScreen},
    {"MainMenu", {"ENTER"}, GuiStruct_MainTextMenu},
    {"SystemInfo", {"ENTER", "DOWN", "DOWN", "ENTER"}, GuiStruct_CalibrationInfo},
    {"SettingsMenu", {"ENTER", "DOWN", "ENTER"}, GuiStruct_SettingsTextMenu},
    {"LanguageMenu", settings_line(1), GuiStruct_LanguageMenu},
    {"TimeDate", settings_line(2), GuiStruct_TimeDate},
    {"LcdMenu", settings_line(3), GuiStruct_LcdMenu},
    {"PowerDownMenu", settings_line(4), GuiStruct_PowerDownMenu},
    {"NetworkMenu", settings_line(5), GuiStruct_NetworkMenu},
    {"FactorySettings", settings_line(6), GuiStruct_FactorySettings},
    {"InternalTemperature", {"F1"}, GuiStruct_InternalTempScreen, "ir_temperature 25.0\n"},
    {"SpeedScreen", {"F1", "F1", "F2"}, GuiStruct_SpeedScreen, "rpm 6000\n", 3.0},
    {"HumidityOnSocket2", {}, GuiStruct_HumidityScreen, "1.0 set plug 2 humidity\n", 3.0},
    {"MassFlowOnSocket2", {}, GuiStruct_MassFlowScreen, "1.0 set plug 2 flenvo5\n", 3.0},
};

// Reaches the row's screen in every language and checks its picture.
void tour(const TourRow& row)
{
    int findings = 0;
    for (int language = 0; language < LANGUAGES; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        const std::string root = test_root(std::string("tour-") + row.name + "-" + std::to_string(language));
        if (language > 0)
            set_language(root, language);
        double t = 1.0;
        InstrumentRun run;
        run.root = root;
        run.scenario = "signal 1 dbuv 40 39000\n" + std::string(row.scenario) + keys(&t, row.keys);
        const double at = t + row.settle_s;
        run.until_s = at + 0.5;
        const ScreenLayout screen = run_to_screen(run, at);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(screen.found);
        EXPECT_EQ(screen.language, language);
        EXPECT_EQ(screen.dropped, 0);
        EXPECT_TRUE(screen.shown.count(row.structure)) << "structure " << row.structure << " not on show";
        findings += static_cast<int>(screen.findings.size());
        if (!screen.findings.empty())
            std::printf("%s, language %d:\n%s", row.name, language, screen.report.c_str());
#ifdef QORDA_SCREEN_TOUR_FAILS
        EXPECT_TRUE(screen.findings.empty()) << screen.report;
#endif
    }
    ::testing::Test::RecordProperty("findings", findings);
}

class ScreenTour : public ::testing::Test {
public:
    explicit ScreenTour(const TourRow& r) : row(r) {}
    void TestBody() override { tour(row); }

private:
    const TourRow& row;
};

// One test a row: ScreenTour.<row>.
const bool registered = [] {
    for (const TourRow& row : rows)
        ::testing::RegisterTest("ScreenTour", row.name, nullptr, nullptr, __FILE__, __LINE__,
                                [&row]() -> ::testing::Test* { return new ScreenTour(row); });
    return true;
}();

}  // namespace

namespace {

// Cursor fields reached through the whole program: the highlight of the
// active field covers its value with a column to spare on both sides (an
// inverted digit's side stroke on the box's edge melts into the panel), and
// the column beside the value is dark.
struct CursorBoxCase {
    const char* name;
    std::vector<const char*> keys;  // from the ultrasound screen (the standard instrument)
    double hatch_at_s;  // 0: the standard instrument; else the hatch form's picture flushed by then
    uint16_t structure;
    int dark_x, dark_y;  // the spare column beside the active value
};

std::vector<const char*> then(std::vector<const char*> k, std::initializer_list<const char*> more)
{
    k.insert(k.end(), more);
    return k;
}

}  // namespace

TEST(CursorBox, TheActiveFieldsHighlightCoversItsValue)
{
    const CursorBoxCase cases[] = {
        {"LcdContrast", settings_line(3), 0, GuiStruct_LcdMenu, 95, 21},
        {"LcdBacklight", then(settings_line(3), {"RIGHT"}), 0, GuiStruct_LcdMenu, 95, 35},
        {"NetworkAddress1", settings_line(5), 0, GuiStruct_NetworkMenu, 65, 21},
        {"NetworkAddress2", then(settings_line(5), {"RIGHT"}), 0, GuiStruct_NetworkMenu, 85, 21},
        {"NetworkGateway4", then(settings_line(5), {"RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT"}), 0,
         GuiStruct_NetworkMenu, 125, 33},
        {"ClockHour", settings_line(2), 0, GuiStruct_TimeDate, 39, 18},
        {"ClockMinute", then(settings_line(2), {"RIGHT"}), 0, GuiStruct_TimeDate, 57, 18},
        {"ClockDateFirstPart", then(settings_line(2), {"RIGHT", "RIGHT"}), 0, GuiStruct_TimeDate, 39, 30},
        {"UltrasoundSupply", {"F3"}, 0, GuiStruct_SensorSettingsFreeRMS, 127, 4},
        // The hatch form: the emitter test on its first channel, then the hold.
        {"HatchEmitter1", {}, 17.3, GuiStruct_BriselFunctionalTest, 0, 15},
        {"HatchHold", {}, 22.9, GuiStruct_BriselHoldHatch, 83, 5},
    };
    for (const CursorBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("cursor-box-") + c.name);
        double at = c.hatch_at_s;
        if (at > 0) {
            run.demo = true;
            run.scenario = "device_variant hatch_test\nsignal 1 dbuv 110 39000\n" + hatch_survey_header;
        } else {
            double t = 1.0;
            run.scenario = "signal 1 dbuv 40 39000\n" + keys(&t, c.keys);
            at = t + 0.5;
        }
        run.until_s = at + 0.5;
        const ScreenLayout screen = run_to_screen(run, at);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(screen.found);
        EXPECT_TRUE(screen.shown.count(c.structure)) << "structure " << c.structure << " not on show";
        for (const LayoutFinding& f : screen.findings)
            EXPECT_NE(f.kind, LayoutFinding_HIGHLIGHT) << f.line;
        EXPECT_EQ(panel_pixel(screen.picture, c.dark_x, c.dark_y), 1) << screen.report;
    }
}
