// measlist.cpp: the measurements stored under one measurement point.
#include "route/measlist.h"

#include "board/board.h"
#include "core/event.h"
#include "core/checkedcast.h"
#include "core/localtime.h"
#include "core/sensorparams.h"
#include "db/accelerobasic.h"
#include "db/acceleroextended.h"
#include "db/database.h"
#include "db/humiditybasic.h"
#include "db/massflowbasic.h"
#include "db/measnode.h"
#include "db/rpmbasic.h"
#include "db/tanktest.h"
#include "db/tempbasic.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db/wavefile.h"
#include "design_ids.h"
#include "display/font.h"
#include "display/guilib.h"
#include "display/guivar.h"
#include "display/language.h"
#include "display/structure.h"
#include "drivers/iir.h"
#include "drivers/playback.h"
#include "drivers/wave.h"
#include "gui/FunctionMenu.h"
#include "gui/gui.h"
#include "gui/navigation.h"
#include "gui/screen.h"
#include "gui/volume.h"
#include "gui_vars.h"
#include "core/sensorparams.h"
#include "store/velocity.h"
#include "store/internaltemp.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cinttypes>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

MeasListEntry measList[MEAS_LIST_SIZE];
int32_t measListCount = 0;
int64_t measListNodeId = 0;
uint8_t playactive = 0;
int measlist_verbose = 0;

