// calibration.cpp: the calibration blocks.
#include "core/calibration.h"

#include "board/board.h"
#include "core/compensation.h"
#include "core/eeprom.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>

// Loads the stored calibration from the EEPROM into the compensation tables and keeps its dates
// for display. load_calibration_parameters() reads the signature, then block 1 with the band
// deviations and dates, and from signature 17 on also block 2 with the mixer and amplifier
// deviations. load_factory_calibration() sets the band and amplifier deviations to 0 dB and marks
// the dates unset. The loaders use fd_eeprom, which must be open, and the days to go follow from
// the due date, so they are updated after loading.
uint32_t calibration_time = 0;
uint32_t calibration_due_time = 0;

namespace {

int calibration_debug = 0;

// Builds the value from bytes, low first, so it does not depend on the processor's byte order or
// on alignment; memcpy then reinterprets the bits without breaking aliasing rules. 00 00 80 3F
// gives 1.0.
float le_float(const uint8_t* p)
{
    uint32_t bits =
        p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t le32(const uint8_t* p)
{
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
        static_cast<uint32_t>(p[3]) << 24;
}

// out must have room for 51 characters. The date is taken in UTC, so the local time zone cannot
// shift it by a day; 0 gives 01-01-1970.
void format_date(uint32_t seconds, char* out)
{
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&t, &parts);
    strftime(out, 51, "%d-%m-%Y", &parts);
}

using Setter = int (*)(int, int, float, float, float, float);

// A stored deviation as the tables take it: one that means nothing (not a
// number, 90 dB or more) is refused with its stage and counts 0 dB.
float checked_deviation(float db, const char* what)
{
    if (compensation_usable(db))
        return db;
    printf("qordaapp(calibparameters): %s deviation %f dB refused, 0 dB used.\n", what, static_cast<double>(db));
    return 0.0f;
}

// Stage 1 pairs from byte `first`, stage 2 from first + 24, stage 3 from
// first + 40, through the table's setter.
void load_stages(const uint8_t* b, int first, Setter set, int verbose)
{
    // Stage 1 stores only two of the four deviations per channel, the first and the last, in 8
    // bytes; the middle two are passed as 0. With first = 1 the channels start at bytes 1, 9 and
    // 17.
    for (int n = 1; n <= 3; ++n) {
        const uint8_t* p = b + first + 8 * (n - 1);
        char what[32];
        snprintf(what, sizeof what, "stage 1 channel %d", n);
        float c0 = checked_deviation(le_float(p), what), c3 = checked_deviation(le_float(p + 4), what);
        (void)set(1, n, c0, 0, 0, c3);
        if (verbose)
            printf("Compensation Stage1 Channel%d : %.2f %.2f %.2f %.2f\n", n, c0, 0.0, 0.0, c3);
    }
    // Stages 2 and 3 have four deviations each and no channel, so 0 is passed for it. With first =
    // 1 they start at bytes 25 and 41 and end at byte 56; the buffer must hold first + 56 bytes.
    for (int stage = 2; stage <= 3; ++stage) {
        const uint8_t* p = b + first + 24 + 16 * (stage - 2);
        char what[32];
        snprintf(what, sizeof what, "stage %d", stage);
        float c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = checked_deviation(le_float(p + 4 * i), what);
        (void)set(stage, 0, c[0], c[1], c[2], c[3]);
        if (verbose)
            printf("Compensation Stage%d : %.2f %.2f %.2f %.2f\n", stage, c[0], c[1], c[2], c[3]);
    }
}

}  // namespace

// Only signatures 16 and 17 count as valid. load_calibration_parameters() does not repeat this
// test, so it has to be made separately.
int check_calibration_integrity()
{
    uint32_t signature = 0;
    if (load_signature(EEPROM_CALIBRATION1_OFFSET, &signature) != 0)
        return -1;
    printf("%s: current calibration signature 0x%x.\n", __func__, signature);
    return signature == 16 || signature == 17 ? 0 : -1;
}

// A failure in block 2 returns -1 after block 1 has already set the band deviations and dates, so
// -1 does not mean that nothing changed.
int load_calibration_parameters(int verbose)
{
    uint32_t signature = 0;
    if (load_signature(EEPROM_CALIBRATION1_OFFSET, &signature) != 0)
        return -1;
    if (load_calibration_part1_parameters(verbose) != 0)
        return -1;
    // Below 17 only block 1 is loaded, so the mixer is set to 0 dB and the amplifier deviations
    // stay as they were.
    if (signature < 17) {
        SetMixerCompensation(0);
        return 0;
    }
    return load_calibration_part2_parameters(verbose);
}

