// survey.cpp: survey mode.
#include "route/survey.h"

#include "board/board.h"
#include "core/alarmled.h"
#include "core/process.h"
#include "core/sensorparams.h"
#include "core/softid.h"
#include "db/class_tables.h"
#include "db/database.h"
#include "db/measnode.h"
#include "db/survey.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/iir.h"
#include "gui/FunctionMenu.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/volume.h"
#include "state/briselstate.h"
#include "store/amplification.h"
#include "state/channels.h"
#include "state/measurement.h"
#include "state/sensor_models.h"
#include "store/internaltemp.h"
#include "route/alarmlist.h"
#include "route/narrative.h"
#include "route/tallowin.h"
#include "route/surveylist.h"
#include "state/surveystate.h"
#include "gui/screen_table.h"
#include "state/measuring.h"
#include "design_ids.h"
#include "gui_vars.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

int survey_verbose_level = 0;

namespace {

constexpr const char* LUBE_LOG = "/home/lube_log.txt";
constexpr int SURVEY_SCREEN_LINES = 5;  // description lines the list shows at once

// Where the survey screen draws its marks.
constexpr int16_t POINT_MARK_X = 0, POINT_MARK_Y = 40;
constexpr uint16_t POINT_MARK_FONT = 21;
constexpr uint8_t POINT_MARK_GLYPH = 60;
constexpr int16_t POSITION_X = 127, POSITION_Y = 6;
constexpr uint16_t POSITION_FONT = 17;
constexpr int16_t MEASURED_X[2] = {2, 8};
constexpr int16_t MEASURED_Y = 45;
constexpr uint16_t MEASURED_FONT = 4;
constexpr int16_t GREASED_X = 95, GREASED_Y = 40;
constexpr uint16_t GREASED_FONT = 27;
constexpr uint8_t GREASED_GLYPH = 'D';
constexpr int16_t HINT_X = 20, HINT_Y = 62;
constexpr uint16_t HINT_FONT = 3;

constexpr int32_t CHANNEL_INTERNAL = 1;
constexpr int32_t CHANNEL_SOCKET2 = 2;
constexpr int32_t CHANNEL_SOCKET3 = 3;
constexpr int32_t FREE_RUNNING = 1;
constexpr int32_t TIMED = 0;
constexpr int32_t PLUS30_OFFSET = 30;  // the +30 dB sensors measure 30 dB lower

// The lubrication sensor's kinds: its model in a class that names the
// model in the code's low byte.
bool lubrication_kind(uint32_t softid)
{
    const MeasClassTable* table = meas_class_table_of_code(softid);
    return table && table->model_byte && softid_model(softid) == SensorModelByte::Unctor5;
}

SurveyState& s = survey_state;

void set_lines(const char* l1, const char* l2, const char* l3, const char* l4, const char* l5)
{
    guivar_set_text(GuiVar_SurveyLine1, l1);
    guivar_set_text(GuiVar_SurveyLine2, l2);
    guivar_set_text(GuiVar_SurveyLine3, l3);
    guivar_set_text(GuiVar_SurveyLine4, l4);
    guivar_set_text(GuiVar_SurveyLine5, l5);
}

// Empties the lubrication log of the survey before (a truncation of the
// file, created when missing).
void empty_lube_log()
{
    const int fd = board_open(LUBE_LOG, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        printf("%s: could not empty %s.\n", __func__, LUBE_LOG);
        return;
    }
    (void)board_fsync(fd);
    (void)board_close(fd);
}

// The "Measurement class not found" box over the survey screen.
void class_not_found(const char* function, GuiTextRef second)
{
    printf("%s: could not find measurement id %d class.\n", function, static_cast<int>(s.survey_item.node_id));
    set_return_menu(SurveyMenu, nav.smenu);
    InfoScreen_CreateMessageMenu("", "", GuiLib_StructureText(GuiText_SurveyClassNotFound),
                                 GuiLib_StructureText(second), "", "", 1);
}

bool no_points() { return s.survey_count < 1; }

// ---- The point table of Enter --------------------------------------------------
const MeasureNode& point() { return current_measure_node; }

constexpr int32_t MIXER_MODES = 4;  // the mixer's modes, 0 to 3
constexpr int32_t POINT_AMPLIFICATION_MAX = 120;  // 90 dB, shown 30 up on a plus-30 sensor

// A setting of the point as the settings pages' keys can set it, else the
// instrument's own, with a line.
int32_t point_setting(const char* name, int32_t value, bool can_set, int32_t own)
{
    if (can_set)
        return value;
    printf("Survey: point %d %s %d cannot be set, the setting's %d taken.\n", static_cast<int>(point().node_id), name,
           static_cast<int>(value), static_cast<int>(own));
    return own;
}

int32_t point_setting(const char* name, int32_t SensorSettings::*field, int32_t value)
{
    return point_setting(name, value, SensorSettings_CanSet(field, value), sensor_settings.*field);
}

int32_t point_mixer(const char* name, int32_t SensorSettings::*field, int32_t value)
{
    return point_setting(name, value, value >= 0 && value < MIXER_MODES, sensor_settings.*field);
}

int32_t point_filter(const char* name, int32_t SensorSettings::*field, int32_t value)
{
    return point_setting(name, value, iir_filter_exists(value) != 0, sensor_settings.*field);
}

// A level the keys step within: held at its ends, with a line.
int32_t point_level(const char* name, int32_t value, int32_t lo, int32_t hi)
{
    const int32_t held = std::clamp(value, lo, hi);
    if (held != value)
        printf("Survey: point %d %s %d beyond the keys' %d to %d, %d taken.\n", static_cast<int>(point().node_id), name,
               static_cast<int>(value), static_cast<int>(lo), static_cast<int>(hi), static_cast<int>(held));
    return held;
}

int32_t point_amplification() { return point_level("amplification", point().sensivity, 0, POINT_AMPLIFICATION_MAX); }

void static_setup(int32_t channel, int32_t amplification)
{
    Survey_SetStaticParameters(point().recordtime, point().mixer, point().filter);
    Survey_SetParameters(SensorUSMenu, amplification, point().volume, channel, FREE_RUNNING);
}

void timed_setup(int32_t channel, int32_t mixer, int32_t amplification)
{
    Survey_SetDynamicParameters(point().recordtime, mixer, point().filter, point().samplerate);
    Survey_SetParameters(SensorUSMenu, amplification, point().volume, channel, TIMED);
}

// What a point's row makes of the point on Enter: its measurement set up,
// refused (the box of a missing sensor), passed on to the next rows, or
// held on a picture until its sensor is where it is measured.
enum class PointSetup : uint8_t { Accepted, Refused, PassedOn, Held };

// ---- The instrument's own points ------------------------------------------------
// The internal sensor's kinds and the kinds measured without a socket: the
// code, whether the internal sensor must be there, whether a lubrication
// instrument passes the code on to the sockets' rows, and the set-up.
struct InstrumentPoint {
    uint32_t soft_id;
    bool needs_internal_sensor;
    bool socket_on_lubrication_instrument;
    void (*setup)();
};

void internal_static() { static_setup(CHANNEL_INTERNAL, point_amplification()); }
void internal_timed()
{
    key_lock = 1;
    timed_setup(CHANNEL_INTERNAL, 1, point_amplification());
}
void internal_raw()
{
    key_lock = 1;
    timed_setup(CHANNEL_INTERNAL, 0, point_amplification());
}
void thermometer()
{
    InternalTemp_TakePointEmissivity(point().emissivity);
    (void)Screen_Open(TempMenu, 0);
}
void tachometer() { (void)Screen_Open(RpmMenu, 0); }

constexpr InstrumentPoint instrument_points[] = {
    {0x020A, true, false, internal_static}, {0x030A, true, true, internal_timed}, {0x040A, true, false, internal_raw},
    {0x0903, false, false, thermometer},    {0x0802, false, false, tachometer},
};

PointSetup internal_point(uint32_t softid)
{
    for (const InstrumentPoint& row : instrument_points) {
        if (row.soft_id != softid)
            continue;
        if (row.socket_on_lubrication_instrument && hasDeviceVariant(DeviceVariant::LubricationInstrument))
            return PointSetup::PassedOn;
        if (row.needs_internal_sensor && hasDeviceVariant(DeviceVariant::NoInternalSensor))
            return PointSetup::Refused;
        row.setup();
        return PointSetup::Accepted;
    }
    return PointSetup::PassedOn;
}

// ---- The sockets' ultrasound points ---------------------------------------------
// The ultrasound sensors of socket 2: the static kind, the timed kinds
// with the mixer they set (-1: the point's own), and the amplification
// offset.
struct Socket2Sensor {
    SensorTypeId type;
    uint32_t static_id;
    uint32_t timed_ids[2];  // 0: none
    int32_t timed_mixer[2];  // -1: the point's mixer
    int32_t offset;
};
constexpr Socket2Sensor socket2_sensors[] = {
    {SensorTypeId::Sonvek54, 0x0203, {0x0303, 0x0403}, {1, 0}, 0},
    {SensorTypeId::Sonvek53, 0x0202, {0x0302, 0x0402}, {1, 0}, 0},
    {SensorTypeId::Sonvek55, 0x0204, {0x0304, 0x0404}, {1, 0}, 0},
    {SensorTypeId::Sonvek56, 0x0205, {0x0305, 0x0405}, {1, 0}, 0},
    {SensorTypeId::Sonvek52, 0x0201, {0x0301, 0x0401}, {1, 0}, 0},
    {SensorTypeId::Tivmar5K20, 0x020C, {0x030C, 0x040C}, {1, 0}, 0},
    {SensorTypeId::Tivmar5W, 0x020D, {0x030D, 0x040D}, {1, 0}, 0},
    {SensorTypeId::Tivmar5K40, 0x020E, {0x030E, 0x040E}, {1, 0}, 0},
    {SensorTypeId::Tivmar5K60, 0x020F, {0x030F, 0x040F}, {1, 0}, 0},
    {SensorTypeId::Tivmar5KX, 0x0210, {0x0310, 0x0410}, {1, 0}, 0},
    {SensorTypeId::Kembli5, 0x0208, {0x0308, 0x0408}, {1, 0}, 0},
    {SensorTypeId::Orvask5, 0x020B, {0x030B, 0}, {-1, 0}, 0},
    {SensorTypeId::Orvask7, 0x0211, {0x0311, 0x0411}, {1, 0}, PLUS30_OFFSET},
    {SensorTypeId::Kembli7, 0x0220, {0x0320, 0x0420}, {-1, -1}, PLUS30_OFFSET},
    {SensorTypeId::Tivmar7K20, 0x0214, {0x0314, 0x0414}, {-1, -1}, PLUS30_OFFSET},
    {SensorTypeId::Tivmar7W, 0x0221, {0x0321, 0x0421}, {-1, -1}, PLUS30_OFFSET},
    {SensorTypeId::Tivmar7K40, 0x0215, {0x0315, 0x0415}, {-1, -1}, PLUS30_OFFSET},
    {SensorTypeId::Tivmar7K60, 0x0216, {0x0316, 0x0416}, {-1, -1}, PLUS30_OFFSET},
    {SensorTypeId::Tivmar7KX, 0x0217, {0x0317, 0x0417}, {-1, -1}, PLUS30_OFFSET},
};

PointSetup ultrasound_point(const Socket2Sensor& row, uint32_t softid)
{
    const int32_t amplification = point_amplification() - row.offset;
    if (softid == row.static_id) {
        key_lock = 1;
        static_setup(CHANNEL_SOCKET2, amplification);
        return PointSetup::Accepted;
    }
    for (int i = 0; i < 2; ++i) {
        if (row.timed_ids[i] == 0 || softid != row.timed_ids[i])
            continue;
        key_lock = 1;
        timed_setup(CHANNEL_SOCKET2, row.timed_mixer[i] < 0 ? point().mixer : row.timed_mixer[i], amplification);
        return PointSetup::Accepted;
    }
    return PointSetup::PassedOn;
}

// ---- The sockets' other points --------------------------------------------------
constexpr int32_t ACCEL_FILTER_1KHZ = 214;  // 10 Hz to 1 kHz
constexpr int32_t ACCEL_FILTER_10KHZ = 215;  // 10 Hz to 10 kHz
constexpr int32_t ACCEL_MIXER = 2;
constexpr int32_t NO_FILTER = -1;

// A sensor of a socket with the code of a point it measures, and the
// set-up (the accelerometer's with the filter of its code).
struct SocketPoint {
    int32_t channel;
    SensorTypeId type;
    uint32_t soft_id;
    PointSetup (*setup)(const SocketPoint& row);
    int32_t filter;
};

PointSetup mass_flow_screen(const SocketPoint& row)
{
    (void)Screen_Open(MassFlowMenu, row.channel);
    return PointSetup::Accepted;
}

PointSetup humidity_screen(const SocketPoint& row)
{
    (void)Screen_Open(HumidityMenu, row.channel);
    return PointSetup::Accepted;
}

PointSetup lubrication_static(const SocketPoint& row)
{
    Survey_SetStaticParameters(point().recordtime, point().mixer, point().filter);
    (void)TallowinMenu_CreateMenu(row.channel, point().node_id, StatiqueSMenu);
    return PointSetup::Accepted;
}

PointSetup lubrication_timed(const SocketPoint& row)
{
    Survey_SetDynamicParameters(point().recordtime, 0, point().filter, point().samplerate);
    sensor_settings.static_record_time =
        point_setting("record time", &SensorSettings::static_record_time, point().recordtime);
    (void)TallowinMenu_CreateMenu(row.channel, point().node_id, DynamiqueSMenu);
    return PointSetup::Accepted;
}

PointSetup accelerometer_static(const SocketPoint& row)
{
    key_lock = 1;
    Survey_SetAccelStaticParameters(point().recordtime, row.filter, ACCEL_MIXER);
    setVolume(point_level("volume", point().volume, 0, VOLUME_OFF));
    measure_work.accel_free_readout();
    return PointSetup::Accepted;
}

PointSetup accelerometer_timed(const SocketPoint& row)
{
    key_lock = 1;
    Survey_SetAccelDynamicParameters(point().recordtime, row.filter, ACCEL_MIXER, point().samplerate);
    setVolume(point_level("volume", point().volume, 0, VOLUME_OFF));
    measure_work.accel_timed_readout(row.channel);
    return PointSetup::Accepted;
}

// A mass-flow point with its sensor on socket 3, where mass flow is not
// measured: the socket's picture of a sensor it does not measure, held as
// on the free screens until the sensor leaves or changes, then the point
// again.
PointSetup mass_flow_not_here(const SocketPoint& row)
{
    current_measure_node.ready = 0;
    detection_work.stop();
    detection_work.not_allowed_picture(row.channel);
    // The stop flag ended the wait: the picture stays to the farewell.
    if (detection_work.wait_until_allowed(row.channel) == 0)
        return PointSetup::Held;
    detection_work.start();
    Survey_ReturnToMenu();
    return PointSetup::Held;
}

constexpr SocketPoint socket_points[] = {
    {CHANNEL_SOCKET2, SensorTypeId::MassFlow, 0x0A02, mass_flow_screen, NO_FILTER},
    {CHANNEL_SOCKET2, SensorTypeId::Humidity, 0x0B01, humidity_screen, NO_FILTER},
    {CHANNEL_SOCKET2, SensorTypeId::Unctor5, 0x0222, lubrication_static, NO_FILTER},
    {CHANNEL_SOCKET2, SensorTypeId::Unctor5, 0x0322, lubrication_timed, NO_FILTER},
    {CHANNEL_SOCKET3, SensorTypeId::Humidity, 0x0B01, humidity_screen, NO_FILTER},
    {CHANNEL_SOCKET3, SensorTypeId::Kolvat5, 0x0C01, accelerometer_static, ACCEL_FILTER_1KHZ},
    {CHANNEL_SOCKET3, SensorTypeId::Kolvat5, 0x0C02, accelerometer_static, ACCEL_FILTER_10KHZ},
    {CHANNEL_SOCKET3, SensorTypeId::Kolvat5, 0x0E01, accelerometer_timed, ACCEL_FILTER_1KHZ},
    {CHANNEL_SOCKET3, SensorTypeId::Kolvat5, 0x0E02, accelerometer_timed, ACCEL_FILTER_10KHZ},
    {CHANNEL_SOCKET3, SensorTypeId::MassFlow, 0x0A02, mass_flow_not_here, NO_FILTER},
};

// The row of the socket's sensor for the code, the ultrasound sensors'
// table after the others; a code the sensor does not measure goes on.
PointSetup socket_point(int32_t channel, const ResistorSensor& sensor, uint32_t softid)
{
    for (const SocketPoint& row : socket_points)
        if (row.channel == channel && sensor.type == row.type && row.soft_id == softid)
            return row.setup(row);
    if (channel != CHANNEL_SOCKET2)
        return PointSetup::PassedOn;
    for (const Socket2Sensor& row : socket2_sensors)
        if (sensor.type == row.type)
            return ultrasound_point(row, softid);
    return PointSetup::PassedOn;
}

PointSetup socket2_point(uint32_t softid)
{
    if (sensor2_active == 0 || resistor_sensor2.valid != 1)
        return PointSetup::PassedOn;
    return socket_point(CHANNEL_SOCKET2, resistor_sensor2, softid);
}

PointSetup socket3_point(uint32_t softid)
{
    if (sensor3_active != 1 || resistor_sensor3.valid != 1)
        return PointSetup::PassedOn;
    return socket_point(CHANNEL_SOCKET3, resistor_sensor3, softid);
}

// The box of a point no sensor on hand can measure.
void wrong_sensor(uint32_t softid)
{
    set_return_menu(SurveyMenu, nav.smenu);
    const char* name = getSensorTypeLongName(softid);
    InfoScreen_CreateMessageMenu(
        "", "", GuiLib_StructureText(GuiText_SurveyNoCorrectSensor),
        name != nullptr && name[0] != '\0' ? name : GuiLib_StructureText(GuiText_MessageUnknownSensor), "", "", 1);
}

// Whether the line of the planned survey's point on hand is known by its
// ln_id: the list's lines are read once (its order has no index, so a
// walk to the point's place sorts the list every time), and again when the
// database may have changed since.  While the PC holds the storage, and
// for a list that does not fit or has a line that is refused, each point
// is found by its place in the list.
bool planned_line_known()
{
    if (dbAccessMode != 0)
        return false;
    if (s.survey_lines_read == 0 || s.survey_lines_generation != db_generation()) {
        int total = 0;
        const int stored =
            MeasSurvey_ScanTree(s.survey_list_id, &total, SURVEY_LINES_MAX, s.survey_lines, activeDbPath);
        s.survey_lines_read = stored >= 0 && stored == total ? 1 : -1;
        s.survey_lines_count = stored;
        s.survey_lines_generation = db_generation();
    }
    return s.survey_lines_read == 1 && s.survey_current_item >= 0 && s.survey_current_item < s.survey_lines_count;
}

// Loads the line of the point on hand; false (printed) when it fails.
bool load_line()
{
    const bool by_id = s.survey_conditional || planned_line_known();
    const int rc = by_id
        ? MeasSurvey_getSurveyItemOnID(s.survey_lines[s.survey_current_item], &s.survey_item, activeDbPath)
        : MeasSurvey_getSurveyItem(s.survey_list_id, s.survey_current_item, &s.survey_item, activeDbPath);
    if (rc != 0) {
        printf("%s: could not get survey item %d for list %d.\n", "Survey_DisplaySurveyItem",
               static_cast<int>(s.survey_current_item), static_cast<int>(s.survey_list_id));
        return false;
    }
    return true;
}

// The path texts of the point whose line load_line read.
int load_descriptions()
{
    memset(s.survey_descriptions, 0, sizeof s.survey_descriptions);
    return MeasSurvey_GetPointPathStrings(s.survey_item.node_id, s.survey_descriptions, activeDbPath);
}

// A text in the current language's characters, dark on the screen.
void put_text(int16_t x, int16_t y, uint16_t font, const char* text, uint8_t alignment)
{
    GuiLib_PutText({.x = x, .y = y, .font = font, .alignment = alignment, .transparent = 1}, text);
}

// The number of measurements of a point of the given kind: the rows of its
// class's table; 1 a kind without a table.
int32_t measurements_of_kind(int64_t node_id, uint32_t soft_id, const char* path)
{
    const MeasClassTable* table = meas_class_table_of_code(soft_id);
    return table ? table->scan(node_id, path) : 1;
}

// The position and the marks of the point; settings_read: its settings row
// is in current_measure_node (else it has no measurement marks).
void draw_marks(bool settings_read)
{
    char position[24];
    snprintf(position, sizeof position, "%d/%d", static_cast<int>(s.survey_current_item + 1),
             static_cast<int>(s.survey_count));
    put_text(POSITION_X, POSITION_Y, POSITION_FONT, position, GuiLib_ALIGN_RIGHT);
    const int32_t n =
        settings_read ? measurements_of_kind(s.survey_item.node_id, current_measure_node.soft_id, activeDbPath) : -1;
    for (int i = 0; i < 2; ++i)
        if (n >= i + 1)
            put_text(MEASURED_X[i], MEASURED_Y, MEASURED_FONT, "#", GuiLib_ALIGN_LEFT);
    if (n >= 1 && lubrication_kind(current_measure_node.soft_id))
        GuiLib_PutGlyph(GREASED_X, GREASED_Y, GREASED_FONT, GREASED_GLYPH, 1);
}

void show_survey_structure()
{
    key_lock = 1;
    GuiLib_PresentStructure(GuiStruct_SurveyScreen, -1, 1);
}

}  // namespace

