// alarm_check.cpp: the alarm evaluation of a stored measurement.
#include "store/alarm_check.h"

#include "core/checkedcast.h"
#include "core/sensorparams.h"
#include "core/softid.h"
#include "db/class_tables.h"
#include "db/measnode.h"
#include "db/numtext.h"
#include "db/table_rows.h"
#include "store/internaltemp.h"
#include "state/measurement.h"
#include "store/velocity.h"
#include "store/alarm_relative.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

// Judges a stored measurement against the alarm definitions linked to its point and answers with a
// level, a title and a detail text. The point's settings give a unit context; measured values,
// thresholds and references pass through scaled() with it and are compared as integers. For each
// linked header the safe-zone, absolute and relative checks run in that order, and the first check
// to report danger ends the evaluation. Warnings and alerts wait in file-scope slots and are
// ranked after the last header. Slots, texts and row buffers are shared by successive checks, so
// two checks must not overlap.
AlarmAbsoluteItem alarmAbsoluteItems[ALARM_ABSOLUTE_ITEMS];

namespace {

int alarmcheck_verbose = 0;

constexpr float NOT_SET = -999.0f;

struct TextPair {
    char detail[ALARM_TEXT_SIZE];
    char title[ALARM_TEXT_SIZE];
};

// Result slots (NOT_SET until a check records one) and their texts.
float abs_alert_slot = NOT_SET;
float abs_warning_slot = NOT_SET;
float abs_danger_slot = NOT_SET;
float rel_warning_slot = NOT_SET;
// The absolute and relative checks share danger_texts: a danger is copied to the caller's answer
// as soon as it is found, so it needs no ranking later.
TextPair abs_alert_texts, abs_warning_texts, danger_texts, rel_warning_texts;

// Row buffers that the next header's read overwrites; their content is good only until then.
AlarmSafeItem alarmSafeItem;
AlarmRelativeItem alarmRelativeItems[ALARM_RELATIVE_ITEMS];

// A null buffer or a size of 0 or less skips the copy, so a caller may leave out the title or the
// detail.
void copy_text(char* out, int32_t size, const char* text)
{
    if (out && size > 0)
        (void)numtext_copy(out, static_cast<size_t>(size), text);
}

void copy_pair(const TextPair& pair, const AlarmAnswer& answer)
{
    copy_text(answer.detail, answer.size, pair.detail);
    copy_text(answer.title, answer.size, pair.title);
}

// Conversion to an integer toward zero; saturates, and a value that is
// not a number counts as 0.
int32_t cut(float v) { return clip_int<int32_t>(v); }

// A threshold, limit, reference sum or measured value in the integer
// units the comparisons use.  Measured values take the same conversion
// as the thresholds, so that a comparison in Fahrenheit or inches per
// second has the outcome it has in Celsius or millimetres per second.
int32_t scaled(const AlarmContext& c, float x)
{
    // Temperatures become tenths of a degree and do not use coeff. In Celsius 21.57 is cut to 215,
    // so it does not exceed a threshold of 21.5, which is 215 too.
    if (c.temp_flag) {
        int32_t t = cut(x * 10.0f);
        if (c.celsius_flag)
            return t;
        // Far beyond any temperature, but keeps t * 9 inside 32 bits.
        constexpr int32_t LIMIT = INT32_MAX / 9 - 320;
        return InternalTemp_ConvertCelciusToFahrenheit(t > LIMIT ? LIMIT : t < -LIMIT ? -LIMIT : t);
    }
    // With coeff 100 a velocity of 2.5 becomes 2500, which keeps three decimals; with coeff 1 a
    // level of 42.37 becomes 423.
    float s = x * 10.0f * static_cast<float>(c.coeff);
    // The unit conversion works on the scaled float, before the cut, so the digits it needs are
    // not lost first.
    if (c.accelero_flag && !c.mms_flag)
        s = SensorAccel_ConvertToCorrectFormat(s);
    return cut(s);
}

// Undoes the factors of scaled() but not its unit conversion, so the texts show the display unit:
// 2500 with coeff 100 gives 2.5.
double shown(const AlarmContext& c, int32_t n) { return n / 10.0 / c.coeff; }

// A caller's context as the comparisons use it: a coefficient of 0 counts
// as 1.
AlarmContext usable(AlarmContext c)
{
    // A coefficient of 0 would turn every non-temperature value into 0 and make shown() divide by
    // zero.
    if (c.coeff == 0)
        c.coeff = 1;
    return c;
}

// The point's settings row: the one the caller's read found where it
// holds for this point and file, else read; false where the point has
// not exactly one.
bool point_settings(int64_t node_id, const char* path, const PointSettingsRead* read, CategoryDetail* detail)
{
    if (read != nullptr && read->usable && read->node_id == node_id && read->path != nullptr && path != nullptr &&
        std::strcmp(read->path, path) == 0) {
        *detail = read->detail;
        return true;
    }
    return CategoryDetail_GetDetailOnNodeID(node_id, detail, path) == 1;
}

// Derives the units from the class of the point's sensor type code. Without a single settings row
// the class is 0 and the context keeps its default values; the check still goes on with them.
AlarmContext point_context(int64_t node_id, const char* path, const PointSettingsRead* read, uint32_t* cls)
{
    AlarmContext c;
    *cls = 0;
    CategoryDetail detail{};
    if (!point_settings(node_id, path, read, &detail))
        return c;
    *cls = getSoftIdClass(detail.soft_id);
    const MeasClassTable* table = meas_class_table(*cls);
    // A class that has no table counts as plain: none of the flags or the coefficient is changed.
    const ClassUnits units = table ? table->units : ClassUnits::Plain;
    if (units == ClassUnits::Acceleration) {
        c.coeff = 100;
        c.accelero_flag = 1;
        // Only unit 1 leaves the values as they are; with another unit scaled() converts them.
        c.mms_flag = AcceleroVelocityUnit == 1 ? 1 : 0;
    } else if (units == ClassUnits::Temperature) {
        c.temp_flag = 1;
        c.celsius_flag = internaltemp_unit_flag() ? 0 : 1;
    }
    return c;
}

}  // namespace