namespace {

constexpr uint32_t VOLUME_MS = 1000;
constexpr uint32_t PLAYBACK_WATCH_MS = 100;
constexpr uint32_t DELETE_ARM_MS = 1000;

constexpr int16_t ICON_FONT = 32;
constexpr int16_t ICON_Y = 49;
constexpr int16_t ICON_F1_X = 8, ICON_F2_X = 47, ICON_F3_X = 86;
constexpr uint8_t ICON_BACK = 0x2E, ICON_DELETE = 0x32, ICON_STOP = 0x34, ICON_PLAY = 0x35;
constexpr int16_t MESSAGE_X = 64, MESSAGE_Y = 20;
constexpr uint16_t MESSAGE_FONT = 3;

// The screen's own state; the list rows, the point and the playback flag
// are the module's public state beside it.
struct MeasListScreen {
    int detail_shown = 0;  // the detail of the cursor's measurement is on show
    int delete_armed = 0;  // F2 pressed once: the second within a second deletes
    int volume_shown = 0;  // the volume bar is on show
    int notice_shown = 0;  // the notice of a point without a list covers part of the tree
};
MeasListScreen screen;

uint32_t kind_of(uint32_t softid) { return softid & 0xF00; }
bool tank_probe(uint32_t softid) { return softid == 0x0212 || softid == 0x0213; }

// The rows of a table module's list of the point, in its order, at most
// as many as the list holds; an unreadable row is left out.
template <typename Record, typename ReadList, typename Fill>
void read_rows(ReadList read_list, Fill fill)
{
    if (measListCount >= MEAS_LIST_SIZE)
        return;
    (void)read_list([&](const Record& r) {
        MeasListEntry e{};
        if (fill(r, &e))
            measList[measListCount++] = e;
        return measListCount < MEAS_LIST_SIZE;
    });
}

// The recording rows of the point by measurement id, as the read by id
// finds them: an id with one readable row has it; an id with several rows
// or a refused one has none.
struct WaveRow {
    WaveFileRecord record;
    int rows;
};
using WaveIndex = std::unordered_map<int64_t, WaveRow>;

WaveIndex wave_index(int64_t node_id, const char* path)
{
    WaveIndex index;
    (void)MeasWave_GetListOfNode(node_id, path, [&](const WaveFileRecord& w, bool loaded) {
        WaveRow& row = index[w.mes_id];
        row.rows += loaded ? 1 : 2;
        row.record = w;
        return true;
    });
    return index;
}

// The fields that the basic and the extended ultrasound rows share.
template <typename Ultrasound>
void fill_basic(const Ultrasound& m, MeasListEntry* e)
{
    e->mes_id = m.mes_id;
    e->value1 = m.mes_rms;
    e->value2 = m.mes_peak;
    e->value3 = m.mes_realpeak;
    e->velocity = m.mes_speed;
    e->mixer = m.mes_mixer;
    e->resonant = m.mes_resonant;
    e->recordtime = m.mes_recordtime;
    e->filter = m.mes_filter;
    e->samplerate = m.mes_samplerate;
    e->sensitivity = clip_int<int32_t>(m.mes_sensivity);
    e->time = m.mes_datetime;
    e->softid = static_cast<int32_t>(m.mes_softid);
    e->flag = m.mes_flag;
    e->node_id = m.node_id;
}

template <typename Simple>
void fill_simple(const Simple& m, MeasListEntry* e)
{
    e->mes_id = m.mes_id;
    e->value1 = m.mes_rms;
    e->time = m.mes_datetime;
    e->softid = static_cast<int32_t>(m.mes_softid);
    e->flag = m.mes_flag;
    e->node_id = m.node_id;
}

// An extended row with its recording row; false without one.
bool fill_extended(const UltraExtendedMeasurement& m, MeasListEntry* e, const WaveIndex& waves)
{
    auto found = waves.find(m.mes_id);
    if (found == waves.end() || found->second.rows != 1)
        return false;
    const WaveFileRecord& w = found->second.record;
    fill_basic(m, e);
    // A name the entry cannot hold whole is not kept: a cut name could name
    // another file.
    size_t n = strnlen(w.wave_name, sizeof w.wave_name);
    if (n < sizeof e->wave_name)
        memcpy(e->wave_name, w.wave_name, n);
    e->wave_samplerate = w.sample_rate;
    return true;
}

bool list_empty() { return measListCount <= 0; }
const MeasListEntry* cursor_entry()
{
    int16_t line = GuiLib_ScrollActiveLine;
    if (line < 0 || line >= measListCount)
        return nullptr;
    return &measList[line];
}

bool playable(const MeasListEntry* e)
{
    return e != nullptr && e->has_recording == 1 && e->wave_samplerate % 2000 == 0;
}

bool file_opens(const char* name)
{
    if (name[0] == '\0')
        return false;
    FILE* fp = fopen(board_path(name).c_str(), "rb");
    if (!fp)
        return false;
    fclose(fp);
    return true;
}

// Only the instrument's own recordings are ever removed: exactly
// "/home/recording<digits>.wav".
bool is_recording_name(const char* name)
{
    static constexpr char head[] = "/home/recording";
    static constexpr char tail[] = ".wav";
    size_t n = strlen(name);
    size_t h = sizeof head - 1, t = sizeof tail - 1;
    if (n <= h + t || strncmp(name, head, h) != 0 || strcmp(name + n - t, tail) != 0)
        return false;
    for (size_t i = h; i < n - t; ++i)
        if (!isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void remove_recording(const char* name)
{
    if (!is_recording_name(name)) {
        printf("%s: not a recording, kept: %s\n", __func__, name);
        return;
    }
    if (board_unlink(name) != 0)
        printf("%s: could not remove %s\n", __func__, name);
}

void icon(int16_t x, uint8_t code, uint8_t colour) { GuiLib_PutGlyph(x, ICON_Y, ICON_FONT, code, colour); }

void centred_text(const char* text)
{
    GuiLib_PutText(
        {.x = MESSAGE_X, .y = MESSAGE_Y, .font = MESSAGE_FONT, .alignment = GuiLib_ALIGN_CENTER, .transparent = 1},
        text);
}

void draw_play_icon_of_cursor()
{
    if (playable(cursor_entry()))
        icon(ICON_F3_X, ICON_PLAY, 1);
    else
        icon(ICON_F3_X, ICON_PLAY, 0);
}

// The list screen: structure 64 with its function-key icons.
void present_list(bool new_setup)
{
    if (new_setup)
        GuiLib_ScrollSetup(NodeTree_ScrollMeasTreeLineStrings,
                           static_cast<int16_t>(measListCount < 0 ? 0 : measListCount), 0);
    else {
        int16_t kept = GuiLib_ScrollActiveLine;
        GuiLib_ScrollSetup(NodeTree_ScrollMeasTreeLineStrings,
                           static_cast<int16_t>(measListCount < 0 ? 0 : measListCount), kept);
    }
    GuiLib_PresentStructure(GuiStruct_RouteMeasList, -1, 1);
    nav.menu = NodeTreeMenuList;
    screen.detail_shown = 0;
    if (list_empty()) {
        centred_text(GuiLib_StructureText(GuiText_NoMeasurements));
        icon(ICON_F1_X, ICON_BACK, 1);
        return;
    }
    if (playactive) {
        icon(ICON_F3_X, ICON_STOP, 1);
        return;
    }
    icon(ICON_F1_X, ICON_BACK, 1);
    icon(ICON_F2_X, ICON_DELETE, 1);
    if (playable(cursor_entry()))
        icon(ICON_F3_X, ICON_PLAY, 1);
}

void delete_disarm()
{
    (void)stop_event(EVENT_LIST_FLAG);
    screen.delete_armed = 0;
}

void volume_close()
{
    (void)stop_event(EVENT_POPUP);
    printf("exit\n");
    present_list(false);
    screen.volume_shown = 0;
    nav.menu = NodeTreeMenuList;
    GuiLib_RefreshScreen();
}

void playback_watch()
{
    if (playback_is_done() != 1)
        return;
    playactive = 0;
    (void)stop_event(EVENT_PLAYBACK_WATCH);
    icon(ICON_F3_X, ICON_STOP, 0);
    icon(ICON_F1_X, ICON_BACK, 1);
    icon(ICON_F2_X, ICON_DELETE, 1);
    icon(ICON_F3_X, ICON_PLAY, 1);
    GuiLib_RefreshScreen();
}

void volume_key(int quieter)
{
    GuiLib_PresentStructure(GuiStruct_VolumeScreen, 0, 1);
    if (!quieter)
        printf("VOLUME\n");
    ChangeVolume(quieter);
    screen.volume_shown = 1;
    (void)stop_event(EVENT_POPUP);
    (void)start_event(EVENT_POPUP, VOLUME_MS, 0, volume_close);
    if (quieter) {
        GuiLib_RefreshScreen();
    }
}

// The notice of a point whose list cannot be made, on the route tree: in a
// framed box of its own, cleared first, so that it does not run into the
// tree's lines.
constexpr const char* NO_TYPE_FOUND = "No type found";
constexpr int16_t NOTICE_MARGIN = 3;  // between the text and the frame, left and right
// The box's rows: from below the tree frame's top line to below the
// text's descenders.
constexpr int16_t NOTICE_ABOVE = 8, NOTICE_BELOW = 2;

void show_no_type_found()
{
    const int16_t half =
        static_cast<int16_t>(GuiLib_TextWidthPixels(NO_TYPE_FOUND, GuiLib_FontRecord(MESSAGE_FONT), GuiLib_PS_ON) / 2);
    const int16_t x1 = static_cast<int16_t>(MESSAGE_X - half - NOTICE_MARGIN - 1);
    const int16_t x2 = static_cast<int16_t>(MESSAGE_X + half + NOTICE_MARGIN);
    const int16_t y1 = static_cast<int16_t>(MESSAGE_Y - NOTICE_ABOVE);
    const int16_t y2 = static_cast<int16_t>(MESSAGE_Y + NOTICE_BELOW);
    GuiLib_FillArea(x1, y1, x2, y2, 0);
    GuiLib_DrawFrame(x1, y1, x2, y2, 1);
    centred_text(NO_TYPE_FOUND);
    screen.notice_shown = 1;
    GuiLib_RefreshScreen();
}

// The values of a row are what the PC wrote, any REAL.  A value field of
// the detail has room for five digits with sign and point ("-9999.9",
// "-999.99", "-99999"): a value beyond them shows at that end of its
// field, one that is not a number as 0, so that no value runs over its
// label and none is converted out of an integer's range.
constexpr double DETAIL_DIGITS_LIMIT = 99999;

// A value counted in its last shown digit, as the field shows it.
int32_t shown_digits(double digits)
{
    return clip_int<int32_t>(std::isnan(digits) ? digits
                                                : std::clamp(digits, -DETAIL_DIGITS_LIMIT, DETAIL_DIGITS_LIMIT));
}
// A float variable of a field with that many decimals.
float shown_float(float value, int decimals)
{
    const double limit = DETAIL_DIGITS_LIMIT / std::pow(10.0, decimals);
    return std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(static_cast<double>(value), -limit, limit));
}

// A value in units of its field's last decimal (tenths for one, thousandths
// for three), cut, as its field shows it.  The columns are floats: a value
// stored with that many decimals (21.4, 0.009) is read as the float nearest
// to it (21.39999..., 0.00899999...), whose digits are those stored, not one
// less.
int32_t in_decimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double stored = std::round(value * scale);
    if (std::isfinite(stored) && static_cast<float>(stored / scale) == static_cast<float>(value))
        return shown_digits(stored);
    return shown_digits(value * scale);
}

int32_t tenths(double value) { return in_decimals(value, 1); }

// The crest of an ultrasound measurement in tenths, rounded on the
// hundredths of the linear ratio.
int32_t ultrasound_crest(float rms, float realpeak)
{
    double r = std::pow(10.0, realpeak / 20.0) / std::pow(10.0, rms / 20.0);
    int64_t v = clip_int<int32_t>(static_cast<float>(r * 10) * 100);
    if (v % 10 > 4)
        v += 10;
    return shown_digits(static_cast<double>(v / 100));
}

double dew_point_pass(double rh, float t, float b, float c)
{
    double g = std::log(rh / 100.0) + static_cast<double>(b * t / (c + t));
    return static_cast<double>(c) * g / (static_cast<double>(b) - g);
}

void filter_text(int32_t filter)
{
    char band[32] = "";
    iir_get_filter_band_text(filter, band);
    guivar_set_text(GuiVar_DetailFilter, band);
}

// ---- What the list does with each sensor type class ----------------------------

// The detail variables of an entry.
void show_ultrasound(const MeasListEntry& e, bool recorded)
{
    GuiVar_DetailRms = tenths(e.value1);
    GuiVar_DetailPeak = tenths(e.value2);
    GuiVar_DetailRealPeak = tenths(e.value3);
    GuiVar_DetailCrest = ultrasound_crest(e.value1, e.value3);
    GuiVar_DetailMixer = shown_digits(e.mixer);
    // The mixer's resonant frequency in kHz, as the sample rate beside it.
    GuiVar_DetailResonant = shown_float(static_cast<float>(e.resonant) / 1000, 2);
    GuiVar_DetailSampleRate = shown_float(static_cast<float>(recorded ? e.wave_samplerate : e.samplerate) / 1000, 1);
    GuiVar_DetailRecordTime = shown_digits(e.recordtime);
    filter_text(e.filter);
}

void show_tank_test(const MeasListEntry& e, bool)
{
    GuiVar_DetailPeak = tenths(e.value2);
    GuiVar_DetailRecordTime = shown_digits(e.recordtime);
}

void show_speed(const MeasListEntry& e, bool)
{
    GuiVar_DetailSpeed = static_cast<uint32_t>(std::max(0, shown_digits(e.value1)));
}

void show_mass_flow(const MeasListEntry& e, bool) { GuiVar_DetailMassFlow = shown_float(e.value1, 1); }

// A temperature in tenths of a degree Celsius, shown in the unit of the
// settings with its unit text (the tenths are within the field, so the
// unit's arithmetic stays within 32 bits).
int32_t in_chosen_unit(int32_t celsius_tenths)
{
    InternalTemp_SetUnitFlag(sensor_settings.temperature_unit);
    snprintf(GuiVar_TemperatureUnitText, sizeof GuiVar_TemperatureUnitText, "%s", InternalTemp_UnitText());
    return shown_digits(InternalTemp_ConvertCelciusToCorrectScreenFormat(celsius_tenths));
}

// The material named is the stored emissivity's, not the one set now.
void show_temperature(const MeasListEntry& e, bool)
{
    GuiVar_DetailTemperature = in_chosen_unit(tenths(e.value1));
    GuiVar_DetailEmissivity = shown_digits(e.emissivity * 100.0);
    snprintf(GuiVar_EmissivityMaterial, sizeof GuiVar_EmissivityMaterial, "%s",
             InternalTemp_MaterialOf(GuiVar_DetailEmissivity));
}

void show_humidity(const MeasListEntry& e, bool)
{
    GuiVar_DetailHumidity = shown_digits(e.humidity);
    GuiVar_DetailTemperature = in_chosen_unit(tenths(e.value1));
    double td = dew_point_pass(e.humidity, e.value1, 22.46f, 272.62f);
    if (td >= 0) {
        td = dew_point_pass(e.humidity, e.value1, 17.62f, 243.12f);
        if (td < 0)
            td = 0;
    }
    GuiVar_DetailDewPoint = in_chosen_unit(tenths(td));
}

void show_accelerometer(const MeasListEntry& e, bool recorded)
{
    GuiVar_DetailAccRms = shown_float(e.value1, 2);
    GuiVar_DetailAccRealPeak = in_decimals(e.value3, 3);
    // The velocity in the unit chosen.
    SensorAccel_SetVelocityUnit(AcceleroVelocityUnit);
    GuiVar_DetailVelocity = shown_float(SensorAccel_ConvertToCorrectFormat(e.velocity), 1);
    GuiVar_DetailCrest = e.value1 != 0 ? std::max(0, shown_digits(e.value3 / e.value1 * 10)) : 0;
    GuiVar_DetailSampleRate = shown_float(static_cast<float>(recorded ? e.wave_samplerate : e.samplerate) / 1000, 1);
    GuiVar_DetailRecordTime = shown_digits(e.recordtime);
    filter_text(e.filter);
    guivar_set_text(GuiVar_DetailSensor, "100 mV / g - Max 20g");
}

// The point's rows into the list, by the lists of the table module.
bool basic_entry(const UltraBasicMeasurement& m, MeasListEntry* e)
{
    fill_basic(m, e);
    return true;
}

// The rows of a table of the basic ultrasound row's form (ultrasound,
// tank test, accelerometer read-out) by its list of the point.
template <auto ListOfNode>
void read_basic(int64_t node_id, const char* path)
{
    read_rows<UltraBasicMeasurement>([&](auto take) { return ListOfNode(node_id, path, take); }, basic_entry);
}

// The rows of a timed table, each with its recording row.
template <auto ListOfNode>
void read_extended(int64_t node_id, const char* path)
{
    const WaveIndex waves = wave_index(node_id, path);
    read_rows<UltraExtendedMeasurement>(
        [&](auto take) { return ListOfNode(node_id, path, take); },
        [&](const UltraExtendedMeasurement& m, MeasListEntry* e) { return fill_extended(m, e, waves); });
}

// The rows of a table of one value (speed, mass flow).
template <auto ListOfNode>
void read_simple(int64_t node_id, const char* path)
{
    read_rows<BasicMeasurement>([&](auto take) { return ListOfNode(node_id, path, take); },
                                [](const BasicMeasurement& m, MeasListEntry* e) {
                                    fill_simple(m, e);
                                    return true;
                                });
}

void read_temperature(int64_t node_id, const char* path)
{
    read_rows<TempMeasurement>([&](auto take) { return getTempMeasListOfNode(node_id, path, take); },
                               [](const TempMeasurement& m, MeasListEntry* e) {
                                   fill_simple(m, e);
                                   e->emissivity = m.mes_emissivity;
                                   return true;
                               });
}

void read_humidity(int64_t node_id, const char* path)
{
    read_rows<HumidityMeasurement>([&](auto take) { return getHumidityMeasListOfNode(node_id, path, take); },
                                   [](const HumidityMeasurement& m, MeasListEntry* e) {
                                       fill_basic(m, e);
                                       e->humidity = clip_int<int32_t>(m.mes_peak);
                                       return true;
                                   });
}

// The deletes of the tables with recordings.
int remove_ultrasound_extended(const MeasListEntry& e, const char* path)
{
    return MeasUltraExtended_RemoveFromTree(e.mes_id, e.node_id, path);
}

int remove_accelerometer_extended(const MeasListEntry& e, const char* path)
{
    return MeasAcceleroExtended_RemoveFromTree(e.mes_id, e.node_id, path);
}

// One class of the list: its rows, its detail and its delete.
struct ListKind {
    uint32_t softid_class;
    void (*read)(int64_t node_id, const char* path);
    bool default_volume;  // the volume is set for playback after the read
    void (*show)(const MeasListEntry& e, bool recorded);
    bool recorded;  // the sample rate is the recording's
    uint16_t detail_structure;
    int (*remove)(const MeasListEntry& e, const char* path);  // null: not deleted from the list
    const char* remove_line;
    bool removes_recording;
};

constexpr ListKind list_kinds[] = {
    {0x200, read_basic<getUltraBasicMeasListOfNode>, false, show_ultrasound, false, GuiStruct_DetailUltrasound,
     [](const MeasListEntry& e, const char* path) { return UltraBasicMeas_RemoveFromTree(e.mes_id, path); },
     "remove from us basic tree with rc = %d\n", false},
    {0x300, read_extended<MeasUltraExtended_GetListOfNode>, true, show_ultrasound, true, GuiStruct_DetailUltrasound,
     remove_ultrasound_extended, "remove from us extended tree with rc = %d\n", true},
    {0x400, read_extended<MeasUltraExtended_GetListOfNode>, false, show_ultrasound, true, GuiStruct_DetailUltrasound,
     remove_ultrasound_extended, "remove from us extended tree with rc = %d\n", true},
    // The interval test's point (its code the probe's interval code raised
    // by 100) lists the tests saved on it as the tank test test kind does.
    {0x500, read_basic<getQvkIntervalSummaryMeasListOfNode>, false, show_tank_test, false, GuiStruct_DetailTankTest,
     nullptr, nullptr, false},
    {0x600, read_basic<getQvkTestSummaryMeasListOfNode>, false, show_tank_test, false, GuiStruct_DetailTankTest,
     nullptr, nullptr, false},
    {0x800, read_simple<getRpmMeasListOfNode>, false, show_speed, false, GuiStruct_DetailSpeed,
     [](const MeasListEntry& e, const char* path) { return MeasRpmBasic_RemoveFromTree(e.mes_id, path); },
     "remove from rpm basic tree with rc = %d\n", false},
    {0x900, read_temperature, false, show_temperature, false, GuiStruct_DetailTemperature,
     [](const MeasListEntry& e, const char* path) { return MeasTempBasic_RemoveFromTree(e.mes_id, path); },
     "remove from temp basic tree with rc = %d\n", false},
    {0xA00, read_simple<getmassflowMeasListOfNode>, false, show_mass_flow, false, GuiStruct_DetailMassFlow,
     [](const MeasListEntry& e, const char* path) { return MeasmassflowBasic_RemoveFromTree(e.mes_id, path); },
     "remove from MassFlow Basic tree with rc = %d\n", false},
    {0xB00, read_humidity, false, show_humidity, false, GuiStruct_DetailHumidity,
     [](const MeasListEntry& e, const char* path) { return MeasHumidity_RemoveFromTree(e.mes_id, path); },
     "remove from Humidity Basic tree with rc = %d\n", false},
    {0xC00, read_basic<getAcceleroBasicMeasListOfNode>, false, show_accelerometer, false, GuiStruct_DetailAccelerometer,
     [](const MeasListEntry& e, const char* path) { return AcceleroBasicMeas_RemoveFromTree(e.mes_id, path); },
     "remove from ACC basic tree with rc = %d\n", false},
    {0xE00, read_extended<MeasAcceleroExtended_GetListOfNode>, true, show_accelerometer, true,
     GuiStruct_DetailAccelerometer, remove_accelerometer_extended, "remove from ACC extended tree with rc = %d\n",
     false},
};

const ListKind* list_kind(uint32_t softid)
{
    for (const ListKind& k : list_kinds)
        if (k.softid_class == kind_of(softid))
            return &k;
    return nullptr;
}

bool show_detail(const MeasListEntry& e)
{
    const ListKind* kind = list_kind(static_cast<uint32_t>(e.softid));
    if (!kind)
        return false;
    kind->show(e, kind->recorded);
    GuiLib_PresentStructure(kind->detail_structure, -1, 1);
    FunctionMenu_ShowIcons(FKEYS_DETAIL);
    return true;
}

// The rows of the point's kind, by the list of its table module.
int32_t build_list(const CategoryDetail& cd, int64_t node_id, const char* path)
{
    uint32_t softid = cd.soft_id;
    if (tank_probe(softid)) {
        read_basic<getQvkRefBasicMeasListOfNode>(node_id, path);
        return 0;
    }
    const ListKind* kind = list_kind(softid);
    if (!kind)
        return -2;
    kind->read(node_id, path);
    if (kind->default_volume)
        SetDefaultVolume();
    return 0;
}

// Deletes the cursor entry's row with the operation of the point's kind:
// true when a row was deleted.
bool delete_entry(const MeasListEntry& e, const char* path)
{
    CategoryDetail cd{};
    if (CategoryDetail_GetDetailOnNodeID(measListNodeId, &cd, path) < 1)
        return false;
    uint32_t softid = cd.soft_id;
    if (tank_probe(softid))
        return false;
    const ListKind* kind = list_kind(softid);
    if (!kind || !kind->remove)
        return false;
    int rc = kind->remove(e, path);
    printf(kind->remove_line, rc);
    if (kind->removes_recording)
        remove_recording(e.wave_name);
    return true;
}

}  // namespace

