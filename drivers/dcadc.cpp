// dcadc.cpp: the DC converter.
#include "drivers/dcadc.h"

#include "board/board.h"
#include "core/process.h"
#include "drivers/analogcontrol.h"
#include "drivers/fpga.h"

#include <cstdio>

namespace {

// Measures slow board voltages by stepping the converter's state machine through its registers and
// polling its status. measure selects an input, waits 10 ms for it to settle and has
// dcadc_manual_readdata_repeat convert several times; its two callers scale the raw code to ohms
// or volts. analog_channel carries the choice made by dcadc_select_channel to the later convert
// command, so selection has to precede conversion. The window must be mapped first with
// dcadc_fpgamap.
constexpr uint64_t SETTLE_US = 10000;
constexpr int CONVERSIONS = 5;  // per measurement; the last one counts
// The poll limits count register reads, not time, so the real length of a time-out depends on how
// fast a read is.
constexpr int READY_POLLS = 1000001;
constexpr int BUSY_POLLS = 1001;
constexpr int CALIBRATION_POLLS = 100;

enum AnalogChannel { AN1 = 0, AN2 = 1 };

// Multiplexer code of each input 0 to 11 (must match the board's wiring).
constexpr uint32_t input_code[12] = {0x01, 0x00, 0x12, 0x02, 0x03, 0x05, 0x04, 0x16, 0x06, 0x07, 0x08, 0x00};
constexpr int INPUT_SOCKET2_RESISTOR = 3;
constexpr int INPUT_SOCKET3_RESISTOR = 8;

FpgaMapping map;
constexpr FpgaClient DCADC_CLIENT = {-1, -2, -3, -4, "FPGA version must be at least 0.40 (ID = 0x%X).\n", false};
int analog_channel = AN2;
int dcadc_trace = 0;

uint32_t status() { return board_reg_read(map.window, DCADC_REG_COMMAND); }

// Reads the status afresh on each turn and returns at the first read with the bit clear. The
// callers check map.window beforehand, since status does not.
bool wait_clear(uint32_t bit, int polls)
{
    for (int i = 0; i < polls; ++i)
        if (!(status() & bit))
            return true;
    return false;
}

// Selects, settles and converts five times; the raw result of the last.
int measure(int input, int32_t* raw)
{
    (void)dcadc_select_channel(static_cast<uint32_t>(input));  // unmapped, the conversion below fails too
    board_sleep_us(SETTLE_US);
    return dcadc_manual_readdata_repeat(CONVERSIONS, raw);
}

}  // namespace

int dcadc_fpgamap() { return fpga_open_client(&map, DCADC_CLIENT); }

int dcadc_fpgaunmap()
{
    fpga_release(&map, true);
    return 0;
}

int dcadc_select_channel(uint32_t input)
{
    if (!map.window)
        return -1;
    // Input 11 is the only one converted through AN1; the others share AN2.
    analog_channel = input == 11 ? AN1 : AN2;
    // Must stay ahead of the table access. A negative input arrives from measure as a huge
    // unsigned number, -1 as 4294967295, and is caught here too.
    if (input > 11) {
        printf("Unknown channel %d!\n", static_cast<int>(input));
        return -1;
    }
    board_reg_write(map.window, DCADC_REG_MUX, input_code[input]);
    return 0;
}

int dcadc_manual_readdata(int32_t* raw)
{
    if (!map.window)
        return -1;
    if (analog_channel != AN1 && analog_channel != AN2) {
        printf("unknown analog_channel selected! Selecting AN2.\n");
        analog_channel = AN2;
    }
    // The converter must be ready before a new command is given; the busy wait after the command
    // then covers the conversion itself, and *raw is written only once both have passed.
    if (!wait_clear(DCADC_NOT_READY, READY_POLLS)) {
        printf("%s: timeout waiting for drdy bit to go low.\n", __func__);
        return -1;
    }
    board_reg_write(map.window, DCADC_REG_COMMAND,
                    analog_channel == AN1 ? DCADC_CMD_CONVERT_AN1 : DCADC_CMD_CONVERT_AN2);
    if (!wait_clear(DCADC_BUSY, BUSY_POLLS)) {
        printf("%s: timeout waiting for busy bit to go low.\n", __func__);
        return -3;
    }
    *raw = static_cast<int32_t>(board_reg_read(map.window, DCADC_REG_RESULT));
    return 0;
}

// Each conversion overwrites *raw, so only the last one remains. The first failure ends the run
// with its code; n of 0 or less returns 0 and leaves *raw alone.
int dcadc_manual_readdata_repeat(int n, int32_t* raw)
{
    for (int i = 0; i < n; ++i) {
        int rc = dcadc_manual_readdata(raw);
        if (rc != 0)
            return rc;
    }
    return 0;
}