// The code is the index into the table, so the order of the names must follow the quantity codes.
// The 14 names cover 0 to 13; -1 or 14 gives "Unknown".
const char* AlarmCheck_GetQuantityName(int32_t code)
{
    static constexpr const char* names[] = {"RMS",
                                            "Max RMS",
                                            "Crest",
                                            "Value",
                                            "peak",
                                            "Dry",
                                            "Relative Humidity",
                                            "RMS Acceleration",
                                            "Peak Acceleration",
                                            "Crest Acceleration",
                                            "Speed Acceleration",
                                            "Temperature",
                                            "RPM",
                                            "MFL"};
    if (code < 0 || code >= static_cast<int32_t>(sizeof names / sizeof names[0]))
        return "Unknown";
    return names[code];
}

// Quantities without a case of their own read rms. That includes "Dry", which is why the point
// check puts the dry temperature into rms before it calls the header checks.
float AlarmCheck_GetQuantityValue(int32_t code, const AlarmQuantities& values)
{
    switch (code) {
    case AlarmQuantityMaxRms: return values.peak;
    case AlarmQuantityCrest:
    case AlarmQuantityCrestAcceleration: return values.crest;
    case AlarmQuantityPeak:
    case AlarmQuantityPeakAcceleration: return values.realpeak;
    case AlarmQuantitySpeedAcceleration: return values.speed;
    default: return values.rms;
    }
}