int32_t NodeTreeMenuList_CreateListForNode(int64_t node_id, const char* path)
{
    measListCount = 0;
    CategoryDetail cd{};
    int found = CategoryDetail_GetDetailOnNodeID(node_id, &cd, path);
    if (found < 1)
        return -1;
    if (build_list(cd, node_id, path) != 0)
        return found;
    return 0;
}

namespace {

// The point's list read again: false, after the line and the notice, when
// it could not be made.
bool list_again(const char* who)
{
    if (NodeTreeMenuList_CreateListForNode(measListNodeId, activeDbPath) != 0) {
        printf("%s: could not create measurements listbox for node %" PRId64 ".\n", who, measListNodeId);
        show_no_type_found();
        return false;
    }
    NodeTreeMenuList_DumpList();
    return true;
}

}  // namespace

int32_t NodeTreeMenuList_CreateMenu(const PositionTreeNode& row)
{
    measListNodeId = row.id;
    screen.detail_shown = 0;
    if (!list_again(__func__))
        return -1;
    char path[TREE_PATH_SIZE];
    NodeTree_GetMeasPath(row, path);
    guivar_set_text(GuiVar_NodeTreePath, path);
    key_lock = 0;
    NodeTreeMenuList_ShowList();
    GuiLib_RefreshScreen();
    return 0;
}