void Survey_CreateMenu(int32_t conditional)
{
    empty_lube_log();
    GuiLib_ClearDisplay();
    set_lines(" ", " ", " ", " ", " ");
    show_survey_structure();
    nav.menu = SurveyMenu;
    s.survey_end_reached = 0;
    s.survey_conditional = conditional;
    s.survey_lines_read = 0;
    Gui_EnableAllKeys();
    int32_t count = 0;
    if (conditional) {
        int due = 0;
        count = MeasSurvey_ScanConditionalTree(s.survey_list_id, &due, SURVEY_LINES_MAX, s.survey_lines, activeDbPath);
        if (count > 0)
            count = due;
        s.survey_current_item = 0;
    } else {
        count = MeasSurvey_GetCountForList(s.survey_list_id, activeDbPath);
    }
    if (count < 1) {
        if (count < 0)
            printf("%s: error getting nr of survey nodes for list %d.\n", __func__, static_cast<int>(s.survey_list_id));
        else
            printf("%s: no survey items for list %d.\n", __func__, static_cast<int>(s.survey_list_id));
        // Nothing to step through: the keys of the points do nothing.
        s.survey_count = 0;
        Survey_DisplayNoSurveyItems();
        return;
    }
    s.survey_count = count;
    if (s.survey_last_list_id != s.survey_list_id) {
        s.survey_current_item = 0;
        s.survey_last_list_id = s.survey_list_id;
    }
    // A list that became shorter than the index it was left at starts over.
    if (s.survey_current_item >= s.survey_count || s.survey_current_item < 0)
        s.survey_current_item = 0;
    s.survey_active = 1;
    s.survey_description_lines = -1;
    Survey_DisplaySurveyItem();
}