// Returns 1, with level danger, when the value lies outside the header's safe zone. The limits
// belong to the zone and are compared after scaling: in plain units with an upper limit of 20, a
// value of 20.04 becomes 200 and passes, while 20.25 becomes 202 and triggers. A limit whose has_
// flag is not set is not tested, and the lower one is tested first.
int CheckSafeAlarm(const AlarmHeaderCheck& check)
{
    const AlarmHeaderItem& header = check.header;
    const AlarmAnswer& answer = check.answer;
    if (AlarmSafe_getItem(header.ah_id, &alarmSafeItem, check.path) != 0)
        return 0;
    (void)AlarmSafe_PrintItem(alarmSafeItem);
    copy_text(answer.title, answer.size, "Out of safe zone range");
    const AlarmContext c = usable(check.context);
    const char* name = AlarmCheck_GetQuantityName(header.triggerOn);
    float value = AlarmCheck_GetQuantityValue(header.triggerOn, check.values);
    if (value == ALARM_NOT_MEASURED)
        return 0;
    int32_t v = scaled(c, value);
    int32_t lower = scaled(c, alarmSafeItem.lowerLimit);
    int32_t upper = scaled(c, alarmSafeItem.upperLimit);
    char text[ALARM_TEXT_SIZE];
    if (alarmSafeItem.has_lowerLimit && v < lower)
        snprintf(text, sizeof text, "%s %.1f < %.1f", name, shown(c, v), shown(c, lower));
    else if (alarmSafeItem.has_upperLimit && v > upper)
        snprintf(text, sizeof text, "%s %.1f > %.1f", name, shown(c, v), shown(c, upper));
    else
        return 0;
    copy_text(answer.detail, answer.size, text);
    *answer.level = AlarmDanger;
    if (alarmcheck_verbose >= 1)
        printf("Found triggered alarm: %s.\n", text);
    return 1;
}

namespace {

// An alarm's name as the display font draws it: the database holds UTF-8.
struct ShownName {
    char text[ALARM_NAME_SIZE];
};
// Returned by value, so the text lives only to the end of the full expression that calls it. The
// callers below use it inside one copy or print call; a pointer to it must not be kept.
ShownName shown_name(const AlarmHeaderItem& header)
{
    ShownName n{};
    db_utf8_to_cp1252(header.name, sizeof header.name, n.text, sizeof n.text);
    return n;
}

}  // namespace

// Compares the value with each absolute row of the header. Only a danger is answered here and
// returns 1; an exceeded alert or warning is left in its slot and the return is 0, so that the
// point check can rank it against the other headers.
int CheckAbsAlarm(const AlarmHeaderCheck& check)
{
    const AlarmHeaderItem& header = check.header;
    const AlarmAnswer& answer = check.answer;
    int32_t count = 0;
    if (AlarmAbsolute_getItems(header.ah_id, ALARM_ABSOLUTE_ITEMS, &count, alarmAbsoluteItems, check.path) < 0)
        return 0;
    const AlarmContext c = usable(check.context);
    const char* name = AlarmCheck_GetQuantityName(header.triggerOn);
    float value = AlarmCheck_GetQuantityValue(header.triggerOn, check.values);
    if (value == ALARM_NOT_MEASURED)
        return 0;
    int32_t v = scaled(c, value);
    for (int32_t i = 0; i < count; ++i) {
        const AlarmAbsoluteItem& item = alarmAbsoluteItems[i];
        (void)AlarmAbsolute_PrintItem(item);
        // The threshold must be exceeded after scaling: in plain units 70.04 against 70 is 700
        // against 700 and does not trigger.
        int32_t t = scaled(c, item.threshold);
        if (!(v > t))
            continue;
        float* slot = nullptr;
        TextPair* pair = nullptr;
        switch (item.al_id) {
        case AlarmLevelIdAlert:
            slot = &abs_alert_slot;
            pair = &abs_alert_texts;
            break;
        case AlarmLevelIdWarning:
            slot = &abs_warning_slot;
            pair = &abs_warning_texts;
            break;
        case AlarmLevelIdDanger:
            slot = &abs_danger_slot;
            pair = &danger_texts;
            break;
        // This continue moves on to the next row, so slot and pair are set whenever the code after
        // the switch runs.
        default: continue;
        }
        *slot = static_cast<float>(shown(c, t));
        // "Abs <quantity> <level> > <threshold, one decimal>", cut to the slot.
        char threshold[64];
        (void)numtext_fixed(threshold, sizeof threshold, shown(c, t), 1);
        const char* parts[] = {"Abs ", name, " ", alarm_level_name(item.al_id), " > ", threshold};
        char text[160];
        size_t at = 0;
        for (const char* part : parts) {
            // If the sum of the lengths runs past the buffer, at is held at 159, which leaves one
            // byte for the terminator and keeps the remaining size from wrapping below zero.
            at += static_cast<size_t>(numtext_copy(text + at, sizeof text - at, part));
            if (at >= sizeof text)
                at = sizeof text - 1;
        }
        (void)numtext_copy(pair->detail, sizeof pair->detail, text);
        (void)numtext_copy(pair->title, sizeof pair->title, shown_name(header).text);
        if (alarmcheck_verbose >= 1)
            printf("Found triggered alarm: %s.\n", pair->detail);
        if (item.al_id == AlarmLevelIdDanger) {
            copy_pair(*pair, answer);
            *answer.level = AlarmDanger;
            if (alarmcheck_verbose >= 1)
                printf("Found DANGER alarm, stopping checks. level: %d\n", *answer.level);
            return 1;
        }
    }
    return 0;
}