int dcadc_measure_sensor_resistor(int socket, float* ohms)
{
    if (!map.window)
        return -1;
    int input;
    // The socket's clock-line pull-down is switched on before the measurement and stays on
    // afterwards.
    if (socket == 2) {
        input = INPUT_SOCKET2_RESISTOR;
        (void)analogcontrol_sensor2_sck_pulldown_on();
    } else if (socket == 3) {
        input = INPUT_SOCKET3_RESISTOR;
        (void)analogcontrol_sensor3_sck_pulldown_on();
    } else {
        printf("unknown sensor \n");
        return -1;
    }
    int32_t raw = 0;
    int rc = measure(input, &raw);
    if (rc != 0) {
        printf("%s: measuring sda sensor %d (timeout or device not calibrated yet?)\n", __func__, socket);
        return -1;
    }
    float v = static_cast<float>(raw) * DCADC_VOLTS_PER_LSB;
    v = v + v;
    // Has the form of a voltage divider with 2200 ohms and 4.0985 V. A raw value of 13107 gives v
    // of about 2.0 V and r of about 2097, and after subtracting 99.8 a result near 1997 ohms.
    float r = static_cast<float>(static_cast<double>(v * 2200.0f) / ((4.096 + static_cast<double>(0.0025f)) - v));
    // A v above 4.0985 V turns the divisor negative: raw 27000 gives about 4.12 V. Such a reading,
    // like a negative raw value, is reported as a very large resistance.
    if (r < 0)
        r = 5e8f;
    *ohms = static_cast<float>(static_cast<double>(r) - 99.8);
    if (dcadc_trace > 0) {
        printf("%s: voltage: %f, result: %d\n", __func__, static_cast<double>(v), raw);
        printf("r sensor %d = 0x%x (%f)\n", socket, static_cast<unsigned>(raw), static_cast<double>(v));
        printf("resistor = %f\n", static_cast<double>(*ohms));
    }
    return 0;
}

int dcadc_measure_channel_voltage(int input, float* volts)
{
    if (!map.window)
        return -1;
    int32_t raw = 0;
    if (measure(input, &raw) != 0) {
        printf("%s: measuring sda sensor %d (timeout or device not calibrated yet?)\n", __func__, input);
        return -1;
    }
    // Raw 16384 is about 1.25 V at the converter and becomes 2.50 V with factor 2, or 2.51 V with
    // 2.01.
    float factor = input == 5 && board_variant.referenceIs4096 ? 2.01f : 2.0f;
    *volts = static_cast<float>(raw) * DCADC_VOLTS_PER_LSB * factor;
    if (dcadc_trace > 0)
        printf("voltage channel %d = 0x%x (%f)\n", input, static_cast<unsigned>(raw), static_cast<double>(*volts));
    return 0;
}

int dcadc_selfcalibration()
{
    if (!map.window)
        return -1;
    board_reg_write(map.window, DCADC_REG_MODE, 0);
    printf("performing self calibration.\n");
    // The second calibration command is sent only after the first has left the busy state; a
    // time-out on either ends the sequence.
    for (uint32_t cmd : {DCADC_CMD_CALIBRATE_1, DCADC_CMD_CALIBRATE_2}) {
        board_reg_write(map.window, DCADC_REG_COMMAND, cmd);
        if (!wait_clear(DCADC_BUSY, CALIBRATION_POLLS)) {
            printf("timeout waiting for state machine cycle to complete clock data.\n");
            return -1;
        }
    }
    // Data-ready is awaited once, after both steps, so 0 means the converter can take a
    // conversion.
    if (!wait_clear(DCADC_NOT_READY, READY_POLLS)) {
        printf("%s: timeout waiting for drdy bit to go low.\n", __func__);
        return -1;
    }
    return 0;
}

int dcadc_reset()
{
    if (!map.window)
        return -1;
    board_reg_write(map.window, DCADC_REG_MODE, 0);
    printf("performing reset.\n");
    board_reg_write(map.window, DCADC_REG_COMMAND, DCADC_CMD_RESET);
    if (!wait_clear(DCADC_BUSY, CALIBRATION_POLLS)) {
        printf("timeout waiting for state machine cycle to complete clock data.\n");
        return -1;
    }
    // This second reset command is not waited for, so the state machine may still be busy on
    // return.
    board_reg_write(map.window, DCADC_REG_COMMAND, DCADC_CMD_RESET);
    return 0;
}

void Dcadc_Reset()
{
    (void)dcadc_fpgaunmap();
    analog_channel = AN2;
    dcadc_trace = 0;
}