void Survey_DisplaySurveyItem()
{
    // The point's reads (its line, path, settings and measurements) as one.
    const DbReadScope reads;
    GuiLib_ClearDisplay();
    s.tallowin_survey_active = 0;
    if (!load_line()) {
        GuiLib_RefreshScreen();
        return;
    }
    s.survey_description_lines = load_descriptions();
    if (s.survey_description_lines < 1) {
        char item[32];
        snprintf(item, sizeof item, "node item nr %d", static_cast<int>(s.survey_current_item));
        set_lines(" ", "Could not load physical", "descriptions for survey", item, " ");
        show_survey_structure();
        put_text(HINT_X, HINT_Y, HINT_FONT, GuiLib_StructureText(GuiText_SensorUsPressToRecord), GuiLib_ALIGN_LEFT);
        GuiLib_UpdateScreen();
        GuiLib_RefreshScreen();
        return;
    }
    // The point mark comes before the structure, whose clearing block takes
    // it: drawn after, it stood as a bar on the panel's first column.
    GuiLib_PutGlyph(POINT_MARK_X, POINT_MARK_Y, POINT_MARK_FONT, POINT_MARK_GLYPH, 1);
    GuiLib_ScrollSetup(ScrollSurveyItemLineStrings, static_cast<int16_t>(s.survey_description_lines), -1);
    GuiLib_PresentStructure(GuiStruct_SurveyItem, -1, 1);
    (void)GuiLib_ScrollToLast();
    const bool settings_read = MeasNode_GetMeasureNode(s.survey_item.node_id, &current_measure_node, activeDbPath) == 0;
    if (settings_read) {
        if (lubrication_kind(current_measure_node.soft_id))
            s.tallowin_survey_active = 1;
    } else {
        printf("MeasNode_GetMeasureNode failed. %d\n", static_cast<int>(s.survey_item.node_id));
    }
    // The function keys, the position and the marks go into the picture,
    // refreshed once with it.
    FunctionMenu_PutIcons(FKEYS_SURVEY);
    draw_marks(settings_read);
    GuiLib_RefreshScreen();
}