// Compares the value with a stored reference, shifted by each row's margins. A danger sets the
// result but does not leave the loop, because the store of the new value at the end must still be
// reached. A warning alone returns 0 and waits in its slot.
int CheckRelativeAlarm(const AlarmHeaderCheck& check)
{
    const AlarmHeaderItem& header = check.header;
    const AlarmAnswer& answer = check.answer;
    const int64_t node_id = check.node_id;
    const AlarmContext c = usable(check.context);
    float value = AlarmCheck_GetQuantityValue(header.triggerOn, check.values);
    int32_t count = 0;
    if (AlarmRelative_getItems(header.ah_id, ALARM_RELATIVE_ITEMS, &count, alarmRelativeItems, check.path) < 0)
        count = 0;
    // Leaves before the store at the end, so the marker for a missing value is never kept as a
    // reference.
    if (value == ALARM_NOT_MEASURED)
        return 0;
    const char* name = AlarmCheck_GetQuantityName(header.triggerOn);
    int32_t v = scaled(c, value);
    int result = 0;
    // The reference found for an item: a later item of the header with the
    // same reference type has the same one.
    bool have_reference = false;
    AlarmRelativeValueItem found{};
    for (int32_t i = 0; i < count; ++i) {
        const AlarmRelativeItem& item = alarmRelativeItems[i];
        (void)AlarmRelative_PrintItem(item);
        const char* type = alarm_relative_type_name(item.rl_type);
        // The fields set here are the key of the lookup, which fills in the value.
        AlarmRelativeValueItem ref{};
        ref.ah_id = header.ah_id;
        ref.node_id = node_id;
        ref.reftype = item.is_refvalue;
        ref.refval_id = item.refval_id;
        ref.quantity = header.triggerOn;
        ref.softid = static_cast<int32_t>(header.softid);
        if (have_reference && found.reftype == ref.reftype) {
            ref.value = found.value;
        } else if (AlarmRelativeValue_getItemForNodeID(&ref, check.time, check.path) == 1) {
            have_reference = true;
            found = ref;
        } else {
            if (alarmcheck_verbose >= 1)
                printf("no relative value found.");
            // Without a reference this row has nothing to compare, but the new value can still be
            // stored below and serve a later check.
            continue;
        }
        bool warning, danger;
        const char* op;
        if (item.rl_type == RelativeIncreasing) {
            // The margin is added before scaling, so the Fahrenheit offset enters once and not for
            // reference and margin separately. In Celsius, a reference of 20 with margins 5 and 10
            // gives bounds of 250 and 300; a measured 27 is 270, a warning but no danger.
            warning = v > scaled(c, ref.value + item.warning_value);
            danger = v > scaled(c, ref.value + item.danger_value);
            op = ">";
        } else if (item.rl_type == RelativeDecreasing) {
            // The mirror case: with a reference of 40 and a warning margin of 5 in Celsius, the
            // warning starts below 350, that is below 35.0.
            warning = v < scaled(c, ref.value - item.warning_value);
            danger = v < scaled(c, ref.value - item.danger_value);
            op = "<";
        } else {
            // Skips a row of another type before warning, danger and op are read, since they have
            // no value yet.
            continue;
        }
        if (warning) {
            rel_warning_slot = static_cast<float>(shown(c, v));
            snprintf(rel_warning_texts.detail, sizeof rel_warning_texts.detail, "Rel %s %s %s %.1f", name, type, op,
                     shown(c, v));
            snprintf(rel_warning_texts.title, sizeof rel_warning_texts.title, "%s - Warning", shown_name(header).text);
        }
        // Tested apart from the warning: a value past both bounds fills both texts, and the danger
        // wins because a return of 1 ends the point check.
        if (danger) {
            snprintf(danger_texts.detail, sizeof danger_texts.detail, "Rel %s %s %s %.1f", name, type, op, shown(c, v));
            snprintf(danger_texts.title, sizeof danger_texts.title, "%s - Danger", shown_name(header).text);
            copy_pair(danger_texts, answer);
            *answer.level = AlarmDanger;
            result = 1;
        }
    }
    // Runs after the loop so that the rows above are compared with the earlier value and not with
    // this one. The value is stored unscaled, as ref.value is expected when a margin is added to
    // it. The reference type of the last row decides whether it is stored.
    if (count > 0 && alarmRelativeItems[count - 1].is_refvalue != ReferenceValue)
        (void)AlarmRelativeValue_SetItemForNodeID(node_id, header.ah_id, value, check.path);
    return result;
}

