// analogcontrol.cpp: the analog configuration register.
#include "drivers/analogcontrol.h"

#include "board/board.h"
#include "core/exitflag.h"
#include "drivers/fpga.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Changes the front end's analog switches one bit at a time through a software copy of their
// register. analogcontrol_set_bit and analogcontrol_clear_bit edit shadow and pass on to
// write_shadow, which waits for the register, sends the whole word and reads it back. The named
// switches further down are thin wrappers that settle which polarity means on.
// analogcontrol_fpgamap has to come first: it opens the window and fills shadow from the hardware,
// and until then write_shadow returns -1.
FpgaMapping map;
constexpr FpgaClient ANALOGCONTROL_CLIENT = {
    -1, FPGA_EXIT, -1, -2, "FPGA version must be at least 1.48 (ID = 0x%X).\n", false};
// Bits changed while the window is unmapped alter only this copy, and the next map overwrites them
// with the register's contents.
uint32_t shadow = 0;
// What write_shadow read back last, also when it had to skip the write; analogcontrol_print does
// not update it.
uint32_t last_read = 0;

// Waits for the register to be ready and writes the whole shadow; then
// reads it back and compares the low 16 bits (bits 16 and 17 are written
// but not compared, bits 29-31 are status).
int write_shadow(bool newline_on_mismatch)
{
    if (!map.window)
        return -1;
    int rc = 0;
    uint32_t v = board_reg_read(map.window, FPGA_REG_ANALOGCFG);
    for (int polls = 0; (v & ANALOG_BUSY) && polls < ANALOG_BUSY_POLLS; ++polls)
        v = board_reg_read(map.window, FPGA_REG_ANALOGCFG);
    // Tests the last value read, not the poll count, so a register that turns ready on the very
    // last poll still gets its write.
    if (v & ANALOG_BUSY) {
        printf("error error error error analogcfg !!!!!!  ");
        // The message has no newline, so a line-buffered stdout would hold it back without the
        // flush.
        fflush(stdout);
        exit_flag = 1;
        rc = -1;
    } else {
        // The word goes out whole, so a bit whose own write was skipped earlier reaches the
        // hardware with the next write that succeeds.
        board_reg_write(map.window, FPGA_REG_ANALOGCFG, shadow);
    }
    last_read = board_reg_read(map.window, FPGA_REG_ANALOGCFG);
    // A mismatch is only printed and leaves rc alone: 0 means the word was written, not that it
    // read back the same.
    if ((last_read & 0xFFFFu) != (shadow & 0xFFFFu))
        printf(newline_on_mismatch ? "ANALOG CONTROL WRITE NOT SAME AS READ !!!!!! \n"
                                   : "ANALOG CONTROL WRITE NOT SAME AS READ !!!!!! ");
    return rc;
}

// Both texts are kept for each bit because the polarity differs: a 1 switches some parts on and
// others off.
struct SwitchName {
    int bit;
    const char* name;
    const char* one;
    const char* zero;
};
// The register dump's names, with what 1 and 0 mean.
constexpr SwitchName switch_names[] = {
    {0, "bypass caps ", "on", "off"},
    {1, "DC pull up ", "on", "off"},
    {2, "laser ", "off", "on"},
    {3, "sensor 1 first stage amplifier ", "off", "on"},
    {4, "sensor 2 first stage amplifier ", "off", "on"},
    {5, "sensor 3 first stage amplifier ", "off", "on"},
    {6, "dc amplifier ", "on", "off"},
    {7, "rpm opto comparator ", "on", "off"},
    {8, "+5V enable ", "off", "on"},
    {9, "+5V power synchronisation ", "burst", "fixed freq"},
    {10, "high voltage accelerometer power supply ", "on", "off"},
    {11, "+5V sensor 2 ", "off", "on"},
    {12, "+5V sensor 3 ", "off", "on"},
    {13, "accelerometer 2 power supply ", "off, sensor 2 high voltage attenuation on",
     "on, sensor 2 high voltage attenuation off"},
    {14, "accelerometer 3 power supply ", "off, sensor 3 high voltage attenuation on",
     "on, sensor 3 high voltage attenuation off"},
    {15, "sensor2 sck pull down ", "on", "off"},
    {16, "sensor3 sck pull down ", "on", "off"},
    {17, "dcadc reset ", "off", "on"},
    {30, "+5V overcurrent on sensor 2 -> ", "no", "yes"},
    {31, "+5V overcurrent on sensor 3 -> ", "no", "yes"},
};

}  // namespace