void NodeTreeMenuList_ShowList() { present_list(true); }

void NodeTreeMenuList_DumpList()
{
    if (measlist_verbose <= 1)
        return;
    if (measListCount <= 0)
        printf("No meas.\n");
    for (int32_t i = 0; i < measListCount; ++i) {
        char text[TIMESTAMP_TEXT_SIZE] = "";
        (void)convertTimestampToString(measList[i].time, text);  // an empty text where there is none
        printf("str%d: %s\n", i, text);
    }
}

void NodeTreeMenuList_GetLatestTime(char* out)
{
    int64_t latest = 0;
    for (int32_t i = 0; i < measListCount; ++i)
        if (measList[i].time > latest)
            latest = measList[i].time;
    (void)convertTimestampToString(latest, out);  // an empty text where there is none
}

void NodeTree_ScrollMeasTreeLineStrings(int16_t line)
{
    if (line < 0 || line >= measListCount) {
        guivar_set_text(GuiVar_NodeTreeLine, "");
        return;
    }
    MeasListEntry& e = measList[line];
    char when[32] = "";
    (void)TimeDate_convertTimestampToFormattedStringNoSec(e.time, when,
                                                          sizeof when);  // an empty text where there is none
    char text[sizeof(GuiVar_NodeTreeLine)];
    if (file_opens(e.wave_name)) {
        snprintf(text, sizeof text, "%s (", when);
        e.has_recording = 1;
    } else {
        snprintf(text, sizeof text, "%s ", when);
        e.has_recording = 0;
    }
    guivar_set_text(GuiVar_NodeTreeLine, text);
}