int CheckTriggeredAlarmForNodeID(const AlarmPointCheck& check)
{
    const int64_t node_id = check.node_id;
    const char* path = check.path;
    const AlarmAnswer& answer = check.answer;
    // A copy, so that the real peak can be replaced below without changing the caller's values.
    AlarmQuantities v = check.values;
    // The slots outlive a call; without this, a warning of the previous point would be answered
    // for this one. The texts need no clearing, as they are read only when their slot is set.
    abs_alert_slot = abs_warning_slot = abs_danger_slot = rel_warning_slot = NOT_SET;
    // Cleared before the early returns, so a point without alarm links does not keep the flags of
    // an earlier measurement.
    current_meas.alarm_flag = 0;
    current_meas.safe_alarm_triggered = 0;
    *answer.level = AlarmNone;

    // The reads of the check see one state of the file, and the locking of
    // a read is done once for all of them; a write (the relative latest
    // value) ends the scope first.
    const DbReadScope reads;
    uint32_t cls = 0;
    const AlarmContext c = point_context(node_id, path, check.settings, &cls);
    // An accelerometer record holds its real peak where others hold the
    // maximum RMS.
    if (c.accelero_flag)
        v.realpeak = v.peak;
    if (alarmcheck_verbose >= 1) {
        printf("%s: rms (%.1f), peak (%.1f), crest (%.1f), realpeak (%.1f),RMSspeed (%.1f).\n", __func__,
               static_cast<double>(v.rms), static_cast<double>(v.peak), static_cast<double>(v.crest),
               static_cast<double>(v.realpeak), static_cast<double>(v.speed));
        printf("%s: temp_flag(%d), accelero_flag(%d), coeff(%d), mms_flag(%d).\n", __func__, c.temp_flag,
               c.accelero_flag, c.coeff, c.mms_flag);
    }

    int32_t links = 0;
    int32_t ids[ALARM_HEADERS_MAX];
    uint8_t kinds[ALARM_HEADERS_MAX];
    int32_t n = 0;
    if (AlarmLinkNode_GetLinksForNodeID(node_id, &links, &n, ALARM_HEADERS_MAX, ids, path, kinds) < 1 || links < 1)
        return 0;
    // What the scan found holds for the reads below only while they see the
    // same state of the file: in the read transaction (the only write that
    // may end it early, the relative latest value, touches no definition).
    if (reads.db == nullptr)
        for (int32_t i = 0; i < n; ++i)
            kinds[i] = ALARM_KINDS_UNKNOWN;
    // The first danger returns at once, and the headers after it are neither checked nor given a
    // new relative value. Alerts and warnings let the walk go on, since a later header may hold a
    // danger.
    for (int32_t i = 0; i < n; ++i) {
        AlarmHeaderItem header{};
        // A header that cannot be read is passed over; the other links are still checked.
        if (AlarmHeader_getItem(ids[i], &header, path) != 0)
            continue;
        (void)AlarmHeader_PrintItem(header);
        // A humidity record carries the relative humidity as rms and the
        // dry temperature as peak: a "Dry" alarm watches the latter.
        const float q_rms = cls == 0xB00 && header.triggerOn == AlarmQuantityDry ? v.peak : v.rms;
        const AlarmHeaderCheck one{
            .path = path,
            .node_id = node_id,
            .header = header,
            .context = c,
            .values = {.rms = q_rms, .peak = v.peak, .crest = v.crest, .realpeak = v.realpeak, .speed = v.speed},
            .time = check.time,
            .answer = answer,
        };
        // A check of a table without rows of the header finds nothing and
        // changes nothing: the links scan has told which tables have some.
        if ((kinds[i] & ALARM_KIND_SAFE) != 0 && CheckSafeAlarm(one) == 1) {
            current_meas.safe_alarm_triggered = 1;
            return 1;
        }
        if ((kinds[i] & ALARM_KIND_ABSOLUTE) != 0 && CheckAbsAlarm(one) == 1)
            return 1;
        if ((kinds[i] & ALARM_KIND_RELATIVE) != 0 && CheckRelativeAlarm(one) == 1)
            return 1;
    }

    // Ranks what the headers left behind: absolute warning, then relative warning, then absolute
    // alert. With an alert from one header and a relative warning from another, the relative
    // warning is answered. Where several headers recorded the same kind, the last one checked has
    // overwritten the others.
    if (abs_warning_slot != NOT_SET) {
        *answer.level = AlarmWarning;
        copy_pair(abs_warning_texts, answer);
        if (alarmcheck_verbose >= 1)
            printf("Returning Absolute warning level: %s : %s.\n", abs_warning_texts.title, abs_warning_texts.detail);
        return 1;
    }
    if (rel_warning_slot != NOT_SET) {
        *answer.level = AlarmWarning;
        copy_pair(rel_warning_texts, answer);
        if (alarmcheck_verbose >= 1)
            printf("Returning Relative warning level: %s : %s.\n", rel_warning_texts.title, rel_warning_texts.detail);
        return 1;
    }
    if (abs_alert_slot != NOT_SET) {
        *answer.level = AlarmAlert;
        copy_pair(abs_alert_texts, answer);
        if (alarmcheck_verbose >= 1)
            printf("Returning Absolute alert level: %s : %s.\n", abs_alert_texts.title, abs_alert_texts.detail);
        return 1;
    }
    *answer.level = AlarmNone;
    return 0;
}