int analogcontrol_fpgamap()
{
    // A second map releases the first descriptor and window.
    if (int rc = fpga_open_client(&map, ANALOGCONTROL_CLIENT); rc != 0)
        return rc;
    // Starting from the live register lets the first one-bit write leave the other switches as
    // they are; starting from 0 would change them all together.
    shadow = board_reg_read(map.window, FPGA_REG_ANALOGCFG);
    return 0;
}

int analogcontrol_fpgaunmap()
{
    fpga_release(&map, true);
    return 0;
}

int analogcontrol_set_bit(int bit)
{
    // bit must be 0 to 31; the unsigned 1u keeps the shift defined for bit 31 too.
    shadow |= 1u << bit;
    return write_shadow(true);
}

int analogcontrol_clear_bit(int bit)
{
    // For bit 8 the mask is 0xFFFFFEFF, which drops that bit and keeps the other 31.
    shadow &= ~(1u << bit);
    return write_shadow(false);
}

// Makes three separate register writes, one per amplifier, and goes on after a failed one; the
// result is -1 if at least one of them failed. The arguments 0, 1, 1 clear bit 3 and set bits 4
// and 5.
int analogcontrol_set_first_stage_amplifiers(int off1, int off2, int off3)
{
    int rc = 0;
    const int offs[3] = {off1, off2, off3};
    for (int i = 0; i < 3; ++i) {
        // Relies on the three amplifier bits being consecutive, 3 to 5, in socket order.
        int bit = ANALOG_BIT_SENSOR1_STAGE1 + i;
        if ((offs[i] ? analogcontrol_set_bit(bit) : analogcontrol_clear_bit(bit)) != 0)
            rc = -1;
    }
    return rc;
}

// Works on the live register without a shadow or a busy poll, so the other bits keep whatever the
// hardware holds at that moment.
void analogcontrol_write_reg60_bit12(int on)
{
    if (!map.window)
        return;
    uint32_t v = board_reg_read(map.window, FPGA_REG_60);
    v = on ? (v & ~(1u << 12)) : (v | (1u << 12));
    board_reg_write(map.window, FPGA_REG_60, v);
}

// Reloads shadow before printing, so a dump also resets the base from which the next bit write
// starts.
void analogcontrol_print()
{
    if (!map.window)
        return;
    shadow = board_reg_read(map.window, FPGA_REG_ANALOGCFG);
    printf("analogcfg = 0x%x\n", shadow);
    for (int bit = 0; bit < 32; ++bit) {
        bool shown = bit <= 16 || bit == 30 || bit == 31;
        int value = static_cast<int>((shadow >> bit) & 1u);
        if (shown)
            printf("bit%d = %d, ", bit, value);
        // A bit without a row in the table, such as 18 to 29, prints no text here.
        for (const SwitchName& s : switch_names)
            if (s.bit == bit)
                printf("%s%s\n", s.name, value ? s.one : s.zero);
    }
}

uint32_t analogcontrol_shadow() { return shadow; }
uint32_t analogcontrol_last_read() { return last_read; }