void NodeTreeMenuList_ClearDeleteConfirmation() { screen.delete_armed = 0; }

bool NodeTreeMenuList_TakeNotice()
{
    const bool shown = screen.notice_shown != 0;
    screen.notice_shown = 0;
    return shown;
}

void NodeTreeMenuList_HandleBtnEnter()
{
    NodeTreeMenuList_ClearDeleteConfirmation();
    const MeasListEntry* e = cursor_entry();
    if (e == nullptr)
        return;
    printf("%s: softid = 0x%x \n", __func__, static_cast<unsigned>(e->softid));
    if (screen.detail_shown == 0) {
        screen.detail_shown = show_detail(*e) ? 1 : 0;
    } else {
        screen.detail_shown = 0;
        present_list(false);
    }
    GuiLib_RefreshScreen();
}

namespace {

// Up and Down: the cursor a line on (scroll), with the play icon of the
// measurement it lands on; nothing during a playback or on an empty list.
void move_cursor(int (*scroll)())
{
    NodeTreeMenuList_ClearDeleteConfirmation();
    if (playactive || list_empty())
        return;
    (void)scroll();
    draw_play_icon_of_cursor();
    GuiLib_RefreshScreen();
}

}  // namespace

void NodeTreeMenuList_HandleBtnUp() { move_cursor(GuiLib_ScrollLineUp); }