// Leaves the absolute rows of the point's last readable RMS header in alarmAbsoluteItems and
// returns their count, or 0 where there is none. The caller must use the rows before the next
// alarm check, which reads into the same array.
int AlarmAbsolute_GetRmsItemsForNodeID(int64_t node_id, const char* path)
{
    const DbReadScope reads;
    int32_t links = 0;
    int32_t ids[ALARM_HEADERS_MAX];
    int32_t n = 0;
    if (AlarmLinkNode_GetLinksForNodeID(node_id, &links, &n, ALARM_HEADERS_MAX, ids, path) < 1 || links < 1 || n < 1)
        return 0;
    int32_t last = 0;
    for (int32_t i = 0; i < n; ++i) {
        AlarmHeaderItem header{};
        // Headers on other quantities are skipped before their rows are read, so they do not
        // overwrite the rows of an RMS header found earlier.
        if (AlarmHeader_getItem(ids[i], &header, path) != 0 || header.triggerOn != AlarmQuantityRms)
            continue;
        int32_t count = 0;
        (void)AlarmAbsolute_getItems(header.ah_id, ALARM_ABSOLUTE_ITEMS, &count, alarmAbsoluteItems, path);
        last = count;
    }
    return last;
}

// Puts the slots, texts and row buffers back to their start values. Rows that a caller still reads
// from alarmAbsoluteItems are cleared too.
void AlarmCheck_Reset()
{
    abs_alert_slot = abs_warning_slot = abs_danger_slot = rel_warning_slot = NOT_SET;
    abs_alert_texts = abs_warning_texts = danger_texts = rel_warning_texts = TextPair{};
    alarmSafeItem = AlarmSafeItem{};
    std::fill(std::begin(alarmRelativeItems), std::end(alarmRelativeItems), AlarmRelativeItem{});
    std::fill(std::begin(alarmAbsoluteItems), std::end(alarmAbsoluteItems), AlarmAbsoluteItem{});
}