void Survey_DisplayEndOfSurvey()
{
    key_lock = 1;
    s.tallowin_survey_active = 0;
    GuiLib_PresentStructure(GuiStruct_SurveyEnd, -1, 1);
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

void Survey_DisplayNoSurveyItems()
{
    set_lines(" ", " ", "No survey points", " ", " ");
    show_survey_structure();
    s.tallowin_survey_active = 0;
    FunctionMenu_ShowIcons(FKEYS_DETAIL);
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

void Survey_HandleBtnRight()
{
    if (no_points())
        return;
    if (s.survey_current_item + 1 < s.survey_count) {
        ++s.survey_current_item;
        s.survey_description_lines = -1;
        Survey_DisplaySurveyItem();
        return;
    }
    s.survey_end_reached = 1;
    s.survey_description_lines = -1;
    Survey_DisplayEndOfSurvey();
}

void Survey_HandleBtnLeft()
{
    if (no_points())
        return;
    if (s.survey_end_reached) {
        s.survey_end_reached = 0;
        Survey_DisplaySurveyItem();
        return;
    }
    if (s.survey_current_item > 0) {
        --s.survey_current_item;
        Survey_DisplaySurveyItem();
    }
}

void Survey_HandleBtnUp()
{
    if (s.survey_description_lines <= SURVEY_SCREEN_LINES)
        return;
    (void)GuiLib_ScrollLineUp();
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

void Survey_HandleBtnDown()
{
    if (s.survey_description_lines <= SURVEY_SCREEN_LINES)
        return;
    (void)GuiLib_ScrollLineDown();
    GuiLib_UpdateScreen();
    GuiLib_RefreshScreen();
}

void Survey_HandleBtnEnter()
{
    if (no_points())
        return;
    if (s.survey_end_reached) {
        Survey_HandleBtnFunction1();
        return;
    }
    current_meas.mes_grease_id = 0;
    current_meas.mes_greasegun_id = 0;
    current_meas.mes_nb_grease_shot = 0;
    current_meas.mes_lube_alarm_status = 0;
    current_measure_node.ready = 0;
    if (MeasNode_GetMeasureNode(s.survey_item.node_id, &current_measure_node, activeDbPath) != 0) {
        class_not_found(__func__, GuiText_SurveyTypeUnknown);
        return;
    }
    current_measure_node.ready = 0;
    const uint32_t softid = current_measure_node.soft_id;
    PointSetup setup = internal_point(softid);
    if (setup == PointSetup::PassedOn)
        setup = socket2_point(softid);
    if (setup == PointSetup::PassedOn)
        setup = socket3_point(softid);
    if (setup == PointSetup::Held)
        return;
    const bool accepted = setup == PointSetup::Accepted;
    current_measure_node.ready = accepted ? 1 : 0;
    if (!accepted)
        wrong_sensor(softid);
}

void Survey_HandleBtnFunction1()
{
    Survey_Stop();
    SurveyList_CreateMenu(s.survey_conditional);
}

void Survey_HandleBtnFunction2()
{
    if (no_points() || s.survey_end_reached)
        return;
    (void)AlarmList_CreateMenu(s.survey_item.node_id);
}

void Survey_HandleBtnFunction3()
{
    if (no_points() || s.survey_end_reached)
        return;
    SurveyNarrativeList();
}

void SurveyNarrativeList()
{
    if (MeasNode_GetMeasureNode(s.survey_item.node_id, &current_measure_node, activeDbPath) != 0) {
        class_not_found(__func__, GuiText_SurveyDetailUnknown);
        return;
    }
    printf("%s: set return menu to %d.\n", __func__, static_cast<int>(SurveyMenu));
    s.tallowin_survey_active = 0;
    set_return_menu(SurveyMenu, nav.smenu);
    (void)NarrativeList_CreateMenu(0);
}

void Survey_ReturnToMenu()
{
    Gui_EnableAllKeys();
    SetAlarmLed(0);
    GuiLib_ClearDisplay();
    s.tallowin_survey_active = 0;
    nav.fcalling_menu = -1;
    set_lines(" ", " ", " ", " ", " ");
    GuiLib_PresentStructure(GuiStruct_SurveyScreen, -1, 1);
    nav.menu = SurveyMenu;
    if (no_points()) {
        Survey_DisplayNoSurveyItems();
        return;
    }
    if (s.survey_item_increment_request == 0) {
        if (s.survey_end_reached)
            Survey_DisplayEndOfSurvey();
        else
            Survey_DisplaySurveyItem();
        return;
    }
    s.survey_item_increment_request = 0;
    Survey_HandleBtnRight();
}

void backToSurvey()
{
    Gui_EnableAllKeys();
    if (s.survey_active == 1)
        Survey_ReturnToMenu();
    else if (briselsurvey > 0)
        (void)Screen_Open(BriselSurveyMenu, BRISEL_SURVEY_MENU);
}

void Survey_Stop()
{
    nav.fcalling_menu = -1;
    s.survey_active = 0;
    s.tallowin_survey_active = 0;
    s.survey_lines_read = 0;
    if (load_sensor_parameters() != 0)
        printf("%s: could not reload the sensor settings.\n", __func__);
}

int32_t Survey_GetNrMeasForSurveyItem(int64_t node_id, const char* path)
{
    CategoryDetail detail{};
    if (CategoryDetail_GetDetailOnNodeID(node_id, &detail, path) != 1)
        return -1;
    return measurements_of_kind(node_id, detail.soft_id, path);
}

void ScrollSurveyItemLineStrings(int16_t line)
{
    for (int i = s.survey_description_lines < 0 ? 0 : s.survey_description_lines; i < SURVEY_DESCRIPTION_LINES_MAX; ++i)
        s.survey_descriptions[i][0] = '\0';
    if (line >= 0 && line < s.survey_description_lines && line < SURVEY_DESCRIPTION_LINES_MAX) {
        static_assert(sizeof GuiVar_SurveyItemLine > SURVEY_DESCRIPTION_SIZE);
        guivar_set_text(GuiVar_SurveyItemLine, s.survey_descriptions[line]);
        return;
    }
    guivar_set_text(GuiVar_SurveyItemLine, GuiLib_StructureText(GuiText_ListNoLists));
}

void Survey_SetStaticParameters(int32_t record_time, int32_t mixer, int32_t filter)
{
    sensor_settings.static_record_time = point_setting("record time", &SensorSettings::static_record_time, record_time);
    sensor_settings.static_mixer = point_mixer("mixer", &SensorSettings::static_mixer, mixer);
    sensor_settings.static_filter = point_filter("filter", &SensorSettings::static_filter, filter);
}

// The accelerometer's settings have no mixer of their own (it always
// measures without one).
void Survey_SetAccelStaticParameters(int32_t record_time, int32_t filter, int32_t)
{
    sensor_settings.accel_record_time = point_setting("record time", &SensorSettings::accel_record_time, record_time);
    sensor_settings.accel_filter = point_filter("filter", &SensorSettings::accel_filter, filter);
}

// Its sample rate follows its filter when the screen opens.
void Survey_SetAccelDynamicParameters(int32_t record_time, int32_t filter, int32_t, int32_t sample_rate)
{
    sensor_settings.accel_dynamic_record_time =
        point_setting("record time", &SensorSettings::accel_dynamic_record_time, record_time);
    sensor_settings.accel_dynamic_filter = point_filter("filter", &SensorSettings::accel_dynamic_filter, filter);
    sensor_settings.accel_dynamic_sample_rate = sample_rate;
}

void Survey_SetDynamicParameters(int32_t record_time, int32_t mixer, int32_t filter, int32_t sample_rate)
{
    sensor_settings.dynamic_record_time =
        point_setting("record time", &SensorSettings::dynamic_record_time, record_time);
    sensor_settings.dynamic_mixer = point_mixer("mixer", &SensorSettings::dynamic_mixer, mixer);
    sensor_settings.dynamic_filter = point_filter("filter", &SensorSettings::dynamic_filter, filter);
    sensor_settings.dynamic_sample_rate =
        point_setting("sample rate", &SensorSettings::dynamic_sample_rate, sample_rate);
}

void Survey_SetParameters(int32_t menu, int32_t sensitivity, int32_t volume, int32_t channel, int32_t free)
{
    nav.menu = static_cast<MenuId>(menu);
    if (channel >= 0) {
        if (free != 0)
            measure_work.free_readout(channel);
        else
            measure_work.timed_readout(channel);
    }
    SensorUS_SetAmplification(sensitivity);
    setVolume(point_level("volume", volume, 0, VOLUME_OFF));
}

void Survey_Reset() { SurveyState_Reset(); }

namespace {

// Back to the survey screen: as it was, or the next point after a store.
void survey_back()
{
    // A measurement stored for the lubrication assistant comes back to it.
    if (nav.fcalling_menu == static_cast<int32_t>(TallowinMenu)) {
        TallowinMenu_ReturnToMenu(1);
        return;
    }
    nav.menu = static_cast<MenuId>(nav.old_menu);
    nav.smenu = nav.old_smenu;
    Survey_ReturnToMenu();
}

void open_survey(int64_t) { Survey_ReturnToMenu(); }

// ON: while the lubrication assistant runs from the survey, its own.
void survey_on()
{
    if (tallowin_survey_active != 0)
        TallowinMenu_HandleBtnPowerOnDown();
    else
        Gui_PowerOnDownRequest(1);
}

}  // namespace

// F1 and F2 act on the function-key bar; Up and Down scroll a long
// description only.
namespace {

// F1 on the bar's back glyph: the survey ends, to its chooser.
bool survey_bar_back(const char* caller)
{
    printf("%s: menu = SurveyMenu \n", caller);
    Survey_HandleBtnFunction1();
    return true;
}

}  // namespace

extern const ScreenRecord survey_screen = {
    .menu = SurveyMenu,
    .name = "SurveyMenu",
    .flags = ScreenUpListed | ScreenDownListed | ScreenQuietLeave,
    .keys = {.enter = Survey_HandleBtnEnter,
             .up = Survey_HandleBtnUp,
             .down = Survey_HandleBtnDown,
             .left = Survey_HandleBtnLeft,
             .right = Survey_HandleBtnRight,
             .f1 = FunctionMenu_HandleBtnFunction1,
             .f2 = FunctionMenu_HandleBtnFunction2,
             .f3 = Survey_HandleBtnFunction3,
             .on = survey_on},
    .bar_back = survey_bar_back,
    .back = survey_back,
    .open = open_survey,
};