int load_calibration_part1_parameters(int verbose)
{
    uint8_t b[EEPROM_CALIBRATION1_LENGTH];
    off_t pos = board_lseek(fd_eeprom, EEPROM_CALIBRATION1_OFFSET, SEEK_SET);
    if (pos != EEPROM_CALIBRATION1_OFFSET) {
        printf("qordaapp(calibparameters): %s lseek error %ld on calibration params\n", __func__,
               static_cast<long>(pos));
        return -1;
    }
    ssize_t n = board_read(fd_eeprom, b, sizeof b);
    // A short read counts as a failure. Nothing is taken over before the whole block is in the
    // buffer, so a failure here leaves tables and dates unchanged.
    if (n != static_cast<ssize_t>(sizeof b)) {
        printf("qordaapp(calibparameters): %s read error %ld on calibration params\n", __func__, static_cast<long>(n));
        return -1;
    }
    load_stages(b, 1, SetUSBandCompensation, verbose);
    // High byte first, unlike the floats and dates in this block: 01 2C is 300. The two values are
    // used only for the printout.
    int p1 = b[57] * 256 + b[58], p2 = b[59] * 256 + b[60];
    if (verbose) {
        printf("Pot1 %d (0x%x) ", p1, p1);
        printf("Pot2 %d (0x%x)\n", p2, p2);
    }
    calibration_time = le32(b + 61);
    calibration_due_time = le32(b + 65);
    format_date(calibration_time, GuiVar_CalibrationDate);
    format_date(calibration_due_time, GuiVar_CalibrationDueDate);
    if (verbose)
        printf("Calibration date %s, due %s.\n", GuiVar_CalibrationDate, GuiVar_CalibrationDueDate);
    return 0;
}

int load_calibration_part2_parameters(int verbose)
{
    uint8_t b[EEPROM_CALIBRATION2_LENGTH];
    off_t pos = board_lseek(fd_eeprom, EEPROM_CALIBRATION2_OFFSET, SEEK_SET);
    if (pos != EEPROM_CALIBRATION2_OFFSET) {
        printf("qordaapp(calibparameters): %s lseek error %ld on calibration part2 params\n", __func__,
               static_cast<long>(pos));
        return -1;
    }
    ssize_t n = board_read(fd_eeprom, b, sizeof b);
    if (n != static_cast<ssize_t>(sizeof b)) {
        printf("qordaapp(calibparameters): %s read error %ld on calibration part2 params\n", __func__,
               static_cast<long>(n));
        return -1;
    }
    float mixer = checked_deviation(le_float(b + 1), "mixer");
    SetMixerCompensation(mixer);
    if (verbose)
        printf("Compensation mixer : %.2f\n", mixer);
    // The stages start at byte 17 here, the mixer deviation being at bytes 1 to 4. Stage 2 is
    // therefore at byte 41 and stage 3 at byte 57.
    load_stages(b, 17, SetAmplifierCompensation, verbose);
    return 0;
}

void load_factory_calibration()
{
    printf("Loading factory calibration parameters.\n");
    for (int n = 1; n <= 3; ++n) {
        (void)SetUSBandCompensation(1, n, 0, 0, 0, 0);
        (void)SetAmplifierCompensation(1, n, 0, 0, 0, 0);
    }
    for (int stage = 2; stage <= 3; ++stage) {
        (void)SetUSBandCompensation(stage, 0, 0, 0, 0, 0);
        (void)SetAmplifierCompensation(stage, 0, 0, 0, 0, 0);
    }
    calibration_time = CALIBRATION_UNSET;
    calibration_due_time = CALIBRATION_UNSET;
    // A first block read before a failing second one has set its dates;
    // they no longer hold.
    GuiVar_CalibrationDate[0] = '\0';
    GuiVar_CalibrationDueDate[0] = '\0';
}

// Stores the date and then the due date, low byte first, as le32() reads them back. The values in
// memory are not assigned here; loading block 1 sets them.
int save_calibration_timestamps(uint32_t date, uint32_t due)
{
    uint8_t b[8];
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<uint8_t>(date >> (8 * i));
        b[4 + i] = static_cast<uint8_t>(due >> (8 * i));
    }
    return eeprom_write_block("qordaapp(calibparameters)", __func__, 109, b, sizeof b);
}

void update_calibration_days_to_go()
{
    time_t now = board_time();
    // Whole days, rounded down: 36 hours left give 1, and less than 24 hours gives 0, the same as
    // a due date that is past or unset. A 32-bit time spans at most 49710 days, so the result fits
    // into 16 bits.
    if (calibration_due_time != CALIBRATION_UNSET && now < static_cast<time_t>(calibration_due_time))
        GuiVar_CalibrationDaysToGo = static_cast<uint16_t>((static_cast<time_t>(calibration_due_time) - now) / 86400);
    else
        GuiVar_CalibrationDaysToGo = 0;
    printf("qordaapp(calibparameters): GuiVar_CalibrationDaysToGo = %d\n", GuiVar_CalibrationDaysToGo);
    if (calibration_debug) {
        printf("now = %ld\n", static_cast<long>(now));
        printf("ctime = %ld\n", static_cast<long>(calibration_due_time));
    }
}

// Clears only the two times; the date texts and the compensation tables keep their contents.
void Calibration_Reset()
{
    calibration_time = 0;
    calibration_due_time = 0;
}