void NodeTreeMenuList_HandleBtnDown() { move_cursor(GuiLib_ScrollLineDown); }

void NodeTreeMenuList_HandleBtnRight()
{
    NodeTreeMenuList_ClearDeleteConfirmation();
    volume_key(0);
}

void NodeTreeMenuList_HandleBtnLeft()
{
    NodeTreeMenuList_ClearDeleteConfirmation();
    volume_key(1);
}

void NodeTreeMenuList_HandleBtnFunction1Down()
{
    NodeTreeMenuList_ClearDeleteConfirmation();
    if (playactive || screen.volume_shown)
        return;
    if (screen.detail_shown) {
        screen.detail_shown = 0;
        present_list(false);
        GuiLib_RefreshScreen();
        return;
    }
    NodeTree_ShowAtSavedLine();
    SetVolumeoff();
}

void NodeTreeMenuList_HandleBtnFunction2Down()
{
    if (playactive || list_empty())
        return;
    if (!screen.delete_armed) {
        screen.delete_armed = 1;
        (void)start_event(EVENT_LIST_FLAG, DELETE_ARM_MS, 0, delete_disarm);
        return;
    }
    delete_disarm();
    const MeasListEntry* e = cursor_entry();
    if (e == nullptr)
        return;
    MeasListEntry entry = *e;
    printf("%s: candidante for delete ID %" PRId64 " for node Id %" PRId64 ".\n", __func__, entry.mes_id,
           measListNodeId);
    if (!delete_entry(entry, activeDbPath) || !list_again(__func__))
        return;
    NodeTreeMenuList_ShowList();
    key_lock = 1;
    GuiLib_RefreshScreen();
}