int analogcontrol_rpm_opto_clear() { return analogcontrol_clear_bit(ANALOG_BIT_RPM_OPTO); }
int analogcontrol_rpm_opto_set() { return analogcontrol_set_bit(ANALOG_BIT_RPM_OPTO); }
int analogcontrol_sensor2_sck_pulldown_on() { return analogcontrol_set_bit(ANALOG_BIT_SENSOR2_SCK_PULLDOWN); }
int analogcontrol_sensor2_sck_pulldown_off() { return analogcontrol_clear_bit(ANALOG_BIT_SENSOR2_SCK_PULLDOWN); }
int analogcontrol_sensor3_sck_pulldown_on() { return analogcontrol_set_bit(ANALOG_BIT_SENSOR3_SCK_PULLDOWN); }
int analogcontrol_sensor3_sck_pulldown_off() { return analogcontrol_clear_bit(ANALOG_BIT_SENSOR3_SCK_PULLDOWN); }
// The arguments are off flags, so the single 0 marks the amplifier that stays on while the other
// two are switched off.
int analogcontrol_select_sensor1_amplifier() { return analogcontrol_set_first_stage_amplifiers(0, 1, 1); }
int analogcontrol_select_sensor2_amplifier() { return analogcontrol_set_first_stage_amplifiers(1, 0, 1); }
int analogcontrol_select_sensor3_amplifier() { return analogcontrol_set_first_stage_amplifiers(1, 1, 0); }
int analogcontrol_first_stage_amplifiers_off() { return analogcontrol_set_first_stage_amplifiers(1, 1, 1); }
// This supply is on when its bit is 0, hence the clear; the sensor 2 and 3 supplies below follow
// the same rule.
int analogcontrol_5v_enable_on() { return analogcontrol_clear_bit(ANALOG_BIT_5V_ENABLE); }
int analogcontrol_dcadc_reset_on() { return analogcontrol_clear_bit(ANALOG_BIT_DCADC_RESET); }
int analogcontrol_dcadc_reset_off() { return analogcontrol_set_bit(ANALOG_BIT_DCADC_RESET); }
int analogcontrol_sensor2_5v_on() { return analogcontrol_clear_bit(ANALOG_BIT_SENSOR2_5V); }
int analogcontrol_sensor2_5v_off() { return analogcontrol_set_bit(ANALOG_BIT_SENSOR2_5V); }
int analogcontrol_sensor3_5v_on() { return analogcontrol_clear_bit(ANALOG_BIT_SENSOR3_5V); }
int analogcontrol_sensor3_5v_off() { return analogcontrol_set_bit(ANALOG_BIT_SENSOR3_5V); }
// Opposite polarity to the two accelerometer supplies below: here a set bit means on.
int analogcontrol_accelerometer_hv_supply_off() { return analogcontrol_clear_bit(ANALOG_BIT_ACCEL_HV_SUPPLY); }
int analogcontrol_accelerometer_hv_supply_on() { return analogcontrol_set_bit(ANALOG_BIT_ACCEL_HV_SUPPLY); }
// The same bit also moves sensor 2's high voltage attenuation: supply on means attenuation off.
// Bit 14 does the same for sensor 3.
int analogcontrol_accelerometer2_supply_on() { return analogcontrol_clear_bit(ANALOG_BIT_ACCEL2_SUPPLY); }
int analogcontrol_accelerometer2_supply_off() { return analogcontrol_set_bit(ANALOG_BIT_ACCEL2_SUPPLY); }
int analogcontrol_accelerometer3_supply_on() { return analogcontrol_clear_bit(ANALOG_BIT_ACCEL3_SUPPLY); }
int analogcontrol_accelerometer3_supply_off() { return analogcontrol_set_bit(ANALOG_BIT_ACCEL3_SUPPLY); }
int analogcontrol_bypass_caps_on() { return analogcontrol_set_bit(ANALOG_BIT_BYPASS_CAPS); }
int analogcontrol_bypass_caps_off() { return analogcontrol_clear_bit(ANALOG_BIT_BYPASS_CAPS); }
int analogcontrol_dc_amplifier_on() { return analogcontrol_set_bit(ANALOG_BIT_DC_AMPLIFIER); }
int analogcontrol_dc_amplifier_off() { return analogcontrol_clear_bit(ANALOG_BIT_DC_AMPLIFIER); }

// After this, analogcontrol_fpgamap must run again before a switch can be written.
void AnalogControl_Reset()
{
    (void)analogcontrol_fpgaunmap();
    shadow = 0;
    last_read = 0;
}