void NodeTreeMenuList_HandleBtnFunction3Down()
{
    NodeTreeMenuList_ClearDeleteConfirmation();
    const MeasListEntry* e = cursor_entry();
    if (!playactive) {
        if (!playable(e))
            return;
        (void)start_event(EVENT_PLAYBACK_WATCH, PLAYBACK_WATCH_MS, 0, playback_watch);
        playactive = 1;
        icon(ICON_F3_X, ICON_PLAY, 0);
        icon(ICON_F3_X, ICON_STOP, 1);
        icon(ICON_F1_X, ICON_BACK, 0);
        icon(ICON_F2_X, ICON_DELETE, 0);
        GuiLib_RefreshScreen();
        printf("%s\n", e->wave_name);
        if (play_mono_wav_file(e->wave_name) != 0)
            printf("%s: could not play %s\n", __func__, e->wave_name);
        return;
    }
    playactive = 0;
    (void)playback_stop();  // a refused stop leaves the playback to end by itself
}

namespace {

// The list again at its active line, or the detail of the measurement.
void redraw_list()
{
    const MeasListEntry* e = cursor_entry();
    if (screen.detail_shown && e != nullptr)
        screen.detail_shown = show_detail(*e) ? 1 : 0;
    else
        present_list(false);
    GuiLib_RefreshScreen();
}

}  // namespace

void NodeTreeMenuList_Reset()
{
    screen = MeasListScreen{};
    std::fill(std::begin(measList), std::end(measList), MeasListEntry{});
    measListCount = 0;
    measListNodeId = 0;
    playactive = 0;
}

extern const ScreenRecord measlist_screen = {
    .menu = NodeTreeMenuList,
    .name = "NodeTreeMenuList",
    .flags = ScreenUpListed | ScreenDownListed,
    .keys = {.enter = NodeTreeMenuList_HandleBtnEnter,
             .up = NodeTreeMenuList_HandleBtnUp,
             .down = NodeTreeMenuList_HandleBtnDown,
             .left = NodeTreeMenuList_HandleBtnLeft,
             .right = NodeTreeMenuList_HandleBtnRight,
             .f1 = NodeTreeMenuList_HandleBtnFunction1Down,
             .f2 = NodeTreeMenuList_HandleBtnFunction2Down,
             .f3 = NodeTreeMenuList_HandleBtnFunction3Down},
    .redraw = redraw_list,
};
